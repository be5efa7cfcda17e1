/*
 * Plays a match on this client: OnOpen clears the state, makes the players and places the first
 * point or guardian round, and FrameMove then drives the rules from its own millisecond clock.
 * Match type 0 is scored through ScoreLocalPoint and UpdatePoints; types 1 and 2 run guardian
 * rounds until CheckKnockOut finds a team down. Each wait is a stamp of m_clockMs compared with a
 * limit on later frames. ScoreLocalPoint and ApplyLocalHit can mark the round decided, which
 * IsRoundOver reports to the update methods. EndMatch stops the rules; FrameMove then prepares the
 * result and leaves.
 */
#include "client/stages/solo/CQuestRoomStage.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/ai/TennisAIBase.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/referee/CCourtZones.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/config/CClientContext.h"
#include "client/data/CMatchSetup.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/net/sessions/CGameNet.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CStageManager.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace
{

const int kMatchTypeBasic = 0;
const int kControlLocal = 0;
const int kControlPet = 3;
// Team A holds the even ids and team B the odd ones: 0 and 2 against 1 and 3. AssignServeRoles and
// RotateReceivers rely on this, a partner's id being 2 apart.
const int kLocalId = 0;
const int kSideOpponentId = 1;
const int kPetId = 2;
const int kSecondOpponentId = 3;
const int kCourtSideFar = 0;
const int kCourtSideNear = 1;
// The round role each role slot gives its player.
const int kRoundRoles[CQuestRoomStage::RoleCount] = { 1, 2, 3, 4 };

void Face(CTennisPlayer* player, float z)
{
    // The far half (z above 0) is court side 0 and looks down the court.
    const bool farSide = z > 0.0f;
    player->SetCourtSide(farSide ? kCourtSideFar : kCourtSideNear);
    player->SetDirection(D3DXVECTOR3(0.0f, 0.0f, farSide ? -1.0f : 1.0f));
}

int OtherTeam(int team)
{
    return team == CQuestRoomStage::TeamA ? CQuestRoomStage::TeamB : CQuestRoomStage::TeamA;
}

}

CQuestRoomStage::CQuestRoomStage() : CQuestRoomStage(KindQuestRoom)
{
}

CQuestRoomStage::CQuestRoomStage(Kind kind) : m_kind(kind), m_back(nullptr)
{
    ResetLocalMatch();
}

// Called by the constructor and again by each OnOpen. The clock and the stamps have to go back to
// 0 together: a stamp left from an earlier match would lie ahead of the new clock and stretch its
// wait.
void CQuestRoomStage::ResetLocalMatch()
{
    m_hittingTeam = TeamA;
    m_matchOver = 0;
    m_matchOverMs = 0.0f;
    m_resultPrepared = 0;
    m_resultMs = 0.0f;
    m_ballStopped = 0;
    m_ballStoppedMs = 0.0f;
    m_pointPlay = 0;
    m_gameWon = 0;
    m_gameScoreShown = 0;
    m_gameScoreMs = 0.0f;
    m_gameWonMs = 0.0f;
    m_teamAServes = 1;
    m_ends = 1;
    m_courtHalf = 1;
    for (int32_t& role : m_roles)
        role = NoPlayer;
    m_gamesA = m_gamesB = 0;
    m_pointsA = m_pointsB = 0;
    m_finalGame = 0;
    m_guardianWaiting = 0;
    m_guardianWaitingMs = 0.0f;
    m_winner = NoWinner;
    m_clockMs = 0.0f;
    m_ballWasInPlay = false;
    m_roundDecided = false;
    m_left = false;
}

void CQuestRoomStage::CreateWithId(CGuiWindow* parent, int id)
{
    static const GuiControlBinding kBindings[] = { { IdBack, "btBack", 1 } };
    CGameStage::CreateWithId(parent, id);
    const bool challenge = m_kind == KindChallenge;
    SetName(challenge ? "Challenge Stage" : "QuestRoom");
    LoadOverlayLayout(challenge ? "Gui_Challenge.xml" : "Gui_QuestRoom.xml", kBindings, 1);
    m_back = GetControl(IdBack);
}

