/*
 * Turns the packets that reach the match screen into calls on the running match, the result
 * windows and the local character's data. OnPacket picks a handler by command, then rewinds the
 * packet and offers it to the game room's stage as well. A handler typically reads the body into a
 * plain record with a MatchPackets reader first, and gives up before changing anything when there
 * is no match or the read fails. A round start or guardian round sets m_roundPlaced and a point
 * clears it. The room's user list and the local character outlive a single round, so some handlers
 * update those besides the players on court.
 */
#include "client/stages/match/CGameStage.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/ai/TennisAIBase.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/referee/CCourtZones.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/RunTrace.h"
#include "client/data/CRoomUserList.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/results/CGuiCtrlGameRecord.h"
#include "client/popups/results/CGuiCtrlGameResultDetail.h"
#include "client/popups/results/CGuiCtrlGameResultRank.h"
#include "client/popups/results/CGuiCtrlGuardianGameItem.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CStageManager.h"
#include "client/stages/match/MatchPackets.h"
#include "client/stages/rooms/CRoomStage.h"
#include "client/stages/rooms/RoomPackets.h"
#include "engine/include/IKepEngine.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

using namespace GameProtocol;

namespace
{

// Both constants are 2 but belong to different settings: this one is compared with GetGameMode,
// the next with GetMatchType. They must not be swapped.
const int kGameTypePet = 2;
const int kMatchTypeGuardian = 2;

// Guards the indexing of m_records and m_teams. Ids arrive as signed shorts, so the lower bound
// matters as much as the upper one: -1 and PanelCount are both refused.
bool IsPlayerId(int id)
{
    return id >= 0 && id < CGameStage::PanelCount;
}

// The side and heading of a player placed at z: the far end (z > 0) faces the near one.
void FaceAcrossNet(CTennisPlayer* player, float z, bool farOnZero)
{
    // The flag only decides z == 0. A round start passes false, so a player at 0 gets side 1 and
    // faces +z; the guardian round passes true, so the same z gives side 0 and faces -z.
    const bool farEnd = farOnZero ? z >= 0.0f : z > 0.0f;
    player->SetCourtSide(farEnd ? 0 : 1);
    player->SetDirection(D3DXVECTOR3(0.0f, 0.0f, farEnd ? -1.0f : 1.0f));
}

// An online match's host decides the area skills itself: the peers' copies are echoes.
bool IsOnlineHost()
{
    // False without a game connection and in modes above 2, even for a host, so there the two area
    // packets are applied like anyone else's.
    CGameNet* main = GetGameNet();
    return main != nullptr && main->IsHost() && g_clientContext.GetGameMode() <= 2;
}

}

