/*
 * Keeps the match's list of players and answers the questions other code asks of it: who is local,
 * who serves, whom a skill hits. Players enter through CreatePlayer, which refuses an id already
 * in use, and the lookups walk m_players in creation order, so the first match wins. The list owns
 * its players, so their registrations with the network session and the AI manager are undone
 * before an entry is destroyed. Points and games are stored here and passed on to the HUD, while
 * camera, effect, shadow and field item requests are checked and handed to the objects that carry
 * them out.
 */
#include "client/Tennis/TennisGameMgr.h"

#include "client/Tennis/ai/TennisAIMgr.h"
#include "client/Tennis/court/CSkyDome.h"
#include "client/Tennis/court/CStageObject.h"
#include "client/Tennis/court/GroundDrawing.h"
#include "client/Tennis/items/GuardianInfoMgr.h"
#include "client/Tennis/match/IMatchMaps.h"
#include "client/Tennis/match/IMatchSound.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/AIManager.h"
#include "client/Tennis/tables/CBallSetTable.h"
#include "client/Tennis/tables/CHitSettings.h"
#include "client/actors/CPlayerResTable.h"
#include "client/camera/CFrustum.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/RunTrace.h"
#include "client/data/UserInfo.h"
#include "client/net/sessions/CGameNet.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "engine/include/IKepTextureHandle.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace
{

// Same values as Direct3D 9's D3DTS_VIEW and D3DTS_PROJECTION; they select the matrix in the
// engine's SetTransform and GetTransform.
const int kTransformView = 2;
const int kTransformProjection = 3;
// The view the town screens open with, before their camera mode takes over.
const D3DXVECTOR3 kTownViewEye(0.0f, 200.0f, -70.0f);
const D3DXVECTOR3 kTownViewTarget(0.0f, 0.0f, 0.0f);
// In radians, as D3DXMatrixPerspectiveFovLH expects: 60 degrees from top to bottom, with the 4:3
// aspect below.
const float kTownFieldOfView = 1.0471976f;
const float kTownAspect = 1.3333334f;
const float kTownNearPlane = 1.0f;
const float kTownFarPlane = 50000.0f;

// Does nothing without a game session, so callers can create their objects the same way with or
// without a network game.
void RegisterNetObject(CNetObject* object)
{
    CGameNet* session = GetGameNet();
    if (session != nullptr)
        session->AddNetObject(object);
}

// Has to run while the object still exists: the callers in this file destroy it soon afterwards.
void UnregisterNetObject(CNetObject* object)
{
    CGameNet* session = GetGameNet();
    if (session != nullptr)
        session->RemoveNetObject(object);
}

// Gives a start point from 0.00 to 1.00 in steps of 0.01, so characters put on show together
// seldom idle in step. A remainder of 37, for example, gives 0.37.
float RoomIdleStart()
{
    return (std::rand() % 101) * 0.01f;
}

}

// Returns a borrowed pointer that stays good until the player is removed, or null if the id is
// taken. The new player is not registered with the network session here; a caller that needs this
// does it once the player is set up, as AddGuardianPartners does.
CTennisPlayer* TennisGameMgr::CreatePlayer(int controlType, int id, int model)
{
    if (FindPlayerById(id) != nullptr)
        return nullptr;
    std::unique_ptr<CTennisPlayer> player(new CTennisPlayer(this));
    player->SetId(id);
    player->SetControlType(controlType);
    player->SetModel(model);
    player->Setup(controlType, model);
    // Ids 0 to 3 alternate between the teams: 0 and 2 join team 0, 1 and 3 join team 1. Other ids
    // start in team 2, which IsCandidate never accepts as a target, until a caller sets another
    // team.
    player->SetTeam(id >= 0 && id <= 3 ? id % 2 : 2);
    // Taken before the move, which leaves the unique_ptr empty.
    CTennisPlayer* made = player.get();
    m_players.push_back(std::move(player));
    UpdatePetPresence();
    if (model == 5 && controlType == 2)
        AIManager::GetInstance()->SendReport(3, made);
    else
        AIManager::GetInstance()->SendReport(0, made);
    return made;
}

// An unknown id removes nothing, but the remaining players are still told to forget it and the AI
// report still goes out.
void TennisGameMgr::RemovePlayer(int id)
{
    // Runs over the whole list before anything is destroyed, so no player keeps a reference to the
    // id by the time its object is gone.
    for (const auto& player : m_players)
        player->ForgetPlayer(id);
    for (auto it = m_players.begin(); it != m_players.end(); ++it)
    {
        if ((*it)->GetId() != id)
            continue;
        // The session, the AI manager and the referee are given the raw pointer, so these calls
        // must come before erase, which destroys the player.
        UnregisterNetObject(it->get());
        TennisAIMgr::GetInstance()->ForgetPlayer(it->get());
        m_referee.RemovePlayer(it->get());
        m_players.erase(it);
        // The erase makes the iterator invalid, so the loop must not go on. One hit is enough, as
        // CreatePlayer refuses duplicate ids.
        break;
    }
    // The report carries the address of this function's parameter, which is valid only until the
    // function returns.
    AIManager::GetInstance()->SendReport(1, &id);
    UpdatePetPresence();
}

// Players are not asked to forget one another as in RemovePlayer, because the whole list goes at
// once. Pointers from CreatePlayer or the lookups are dead after this.
void TennisGameMgr::RemoveAllPlayers()
{
    for (const auto& player : m_players)
    {
        UnregisterNetObject(player.get());
        TennisAIMgr::GetInstance()->ForgetPlayer(player.get());
        m_referee.RemovePlayer(player.get());
    }
    m_players.clear();
    AIManager::GetInstance()->SendReport(2, nullptr);
    UpdatePetPresence();
}

