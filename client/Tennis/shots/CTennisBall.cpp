/*
 * Runs the ball through a rally: its shots, flight, bounces and effects, and the calls that have
 * the point judged. A hit enters through QueueShot, which makes it pending in a local game and
 * otherwise sends it as an event; received events wait in a queue until Update. Update settles
 * which shot is pending and applies it at its point of impact, then moves the ball, then judges.
 * ApplyShot swaps in a new flight and MoveAlongPath follows it; both work on the bounce count and
 * segment parameter that tell when a pending shot is due.
 */
#include "client/Tennis/shots/CTennisBall.h"

#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchSound.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/tables/AIManager.h"
#include "client/Tennis/tables/CBallSetTable.h"
#include "client/Tennis/tables/MatchEvents.h"
#include "client/config/CClientContext.h"
#include "client/config/RunTrace.h"
#include "client/net/CLogManager.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/net/sessions/CGameVirtualServer.h"
#include "engine/include/IKepEffParticleObj.h"
#include "engine/include/IKepEffTrailObj.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"

#include <cmath>

namespace
{

const char* const kBallModelFile = "Res/Object/Ball/Item_Ball01.dat";

enum ShotType
{
    kShotSlice = 1,
    kShotLob = 2,
    kShotSmash = 3,
    kShotServe = 7,
    kShotGBreak = 8,
    kShotDragon = 17,
    kShotUnder = 18,
};

constexpr int kSnowCourt = 4;
// A hit this far from the ball starts a new trail rather than drawing one across the court.
constexpr float kTrailBreakDistance = 15.0f;
// Below this height the four control points of a landed curve make no bounce effect.
constexpr float kLowBounceHeight = 7.0f;

bool IsNetGameType(int gameType)
{
    return gameType >= 0 && gameType <= 2;
}

// These types select the defence movie and the defence emitters; the other special types are
// treated as attacks.
bool IsDefenceSpecial(int shotType)
{
    return shotType == 11 || shotType == 14 || shotType == 15 || shotType == 16;
}

CGameNet* MainSession()
{
    return GetGameNet();
}

bool IsSessionHost()
{
    CGameNet* session = MainSession();
    return session != nullptr && session->IsHost();
}

// The report carries the address of this function's own parameter, so the receiver has to read the
// value before SendReport returns.
void SendBallReport(int report, int value)
{
    AIManager::GetInstance()->SendReport(report, &value);
}

void SendPointReport(int report, const D3DXVECTOR3& point)
{
    AIManager::GetInstance()->SendReport(report, &point);
}

// Report 22: a special shot's cut-scene started (1) or its hit moment came (0).
void SendSpecialShotReport(int playerId, int state)
{
    AIManager::GetInstance()->SendPlayerReport(playerId, 22, &state);
}

// Height is removed before normalising, so the result has length 1 however steep the vector was; a
// purely vertical vector gives zero.
D3DXVECTOR3 Horizontal(D3DXVECTOR3 vector)
{
    vector.y = 0.0f;
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &vector);
    return out;
}

}

CTennisBall::CTennisBall(IMatch* manager) : m_manager(manager)
{
    D3DXMatrixIdentity(&m_world);
}

// Both queues own their events through raw pointers, so events not yet sent or processed are freed
// here.
CTennisBall::~CTennisBall()
{
    for (CNetEvent* event : m_sendEvents)
        delete event;
    m_sendEvents.clear();
    for (CNetEvent* event : m_otherEvents)
        delete event;
    m_otherEvents.clear();
    if (m_model != nullptr)
        m_model->Release();
    for (IKepEffTrailObj*& trail : m_trails)
    {
        if (trail != nullptr)
            trail->Release();
        trail = nullptr;
    }
    m_effectGroups.clear();
}

// Failure is partial: the result is false when the model or a trail is missing, but whatever was
// made is kept, and the drawing code tests each pointer. The two engine calls report differently:
// CreateKepObject returns true on success, CreateKepTrail returns 0.
bool CTennisBall::InitResources(IKepEngine* engine)
{
    m_idleTime = 0.0f;
    m_pendingShot = CShotRecord();
    m_lastShot = CShotRecord();
    if (engine == nullptr)
        return false;
    bool made = engine->CreateKepObject(kBallModelFile, &m_model);
    if (!made)
        m_model = nullptr;
    for (IKepEffTrailObj*& trail : m_trails)
    {
        IKepEffTrailObj* createdTrail = nullptr;
        if (engine->CreateKepTrail(0, &createdTrail) != 0 || createdTrail == nullptr)
        {
            made = false;
            continue;
        }
        trail = createdTrail;
        trail->Init(50, 1);
        trail->SetMaxLength(60.0f);
        trail->SetActive(false);
    }
    return made;
}

// The trail texture was picked from a row of the previous table, so it is dropped until the next
// shot picks one from the new table. The flight is given the same table, so both work from the
// same settings.
void CTennisBall::SetBallSettings(const CBallSetTable* table)
{
    m_settings = table;
    m_trailTexture = nullptr;
    m_flight.SetBallSettings(table);
}

// A file that is null or cannot be loaded is skipped, and without an engine the group is added
// empty. A position in an emitter list therefore need not match the position in the file list.
void CTennisBall::AddEffectGroup(const std::vector<const char*>& attackFiles,
                                 const std::vector<const char*>& defenceFiles, int playerId)
{
    std::unique_ptr<CBallEffectGroup> group(new CBallEffectGroup(playerId));
    IKepEngine* engine = m_manager != nullptr ? m_manager->GetEngine() : nullptr;
    const std::vector<const char*>* lists[2] = { &attackFiles, &defenceFiles };
    std::vector<IKepEffParticleObj*>* targets[2] = { &group->m_attackEmitters, &group->m_defenceEmitters };
    for (int set = 0; set < 2 && engine != nullptr; ++set)
    {
        for (const char* file : *lists[set])
        {
            IKepEffParticleObj* emitter = nullptr;
            if (file != nullptr && engine->CreateKepParticleFromFile(file, &emitter) == 0 && emitter != nullptr)
                targets[set]->push_back(emitter);
        }
    }
    m_effectGroups.push_back(std::move(group));
}