bool CQuestRoomStage::IsBackShown() const
{
    return m_back != nullptr && m_back->IsActive();
}

int CQuestRoomStage::GetLeaveStage() const
{
    if (m_kind == KindChallenge)
        return StageSingleMode;
    const int gameType = g_clientContext.GetGameMode();
    if (gameType == GameTypeTutorial)
        return StageTutorial;
    if (gameType == GameTypeQuestMap)
        return StageQuestMap;
    return -1;
}

void CQuestRoomStage::OnCommand(int id)
{
    // The quest room activates this button only in the tutorial's free play, so the way back is
    // the tutorial and the quest map needs no case here.
    if (id != IdBack)
        return;
    ::ChangeStage(m_kind == KindChallenge ? StageSingleMode : StageTutorial);
}

bool CQuestRoomStage::OnPacket(CReceivePacket*)
{
    return true;
}

bool CQuestRoomStage::OnOpen()
{
    if (m_back != nullptr)
        m_back->SetActive(m_kind == KindQuestRoom && g_clientContext.GetGameMode() == GameTypeTutorial);
    g_clientContext.SetMatchRule(0);
    ResetLocalMatch();
    // The tutorial's free play never reaches PrepareResult, so this clearing is what keeps an
    // earlier match's result out of the record.
    std::memset(&EditResultRecord(), 0, sizeof(GameResultValues));
    TennisGameMgr* match = GetMatch();
    if (match != nullptr)
    {
        // A basic match serves the fast stroke; a guardian battle before may have left another.
        match->SetComputerServeVariant(0);
        MakePlayers(match);
    }
    if (!CGameStage::OnOpen())
        return false;
    for (int index = 0; index < match->GetPlayerCount(); ++index)
    {
        CTennisPlayer* player = match->GetPlayer(index);
        if (player != nullptr && !player->IsGuardian())
            match->SetPlayerTeam(player->GetTeam(), player->GetId());
    }
    const int matchType = g_clientContext.GetMatchType();
    if (matchType == 1 || matchType == 2)
    {
        match->ResetHudScore();
        match->EnableFieldItems();
    }
    if (matchType == kMatchTypeBasic)
    {
        // The roles come first because PlacePlayersForPoint looks the players up through m_roles,
        // which ResetLocalMatch has just emptied.
        AssignServeRoles();
        match->ResetHudScore();
        m_pointPlay = 1;
        PlacePlayersForPoint();
    }
    else if (matchType == 1 || matchType == 2)
    {
        PlaceGuardianStart();
        m_hittingTeam = std::rand() % 2;
        const int slot = std::rand() % 3;
        // Whole-number division turns the random number into a value from 0 to 99: 4567 gives 45.
        PlaceGuardianRound(slot, (std::rand() % 10000) / 100);
    }
    return true;
}