// Answers false for a null packet, true when there is no separate room stage to ask, and otherwise
// whatever the room answers. A command unknown to this switch is therefore not a failure here.
bool CGameStage::OnPacket(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    switch (packet->GetCommand())
    {
    case kFieldItemSpawn:
        OnFieldItemSpawn(packet);
        break;
    case kFieldItemExpire:
        OnFieldItemExpire(packet);
        break;
    case kFieldItemPickup:
        OnFieldItemPickup(packet);
        break;
    case kFieldItemGive:
        OnFieldItemGive(packet);
        break;
    // These commands all act on the match's battle skills, so one handler fetches the skill
    // manager and switches on the command a second time.
    case kDropObjectPlaced:
    case kDropObjectTriggered:
    case kDropObjectTouched:
    case kAreaObjectTouched:
    case kAreaObjectRemoved:
    case kAreaSkillPlaced:
    case kAreaObjectSpawned:
        OnBattleSkillPacket(packet);
        break;
    case kRoomChatEcho:
        OnChat(packet);
        break;
    case kRoomBack:
        OnBackToRoom();
        break;
    case kMatchPlayerLeft:
        OnPlayerLeft(packet);
        break;
    case kMatchIntro:
        // The match can be absent when a packet arrives. The command then does nothing here, but
        // the packet still goes on to the room below.
        if (TennisGameMgr* match = GetMatch())
            match->StartIntro();
        break;
    case kMatchCameraReset:
        if (TennisGameMgr* match = GetMatch())
            match->ResetCamera();
        break;
    case kMatchLevelUp:
        OnLevelUp(packet);
        break;
    case kMatchGameRecords:
        OnGameRecords(packet);
        break;
    case kMatchTeams:
        OnTeams(packet);
        break;
    case kMatchScoreReset:
        if (TennisGameMgr* match = GetMatch())
            match->ResetHudScore();
        break;
    case kMatchRoundStart:
        OnRoundStart(packet);
        break;
    case kMatchPointResult:
        OnPoint(packet);
        break;
    case kMatchGameScore:
        OnGames(packet);
        break;
    case kMatchOver:
        OnMatchEnded();
        break;
    case kMatchOwnResult:
        OnOwnResult(packet);
        break;
    case kGameResultRank:
        OnRanking(packet);
        break;
    case kMatchLineUp:
        OnLineUp(packet);
        break;
    case kMatchGuardianRound:
        OnGuardianRound(packet);
        break;
    case kHitPointResult:
        OnPlayerDamage(packet);
        break;
    case kSkillCastStart:
        OnCastSkill(packet);
        break;
    case kCastBlock:
        OnCastBlock(packet);
        break;
    case kPlayerStats:
        OnPlayerStats(packet);
        break;
    case kStruggleDirection:
        OnConditionSign(packet);
        break;
    case kStruggleFree:
        OnConditionEffect(packet);
        break;
    case kGuardianRewards:
        // The reward window reads the body itself. Without a window the body simply stays unread,
        // which does no harm because the packet is rewound before the room sees it.
        if (m_guardianItem != nullptr)
            m_guardianItem->ReadRewardItems(packet);
        break;
    case kGuardianChoice:
        if (m_guardianItem != nullptr)
            m_guardianItem->ReadItemChoice(packet);
        break;
    case kGuardianItemsAdded:
        OnGuardianItems(packet);
        break;
    default:
        break;
    }
    // Every packet, taken here or not, is the game room's too: it keeps the room's users and chat.
    CStage* room = CStageManager::GetInstance()->GetStage(StageGameRoom);
    // The comparison with this stops the stage from handing the packet to itself, which would call
    // OnPacket again without end.
    if (room == nullptr || room == this)
        return true;
    // The handler above may have consumed part or all of the body. The room's own reader must
    // start from the beginning, not from where that handler stopped.
    packet->Rewind();
    return room->OnPacket(packet);
}

void CGameStage::OnFieldItemSpawn(CReceivePacket* packet)
{
    MatchBytePairPlace spawn;
    TennisGameMgr* match = GetMatch();
    // The match is tested first, so without one the body is not read at all. The same order is
    // used by the other handlers that need a match.
    if (match != nullptr && ReadMatchBytePairPlace(packet, &spawn))
        match->SpawnFieldItem(spawn.m_first, spawn.m_second, spawn.m_x, spawn.m_z);
}

void CGameStage::OnFieldItemExpire(CReceivePacket* packet)
{
    uint8_t id = 0;
    TennisGameMgr* match = GetMatch();
    if (match != nullptr && ReadMatchBytes(packet, &id, 1))
        match->RemoveFieldItem(id);
}

void CGameStage::OnFieldItemPickup(CReceivePacket* packet)
{
    FieldItemPickupRecord pickup;
    TennisGameMgr* match = GetMatch();
    if (match != nullptr && ReadFieldItemPickup(packet, &pickup))
        match->GetFieldItems()->OnPickupRequest(pickup.m_itemId, pickup.m_playerId);
}

