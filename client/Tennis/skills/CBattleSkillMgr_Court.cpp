/*
 * Keeps what battle skills leave on the court: drops that explode when touched, the blasts they
 * become, area skills made of circles to touch, and short zones. A contact is found locally, but a
 * peer only reports it; the host decides, applies the result and sends it out, and the peers apply
 * that packet through the method the host called directly. A blast carries the id of its drop,
 * which blocks further triggers and gets the drop removed. An area skill advances through flags
 * that one step sets and a later step reads. Damage leaves through SendPlayerDamage.
 */
#include "client/Tennis/skills/CBattleSkillMgr.h"

#include "client/Tennis/court/GroundDrawing.h"
#include "client/Tennis/items/CFieldItemMgr.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchSound.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/skills/SkillCast.h"
#include "client/Tennis/tables/MatchEvents.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "engine/include/IKepEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

const char kSpiderModel[] = "Res/Object/DropItemA/Spider.dat";
// Only this kind gets a model; a drop of another kind is still listed and can be triggered, but
// nothing is drawn for it.
const int kDropKindSpider = 0;
// The model starts a tenth of a second into its fall.
const float kDropAnimationStart = 0.1f;
const float kMarkerSize = 12.0f;
// The object and area counters run 0 to 253, then start again.
const uint8_t kCounterLast = 253;
// Drop triggers by a projectile are reported as the guardian boss's.
const int kProjectilePlayer = CBattleSkillMgr::kGuardianId;
// A blast does not remember which item placed its drop, so its damage is read from this item's
// definition.
const int kBlastItem = 11;
const float kAreaSpawnInterval = 0.5f;
// Only this item adds the large effect in the middle of the opposing half; the damage of a burst
// does not depend on it.
const int kAreaBurstItem = 13;

enum
{
    kGuardianSpiderBoom = 10,
    kGuardianMagicCircle = 11,
    kGuardianMagicCircleAppear = 12,
    kGuardianMagicCircleMain = 13,
    kGuardianMagicCircleGlow = 14,
    kGuardianMagicCircleTouch = 15,
};

enum
{
    kSoundBlast = 254,
    kSoundCircleAppear = 323,
    kSoundCircleTouch = 324,
};

const D3DXVECTOR3 kForward(0.0f, 0.0f, 1.0f);

void PlaySound(int index)
{
    GetMatchSound()->PlayEffectSound(index, false);
}

// Court objects lie on or above the ground: their reach is measured across the court.
float GroundDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

bool Holds(const std::vector<int32_t>& ids, int32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The r of the area spawn: one of 0.0, 0.1, ..., 0.9.
float TenthDraw()
{
    // The state of std::rand is private to each process, so the host alone draws and the peers
    // receive the finished coordinates.
    return static_cast<float>(std::rand() % 10) / 10.0f;
}

} // namespace

// The pointer leads into the vector, so it holds only until the list next changes; the same goes
// for the three getters below.
const DropObject* CBattleSkillMgr::GetDropObject(int index) const
{
    return index >= 0 && index < GetDropObjectCount() ? &m_dropObjects[static_cast<size_t>(index)] : nullptr;
}

const DropBlast* CBattleSkillMgr::GetBlast(int index) const
{
    return index >= 0 && index < GetBlastCount() ? &m_blasts[static_cast<size_t>(index)] : nullptr;
}

const AreaSkill* CBattleSkillMgr::GetAreaSkill(int index) const
{
    return index >= 0 && index < GetAreaSkillCount() ? &m_areaSkills[static_cast<size_t>(index)] : nullptr;
}

const SkillZone* CBattleSkillMgr::GetZone(int index) const
{
    return index >= 0 && index < GetZoneCount() ? &m_zones[static_cast<size_t>(index)] : nullptr;
}

// Offline and on a peer nothing is ignored. Direct calls pass false, which lets the host run the
// same methods as its peers.
bool CBattleSkillMgr::IgnoresPeerPacket(bool fromPacket) const
{
    // The host applied these when it sent them; one from a peer is forged or stale.
    return fromPacket && IsOnline() && IsHost();
}