// Differs from RemoveAllPlayers in two ways: the referee is not told, and m_hasPartner keeps its
// value.
void TennisGameMgr::DeleteAllPlayers()
{
    for (const auto& player : m_players)
    {
        UnregisterNetObject(player.get());
        TennisAIMgr::GetInstance()->ForgetPlayer(player.get());
    }
    m_players.clear();
    AIManager::GetInstance()->SendReport(2, nullptr);
}

// Works the flag out afresh from the list instead of counting, so it has to be called after the
// list changes. Guardian partners are created with control type 3 as well, so they set it just as
// pets do.
void TennisGameMgr::UpdatePetPresence()
{
    m_hasPartner = false;
    for (const auto& player : m_players)
        m_hasPartner = m_hasPartner || player->GetControlType() == 3;
}

// The ball is set up in full, net id included, before the session gets to know it. m_balls holds
// plain pointers; the object itself is freed in UnregisterBall.
CTennisBall* TennisGameMgr::CreateBall()
{
    // Without a ball-setting record no ball can fly: the caller's match start fails.
    if (GetBallSettings() == nullptr)
        return nullptr;
    CTennisBall* ball = new CTennisBall(this);
    ball->InitResources(m_engine);
    ball->SetBallSettings(GetBallSettings());
    ball->SetLocal(true);
    ball->SetNetId(CTennisBall::kNetId);
    RegisterNetObject(ball);
    m_balls.push_back(ball);
    return ball;
}

// Leaves the session first, then frees the ball. m_balls is not touched here, so the caller has to
// drop the pointer from it too.
void TennisGameMgr::UnregisterBall(CTennisBall* ball)
{
    UnregisterNetObject(ball);
    delete ball;
}

// Sets up a two against two line-up: ids 3 and 1 in team 0 against id 2 and the local player in
// team 1. A computer player whose id is already in use is skipped and keeps its present look and
// team.
void TennisGameMgr::SetupTeamNames()
{
    struct Npc
    {
        int id;
        int team;
        const wchar_t* name;
    };
    const Npc npcs[] = { { 3, 0, L"NpcTeam" }, { 2, 1, L"MyTeam" }, { 1, 0, L"PemPem" } };
    int32_t costume[12] = {};
    costume[2] = 42;
    costume[3] = 37;
    costume[7] = 40;
    for (const Npc& npc : npcs)
    {
        CTennisPlayer* player = CreatePlayer(2, npc.id, 1);
        if (player == nullptr)
            continue;
        // Replaces the team CreatePlayer derived from the id: 3 would be in team 1, 2 in team 0
        // and 1 in team 1, the reverse of the table.
        player->SetTeam(npc.team);
        player->SetName(npc.name);
        player->AssembleCostume(costume);
    }
    CCharInfo* character = g_userInfo.GetCurrentChar();
    if (character == nullptr)
        return;
    // A local player already in the list is reused; only without one is a new player made under id
    // 0. That fails when id 0 belongs to a player of another control type, and the setup then ends
    // with the computer players alone.
    CTennisPlayer* local = GetLocalPlayer();
    if (local == nullptr)
        local = CreatePlayer(0, 0, character->m_charType);
    if (local == nullptr)
        return;
    local->SetTeam(1);
    local->SetName(character->m_name);
    // The record is kept, not only its look: the plate shows the user's own level and grade.
    local->SetCharInfo(*character);
}

// Turns each used guardian slot into a match player of control type 3. A slot lacking either its
// guardian or its slot record is skipped, and the others are still added.
void TennisGameMgr::AddGuardianPartners()
{
    const GuardianInfoMgr* guardians = GuardianInfoMgr::GetInstance();
    for (int slot = 0; slot < GuardianInfoMgr::kSlotCount; ++slot)
    {
        const GuardianEntry* guardian = guardians->IsSlotUsed(slot) ? guardians->GetSlotGuardian(slot) : nullptr;
        const GuardianSlotInfo* info = guardians->GetSlotInfo(slot);
        if (guardian == nullptr || info == nullptr)
            continue;
        // The id follows the slot, so slot 2 becomes player 12. Ids from 10 up stay clear of 0 to
        // 3, and CreatePlayer puts them in team 2, which is why the team is set again below.
        CTennisPlayer* partner = CreatePlayer(3, 10 + slot, guardian->m_model);
        if (partner == nullptr)
            continue;
        partner->SetPetInfo(MakeGuardianPetInfo(*guardian, *info));
        partner->SetGuardianPartner(true);
        partner->SetPlayState(1);
        partner->SetTeam(1);
        partner->SetCourtSide(0);
        partner->SetBattleItem(guardian->m_battleItemList, 9.0f);
        if (IKepObject* model = partner->GetModelObject())
        {
            // Starts at 0, so the loop below does nothing should the model leave the count
            // unwritten.
            int parts = 0;
            model->GetPartCount(&parts);
            for (int part = 0; part < parts; ++part)
                model->SetPartVariant(part, 0, guardian->m_skin);
        }
        // Slot 0 stands in the middle, slot 1 at -30 and any later slot at 30, all on the line z =
        // 50 and facing towards negative z.
        const float x = slot == 0 ? 0.0f : (slot == 1 ? -30.0f : 30.0f);
        partner->SetPosition(D3DXVECTOR3(x, 0, 50));
        partner->SetDirection(D3DXVECTOR3(0, 0, -1));
        // Comes last, so the session receives a partner that already has its team, stats and
        // place.
        RegisterNetObject(partner);
        TraceRunLine("match guardian partner %d: guardian %d, model %d, %d hit points\n", 10 + slot, guardian->m_index,
                     guardian->m_model, int(info->m_hitPoints));
    }
}