void CGameStage::OnFieldItemGive(CReceivePacket* packet)
{
    uint8_t give[3] = {};
    TennisGameMgr* match = GetMatch();
    // The three bytes are passed on as signed values: a byte of 255 reaches OnGivePacket as -1,
    // not as 255.
    if (match != nullptr && ReadMatchBytes(packet, give, 3))
        match->GetFieldItems()->OnGivePacket(int8_t(give[0]), int8_t(give[1]), int8_t(give[2]));
}

void CGameStage::OnBattleSkillPacket(CReceivePacket* packet)
{
    TennisGameMgr* match = GetMatch();
    if (match == nullptr)
        return;
    CBattleSkillMgr* skills = match->GetBattleSkills();
    // Sized for the longest byte row read below, the three bytes of kAreaSkillPlaced. A case that
    // reads more needs a larger buffer, since ReadMatchBytes cannot see this size.
    uint8_t bytes[3] = {};
    switch (packet->GetCommand())
    {
    case kDropObjectPlaced:
    {
        DropObjectRecord drop;
        if (!ReadDropObject(packet, &drop))
            return;
        // The packet carries hundredths as whole numbers, so 250 becomes 2.5 on that axis.
        const D3DXVECTOR3 position(drop.m_position[0] * 0.01f, drop.m_position[1] * 0.01f, drop.m_position[2] * 0.01f);
        skills->AddDropObject(drop.m_kind, drop.m_dropId, position, true);
        break;
    }
    case kDropObjectTriggered:
        if (ReadMatchBytes(packet, bytes, 2))
            skills->OnDropTriggered(bytes[0], bytes[1], true);
        break;
    case kDropObjectTouched:
        if (ReadMatchBytes(packet, bytes, 2))
            skills->ConfirmDropTrigger(bytes[0], bytes[1]);
        break;
    case kAreaObjectTouched:
        if (ReadMatchBytes(packet, bytes, 1))
            skills->RemoveAreaObjectAsHost(bytes[0]);
        break;
    case kAreaObjectRemoved:
        if (ReadMatchBytes(packet, bytes, 1))
            skills->RemoveAreaObject(bytes[0], true);
        break;
    case kAreaSkillPlaced:
        // The host test comes before the read: a host has already placed this skill itself, and
        // adding its echo would place it twice. The area object case below follows the same rule.
        if (!IsOnlineHost() && ReadMatchBytes(packet, bytes, 3))
            skills->AddAreaSkill(bytes[0], bytes[1], bytes[2], true);
        break;
    case kAreaObjectSpawned:
    {
        MatchBytePairPlace spawn;
        if (!IsOnlineHost() && ReadMatchBytePairPlace(packet, &spawn))
            skills->SpawnAreaObject(spawn.m_first, spawn.m_second, spawn.m_x, spawn.m_z, true);
        break;
    }
    default:
        break;
    }
}

void CGameStage::OnChat(CReceivePacket* packet)
{
    RoomChatRecord line;
    if (!ReadRoomChat(packet, &line))
        return;
    // The room's rule holds here too: the type byte is the sender's word.
    const int type = CRoomStage::CheckChatType(line.m_type, line.m_name, line.m_text, m_roomUsers);
    AddChatLine(line.m_name, line.m_text, type);
}

void CGameStage::OnBackToRoom()
{
    // Done before the match is looked up, so the relay connection is closed even when no match
    // exists any more.
    if (CGameNet* relay = GetRelayNet())
        relay->DisconnectRelay();
    TennisGameMgr* match = GetMatch();
    if (match == nullptr)
        return;
    // Where each player stands as the match screen closes, a remote one where its last movement
    // put it: the whole-client tests compare the peers' views of each other. Not at the match's
    // end, where a peer's last steps may still be on their way.
    for (int index = 0; index < match->GetPlayerCount(); ++index)
    {
        const CTennisPlayer* player = match->GetPlayer(index);
        if (player == nullptr)
            continue;
        const int control = player->GetControlType();
        const D3DXVECTOR3& at = player->GetPosition();
        TraceRunLine("match position player %d %s %.2f %.2f\n", int(player->GetId()),
                     control == 0   ? "local"
                     : control == 1 ? "remote"
                                    : "other",
                     at.x, at.z);
    }
    // Comes after the trace above, so the positions are logged before the players are locked.
    match->LockAllPlayers();
}