// Gives the current value and steps the counter: 252 leaves 253, and 253 leaves 0. Drops and area
// circles draw from the same object counter, and after a full round ids come up again.
uint8_t CBattleSkillMgr::NextId(uint8_t* counter)
{
    const uint8_t id = *counter;
    *counter = static_cast<uint8_t>(id >= kCounterLast ? 0 : id + 1);
    return id;
}

// Does nothing offline, so the local game types can run the host's path without a check at each
// call.
void CBattleSkillMgr::SendToPeers(CSendPacket* packet) const
{
    if (!IsOnline())
        return;
    if (CGameNet* session = GetGameNet())
        session->SendToPeers(packet, true);
}

CTennisPlayer* CBattleSkillMgr::FindPresent(int playerId) const
{
    return m_match->FindPlayerById(playerId);
}

// A blast is listed under the id of the drop that caused it. As long as it is, that drop cannot be
// triggered again.
bool CBattleSkillMgr::HasBlast(int dropId) const
{
    for (const DropBlast& blast : m_blasts)
    {
        if (blast.dropId == dropId)
            return true;
    }
    return false;
}

void CBattleSkillMgr::RenderDropModels(bool translucent)
{
    for (DropObject& drop : m_dropObjects)
    {
        if (drop.model == nullptr)
            continue;
        if (translucent)
            drop.model->RenderTranslucent();
        else
            drop.model->Render();
    }
}

void CBattleSkillMgr::DrawDropMarkers()
{
    IKepEngine* engine = m_match->GetEngine();
    if (engine == nullptr)
        return;
    for (const DropObject& drop : m_dropObjects)
    {
        // The marker is drawn at height 0.5 whatever the height of the drop, and a drop without a
        // model has none.
        if (drop.model != nullptr)
            DrawGroundQuad(engine, D3DXVECTOR3(drop.position.x, 0.5f, drop.position.z), kMarkerSize, 0xFFFFFFFF);
    }
}

// Alone, the drop is added at its exact position. Online a peer does nothing here and waits for
// the host's packet, so the host's id and place are the only ones in use.
void CBattleSkillMgr::SpawnDropObject(int kind, const D3DXVECTOR3& position)
{
    if (!IsOnline())
    {
        AddDropObject(kind, NextId(&m_objectCounter), position, false);
        return;
    }
    if (!IsHost())
        return;
    const uint8_t id = NextId(&m_objectCounter);
    // As a 16-bit count of hundredths, a coordinate can range from -327.68 to 327.67.
    const int16_t x = PackHundredths(position.x);
    const int16_t y = PackHundredths(position.y);
    const int16_t z = PackHundredths(position.z);
    CSendPacket packet(GameProtocol::kDropObjectPlaced);
    packet.AddByte(static_cast<uint8_t>(kind));
    packet.AddByte(id);
    for (int16_t hundredths : { x, y, z })
        packet.AddShort(hundredths);
    SendToPeers(&packet);
    // The host keeps the place its peers read.
    AddDropObject(kind, id, D3DXVECTOR3(UnpackHundredths(x), UnpackHundredths(y), UnpackHundredths(z)), false);
}

