/*
 * Decides who wins a point, reports it, and takes the players through the end and restart of a
 * round. JudgeBall and JudgeGuardianBall read the ball's counters and the armed flags and hand
 * each case to a Judge method. The result goes to the server as packets, or on a quest or
 * challenge screen straight to the local match screen; the guardian variant takes hit points from
 * the losing team. OnPointEnd stores the winner and queues ShowPointCamera, which locks input,
 * while ResetRound cancels that camera and unlocks. LineUpPlayers places players from the team
 * lists, which do not own them.
 */
#include "client/Tennis/referee/CReferee.h"

#include "client/Tennis/match/ILocalMatchScreen.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/config/RunTrace.h"
#include "client/net/CLogManager.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/IKepObject.h"

#include <cstdlib>

namespace
{

enum
{
    kReasonOut = 1,
    kReasonNotReceiver = 2,
    kReasonServeVolley = 3,
    kReasonSecondBounce = 4,
};

const char* const kWinMotions[] = { "MT_Getpoint", "MT_GetPoint_1", "MT_GetPoint_2" };
const char* const kLoseMotions[] = { "MT_LosePoint", "MT_LosePoint_1", "MT_LosePoint_2" };

int OtherTeam(const CTennisPlayer* hitter)
{
    return 1 - hitter->GetTeam();
}

}

CReferee::CReferee(IMatch* match) : m_match(match)
{
    CCourtZones::Init();
}

CReferee::~CReferee()
{
    ClearTeams();
    // A point camera still pending would call a referee that is gone.
    CDelayedCallQueue::GetInstance()->RemoveObject(this);
}

void CReferee::AddPlayer(CTennisPlayer* player)
{
    if (player == nullptr)
        return;
    const int team = player->GetTeam();
    // The team comes from the server (6202): a value without a list is not added.
    if (team < 0 || team >= kTeamCount)
        return;
    // The id is looked up in both teams, so a player already listed is not added twice, even under
    // a changed team value.
    for (CTennisPlayer* const(&list)[kTeamSlots] : m_teams)
    {
        for (CTennisPlayer* held : list)
        {
            if (held != nullptr && held->GetId() == player->GetId())
                return;
        }
    }
    for (CTennisPlayer*& slot : m_teams[team])
    {
        if (slot == nullptr)
        {
            slot = player;
            return;
        }
    }
}

// Clears the slot by pointer and leaves a gap that AddPlayer can fill again, so the other players
// keep their slots. The lists hold bare pointers: a player must be removed here before it is
// destroyed.
void CReferee::RemovePlayer(CTennisPlayer* player)
{
    for (CTennisPlayer*(&list)[kTeamSlots] : m_teams)
    {
        for (CTennisPlayer*& slot : list)
        {
            if (slot == player)
                slot = nullptr;
        }
    }
}

void CReferee::ClearTeams()
{
    for (CTennisPlayer*(&list)[kTeamSlots] : m_teams)
    {
        for (CTennisPlayer*& slot : list)
            slot = nullptr;
    }
}

int CReferee::CountPlayers() const
{
    int count = 0;
    for (CTennisPlayer* const(&list)[kTeamSlots] : m_teams)
    {
        for (CTennisPlayer* held : list)
            count += held != nullptr ? 1 : 0;
    }
    return count;
}

void CReferee::SyncTeams()
{
    if (m_match == nullptr || CountPlayers() >= m_match->GetPlayerCount())
        return;
    for (int index = 0; index < m_match->GetPlayerCount(); ++index)
        AddPlayer(m_match->GetPlayer(index));
}

CTennisPlayer* CReferee::GetTeamPlayer(int team, int slot) const
{
    if (team < 0 || team >= kTeamCount || slot < 0 || slot >= kTeamSlots)
        return nullptr;
    return m_teams[team][slot];
}

void CReferee::FollowLocalPlayer()
{
    for (CTennisPlayer* const(&list)[kTeamSlots] : m_teams)
    {
        for (CTennisPlayer* held : list)
        {
            if (held != nullptr && held->GetControlType() == CTennisPlayer::kLocal)
            {
                m_match->FollowPlayer(held);
                return;
            }
        }
    }
}

