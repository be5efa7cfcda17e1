/*
 * Runs the crystals on the court: they spawn by timer, are collected by players within reach, and
 * leave when taken or too old. Tick drives Update, which tests pickups, grants partner items, ages
 * the crystals and spawns new ones, in that order. One client decides: online the session host,
 * which sends its results to the peers, and in a local match the client itself. A peer only asks
 * for a crystal and waits for the host's packet. SpawnItem and TakeOffCourt change the list of
 * crystals, while the side counts and picked flags that time the next spawn are kept separately.
 */
#include "client/Tennis/items/CFieldItemMgr.h"

#include "client/Tennis/items/GuardianInfoMgr.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchSound.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/tables/AIManager.h"
#include "client/config/CClientContext.h"
#include "client/config/RunTrace.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"

#include <cmath>
#include <cstdlib>

namespace
{

const char kItemModel[] = "Res/Object/FieldItem/fielditem.dat";
const int kEffectMarker = 25;
const int kEffectTouch = 26;
const int kSoundPickup = 155;
// The host lets an item go after 10 s; the others keep it 5 s longer for the host's 3101.
const float kHostLifetime = 10.0f;
const float kPeerLifetime = 15.0f;
// Longer than the 10 s a crystal lives on the deciding client, so a side that still counts as full
// after this time holds a stale count.
const float kFullSideReset = 15.0f;
// Drawing this item is allowed only under the conditions in PickDropItem; elsewhere the draw is
// swapped for kNoRevivalItem.
const int kRevivalItem = 4;
const int kNoRevivalItem = 3;
// Player ids of the computer partners of guardian mode 2.
const int kFirstPartnerId = 10;
// Sent as the crystal id when a battle item comes from no crystal. OnGivePacket reads the byte as
// signed, so 0xFF arrives as -1 and GiveItem takes its hand-over branch. Spawned ids stop at 250
// and cannot collide with it.
const uint8_t kNoFieldItem = 0xFF;
const int kPickupFallbackItem = 7;

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const float x = a.x - b.x;
    const float y = a.y - b.y;
    const float z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Ids below 4 count as match players; the computer partners start at id 10 and so stay out of the
// player count and the revival test.
bool IsMatchPlayer(const CTennisPlayer* player)
{
    return player != nullptr && player->GetId() < 4;
}

void AddFloat(CSendPacket* packet, float value)
{
    packet->AddData(&value, sizeof value);
}

}

bool CFieldItemMgr::IsOnline() const
{
    const int gameType = IMatch::GetGameType();
    return gameType >= 0 && gameType <= 2;
}

// Online without a session nobody decides here, so this client neither spawns nor hands out
// anything.
bool CFieldItemMgr::Decides() const
{
    if (!IsOnline())
        return true;
    const CGameNet* session = GetGameNet();
    return session != nullptr && session->IsHost();
}

// The panel's cool-down counts in milliseconds, the crystals in seconds: a 16 ms frame reaches
// Update as 0.016.
void CFieldItemMgr::Tick(float elapsedMs)
{
    m_panel.AdvanceCooldown(elapsedMs);
    Update(elapsedMs * 0.001f);
}

void CFieldItemMgr::UpdateSlotHud()
{
    m_panel.Draw(m_match, *this);
}

// Pickups come before expiry, so a crystal that reaches its age limit in this frame can still be
// taken. Without a local player the pickup test is skipped, but ageing and spawning go on.
void CFieldItemMgr::Update(float seconds)
{
    if (m_match == nullptr)
        return;
    CTennisPlayer* local = m_match->GetLocalPlayer();
    if (local != nullptr)
    {
        CheckPickup(local);
        // Online, each client also tests the computer partners on its own player's team. In a
        // local match the first CheckPickup call has already covered the players, so further calls
        // find nothing new in reach.
        for (int index = 0; index < m_match->GetPlayerCount(); ++index)
        {
            CTennisPlayer* player = m_match->GetPlayer(index);
            if (player != local && player->GetTeam() == local->GetTeam() &&
                player->GetControlType() == CTennisPlayer::kPartner)
                CheckPickup(player);
        }
    }
    if (IMatch::GetGuardianMode() == 2 && IsOnline() && Decides())
        GrantPartnerItems(seconds);
    ExpireItems(seconds);
    if (m_enabled && Decides())
        HostSpawn(seconds);
    for (const std::unique_ptr<FieldItem>& item : m_items)
    {
        if (item->m_model != nullptr)
            item->m_model->Update(seconds);
    }
}