void CBattleSkillMgr::AddDropObject(int kind, int dropId, const D3DXVECTOR3& position, bool fromPacket)
{
    if (IgnoresPeerPacket(fromPacket))
        return;
    // Ids are reused once the counter has gone round, so an older drop with this id gives way;
    // lookups by id rely on finding a single drop.
    m_dropObjects.erase(std::remove_if(m_dropObjects.begin(), m_dropObjects.end(),
                                       [dropId](const DropObject& drop) { return drop.id == dropId; }),
                        m_dropObjects.end());
    DropObject drop;
    drop.id = static_cast<uint8_t>(dropId);
    drop.kind = kind;
    drop.position = position;
    IKepEngine* engine = m_match->GetEngine();
    IKepObject* model = nullptr;
    // If the engine is missing or the model cannot be created, the drop is still stored without
    // one, so that it triggers on this client as on the others.
    if (kind == kDropKindSpider && engine != nullptr && engine->CreateKepObject(kSpiderModel, &model) &&
        model != nullptr)
    {
        drop.model.reset(model);
        model->Update(kDropAnimationStart);
        // It faces the middle of the court: along -z on the positive half.
        const float facing = position.z > 0.0f ? -1.0f : 1.0f;
        D3DXMATRIX world;
        D3DXMatrixIdentity(&world);
        // Negating both the x and the z axis is a half turn about the vertical; negating just one
        // would mirror the model.
        world._11 = facing;
        world._33 = facing;
        world._41 = position.x;
        world._42 = position.y;
        world._43 = position.z;
        model->SetWorldMatrix(&world);
    }
    m_dropObjects.push_back(std::move(drop));
}

// The flag is set at the first contact, so a peer sends one report and not one per frame while it
// waits for the host. HasBlast covers drops that someone else triggered. On the host the report
// runs through to AddBlast at once, which changes the blast list but not the drop list, so this
// loop stays valid.
void CBattleSkillMgr::CheckDropTriggers(CTennisPlayer* player)
{
    for (DropObject& drop : m_dropObjects)
    {
        if (drop.triggered || HasBlast(drop.id))
            continue;
        // Contact begins where the two circles meet: with radii of 5 and 3, a distance of exactly
        // 8 counts.
        if (GroundDistance(drop.position, player->GetPosition()) > drop.triggerRadius + player->GetHitRadius())
            continue;
        drop.triggered = true;
        ReportDropTrigger(player->GetId(), drop.id);
    }
}

void CBattleSkillMgr::CheckProjectileDropTriggers(const SkillCast& cast)
{
    // Every client rebuilds the same projectiles, so a test on each of them would report one
    // contact several times.
    if (!IsHost() || cast.shotType == 3)
        return;
    for (const auto& projectile : cast.projectiles)
    {
        // A projectile counts only in flight, inside its hit window and before it has struck
        // something.
        if (!projectile->started || !projectile->inWindow || projectile->hasHit)
            continue;
        for (DropObject& drop : m_dropObjects)
        {
            if (drop.triggered || HasBlast(drop.id))
                continue;
            if (GroundDistance(drop.position, projectile->position) > drop.triggerRadius + cast.strikeRadius)
                continue;
            drop.triggered = true;
            ReportDropTrigger(kProjectilePlayer, drop.id);
        }
    }
}

// A peer shows nothing yet: its blast starts when the host's answer arrives and reaches
// OnDropTriggered.
void CBattleSkillMgr::ReportDropTrigger(int playerId, int dropId)
{
    if (IsHost())
    {
        ConfirmDropTrigger(playerId, dropId);
        return;
    }
    CSendPacket packet(GameProtocol::kDropObjectTouched);
    packet.AddByte(static_cast<uint8_t>(playerId));
    packet.AddByte(static_cast<uint8_t>(dropId));
    SendToPeers(&packet);
}

// Runs on the host for its own contacts and for those reported by peers. The player must still be
// in the match, unless the id stands for a projectile, and the drop must still be listed. When two
// clients touch the same drop, the later report ends here once the drop is gone, or in AddBlast
// while its blast is listed.
void CBattleSkillMgr::ConfirmDropTrigger(int playerId, int dropId)
{
    if (!IsHost())
        return;
    if (playerId != kProjectilePlayer && FindPresent(playerId) == nullptr)
        return;
    const bool present = std::any_of(m_dropObjects.begin(), m_dropObjects.end(),
                                     [dropId](const DropObject& drop) { return drop.id == dropId; });
    if (!present)
        return;
    CSendPacket packet(GameProtocol::kDropObjectTriggered);
    packet.AddByte(static_cast<uint8_t>(playerId));
    packet.AddByte(static_cast<uint8_t>(dropId));
    SendToPeers(&packet);
    OnDropTriggered(playerId, dropId, false);
}