void CGameStage::OnPlayerLeft(CReceivePacket* packet)
{
    int id = -1;
    TennisGameMgr* match = GetMatch();
    if (match == nullptr || !ReadMatchShort(packet, &id))
        return;
    // Stops the effects of the whole display engine, not just those of the player who leaves, and
    // does so before that player is removed.
    if (IKepEngine* engine = GetDisplayEngine())
        engine->StopAllEffects();
    match->RemovePlayer(id);
    // In this mode a second player, two ids higher, goes along with the one who left: when player
    // 1 leaves, player 3 is removed too.
    if (g_clientContext.GetGameMode() == kGameTypePet)
        match->RemovePlayer(id + 2);
    match->StartHudCountdown(false);
}

void CGameStage::OnLevelUp(CReceivePacket* packet)
{
    LevelUpRecord levelUp;
    if (!ReadLevelUp(packet, &levelUp) || m_roomUsers == nullptr)
        return;
    // The room's entry is the source for everything that follows. An id the room does not list
    // ends the handler, even if a player with that id is on court.
    CCharInfo* user = m_roomUsers->FindById(levelUp.m_id);
    if (user == nullptr)
        return;
    // The room's entry is changed before the match is consulted, so the new level and stats are
    // kept when there is no match or the player is not in it.
    user->m_level = levelUp.m_level;
    user->m_hp = levelUp.m_value;
    // The record holds four stat bytes, so StatCount must not exceed four or the copy would read
    // past them.
    std::copy(levelUp.m_stats, levelUp.m_stats + CCharInfo::StatCount, user->m_stats);
    TennisGameMgr* match = GetMatch();
    CTennisPlayer* player = match != nullptr ? match->FindPlayerById(levelUp.m_id) : nullptr;
    if (player == nullptr)
        return;
    // The player takes its values from the room's entry, so this call has to follow the writes
    // above; earlier it would hand over the old level.
    player->SetCharInfo(*user);
    match->PlayLevelUpEffect(player);
}

void CGameStage::OnGameRecords(CReceivePacket* packet)
{
    std::vector<GameRecordRow> rows;
    if (!ReadGameRecords(packet, &rows))
        return;
    for (const GameRecordRow& row : rows)
    {
        // Only the four record cards exist: another id names none of them.
        if (!IsPlayerId(row.m_id) || m_records[row.m_id] == nullptr)
            continue;
        // The packet has no character type, so it is looked up in the room's list. A user missing
        // there still gets a card, with type 0 and the name from the packet.
        const CCharInfo* user = m_roomUsers != nullptr ? m_roomUsers->FindById(row.m_id) : nullptr;
        m_records[row.m_id]->SetRecord(int16_t(row.m_id), user != nullptr ? user->m_charType : 0, row.m_name,
                                       row.m_level, row.m_wins, row.m_losses, row.m_streak);
        m_records[row.m_id]->SetActive(true);
    }
}

void CGameStage::OnTeams(CReceivePacket* packet)
{
    std::vector<int> ids;
    TennisGameMgr* match = GetMatch();
    if (match == nullptr || !ReadTeamIds(packet, &ids))
        return;
    const int matchType = g_clientContext.GetMatchType();
    for (int id : ids)
    {
        // In a guardian match everyone listed goes to team 0. Otherwise the id's parity decides: 2
        // gives team 0 and 3 gives team 1. Adding 2 before the second remainder keeps negative ids
        // in range, as -3 % 2 is -1 in C++, which becomes 1.
        const int team = matchType == kMatchTypeGuardian ? 0 : ((id % 2) + 2) % 2;
        match->SetPlayerTeam(team, id);
        // The match is told about any id, but m_teams has room only for the panel ids, so others
        // are left out of it.
        if (IsPlayerId(id))
            m_teams[id] = team;
    }
    // Type 2 is the guardian match, so it is included here. Other types keep the HUD score as it
    // is and do not have field items enabled by this packet.
    if (matchType == 1 || matchType == 2)
    {
        match->ResetHudScore();
        match->EnableFieldItems();
    }
    // Set for an empty list too, because a count of 0 is a valid body.
    m_teamsAssigned = 1;
}