// Places each model at its crystal and draws its first pass. RenderModels draws the translucent
// pass without setting a matrix, so it relies on the one set here.
void CFieldItemMgr::UpdateModels()
{
    for (const std::unique_ptr<FieldItem>& item : m_items)
    {
        if (item->m_model == nullptr)
            continue;
        item->m_model->SetWorldMatrix(&item->m_world);
        item->m_model->Render();
    }
}

void CFieldItemMgr::RenderModels()
{
    for (const std::unique_ptr<FieldItem>& item : m_items)
    {
        if (item->m_model != nullptr)
            item->m_model->RenderTranslucent();
    }
}

// Read when a crystal spawns, so a new path affects later crystals and leaves those on the court
// as they are. Null becomes an empty path.
void CFieldItemMgr::SetItemModelPath(const char* path)
{
    m_itemModelPath = path != nullptr ? path : "";
}

// The player count taken here sets the spawn and grant intervals of guardian mode 2, so the
// players must be in the match before this runs. A side holds two crystals in doubles and one
// otherwise.
void CFieldItemMgr::ResetForRound()
{
    Reset();
    m_matchPlayerCount = 0;
    m_partnerCount = 0;
    const bool partners = IMatch::GetGuardianMode() == 2;
    for (int index = 0; m_match != nullptr && index < m_match->GetPlayerCount(); ++index)
    {
        const CTennisPlayer* player = m_match->GetPlayer(index);
        m_matchPlayerCount += IsMatchPlayer(player) ? 1 : 0;
        m_partnerCount += partners && player->IsGuardianPartner() ? 1 : 0;
    }
    m_maxPerSide = g_clientContext.IsDoublesMatch() ? 2 : 1;
    m_panel.StopCooldown();
}

// The caller fills the id and the world matrix first, because the effects are placed from them.
// Side counts are left alone: HostSpawn raises them itself.
void CFieldItemMgr::SpawnItem(std::unique_ptr<FieldItem> item)
{
    if (!item)
        return;
    // A model that fails to load is no error: the crystal stays without one, can still be picked
    // up, and the drawing loops skip it.
    if (m_engine != nullptr && !m_engine->CreateKepObject(m_itemModelPath.c_str(), &item->m_model))
        item->m_model = nullptr;
    const D3DXVECTOR3 position = item->GetPosition();
    if (m_match != nullptr)
    {
        m_match->PlayEffectAt(kEffectTouch, 1.0f, &position, nullptr, nullptr, nullptr);
        // The marker effect gets the addresses of the item's own matrix and effect number. They
        // stay valid after the move below, since the item lives on the heap and only its owning
        // pointer moves.
        m_match->PlayEffectAt(kEffectMarker, 1.0f, &position, nullptr, &item->m_world, &item->m_effect);
    }
    TraceRunLine("match field item %d on the court at %.0f,%.0f\n", int(item->m_id), position.x, position.z);
    m_items.push_back(std::move(item));
    ReportItems();
}

// Stops the effect and releases the model before the erase destroys the item that holds them. The
// erase invalidates the iterator, so a caller that goes on looping must remember the index and
// build a new one.
void CFieldItemMgr::TakeOffCourt(std::vector<std::unique_ptr<FieldItem>>::iterator item)
{
    if (m_engine != nullptr)
        m_engine->StopEffect((*item)->m_effect);
    if ((*item)->m_model != nullptr)
        (*item)->m_model->Release();
    TraceRunLine("match field item %d off the court\n", int((*item)->m_id));
    m_items.erase(item);
    ReportItems();
}

void CFieldItemMgr::RemoveItem(int32_t id)
{
    for (auto item = m_items.begin(); item != m_items.end(); ++item)
    {
        if ((*item)->m_id == id)
        {
            TakeOffCourt(item);
            return;
        }
    }
}

// The count stops at 0. The picked flag chooses the wait before the next spawn outside guardian
// mode 2: 10 s after a pickup, 3 s after an expiry. The side is used as an index unmasked and must
// be 0 or 1.
void CFieldItemMgr::LoseSideItem(int side, bool picked)
{
    if (m_sideCounts[side] > 0)
        --m_sideCounts[side];
    m_picked[side] = picked ? 1 : 0;
}