// Builds a pet record for a guardian, so that a partner can go through the same SetPetInfo path as
// a real pet. Hit points and stats come from the slot, while model, name and level come from the
// guardian entry.
CPetInfo TennisGameMgr::MakeGuardianPetInfo(const GuardianEntry& guardian, const GuardianSlotInfo& info)
{
    CPetInfo pet;
    pet.m_hp = info.m_hitPoints;
    pet.m_stats[0] = info.m_str;
    pet.m_stats[1] = info.m_sta;
    pet.m_stats[2] = info.m_dex;
    pet.m_stats[3] = info.m_wil;
    // Stomach, energy, life and the alive mark are fixed values; neither guardian record is read
    // for them.
    pet.m_stomach = 100;
    pet.m_energy = 100;
    pet.m_alive = 1;
    pet.m_life = 30;
    // Only the low 8 bits count, and the result is kept between 1 and MaxLevel. A stored 0 gives
    // 1, and so does 256, whose low byte is 0; anything above MaxLevel gives MaxLevel.
    const int level = guardian.m_level & 0xFF;
    pet.m_level = static_cast<uint8_t>(level == 0 ? 1 : (level > CPetInfo::MaxLevel - 1 ? CPetInfo::MaxLevel : level));
    pet.m_type = guardian.m_model;
    pet.m_matchPosition = -1;
    std::wcsncpy(pet.m_name, guardian.m_name.c_str(), CPetInfo::NameUnits - 1);
    // wcsncpy writes no terminator when the name fills the space it is given, so the last unit is
    // closed by hand. Longer names are cut to NameUnits - 1 units.
    pet.m_name[CPetInfo::NameUnits - 1] = L'\0';
    return pet;
}

// A null pet stands for the user's current one. False means that there was no pet, that its type
// is negative, or that the id is taken.
bool TennisGameMgr::AddPetPlayer(const CPetInfo* pet, int id)
{
    if (pet == nullptr)
        pet = g_userInfo.GetCurrentPet();
    if (pet == nullptr || pet->m_type < 0)
        return false;
    CTennisPlayer* player = CreatePlayer(3, id, pet->m_type);
    if (player == nullptr)
        return false;
    player->SetPetInfo(*pet);
    player->PlayMotion("MT_RoomIdle", RoomIdleStart(), 0, 0);
    return true;
}

// The old players are destroyed before the record is read, so the record passed in must not live
// inside one of them. A null character stands for the user's current one; if there is none either,
// the list stays empty.
bool TennisGameMgr::ShowRoomCharacter(const CCharInfo* character, bool withPet)
{
    RemoveAllPlayers();
    if (character == nullptr)
        character = g_userInfo.GetCurrentChar();
    if (character == nullptr)
        return false;
    CTennisPlayer* player = CreatePlayer(0, 0, character->m_charType);
    if (player == nullptr)
        return false;
    player->ApplyCharInfo(*character);
    player->PlayMotion("MT_RoomIdle", RoomIdleStart(), 0, 0);
    // Takes the pet stored in the shown character's own record. The result is ignored, so a
    // character without a usable pet still counts as shown.
    if (withPet)
        AddPetPlayer(&character->m_pet, 2);
    return true;
}

// Like ShowRoomCharacter for the user's own character, but the pet is the user's current pet
// instead of the one in the character record, and it is tried on every call that gets this far.
bool TennisGameMgr::ShowMyCharacter()
{
    RemoveAllPlayers();
    CCharInfo* character = g_userInfo.GetCurrentChar();
    if (character == nullptr)
        return false;
    CTennisPlayer* player = CreatePlayer(0, 0, character->m_charType);
    if (player == nullptr)
        return false;
    player->ApplyCharInfo(*character);
    player->PlayMotion("MT_RoomIdle", RoomIdleStart(), 0, 0);
    AddPetPlayer(g_userInfo.GetCurrentPet(), 2);
    return true;
}

// Goes by place in the list, not by id. Removing a player moves the later ones down by one, so an
// index should not be kept across a removal.
CTennisPlayer* TennisGameMgr::GetPlayer(int index) const
{
    if (index < 0 || index >= GetPlayerCount())
        return nullptr;
    return m_players[static_cast<size_t>(index)].get();
}

CTennisPlayer* TennisGameMgr::FindPlayerById(int id) const
{
    for (const auto& player : m_players)
    {
        if (player->GetId() == id)
            return player.get();
    }
    return nullptr;
}

// Compares the whole id, exactly as FindPlayerById does; only SetPlayerTeam limits the comparison
// to the low 16 bits.
CTennisPlayer* TennisGameMgr::FindPlayerByShortId(int id) const
{
    return FindPlayerById(id);
}

// The result is a list index for GetPlayer, not a player id, and -1 means no match. Upper and
// lower case must agree.
int TennisGameMgr::FindPlayerIndexByName(const wchar_t* name) const
{
    if (name == nullptr)
        return -1;
    for (size_t index = 0; index < m_players.size(); ++index)
    {
        const CTennisPlayer* player = m_players[index].get();
        // Players of control type 3 are looked up under the pet's name.
        const wchar_t* shown = player->GetControlType() == 3 ? player->GetPetName() : player->GetName();
        if (std::wcscmp(shown, name) == 0)
            return static_cast<int>(index);
    }
    return -1;
}

// Control type 0 marks the player steered on this machine. Callers must expect null, since a list
// may hold no such player.
CTennisPlayer* TennisGameMgr::GetLocalPlayer() const
{
    for (const auto& player : m_players)
    {
        if (player->GetControlType() == 0)
            return player.get();
    }
    return nullptr;
}

// Control type 3 alone does not settle it, because guardian partners have it too; the pet record
// must also carry the m_accountPet mark.
CTennisPlayer* TennisGameMgr::GetPetPlayer() const
{
    for (const auto& player : m_players)
    {
        if (player->GetControlType() == 3 && player->GetPetInfo().m_accountPet != 0)
            return player.get();
    }
    return nullptr;
}

// Either output may be null if the caller has no use for it. Nothing is written when there is no
// local player.
bool TennisGameMgr::GetLocalPlayerInfo(int32_t* id, CCharInfo* out) const
{
    const CTennisPlayer* local = GetLocalPlayer();
    if (local == nullptr)
        return false;
    if (id != nullptr)
        *id = local->GetId();
    if (out != nullptr)
        out->CopyFrom(local->GetCharInfo());
    return true;
}