void CGameStage::OnRoundStart(CReceivePacket* packet)
{
    std::vector<RoundPlaceRow> rows;
    TennisGameMgr* match = GetMatch();
    if (match == nullptr || !ReadRoundPlaces(packet, true, &rows))
        return;
    for (const RoundPlaceRow& row : rows)
    {
        CTennisPlayer* player = match->FindPlayerById(row.m_id);
        if (player == nullptr)
            return;
        player->SetPosition(D3DXVECTOR3(row.m_x, 0.0f, row.m_z));
        FaceAcrossNet(player, row.m_z, false);
        // Role 1 marks the player who serves this round. That player gets play state 0 and the
        // others state 1; the countdown starts only if the server is the local player.
        if (row.m_role == 1)
        {
            player->SetPlayState(0);
            if (player == match->GetLocalPlayer())
                match->StartHudCountdown(true);
        }
        else
        {
            player->SetPlayState(1);
        }
        player->SetRoundRole(row.m_role);
    }
    // A second pass over the rows writes the roles as id:role and finds the server. Player 0
    // serving against player 1 is logged as "0:1 1:0". Without a role 1 row serverId stays -1, the
    // value the guardian round also passes for no server.
    std::string roles;
    int serverId = -1;
    for (const RoundPlaceRow& row : rows)
    {
        roles += " " + std::to_string(row.m_id) + ":" + std::to_string(int(row.m_role));
        if (row.m_role == 1)
            serverId = row.m_id;
    }
    TraceRunLine("match round roles%s\n", roles.c_str());
    match->NotifyAIEndOfRound();
    match->PlayMotionOnSpectators("MT_EntranceIdle");
    // Stays 1 for the whole rally, until OnPoint sets it back to 0.
    m_roundPlaced = 1;
    match->BeginRoundPlay();
    // A serve the server's peer sent before this round start reached us goes on now.
    UnpauseLocalRelay(serverId);
}

void CGameStage::OnPoint(CReceivePacket* packet)
{
    PointRecord point;
    TennisGameMgr* match = GetMatch();
    if (match == nullptr || !ReadPoint(packet, &point))
        return;
    // The delay handed to the animated score: one second when this point also ended the game, so
    // the change follows the game-end effect, and none otherwise.
    float seconds = 0.0f;
    if (point.m_gameEnded == 1)
    {
        match->PlayGameEndEffect();
        seconds = 1.0f;
    }
    // A score of 0:0 is set at once without animation, and the delay is then not used. Any other
    // score, such as 1:0, goes through the animated path.
    if (point.m_scoreA == 0 && point.m_scoreB == 0)
        match->SetScore(0, 0, false);
    else
        match->SetScoreAnimated(point.m_scoreA, point.m_scoreB, true, seconds);
    match->OnPointEnd(point.m_team);
    // The round is over for this screen until the next round start or guardian round places the
    // players again.
    m_roundPlaced = 0;
}

void CGameStage::OnGames(CReceivePacket* packet)
{
    uint8_t games[2] = {};
    TennisGameMgr* match = GetMatch();
    // These are the games of each side, set separately from the points that OnPoint shows.
    if (match != nullptr && ReadMatchBytes(packet, games, 2))
        match->SetGameScore(games[0], games[1], true);
}

void CGameStage::OnMatchEnded()
{
    // Sounds are stopped whether or not a match exists; only the score reset and the item block
    // need one.
    CSoundManager::GetInstance()->StopAllSounds();
    if (TennisGameMgr* match = GetMatch())
    {
        match->ResetHudScore();
        match->SetItemBlocked(true);
    }
}