// The message carries only ids; kind and position come from this client's own copy of the drop,
// which is why the drop has to stay listed until now.
void CBattleSkillMgr::OnDropTriggered(int playerId, int dropId, bool fromPacket)
{
    if (IgnoresPeerPacket(fromPacket))
        return;
    const CTennisPlayer* player = FindPresent(playerId);
    if (fromPacket && playerId != kProjectilePlayer && player == nullptr)
        return;
    for (const DropObject& drop : m_dropObjects)
    {
        if (drop.id != dropId)
            continue;
        // The camera shakes only for the local player who set the drop off; for a projectile's
        // trigger or another player's, shake is false.
        AddBlast(drop.kind, drop.position, dropId, player != nullptr && player == m_match->GetLocalPlayer());
        return;
    }
}

void CBattleSkillMgr::AddBlast(int kind, const D3DXVECTOR3& position, int dropId, bool shake)
{
    // Checked before anything is played, so a repeated trigger brings neither a second effect nor
    // a second sound.
    if (HasBlast(dropId))
        return;
    DropBlast blast;
    blast.kind = kind;
    blast.position = position;
    blast.dropId = dropId;
    m_blasts.push_back(blast);
    const D3DXVECTOR3 at(position.x, 0.2f, position.z);
    m_match->PlayGuardianEffect(kGuardianSpiderBoom, 1.3f, &at, &kForward, nullptr, nullptr);
    PlaySound(kSoundBlast);
    if (shake)
        m_match->ShakeCamera(0.2f, 0.4f);
}

void CBattleSkillMgr::CheckBlastHits(CTennisPlayer* player)
{
    const int32_t playerId = player->GetId();
    for (DropBlast& blast : m_blasts)
    {
        if (!blast.active || Holds(blast.hitPlayers, playerId))
            continue;
        if (GroundDistance(blast.position, player->GetPosition()) > blast.radius + player->GetHitRadius())
            continue;
        // Recorded before the dodge is rolled: a player gets one roll per blast, and a dodged
        // blast does not try again on the next active frame.
        blast.hitPlayers.push_back(playerId);
        const FieldItemDefinition* definition = m_match->GetFieldItems()->GetDefinition(kBlastItem);
        // Without the exploding item's definition there is no amount to report.
        if (definition == nullptr)
            continue;
        // The zeroed struct leaves hasAttacker false, so the amount rests on the item's damage and
        // the target's state; the guardian's id is reported as the source.
        DamageInputs inputs{};
        inputs.dodged = player->RollChance();
        inputs.damage = definition->m_damage;
        inputs.damageRate = 1.0f;
        inputs.targetStamina = player->GetStat(1);
        inputs.targetShielded = player->HasCondition(5);
        inputs.targetPetrified = player->HasCondition(8);
        SendPlayerDamage(playerId, DamageValue(inputs), kGuardianId, kBlastItem, 0.0f, 1.0f);
    }
}

void CBattleSkillMgr::AnimateDrops(float seconds)
{
    for (DropObject& drop : m_dropObjects)
    {
        if (drop.model != nullptr)
            drop.model->Update(seconds);
    }
}

// The blast has copied the kind and position it needs, so the drop can go as soon as its blast is
// listed.
void CBattleSkillMgr::RemoveBlastedDrops()
{
    m_dropObjects.erase(std::remove_if(m_dropObjects.begin(), m_dropObjects.end(),
                                       [this](const DropObject& drop) { return HasBlast(drop.id); }),
                        m_dropObjects.end());
}