bool CFieldItemMgr::FindActiveItem(int32_t id, D3DXVECTOR3* position) const
{
    for (const std::unique_ptr<FieldItem>& item : m_items)
    {
        if (item->m_id == id)
        {
            *position = item->GetPosition();
            return true;
        }
    }
    *position = D3DXVECTOR3(0, 0, 10);
    return false;
}

// In guardian mode 2 the wait shrinks with the number of match players, from 5 s for one to 2 s
// for four, and the picked flag plays no part.
float CFieldItemMgr::SpawnInterval(int side) const
{
    if (IMatch::GetGuardianMode() == 2)
    {
        switch (m_matchPlayerCount)
        {
        case 2:
            return 4.0f;
        case 3:
            return 3.0f;
        case 4:
            return 2.0f;
        default:
            return 5.0f;
        }
    }
    return m_picked[side & 1] != 0 ? 10.0f : 3.0f;
}

float CFieldItemMgr::PartnerGrantInterval(int32_t matchPlayers)
{
    switch (matchPlayers)
    {
    case 2:
        return 7.0f;
    case 3:
        return 6.0f;
    case 4:
        return 5.0f;
    default:
        return 8.0f;
    }
}

// x runs from -50 to 49. z runs from 10 to 129 on side 1 and from -129 to -10 on side 0, so a
// crystal never lies on the net line and GetSide gives back the side it was spawned for.
D3DXVECTOR3 CFieldItemMgr::RandomSpawnPosition(int side) const
{
    const float x = static_cast<float>(std::rand() % 100 - 50);
    const float z =
        side == 1 ? static_cast<float>(std::rand() % 120 + 10) : static_cast<float>(-(std::rand() % 120) - 10);
    return D3DXVECTOR3(x, 0.0f, z);
}

// Guardian mode 2 spawns on side 0 alone. The spawn timer stands still while a side is full, so
// the wait is counted from the moment there is room again.
void CFieldItemMgr::HostSpawn(float seconds)
{
    const int sides = IMatch::GetGuardianMode() == 2 ? 1 : 2;
    for (int side = 0; side < sides; ++side)
    {
        if (m_sideCounts[side] >= m_maxPerSide)
        {
            // A side whose items were taken without this client seeing them leave starts again.
            m_fullSideTimers[side] += seconds;
            if (m_fullSideTimers[side] >= kFullSideReset)
                m_sideCounts[side] = 0;
            continue;
        }
        m_fullSideTimers[side] = 0.0f;
        m_spawnTimers[side] += seconds;
        if (m_spawnTimers[side] < SpawnInterval(side))
            continue;
        m_spawnTimers[side] = 0.0f;
        // The flag has served its wait; cleared, the next interval is 3 s again unless this
        // crystal is picked up too.
        m_picked[side] = 0;
        ++m_sideCounts[side];
        std::unique_ptr<FieldItem> item(new FieldItem);
        item->m_id = static_cast<uint8_t>(m_nextItemId);
        item->m_type = 0;
        D3DXMatrixIdentity(&item->m_world);
        const D3DXVECTOR3 position = RandomSpawnPosition(side);
        item->m_world._41 = position.x;
        item->m_world._43 = position.z;
        // Taken before the move empties the pointer. The reference stays good because the list
        // then owns the same object.
        const FieldItem& spawned = *item;
        SpawnItem(std::move(item));
        if (IsOnline())
            SendSpawn(spawned);
        // Ids run from 0 to 250 and start over, which keeps them within the one byte the packets
        // carry.
        m_nextItemId = m_nextItemId >= kItemIdLimit ? 0 : m_nextItemId + 1;
    }
}