bool TennisGameMgr::GetLocalPlayerInfo(int32_t* hpBonus, uint8_t* bonus) const
{
    const CTennisPlayer* local = GetLocalPlayer();
    if (local == nullptr)
        return false;
    if (hpBonus != nullptr)
        *hpBonus = local->GetHitPointBonus();
    if (bonus != nullptr)
    {
        // The packed bonus is copied as raw bytes in memory order, so the caller's buffer needs
        // room for 4. Copying with memcpy also avoids any demand on the buffer's alignment.
        const uint32_t stats = local->GetStatBonus();
        std::memcpy(bonus, &stats, sizeof(stats));
    }
    return true;
}

// Null when no player in the list holds the role at the moment; FindReceiver works the same way
// with role 3.
CTennisPlayer* TennisGameMgr::FindServer() const
{
    for (const auto& player : m_players)
    {
        if (player->GetRoundRole() == 1)
            return player.get();
    }
    return nullptr;
}

CTennisPlayer* TennisGameMgr::FindReceiver() const
{
    for (const auto& player : m_players)
    {
        if (player->GetRoundRole() == 3)
            return player.get();
    }
    return nullptr;
}

// Only the first ball counts. The ball hands out an id, which is looked up anew, so a hitter who
// has since been removed gives null and not a dead pointer.
CTennisPlayer* TennisGameMgr::GetLastHitter() const
{
    if (m_balls.empty())
        return nullptr;
    return FindPlayerById(m_balls[0]->GetLastHitterId());
}

// Decides whether this machine works out the player's moves. That holds for the local player and
// for control type 3 players of the same team; without a local player the answer is no, even in
// special mode.
bool TennisGameMgr::IsSimulatedLocally(const CTennisPlayer* player) const
{
    const CTennisPlayer* local = GetLocalPlayer();
    if (player == nullptr || local == nullptr)
        return false;
    if (player == local)
        return true;
    if (player->GetControlType() == 3 && player->GetTeam() == local->GetTeam())
        return true;
    CGameNet* session = GetGameNet();
    // Gives the session's host the guardian partners that the team test above did not already
    // accept.
    if (GetGuardianMode() == 2 && player->IsGuardianPartner() && session != nullptr && session->IsHost())
        return true;
    // In special mode every player that reaches this point is simulated here as well.
    return g_clientContext.IsSpecialMode();
}

// The shared test for a skill's opponent: alive, not a guardian, in a real team and not the
// caster's. Neither pointer is checked, so callers pass valid ones.
bool TennisGameMgr::IsCandidate(const CTennisPlayer* caster, const CTennisPlayer* player) const
{
    return player->GetTeam() != 2 && !player->IsDead() && !player->IsGuardian() &&
           player->GetTeam() != caster->GetTeam();
}

// Returns a player id, or -1 when the caster is unknown or nobody qualifies. With opponents at
// distances 40, 90 and 60 it picks the one at 40, or the one at 90 when farthest is set.
int TennisGameMgr::FindOpponentByDistance(int casterId, bool farthest) const
{
    const CTennisPlayer* caster = FindPlayerById(casterId);
    if (caster == nullptr)
        return -1;
    // Online the computer players are the server's; elsewhere the guardian is the only one left out.
    const bool online = !IsLocalGameType(GetGameType());
    const D3DXVECTOR3& from = caster->GetPosition();
    int found = -1;
    float foundDistance = 0.0f;
    for (const auto& player : m_players)
    {
        if (!IsCandidate(caster, player.get()) || (online && player->GetControlType() == CTennisPlayer::kComputer))
            continue;
        // Height counts too, as the length is taken over x, y and z.
        const D3DXVECTOR3 offset = player->GetPosition() - from;
        const float distance = D3DXVec3Length(&offset);
        // Ties keep the first in list order.
        const bool better = found == -1 || (farthest ? distance > foundDistance : distance < foundDistance);
        if (!better)
            continue;
        found = player->GetId();
        foundDistance = distance;
    }
    return found;
}

// The kind selects the rule: the caster itself, the nearest or farthest opponent, a random player,
// or the best by position, hit points or level. Kinds outside 0 to 16 give null. The rules that
// need no candidate list return before it is built.
CTennisPlayer* TennisGameMgr::PickSkillTarget(const CTennisPlayer* caster, int kind) const
{
    if (caster == nullptr || kind < 0 || kind > 16)
        return nullptr;
    if (kind == 0 || kind == 14)
        return const_cast<CTennisPlayer*>(caster);
    // Kinds by distance leave out computer players online, because FindOpponentByDistance does;
    // the candidate list further down has no such test. Its -1 for nobody turns into null in the
    // id lookup.
    if (kind == 3 || kind == 12 || kind == 13)
        return FindPlayerById(FindOpponentByDistance(caster->GetId(), false));
    if (kind == 4)
        return FindPlayerById(FindOpponentByDistance(caster->GetId(), true));
    // Kinds 9 and 10 toss a coin between most hit points and highest level. Kind 9 becomes 5 or 7
    // and kind 10 becomes 6 or 8, and the switch below treats 5 like 6 and 7 like 8.
    if (kind == 9)
        kind = std::rand() % 2 != 0 ? 5 : 7;
    else if (kind == 10)
        kind = std::rand() % 2 != 0 ? 6 : 8;
    std::vector<CTennisPlayer*> candidates;
    std::vector<CTennisPlayer*> team;
    for (const auto& player : m_players)
    {
        if (IsCandidate(caster, player.get()))
            candidates.push_back(player.get());
        // Only the team is compared, so the caster and dead team mates are in this list as well.
        if (player->GetTeam() == caster->GetTeam())
            team.push_back(player.get());
    }
    // Tested before the check for empty candidates, since a pick from the own team needs no
    // opponent.
    if (kind == 15)
        return team.empty() ? nullptr : team[static_cast<size_t>(std::rand()) % team.size()];
    // No candidate: no target (a random pick over none must not divide by zero).
    if (candidates.empty())
        return nullptr;
    if (kind == 11 || kind == 16)
        return candidates[static_cast<size_t>(std::rand()) % candidates.size()];
    // One pass finds the best candidate. The comparisons are strict, so on a tie the earlier
    // player in the list stays.
    CTennisPlayer* best = nullptr;
    float bestValue = 0.0f;
    for (CTennisPlayer* player : candidates)
    {
        const float z = std::fabs(player->GetPosition().z);
        float value = 0.0f;
        bool better = false;
        switch (kind)
        {
        case 1:
            // The smallest distance from z = 0 wins, on either side; the first one accepted must
            // also lie below 9999. With players at z = -20 and z = 35, kind 1 takes the first and
            // kind 2 the second.
            value = z, better = best == nullptr ? value < 9999.0f : value < bestValue;
            break;
        case 2:
            value = z, better = best == nullptr || value > bestValue;
            break;
        case 5:
        case 6:
            value = static_cast<float>(player->GetHitPoints()), better = best == nullptr || value > bestValue;
            break;
        case 7:
        case 8:
            value = static_cast<float>(player->GetLevel()), better = best == nullptr || value > bestValue;
            break;
        default:
            return nullptr;
        }
        if (better)
        {
            best = player;
            bestValue = value;
        }
    }
    return best;
}