// A Judge result of true keeps judging armed and false ends it. The receiver and landing checks
// each clear their own flag once run, so the same ball state seen in a later call is not judged
// twice.
void CReferee::JudgeBall(const RefereeBallState& ball, RefereeFlags* flags)
{
    if (!flags->judgingArmed || ball.shots <= 0 || ball.held)
        return;
    CTennisPlayer* hitter = m_match->FindPlayerById(ball.lastHitterId);
    if (hitter == nullptr)
        return;
    if (ball.bouncesSinceReset == 0 && ball.shots == 2)
    {
        JudgeServeVolley(hitter);
        flags->judgingArmed = false;
    }
    if (ball.bouncesSinceReset == 1 && ball.shots == 2 && flags->receiverCheckArmed)
    {
        flags->judgingArmed = JudgeReceiver(hitter);
        flags->receiverCheckArmed = false;
    }
    // The serve's own first bounce (shot 1) is never judged by zone.
    if (ball.bouncesSinceShot == 1 && ball.shots != 1 && flags->landingCheckArmed)
    {
        flags->judgingArmed = JudgeLanding(ball.bounce, hitter);
        flags->landingCheckArmed = false;
    }
    // This check has no flag of its own: clearing judgingArmed is what stops a further bounce from
    // scoring again.
    if (ball.bouncesSinceShot >= 2)
    {
        JudgeSecondBounce(hitter);
        flags->judgingArmed = false;
    }
}

// Follows JudgeBall without the serve volley and receiver checks: only the landing and the second
// bounce are judged.
void CReferee::JudgeGuardianBall(const RefereeBallState& ball, RefereeFlags* flags)
{
    if (!flags->judgingArmed || ball.shots <= 0 || ball.held)
        return;
    CTennisPlayer* hitter = m_match->FindPlayerById(ball.lastHitterId);
    if (hitter == nullptr)
        return;
    if (ball.bouncesSinceShot == 1 && ball.shots != 1 && flags->landingCheckArmed)
    {
        flags->judgingArmed = JudgeFirstLanding(ball.bounce, hitter);
        flags->landingCheckArmed = false;
    }
    if (ball.bouncesSinceShot >= 2)
    {
        JudgeDoubleBounce(hitter);
        flags->judgingArmed = false;
    }
}

bool CReferee::IsLocalScreen() const
{
    const SceneKind scene = GetMatchStageHost()->GetCurrentScene();
    return scene == SceneKind::QuestRoom || scene == SceneKind::Challenge;
}

bool CReferee::SendToServer(CSendPacket* packet)
{
    IMainSession* session = GetMainSession();
    const int mode = session->GetSessionMode();
    // The judgement still counts as decided when the session does not talk to the server.
    if (mode != 0 && mode != 2)
        return false;
    session->SendTCP(packet);
    return true;
}

void CReferee::SendPoint(int team, int reason, int scorer)
{
    CSendPacket packet(GameProtocol::kMatchPoint);
    packet.AddShort(static_cast<int16_t>(team));
    packet.AddByte(static_cast<uint8_t>(reason));
    packet.AddByte(static_cast<uint8_t>(scorer));
    if (SendToServer(&packet))
        TraceRunLine("match point team %d reason %d\n", team, reason);
}

// The change is negative for lost hit points and travels as 16 bits, so it must fit that range.
// The log line is written even when SendToServer sends nothing.
void CReferee::SendDamage(int playerId, int change, int sourceId, const wchar_t* logLine)
{
    CSendPacket packet(GameProtocol::kHitPointChange);
    packet.AddShort(static_cast<int16_t>(playerId));
    packet.AddShort(static_cast<int16_t>(change));
    packet.AddShort(static_cast<int16_t>(sourceId));
    packet.AddByte(0);
    const float knockBack = 0.0f;
    packet.AddData(&knockBack, sizeof(knockBack));
    packet.AddData(&knockBack, sizeof(knockBack));
    SendToServer(&packet);
    CLogManager::GetInstance()->WriteLog(logLine);
}