// Makes the local player with id 0 and fills the other ids from the match setup: opponent 1 in
// singles, pet partner 2 and opponents 1 and 3 in doubles.
void CQuestRoomStage::MakePlayers(TennisGameMgr* match)
{
    // The tutorial court's drill players stay after it closes; they would take the opponents'
    // ids, so only the local player is kept.
    for (int index = match->GetPlayerCount() - 1; index >= 0; --index)
    {
        // Counting down keeps the indexes still to be visited right when a removal shortens the
        // list.
        CTennisPlayer* player = match->GetPlayer(index);
        if (player != nullptr && player->GetControlType() != kControlLocal)
            match->RemovePlayer(player->GetId());
    }
    CCharInfo* current = g_userInfo.GetCurrentChar();
    CTennisPlayer* local = match->CreatePlayer(kControlLocal, kLocalId, current != nullptr ? current->m_charType : 0);
    if (local != nullptr)
    {
        if (current != nullptr)
            local->SetCharInfo(*current);
        local->SetCourtSide(kCourtSideNear);
    }
    else
    {
        // A local player made earlier (the tutorial's) plays on.
        local = match->GetLocalPlayer();
    }
    CMatchSetup* setup = CMatchSetup::GetInstance();
    if (setup->m_singles != 0)
    {
        MakeComputerPlayer(match, kSideOpponentId, 0);
    }
    else
    {
        if (CPetInfo* pet = g_userInfo.GetCurrentPet())
        {
            if (CTennisPlayer* partner = match->CreatePlayer(kControlPet, kPetId, pet->m_type))
            {
                partner->SetCourtSide(kCourtSideNear);
                partner->SetPetInfo(*pet);
            }
        }
        MakeComputerPlayer(match, kSideOpponentId, 0);
        MakeComputerPlayer(match, kSecondOpponentId, 1);
    }
    if (m_kind == KindQuestRoom)
    {
        // Every player's AI plays but the local player's own.
        for (int index = 0; index < match->GetPlayerCount(); ++index)
        {
            CTennisPlayer* player = match->GetPlayer(index);
            if (player != nullptr && player->GetAI() != nullptr)
                player->GetAI()->SetEnabled(player != local);
        }
    }
    // Only 2 or 4 is stored: a doubles match without a pet has three players and still counts as
    // 4.
    g_clientContext.SetPlayerCount(match->GetPlayerCount() > 2 ? 4 : 2);
}

// The side's kind is also the control type given to CreatePlayer, so the two sets of numbers must
// agree. It decides too whether the model and data come from the pet or the character record.
// Returns null when no player was made.
CTennisPlayer* CQuestRoomStage::MakeComputerPlayer(TennisGameMgr* match, int id, int sideIndex)
{
    const CMatchSide& side = CMatchSetup::GetInstance()->GetSide(sideIndex);
    const bool pet = side.m_kind == CMatchSide::KindPet;
    const int model = pet ? side.m_petInfo.m_type : side.m_charInfo.m_charType;
    CTennisPlayer* player = match->CreatePlayer(side.m_kind, id, model);
    if (player == nullptr)
        return nullptr;
    player->SetCourtSide(kCourtSideFar);
    if (pet)
        player->SetPetInfo(side.m_petInfo);
    else
        player->SetCharInfo(side.m_charInfo);
    if (m_kind == KindQuestRoom && player->GetAI() != nullptr)
    {
        player->GetAI()->SetEnabled(true);
        player->GetAI()->SetLevel(side.m_aiLevel);
    }
    return player;
}

void CQuestRoomStage::OnClose()
{
    if (TennisGameMgr* match = GetMatch())
        match->RemoveAllPlayers();
    CSoundManager::GetInstance()->StopAllSounds();
    if (m_kind == KindChallenge)
        CGameNet::SetQuestLogStale(true);
    CGameStage::OnClose();
}

// Server and receiver stand diagonally across the net, and the court half mirrors every x. With
// equal flags and half 1 the server is at (20, -125) and the receiver at (-20, 125). Any nonzero
// half counts as 1, and a role out of range gets the server's place.
void CQuestRoomStage::GetRolePosition(bool endsEqualServe, int courtHalf, int role, float* x, float* z)
{
    // {x, z} by role (server, server's partner, receiver, receiver's partner).
    static const float kPositions[2][2][RoleCount][2] = {
        // ends differ from the serve: half 0, half 1
        { { { 20, 125 }, { -20, 65 }, { -20, -125 }, { 20, -65 } },
          { { -20, 125 }, { 20, 65 }, { 20, -125 }, { -20, -65 } } },
        // ends equal the serve: half 0, half 1
        { { { -20, -125 }, { 20, -65 }, { 20, 125 }, { -20, 65 } },
          { { 20, -125 }, { -20, -65 }, { -20, 125 }, { 20, 65 } } },
    };
    const int row = role >= 0 && role < RoleCount ? role : RoleServer;
    const float* position = kPositions[endsEqualServe ? 1 : 0][courtHalf != 0 ? 1 : 0][row];
    *x = position[0];
    *z = position[1];
}