// Pending shots are handled before the movement, so a shot applied now already flies in this
// frame. Judging comes after the movement and so sees a bounce made in this frame. While the ball
// is held it does not move, but pending shots are still processed, which is how a cut-scene's hold
// comes to an end.
void CTennisBall::Update(float elapsedMs)
{
    UpdateIdleWatchdog(elapsedMs);
    ProcessIncomingShots();
    ProcessPendingShot();
    if (!m_held)
    {
        MoveAlongPath(elapsedMs);
        UpdateTrails(elapsedMs);
        UpdateEffectEmitters();
    }
    RunJudging();
    DropHiddenShooter();
}

// Works on the session host alone, during a running match. MoveAlongPath zeroes the timer on each
// frame in play, so it grows just while the ball rests or is held. At kIdleShotMs a shot is queued
// with segment 0 and parameter 0: the last one received, or else a straight one from z -30 to z
// 30.
void CTennisBall::UpdateIdleWatchdog(float elapsedMs)
{
    if (!IsSessionHost() || m_manager == nullptr || !m_manager->IsPlaying())
        return;
    // A ball in a server's hand waits for its serve, which an untouched serve strikes some 22 s
    // into the round (the 12-s countdown, the gauge's fills, the motion): no idle ball to replay.
    if (IsHeldForServe())
    {
        m_idleTime = 0.0f;
        return;
    }
    m_idleTime += elapsedMs;
    if (m_idleTime < kIdleShotMs)
        return;
    m_idleTime = 0.0f;
    CShotRecord shot;
    if (m_hasLastShot)
    {
        shot = m_lastShot;
    }
    else
    {
        shot.m_start = D3DXVECTOR3(0.0f, 20.0f, -30.0f);
        shot.m_displacement = D3DXVECTOR3(0.0f, 0.0f, 60.0f);
        shot.m_playerId = 0;
    }
    QueueShot(0.0f, 0, &shot, true);
}

// Uses m_manager without a test; UpdateIdleWatchdog has checked it before the call.
bool CTennisBall::IsHeldForServe() const
{
    for (int index = 0; index < m_manager->GetPlayerCount(); ++index)
    {
        if (m_manager->GetPlayer(index)->IsBallHeld())
            return true;
    }
    return false;
}

// In a networked game type only the host judges, while in the other types each client judges for
// itself. Guardian mode 0 uses the ordinary rules, 1 and 2 use the guardian rules, and another
// value judges nothing.
void CTennisBall::RunJudging()
{
    if (!IsSessionHost() && IsNetGameType(IMatch::GetGameType()))
        return;
    const int guardianMode = IMatch::GetGuardianMode();
    if (guardianMode == 0)
        RefereeCheck();
    else if (guardianMode == 1 || guardianMode == 2)
        GuardianRefereeCheck();
    if (m_judgingArmed)
        return;
    // Once a point is decided the host stops relaying shots.
    CGameNet* session = MainSession();
    CGameVirtualServer* server =
        session != nullptr ? dynamic_cast<CGameVirtualServer*>(session->GetVirtualServer()) : nullptr;
    if (server != nullptr)
        server->SetPaused(true);
}

RefereeBallState CTennisBall::GetRefereeState() const
{
    RefereeBallState state;
    state.shots = m_shotCount;
    state.bouncesSinceShot = m_bounceCount;
    state.bouncesSinceReset = m_bouncesSinceReset;
    state.lastHitterId = GetLastHitterId();
    state.held = m_held;
    // The first landing of the current shot: the end of its first segment.
    state.bounce = GetSegmentEnd(0);
    return state;
}

void CTennisBall::RefereeCheck()
{
    if (m_manager == nullptr)
        return;
    // The referee works on copies of the flags and its changes are written back, so a check it
    // disarms stays off on later frames. Reset arms all three again; ApplyShot arms the landing
    // check for each new shot.
    RefereeFlags flags = { m_judgingArmed, m_receiverCheckArmed, m_landingCheckArmed };
    m_manager->GetReferee()->JudgeBall(GetRefereeState(), &flags);
    m_judgingArmed = flags.judgingArmed;
    m_receiverCheckArmed = flags.receiverCheckArmed;
    m_landingCheckArmed = flags.landingCheckArmed;
}

void CTennisBall::GuardianRefereeCheck()
{
    if (m_manager == nullptr)
        return;
    RefereeFlags flags = { m_judgingArmed, m_receiverCheckArmed, m_landingCheckArmed };
    m_manager->GetReferee()->JudgeGuardianBall(GetRefereeState(), &flags);
    m_judgingArmed = flags.judgingArmed;
    m_receiverCheckArmed = flags.receiverCheckArmed;
    m_landingCheckArmed = flags.landingCheckArmed;
}

