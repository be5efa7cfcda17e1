/*
 * Carries a player's state between clients and sends its requests to the server. QueueStateEvent
 * samples position, velocity and motion at intervals, and GetSendPacket writes the queued events
 * out one at a time. On the other side ReceivePacket stores what arrives in m_otherEvents, and
 * ReplayRemoteState takes the state events from there, steers the player towards a predicted chase
 * point and replays the reported motion. Both queues own their events through raw pointers, so
 * whoever removes an event deletes it. The remaining methods send small packets to the server or
 * the peers and take in new stats.
 */
#include "client/Tennis/players/CTennisPlayer.h"

#include "client/Tennis/ai/TennisAIBase.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/AIManager.h"
#include "client/Tennis/tables/CShotRecord.h"
#include "client/Tennis/tables/MatchEvents.h"
#include "client/actors/CPlayerResTable.h"
#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/net/sockets/CUDPConnector.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

#include <cmath>
#include <initializer_list>
#include <memory>

namespace
{

const float kStateIntervalMs = 64.0f;
// Reports are spaced 1.2 times wider over the relay than over the direct link.
const float kRelayStateIntervalMs = 76.8f;
// How many times an unchanged state is sent again over the relay before it falls silent.
const int kMaxRepeats = 3;
// Motion ids from the network must lie below this as well as below the model's own animation
// count.
const int kMotionCount = 127;
// From this distance on, a remote player is set down at the reported position instead of being
// steered there.
const float kJumpDistance = 30.0f;
const float kStatsReportSeconds = 10.0f;
// Motions 0 to 8 are treated as running, and their direction is chosen locally.
const int kRunMotionLast = 8;
const int kServeShotMotion = 20;
const int kFailSwingUp = 23;
const int kFailSwingFront = 102;
const int kCastingReady = 114;

float Length(const D3DXVECTOR3& vector)
{
    return std::sqrt(vector.x * vector.x + vector.y * vector.y + vector.z * vector.z);
}

// The unit vector, or zero for a zero vector (no NaN reaches the chase).
D3DXVECTOR3 Unit(const D3DXVECTOR3& vector)
{
    const float length = Length(vector);
    return length > 0.0f ? vector / length : D3DXVECTOR3(0, 0, 0);
}

// value x 100 cut toward zero and kept in 16 bits: 327.68 wraps to -32768. The product is taken
// in single precision, as the sender's position is held.
int16_t WrapHundredths(float value)
{
    const float scaled = std::trunc(value * 100.0f);
    // Infinity and NaN have no integer value to wrap, so they are sent as 0.
    if (!std::isfinite(scaled))
        return 0;
    // Reduced in double before the integer cast, since casting a float beyond the int32 range is
    // undefined. A coordinate of 400 becomes 40000 and leaves as -25536.
    const double wrapped = std::fmod(static_cast<double>(scaled), 65536.0);
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(wrapped) & 0xFFFF));
}

// The players' 3001 traces: the first and every 16th of each kind, about one a second a player.
const uint32_t kStateTraceEvery = 16;

bool TracesState(uint32_t count)
{
    // The counters are raised before the test, so the counts traced are 1, 17, 33 and so on.
    return count % kStateTraceEvery == 1;
}

// This client's average ping to the host, halved; 0 on the host, without a session and while no
// ping has been answered.
int32_t OwnHalfPing()
{
    CGameNet* session = GetGameNet();
    if (session == nullptr || session->IsHost())
        return 0;
    const int32_t ping = session->GetUDPConnector()->GetPingTime(session->GetHostPeerId());
    if (ping < 0 || ping >= CUDPConnector::kUnknownPingTime)
        return 0;
    // Unlike HalfPingByte this is not capped at 127, because it is used as a full integer and
    // never sent as a byte.
    return ping / 2;
}

bool RelayConnected()
{
    const CGameNet* relay = GetRelayNet();
    return relay != nullptr && relay->IsConnected();
}