// Odd ids stand on the far side, and ids 2 and 3 at x 20: id 3 gives (20, 125) facing -1. An id
// outside 0 to 3 gets the place of id 0.
void CQuestRoomStage::GetGuardianStartPosition(int playerId, float* x, float* z, float* facingZ)
{
    const bool right = playerId == 2 || playerId == 3;
    const bool farSide = playerId == 1 || playerId == 3;
    *x = right ? 20.0f : -20.0f;
    *z = farSide ? 125.0f : -125.0f;
    *facingZ = farSide ? -1.0f : 1.0f;
}

// Fills all four slots from the serve flag alone, dropping any swap RotateReceivers made. Ids 2
// and 3 get only partner slots, so they never serve. In doubles with team B serving the slots hold
// 1, 3, 0, 2; in singles both partner slots are NoPlayer.
void CQuestRoomStage::AssignServeRoles()
{
    const bool doubles = g_clientContext.IsDoublesMatch();
    const bool a = m_teamAServes != 0;
    m_roles[RoleServer] = a ? 0 : 1;
    m_roles[RoleServerPartner] = doubles ? (a ? 2 : 3) : NoPlayer;
    m_roles[RoleReceiver] = a ? 1 : 0;
    m_roles[RoleReceiverPartner] = doubles ? (a ? 3 : 2) : NoPlayer;
}

void CQuestRoomStage::RotateReceivers()
{
    if (!g_clientContext.IsDoublesMatch())
        return;
    const int receiver = m_roles[RoleReceiver];
    // An empty slot has to stop here: -1 would come out of the sum below as player 1.
    if (receiver < 0 || receiver > 3)
        return;
    // 0 -> 2 -> 0 and 1 -> 3 -> 1; the partner is the team's other player.
    m_roles[RoleReceiver] = (receiver + 2) % 4;
    m_roles[RoleReceiverPartner] = receiver;
}

// Both flags describe the round that has just ended. Left set, they would make IsRoundOver report
// the newly placed round as over on the next frame.
void CQuestRoomStage::StartRound()
{
    m_ballWasInPlay = false;
    m_roundDecided = false;
}

void CQuestRoomStage::PlacePlayersForPoint()
{
    TennisGameMgr* match = GetMatch();
    if (match == nullptr)
        return;
    // With m_ends at 1 team A stands at negative z whoever serves: if A serves, the flags are
    // equal and the server's place is at -125; if B serves, they differ and the receiver's place
    // is at -125. A change of serve alone therefore moves nobody across the net.
    const bool endsEqualServe = m_ends == m_teamAServes;
    for (int role = 0; role < RoleCount; ++role)
    {
        CTennisPlayer* player = m_roles[role] >= 0 ? match->FindPlayerById(m_roles[role]) : nullptr;
        if (player == nullptr || player->IsGuardian())
            continue;
        float x = 0.0f;
        float z = 0.0f;
        GetRolePosition(endsEqualServe, m_courtHalf, role, &x, &z);
        player->SetPosition(D3DXVECTOR3(x, 0.0f, z));
        Face(player, z);
        player->SetRoundRole(kRoundRoles[role]);
        // After the place and side: the serve's side is taken from them.
        player->SetPlayState(role == RoleServer ? 0 : 1);
        if (role == RoleServer && player == match->GetLocalPlayer())
            match->StartHudCountdown(true);
    }
    match->NotifyAIEndOfRound();
    SetRoundPlaced(true);
    match->BeginRoundPlay();
    StartRound();
}

void CQuestRoomStage::PlaceGuardianStart()
{
    TennisGameMgr* match = GetMatch();
    for (int id = 0; match != nullptr && id < 4; ++id)
    {
        CTennisPlayer* player = match->FindPlayerById(id);
        if (player == nullptr)
            continue;
        float x = 0.0f;
        float z = 0.0f;
        float facing = 0.0f;
        GetGuardianStartPosition(id, &x, &z, &facing);
        player->SetPosition(D3DXVECTOR3(x, 0.0f, z));
        player->SetDirection(D3DXVECTOR3(0.0f, 0.0f, facing));
    }
}