void CTennisBall::DropHiddenShooter()
{
    IMatchStageHost* host = GetMatchStageHost();
    const SceneKind screen = host != nullptr ? host->GetCurrentScene() : SceneKind::None;
    // Screens on which a hidden shooter's shot is not shown.
    const bool hiding =
        screen == SceneKind::Challenge || (screen == SceneKind::QuestRoom && !IsNetGameType(IMatch::GetGameType()));
    if (!hiding)
        return;
    CTennisPlayer* shooter = FindPlayer(m_pendingShot.m_playerId);
    if (shooter == nullptr || !shooter->HasCondition(1))
        return;
    // The id is cleared along with the flag, because FindPlayer is called on the pending record
    // even when no shot is pending.
    m_pendingShot.m_playerId = -1;
    m_hasPendingShot = false;
}

// The speed bonus is added to the caller's own record, so queueing one record twice adds it twice.
// In a local game the shot becomes pending at once. In other games it becomes pending when it
// arrives through ReceivePacket, on the hitter's client too, and with send false nothing is queued
// here.
void CTennisBall::QueueShot(float hitParameter, int segment, CShotRecord* shot, bool send)
{
    if (shot == nullptr)
        return;
    CTennisPlayer* shooter = FindPlayer(shot->m_playerId);
    if (shooter != nullptr)
        shot->m_addedSpeed += shooter->GetAIBallSpeedBonus();
    m_visible = true;
    m_held = false;
    if (IMatch::IsLocalGameType(IMatch::GetGameType()))
    {
        KeepPending(hitParameter, segment, *shot);
        return;
    }
    if (send)
        QueueShotEvent(hitParameter, segment, *shot);
}

void CTennisBall::QueueShotEvent(float hitParameter, int segment, const CShotRecord& shot)
{
    CBallShotEvent* event = new CBallShotEvent();
    event->Pack(hitParameter, segment, shot);
    // The queue takes ownership; GetSendPacket deletes the event once it is written.
    m_sendEvents.push_back(event);
}

// Writes one event per call and returns false when none is left, so a caller can repeat it until
// the queue is empty. The event is removed as soon as it is written and is not kept for sending
// again, hence the request for reliable delivery.
bool CTennisBall::GetSendPacket(CSendPacket* packet, bool* reliable)
{
    if (packet == nullptr || m_sendEvents.empty() || m_sendEvents.front()->m_type != kBallShotEvent)
        return false;
    CBallShotEvent* event = static_cast<CBallShotEvent*>(m_sendEvents.front());
    event->Write(packet, static_cast<uint8_t>(GetNetId()));
    delete event;
    m_sendEvents.pop_front();
    if (reliable != nullptr)
        *reliable = true;
    return true;
}

bool CTennisBall::ReceivePacket(CReceivePacket* packet)
{
    if (packet == nullptr || packet->GetCommand() != GameProtocol::kNetObject)
        return false;
    // Reading into a local event first means a packet that cannot be read adds nothing to the
    // queue. The copy is processed in the next Update, not here.
    CBallShotEvent event;
    if (!event.Read(packet))
        return false;
    m_otherEvents.push_back(new CBallShotEvent(event));
    return true;
}

// Empties the queue and keeps the shot with the earliest point of impact, comparing the segment
// first and then the parameter. With segment 1 at 0.4 pending, an arrival at segment 1, 0.6 is
// dropped, while one at segment 0, 0.9 replaces it. An equal point also replaces it. Serves and
// smashes win regardless of order, but they still have to pass the filters.
void CTennisBall::ProcessIncomingShots()
{
    if (m_otherEvents.empty())
        return;
    while (!m_otherEvents.empty())
    {
        CNetEvent* event = m_otherEvents.front();
        m_otherEvents.pop_front();
        float hitParameter = 0.0f;
        int segment = 0;
        CShotRecord shot;
        const bool isShot = event->m_type == kBallShotEvent;
        if (isShot)
            static_cast<CBallShotEvent*>(event)->Unpack(&hitParameter, &segment, &shot);
        delete event;
        if (!isShot)
            continue;
        // Stored before the filters run, so the idle watchdog can replay a shot even if it was
        // rejected here.
        m_lastShot = shot;
        m_hasLastShot = true;
        if (!PassesFilters(shot))
            continue;
        const bool overrides = shot.m_shotType == kShotServe || shot.m_shotType == kShotSmash;
        const bool later =
            segment > m_pendingSegment || (segment == m_pendingSegment && hitParameter > m_pendingParameter);
        if (!overrides && later)
            continue;
        KeepPending(hitParameter, segment, shot);
    }
    // Other players' charge levels come from the network. The local player is left out so that its
    // own shot, coming back as an event, does not overwrite its level.
    CTennisPlayer* shooter = FindPlayer(m_pendingShot.m_playerId);
    if (shooter != nullptr && shooter != (m_manager != nullptr ? m_manager->GetLocalPlayer() : nullptr))
        shooter->SetChargeLevel(m_pendingShot.m_chargeLevel);
}

// A team may not hit twice in a row; an unknown shooter counts as team 0. Out of play nothing more
// is asked, so a serve passes. In play the shooter must exist and, unless its control type is 2,
// must not face along the flight: for a ball flying toward +z, facing -z gives a dot product of -1
// and passes.
bool CTennisBall::PassesFilters(const CShotRecord& shot) const
{
    CTennisPlayer* shooter = FindPlayer(shot.m_playerId);
    const int team = shooter != nullptr ? shooter->GetTeam() : 0;
    if (team == m_lastHitterTeam)
        return false;
    if (!m_inPlay)
        return true;
    if (shooter == nullptr)
        return false;
    if (shooter->GetControlType() == 2)
        return true;
    const D3DXVECTOR3* curve = m_flight.GetCurve(0);
    const D3DXVECTOR3 along = Horizontal(curve[3] - curve[0]);
    return D3DXVec3Dot(&shooter->GetDirection(), &along) <= 0.0f;
}