// A request to the server goes out on the main session only in its modes 0 and 2.
bool SendToServer(CSendPacket* packet)
{
    IMainSession* session = GetMainSession();
    if (session == nullptr)
        return false;
    // In another mode the packet is dropped and the caller gets false; nothing is queued for
    // later.
    const int mode = session->GetSessionMode();
    if (mode != 0 && mode != 2)
        return false;
    return session->SendTCP(packet);
}

}

// A ping of 90 gives 45 and a ping of 300 is held at 127. A negative or unknown ping is sent as 0.
uint8_t CTennisPlayer::HalfPingByte(int32_t pingMs)
{
    if (pingMs < 0 || pingMs >= CUDPConnector::kUnknownPingTime)
        return 0;
    // Read back as a signed byte: a half ping above 127 would turn into a negative latency.
    const int32_t half = pingMs / 2;
    return static_cast<uint8_t>(half > 127 ? 127 : half);
}

// Puts the reported position and both chase points on the player's own position and clears the
// velocity history, so the next chase starts from rest with no distance to cover and no old
// prediction.
void CTennisPlayer::ResetChase()
{
    m_reportedPosition = m_chasePoint = m_previousChasePoint = m_position;
    for (D3DXVECTOR3& velocity : m_reportedVelocity)
        velocity = D3DXVECTOR3(0, 0, 0);
    for (D3DXVECTOR3& velocity : m_predictedVelocity)
        velocity = D3DXVECTOR3(0, 0, 0);
    m_chaseSpeed = m_chaseAcceleration = 0.0f;
}

// Writes at most one event per call, from the front of the queue, and returns false when the queue
// is empty. The reliable flag is only ever set to true here, for actions, so the caller must clear
// it beforehand.
bool CTennisPlayer::GetSendPacket(CSendPacket* packet, bool* reliable)
{
    if (m_sendEvents.empty())
        return false;
    CNetEvent* event = m_sendEvents.front();
    const uint8_t netId = static_cast<uint8_t>(m_netId);
    if (event->m_type == kPlayerStateEvent)
    {
        CGameNet* session = GetGameNet();
        const bool host = session == nullptr || session->IsHost();
        // The host sends 0, as does a client without a session. Others send half their ping to the
        // host, so the receiver can add its own half.
        const int32_t ping = host ? 0 : session->GetUDPConnector()->GetPingTime(session->GetHostPeerId());
        const CPlayerStateEvent* state = static_cast<const CPlayerStateEvent*>(event);
        state->Write(packet, netId, HalfPingByte(ping));
        if (TracesState(++m_statesSent))
            KepTraceA("player %d: 3001 sent %u at %.2f %.2f motion %u\n", m_netId, m_statesSent,
                      UnpackHundredths(state->m_x), UnpackHundredths(state->m_z), state->m_motionId);
    }
    else if (event->m_type == kPlayerActionEvent)
    {
        static_cast<const CPlayerActionEvent*>(event)->Write(packet, netId);
        *reliable = true;
    }
    else
    {
        return false;
    }
    // Deleted only after the packet has been written, because state and action are views of this
    // same object.
    delete event;
    m_sendEvents.pop_front();
    return true;
}

// Returns true only when the packet was read in full and queued. Nothing is applied here; state
// events wait for ReplayRemoteState.
bool CTennisPlayer::ReceivePacket(CReceivePacket* packet)
{
    const int16_t command = packet->GetCommand();
    if (command != GameProtocol::kRemoteObject && command != GameProtocol::kNetObjectEvent)
        return false;
    // What this client simulates it sends; a copy coming back would pile up unreplayed.
    const bool aiDrives = m_ai != nullptr && m_ai->IsEnabled();
    if (m_controlType == kLocal || (m_controlType == kPartner && aiDrives))
        return false;
    // Holds the event while it is being read, so a short or bad packet frees it on the early
    // return.
    std::unique_ptr<CNetEvent> event;
    if (command == GameProtocol::kRemoteObject)
    {
        std::unique_ptr<CPlayerStateEvent> state(new CPlayerStateEvent);
        if (!state->Read(packet))
            return false;
        if (TracesState(++m_statesTaken))
            KepTraceA("player %d: 3001 taken %u at %.2f %.2f motion %u\n", m_netId, m_statesTaken,
                      UnpackHundredths(state->m_x), UnpackHundredths(state->m_z), state->m_motionId);
        event = std::move(state);
    }
    else
    {
        std::unique_ptr<CPlayerActionEvent> action(new CPlayerActionEvent);
        if (!action->Read(packet))
            return false;
        event = std::move(action);
    }
    // Ownership passes to the queue here. ReplayRemoteState deletes state events and
    // DropActionEvents deletes action events.
    m_otherEvents.push_back(event.release());
    return true;
}