// Expiry and the hit window are judged by the age before this frame's time is added. With a life
// of 1.0 and frames of 0.2, a blast at 0.9 goes to 1.1 now and is erased on the next update. After
// an erase the index stays, because the next blast has moved into its place.
void CBattleSkillMgr::UpdateBlasts(float seconds)
{
    for (size_t index = 0; index < m_blasts.size();)
    {
        DropBlast& blast = m_blasts[index];
        if (blast.age >= blast.life)
        {
            m_blasts.erase(m_blasts.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        blast.active = blast.age >= blast.windowStart && blast.age <= blast.windowEnd;
        blast.age += seconds;
        ++index;
    }
}

void CBattleSkillMgr::AddAreaSkill(int areaId, int ownerId, int item, bool fromPacket)
{
    if (IgnoresPeerPacket(fromPacket))
        return;
    const FieldItemDefinition* definition = m_match->GetFieldItems()->GetDefinition(item);
    if (definition == nullptr || (fromPacket && FindPresent(ownerId) == nullptr))
        return;
    // Without objects there would be nothing to touch and nothing to end it.
    if (definition->m_shotCount == 0)
        return;
    // The values are copied from the definition, so the area needs no further lookup until it
    // ends.
    AreaSkill area;
    area.id = static_cast<uint8_t>(areaId);
    area.ownerId = ownerId;
    area.item = item;
    area.damage = definition->m_damage;
    area.objectLife = definition->m_playTime;
    area.maxObjects = static_cast<int32_t>(definition->m_shotCount);
    m_areaSkills.push_back(area);
}

// Called directly by the host and through the packet on peers, so both count circles alike. With
// maxObjects 3, the third spawn sets allSpawned and a fourth is turned away.
void CBattleSkillMgr::SpawnAreaObject(int areaId, int objectId, float x, float z, bool fromPacket)
{
    if (IgnoresPeerPacket(fromPacket))
        return;
    for (AreaSkill& area : m_areaSkills)
    {
        if (area.id != areaId)
            continue;
        // A repeated or forged spawn past the count is not another circle to touch.
        if (area.allSpawned)
            return;
        AreaSkillObject object;
        object.id = static_cast<uint8_t>(objectId);
        object.position = D3DXVECTOR3(x, 0.0f, z);
        m_match->PlayGuardianEffect(kGuardianMagicCircleAppear, 1.0f, &object.position, &kForward, nullptr, nullptr);
        // The effect id has to be in the object before push_back copies it; otherwise the listed
        // circle could not stop its loop later.
        m_match->PlayGuardianEffect(kGuardianMagicCircle, 1.0f, &object.position, &kForward, nullptr,
                                    &object.loopEffectId);
        PlaySound(kSoundCircleAppear);
        area.objects.push_back(object);
        ++area.spawnedCount;
        area.allSpawned = area.spawnedCount >= area.maxObjects;
        return;
    }
}

// The order matters. Removals from the last frame or from packets are shown before the burst is
// judged, and an area that bursts is released by the ageing step in the same call. Touches come
// last, so their effects appear on the next update.
void CBattleSkillMgr::UpdateAreaSkills(float seconds)
{
    ShowAreaRemovals();
    BurstAreaSkills();
    AgeAndSpawnAreaSkills(seconds);
    TouchAreaObjects();
}

// Each removal is shown once. The circle's loop stops and the glow's id takes its place in
// loopEffectId, so ReleaseAreaSkill stops whichever loop is running.
void CBattleSkillMgr::ShowAreaRemovals()
{
    IKepEngine* engine = m_match->GetEngine();
    for (AreaSkill& area : m_areaSkills)
    {
        for (AreaSkillObject& object : area.objects)
        {
            if (!object.removed || object.removalShown)
                continue;
            object.removalShown = true;
            if (engine != nullptr && object.loopEffectId != 0)
                engine->StopEffect(object.loopEffectId);
            object.loopEffectId = 0;
            // In an expired area the circle just goes out, with no glow and no sound.
            if (area.expired)
                continue;
            m_match->PlayGuardianEffect(kGuardianMagicCircleGlow, 1.0f, &object.position, &kForward, nullptr,
                                        &object.loopEffectId);
            PlaySound(kSoundCircleTouch);
            m_match->PlayGuardianEffect(kGuardianMagicCircleTouch, 1.0f, &object.position, &kForward, nullptr, nullptr);
        }
    }
}

void CBattleSkillMgr::BurstAreaSkills()
{
    for (AreaSkill& area : m_areaSkills)
    {
        // Without the allSpawned test, an area of five would burst as soon as its first two
        // circles had been touched. The list cannot be empty here, since AddAreaSkill refuses a
        // count of zero.
        if (!area.allSpawned || area.burst || area.expired)
            continue;
        const bool allRemoved = std::all_of(area.objects.begin(), area.objects.end(),
                                            [](const AreaSkillObject& object) { return object.removed; });
        if (!allRemoved)
            continue;
        const CTennisPlayer* owner = FindPresent(area.ownerId);
        // An owner who left takes the burst along; waiting for it would hold every later area skill.
        if (owner == nullptr)
        {
            area.expired = true;
            continue;
        }
        if (area.item == kAreaBurstItem)
        {
            // The opponents' half is across the net: an owner at positive z puts the effect at z
            // -60.
            const D3DXVECTOR3 middle(0.0f, 1.0f, owner->GetPosition().z > 0.0f ? -60.0f : 60.0f);
            m_match->PlayGuardianEffect(kGuardianMagicCircleMain, 1.3f, &middle, &kForward, nullptr, nullptr);
        }
        for (const AreaSkillObject& object : area.objects)
            m_match->PlayGuardianEffect(kGuardianMagicCircleAppear, 1.0f, &object.position, &kForward, nullptr,
                                        nullptr);
        // Every client marks and shows the burst, but only the host deals the damage, so each
        // opponent is rolled for and reported once.
        area.burst = true;
        if (IsHost())
            BurstOnOpponents(area, owner);
    }
}

// Unlike blasts and zones, a burst has no reach: it goes to every player of another team wherever
// they stand, including those the host does not simulate.
void CBattleSkillMgr::BurstOnOpponents(const AreaSkill& area, const CTennisPlayer* owner)
{
    for (int index = 0; index < m_match->GetPlayerCount(); ++index)
    {
        CTennisPlayer* player = m_match->GetPlayer(index);
        if (player == nullptr || player->GetTeam() == owner->GetTeam())
            continue;
        DamageInputs inputs{};
        inputs.dodged = player->RollChance();
        inputs.damage = area.damage;
        inputs.damageRate = 1.0f;
        // Here the owner counts as attacker, so their strength and hit-point limit go into the
        // amount.
        inputs.hasAttacker = true;
        inputs.attackerStrength = owner->GetStat(0);
        inputs.attackerMaxHitPoints = owner->GetHitPointLimit();
        inputs.targetStamina = player->GetStat(1);
        inputs.targetShielded = player->HasCondition(5);
        inputs.targetPetrified = player->HasCondition(8);
        SendPlayerDamage(player->GetId(), DamageValue(inputs), area.ownerId, area.item, 0.0f, 0.0f);
    }
}

void CBattleSkillMgr::AgeAndSpawnAreaSkills(float seconds)
{
    for (size_t index = 0; index < m_areaSkills.size();)
    {
        AreaSkill& area = m_areaSkills[index];
        const CTennisPlayer* owner = FindPresent(area.ownerId);
        // One whose owner left will never spawn its last circles: it ends once it has expired.
        const bool ended = area.expired || area.burst;
        // An area that expires with circles still to come is kept while its owner is present: the
        // host goes on spawning, and peers still have an area for the spawns that arrive.
        if (ended && (area.allSpawned || owner == nullptr))
        {
            ReleaseAreaSkill(&area);
            m_areaSkills.erase(m_areaSkills.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        // Touched circles age too, so the oldest one sets the limit for the whole area. With an
        // objectLife of 10 seconds, all circles must be touched within 10 seconds of the first
        // one's appearance, or the area expires and can no longer burst.
        for (AreaSkillObject& object : area.objects)
        {
            object.age += seconds;
            if (object.age >= area.objectLife)
                area.expired = true;
        }
        // Removal only flags a circle, so the list size is the number spawned so far and not the
        // number still to touch.
        if (IsHost() && static_cast<int32_t>(area.objects.size()) < area.maxObjects)
        {
            area.spawnTimer += seconds;
            if (area.spawnTimer >= kAreaSpawnInterval)
            {
                // The surplus is dropped: with frames of 0.3 seconds, circles come every 0.6. The
                // timer restarts even when the owner is gone, though nothing can be placed without
                // their side of the court.
                area.spawnTimer = 0.0f;
                if (owner != nullptr)
                    SpawnNextAreaObject(&area, owner);
            }
        }
        ++index;
    }
}

void CBattleSkillMgr::SpawnNextAreaObject(AreaSkill* area, const CTennisPlayer* owner)
{
    // x runs from -60 to 48 in steps of 12, and row from 0 to 117 in steps of 13. That puts z
    // between 10 and 127, or between -140 and -23 on the negative half. Two draws of 0.5 give x 0
    // and z 75 or -75.
    const float x = TenthDraw() * 120.0f - 60.0f;
    const float row = TenthDraw() * 130.0f;
    // On the owner's own half.
    const float z = owner->GetPosition().z > 0.0f ? row + 10.0f : row - 140.0f;
    const uint8_t objectId = NextId(&m_objectCounter);
    const uint8_t areaId = area->id;
    SpawnAreaObject(areaId, objectId, x, z, false);
    CSendPacket packet(GameProtocol::kAreaObjectSpawned);
    packet.AddByte(areaId);
    packet.AddByte(objectId);
    // Circles travel as whole floats, unlike drops, so host and peers hold the same position
    // without rounding.
    packet.AddData(&x, sizeof(x));
    packet.AddData(&z, sizeof(z));
    SendToPeers(&packet);
}

// Each client tests only the players it simulates. Neither team nor owner is checked, so any of
// them can take a circle.
void CBattleSkillMgr::TouchAreaObjects()
{
    for (int index = 0; index < m_match->GetPlayerCount(); ++index)
    {
        CTennisPlayer* player = m_match->GetPlayer(index);
        if (player == nullptr || !m_match->IsSimulatedLocally(player))
            continue;
        // Requests may remove objects here: ids are collected first.
        std::vector<uint8_t> touched;
        for (AreaSkill& area : m_areaSkills)
        {
            for (AreaSkillObject& object : area.objects)
            {
                if (object.removed || object.removalRequested)
                    continue;
                if (GroundDistance(object.position, player->GetPosition()) > player->GetHitRadius() + area.objectRadius)
                    continue;
                // Keeps a peer from repeating the request each frame until the host's answer sets
                // removed.
                object.removalRequested = true;
                touched.push_back(object.id);
            }
        }
        for (uint8_t objectId : touched)
            RequestRemoveAreaObject(objectId);
    }
}

void CBattleSkillMgr::RequestRemoveAreaObject(int objectId)
{
    if (IsHost())
    {
        RemoveAreaObjectAsHost(objectId);
        return;
    }
    CSendPacket packet(GameProtocol::kAreaObjectTouched);
    packet.AddByte(static_cast<uint8_t>(objectId));
    SendToPeers(&packet);
}

// A request for a circle whose area has already ended stops here and is not passed on. If two
// clients touched the same circle, the second request only sets a flag that is already set, and
// removalShown keeps the effects from playing twice.
void CBattleSkillMgr::RemoveAreaObjectAsHost(int objectId)
{
    if (!IsHost())
        return;
    bool present = false;
    for (const AreaSkill& area : m_areaSkills)
    {
        present = present || std::any_of(area.objects.begin(), area.objects.end(),
                                         [objectId](const AreaSkillObject& object) { return object.id == objectId; });
    }
    if (!present)
        return;
    RemoveAreaObject(objectId, false);
    CSendPacket packet(GameProtocol::kAreaObjectRemoved);
    packet.AddByte(static_cast<uint8_t>(objectId));
    SendToPeers(&packet);
}

// Sets the flag and leaves the circle in the list, because the spawn count and the burst test
// still need it; ShowAreaRemovals plays the effects on its next run.
void CBattleSkillMgr::RemoveAreaObject(int objectId, bool fromPacket)
{
    if (IgnoresPeerPacket(fromPacket))
        return;
    for (AreaSkill& area : m_areaSkills)
    {
        for (AreaSkillObject& object : area.objects)
        {
            if (object.id != objectId)
                continue;
            object.removed = true;
            return;
        }
    }
}

// Has to run before an area leaves the list, since the ids needed to stop its looping effects are
// stored in its circles. Zeroing them prevents a second stop.
void CBattleSkillMgr::ReleaseAreaSkill(AreaSkill* area)
{
    IKepEngine* engine = m_match->GetEngine();
    for (AreaSkillObject& object : area->objects)
    {
        if (engine != nullptr && object.loopEffectId != 0)
            engine->StopEffect(object.loopEffectId);
        object.loopEffectId = 0;
    }
}

// Nothing is sent: a zone exists only on the client that adds it, and what it does to a player
// goes out as a hit-point change.
void CBattleSkillMgr::AddZone(const D3DXVECTOR3& position, int casterId, int item, float radius, int property,
                              float rate)
{
    SkillZone zone;
    zone.radius = radius;
    zone.casterId = casterId;
    zone.item = item;
    zone.position = position;
    zone.property = property;
    zone.rate = rate;
    m_zones.push_back(zone);
}

void CBattleSkillMgr::UpdateZones(float seconds)
{
    for (SkillZone& zone : m_zones)
    {
        zone.age += seconds;
        // Judged after ageing, so a zone that reaches its full life in this frame affects nobody
        // any more.
        zone.done = zone.age >= SkillZone::kLife;
        if (zone.done)
            continue;
        for (int index = 0; index < m_match->GetPlayerCount(); ++index)
        {
            CTennisPlayer* player = m_match->GetPlayer(index);
            if (player == nullptr || !m_match->IsSimulatedLocally(player) ||
                Holds(zone.affectedPlayers, player->GetId()))
                continue;
            // The player's hit radius is not added here, unlike with drops and blasts: the
            // player's own position must lie within the zone.
            if (GroundDistance(zone.position, player->GetPosition()) > zone.radius)
                continue;
            int amount = 0;
            // Properties 0 and 1 take a share of the hit-point limit, cut to a whole number: a
            // limit of 250 at a rate of 0.25 gives 62. Property 4 reports 1, and other values skip
            // the player without recording them.
            if (zone.property == 0 || zone.property == 1)
                amount = static_cast<int>(player->GetHitPointLimit() * zone.rate);
            else if (zone.property == 4)
                amount = 1;
            else
                continue;
            // A zone affects a player once, even one who leaves and comes back during its life.
            zone.affectedPlayers.push_back(player->GetId());
            SendPlayerDamage(player->GetId(), amount, kGuardianId, zone.item, 0.0f, 0.0f);
        }
    }
    m_zones.erase(std::remove_if(m_zones.begin(), m_zones.end(), [](const SkillZone& zone) { return zone.done; }),
                  m_zones.end());
}

// The looping effects are stopped before their areas are dropped. The id counters are left as they
// are, so new objects carry on from the last id.
void CBattleSkillMgr::ClearCourtObjects()
{
    m_dropObjects.clear();
    for (AreaSkill& area : m_areaSkills)
        ReleaseAreaSkill(&area);
    m_areaSkills.clear();
    m_blasts.clear();
    m_zones.clear();
}