void CTennisBall::KeepPending(float hitParameter, int segment, const CShotRecord& shot)
{
    m_pendingParameter = hitParameter;
    m_pendingSegment = segment;
    m_pendingShot = shot;
    m_hasPendingShot = true;
}

// ProcessIncomingShots compares each arrival with these two values even when nothing is pending,
// so both constants have to rank later than a real shot's values.
void CTennisBall::ClearPending()
{
    m_pendingParameter = kNoPendingParameter;
    m_hasPendingShot = false;
    m_pendingSegment = kNoPendingSegment;
}

// Ends a finished cut-scene's hold first, then applies the pending shot once the ball has reached
// its segment and parameter.
void CTennisBall::ProcessPendingShot()
{
    if (m_cutSceneHold && IsMovieIdle())
    {
        CTennisPlayer* player = FindPlayer(m_cutScenePlayer);
        if (player != nullptr)
            player->PollSwingMotion();
        m_cutSceneHold = false;
        ReleasePlayers(-1);
    }
    if (!m_hasPendingShot)
        return;
    // The ball has already bounced past the segment of the hit, so the shot is overdue: parameter
    // 0 lets it go at once. With fewer bounces than the shot's segment it has to wait.
    if (m_bounceCount > m_pendingSegment)
        m_pendingParameter = 0.0f;
    else if (m_bounceCount < m_pendingSegment)
        return;
    if (m_segmentParameter < m_pendingParameter)
        return;
    if (TryHoldForSpecialMovie())
        return;
    // A copy is passed, so the shot being applied stays the same even if a call made on the way
    // replaces m_pendingShot.
    const CShotRecord shot = m_pendingShot;
    ApplyShot(shot);
}

// True means the shot must not be applied in this frame. The first call for a special stops the
// ball and the players, starts the movie, spends a mark and returns true. As the stopped ball
// stays at its point of impact, later frames come back here and wait until the movie reaches its
// hit moment; then false lets ApplyShot run. Shot types below 10 pass straight through.
bool CTennisBall::TryHoldForSpecialMovie()
{
    CTennisPlayer* shooter = FindPlayer(m_pendingShot.m_playerId);
    if (shooter == nullptr || m_pendingShot.m_shotType < 10)
        return false;
    if (m_held)
    {
        if (m_manager != nullptr && !m_manager->GetMovies()->IsBallHitTimeReached())
            return true;
        SendSpecialShotReport(shooter->GetId(), 0);
        return false;
    }
    // Too late for a cut-scene: the special is lost.
    if (m_bounceCount >= 2)
    {
        m_hasPendingShot = false;
        return true;
    }
    m_held = true;
    m_cutSceneHold = true;
    HoldPlayers();
    StartSpecialMovie();
    shooter->GetSpecialGauge()->RemoveMark();
    SendSpecialShotReport(shooter->GetId(), 1);
    return true;
}

void CTennisBall::StartSpecialMovie()
{
    CTennisPlayer* shooter = FindPlayer(m_pendingShot.m_playerId);
    if (shooter == nullptr)
        return;
    // Set before the range check, so that ProcessPendingShot can poll this player's swing at the
    // end of the hold even if no movie was started.
    m_cutScenePlayer = shooter->GetId();
    const int shotType = m_pendingShot.m_shotType;
    const int model = shooter->GetModel();
    if (shotType < 10 || shotType > 19 || model < 0 || model > 5)
        return;
    const int defence = IsDefenceSpecial(shotType) ? 1 : 0;
    // Model 5 (the guardian) has the first pair of movies.
    const int pair = model == 5 ? 0 : model;
    // Each model has an attack movie followed by a defence movie: model 3 with a defence special
    // starts 2 * 3 + 1 = 7, and model 5 starts 0 or 1.
    if (m_manager != nullptr)
        m_manager->GetMovies()->Start(2 * pair + defence);
}

bool CTennisBall::IsMovieIdle() const
{
    return m_manager == nullptr || m_manager->GetMovies()->IsIdle();
}

// Sets the input lock and the freeze on each player; ReleasePlayers has to undo the same pair.
void CTennisBall::HoldPlayers()
{
    if (m_manager == nullptr)
        return;
    for (int index = 0; index < m_manager->GetPlayerCount(); ++index)
    {
        CTennisPlayer* player = m_manager->GetPlayer(index);
        player->SetInputLocked(true);
        player->SetFrozen(true);
    }
}

void CTennisBall::ReleasePlayers(int32_t exceptId)
{
    if (m_manager == nullptr)
        return;
    for (int index = 0; index < m_manager->GetPlayerCount(); ++index)
    {
        CTennisPlayer* player = m_manager->GetPlayer(index);
        if (player->GetId() == exceptId)
            continue;
        player->SetInputLocked(false);
        player->SetFrozen(false);
    }
}