// Ages crystals on every client, but only the deciding online client announces the expiry. A
// peer's longer limit is a fallback that clears a crystal when no expiry packet has come.
void CFieldItemMgr::ExpireItems(float seconds)
{
    const float lifetime = Decides() ? kHostLifetime : kPeerLifetime;
    for (const std::unique_ptr<FieldItem>& item : m_items)
    {
        item->m_age += seconds;
        // Stays negative until a request is sent; from then on it measures the wait that
        // CheckPickup compares with kRequestRepeat.
        if (item->m_requestAge >= 0.0f)
            item->m_requestAge += seconds;
    }
    for (auto item = m_items.begin(); item != m_items.end();)
    {
        if ((*item)->m_age < lifetime)
        {
            ++item;
            continue;
        }
        LoseSideItem((*item)->GetSide(), false);
        if (IsOnline() && Decides())
            SendExpire((*item)->m_id);
        // After the erase the same index holds the next crystal: with three in the list, removing
        // index 1 leaves the former third at index 1.
        const size_t index = static_cast<size_t>(item - m_items.begin());
        TakeOffCourt(item);
        item = m_items.begin() + static_cast<std::ptrdiff_t>(index);
    }
}

// Draws the battle item for the player's level and the crystal's position, then frees the side as
// picked. The item is added once on either path: before the give packet when sending, after the
// effect and sound otherwise. TakeOffCourt must stay last, since the steps before it read the
// crystal.
void CFieldItemMgr::PickUp(CTennisPlayer* player, std::vector<std::unique_ptr<FieldItem>>::iterator item, bool send)
{
    const D3DXVECTOR3 position = (*item)->GetPosition();
    const int32_t battleItem = PickDropItem(player->GetLevel(), position);
    if (send)
    {
        player->AddItem(battleItem);
        SendGive((*item)->m_id, static_cast<uint8_t>(player->GetId()), static_cast<uint8_t>(battleItem));
    }
    LoseSideItem((*item)->GetSide(), true);
    if (m_match != nullptr)
        m_match->PlayEffect(kEffectTouch, 1.0f, &position, &player->GetDirection(), nullptr);
    GetMatchSound()->PlayEffectSound(kSoundPickup, false);
    if (!send)
        player->AddItem(battleItem);
    TakeOffCourt(item);
}

// In a local match the argument is only checked for null and all non-guardian players are tested;
// when two are in reach, the earlier in player order wins. Online just the given player is tested:
// the host picks up at once, a peer sends a request and keeps the crystal until the answer. A
// distance of exactly 10 counts as in reach.
void CFieldItemMgr::CheckPickup(CTennisPlayer* player)
{
    if (player == nullptr || m_match == nullptr)
        return;
    if (!IsOnline())
    {
        // A local match tests every player but the guardian against every item.
        for (int index = 0; index < m_match->GetPlayerCount(); ++index)
        {
            CTennisPlayer* candidate = m_match->GetPlayer(index);
            if (candidate->IsGuardian())
                continue;
            for (auto item = m_items.begin(); item != m_items.end();)
            {
                if (Distance(candidate->GetPosition(), (*item)->GetPosition()) > kPickupReach)
                {
                    ++item;
                    continue;
                }
                const size_t at = static_cast<size_t>(item - m_items.begin());
                PickUp(candidate, item, false);
                item = m_items.begin() + static_cast<std::ptrdiff_t>(at);
            }
        }
        return;
    }
    const bool host = Decides();
    for (auto item = m_items.begin(); item != m_items.end();)
    {
        if (Distance(player->GetPosition(), (*item)->GetPosition()) > kPickupReach)
        {
            ++item;
            continue;
        }
        if (host)
        {
            const size_t at = static_cast<size_t>(item - m_items.begin());
            PickUp(player, item, true);
            item = m_items.begin() + static_cast<std::ptrdiff_t>(at);
            continue;
        }
        // One request per item until the host answers (the item goes) or a second has passed.
        FieldItem& asked = **item;
        // The age starts at -1, so the first touch asks at once and sets it to 0. It belongs to
        // the crystal, so a player and a partner touching it together share one request.
        if (asked.m_requestAge < 0.0f || asked.m_requestAge >= kRequestRepeat)
        {
            SendPickupRequest(asked.m_id, player->GetId());
            asked.m_requestAge = 0.0f;
        }
        ++item;
    }
}