void TennisGameMgr::PlayMotionOnSpectators(const char* motion)
{
    for (const auto& player : m_players)
    {
        if (player->IsObserver())
            player->PlayMotion(motion, 0.0f, 200, 0);
    }
}

void TennisGameMgr::SetAllMovementLocked(bool locked)
{
    for (const auto& player : m_players)
        player->SetMovementLocked(locked);
}

void TennisGameMgr::SetAllInputLocked(bool locked)
{
    for (const auto& player : m_players)
        player->SetInputLocked(locked);
}

// Does more than lock: it also clears the score board, switches to the game room scene and, if
// there is a session, drops the direct UDP peers.
void TennisGameMgr::LockAllPlayers()
{
    SetAllMovementLocked(true);
    m_hud.ResetScoreBoard();
    GetMatchStageHost()->ChangeScene(SceneKind::GameRoom);
    CGameNet* session = GetGameNet();
    if (session != nullptr)
        session->GetUDPConnector()->RemoveAllPeers();
}

// Compares only the low 16 bits, so id 0x10002 finds player 2. The first hit gets the team and is
// then handed to the referee; an unknown id changes nothing.
void TennisGameMgr::SetPlayerTeam(int team, int id)
{
    for (const auto& player : m_players)
    {
        if ((player->GetId() & 0xFFFF) != (id & 0xFFFF))
            continue;
        player->SetTeam(team);
        m_referee.AddPlayer(player.get());
        return;
    }
}

void TennisGameMgr::NotifyAIEndOfRound()
{
    TennisAIMgr::GetInstance()->SignalEndOfRound();
}

void TennisGameMgr::OnPointEnd(int team)
{
    m_referee.OnPointEnd(team);
}

// Returns the sound for a score, or 0 when there is nothing to announce.
int TennisGameMgr::ScoreAnnouncementSound(int pointsA, int pointsB)
{
    // Level scores from 3:3 up share one sound. This has to come first, as the range check below
    // would turn them away.
    if (pointsA == pointsB && pointsA >= 3)
        return 217;
    // Also keeps the table index within 0 to 2. Scores such as 3:1 and the opening 0:0 have no
    // sound, while 1:2 reads row 1, column 2 and gives 213.
    if (pointsA < 0 || pointsA > 2 || pointsB < 0 || pointsB > 2 || (pointsA == 0 && pointsB == 0))
        return 0;
    // 0:1 209 ... 2:2 216, row by row of the A score.
    static const int kSounds[3][3] = { { 0, 209, 210 }, { 211, 212, 213 }, { 214, 215, 216 } };
    return kSounds[pointsA][pointsB];
}

// The result is read by AnnounceScore: 0 for no banner, 1 for game point, 2 for match point, 3 for
// the deciding game.
int TennisGameMgr::ChooseLeadBanner(int rule, int pointsA, int pointsB, int gamesA, int gamesB)
{
    if (rule == 0)
    {
        // A side that already has a game and leads with at least 3 points is at match point. Games
        // 1:0 with points 3:2 give 2; the same points at games 0:0 fall through to the test at the
        // end and give 1.
        if (gamesA != 0 && pointsA > pointsB && pointsA > 2)
            return 2;
        if (gamesB != 0 && pointsB > pointsA && pointsB > 2)
            return 2;
    }
    else if (rule == 1)
    {
        // At two games each, the usual 3 point test does not apply. Points 0:0 announce the
        // deciding game, 6:5 gives match point and 5:5 gives no banner.
        if (gamesA == 2 && gamesB == 2)
        {
            if (pointsA == 6 || pointsB == 6)
                return 2;
            return pointsA == 0 && pointsB == 0 ? 3 : 0;
        }
        if (gamesA > gamesB && pointsA > pointsB && pointsA > 2)
            return 2;
        if (gamesB > gamesA && pointsB > pointsA && pointsB > 2)
            return 2;
    }
    else
    {
        return 0;
    }
    // What is left is an ordinary game point: ahead with at least 3 points. 4:3 gives 1, while 3:3
    // gives 0 because nobody leads.
    const bool aLeads = pointsA > pointsB && pointsA > 2;
    const bool bLeads = pointsB > pointsA && pointsB > 2;
    return aLeads || bLeads ? 1 : 0;
}