// Turns the pending shot into the ball's new flight. Everything that depends on the shot being
// answered has to run before BuildFlight, which replaces the old flight: the smash return streak
// and the unstable effect both read its segment 0. PlayHitEffect comes before the dragon effect,
// because it sets the m_hitDirection that effect uses.
void CTennisBall::ApplyShot(const CShotRecord& shot)
{
    TraceRunLine("match shot player %d type %d\n", int(shot.m_playerId), int(shot.m_shotType));
    m_bounceCount = 0;
    const D3DXVECTOR3 jump = m_position - shot.m_start;
    if (D3DXVec3Length(&jump) >= kTrailBreakDistance)
        SetTrailsActive(false);
    CTennisPlayer* shooter = FindPlayer(shot.m_playerId);
    m_lastHitterTeam = shooter != nullptr ? shooter->GetTeam() : 0;
    SendBallReport(36, m_lastHitterTeam);
    const int playerCount = m_manager != nullptr ? m_manager->GetPlayerCount() : 0;
    for (int index = 0; index < playerCount; ++index)
        m_manager->GetPlayer(index)->SetServeReleased(false);
    // During a cut-scene the shooter stays locked until the movie is idle, when ProcessPendingShot
    // releases everyone; the other players may move from the moment of the hit.
    if (shooter != nullptr)
        ReleasePlayers(m_cutSceneHold ? shooter->GetId() : -1);
    StartSmashReturnStreak(shot);
    const CShotRecord& previous = m_flight.GetSegment(0);
    // The stored effect counts from 1, with 0 for none, so 1 is subtracted for the skill. The
    // player who returns the ball is the one it acts on.
    if (previous.m_unstableEffect >= 1 && shooter != nullptr)
        shooter->ApplySkillEffect(previous.m_unstableEffect - 1, 0, -1);
    ClearPending();
    m_segmentParameter = 0.0f;
    m_inPlay = true;
    m_held = false;
    m_visible = true;
    m_landingCheckArmed = true;
    SendBallReport(28, 1);
    PlayHitEffect(shot);
    PlaceLobMarker(shot);
    if (shot.m_shotType == kShotDragon && m_manager != nullptr)
        m_manager->PlayEffectAt(46, 1.0f, &m_position, &m_hitDirection, &m_world, nullptr);
    PlayHitSound(shot);
    ++m_shotCount;
    SendBallReport(34, m_shotCount);
    BuildFlight(shot);
    const BallSetRow* row = m_settings != nullptr ? m_settings->FindRowByType(shot.m_shotType) : nullptr;
    // The charge level comes from the shot record and is used as an array index below, so it is
    // limited to 0..kMaxChargeLevel first.
    const int charge =
        shot.m_chargeLevel < 0 ? 0 : (shot.m_chargeLevel > kMaxChargeLevel ? kMaxChargeLevel : shot.m_chargeLevel);
    m_trailTexture = row != nullptr ? row->m_trailTextures[charge] : nullptr;
    for (int index = 0; index < playerCount; ++index)
    {
        CTennisPlayer* player = m_manager->GetPlayer(index);
        if (player->GetControlType() == 1)
            player->SetPlayState(1);
    }
    // Without a local player (a spectator's client) nobody polls a swing.
    CTennisPlayer* local = m_manager != nullptr ? m_manager->GetLocalPlayer() : nullptr;
    if (local != nullptr && local != shooter)
        local->PollSwingMotion();
    if (shooter != nullptr)
    {
        // The gauge grows only for a shooter with at least one of the two racket stats. Add counts
        // one point more than it is given, so even an uncharged shot, level 0, earns 1.
        if (shooter->GetRacketStatA() != 0 || shooter->GetRacketStatB() != 0)
            shooter->GetSpecialGauge()->Add(shot.m_chargeLevel);
        if (shot.m_shotType == kShotGBreak)
            shooter->SendShotReport();
    }
    PlaySpecialShotEmitters(shot);
}