// The first guardian found joins the hitting team and lines up by the court side of that team's
// first other player, or the far side if there is none. When no guardian is found StartRound is
// not reached, so a decided round stays decided and UpdateGuardianRounds tries again after another
// wait.
void CQuestRoomStage::PlaceGuardianRound(int slot, int value)
{
    TennisGameMgr* match = GetMatch();
    if (match == nullptr)
        return;
    CTennisPlayer* guardian = nullptr;
    CTennisPlayer* hitter = nullptr;
    for (int index = 0; index < match->GetPlayerCount(); ++index)
    {
        CTennisPlayer* player = match->GetPlayer(index);
        if (player == nullptr)
            continue;
        if (player->IsGuardian())
            guardian = guardian != nullptr ? guardian : player;
        else if (player->GetTeam() == m_hittingTeam && hitter == nullptr)
            hitter = player;
    }
    // A guardian round without its guardian places nobody.
    if (guardian == nullptr)
        return;
    D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
    CCourtZones::GetLineUpPosition(hitter != nullptr ? hitter->GetCourtSide() : kCourtSideFar, slot, &position,
                                   g_clientContext.IsSinglesMatch());
    guardian->SetTeam(m_hittingTeam);
    guardian->SetPosition(position);
    guardian->SetGuardianServeValue(float(value));
    // On this screen the guardian's serve is not aimed by the value: the round's slot picks which
    // of the three serves it plays, so it varies from round to round as its place does.
    match->SetComputerServeVariant(slot);
    const bool farSide = position.z >= 0.0f;
    guardian->SetCourtSide(farSide ? kCourtSideFar : kCourtSideNear);
    guardian->SetDirection(D3DXVECTOR3(0.0f, 0.0f, farSide ? -1.0f : 1.0f));
    if (CTennisBall* ball = match->GetBall(0))
    {
        ball->SetPosition(position);
        ball->Reset();
    }
    match->BeginRoundPlay();
    match->NotifyAIEndOfRound();
    SetRoundPlaced(true);
    StartRound();
}

void CQuestRoomStage::ScoreLocalPoint(int team)
{
    // Only the two teams score, and nothing after the match's end.
    if ((team != TeamA && team != TeamB) || m_matchOver != 0)
        return;
    TennisGameMgr* match = GetMatch();
    m_roundDecided = true;
    int& won = team == TeamA ? m_pointsA : m_pointsB;
    const int lost = team == TeamA ? m_pointsB : m_pointsA;
    ++won;
    // The half starts a game at 1 and flips with each point, so it is 0 after an odd number of
    // points and 1 after an even number.
    m_courtHalf = m_courtHalf != 0 ? 0 : 1;
    RotateReceivers();
    // The deciding game changes the serve after every odd point.
    if (m_finalGame != 0 && m_courtHalf == 0)
    {
        // AssignServeRoles sets the receivers afresh as well, so in the final game the swap made
        // just above lasts only after even points.
        m_teamAServes = m_teamAServes != 0 ? 0 : 1;
        AssignServeRoles();
    }
    // At least four points and two ahead are needed: 4-2 wins, 4-3 plays on, 5-3 wins.
    if (won > 3 && won - lost >= 2)
    {
        ++(team == TeamA ? m_gamesA : m_gamesB);
        m_pointsA = m_pointsB = 0;
        m_courtHalf = 1;
        m_teamAServes = m_teamAServes != 0 ? 0 : 1;
        // Holds back the next placing until UpdatePoints has shown the game score.
        m_gameWon = 1;
        m_gameWonMs = m_clockMs;
        if (match != nullptr)
            match->OnPointEnd(team);
        if (m_finalGame == 0)
        {
            // Kept: only a game won by team A changes the ends.
            if (team == TeamA)
                m_ends = m_ends != 0 ? 0 : 1;
            AssignServeRoles();
        }
    }
    if (match != nullptr)
    {
        if (m_pointsA == 0 && m_pointsB == 0)
            match->SetScore(0, 0, false);
        else
            match->SetScoreAnimated(m_pointsA, m_pointsB, true, 0.0f);
        for (int index = 0; index < match->GetPlayerCount(); ++index)
        {
            CTennisPlayer* player = match->GetPlayer(index);
            player->StopShotStreak();
            player->PollSwingMotion();
        }
    }
    SetRoundPlaced(false);
    // Two games win the match; at 1-1 the serve changes of the final game apply from the next
    // point on.
    if (m_gamesA >= GamesToWin || m_gamesB >= GamesToWin)
        EndMatch(m_gamesA >= GamesToWin ? TeamA : TeamB);
    else if (m_gamesA == GamesToWin - 1 && m_gamesB == GamesToWin - 1)
        m_finalGame = 1;
}