// Reads the stored scores, so SetScores has to run before it. The lead banner is chosen with or
// without sound.
void TennisGameMgr::AnnounceScore(bool withSound)
{
    if (withSound)
    {
        m_hud.ShowRoundStartBanner();
        const int sound = ScoreAnnouncementSound(m_pointsA, m_pointsB);
        if (sound != 0)
            GetMatchSound()->PlayEffectSoundDelayed(1.5f, sound, false);
    }
    else
    {
        m_hud.ShowRoundStartBannerAlt();
    }
    const int banner = ChooseLeadBanner(g_clientContext.GetMatchRule(), m_pointsA, m_pointsB, m_gamesA, m_gamesB);
    if (banner == 1)
        m_hud.ShowGamePointBanner();
    else if (banner == 2)
        m_hud.ShowMatchPointBanner();
    else if (banner == 3)
        m_hud.ShowDecidingGameBanner();
}

void TennisGameMgr::SetScores(int pointsA, int pointsB, int gamesA, int gamesB)
{
    // Compared before the members are overwritten, so the trace gets a line only for a real change
    // and not for a repeated score.
    const bool changed = pointsA != m_pointsA || pointsB != m_pointsB || gamesA != m_gamesA || gamesB != m_gamesB;
    m_pointsA = pointsA;
    m_pointsB = pointsB;
    m_gamesA = gamesA;
    m_gamesB = gamesB;
    if (changed)
        TraceRunLine("match score %d:%d games %d:%d\n", pointsA, pointsB, gamesA, gamesB);
}

void TennisGameMgr::SetScore(int pointsA, int pointsB, bool animate)
{
    SetScoreAnimated(pointsA, pointsB, animate, 0.0f);
}

// Updates the HUD and the stored points together and leaves the games as they are. SetScore is the
// same call with a time of 0.
void TennisGameMgr::SetScoreAnimated(int pointsA, int pointsB, bool animate, float seconds)
{
    m_hud.SetScore(pointsA, pointsB);
    if (animate)
        m_hud.StartScoreAnimation(seconds);
    SetScores(pointsA, pointsB, m_gamesA, m_gamesB);
}

void TennisGameMgr::SetGameScore(int gamesA, int gamesB, bool show)
{
    SetScores(m_pointsA, m_pointsB, gamesA, gamesB);
    const int total = gamesA + gamesB;
    // True after the first game, at 1:0 or 0:1, and under rule 1 also after the third, such as
    // 2:1. It goes by the total alone, so setting the same count again shows the banner again.
    if (total == 1 || (total == 3 && g_clientContext.GetMatchRule() == 1))
        m_hud.ShowOddGameBanner();
    m_hud.SetGameCount(gamesA, gamesB);
    if (show)
        m_hud.ShowGameCountPanel();
}

// Writes through all four pointers without a test, so none may be null.
void TennisGameMgr::GetScore(int* pointsA, int* pointsB, int* gamesA, int* gamesB) const
{
    *pointsA = m_pointsA;
    *pointsB = m_pointsB;
    *gamesA = m_gamesA;
    *gamesB = m_gamesB;
}

void TennisGameMgr::PlayGameEndEffect()
{
    m_hud.PlayGameEndAnimation();
}

void TennisGameMgr::ResetHudScore()
{
    m_hud.ResetScoreBoard();
}

void TennisGameMgr::StartHudCountdown(bool start)
{
    m_hud.StartCountdown(start);
}

bool TennisGameMgr::IsHudCountdownDone() const
{
    return m_hud.IsCountdownDone();
}

CTennisBall* TennisGameMgr::GetBall(int index) const
{
    if (index < 0 || index >= GetBallCount())
        return nullptr;
    return m_balls[static_cast<size_t>(index)];
}

// Gives the origin when there is no ball, which a caller cannot tell from a ball lying there;
// GetBall(0) answers that question.
D3DXVECTOR3 TennisGameMgr::GetBallPosition() const
{
    return m_balls.empty() ? D3DXVECTOR3(0, 0, 0) : m_balls[0]->GetPosition();
}

// Control types 0 to 2 share the player table, and 3 uses the pet table. The table keeps ownership
// of the entry returned.
CHitSettings* TennisGameMgr::GetHitData(int controlType, int model) const
{
    const std::vector<std::unique_ptr<CHitSettings>>* table = nullptr;
    if (controlType >= 0 && controlType <= 2)
        table = &m_playerHits;
    else if (controlType == 3)
        table = &m_petHits;
    if (table == nullptr || model < 0 || model >= static_cast<int>(table->size()))
        return nullptr;
    return (*table)[static_cast<size_t>(model)].get();
}

// The first record is the one in use, and CreateBall refuses to make a ball without it.
const CBallSetTable* TennisGameMgr::GetBallSettings() const
{
    return m_ballSettings.empty() ? nullptr : m_ballSettings.front().get();
}

IKepTextureHandle* TennisGameMgr::GetHudTexture(int index) const
{
    if (index < 0 || index >= kHudTextureLimit || index >= static_cast<int>(m_hudTextures.size()))
        return nullptr;
    return m_hudTextures[static_cast<size_t>(index)];
}

IKepTextureHandle* TennisGameMgr::GetSharedItemTexture(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_racketTailTextures.size()))
        return nullptr;
    return m_racketTailTextures[static_cast<size_t>(index)];
}

// Also null while m_hudEnabled is off, even for a valid index, so callers must be ready for
// nothing to draw.
IKepTextureHandle* TennisGameMgr::GetTrailObject(int index) const
{
    if (!m_hudEnabled || index < 0 || index >= static_cast<int>(m_footTrailTextures.size()))
        return nullptr;
    return m_footTrailTextures[static_cast<size_t>(index)];
}