void CTennisBall::StartSmashReturnStreak(const CShotRecord& shot)
{
    const int previousType = m_flight.GetSegment(0).m_shotType;
    if (previousType != kShotSmash && previousType != kShotGBreak)
        return;
    CTennisPlayer* shooter = FindPlayer(shot.m_playerId);
    // Only a Near or Mid row returns a smash with a streak.
    if (shooter == nullptr || !shooter->GetSpecialShotFlag() || shot.m_hitRow > 7)
        return;
    shooter->StartShotStreak(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
}

// A lob from z -50 with a level displacement of 100 along z gets its marker at -50 + 100 - 21.5 =
// 28.5. Any other shot type takes the marker away, so GetBouncePoint reports it only while a lob
// is the latest shot.
void CTennisBall::PlaceLobMarker(const CShotRecord& shot)
{
    if (shot.m_shotType != kShotLob)
    {
        m_lobMarker = false;
        return;
    }
    D3DXVECTOR3 along;
    D3DXVec3Normalize(&along, &shot.m_displacement);
    // The marker lies short of the aimed point, where the lob comes down to a player's reach.
    D3DXVECTOR3 point = shot.m_start + shot.m_displacement - along * 21.5f;
    point.y = 0.5f;
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    if (m_manager != nullptr)
        m_manager->PlayEffect(18, 1.0f, &point, &up, nullptr);
    // The effect is drawn slightly above the court, but the stored point lies on the ground.
    point.y = 0.0f;
    m_lobMarkerPoint = point;
    m_lobMarker = true;
}

// Points 30 and 31, the ends of the first two segments, can be reported only after the flight is
// built. The bounce count goes back to 0 with the new flight, since it also tells which segment a
// pending shot is measured against.
void CTennisBall::BuildFlight(const CShotRecord& shot)
{
    SendBallReport(33, shot.m_shotType);
    SendBallReport(35, shot.m_playerId);
    m_flight.BuildFlight(shot);
    SendPointReport(30, m_flight.GetCurve(0)[3]);
    SendPointReport(31, m_flight.GetCurve(1)[3]);
    m_bounceCount = 0;
    SendBallReport(37, m_bounceCount);
}

void CTennisBall::BuildNextBounce()
{
    m_flight.BuildNextBounce(m_bounceCount);
}

// For models 0 to 4 a charged hit uses effect charge + 2 * model, so model 1 at charge 2 gives 4.
// A smash takes the charge 2 effect whatever its charge, an uncharged hit keeps effect 0, and
// kShotGBreak overrides them all with 23. A guardian partner of model 3 or 4 plays one effect
// scaled by charge instead.
void CTennisBall::PlayHitEffect(const CShotRecord& shot)
{
    // Set before the early return, because ApplyShot uses the direction even when no hit effect is
    // played.
    m_hitDirection = D3DXVECTOR3(0.0f, 0.0f, shot.m_displacement.z > 0.0f ? 1.0f : -1.0f);
    CTennisPlayer* shooter = FindPlayer(shot.m_playerId);
    if (shooter == nullptr || m_manager == nullptr)
        return;
    const int model = shooter->GetModel();
    const int charge = shot.m_chargeLevel;
    const bool modelled = model >= 0 && model <= 4;
    int effect = 0;
    float scale = 1.0f;
    if (charge != 0 && modelled)
        effect = charge + 2 * model;
    if (shot.m_shotType == kShotSmash && modelled)
    {
        effect = 2 + 2 * model;
        if (model == 4)
            scale = 0.85f;
    }
    if (shooter->IsGuardianPartner() && (model == 3 || model == 4))
    {
        const float guardianScale = charge == 1 ? 1.5f : (charge == 2 ? 2.0f : 1.0f);
        m_manager->PlayGuardianEffect(21, guardianScale, &shot.m_start, &m_hitDirection, nullptr, nullptr);
        return;
    }
    if (shot.m_shotType == kShotGBreak)
        effect = 23;
    m_manager->PlayEffect(effect, scale, &shot.m_start, &m_hitDirection, nullptr);
}

// The shot type is tested before the row, so a serve keeps its own sound whatever row it was hit
// with. Rows 3 and 7 match no row branch in the chain and get sound 6 separately; for a serve from
// such a row both sounds play. A ground row with a charge outside 0..2 stays silent.
void CTennisBall::PlayHitSound(const CShotRecord& shot)
{
    const int row = shot.m_hitRow;
    const int charge = shot.m_chargeLevel;
    const bool groundRow = row == 0 || row == 1 || row == 4 || row == 5;
    int sound = -1;
    if (shot.m_shotType == kShotServe)
        sound = charge == 2 ? 5 : 4;
    else if (row == 2 || row == 6)
        sound = 11;
    else if (groundRow && charge == 1)
        sound = 0;
    else if (groundRow && charge == 2)
        sound = 1;
    else if (groundRow && charge == 0)
        sound = 8;
    else if (row >= 8 && row <= 10)
        sound = 10;
    else if (row == 11 || row == 12)
        sound = 9;
    if (sound >= 0)
        PlaySound(sound);
    if (row == 3 || row == 7)
        PlaySound(6);
}

void CTennisBall::PlaySpecialShotEmitters(const CShotRecord& shot)
{
    if (shot.m_shotType < 9)
        return;
    const bool defence = IsDefenceSpecial(shot.m_shotType);
    for (const auto& group : m_effectGroups)
    {
        // The emitters belong to one player, so a special sets off only the groups registered
        // under its shooter's id.
        if (group->m_playerId != shot.m_playerId)
            continue;
        const std::vector<IKepEffParticleObj*>& emitters = defence ? group->m_defenceEmitters : group->m_attackEmitters;
        for (size_t index = 0; index < emitters.size(); ++index)
        {
            D3DXVECTOR3 at = shot.m_start;
            // Each further emitter starts 0.1 higher, so they do not all begin at the same point.
            at.y += 0.1f * static_cast<float>(index);
            emitters[index]->PlayAt(&at, true);
        }
    }
}

// Advances the ball by one frame along its current segment and handles the landing when the
// parameter reaches 1. Out of play it does nothing, which also lets the idle timer run on.
void CTennisBall::MoveAlongPath(float elapsedMs)
{
    if (!m_inPlay)
        return;
    m_idleTime = 0.0f;
    const float seconds = elapsedMs * 0.001f;
    const int segment = GetSegmentIndex();
    float parameter = m_flight.AdvanceSegment(segment, seconds);
    UpdateTrailLength(m_flight.GetCurrentSpeed(segment));
    m_segmentParameter = parameter;
    // The frame that reaches the point of impact stops there; the shot goes next frame.
    if (m_hasPendingShot && m_pendingSegment == m_bounceCount && parameter >= m_pendingParameter)
    {
        // The parameter is set back to the exact impact value, so a step from 0.45 to 0.55 with a
        // hit due at 0.5 ends at 0.5. ProcessPendingShot then finds the shot due in the next
        // Update.
        m_segmentParameter = m_pendingParameter;
        return;
    }
    const D3DXVECTOR3 previous = m_position;
    m_flight.GetCurvePoint(&m_position, segment, parameter);
    PlayTunnelEffects(m_bounceCount, previous, m_position);
    SendPointReport(29, m_position);
    if (parameter < 1.0f)
        return;
    const D3DXVECTOR3* curve = m_flight.GetCurve(segment);
    bool low = true;
    // One control point above the limit is enough for a bounce effect; a ball that is only rolling
    // or hopping low makes none.
    for (int point = 0; point < 4; ++point)
        low = low && curve[point].y <= kLowBounceHeight;
    if (!low)
        PlayBounceEffect(curve[3]);
    // Counted after PlayBounceEffect, which takes a count of 0 to mean the first landing.
    ++m_bounceCount;
    m_segmentParameter = 0.0f;
    SendBallReport(37, m_bounceCount);
    ++m_bouncesSinceReset;
    // From the second bounce on, the flight is extended one bounce at a time, as the ball gets
    // there.
    if (m_bounceCount >= 2)
        BuildNextBounce();
}

// The trail's length follows the speed, and a slice counts just 30% of it. At speed 40 a normal
// shot gets 40 * 2.5 = 100 and a slice 12 * 2.5 = 30. At speed 8 a slice gives 2.4, below the
// limit of 2.5, and its trails are switched off.
void CTennisBall::UpdateTrailLength(float speed)
{
    const float length = m_flight.GetSegment(0).m_shotType == kShotSlice ? speed * 0.3f : speed;
    if (length < 2.5f)
    {
        SetTrailsActive(false);
        return;
    }
    for (IKepEffTrailObj* trail : m_trails)
    {
        if (trail == nullptr)
            continue;
        trail->SetActive(true);
        trail->SetMaxLength(length * 2.5f);
    }
}

void CTennisBall::SetTrailsActive(bool active)
{
    for (IKepEffTrailObj* trail : m_trails)
    {
        if (trail != nullptr)
            trail->SetActive(active);
    }
}

// Runs after MoveAlongPath, which may have switched the trails on, and turns them off again for a
// ball that is hidden or at or below the ground. The two edges, 3 to each side in x and in y, form
// a cross, so a trail can be seen from above as well as from the side.
void CTennisBall::UpdateTrails(float elapsedMs)
{
    if (!m_visible || m_position.y <= 0.0f)
    {
        SetTrailsActive(false);
        return;
    }
    const D3DXVECTOR3& at = m_position;
    const D3DXVECTOR3 edges[2][2] = { { D3DXVECTOR3(at.x - 3.0f, at.y, at.z), D3DXVECTOR3(at.x + 3.0f, at.y, at.z) },
                                      { D3DXVECTOR3(at.x, at.y - 3.0f, at.z), D3DXVECTOR3(at.x, at.y + 3.0f, at.z) } };
    for (int index = 0; index < 2; ++index)
    {
        if (m_trails[index] != nullptr)
            m_trails[index]->Update(elapsedMs, &edges[index][0], &edges[index][1]);
    }
}

// Moves the emitters of all groups along with the ball, whether or not they are playing. Below the
// ground they stay at their last place.
void CTennisBall::UpdateEffectEmitters()
{
    if (!m_visible || m_position.y <= 0.0f)
        return;
    for (const auto& group : m_effectGroups)
    {
        for (IKepEffParticleObj* emitter : group->m_attackEmitters)
            emitter->SetPosition(&m_position, false);
        for (IKepEffParticleObj* emitter : group->m_defenceEmitters)
            emitter->SetPosition(&m_position, false);
    }
}

// Only the first landing depends on the shot; later ones use effect 11. On the first, charge 0 and
// 1 give 11 and 12, and charge 2 looks up the shooter's model, falling back to 13 for an unknown
// shooter, control type 3 or a model outside 0..4. Smash, kShotGBreak and dragon landings replace
// these and shake the camera.
void CTennisBall::PlayBounceEffect(const D3DXVECTOR3& point)
{
    if (m_manager == nullptr)
        return;
    const CShotRecord& shot = m_flight.GetSegment(0);
    const bool first = m_bounceCount == 0;
    const bool hard = shot.m_shotType == kShotSmash || shot.m_shotType == kShotGBreak;
    const bool dragon = shot.m_shotType == kShotDragon;
    int effect = 11;
    if (first && hard)
    {
        effect = GetStageNumber() == kSnowCourt ? 36 : 21;
    }
    else if (first && dragon)
    {
        effect = 47;
    }
    else if (first)
    {
        effect = 11 + shot.m_chargeLevel;
        if (shot.m_chargeLevel == 2)
        {
            static const int kModelBounces[5] = { 13, 29, 30, 31, 32 };
            const CTennisPlayer* shooter = FindPlayer(shot.m_playerId);
            const int model = shooter != nullptr ? shooter->GetModel() : -1;
            const bool modelled = shooter != nullptr && shooter->GetControlType() != 3 && model >= 0 && model <= 4;
            effect = modelled ? kModelBounces[model] : 13;
        }
    }
    const D3DXVECTOR3 down(0.0f, 0.0f, -1.0f);
    m_manager->PlayEffect(effect, 1.0f, &point, &down, nullptr);
    if (first && (hard || dragon))
    {
        PlaySound(hard ? 7 : 295);
        if (m_manager != nullptr)
            m_manager->ShakeCamera(0.1f, 0.4f);
        // A dragon landing plays only its own sound; a smash goes on to the court's bounce sound
        // as well.
        if (dragon)
            return;
    }
    switch (GetStageNumber())
    {
    case 0:
    case 1:
    case 6:
    case 7:
        PlaySound(125);
        break;
    case 2:
        PlaySound(126);
        break;
    case 3:
        PlaySound(124);
        break;
    default:
        break;
    }
}

void CTennisBall::PlayTunnelEffects(int k, const D3DXVECTOR3& oldPosition, const D3DXVECTOR3& newPosition)
{
    if (k != 0 || m_flight.GetSegment(0).m_shotType != kShotUnder || m_manager == nullptr)
        return;
    const bool diving = oldPosition.y > 0.0f && newPosition.y < 0.0f;
    const bool rising = oldPosition.y < 0.0f && newPosition.y > 0.0f;
    if (!diving && !rising)
        return;
    const bool snow = GetStageNumber() == kSnowCourt;
    const int effect = diving ? (snow ? 44 : 42) : (snow ? 45 : 43);
    const D3DXVECTOR3 at(newPosition.x, 0.1f, newPosition.z);
    const D3DXVECTOR3 down(0.0f, 0.0f, -1.0f);
    m_manager->PlayEffect(effect, 1.0f, &at, &down, nullptr);
    PlaySound(diving ? 296 : 297);
}

void CTennisBall::Render()
{
    DrawAtPosition(false);
}

void CTennisBall::RenderUntextured()
{
    DrawAtPosition(true);
}

void CTennisBall::DrawAtPosition(bool untextured)
{
    if (!m_visible || m_position.y <= 0.0f || m_model == nullptr)
        return;
    // Just the translation is written; the constructor set the rest of the matrix to identity.
    m_world._41 = m_position.x;
    m_world._42 = m_position.y;
    m_world._43 = m_position.z;
    m_model->SetWorldMatrix(&m_world);
    if (untextured)
        m_model->RenderUntextured();
    else
        m_model->Render();
}

void CTennisBall::RenderTrails()
{
    if (!m_visible || m_position.y <= 0.0f)
        return;
    for (IKepEffTrailObj* trail : m_trails)
    {
        if (trail != nullptr)
            trail->Render(m_trailTexture);
    }
}

// Prepares the ball for the next point by clearing the rally's counters and reporting the new
// values, so the AI does not go on with those of the last rally. A last hitter team of -1 lets
// either team make the next shot, as PassesFilters compares against it. The ball's position is
// left alone; SetPosition moves it.
void CTennisBall::Reset()
{
    CLogManager::GetInstance()->WriteLog(IsSessionHost() ? L"+++++\n" : L"-----\n");
    m_segmentParameter = 0.0f;
    m_lastHitterTeam = -1;
    m_inPlay = false;
    m_bounceCount = 0;
    m_bouncesSinceReset = 0;
    m_shotCount = 0;
    SendBallReport(28, 0);
    SendBallReport(36, m_lastHitterTeam);
    SendBallReport(37, m_bounceCount);
    SendBallReport(34, m_shotCount);
    m_judgingArmed = true;
    m_receiverCheckArmed = true;
    m_landingCheckArmed = true;
    // Otherwise the first shot of the next point would pass the old flight's effect on to its
    // shooter in ApplyShot.
    m_flight.ClearUnstableEffect();
    SetTrailsActive(false);
    m_idleTime = 0.0f;
}

void CTennisBall::SetInPlay(bool inPlay)
{
    m_inPlay = inPlay;
    SendBallReport(28, inPlay ? 1 : 0);
}

// The trails are switched off because a placed ball jumps, and a live trail would be drawn from
// the old place to the new one.
void CTennisBall::SetPosition(const D3DXVECTOR3& position)
{
    m_position = position;
    SendPointReport(29, m_position);
    SetTrailsActive(false);
    m_visible = true;
}

D3DXVECTOR3 CTennisBall::GetSegmentEnd(int n) const
{
    return m_flight.GetCurve(n)[3];
}

float CTennisBall::GetSegmentAccel(int n) const
{
    return m_flight.GetAccel(n);
}

// The segment being flown has a current speed that changes on the way; another segment is
// described by the speed it starts with.
float CTennisBall::GetSegmentSpeed(int n) const
{
    return n == GetSegmentIndex() ? m_flight.GetCurrentSpeed(n) : m_flight.GetStartSpeed(n);
}

void CTennisBall::GetBouncePoint(uint8_t* flag, D3DXVECTOR3* point) const
{
    if (flag != nullptr)
        *flag = m_lobMarker ? 1 : 0;
    if (point != nullptr)
        *point = m_lobMarkerPoint;
}

void CTennisBall::GetDirection(D3DXVECTOR3* out) const
{
    if (out != nullptr)
        *out = GetFlightDirection();
}

D3DXVECTOR3 CTennisBall::GetFlightDirection() const
{
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &m_flight.GetSegment(GetSegmentIndex()).m_displacement);
    return out;
}

