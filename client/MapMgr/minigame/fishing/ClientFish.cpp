/*
 * Plays back one pond fish from server messages. A message sets the state, speed, movement step
 * and requested animation; Update then carries them out frame by frame, moving the fish, setting
 * the animation's speed, making splashes and placing the model. ServerFish::Move steers m_motion,
 * and reaching the target leads to OnArrived. A captured fish becomes terminated, fades out and
 * frees its slot. States and movement also run without a model; only the drawing falls away.
 */
#include "client/MapMgr/minigame/fishing/ClientFish.h"

#include "client/MapMgr/minigame/MiniGameMath.h"
#include "client/MapMgr/minigame/MiniGameModel.h"
#include "client/MapMgr/minigame/fishing/FishMessages.h"
#include "client/MapMgr/minigame/fishing/IFishingMaps.h"
#include "client/MapMgr/objects/IMapEffects.h"
#include "client/MapMgr/objects/MapObject.h"
#include "client/net/GameProtocol.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

#include <algorithm>

namespace
{

const int kNoAnimation = -1;

float Clamp(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

}

const char* ClientFish::GetStateName(int state)
{
    static const char* const names[] = { "inactive",    "idlemove", "frightened", "attacking",
                                         "disengaging", "biting",   "captured",   "terminated" };
    // A server may send any byte; the table only names -1..6.
    if (state < kResync || state > kTerminated)
        return "unknown";
    // The table starts at state -1, so the index is shifted by one: kResync reads names[0] and
    // kTerminated names[7].
    return names[state + 1];
}

ClientFish::ClientFish()
    : m_active(0), m_id(-1), m_mapIndex(-1), m_model(nullptr), m_maps(GetNoFishingMaps()), m_scale(1.0f),
      m_baitIndex(-1), m_hookBone(-1), m_effectTimer(0.0f), m_requestedAnimation(kSwim), m_requestedStart(0.0f),
      m_requestedBlendMs(0), m_appliedAnimation(kNoAnimation), m_animationSpeed(1.0f), m_alpha(1.0f), m_state(kResync),
      m_stateTime(0.0f), m_fadeStep(-1), m_fadeTime(0.0f), m_movementStep(kNoMovement)
{
}

bool ClientFish::Create(IFishingMaps* maps)
{
    m_maps = maps != nullptr ? maps : GetNoFishingMaps();
    m_hookBone = -1;
    // A new model has played nothing yet; forgetting the applied animation makes Update start the
    // requested one on it.
    m_appliedAnimation = kNoAnimation;
    if (!MakeMiniGameModel(MapObject::GetEngine(), kModelFile, &m_model))
        return false;
    if (m_model != nullptr)
        m_model->FindBone(&m_hookBone, "Bone01");
    return true;
}

void ClientFish::Release()
{
    ReleaseMiniGameModel(&m_model);
    m_hookBone = -1;
    m_appliedAnimation = kNoAnimation;
}

void ClientFish::ResetMovement()
{
    m_motion.speed = 0.0f;
    m_motion.deceleration = 0.0f;
    m_motion.movePhase = FishMotion::kAim;
    m_effectTimer = 0.0f;
    m_baitIndex = -1;
    m_fadeStep = -1;
    m_fadeTime = 0.0f;
    m_movementStep = kNoMovement;
    m_stateTime = 0.0f;
}

void ClientFish::ResetForMove()
{
    m_stateTime = 0.0f;
    m_motion.movePhase = FishMotion::kAim;
}

// Activating only sets the flag, so Spawn can fill in the fish first and switch it on last.
// Deactivating wipes motion, map and state and restores full alpha after a fade, but keeps the
// model and the id.
void ClientFish::SetActive(bool active)
{
    if (active)
    {
        m_active = 1;
        return;
    }
    m_active = 0;
    m_alpha = 1.0f;
    m_animationSpeed = 1.0f;
    if (m_model != nullptr)
    {
        m_model->SetAlpha(1.0f);
        m_model->SetAnimationSpeed(1.0f);
    }
    SetMotion(kSwim, 0.0f, 0);
    m_mapIndex = -1;
    // ResetMovement leaves the points and the heading alone, so they are cleared here.
    m_motion = FishMotion();
    m_motion.heading = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    ResetMovement();
    m_state = kResync;
}

void ClientFish::Spawn(int16_t id, const FishSpawnMessage& spawn)
{
    const D3DXVECTOR3 point(spawn.x, spawn.y, spawn.z);
    m_motion.spawnPoint = point;
    m_motion.position = point;
    m_id = id;
    m_motion.heading = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    // The base heading (0, 0, -1) turned by angle a becomes (-sin a, 0, -cos a): 0 leaves it as it
    // is, half of pi gives (-1, 0, 0).
    TurnAboutVertical(&m_motion.heading.x, &m_motion.heading.z, spawn.heading);
    m_mapIndex = spawn.mapIndex;
    ResetMovement();
    m_state = kIdleMove;
    SetMotion(kSwim, 0.0f, 0);
    SetActive(true);
}

void ClientFish::StartResync(int16_t id)
{
    m_id = id;
    ResetMovement();
    m_state = kResync;
    SetActive(true);
}

// Only records the wish; Update passes it to the model once the index differs from the one
// applied.
void ClientFish::SetMotion(int index, float start, int blendMs)
{
    m_requestedAnimation = index;
    m_requestedStart = start;
    m_requestedBlendMs = blendMs;
}

// Position and target both take the spawn point's height. States 0 to 3 carry on swimming to the
// target; a biting, captured or unexpected state holds the fish still.
void ClientFish::ApplyWholeFish(const FishMessage& message)
{
    m_mapIndex = message.mapIndex;
    m_state = message.state;
    m_motion.spawnPoint = D3DXVECTOR3(message.spawnX, message.spawnY, message.spawnZ);
    m_motion.position = D3DXVECTOR3(message.positionX, message.spawnY, message.positionZ);
    m_motion.heading = D3DXVECTOR3(message.headingX, 0.0f, message.headingZ);
    m_motion.target = D3DXVECTOR3(message.targetX, message.spawnY, message.targetZ);
    m_motion.speed = message.speed;
    m_baitIndex = message.baitIndex;
    m_effectTimer = 0.0f;
    ResetForMove();
    if (m_state >= kIdleMove && m_state <= kDisengaging)
    {
        SetMotion(kSwim, 0.0f, 0);
        m_movementStep = kSwimToTarget;
        return;
    }
    if (m_state == kBiting)
    {
        SetMotion(kBite, 0.0f, 0);
    }
    else if (m_state == kCaptured)
    {
        SetMotion(kCapturedAnimation, 0.0f, 0);
    }
    else
    {
        KepTraceA("FishID(%d) in really odd state(%d - %s).\n", m_id, m_state, GetStateName(m_state));
        SetMotion(kSwim, 0.0f, 0);
    }
    // A phase the routine does not know: the fish stays where the server put it.
    m_motion.movePhase = -1;
    m_movementStep = kNoMovement;
}

void ClientFish::ApplyGoes(const FishMessage& message)
{
    m_state = message.state;
    m_motion.target = D3DXVECTOR3(message.targetX, m_motion.spawnPoint.y, message.targetZ);
    m_motion.position.y = m_motion.spawnPoint.y;
    m_motion.speed = message.speed;
    ResetForMove();
    SetMotion(kSwim, 0.0f, 0);
    // An attacking fish only turns to face the target for now. Its swim starts with a later
    // kFishDashes message, which sets no target and so relies on the one stored here.
    m_movementStep = m_state == kAttacking ? kTurnToTarget : kSwimToTarget;
    if (m_state == kDisengaging)
        m_baitIndex = -1;
}

void ClientFish::OnMessage(const FishMessage& message)
{
    // Only the moving messages are held back: they assume a known position. The whole fish and the
    // removal still get through to a waiting slot.
    const bool moving = message.command == GameProtocol::kFishGoes || message.command == GameProtocol::kFishDashes ||
                        message.command == GameProtocol::kFishCaught;
    // A slot waiting for the whole fish takes nothing else.
    if (m_state == kResync && moving)
        return;
    switch (message.command)
    {
    case GameProtocol::kFishState:
        ApplyWholeFish(message);
        break;
    case GameProtocol::kFishDestroy:
        KepTraceA("FishID(%d) received GOTO_DESTROY packet.\n", m_id);
        SetActive(false);
        break;
    case GameProtocol::kFishGoes:
        ApplyGoes(message);
        break;
    case GameProtocol::kFishDashes:
        m_baitIndex = message.baitIndex;
        m_motion.speed = message.speed;
        ResetForMove();
        m_movementStep = kSwimToTarget;
        SetMotion(kSwim, 0.0f, 0);
        break;
    case GameProtocol::kFishCaught:
        m_state = message.state;
        // Both timers restart here, so the splash interval and the two-second captured show count
        // from this message.
        m_effectTimer = 0.0f;
        m_stateTime = 0.0f;
        m_motion.speed = 0.0f;
        m_motion.movePhase = FishMotion::kAim;
        m_movementStep = kNoMovement;
        if (m_state == kBiting)
            SetMotion(kBite, 0.0f, 0);
        else if (m_state == kCaptured)
            SetMotion(kCapturedAnimation, 0.0f, 0);
        break;
    default:
        KepTraceA("FishID#%d - Unknown packet found:(%d).\n", m_id, message.command);
        break;
    }
}

// Ends the swim, so it runs once for each target. An attacking fish keeps its state, plays the
// attack and reports the float it reached; a fish in another state goes back to idle.
void ClientFish::OnArrived()
{
    m_motion.movePhase = FishMotion::kAim;
    m_movementStep = kNoMovement;
    if (m_state != kAttacking)
    {
        m_state = kIdleMove;
        return;
    }
    SetMotion(kAttack, 0.0f, kAttackBlendMs);
    if (m_baitIndex < 0)
        return;
    m_maps->OnFloatBitten(m_baitIndex);
}

void ClientFish::UpdateMovement(float seconds)
{
    if (m_movementStep == kSwimToTarget)
    {
        // Both rates are ServerFish's own constants, so a change made there reaches this fish too.
        const float turnRate = m_state == kDisengaging ? ServerFish::kDisengageTurnRate : ServerFish::kTurnRate;
        if (ServerFish::Move(&m_motion, seconds, false, turnRate))
            OnArrived();
    }
    else if (m_movementStep == kTurnToTarget)
    {
        if (ServerFish::Move(&m_motion, seconds, true, ServerFish::kTurnRate))
        {
            // The fish now faces the target and waits without a movement step until a message
            // gives it one.
            m_motion.movePhase = FishMotion::kAim;
            m_movementStep = kNoMovement;
        }
    }
}

void ClientFish::UpdateAnimationSpeed(float seconds)
{
    if (m_requestedAnimation == kSwim)
    {
        // A speed of 5 gives 5 / 10 * 8 + 1 = 5; a resting fish plays at 1, and from a speed of
        // 8.75 on the cap of 8 holds.
        m_animationSpeed = Clamp(m_motion.speed / 10.0f * 8.0f + 1.0f, 1.0f, 8.0f);
    }
    else if (m_requestedAnimation == kCapturedAnimation)
    {
        m_effectTimer = std::min(m_effectTimer + seconds, kCapturedShow);
        // The struggle slows down over the show: 2 s left gives 1.1, held to 1; 1 s left gives
        // 0.6; at the end 0.1 remains.
        m_animationSpeed = Clamp((kCapturedShow - m_effectTimer) * 0.5f + 0.1f, 0.1f, 1.0f);
    }
    else
    {
        m_animationSpeed = 1.0f;
    }
    if (m_model != nullptr)
        m_model->SetAnimationSpeed(m_animationSpeed);
}

void ClientFish::UpdateSplash(float seconds)
{
    if (m_state != kBiting)
        return;
    m_effectTimer += seconds;
    if (m_effectTimer <= kSplashInterval)
        return;
    // Set to zero rather than reduced by the interval, so one long frame makes one splash, not
    // several.
    m_effectTimer = 0.0f;
    D3DXVECTOR3 direction(0.0f, 0.0f, 1.0f);
    // The draw comes before the check for an effects object, so the generator's sequence does not
    // depend on whether one exists.
    TurnAboutVertical(&direction.x, &direction.z, static_cast<float>(DrawModulo(361)));
    if (IMapEffects* effects = GetMapEffects())
        effects->PlayEffect(kSplashEffect, 1.0f, &m_motion.position, &direction);
}

void ClientFish::Update(float seconds)
{
    if (!m_active)
        return;
    m_stateTime += seconds;
    // The fade returns early, so the fish neither moves nor animates meanwhile. After 0.25 s alpha
    // is 0.75; at 1 s the slot is freed, which also sets alpha back to 1.
    if (m_state == kTerminated)
    {
        m_fadeStep = 0;
        m_fadeTime += seconds;
        m_alpha = std::max(0.0f, 1.0f - m_fadeTime);
        if (m_model != nullptr)
            m_model->SetAlpha(m_alpha);
        if (m_fadeTime >= kFadeTime)
            SetActive(false);
        return;
    }
    if (m_state == kResync)
    {
        // Frees the slot when the whole fish never came, so that it does not stay taken for good.
        if (m_stateTime >= kResyncLimit)
        {
            KepTraceA("FishID(%d) has been disabled from being INACTIVE for too long.\n", m_id);
            SetActive(false);
        }
        return;
    }
    // The change of state skips movement for this frame; the fade itself begins with the next
    // Update.
    if (m_state == kCaptured && m_stateTime >= kCapturedShow)
    {
        m_state = kTerminated;
        m_stateTime = 0.0f;
    }
    else
    {
        UpdateMovement(seconds);
    }
    UpdateAnimationSpeed(seconds);
    UpdateSplash(seconds);
    if (m_model == nullptr)
        return;
    // Compares the index alone, so asking again for the animation already applied does not restart
    // it, even with another start or blend time.
    if (m_requestedAnimation != m_appliedAnimation)
    {
        m_appliedAnimation = m_requestedAnimation;
        m_model->PlayAnimation(m_appliedAnimation, m_requestedStart, static_cast<unsigned>(m_requestedBlendMs));
    }
    PlaceModel();
    m_model->Update(seconds);
}

void ClientFish::PlaceModel() const
{
    D3DXMATRIX world;
    KepMatrixRotByVector1(&world, &m_motion.heading);
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, m_scale, m_scale, m_scale);
    // The scale stands on the left so that it acts before the rotation; the position is then
    // written into the last row.
    world = scale * world;
    world._41 = m_motion.position.x;
    world._42 = m_motion.position.y;
    world._43 = m_motion.position.z;
    m_model->SetWorldMatrix(&world);
}

void ClientFish::Render()
{
    // A waiting fish has no position from the server yet, so it is not drawn.
    if (m_model == nullptr || m_state == kResync)
        return;
    // Placed again because HangFrom may have moved the fish since its last Update.
    PlaceModel();
    m_model->Render();
}

void ClientFish::GetBonePosition(D3DXVECTOR3* out) const
{
    *out = m_motion.position;
    if (m_model == nullptr || m_hookBone < 0)
        return;
    // Brings the model to the current position and heading before the bone is read. If the bone's
    // matrix cannot be had, the position set above stands.
    PlaceModel();
    D3DXMATRIX bone;
    if (m_model->GetBoneMatrix(&bone, m_hookBone) == 0)
        *out = D3DXVECTOR3(bone._41, bone._42, bone._43);
}

void ClientFish::HangFrom(const D3DXVECTOR3& point)
{
    D3DXVECTOR3 bone;
    GetBonePosition(&bone);
    // Shifts the fish by the gap between bone and point: with the bone 2 above the position and
    // the point at height 10, the position goes to 8. Without a bone, the position itself lands on
    // the point.
    m_motion.position += point - bone;
}