// Works in a fixed order: note the character's values from before the match, fill m_result, pass
// it to the detail window, and only then add the gains to the character and the pet.
void CGameStage::OnOwnResult(CReceivePacket* packet)
{
    OwnResultRecord own;
    if (!ReadOwnResult(packet, &own))
        return;
    CCharInfo* current = g_userInfo.GetCurrentChar();
    // Clearing first also ends the two names below. wcsncpy adds no terminator when the source
    // fills the limit, so the last unit, which it never writes, has to be zero already.
    std::memset(&m_result, 0, sizeof m_result);
    if (current != nullptr)
    {
        std::wcsncpy(m_result.m_name, current->m_name, GameResultValues::NameUnits - 1);
        std::wcsncpy(m_result.m_guildName, current->m_guildName, GameResultValues::NameUnits - 1);
        // Must be read before the character is updated further down, or the window would show the
        // new level and experience as the old ones.
        m_result.m_levelBefore = current->m_level;
        m_result.m_experienceBefore = current->m_experience;
    }
    // Two bytes share one word, the result in the low byte and the level above it: result 1 with
    // level 12 gives 1 + 12 * 256 = 3073. m_hiddenWord below is packed the same way.
    m_result.m_resultWord = int32_t(own.m_result) | (int32_t(own.m_newLevel) << 8);
    m_result.m_baseExperience = own.m_baseExp;
    m_result.m_baseGold = own.m_baseGold;
    m_result.m_bonusExperience = own.m_bonusExp;
    m_result.m_bonusGold = own.m_bonusGold;
    m_result.m_totalExperience = own.m_totalExp;
    m_result.m_totalGold = own.m_totalGold;
    // The packet has no field for the special share, so it is what remains of the total: 150 in
    // total with 100 base and 30 bonus leaves 20.
    m_result.m_specialExperience = own.m_totalExp - own.m_bonusExp - own.m_baseExp;
    m_result.m_specialGold = own.m_totalGold - own.m_baseGold - own.m_bonusGold;
    m_result.m_hiddenWord = int32_t(own.m_pointA) | (int32_t(own.m_pointB) << 8);
    m_result.m_playSeconds = own.m_values[0];
    m_result.m_rankingPoints = own.m_values[1];
    m_result.m_guildPoints = own.m_values[2];
    m_result.m_guildGold = own.m_values[3];
    m_result.m_bonusFlags = own.m_values[4];
    m_result.m_hiddenValues[0] = own.m_petLevel;
    m_result.m_hiddenValues[1] = own.m_petExp;
    m_result.m_hiddenValues[2] = own.m_petStomachCost;
    m_result.m_hiddenValues[3] = own.m_petEnergyCost;
    TraceRunLine("Match result %d: level %d, experience %d, gold %d.\n", int(own.m_result), int(own.m_newLevel),
                 own.m_totalExp, own.m_totalGold);
    // Without a current character the values stay in m_result and the trace, but the detail window
    // is not given them.
    if (current == nullptr)
        return;
    // Only results 1 and 0 count as a win or a loss. Any other value leaves the character's match
    // record unchanged.
    if (own.m_result == 1 || own.m_result == 0)
        current->AddMatchResult(own.m_result == 1);
    // Read after AddMatchResult, so the streaks shown take this match into account.
    const CMatchStats* record = current->GetMatchRecord(-1);
    m_result.m_currentWins = record->m_currentStreak;
    m_result.m_bestWins = record->m_bestStreak;
    if (m_resultDetail != nullptr)
        m_resultDetail->SetResult(m_result);
    // The level is a new value and replaces the old one, while the points, gold and experience are
    // amounts to add: 900 experience and a total of 150 make 1050.
    current->m_level = own.m_newLevel;
    current->m_perfectCount += own.m_pointA;
    current->m_guardBreakCount += own.m_pointB;
    current->m_gold += own.m_totalGold;
    current->m_experience += own.m_totalExp;
    // A pet level of 0 in the packet means there is no pet to update, so the current pet is not
    // even looked up.
    CPetInfo* pet = own.m_petLevel != 0 ? g_userInfo.GetCurrentPet() : nullptr;
    if (pet == nullptr)
        return;
    pet->m_level = own.m_petLevel;
    pet->m_experience += own.m_petExp;
    // Costs cannot push energy or stomach below zero: energy 5 with a cost of 8 ends at 0.
    pet->m_energy = std::max(0, pet->m_energy - own.m_petEnergyCost);
    pet->m_stomach = std::max(0, pet->m_stomach - own.m_petStomachCost);
}