// A local call uses the screen without testing it, so the caller must have checked
// GetLocalMatchScreen first, as both guardian judges do. Each loser gets its own GetPointDamage,
// so one may evade while a teammate is hit.
void CReferee::DamageLosers(int losingTeam, int sourceId, bool local, const wchar_t* logLine, bool partnersLose)
{
    ILocalMatchScreen* screen = GetLocalMatchScreen();
    for (int id = 0; id <= 12; ++id)
    {
        // Ids 0 to 3 are always tried, 4 to 9 never, and 10 to 12 only on the server route with
        // partnersLose set: id 11 passes then, but is skipped on a local screen.
        if (id > 3 && (id < 10 || local || !partnersLose))
            continue;
        CTennisPlayer* player = m_match->FindPlayerById(id);
        if (player == nullptr || player->GetTeam() != losingTeam)
            continue;
        const int change = GetPointDamage(player);
        if (local)
            screen->ApplyLocalHit(id, change, sourceId, 0, 0.0f, 0.0f);
        else
            SendDamage(id, change, sourceId, logLine);
    }
}

// True means the point counts as decided, so the judges that pass the result on negate it to end
// judging. Only a missing local match screen gives false. The local route uses just the team and
// drops reason and scorer.
bool CReferee::AwardPoint(int team, int reason, int scorer)
{
    if (!IsLocalScreen())
    {
        SendPoint(team, reason, scorer);
        return true;
    }
    ILocalMatchScreen* screen = GetLocalMatchScreen();
    if (screen == nullptr)
        return false;
    screen->ScoreLocalPoint(team);
    return true;
}

void CReferee::JudgeServeVolley(CTennisPlayer* hitter)
{
    AwardPoint(OtherTeam(hitter), kReasonServeVolley, kNoScorer);
}

bool CReferee::JudgeReceiver(CTennisPlayer* hitter)
{
    if (hitter->GetRoundRole() == 3)
        return true;
    // Without a local-match screen nothing is scored and play goes on.
    return !AwardPoint(OtherTeam(hitter), kReasonNotReceiver, kNoScorer);
}

bool CReferee::JudgeLanding(const D3DXVECTOR3& bounce, CTennisPlayer* hitter)
{
    if (!CCourtZones::IsOut(bounce, g_clientContext.IsDoublesMatch()))
        return true;
    // Without a local-match screen nothing is scored and play goes on.
    return !AwardPoint(OtherTeam(hitter), kReasonOut, kNoScorer);
}

// The point goes to the hitter's own team, unlike in the three judgements above, because the ball
// bounced twice without being returned. The hitter is also named as the scorer.
bool CReferee::JudgeSecondBounce(CTennisPlayer* hitter)
{
    AwardPoint(hitter->GetTeam(), kReasonSecondBounce, hitter->GetId());
    return false;
}

bool CReferee::JudgeFirstLanding(const D3DXVECTOR3& bounce, CTennisPlayer* hitter)
{
    if (!CCourtZones::IsOut(bounce, g_clientContext.IsDoublesMatch()))
        return true;
    const int losingTeam = hitter->GetTeam();
    if (IsLocalScreen())
    {
        if (GetLocalMatchScreen() == nullptr)
            return true;
        DamageLosers(losingTeam, kNoScorer, true, nullptr, false);
        return false;
    }
    SendPoint(OtherTeam(hitter), kReasonOut, kNoScorer);
    // An out reaches the computer partners only in doubles; a double bounce in guardian mode 2
    // reaches them whatever the room's size.
    const bool partnersLose = g_clientContext.IsDoublesMatch() && IMatch::GetGuardianMode() == 2;
    DamageLosers(losingTeam, kNoScorer, false, L"Send Out\n", partnersLose);
    return false;
}