// State events stay in the queue in their order. The iterator advances either by hand or through
// the result of erase, never both, so no event is skipped.
void CTennisPlayer::DropActionEvents()
{
    for (auto it = m_otherEvents.begin(); it != m_otherEvents.end();)
    {
        if ((*it)->m_type != kPlayerActionEvent)
        {
            ++it;
            continue;
        }
        delete *it;
        it = m_otherEvents.erase(it);
    }
}

void CTennisPlayer::QueueStateEvent()
{
    if (IsObserver())
        return;
    const bool relay = RelayConnected();
    const float interval = relay ? kRelayStateIntervalMs : kStateIntervalMs;
    const IMatch* match = m_match;
    IKepEngine* engine = match != nullptr ? match->GetEngine() : nullptr;
    // Without an engine no time is added, so the interval never fills and nothing is queued.
    m_stateSendTime += engine != nullptr ? engine->GetFrameTime() : 0.0f;
    if (m_stateSendTime < interval)
        return;
    // Restarts from zero instead of carrying the excess over. With frames of 16 ms a direct report
    // goes out every 4th frame (64 ms) and a relay report every 5th (80 ms).
    m_stateSendTime = 0.0f;
    // Held in the form in which they are sent, so a move too small to change a hundredth counts as
    // no change. A motion of -1 becomes 255, which the receiver ignores.
    const int16_t values[5] = { WrapHundredths(m_position.x), WrapHundredths(m_position.z),
                                WrapHundredths(m_velocity.x), WrapHundredths(m_velocity.z),
                                static_cast<int16_t>(m_requestedMotion & 0xFF) };
    if (relay)
    {
        bool same = true;
        for (int index = 0; index < 5; ++index)
            same = same && values[index] == m_lastSentState[index];
        // A new state is sent with the count at 0 and again at 1, 2 and 3, four times in all.
        // After that the relay stays quiet until one of the five values changes.
        m_repeatCount = same ? m_repeatCount + 1 : 0;
        if (m_repeatCount > kMaxRepeats)
            return;
    }
    // Also stored on the direct link, so a later switch to the relay compares against the state
    // sent last.
    for (int index = 0; index < 5; ++index)
        m_lastSentState[index] = values[index];
    CPlayerStateEvent* state = new CPlayerStateEvent;
    state->m_x = values[0];
    state->m_z = values[1];
    state->m_velocityX = values[2];
    state->m_velocityZ = values[3];
    state->m_motionId = static_cast<uint8_t>(values[4]);
    m_sendEvents.push_back(state);
}