// On a curve with four control points the last two give its direction at the end, so this is the
// course over the ground at the first landing.
D3DXVECTOR3 CTennisBall::GetLandingDirection() const
{
    const D3DXVECTOR3* curve = m_flight.GetCurve(0);
    return Horizontal(curve[3] - curve[2]);
}

// A negative dot product means the ball flies against the facing: direction (0, 0, 1) with facing
// (0, 0, -1) gives -1 and is true, while a ball passing exactly sideways gives 0 and is false.
bool CTennisBall::IsHeadingToSide(const D3DXVECTOR3& facing) const
{
    const D3DXVECTOR3 direction = GetFlightDirection();
    return D3DXVec3Dot(&direction, &facing) < 0.0f;
}

// After the second bounce the ball can no longer be returned, whichever way it flies.
bool CTennisBall::CanBeReturned(const CTennisPlayer*, const D3DXVECTOR3& facing) const
{
    return m_inPlay && m_bounceCount < 2 && IsHeadingToSide(facing);
}

// Adds up the times for the first two segments, each for its share of the way to z. A share of
// 0.01 or less is skipped, so the result is 0 when neither segment has any way left to go.
float CTennisBall::GetTimeToArrive(float z) const
{
    float seconds = 0.0f;
    for (int n = 0; n < 2; ++n)
    {
        const float length = PathLengthToZ(n, z);
        if (length <= 0.01f)
            continue;
        seconds += CBallFlight::TimeToCover(GetSegmentSpeed(n), GetSegmentAccel(n), length);
    }
    return std::fabs(seconds);
}

CTennisPlayer* CTennisBall::FindPlayer(int32_t id) const
{
    return m_manager != nullptr ? m_manager->FindPlayerById(id) : nullptr;
}

void CTennisBall::PlaySound(int index) const
{
    IMatchSound* sound = GetMatchSound();
    if (sound != nullptr)
        sound->PlayEffectSound(index, false);
}

int CTennisBall::GetStageNumber() const
{
    // The room's court is the stage the match loaded.
    return g_clientContext.GetCourt();
}