// True only when the battle item was really handed over. An id no longer on the court gives false,
// so a repeated request for a crystal already taken yields no second item.
bool CFieldItemMgr::GiveItem(int32_t id, int32_t playerId, int32_t battleItem)
{
    CTennisPlayer* player = m_match != nullptr ? m_match->FindPlayerById(playerId) : nullptr;
    if (player == nullptr)
        return false;
    if (id < 0)
    {
        player->AddItem(battleItem);
        return true;
    }
    auto item = m_items.begin();
    while (item != m_items.end() && (*item)->m_id != id)
        ++item;
    if (item == m_items.end())
        return false;
    if (Decides())
    {
        const int side = player->GetPosition().z > 0.0f ? 1 : 0;
        LoseSideItem(side, true);
    }
    // Copied now because the crystal is destroyed by TakeOffCourt below.
    const D3DXVECTOR3 position = (*item)->GetPosition();
    m_match->PlayEffect(kEffectTouch, 1.0f, &position, &player->GetDirection(), nullptr);
    GetMatchSound()->PlayEffectSound(kSoundPickup, false);
    player->AddItem(battleItem);
    TakeOffCourt(item);
    return true;
}

int32_t CFieldItemMgr::DropTableForLevel(int32_t level) const
{
    const int32_t count = GetGradeCount();
    if (count <= 0)
        return -1;
    // Bands are five levels wide: 1 to 5 give table 0, 6 to 10 table 1, and 50 gives 49 / 5 = 9.
    // From level 51 on it is table 0 again.
    const int32_t band = level <= 5 || level >= 51 ? 0 : (level - 1) / 5;
    // Fewer tables than level bands: the last table serves the bands past it.
    return band < count ? band : count - 1;
}

// The level's table gives a random draw, or 0 without tables. The revival item can come out only
// outside singles and guardian mode 2, when a match player not run by the computer is dead on the
// side looked at; otherwise a drawn 4 becomes 3.
int32_t CFieldItemMgr::PickDropItem(int32_t level, const D3DXVECTOR3& position) const
{
    const int32_t table = DropTableForLevel(level);
    const int32_t drawn = table >= 0 ? GetGradeChance(table, std::rand() % kChanceEntries) : 0;
    if (g_clientContext.IsSinglesMatch() || m_match == nullptr)
        return drawn == kRevivalItem ? kNoRevivalItem : drawn;
    // An item on the near half looks at the players of the far court side.
    const int32_t lookedAtSide = position.z >= 0.0f ? 0 : 1;
    bool downedHalf = false;
    for (int index = 0; index < m_match->GetPlayerCount() && !downedHalf; ++index)
    {
        const CTennisPlayer* player = m_match->GetPlayer(index);
        downedHalf = IsMatchPlayer(player) && player->IsDead() &&
                     player->GetControlType() != CTennisPlayer::kComputer && player->GetCourtSide() == lookedAtSide;
    }
    // The roll is 1 to 100, so a chance of 30 gives the revival item for 30 of the 100 values. A
    // failed roll keeps the table's draw, which may itself be the revival item.
    if (downedHalf && IMatch::GetGuardianMode() != 2)
        return std::rand() % 100 + 1 <= GetDropRebirth() ? kRevivalItem : drawn;
    return drawn == kRevivalItem ? kNoRevivalItem : drawn;
}

// Each partner has its own timer, which stands still while the match is not being played.
void CFieldItemMgr::GrantPartnerItems(float seconds)
{
    if (m_match == nullptr || !m_match->IsPlaying())
        return;
    const float interval = PartnerGrantInterval(m_matchPlayerCount);
    for (int slot = 0; slot < kPartnerCount; ++slot)
    {
        CTennisPlayer* partner = m_match->FindPlayerById(kFirstPartnerId + slot);
        if (partner == nullptr || partner->GetControlType() != CTennisPlayer::kPartner)
            continue;
        int32_t first = -1;
        int32_t second = -1;
        partner->GetItemSlotIds(&first, &second);
        if (first >= 0 && second >= 0)
        {
            // With both slots filled the timer is held at 0, so a partner waits a full interval
            // after using an item.
            m_partnerTimers[slot] = 0.0f;
            continue;
        }
        m_partnerTimers[slot] += seconds;
        if (m_partnerTimers[slot] < interval)
            continue;
        // Reset before the draw, so a draw that fails also waits a full interval before the next
        // try.
        m_partnerTimers[slot] = 0.0f;
        uint8_t drawn = kPickupFallbackItem;
        // A value of 128 or more is negative as a signed byte, the form in which OnGivePacket
        // reads it, and is dropped.
        if (!GuardianInfoMgr::GetInstance()->PickBattleItem(partner->GetBattleItemList(), &drawn) ||
            static_cast<int8_t>(drawn) < 0)
            continue;
        partner->AddItem(drawn);
        TraceRunLine("match partner %d handed battle item %d\n", int(partner->GetId()), int(drawn));
        SendGive(kNoFieldItem, static_cast<uint8_t>(partner->GetId()), drawn);
    }
}