void CGameStage::OnRanking(CReceivePacket* packet)
{
    if (m_resultRank != nullptr)
    {
        m_resultRank->ReadFromPacket(packet);
        TraceRunLine("Match ranking: %d rows.\n", m_resultRank->GetEntryCount());
    }
    // The result phase is entered even when there is no ranking window to fill.
    if (TennisGameMgr* match = GetMatch())
        match->SetPhase(TennisGameMgr::kPhaseResult);
}

// Places the players as OnRoundStart does, but does not begin play: it reads no roles and leaves
// m_roundPlaced alone. An id without a player is skipped and the remaining rows are still placed.
void CGameStage::OnLineUp(CReceivePacket* packet)
{
    std::vector<RoundPlaceRow> rows;
    TennisGameMgr* match = GetMatch();
    if (match == nullptr || !ReadRoundPlaces(packet, false, &rows))
        return;
    for (const RoundPlaceRow& row : rows)
    {
        CTennisPlayer* player = match->FindPlayerById(row.m_id);
        if (player == nullptr)
            continue;
        player->SetPosition(D3DXVECTOR3(row.m_x, 0.0f, row.m_z));
        FaceAcrossNet(player, row.m_z, false);
        if (TennisAIBase* ai = player->GetAI())
            ai->Reset();
        player->PlayMotion("MT_RootIdle", 0.0f, 0, 0);
    }
    match->PlayMotionOnSpectators("MT_EntranceIdle");
    // Comes after the loop so that the local player already stands at the new place when the
    // camera is reset to them.
    match->ResetCameraToLocalPlayer();
}

// The three bytes are the guardian's team, the line-up place on its side and its serve value.
void CGameStage::OnGuardianRound(CReceivePacket* packet)
{
    uint8_t bytes[3] = {};
    TennisGameMgr* match = GetMatch();
    if (match == nullptr || !ReadMatchBytes(packet, bytes, 3))
        return;
    const int team = bytes[0];
    CTennisPlayer* guardian = nullptr;
    CTennisPlayer* teamMate = nullptr;
    // Takes the first guardian and the first ordinary player of the named team; later matches are
    // ignored. The team mate is optional, the guardian is not.
    for (int index = 0; index < match->GetPlayerCount(); ++index)
    {
        CTennisPlayer* player = match->GetPlayer(index);
        if (player == nullptr)
            continue;
        if (player->IsGuardian())
            guardian = guardian != nullptr ? guardian : player;
        else if (player->GetTeam() == team && teamMate == nullptr)
            teamMate = player;
    }
    // Nobody to place: the round is not started for a guardian that is not in the match.
    if (guardian == nullptr)
        return;
    int side = 0;
    bool singles = false;
    if (g_clientContext.GetMatchType() == kMatchTypeGuardian)
    {
        // In a guardian match the side follows from the team alone: team 0 stands on side 1, any
        // other team on side 0. In other matches the guardian joins its team mate's side, or side
        // 0 if it has none.
        side = team == 0 ? 1 : 0;
    }
    else
    {
        side = teamMate != nullptr ? teamMate->GetCourtSide() : 0;
        singles = g_clientContext.IsSinglesMatch();
    }
    D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
    CCourtZones::GetLineUpPosition(side, bytes[1], &position, singles);
    match->BeginRoundPlay();
    guardian->SetTeam(team);
    guardian->SetPosition(position);
    guardian->SetGuardianServeValue(float(bytes[2]));
    // The court side finally stored comes from the sign of z, not from the side variable, which
    // only selects the line-up position.
    FaceAcrossNet(guardian, position.z, true);
    m_roundPlaced = 1;
    match->NotifyAIEndOfRound();
    // The guardian round names no server: a serve held meanwhile is dropped.
    UnpauseLocalRelay(-1);
}