// The id is set to 0 at once, so it reads 0 on each path that fails. A true result means the
// engine was asked to play the effect.
bool TennisGameMgr::PlayEffectAt(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
                                 const D3DXMATRIX* follow, int* id)
{
    if (id != nullptr)
        *id = 0;
    if (m_engine == nullptr || index < 0 || index >= static_cast<int>(m_globalEffects.size()))
        return false;
    IKepEffect* effect = m_globalEffects[static_cast<size_t>(index)];
    // An effect that failed to load keeps its slot empty and plays nothing.
    if (effect == nullptr)
        return false;
    // The engine writes into a local variable, because the caller's id pointer may be null.
    int started = 0;
    m_engine->PlayEffect(effect, scale, position, direction, follow, &started, 0);
    if (id != nullptr)
        *id = started;
    return true;
}

bool TennisGameMgr::PlayEffect(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
                               const D3DXMATRIX* follow)
{
    return PlayEffectAt(index, scale, position, direction, follow, nullptr);
}

// Follows the same rules as PlayEffectAt but takes its index from the guardian effects, so an
// index for one list means nothing in the other.
bool TennisGameMgr::PlayGuardianEffect(int index, float scale, const D3DXVECTOR3* position,
                                       const D3DXVECTOR3* direction, const D3DXMATRIX* follow, int* id)
{
    if (id != nullptr)
        *id = 0;
    if (m_engine == nullptr || index < 0 || index >= static_cast<int>(m_guardianEffects.size()))
        return false;
    IKepEffect* effect = m_guardianEffects[static_cast<size_t>(index)];
    if (effect == nullptr)
        return false;
    int started = 0;
    m_engine->PlayEffect(effect, scale, position, direction, follow, &started, 0);
    if (id != nullptr)
        *id = started;
    return true;
}

void TennisGameMgr::PlayLevelUpEffect(CTennisPlayer* player)
{
    if (player == nullptr)
        return;
    // The effect faces the viewer: the camera's view with its z turned round.
    D3DXVECTOR3 direction;
    m_camera->GetViewForward(&direction);
    direction.z = -direction.z;
    PlayEffect(33, 1.3f, &player->GetPosition(), &direction, nullptr);
}

// Splits the control types as GetHitData does: 0 to 2 use the player models, 3 the pet models, and
// any other value gives null.
IKepObject* TennisGameMgr::CreateCharacterModel(int controlType, int model, bool townSet)
{
    if (controlType >= 0 && controlType <= 2)
        return CPlayerResTable::GetInstance()->CreateModel(0, model, townSet);
    if (controlType == 3)
        return CPlayerResTable::GetInstance()->CreateModel(1, model, townSet);
    return nullptr;
}

void TennisGameMgr::ResetCamera()
{
    m_camera->StopAnimation();
    m_camera->SetMode(0);
}

void TennisGameMgr::PlayOnPlayer(int playerId, int effect, bool guardian, float scale)
{
    CTennisPlayer* player = FindPlayerById(playerId);
    if (player == nullptr)
        return;
    if (guardian)
        player->PlayGuardianEffect(effect, scale);
    else
        player->PlayEffect(effect, scale, true);
}

// Returns the handle of the started effect. Both play methods clear it first, so 0 comes back when
// nothing was played.
int TennisGameMgr::PlayPlaced(int effect, bool guardian, float scale, const D3DXVECTOR3& position,
                              const D3DXVECTOR3& heading)
{
    int handle = 0;
    if (guardian)
        PlayGuardianEffect(effect, scale, &position, &heading, nullptr, &handle);
    else
        PlayEffectAt(effect, scale, &position, &heading, nullptr, &handle);
    return handle;
}

bool TennisGameMgr::IsCameraAnimating() const
{
    return m_camera->GetMode() == CMatchCamera::kModeAnimation && !m_camera->IsAnimationFinished();
}

void TennisGameMgr::SetCameraMode(int mode)
{
    m_camera->SetMode(mode);
}

void TennisGameMgr::FollowPlayer(CTennisPlayer* player)
{
    m_camera->FollowPlayer(player);
}

void TennisGameMgr::PlayGetPointCamera()
{
    static const char* const kFlights[] = { "CAM_GET_POINT_0", "CAM_GET_POINT_1", "CAM_GET_POINT_2" };
    // The divisor must stay equal to the number of flights in the array; a larger one would read
    // past its end. PlayDeathCamera depends on the same match.
    m_camera->PlayAnimation(GetLocalPlayer(), kFlights[std::rand() % 3]);
}

void TennisGameMgr::ShakeCamera(float amplitude, float duration)
{
    m_camera->Shake(amplitude, duration);
}

void TennisGameMgr::PlayDeathCamera(CTennisPlayer* player)
{
    static const char* const kFlights[] = { "CAM_DEATH_00", "CAM_DEATH_01", "CAM_DEATH_02" };
    m_camera->PlayAnimation(player, kFlights[std::rand() % 3]);
}

void TennisGameMgr::ResetCameraToLocalPlayer()
{
    // Done first, because the switch at the end reads the camera's mode.
    if (GetGameType() == 5)
        m_camera->SetMode(2);
    for (const auto& player : m_players)
    {
        if (player->GetControlType() != 0)
            continue;
        m_camera->FollowPlayer(player.get());
        m_matchCameraActive = true;
    }
    // The map scenes have no match player: their camera modes follow the map character, so the
    // match camera takes over from the free one there too.
    switch (m_camera->GetMode())
    {
    case CMatchCamera::kModeMapFollow:
        m_matchCameraActive = true;
        break;
    case CMatchCamera::kModeMapOrbit:
        m_camera->ResetMapOrbit();
        m_matchCameraActive = true;
        break;
    case CMatchCamera::kModeMapOverview:
        m_camera->CenterOnMap();
        m_matchCameraActive = true;
        break;
    default:
        break;
    }
}

void TennisGameMgr::ReleaseSky()
{
    m_stage.ReplaceSky(nullptr);
    m_matchCameraActive = false;
    // Out of the map scene too, so a later match's flights end in its play view.
    m_camera->LeaveTownMode();
}

