/*
 * Moves and animates a player in the chat room: walking to a target point, sitting down, standing
 * up and playing emotes. Each frame UpdateScene first turns a pending m_walkStart into a walk,
 * then runs either the walk or the action state machine, so a walk takes precedence over sitting
 * and emotes. m_sceneAction holds what is wanted and m_requestedMotion what was last asked of the
 * model; the code steps the second toward the first, one motion at a time. A walk ends in the idle
 * action, from which the state machine carries on.
 */
#include "client/Tennis/players/CTennisPlayer.h"

#include "client/Tennis/match/IMatch.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"

#include <cmath>

namespace
{

const float kWalkSpeed = 60.0f;
// Three pi radians per second is 540 degrees, so a 20 ms frame turns the player by about 11
// degrees.
const float kTurnSpeed = 3.0f * 3.14159265f;
// The cosine of about 18 degrees: a facing closer than that to the walk direction counts as
// aligned.
const float kAlignedDot = 0.95f;
// A one-shot chat motion counts as finished just short of its end.
const float kFinishedPosition = 0.99999f;
// A target nearer than this is where the player already stands.
const float kArrivedDistance = 0.01f;
const int kWalkMarkerEffect = 17;
const float kWalkMarkerHeight = 0.5f;
const int kModelWithoutEmoteBlend = 3;

const char* const kChatIdle = "MT_QVM_CHAT_IDLE";
const char* const kChatRun = "MT_QVM_CHAT_RUN";
const char* const kChatSit = "MT_QVM_CHAT_SIT";
const char* const kChatSitDown = "MT_QVM_CHAT_SITDOWN";
const char* const kChatStandUp = "MT_QVM_CHAT_STANDUP";
// Both emote tables are indexed by the action minus kSceneFirstEmote. They must keep the same
// order, and the emote ids may not span more than five values.
const char* const kEmotes[5] = { "MT_QVM_EMO_FUN", "MT_QVM_EMO_CRY", "MT_QVM_EMO_ANGRY", "MT_QVM_EMO_TAI_BOW",
                                 "MT_QVM_EMO_LOVE" };
const char* const kFaceEmotes[5] = { "MT_Only_Face_Fun", "MT_Only_Face_Cry", "MT_Only_Face_Angry",
                                     "MT_Only_Face_Tai_Bow", "MT_Only_Face_Love" };

float Length(const D3DXVECTOR3& vector)
{
    return std::sqrt(vector.x * vector.x + vector.y * vector.y + vector.z * vector.z);
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool IsEmote(int32_t motion)
{
    return motion >= CTennisPlayer::kSceneFirstEmote && motion <= CTennisPlayer::kSceneLastEmote;
}

}

void CTennisPlayer::UpdateScene(float elapsedMs)
{
    // Nothing in the scene advances during a one-shot motion. A walk requested meanwhile stays in
    // m_walkStart until a later frame gets past this test.
    if (m_oneShot)
        return;
    const float seconds = elapsedMs / 1000.0f;
    if (m_walkStart != 0)
        BeginSceneWalk();
    if (m_walking != 0)
        UpdateSceneWalk(seconds);
    else
        UpdateSceneAction();
    Report(14, 8, &m_direction);
}

void CTennisPlayer::BeginSceneWalk()
{
    m_walkStart = 0;
    const D3DXVECTOR3 toTarget = m_walkTarget - m_position;
    const float distance = Length(toTarget);
    // A user entering where it stands has nowhere to walk: no direction to take from a zero vector.
    if (distance < kArrivedDistance)
    {
        // A player already on the move must be stopped here, or it would run on along the old
        // direction although its new target is under its feet.
        if (m_walking != 0)
            EndSceneWalk();
        return;
    }
    m_walkDirection = toTarget / distance;
    m_walking = 1;
    if (!IsLocal())
        return;
    // The old marker has to go before the new effect's id overwrites m_walkMarkerEffect, since
    // that id is the only handle for stopping it. Only the local player gets a marker.
    StopWalkMarker();
    IMatch* match = m_match;
    if (match == nullptr)
        return;
    const D3DXVECTOR3 marker(m_walkTarget.x, kWalkMarkerHeight, m_walkTarget.z);
    match->PlayEffectAt(kWalkMarkerEffect, 1.0f, &marker, &m_direction, nullptr, &m_walkMarkerEffect);
}

void CTennisPlayer::StopWalkMarker()
{
    const IMatch* match = m_match;
    if (m_walkMarkerEffect != 0 && match != nullptr && match->GetEngine() != nullptr)
        match->GetEngine()->StopEffect(m_walkMarkerEffect);
    // Zero means no marker. The id is forgotten even when there is no engine to stop the effect.
    m_walkMarkerEffect = 0;
}

void CTennisPlayer::PlaySceneRun(int blendMs)
{
    // Starting at the present motion position carries the phase of the previous motion into the
    // run.
    PlayMotion(kChatRun, GetMotionPosition(), blendMs, 0);
    m_sceneAction = kSceneWalk;
}

void CTennisPlayer::TurnTowardWalk(float seconds)
{
    // Turn the short way round: the sign of the cross product's y says which side the target is.
    const float side = m_walkDirection.z * m_direction.x - m_direction.z * m_walkDirection.x;
    const float angle = side > 0.0f ? -kTurnSpeed * seconds : kTurnSpeed * seconds;
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    const D3DXVECTOR3 turned(m_direction.x * cosine + m_direction.z * sine, m_direction.y,
                             -m_direction.x * sine + m_direction.z * cosine);
    // Snapping to the exact direction keeps the facing from swinging to and fro across it. The
    // window is about 36 degrees wide in total, so for level directions a frame shorter than about
    // 67 ms cannot step over it.
    m_direction = Dot(turned, m_walkDirection) > kAlignedDot ? m_walkDirection : turned;
}

void CTennisPlayer::UpdateSceneWalk(float seconds)
{
    // Until the player faces its way it turns on the spot without moving. A seated player is first
    // brought to its feet by UpdateSceneIdle, and the turning waits until that has reached the
    // idle.
    if (Dot(m_direction, m_walkDirection) < kAlignedDot)
    {
        UpdateSceneIdle();
        if (m_requestedMotion == kSceneIdle || m_requestedMotion == kSceneWalk || IsEmote(m_requestedMotion))
        {
            PlaySceneRun(100);
            TurnTowardWalk(seconds);
        }
        return;
    }
    if (IsEmote(m_requestedMotion))
        PlaySceneRun(100);
    bool movedAway = false;
    if (m_requestedMotion == kSceneWalk)
    {
        // Arrival is noticed by overshoot, as a step seldom ends exactly on the target. At speed
        // 60 a 50 ms frame covers 3 units: from 1 unit before the target the player lands 2 units
        // past it, the distance has grown, and the walk ends there.
        const float before = Length(m_walkTarget - m_position);
        SetSceneWalkVelocity(m_direction, seconds * 1000.0f);
        ApplyDisplacement();
        movedAway = Length(m_walkTarget - m_position) > before;
    }
    if (movedAway)
    {
        EndSceneWalk();
        return;
    }
    UpdateSceneIdle();
    if (m_requestedMotion == kSceneIdle || m_requestedMotion == kSceneWalk)
    {
        // The alignment test lets up to 18 degrees through, so the facing is made exact here
        // before the next step is taken along it.
        m_direction = m_walkDirection;
        PlaySceneRun(150);
    }
}

void CTennisPlayer::SetSceneWalkVelocity(const D3DXVECTOR3& facing, float elapsedMs)
{
    m_inputDirection = facing;
    // Only the run motion carries the player; during other motions the displacement is zero.
    // ApplyDisplacement reads the result, so this has to come first.
    m_velocity = m_requestedMotion == kSceneWalk ? facing * kWalkSpeed : D3DXVECTOR3(0, 0, 0);
    m_displacement = m_velocity * (elapsedMs / 1000.0f);
    m_referenceSpeed = kWalkSpeed;
}

void CTennisPlayer::EndSceneWalk()
{
    m_velocity = m_displacement = D3DXVECTOR3(0, 0, 0);
    m_referenceSpeed = 0.0f;
    m_walking = 0;
    PlayMotion(kChatIdle, 0.0f, 200, 0);
    // Setting the wanted action as well keeps the state machine from going back to a seat or an
    // emote chosen before the walk.
    m_sceneAction = kSceneIdle;
    if (IsLocal())
        StopWalkMarker();
}

bool CTennisPlayer::IsChatMotionFinished(int32_t motion) const
{
    if (m_requestedMotion != motion || m_modelObject == nullptr)
        return false;
    // Starting from true means that a query which leaves the flag unset counts as not finished.
    bool looped = true;
    m_modelObject->IsAnimationLooped(&looped);
    return !looped && GetMotionPosition() > kFinishedPosition;
}

// Takes one step per call toward standing idle: seated goes to standing up, and a finished
// stand-up goes to idle. A sit-down under way is played to its end and passes through the seated
// motion first.
void CTennisPlayer::UpdateSceneIdle()
{
    if (m_requestedMotion == kSceneSeated)
        PlayMotion(kChatStandUp, 0.0f, 200, 0);
    else if (IsChatMotionFinished(kSceneStandUp))
        PlayMotion(kChatIdle, 0.0f, 200, 0);
    else if (IsChatMotionFinished(kSceneSitDown))
        PlayMotion(kChatSit, 0.0f, 200, 0);
}

void CTennisPlayer::UpdateSceneAction()
{
    const int emoteBlend = GetModel() == kModelWithoutEmoteBlend ? 0 : 200;
    switch (m_sceneAction)
    {
    case kSceneIdle:
        PlayMotion(kChatIdle, 0.0f, 200, 0);
        break;
    case kSceneSeated:
        PlayMotion(kChatSit, 0.0f, 200, 0);
        break;
    case kSceneSitDown:
        // Three cases: already seated, so only the action is settled; standing up, which the
        // sit-down replaces without waiting for its end; or sitting down, which is followed until
        // it finishes. Repeating the same PlayMotion each frame does not restart it.
        if (m_requestedMotion == kSceneSeated)
        {
            PlayMotion(kChatSit, 0.0f, 200, 0);
            m_sceneAction = kSceneSeated;
        }
        else if (m_requestedMotion == kSceneStandUp)
        {
            PlayMotion(kChatSitDown, 0.0f, 200, 0);
        }
        else
        {
            PlayMotion(kChatSitDown, 0.0f, 200, 0);
            if (IsChatMotionFinished(kSceneSitDown))
            {
                PlayMotion(kChatSit, 0.0f, 200, 0);
                m_sceneAction = kSceneSeated;
            }
        }
        break;
    case kSceneStandUp:
        // The mirror image of the sit-down case, with idle as the goal.
        if (m_requestedMotion == kSceneIdle)
        {
            PlayMotion(kChatIdle, 0.0f, 200, 0);
            m_sceneAction = kSceneIdle;
        }
        else if (m_requestedMotion == kSceneSitDown)
        {
            PlayMotion(kChatStandUp, 0.0f, 200, 0);
        }
        else
        {
            PlayMotion(kChatStandUp, 0.0f, 200, 0);
            if (IsChatMotionFinished(kSceneStandUp))
            {
                PlayMotion(kChatIdle, 0.0f, 200, 0);
                m_sceneAction = kSceneIdle;
            }
        }
        break;
    default:
        // This test also keeps the index into the emote tables from going below zero.
        if (!IsEmote(m_sceneAction))
            break;
        if (m_requestedMotion == kSceneIdle)
        {
            PlayMotion(kEmotes[m_sceneAction - kSceneFirstEmote], 0.0f, emoteBlend, 0);
        }
        else if (m_requestedMotion == kSceneSeated)
        {
            // Seated, only the face plays the emote.
            PlayMotion(kFaceEmotes[m_sceneAction - kSceneFirstEmote], 0.0f, 0, 0);
            // The action returns to seated at once, so the face emote is started a single time
            // rather than on every frame.
            m_sceneAction = kSceneSeated;
        }
        else if (IsChatMotionFinished(m_sceneAction))
        {
            PlayMotion(kChatIdle, 0.0f, emoteBlend, 0);
            m_sceneAction = kSceneIdle;
        }
        break;
    }
}