void CGameStage::OnPlayerDamage(CReceivePacket* packet)
{
    PlayerDamageRecord damage;
    TennisGameMgr* match = GetMatch();
    if (match == nullptr || !ReadPlayerDamage(packet, &damage))
        return;
    CTennisPlayer* player = match->FindPlayerById(damage.m_id);
    // An id that matches no player is dropped here, so the skill manager is given only a player
    // that was found.
    if (player != nullptr)
        match->GetBattleSkills()->ApplyPlayerDamage(player, damage.m_cause, damage.m_x, damage.m_z, damage.m_hitPoints,
                                                    damage.m_extra);
}

void CGameStage::OnCastSkill(CReceivePacket* packet)
{
    CastSkillRecord cast;
    TennisGameMgr* match = GetMatch();
    if (match == nullptr || !ReadCastSkill(packet, &cast))
        return;
    // The caster and target ids are passed on as they came; unlike the handlers around it, this
    // one does not look the players up first.
    match->GetBattleSkills()->OnCastSkill(cast.m_bytes[0], cast.m_bytes[1], cast.m_bytes[2], cast.m_bytes[3],
                                          cast.m_position[0], cast.m_position[1], cast.m_position[2]);
}

void CGameStage::OnCastBlock(CReceivePacket* packet)
{
    uint8_t id = 0;
    TennisGameMgr* match = GetMatch();
    if (match == nullptr || !ReadMatchBytes(packet, &id, 1))
        return;
    if (CTennisPlayer* player = match->FindPlayerById(id))
        player->SetCastBlocked();
}

void CGameStage::OnPlayerStats(CReceivePacket* packet)
{
    PlayerStatsRecord stats;
    TennisGameMgr* match = GetMatch();
    if (match == nullptr || !ReadPlayerStats(packet, &stats))
        return;
    if (CTennisPlayer* player = match->FindPlayerById(stats.m_id))
        player->OnStatsPacket(stats.m_hitPoints, stats.m_stats, stats.m_hitPointBonus, stats.m_bonusStats);
}

void CGameStage::OnConditionSign(CReceivePacket* packet)
{
    ConditionSignRecord sign;
    TennisGameMgr* match = GetMatch();
    if (match == nullptr || !ReadConditionSign(packet, &sign))
        return;
    // The value is signed, so the tilt can be negative as well as positive.
    if (CTennisPlayer* player = match->FindPlayerById(sign.m_id))
        player->SetTransformationTilt(sign.m_value);
}

void CGameStage::OnConditionEffect(CReceivePacket* packet)
{
    int32_t id = 0;
    TennisGameMgr* match = GetMatch();
    if (match == nullptr || !ReadMatchInt(packet, &id))
        return;
    if (CTennisPlayer* player = match->FindPlayerById(id))
        player->OnConditionEffect();
}

void CGameStage::OnGuardianItems(CReceivePacket* packet)
{
    int error = 0;
    // A status word comes before the item list. It must be read first, both to learn whether a
    // list follows and to leave the packet at the list's first byte.
    if (!ReadMatchShort(packet, &error))
        return;
    if (error != 0)
    {
        ShowPopupMessageKey("MSG_FORCE_DISCONNECTED_QUIT_DB_ERROR", 1);
        return;
    }
    int firstCategory = 0;
    int firstUid = 0;
    CInventory::GetInstance()->ReadItemList(packet, &firstCategory, &firstUid);
}