void TennisGameMgr::ResetToDefaultSky()
{
    // The new sky is put in after ReleaseStage, so that clearing the old stage cannot take it away
    // again. The stage owns the sky from the move on.
    m_camera->SetTownMode();
    ReleaseStage();
    std::unique_ptr<CSkyDome> sky(new CSkyDome(m_engine));
    sky->Load("Res/Sky/Sky00/TU_Sky.dat", 0xFF7D7DC8u, nullptr, 0.0f, 1.0f);
    m_stage.ReplaceSky(std::move(sky));
}

void TennisGameMgr::UpdateTownView(float elapsedMs)
{
    // The town view only toggles the free camera; the match's frame also sets it up.
    if (g_clientConfig.m_enableDebugKey != 0 && IsFreeCameraKeyDown())
        m_freeCamera = !m_freeCamera;
    // The camera is updated on each call, but the sky moves and is drawn only while the current
    // map is a town.
    FollowCamera(elapsedMs);
    CSkyDome* sky = m_stage.GetSky();
    if (sky != nullptr && GetMatchMaps()->IsCurrentMapTown())
    {
        sky->Update(elapsedMs);
        sky->Render();
    }
}

// The frustum is built even without an engine, so visibility tests match the town view in either
// case.
void TennisGameMgr::SetUpTownView(IKepEngine* engine)
{
    D3DXMATRIX view;
    D3DXMATRIX projection;
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &kTownViewEye, &kTownViewTarget, &up);
    D3DXMatrixPerspectiveFovLH(&projection, kTownFieldOfView, kTownAspect, kTownNearPlane, kTownFarPlane);
    if (engine != nullptr)
    {
        engine->SetTransform(kTransformView, &view);
        engine->SetTransform(kTransformProjection, &projection);
    }
    CFrustum::GetInstance()->Build(&view, &projection);
}

// Passes on the view alone; the projection has to come from a Build call such as the one in
// SetUpTownView.
void TennisGameMgr::PassViewToFrustum(IKepEngine* engine)
{
    if (engine == nullptr)
        return;
    D3DXMATRIX view;
    engine->GetTransform(kTransformView, &view);
    CFrustum::GetInstance()->SetViewMatrix(&view);
}

void TennisGameMgr::RecenterTownCamera()
{
    if (m_camera->GetMode() == CMatchCamera::kModeMapOrbit)
        m_camera->RecenterMapOrbit();
}

void TennisGameMgr::LineUpForTutorial(int count)
{
    if (GetGameType() == 5 && GetMatchStageHost()->GetCurrentScene() == SceneKind::Tutorial)
        m_referee.LineUpPlayers(count);
}

// Puts the device back into a known state, so drawing that follows does not depend on what was
// drawn before. Without an engine or a device it does nothing.
void TennisGameMgr::SetDefaultRenderStates()
{
    IDirect3DDevice9* device = m_engine != nullptr ? m_engine->GetDevice() : nullptr;
    if (device == nullptr)
        return;
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    // Stage 0 multiplies texture by diffuse colour, and alpha likewise: a texture value of 0.5
    // under a diffuse value of 0.8 comes out as 0.4.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // Pixels at equal depth pass too, so a second pass over the same surface is not thrown away.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    m_engine->SetAlphaBlendMode(false);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    // Blending is off at this point, but the factors are set for a draw that turns it on without
    // choosing its own: a source alpha of 0.25 mixes a quarter of the source with three quarters
    // of the background.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Lighting is on, so this makes it take the diffuse colour from the vertices and not from the
    // material.
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
}

void TennisGameMgr::DrawShadows()
{
    if (m_engine == nullptr)
        return;
    if (m_shadowTexture != nullptr)
        m_engine->SetTexture(0, m_shadowTexture->GetTexture());
    const D3DCOLOR white = 0xFFFFFFFF;
    // Blob shadows lie just above the ground whatever the height of what casts them.
    for (CTennisBall* ball : m_balls)
    {
        // A copy, so flattening its height below does not move the ball itself.
        D3DXVECTOR3 at = ball->GetPosition();
        at.y = 0.5f;
        DrawGroundQuad(m_engine, at, 5.0f, white);
    }
    for (const auto& player : m_players)
    {
        // Hidden players cast no shadow, and stage objects further down are asked in the same way
        // whether they have one.
        if (!player->IsShown())
            continue;
        D3DXVECTOR3 at = player->GetShadowPosition();
        at.y = 0.5f;
        DrawGroundQuad(m_engine, at, 15.0f, white);
    }
    for (const auto& stageObject : m_stage.GetStageObjects())
    {
        if (!stageObject->HasShadow())
            continue;
        D3DXVECTOR3 at = stageObject->GetPosition();
        at.y = 0.5f;
        DrawGroundQuad(m_engine, at, 15.0f, white);
    }
}

// Uses the shadow texture as well, but keeps the height the caller gives, where DrawShadows forces
// 0.5.
void TennisGameMgr::DrawGroundMarker(const D3DXVECTOR3* centre, float size)
{
    if (m_engine == nullptr || centre == nullptr)
        return;
    if (m_shadowTexture != nullptr)
        m_engine->SetTexture(0, m_shadowTexture->GetTexture());
    DrawGroundQuad(m_engine, *centre, size, 0xFFFFFFFF);
}

void TennisGameMgr::EnableFieldItems()
{
    m_fieldItems.Enable();
}

// Only x and z are passed on, with no height. The id is the one RemoveFieldItem later needs to
// take the item away.
void TennisGameMgr::SpawnFieldItem(uint8_t id, uint8_t type, float x, float z)
{
    m_fieldItems.OnSpawnPacket(id, type, x, z);
}

void TennisGameMgr::RemoveFieldItem(uint8_t id)
{
    m_fieldItems.OnExpirePacket(id);
}

bool TennisGameMgr::GiveFieldItem(int fieldItemId, int playerId, int dropItem)
{
    return m_fieldItems.GiveItem(fieldItemId, playerId, dropItem);
}