void CQuestRoomStage::ApplyLocalHit(int playerId, int change, int sourceId, int cause, float x, float z)
{
    TennisGameMgr* match = GetMatch();
    CTennisPlayer* player = match != nullptr ? match->FindPlayerById(playerId) : nullptr;
    if (player == nullptr)
        return;
    // The referee's hits (cause 0) end the guardian round; the skills' do not.
    if (cause == 0)
        m_roundDecided = true;
    // The change is relative, while the call takes the resulting total: 80 hit points with a
    // change of -30 pass 50.
    match->GetBattleSkills()->ApplyPlayerDamage(player, cause, x, z, player->GetHitPoints() + change, sourceId);
}

// Only records the outcome and the time. FrameMove stops calling the update methods once
// m_matchOver is set, so a team that stays down does not renew the stamp.
void CQuestRoomStage::EndMatch(int winner)
{
    m_winner = winner;
    m_matchOver = 1;
    m_matchOverMs = m_clockMs;
}

// Has to be called while the ball is in play, because that is when m_ballWasInPlay is latched.
// After a placing it gives false before the serve, false during the rally, and true once the ball
// leaves play or the round is decided.
bool CQuestRoomStage::IsRoundOver(TennisGameMgr* match)
{
    // This client's ball stays in play after the referee judged a point and is out of play from
    // the placing to the serve, so a round is over once it was decided, or once ball 0 left play
    // after it had been hit.
    CTennisBall* ball = match->GetBall(0);
    if (ball != nullptr && ball->IsInPlay())
        m_ballWasInPlay = true;
    return m_roundDecided || (m_ballWasInPlay && ball != nullptr && !ball->IsInPlay());
}

// Three waits in a chain. An ordinary point is followed by the next placing after 2500 ms. A won
// game waits 1500 ms, shows the game score for 3500 ms and then reopens point play; the round is
// still marked decided, so the 2500 ms wait normally follows, and the next game starts about 7500
// ms after the last point.
void CQuestRoomStage::UpdatePoints(TennisGameMgr* match)
{
    if (m_pointPlay != 0 && m_gameWon == 0)
    {
        if (m_ballStopped == 0 && IsRoundOver(match))
        {
            m_ballStopped = 1;
            m_ballStoppedMs = m_clockMs;
        }
        if (m_ballStopped != 0 && m_clockMs - m_ballStoppedMs > NextPointMs)
        {
            m_ballStopped = 0;
            PlacePlayersForPoint();
        }
    }
    if (m_gameWon != 0 && m_clockMs - m_gameWonMs > GameScoreMs)
    {
        m_gameWon = 0;
        match->SetGameScore(m_gamesA, m_gamesB, true);
        m_pointPlay = 0;
        m_gameScoreShown = 1;
        m_gameScoreMs = m_clockMs;
    }
    if (m_gameScoreShown != 0 && m_clockMs - m_gameScoreMs > ScoreClearMs)
    {
        m_gameScoreShown = 0;
        match->ResetHudScore();
        m_pointPlay = 1;
    }
}

