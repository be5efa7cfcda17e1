/*
 * Simulates one fish of the local server as a state machine, and sends an answer whenever the fish
 * sets off, dashes, is bitten or is caught. Update takes over the state requested in m_nextState,
 * then runs that state's handler, which steps through m_subState starting from -1. Handlers set a
 * target and a speed and let Move carry the fish there through aiming, turning, swimming and
 * gliding. The bait drives the fish from outside through NoticeBait, ReleaseFromBait, SendBitten
 * and SendCaptured, which request a state for the next Update.
 */
#include "client/MapMgr/minigame/server/ServerFish.h"

#include "client/MapMgr/minigame/MiniGameMath.h"
#include "client/MapMgr/minigame/MiniGamePackets.h"
#include "client/MapMgr/minigame/server/FakeServer.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"

#include <algorithm>
#include <cmath>

namespace
{

// Cosine of the angle between heading and travel at which a turn counts as done, about 8 degrees.
const float kFacing = 0.99f;
const float kStopSpeed = 0.1f;
const float kDashDelay = 1.0f;
const float kCapturedLife = 4.0f;

float HorizontalDistance(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Fixes the direction of travel once for the whole move; a target changed later has no effect on
// it until the phase is set back to kAim.
void Aim(FishMotion* motion)
{
    const float dx = motion->target.x - motion->position.x;
    const float dz = motion->target.z - motion->position.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // A fish already at its target keeps facing where it was heading, so it does not turn forever.
    if (length > 0.0f)
        motion->travel = D3DXVECTOR3(dx / length, 0.0f, dz / length);
    else
        motion->travel = D3DXVECTOR3(motion->heading.x, 0.0f, motion->heading.z);
    motion->movePhase = FishMotion::kTurn;
}

void Turn(FishMotion* motion, float seconds, bool turnOnly, float turnRate)
{
    D3DXVECTOR3& heading = motion->heading;
    const D3DXVECTOR3& travel = motion->travel;
    float facing = heading.x * travel.x + heading.y * travel.y + heading.z * travel.z;
    // Negated so that a NaN also ends the turn and doesn't hold the fish in this phase.
    if (!(facing < kFacing))
    {
        motion->movePhase = turnOnly ? FishMotion::kArrived : FishMotion::kSwim;
        return;
    }
    // Rounding can push the dot product slightly past 1 or -1, where acos would return NaN.
    facing = std::min(1.0f, std::max(-1.0f, facing));
    const float step = seconds * turnRate;
    // When the rest of the angle fits into this step, the heading snaps to the travel direction,
    // as a full step would overshoot. The phase changes on the next call.
    if (std::acos(facing) <= step)
    {
        heading = travel;
    }
    else
    {
        // The vertical part of the cross product tells the side: heading (0, 0, 1) and travel (1,
        // 0, 0) give 1, so the turn is by +step.
        const float side = heading.z * travel.x - travel.z * heading.x;
        // Exactly behind: either way round, by the parity of the draw.
        const bool left = side > 0.0f || (side == 0.0f && std::rand() % 2 == 0);
        TurnAboutVertical(&heading.x, &heading.z, left ? step : -step);
    }
    // Brings the heading back to unit length, since the facing test reads the dot product as a
    // cosine.
    const float length = std::sqrt(heading.x * heading.x + heading.y * heading.y + heading.z * heading.z);
    if (length > 0.0f)
        heading = D3DXVECTOR3(heading.x / length, heading.y / length, heading.z / length);
}

void Swim(FishMotion* motion, float seconds)
{
    const float stride = seconds * motion->speed;
    const D3DXVECTOR3 next(motion->position.x + stride * motion->travel.x, motion->spawnPoint.y,
                           motion->position.z + stride * motion->travel.z);
    // As long as the target is farther away than this stride, the fish takes the full stride;
    // otherwise it is put on the target, so a long frame can't carry it past.
    if (HorizontalDistance(motion->position, motion->target) > HorizontalDistance(motion->position, next))
    {
        motion->position = next;
        return;
    }
    // An attack point's height was never set: the fish stays at its swimming height.
    motion->position = D3DXVECTOR3(motion->target.x, motion->spawnPoint.y, motion->target.z);
    // Twice the speed per second stops the fish in about half a second: at speed 2 it loses 4 per
    // second and coasts roughly 0.5 beyond the target.
    motion->deceleration = 2.0f * motion->speed;
    motion->movePhase = FishMotion::kGlide;
}

void Glide(FishMotion* motion, float seconds)
{
    motion->speed -= seconds * motion->deceleration;
    if (motion->speed < kStopSpeed)
    {
        motion->speed = 0.0f;
        motion->movePhase = FishMotion::kArrived;
        return;
    }
    motion->position.x += seconds * motion->speed * motion->travel.x;
    motion->position.z += seconds * motion->speed * motion->travel.z;
}

}

// Runs one phase per call, so a phase change takes effect on the next one. After arrival it keeps
// returning true until a caller sets the phase back to kAim.
bool ServerFish::Move(FishMotion* motion, float seconds, bool turnOnly, float turnRate)
{
    switch (motion->movePhase)
    {
    case FishMotion::kAim:
        Aim(motion);
        break;
    case FishMotion::kTurn:
        Turn(motion, seconds, turnOnly, turnRate);
        break;
    case FishMotion::kSwim:
        Swim(motion, seconds);
        break;
    case FishMotion::kGlide:
        Glide(motion, seconds);
        break;
    default:
        break;
    }
    return motion->movePhase == FishMotion::kArrived;
}

void ServerFish::Attach(FakeServer* server, int16_t id)
{
    m_server = server;
    m_id = id;
}

// Taken once at spawning, so a setting changed later reaches this fish slot at its next spawn.
void ServerFish::CopySettings()
{
    const FakeServer& server = *m_server;
    m_settings.idleTime = server.SettingFloat(FakeServer::kIdleTime);
    m_settings.idleSpeed1 = server.SettingFloat(FakeServer::kNormalMovementSpeed1);
    m_settings.idleSpeed2 = server.SettingFloat(FakeServer::kNormalMovementSpeed2);
    m_settings.idleProbability1 = server.SettingInt(FakeServer::kMovementProbability1);
    m_settings.idleProbability2 = server.SettingInt(FakeServer::kMovementProbability2);
    m_settings.randomPositionRadius = server.SettingFloat(FakeServer::kRandomPositionRadius);
    m_settings.frightenedRadius = server.SettingFloat(FakeServer::kFishFrightenedRadius);
    m_settings.fishLength = server.SettingFloat(FakeServer::kFishLength);
    m_settings.tooCloseRadius = server.SettingFloat(FakeServer::kBaitTooCloseRadius);
    m_settings.attackRadius = server.SettingFloat(FakeServer::kAttackRadius);
    m_settings.attackSpeed = server.SettingFloat(FakeServer::kAttackMovementSpeed);
    m_settings.scaredSpeed = server.SettingFloat(FakeServer::kScaredMovementSpeed);
    m_settings.disengageSpeed = server.SettingFloat(FakeServer::kDisengageMovementSpeed);
    m_settings.biteAttemptInterval = server.SettingFloat(FakeServer::kBiteAttemptInterval);
    m_settings.biteChance = server.SettingInt(FakeServer::kBiteSuccessProbability);
    m_settings.struggleTime = server.SettingFloat(FakeServer::kStruggleTime);
}

// With all three states inactive, the first Update after a spawn requests kIdleMove and the second
// one enters it.
void ServerFish::ResetMovement()
{
    m_stateTime = 0.0f;
    m_timer = 0.0f;
    m_motion.speed = 0.0f;
    m_motion.deceleration = 0.0f;
    m_motion.movePhase = FishMotion::kAim;
    m_baitIndex = -1;
    m_subState = -1;
    m_previousState = kInactive;
    m_currentState = kInactive;
    m_nextState = kInactive;
}

bool ServerFish::Spawn(int mapIndex, const D3DXVECTOR3& point, float headingAngle)
{
    if (m_server == nullptr)
        return false;
    m_mapIndex = mapIndex;
    m_motion.spawnPoint = point;
    m_motion.position = point;
    // The angle is measured from a heading along negative z.
    m_motion.heading = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    TurnAboutVertical(&m_motion.heading.x, &m_motion.heading.z, headingAngle);
    ResetMovement();
    CopySettings();
    m_active = true;
    return true;
}

// The id and the server are kept, so the slot can spawn again without Attach.
void ServerFish::Disable()
{
    m_active = false;
    m_mapIndex = -1;
    m_motion = FishMotion();
    m_retreatPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_baitPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    ResetMovement();
}

void ServerFish::Update(float seconds)
{
    if (!m_active)
        return;
    m_stateTime += seconds;
    // Requesting the state the fish is already in does not restart it. A real change resets the
    // phase, the timers and the sub-state, so the handler called below in the same frame begins at
    // its first step.
    if (m_nextState != m_currentState)
    {
        m_motion.movePhase = FishMotion::kAim;
        m_stateTime = 0.0f;
        m_subState = -1;
        m_timer = 0.0f;
        m_previousState = m_currentState;
        m_currentState = m_nextState;
    }
    switch (m_currentState)
    {
    case kInactive:
        m_nextState = kIdleMove;
        break;
    case kIdleMove:
        UpdateIdle(seconds);
        break;
    case kFrightened:
        UpdateFrightened(seconds);
        break;
    case kAttacking:
        UpdateAttacking(seconds);
        break;
    case kDisengaging:
        UpdateDisengaging(seconds);
        break;
    case kBiting:
        UpdateWaiting();
        break;
    case kCaptured:
        UpdateWaiting();
        // The client shows the catch before the slot is free again.
        if (m_stateTime > kCapturedLife)
        {
            m_nextState = kTerminated;
            Disable();
        }
        break;
    default:
        break;
    }
}

// Stops the fish once and then holds it. Nothing here ends kBiting: the bait does, by capturing or
// releasing the fish.
void ServerFish::UpdateWaiting()
{
    if (m_subState != -1)
        return;
    m_subState = 0;
    m_motion.speed = 0.0f;
}

void ServerFish::UpdateIdle(float seconds)
{
    switch (m_subState)
    {
    case -1:
        m_motion.speed = 0.0f;
        m_subState = 0;
        m_timer = 0.0f;
        break;
    case 0:
        m_timer += seconds;
        // If StartIdleMove decides against moving, the sub-state stays 0 and the fish waits
        // another full idle time.
        if (!(m_timer > m_settings.idleTime))
            return;
        m_timer = 0.0f;
        StartIdleMove();
        break;
    case 1:
        if (Move(seconds, false, kTurnRate))
            m_subState = -1;
        break;
    default:
        break;
    }
}

void ServerFish::StartIdleMove()
{
    // The sum decides whether the fish moves, and the first value's share of it decides the speed.
    // With 30 and 10, a draw below 40 moves the fish, and a second draw below 75 gives it
    // idleSpeed1.
    const int probability1 = m_settings.idleProbability1;
    const int probability2 = m_settings.idleProbability2;
    if (!(DrawModulo(101) < probability1 + probability2))
        return;
    const int firstShare =
        WholeOf(static_cast<float>(probability1) / static_cast<float>(probability1 + probability2) * 100.0f);
    m_motion.speed = DrawModulo(101) < firstShare ? m_settings.idleSpeed1 : m_settings.idleSpeed2;
    const float radius = m_settings.randomPositionRadius;
    // Offsets come in tenths: a radius of 3 gives a span of 60, where a draw of 0 means -3.0 and
    // one of 59 means 2.9. They are added to the spawn point and not to the current position, so
    // repeated moves don't drift away.
    const int span = WholeOf(radius * 20.0f);
    const float offsetX = static_cast<float>(DrawModulo(span)) / 10.0f - radius;
    const float offsetZ = static_cast<float>(DrawModulo(span)) / 10.0f - radius;
    m_motion.target =
        D3DXVECTOR3(m_motion.spawnPoint.x + offsetX, m_motion.spawnPoint.y, m_motion.spawnPoint.z + offsetZ);
    // Target and speed must be set by now, as the answer carries both.
    SendGoes(kIdleMove);
    // The last move left the phase at kArrived; without this, Move would report arrival at once.
    m_motion.movePhase = FishMotion::kAim;
    m_subState = 1;
}

void ServerFish::UpdateFrightened(float seconds)
{
    if (m_subState == -1)
    {
        // Out along the heading to where the line leaves the frightened circle: the larger root t
        // of |position + t heading - bait| = radius, in the horizontal plane.
        const float hx = m_motion.heading.x;
        const float hz = m_motion.heading.z;
        const float dx = m_motion.position.x - m_baitPosition.x;
        const float dz = m_motion.position.z - m_baitPosition.z;
        // For a fish 1 beyond the bait and heading straight away from it, with a radius of 4: a =
        // 1, b = 2, c = -15, the discriminant is 64 and t = 3, which puts the target 4 from the
        // bait.
        const float a = hx * hx + hz * hz;
        const float b = 2.0f * (dx * hx + dz * hz);
        const float c = dx * dx + dz * dz - m_settings.frightenedRadius * m_settings.frightenedRadius;
        const float discriminant = b * b - 4.0f * a * c;
        // A line that misses the circle (the fish started outside it) has no root: it stays put.
        float t = 0.0f;
        if (a > 0.0f && discriminant >= 0.0f)
            t = (-b + std::sqrt(discriminant)) / (2.0f * a);
        m_motion.target =
            D3DXVECTOR3(m_motion.position.x + t * hx, m_motion.spawnPoint.y, m_motion.position.z + t * hz);
        m_motion.speed = m_settings.scaredSpeed;
        SendGoes(kFrightened);
        m_motion.movePhase = FishMotion::kAim;
        m_subState = 0;
        return;
    }
    // Once idle again, the fish can notice a bait anew, including the one it fled from.
    if (Move(seconds, false, kTurnRate))
        m_nextState = kIdleMove;
}

// The steps are: choose a point near the bait, turn towards it, wait, dash there, then try to bite
// at intervals.
void ServerFish::UpdateAttacking(float seconds)
{
    switch (m_subState)
    {
    case -1:
    {
        // The fish turns on the spot until the dash, so the first answer goes out with speed 0.
        m_motion.speed = 0.0f;
        float dx = m_motion.position.x - m_baitPosition.x;
        float dy = m_motion.position.y - m_baitPosition.y;
        float dz = m_motion.position.z - m_baitPosition.z;
        // The length includes the height difference, so the point can lie closer than attackRadius
        // across the water: offsets of 3 across and 4 in height give 0.6 of the radius. At length
        // 0 the target is the bait's own spot.
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (length > 0.0f)
        {
            dx /= length;
            dz /= length;
        }
        m_motion.target.x = m_baitPosition.x + m_settings.attackRadius * dx;
        m_motion.target.z = m_baitPosition.z + m_settings.attackRadius * dz;
        SendGoes(kAttacking);
        m_motion.movePhase = FishMotion::kAim;
        m_subState = 0;
        break;
    }
    case 0:
        // turnOnly makes Move report arrival as soon as the fish faces the target, without
        // swimming.
        if (Move(seconds, true, kTurnRate))
        {
            m_subState = 1;
            m_motion.speed = 0.0f;
        }
        break;
    case 1:
        m_timer += seconds;
        if (m_timer < kDashDelay)
            return;
        // The dash leaves the timer alone, so this zero is also where the wait for the first bite
        // attempt starts.
        m_timer = 0.0f;
        m_motion.speed = m_settings.attackSpeed;
        SendDash();
        m_motion.movePhase = FishMotion::kAim;
        m_subState = 2;
        break;
    case 2:
        if (Move(seconds, false, kTurnRate))
        {
            m_subState = 3;
            m_motion.speed = 0.0f;
        }
        break;
    case 3:
        m_timer += seconds;
        if (!(m_timer > m_settings.biteAttemptInterval))
            return;
        m_timer = 0.0f;
        // The sub-state stays at 3, so attempts repeat after each interval until the bait releases
        // the fish or it bites.
        m_server->BaitAttack(m_id, m_baitIndex, m_settings.biteChance);
        break;
    default:
        break;
    }
}

void ServerFish::UpdateDisengaging(float seconds)
{
    if (m_subState == -1)
    {
        // NoticeBait saved this point before the attack began. The phase needs no reset, because
        // Update set it to kAim on entering the state.
        m_motion.target = m_retreatPoint;
        m_motion.speed = m_settings.disengageSpeed;
        SendGoes(kDisengaging);
        m_subState = 0;
        return;
    }
    if (Move(seconds, false, kDisengageTurnRate))
        m_nextState = kIdleMove;
}

void ServerFish::NoticeBait(int16_t baitIndex, const D3DXVECTOR3& baitPosition)
{
    m_baitIndex = baitIndex;
    m_baitPosition = baitPosition;
    // A fish this close flees; a distance equal to the radius counts as too close. In that case
    // m_retreatPoint is not updated, as fleeing doesn't use it.
    if (HorizontalDistance(m_motion.position, baitPosition) <= m_settings.tooCloseRadius)
    {
        m_nextState = kFrightened;
        return;
    }
    m_retreatPoint = m_motion.position;
    m_nextState = kAttacking;
}

void ServerFish::ReleaseFromBait()
{
    // Up to the wait before the dash the fish has turned but not left its place, so it can idle at
    // once. Later, or when already biting, it has to swim back to its retreat point.
    const bool beforeDash = m_currentState == kAttacking && m_subState >= -1 && m_subState <= 1;
    m_nextState = beforeDash ? kIdleMove : kDisengaging;
    m_baitIndex = -1;
}

// The state is passed in by the caller, while target and speed are read as they stand. The
// target's height is not sent.
void ServerFish::SendGoes(uint8_t state)
{
    CSendPacket answer(GameProtocol::kFishGoes);
    answer.AddShort(m_id);
    answer.AddByte(state);
    AddFloat(&answer, m_motion.target.x);
    AddFloat(&answer, m_motion.target.z);
    AddFloat(&answer, m_motion.speed);
    m_server->SendFishingAnswer(answer);
}

// Carries no target: the kAttacking answer sent earlier has already given it, and the speed is
// what is new.
void ServerFish::SendDash()
{
    CSendPacket answer(GameProtocol::kFishDashes);
    answer.AddShort(m_id);
    answer.AddShort(m_baitIndex);
    AddFloat(&answer, m_motion.speed);
    m_server->SendFishingAnswer(answer);
}

// Shares its command with SendCaptured; the state byte tells the two apart.
void ServerFish::SendBitten()
{
    CSendPacket answer(GameProtocol::kFishCaught);
    answer.AddShort(m_id);
    answer.AddByte(kBiting);
    m_server->SendFishingAnswer(answer);
    m_nextState = kBiting;
}

void ServerFish::SendCaptured()
{
    CSendPacket answer(GameProtocol::kFishCaught);
    answer.AddShort(m_id);
    answer.AddByte(kCaptured);
    m_server->SendFishingAnswer(answer);
    // From the Update that takes this over, the fish stays for just over kCapturedLife seconds and
    // then frees its own slot.
    m_nextState = kCaptured;
}