// Handles one frame of a remote player in three steps: take the waiting reports, move towards the
// chase point, then replay the last valid motion.
void CTennisPlayer::ReplayRemoteState(float elapsedMs)
{
    // Stands in when no report arrives this frame: the low byte of the last total latency divided
    // by four, so 100 gives 25. A report replaces it below.
    int8_t latency = static_cast<int8_t>(static_cast<uint8_t>(m_latency & 0xFF) >> 2);
    int32_t lastMotion = -1;
    int32_t count = 0;
    int animations = 0;
    if (m_modelObject != nullptr)
        m_modelObject->GetAnimationCount(&animations);
    for (auto it = m_otherEvents.begin(); it != m_otherEvents.end();)
    {
        // While movement is locked the reports stay queued and are taken once the lock ends.
        // Action events are passed over in either case.
        if ((*it)->m_type != kPlayerStateEvent || m_movementLocked)
        {
            ++it;
            continue;
        }
        const CPlayerStateEvent* state = static_cast<const CPlayerStateEvent*>(*it);
        // Each report overwrites the one before it, so position, velocity and latency come from
        // the newest, while count tells the chase that there was at least one.
        latency = static_cast<int8_t>(state->m_halfPing);
        ++count;
        // Height is not sent; a reported position lies on the ground plane.
        m_reportedPosition = D3DXVECTOR3(UnpackHundredths(state->m_x), 0.0f, UnpackHundredths(state->m_z));
        m_reportedVelocity[0] =
            D3DXVECTOR3(UnpackHundredths(state->m_velocityX), 0.0f, UnpackHundredths(state->m_velocityZ));
        // 255 is "none"; an id past the table or the model's animations keeps the motion.
        if (state->m_motionId < kMotionCount && state->m_motionId < animations)
            lastMotion = state->m_motionId;
        delete *it;
        it = m_otherEvents.erase(it);
    }
    // Checked after the loop, so a frozen player still uses up its reports and does not replay a
    // backlog when released.
    if (m_frozen)
        return;
    m_hitPlanner.PollSwingMotion();
    D3DXVECTOR3 displacement(0, 0, 0);
    UpdateRemoteChase(elapsedMs, latency, count, &displacement);
    // Without a collision body the computed step is not applied; only the jump inside
    // UpdateRemoteChase can then move the player.
    if (m_collisionBody != nullptr)
    {
        MoveWithCollision(&displacement);
        m_displacement = displacement;
        ClampToOwnHalf();
    }
    // One frame may take several reports, so an exact match on the count could be stepped over.
    // Rounding up by 16 catches the crossing: going from 15 to 18 changes the result from 1 to 2
    // because report 17 lies between.
    const uint32_t replayedBefore = m_statesReplayed;
    m_statesReplayed += static_cast<uint32_t>(count);
    // Traced when this frame's reports hold the first or a 16th after it.
    if ((m_statesReplayed + kStateTraceEvery - 1) / kStateTraceEvery !=
        (replayedBefore + kStateTraceEvery - 1) / kStateTraceEvery)
        KepTraceA("player %d: remote at %.2f %.2f after %u reports\n", m_netId, m_position.x, m_position.z,
                  m_statesReplayed);
    ReplayRemoteMotion(lastMotion);
}

void CTennisPlayer::ReplayRemoteMotion(int32_t motion)
{
    if (motion == -1)
        return;
    // Recorded even while a one-shot is playing. When that ends, UpdateModel finds the request
    // differing from the current motion and starts it.
    m_requestedMotion = motion;
    if (m_oneShot || motion == m_currentMotion || m_modelObject == nullptr)
        return;
    const bool run = motion >= 0 && motion <= kRunMotionLast;
    // The reported run direction is only a fallback: this client's copy may stand elsewhere, so
    // the motion is fitted to the way it has to go.
    const int32_t chosen = run ? ChooseRunDirection(motion) : motion;
    if (chosen == m_currentMotion)
        return;
    const int32_t before = m_currentMotion;
    m_currentMotion = chosen;
    if (!run)
    {
        m_modelObject->PlayAnimation(chosen, 0.0f, 80);
        // The casting stance has no counterpart on a transformation model: it idles.
        PlayTransformationMotion(chosen == kCastingReady ? 0 : chosen, 0.0f, 80);
    }
    else
    {
        StopShotStreak();
        const int model = GetModel();
        const float lead = model == 0 ? 0.0555556f : (model >= 1 && model <= 4 ? 0.05f : 0.0f);
        const unsigned blend = before == kFailSwingFront || before == kFailSwingUp ? 100 : 80;
        // Starting from the current position plus a small lead keeps the stride going when the run
        // direction changes. At position 0.5, models 1 to 4 continue from 0.55.
        const float start = GetMotionPosition() + lead;
        m_modelObject->PlayAnimation(chosen, start, blend);
        PlayTransformationMotion(chosen, start, blend);
    }
    if (chosen == kFailSwingFront || chosen == kFailSwingUp)
    {
        const CTennisBall* ball = FindNearestBall(nullptr);
        // A failed swing replays as a dive towards the nearest ball, aimed at the ground below it.
        // With no ball the motion plays without a dive.
        if (ball != nullptr)
        {
            D3DXVECTOR3 ground = ball->GetPosition();
            ground.y = 0.0f;
            StartDive(ground);
        }
    }
    bool looped = true;
    m_modelObject->IsAnimationLooped(&looped);
    if (!looped)
    {
        PlayMotionVoice(chosen, false);
        // Keeps later reports from cutting the motion short until UpdateModel sees it finish.
        m_oneShot = true;
    }
}