// The losers are the team that let the ball bounce twice, and the hitter is the source of the
// damage. Every path returns false, even when there is no local match screen.
bool CReferee::JudgeDoubleBounce(CTennisPlayer* hitter)
{
    const int losingTeam = OtherTeam(hitter);
    if (IsLocalScreen())
    {
        if (GetLocalMatchScreen() != nullptr)
            DamageLosers(losingTeam, hitter->GetId(), true, nullptr, false);
        return false;
    }
    SendPoint(hitter->GetTeam(), kReasonSecondBounce, hitter->GetId());
    DamageLosers(losingTeam, hitter->GetId(), false, L"Send Point\n", IMatch::GetGuardianMode() == 2);
    return false;
}

// Returns the change in hit points, zero or negative. A missing hitter gives -20 before the
// conditions are looked at, so conditions 5 and 8 do not soften it.
int CReferee::PointDamage(const PointDamageInputs& inputs)
{
    if (inputs.evaded)
        return 0;
    if (!inputs.hitterFound)
        return -20;
    // Stat 50 gives 50 / 100 * 52 + 10 = 36; stat 10 gives 15.2, cut to 15 and raised to 20 below.
    // A guardian goes by the loser's maximum instead: 500 points cost 50, or for a partner 500 /
    // 50 = 10, again raised to 20.
    int damage = static_cast<int>(inputs.hitterStat3 / 100.0 * 52.0 + 10.0);
    if (inputs.hitterIsGuardian)
        damage = inputs.loserMaxHitPoints / (inputs.loserIsPartner ? 50 : 10);
    if (damage < 20)
        damage = 20;
    // The conditions must follow the minimum of 20, or their 1 and 0 would be raised to it.
    // Condition 8 comes last and so wins over 5.
    if (inputs.loserCondition5)
        damage = 1;
    if (inputs.loserCondition8)
        damage = 0;
    return -damage;
}

int CReferee::GetPointDamage(CTennisPlayer* loser)
{
    PointDamageInputs inputs = {};
    inputs.evaded = loser->RollChance();
    if (inputs.evaded)
        return 0;
    // The last hitter of ball 0 sets the damage even when it belongs to the losing team, as after
    // an out.
    CTennisBall* ball = m_match->GetBall(0);
    CTennisPlayer* hitter = ball != nullptr ? m_match->FindPlayerById(ball->GetLastHitterId()) : nullptr;
    inputs.hitterFound = hitter != nullptr;
    if (hitter != nullptr)
    {
        inputs.hitterStat3 = hitter->GetStat(3);
        inputs.hitterIsGuardian = hitter->IsGuardian();
    }
    inputs.loserMaxHitPoints = loser->GetMaxHitPoints();
    inputs.loserIsPartner = loser->IsGuardianPartner();
    inputs.loserCondition5 = loser->HasCondition(5);
    inputs.loserCondition8 = loser->HasCondition(8);
    return PointDamage(inputs);
}

void CReferee::OnPointEnd(int team)
{
    m_winningTeam = static_cast<int16_t>(team);
    m_pointCameraCancelled = false;
    for (int index = 0; index < m_match->GetPlayerCount(); ++index)
    {
        CTennisPlayer* player = m_match->GetPlayer(index);
        IKepObject* model = player->GetModelObject();
        // Without a model this stays false and the player's action state is left alone.
        bool looped = false;
        if (model != nullptr)
            model->IsAnimationLooped(&looped);
        if (looped && !player->IsDead())
            player->SetActionState(0, 0.0f, 0, 0);
    }
    // The queue is given the bare this pointer, which PointCameraCallback casts back and the
    // destructor uses to withdraw the call.
    CDelayedCallQueue::GetInstance()->Add(kPointCameraDelayMs, &CReferee::PointCameraCallback, this);
}

void CReferee::PointCameraCallback(void* referee)
{
    static_cast<CReferee*>(referee)->ShowPointCamera();
}

void CReferee::ShowPointCamera()
{
    // ResetRound may have run while the call was waiting; going on would lock input and play point
    // motions in the new round.
    if (m_pointCameraCancelled)
        return;
    SetTeamLocks(true);
    const CTennisPlayer* local = m_match->GetLocalPlayer();
    // Without a local player nobody watches the camera; the motions still play.
    if (local != nullptr && !local->IsSpectator())
        m_match->PlayGetPointCamera();
    for (int index = 0; index < m_match->GetPlayerCount(); ++index)
    {
        CTennisPlayer* player = m_match->GetPlayer(index);
        if (player->GetControlType() == CTennisPlayer::kComputer || player->IsSpectator())
            continue;
        const char* const* motions = player->GetTeam() == m_winningTeam ? kWinMotions : kLoseMotions;
        player->PlayMotion(motions[std::rand() % 3], 0.0f, 0, 1);
    }
}