// The packet has no height, so y keeps the 0 of the identity matrix. The age starts at 0 on
// arrival, not at the host's age.
void CFieldItemMgr::OnSpawnPacket(uint8_t id, uint8_t type, float x, float z)
{
    if (Decides())
        return;
    std::unique_ptr<FieldItem> item(new FieldItem);
    item->m_id = id;
    item->m_type = type;
    D3DXMatrixIdentity(&item->m_world);
    item->m_world._41 = x;
    item->m_world._43 = z;
    SpawnItem(std::move(item));
}

void CFieldItemMgr::OnExpirePacket(uint8_t id)
{
    if (!Decides())
        RemoveItem(id);
}

// The position is looked up before GiveItem takes the crystal away, because the draw depends on
// it. An unknown id needs no check here: GiveItem returns false and no answer is sent.
void CFieldItemMgr::OnPickupRequest(uint8_t id, int32_t playerId)
{
    if (!IsOnline() || !Decides())
        return;
    // The answer carries the player id in one byte, so the lookup uses the same byte and both name
    // the same player.
    const uint8_t playerByte = static_cast<uint8_t>(playerId & 0xFF);
    D3DXVECTOR3 position;
    FindActiveItem(id, &position);
    const CTennisPlayer* player = m_match != nullptr ? m_match->FindPlayerById(playerByte) : nullptr;
    const int32_t battleItem = player != nullptr ? PickDropItem(player->GetLevel(), position) : kPickupFallbackItem;
    if (GiveItem(id, playerByte, battleItem))
        SendGive(id, playerByte, static_cast<uint8_t>(battleItem));
}

void CFieldItemMgr::OnGivePacket(int8_t id, int8_t playerId, int8_t battleItem)
{
    // Only the host hands items out: a 3104 reaching it was forged or echoed.
    if (Decides())
        return;
    GiveItem(id, playerId, battleItem);
}

// The order of the fields is the wire format and must match what the receiver reads.
void CFieldItemMgr::WriteSpawnPacket(CSendPacket* packet, uint8_t id, uint8_t type, float x, float z)
{
    packet->AddByte(id);
    packet->AddByte(type);
    AddFloat(packet, x);
    AddFloat(packet, z);
}

// The player id travels as an int here, but as a single byte in the give packet.
void CFieldItemMgr::WritePickupRequest(CSendPacket* packet, uint8_t id, int32_t playerId)
{
    packet->AddByte(id);
    packet->AddInt(playerId);
}

void CFieldItemMgr::WriteGivePacket(CSendPacket* packet, uint8_t id, uint8_t playerId, uint8_t battleItem)
{
    packet->AddByte(id);
    packet->AddByte(playerId);
    packet->AddByte(battleItem);
}

void CFieldItemMgr::SendSpawn(const FieldItem& item) const
{
    CSendPacket packet(GameProtocol::kFieldItemSpawn);
    WriteSpawnPacket(&packet, item.m_id, item.m_type, item.m_world._41, item.m_world._43);
    SendToPeers(&packet);
}

void CFieldItemMgr::SendExpire(uint8_t id) const
{
    CSendPacket packet(GameProtocol::kFieldItemExpire);
    packet.AddByte(id);
    SendToPeers(&packet);
}

void CFieldItemMgr::SendPickupRequest(uint8_t id, int32_t playerId) const
{
    CSendPacket packet(GameProtocol::kFieldItemPickup);
    WritePickupRequest(&packet, id, playerId);
    SendToPeers(&packet);
}

void CFieldItemMgr::SendGive(uint8_t id, uint8_t playerId, uint8_t battleItem) const
{
    if (!IsOnline())
        return;
    CSendPacket packet(GameProtocol::kFieldItemGive);
    WriteGivePacket(&packet, id, playerId, battleItem);
    SendToPeers(&packet);
}

// Without a session the packet is dropped silently; the local change has its effect all the same.
void CFieldItemMgr::SendToPeers(CSendPacket* packet) const
{
    CGameNet* session = GetGameNet();
    if (session != nullptr)
        session->SendToPeers(packet, true);
}