void CQuestRoomStage::UpdateGuardianRounds(TennisGameMgr* match)
{
    // The waiting flag lets each round's end through once; without it the hitting team would flip
    // on every frame of the wait.
    if (m_guardianWaiting == 0 && IsRoundOver(match))
    {
        m_guardianWaiting = 1;
        m_guardianWaitingMs = m_clockMs;
        m_hittingTeam = OtherTeam(m_hittingTeam);
    }
    if (m_guardianWaiting != 0 && m_clockMs - m_guardianWaitingMs > NextGuardianRoundMs)
    {
        m_guardianWaiting = 0;
        const int slot = std::rand() % 3;
        PlaceGuardianRound(slot, (std::rand() % 10000) / 100);
    }
    CheckKnockOut(match);
}

void CQuestRoomStage::CheckKnockOut(TennisGameMgr* match)
{
    // Team A is tested first, so if both teams are down in the same frame team B wins.
    for (int team = TeamA; team <= TeamB; ++team)
    {
        int players = 0;
        int down = 0;
        for (int index = 0; index < match->GetPlayerCount(); ++index)
        {
            const CTennisPlayer* player = match->GetPlayer(index);
            // The guardian carries the hitting team's number, so it is left out; its own hit
            // points would otherwise keep that team in the match.
            if (player == nullptr || player->IsGuardian() || player->GetTeam() != team)
                continue;
            ++players;
            if (player->GetHitPoints() <= 0)
                ++down;
        }
        if (players > 0 && down == players)
        {
            EndMatch(OtherTeam(team));
            return;
        }
    }
}

void CQuestRoomStage::PrepareResult()
{
    GameResultValues& result = EditResultRecord();
    // The zeroing also ends the names: wcsncpy copies at most NameUnits - 1 units and adds no
    // terminator to a longer name.
    std::memset(&result, 0, sizeof result);
    // The lowest byte says whether team A won, and the level goes in from bit 8 up: a win at level
    // 12 gives 12 * 256 + 1 = 3073.
    result.m_resultWord = m_winner == TeamA ? 1 : 0;
    CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current == nullptr)
        return;
    std::wcsncpy(result.m_name, current->m_name, GameResultValues::NameUnits - 1);
    if (m_kind == KindChallenge)
        std::wcsncpy(result.m_guildName, current->m_guildName, GameResultValues::NameUnits - 1);
    result.m_levelBefore = current->m_level;
    result.m_resultWord |= int32_t(current->m_level) << 8;
    result.m_experienceBefore = current->m_experience;
    const CMatchStats* record = current->GetMatchRecord(-1);
    if (record != nullptr)
    {
        result.m_currentWins = record->m_currentStreak;
        result.m_bestWins = record->m_bestStreak;
    }
}

bool CQuestRoomStage::FrameMove(float elapsed)
{
    m_clockMs += elapsed;
    TennisGameMgr* match = GetMatch();
    const int matchType = g_clientContext.GetMatchType();
    if (match != nullptr && m_matchOver == 0)
    {
        if (matchType == kMatchTypeBasic)
            UpdatePoints(match);
        else if (matchType == 1 || matchType == 2)
            UpdateGuardianRounds(match);
    }
    // The result follows the match's end by 3000 ms and the leaving follows the result by another
    // 3000 ms, about 6 seconds in all.
    if (m_matchOver != 0 && m_resultPrepared == 0 && m_clockMs - m_matchOverMs > ResultMs)
    {
        if (g_clientContext.GetGameMode() != GameTypeTutorial)
            PrepareResult();
        // Set for the tutorial too, so that it also leaves on time although its record stays
        // empty.
        m_resultPrepared = 1;
        m_resultMs = m_clockMs;
    }
    if (m_resultPrepared != 0 && !m_left && m_clockMs - m_resultMs > LeaveMs)
    {
        m_left = true;
        CSoundManager::GetInstance()->StopAllSounds();
        if (match != nullptr)
            match->ResetHudScore();
        const int stage = GetLeaveStage();
        if (stage >= 0)
            ::ChangeStage(stage);
    }
    return CGameStage::FrameMove(elapsed);
}