int32_t CTennisPlayer::ChooseRunDirection(int32_t motion) const
{
    const D3DXVECTOR3 toChase(m_chasePoint.x - m_position.x, 0.0f, m_chasePoint.z - m_position.z);
    const float length = Length(toChase);
    // Exactly on the chase point there is nowhere to run, so motion 0 is chosen. Below 0.01 the
    // offset is too short to give a useful direction and the reported motion stands.
    if (length == 0.0f)
        return 0;
    if (length < 0.01f)
        return motion;
    D3DXMATRIX inverse;
    if (D3DXMatrixInverse(&inverse, nullptr, &m_world) == nullptr)
        return motion;
    const D3DXVECTOR3 unit = toChase / length;
    D3DXVECTOR3 own;
    // Transformed as a normal, so only the rotation of the inverse world matrix applies and the
    // player's position does not disturb the direction.
    D3DXVec3TransformNormal(&own, &unit, &inverse);
    return NearestRunMotion(own, motion);
}

// Predicts where the player should be by now, then finds the step that leads there within the
// speed limit. The displacement is only returned, for the caller to apply with collision; a jump
// is the exception and sets the position directly.
void CTennisPlayer::UpdateRemoteChase(float elapsedMs, int8_t latency, int32_t count, D3DXVECTOR3* displacement)
{
    *displacement = D3DXVECTOR3(0, 0, 0);
    if (m_movementLocked)
        return;
    if (Length(m_reportedPosition - m_position) >= kJumpDistance)
    {
        SetPosition(m_reportedPosition);
        return;
    }
    // A paused frame moves nothing: the step divides by the frame time.
    if (!(elapsedMs > 0.0f))
        return;
    const float t = elapsedMs / 1000.0f;
    const int32_t totalLatency = OwnHalfPing() + latency;
    const float speed = GetMoveSpeed();
    const float acceleration = GetAcceleration();
    D3DXVECTOR3 chase;
    D3DXVECTOR3 predicted;
    if (count > 0)
    {
        // The direction in which the velocity changed between the last two reports, at the
        // player's full acceleration. Equal velocities give zero.
        const D3DXVECTOR3 change = Unit(m_reportedVelocity[0] - m_reportedVelocity[1]) * acceleration;
        // A tenth of the latency plus frame time, in seconds: 84 ms and 16 ms give a lead of 0.01.
        const float lead = (static_cast<float>(totalLatency) + elapsedMs) * 0.1f * 0.001f;
        predicted = m_reportedVelocity[0] + change * lead;
        // If the predicted speed reaches the player's move speed, the point advances at exactly
        // that speed along the reported velocity instead of accelerating further.
        if (speed > Length(predicted))
            chase = m_reportedPosition + m_reportedVelocity[0] * lead + change * (t * t / 2.0f);
        else
            chase = m_reportedPosition + Unit(m_reportedVelocity[0]) * speed * lead;
        // Shifted only when a report arrives, so frames without one can still compare the last two
        // reported velocities.
        m_reportedVelocity[2] = m_reportedVelocity[1];
        m_reportedVelocity[1] = m_reportedVelocity[0];
    }
    else
    {
        // With no new report the prediction feeds on itself: it continues from the previous chase
        // point and predicted velocity by one frame.
        const D3DXVECTOR3 change = Unit(m_reportedVelocity[1] - m_reportedVelocity[2]) * acceleration;
        predicted = m_predictedVelocity[0] + change * t;
        if (speed > Length(predicted))
            chase = m_previousChasePoint + m_predictedVelocity[0] * t + change * (t * t / 2.0f);
        else
            chase = m_previousChasePoint + Unit(m_predictedVelocity[0]) * speed * t;
    }
    m_predictedVelocity[1] = m_predictedVelocity[0];
    m_predictedVelocity[0] = predicted;
    m_chasePoint = m_previousChasePoint = chase;

    const D3DXVECTOR3 toChase(chase.x - m_position.x, 0.0f, chase.z - m_position.z);
    const float distance = Length(toChase);
    const float startSpeed = m_chaseSpeed;
    // Solves distance = v * t + a * t * t / 2 for a. With t 0.1, distance 3 and v 10 the result is
    // 400, which would end the frame at speed 50.
    float chaseAcceleration = 2.0f * (distance - startSpeed * t) / (t * t);
    // Up to 10 percent above move speed is allowed for catching up. With a move speed of 40 the
    // limit is 44, so the example's acceleration drops to 340 and the step to 2.7, short of the
    // full 3.
    if (chaseAcceleration * t + startSpeed > 1.1f * speed)
        chaseAcceleration = (1.1f * speed - startSpeed) / t;
    const float step = startSpeed * t + chaseAcceleration * t * t / 2.0f;
    *displacement = Unit(toChase) * step;
    Report(13, 7, &m_position);
    m_latency = totalLatency;
    // The average speed over the frame, 27 in the example above, not the 44 reached at its end.
    m_chaseSpeed = step / t;
    m_chaseAcceleration = chaseAcceleration;
}