void CReferee::SetTeamLocks(bool locked)
{
    const CTennisPlayer* local = m_match->GetLocalPlayer();
    if (local == nullptr)
        return;
    for (int index = 0; index < m_match->GetPlayerCount(); ++index)
    {
        CTennisPlayer* player = m_match->GetPlayer(index);
        const bool partner =
            player->GetTeam() == local->GetTeam() && player->GetControlType() == CTennisPlayer::kPartner;
        if (player == local || partner)
            player->SetInputLocked(locked);
    }
}

void CReferee::ResetRound()
{
    m_pointCameraCancelled = true;
    m_match->SetCameraMode(2);
    SetTeamLocks(false);
    // Players are stopped and sent back to idle only in guardian mode 0. The dead get no idle
    // motion, though their swing and queues are cleared too.
    if (IMatch::GetGuardianMode() == 0)
    {
        for (int index = 0; index < m_match->GetPlayerCount(); ++index)
        {
            CTennisPlayer* player = m_match->GetPlayer(index);
            player->CancelSwing();
            player->ClearOneShot();
            player->StopShotStreak();
            player->ClearEventQueues();
            if (!player->IsDead())
                player->PlayMotion(player->IsSpectator() ? "MT_EntranceIdle" : "MT_RootIdle", 0.0f, 0, 1);
        }
    }
    for (int index = 0; index < m_match->GetBallCount(); ++index)
        m_match->GetBall(index)->Reset();
    FollowLocalPlayer();
}

void CReferee::LineUpPlayers(int serving)
{
    if (CTennisBall* ball = m_match->GetBall(0))
        ball->Reset();
    // Must come before the placing loop, which reads m_teams: players missing from the lists are
    // added here.
    SyncTeams();
    CTennisPlayer* local = m_match->GetLocalPlayer();
    if (m_match->GetTutorial().GetLesson() == 8 && local != nullptr)
        local->PlayMarkerEffect();
    // These are the play states of the second player placed in team 1 (a) and team 0 (b); the
    // first of each team gets 1. Serving 0 gives a = 1, b = 1; serving 1 gives a = 0, b = 1; any
    // other value gives a = 1, b = 0.
    const int a = serving == 1 ? 0 : 1;
    const int b = serving == 0 || serving == 1 ? 1 : 0;
    struct Place
    {
        D3DXVECTOR3 position;
        D3DXVECTOR3 facing;
        int courtPosition;
        int playState;
    };
    const Place places[2][2] = {
        { { D3DXVECTOR3(-30, 0, 140), D3DXVECTOR3(0, 0, -1), 4, 1 },
          { D3DXVECTOR3(30, 0, 140), D3DXVECTOR3(0, 0, -1), 5, b } },
        { { D3DXVECTOR3(30, 0, -140), D3DXVECTOR3(0, 0, 1), 1, 1 },
          { D3DXVECTOR3(-30, 0, -140), D3DXVECTOR3(0, 0, 1), 0, a } },
    };
    int placed[2] = { 0, 0 };
    for (int slot = 0; slot < kTeamSlots; ++slot)
    {
        for (int team = 0; team < 2; ++team)
        {
            CTennisPlayer* player = m_teams[team][slot];
            // Only the first two of a team have places.
            if (player == nullptr || placed[team] >= 2)
                continue;
            // Places go by count, not by slot: with slot 0 empty, the player in slot 1 takes the
            // team's first place.
            const Place& place = places[team][placed[team]++];
            player->SetPosition(place.position);
            player->SetCourtPosition(place.courtPosition);
            player->SetDirection(place.facing);
            player->SetPlayState(place.playState);
        }
    }
    FollowLocalPlayer();
}