// Plays the ring once per charged serve of a remote player. The flag drops as soon as the serve
// motion ends or the charge no longer exceeds 1, which arms it for the next serve.
void CTennisPlayer::UpdateServeRing()
{
    if (m_controlType != kRemote)
        return;
    IMatch* match = m_match;
    const CTennisBall* ball = match != nullptr ? match->GetBall(0) : nullptr;
    const bool charged =
        ball != nullptr && GetModelMotion(m_modelObject) == kServeShotMotion && ball->GetLastShot().m_chargeLevel > 1;
    if (!charged)
    {
        m_serveEffectShown = false;
        return;
    }
    if (m_serveEffectShown)
        return;
    m_serveEffectShown = true;
    const D3DXVECTOR3 at(m_position.x, 0.5f, m_position.z);
    const D3DXVECTOR3 facing(0, 0, 1);
    // The match cannot be null here, because charged is true only when a ball was obtained from
    // it.
    match->PlayEffect(22, 1.0f, &at, &facing, nullptr);
}

// The packet has no contents and only the local player sends it, but the planner counts the shot
// for each control type.
void CTennisPlayer::SendShotReport()
{
    if (m_controlType == kLocal)
    {
        CSendPacket packet(GameProtocol::kShotReport);
        SendToServer(&packet);
    }
    m_hitPlanner.CountShot();
}

bool CTennisPlayer::SendSkillCast(uint8_t caster, uint8_t target, uint8_t skill, uint8_t random, float x, float y,
                                  float z, int32_t item)
{
    // Local game types need no server: the cast goes straight to the match's battle skills,
    // without the item, and counts as sent.
    if (IMatch::IsLocalGameType(IMatch::GetGameType()))
    {
        if (m_match != nullptr)
            m_match->GetBattleSkills()->OnCastSkill(caster, target, skill, random, x, y, z);
        return true;
    }
    // The fields go out in a fixed order: four bytes, three floats, then the item. The reader
    // depends on it, so a new field changes the protocol.
    CSendPacket packet(GameProtocol::kSkillCast);
    for (uint8_t byte : { caster, target, skill, random })
        packet.AddByte(byte);
    for (float coordinate : { x, y, z })
        packet.AddData(&coordinate, sizeof coordinate);
    packet.AddInt(item);
    return SendToServer(&packet);
}

// Goes to the peers and not to the server, with the net id telling them which player is meant.
// Players other than the local one send nothing.
void CTennisPlayer::SendConditionRequest(uint8_t value)
{
    CGameNet* session = GetGameNet();
    if (m_controlType != kLocal || session == nullptr)
        return;
    CSendPacket packet(GameProtocol::kStruggleDirection);
    packet.AddInt(m_netId);
    packet.AddByte(value);
    session->SendToPeers(&packet, true);
}

void CTennisPlayer::SendItemPickup()
{
    CSendPacket packet(GameProtocol::kItemPickup);
    SendToServer(&packet);
}

// Also sent to the peers, but with no check of the control type, so the caller decides for whom it
// is sent.
void CTennisPlayer::SendStruggleFree()
{
    CGameNet* session = GetGameNet();
    if (session == nullptr)
        return;
    CSendPacket packet(GameProtocol::kStruggleFree);
    packet.AddInt(m_netId);
    session->SendToPeers(&packet, true);
}

// For a partner, hitPoints is already the maximum and the bonus arguments are not used. For other
// players base and bonus are kept apart and the maximum is their sum: 200 and 30 give 230.
void CTennisPlayer::OnStatsPacket(int16_t hitPoints, const uint8_t stats[4], int16_t hitPointBonus,
                                  const uint8_t bonusStats[4])
{
    if (m_controlType == kPartner)
    {
        m_petInfo.m_hp = hitPoints;
        m_maxHitPoints = hitPoints;
        for (int stat = 0; stat < 4; ++stat)
            m_petInfo.m_stats[stat] = stats[stat];
    }
    else
    {
        m_partsStats.m_addHP = hitPointBonus;
        m_charInfo.m_hp = hitPoints;
        m_maxHitPoints = hitPoints + hitPointBonus;
        for (int stat = 0; stat < 4; ++stat)
        {
            m_charInfo.m_stats[stat] = stats[stat];
            m_partsStats.m_stats[stat] = bonusStats[stat];
        }
    }
    // The packet brings no values for these bonuses, so they are cleared before RecalcStats;
    // otherwise old ones would enter the new totals.
    m_partsStats.m_smashSpeed = m_partsStats.m_serveSpeed = m_partsStats.m_lobSpeed = 0;
    m_partsStats.m_chargeshotSpeed = m_partsStats.m_moveSpeed = m_partsStats.m_ballSpin = 0;
    RecalcStats();
}

// Called from UpdateModel, so time counts only while the player has a model. Outside the play
// phase the timer stands still and later resumes where it stopped.
void CTennisPlayer::UpdateStatsReport(float elapsedMs)
{
    const IMatch* match = m_match;
    if (match == nullptr || match->GetLocalPlayer() != this || match->GetPhase() != IMatch::kPhasePlay)
        return;
    m_statsReportTime += elapsedMs / 1000.0f;
    if (m_statsReportTime < kStatsReportSeconds)
        return;
    m_statsReportTime = 0.0f;
    SendStatsReport();
}

// Sends the maximum hit points as a short and then the four capped base stats as one byte each, in
// index order.
void CTennisPlayer::SendStatsReport()
{
    CSendPacket packet(GameProtocol::kStatsReport);
    packet.AddShort(static_cast<int16_t>(GetMaxHitPoints()));
    for (int stat = 0; stat < 4; ++stat)
        packet.AddByte(static_cast<uint8_t>(GetBaseStatCapped(stat)));
    SendToServer(&packet);
}
