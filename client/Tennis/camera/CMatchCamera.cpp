/*
 * Turns the followed player, the ball, the shake and the input into one view and one projection
 * matrix. SetMode picks which row of the per-mode point tables is live, and FollowPlayer stores
 * the player's id and facing. Update then advances the shake before running the mode's own
 * routine, which works out eye and look-at point and feeds them to ComposeFrom. Players are kept
 * by id and looked up again on use, so a lookup that finds nobody can be handled on the spot. A
 * dirty flag, set by mode changes, view switches and large fov jumps, decides whether the shared
 * frustum is rebuilt.
 */
#include "client/Tennis/camera/CMatchCamera.h"

#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchControls.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/actors/CurveMath.h"
#include "client/camera/CFrustum.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepInput.h"
#include "engine/include/KepExports.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
const int kTabKey = 15;
const int kLeftAltKey = 56;
const int kRightAltKey = 184;
// A new shake offset is drawn this often (seconds).
const float kShakeStep = 0.03f;
// Frame time in milliseconds to the seconds the views work in.
const float kMsToSeconds = 0.001f;
const float kZoomSpeed = 180.0f;
const float kSpringStiffness = 2.5f;
const float kSpringDamping = 0.5f;
const float kSpringRest = 1.0f;

float Clamp(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

// The subject's frame for links to the player: turned along its facing, standing at its place.
D3DXMATRIX PlayerFrame(const CTennisPlayer* player)
{
    D3DXMATRIX frame;
    const D3DXVECTOR3 facing = player->GetDirection();
    KepMatrixRotByVector1(&frame, &facing);
    frame._41 = player->GetPosition().x;
    frame._42 = player->GetPosition().y;
    frame._43 = player->GetPosition().z;
    return frame;
}

// The ball's frame for links to the ball: facing the end it flies away from, at the ball.
D3DXMATRIX BallFrame(const CTennisBall* ball)
{
    D3DXMATRIX frame;
    D3DXMatrixIdentity(&frame);
    if (ball == nullptr)
        return frame;
    // Just the sign of z counts, so the frame does not swing with the flight path; a z of exactly
    // 0 faces +z.
    const D3DXVECTOR3 forward(0.0f, 0.0f, ball->GetLandingDirection().z > 0.0f ? -1.0f : 1.0f);
    KepMatrixRotByVector1(&frame, &forward);
    frame._41 = ball->GetPosition().x;
    frame._42 = ball->GetPosition().y;
    frame._43 = ball->GetPosition().z;
    return frame;
}
}

CMatchCamera::CMatchCamera(IMatch* match, IKepEngine* engine)
    : m_match(match), m_engine(engine), m_animations(new CamMgr)
{
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        m_target[mode] = D3DXVECTOR3(0, 0, 0);
        m_previousAnchor[mode] = m_defaultEyeOffset;
        m_anchor[mode] = m_defaultEyeOffset;
        m_eye[mode] = m_defaultEyeOffset;
    }
    D3DXMatrixIdentity(&m_view);
    D3DXMatrixIdentity(&m_projection);
}

CMatchCamera::~CMatchCamera() = default;

// Returns the mode in force, which is the old one when the request is out of range. Values 1 and 3
// pass the check but have no case in Update, so the matrices then stand still.
int CMatchCamera::SetMode(int mode)
{
    // Every mode indexes the point tables.
    if (mode < 0 || mode >= kModeCount)
        return m_mode;
    // Asking for the current mode again keeps its clock running, while a real change restarts it,
    // which makes the baseline and broadcast views snap into place.
    if (mode != m_mode)
    {
        m_modeChanged = true;
        m_modeTime = 0.0f;
    }
    m_mode = mode;
    m_dirty = true;
    // Leaving play drops the animation subject. The return to play keeps it, so the follow view
    // can still measure by it after a flight.
    if (mode != kModePlay)
        m_animationSubject = -1;
    return m_mode;
}

// The map flag lets Update run with no followed player and sends a finished animation back to the
// map view instead of to play.
void CMatchCamera::SetTownMode()
{
    m_mapScene = true;
    SetMode(kModeMapFollow);
}

void CMatchCamera::LeaveTownMode()
{
    m_mapScene = false;
    SetMode(kModePlay);
}

void CMatchCamera::FollowPlayer(CTennisPlayer* player)
{
    if (player == nullptr)
        return;
    // Id and facing are copied here, so a player who turns later does not flip the play views
    // until the next call.
    m_followId = player->GetId();
    m_facing = player->GetDirection();
    if (m_mode == kModeOrbit)
    {
        m_facing = -m_facing;
        m_orbitPitch = -30.0f;
        m_orbitDistance = 150.0f;
        m_orbitYaw = 0.0f;
        m_orbitHeight = 0.0f;
    }
    SnapToFollowTarget();
    if (m_modeChanged)
    {
        m_modeChanged = false;
        m_modeTime = 0.0f;
    }
}

bool CMatchCamera::Faces() const
{
    // For a unit direction this means within 60 degrees of +z; a player facing sideways counts as
    // looking towards -z.
    return m_facing.z > 0.5f;
}

// Sets the current mode's anchor to the target plus the eye offset: facing +z at (10, 0, -100) it
// becomes (10, 60, -225). m_eye is left alone, and a missing player leaves the old target.
void CMatchCamera::SnapToFollowTarget()
{
    m_previousAnchor[m_mode] = m_anchor[m_mode];
    bool found = false;
    const D3DXVECTOR3 position = FollowedPosition(&found);
    if (found)
        m_target[m_mode] = position;
    D3DXVECTOR3 offset = m_defaultEyeOffset;
    if (!Faces())
        offset.z = -offset.z;
    m_anchor[m_mode] = m_target[m_mode] + offset;
}

D3DXVECTOR3 CMatchCamera::FollowedPosition(bool* found) const
{
    const CTennisPlayer* player = m_match != nullptr ? m_match->FindPlayerById(m_followId) : nullptr;
    *found = player != nullptr;
    return player != nullptr ? player->GetPosition() : D3DXVECTOR3(0, 0, 0);
}

void CMatchCamera::PlayAnimation(CTennisPlayer* subject, const char* name)
{
    if (!m_animations->Play(name))
        return;
    SetMode(kModeAnimation);
    // Must follow SetMode, which clears the subject on entering any mode but play.
    m_animationSubject = subject != nullptr ? subject->GetId() : -1;
}

void CMatchCamera::Shake(float amplitude, float duration)
{
    // Below a hundredth there is no whole step to draw offsets from: no shake at all.
    m_shakeActive = static_cast<int>(amplitude * 100.0f) > 0;
    m_shakeAmplitude = amplitude;
    m_shakeDuration = duration;
    // A new shake replaces the running one, and its offset stays zero until the first step of 0.03
    // s has passed.
    m_shakeElapsed = 0.0f;
    m_shakeStepTimer = 0.0f;
    m_shakeOffset = D3DXVECTOR3(0, 0, 0);
}

void CMatchCamera::SetClipPlanes(float nearPlane, float farPlane)
{
    m_near = nearPlane;
    m_far = farPlane;
}

void CMatchCamera::SetMoveRequest(int direction)
{
    if (direction >= 0 && direction < 4)
        m_moveRequests[direction] = true;
}

void CMatchCamera::GetViewDirection(D3DXVECTOR3* out) const
{
    *out = m_anchor[m_mode] - m_eye[m_mode];
}

void CMatchCamera::GetViewForward(D3DXVECTOR3* out) const
{
    const D3DXVECTOR3 forward = m_target[m_mode] - m_eye[m_mode];
    D3DXVec3Normalize(out, &forward);
}

void CMatchCamera::Update(float t)
{
    // With nobody to follow and no map scene the whole update stops here, the shake clock
    // included.
    if (m_followId == -1 && !m_mapScene)
        return;
    const float seconds = t * kMsToSeconds;
    UpdateShake(seconds);
    switch (m_mode)
    {
    case kModePlay:
        UpdatePlay(seconds);
        break;
    case kModeCloseFollow:
        m_fov = 30.0f;
        UpdateCloseFollow();
        break;
    case kModeAnimation:
        UpdateAnimation(seconds);
        break;
    case kModeOrbit:
        UpdateOrbit(t);
        break;
    case kModeMapFollow:
        m_fov = 30.0f;
        UpdateMapFollow(seconds);
        break;
    case kModeMapOrbit:
        m_fov = 30.0f;
        UpdateMapOrbit(t);
        break;
    case kModeMapOverview:
        m_fov = 30.0f;
        UpdateMapOverview(t);
        break;
    default:
        break;
    }
    if (!m_dirty)
        return;
    m_dirty = false;
    CFrustum::GetInstance()->Build(&m_view, &m_projection);
    ++m_frustumBuilds;
}

// Two cross products give an up vector square to the line of sight: for a forward of (0, 0, 1)
// right is (1, 0, 0) and up is (0, 1, 0). Looking straight up or down makes the first product zero
// and leaves no usable up.
void CMatchCamera::UpdateUpVector(const D3DXVECTOR3& eye, const D3DXVECTOR3& target)
{
    const D3DXVECTOR3 forward = target - eye;
    const D3DXVECTOR3 worldUp(0, 1, 0);
    D3DXVECTOR3 right;
    D3DXVec3Cross(&right, &worldUp, &forward);
    D3DXVECTOR3 up;
    D3DXVec3Cross(&up, &forward, &right);
    D3DXVec3Normalize(&m_up, &up);
}

void CMatchCamera::ComposeFrom(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, bool computedUp)
{
    UpdateUpVector(eye, target);
    const D3DXVECTOR3 worldUp(0, 1, 0);
    D3DXMatrixLookAtLH(&m_view, &eye, &target, computedUp ? &m_up : &worldUp);
    D3DXMatrixPerspectiveFovLH(&m_projection, D3DXToRadian(m_fov), m_aspect, m_near, m_far);
}

void CMatchCamera::Compose(bool computedUp)
{
    ComposeFrom(m_eye[m_mode], m_target[m_mode], computedUp);
}

void CMatchCamera::UpdateShake(float seconds)
{
    if (!m_shakeActive)
        return;
    m_shakeElapsed += seconds;
    // On the last frame the flag drops before the mode runs, so the views stop adding the offset
    // without needing it cleared.
    if (m_shakeElapsed >= m_shakeDuration)
        m_shakeActive = false;
    m_shakeStepTimer += seconds;
    if (m_shakeStepTimer < kShakeStep)
        return;
    m_shakeStepTimer = 0.0f;
    const bool positiveX = std::rand() % 2 != 0;
    const bool positiveY = std::rand() % 2 != 0;
    const bool positiveZ = std::rand() % 2 != 0;
    // The amplitude in hundredths sets the range: 0.5 gives 50 steps, so each axis gets 0 to 0.49
    // with a random sign. The zero check below keeps the modulo from dividing by zero.
    const int steps = static_cast<int>(m_shakeAmplitude * 100.0f);
    if (steps <= 0)
    {
        m_shakeOffset = D3DXVECTOR3(0, 0, 0);
        return;
    }
    m_shakeOffset.x = (std::rand() % steps) * 0.01f;
    m_shakeOffset.y = (std::rand() % steps) * 0.01f;
    m_shakeOffset.z = (std::rand() % steps) * 0.01f;
    if (!positiveX)
        m_shakeOffset.x = -m_shakeOffset.x;
    if (!positiveY)
        m_shakeOffset.y = -m_shakeOffset.y;
    if (!positiveZ)
        m_shakeOffset.z = -m_shakeOffset.z;
}

void CMatchCamera::UpdatePlay(float seconds)
{
    IKepInput* input = GetMatchControls()->GetInput();
    // Alt must be up, so that switching windows with Alt+Tab does not cycle the view.
    if (input != nullptr && input->IsKeyReleased(kTabKey) && !input->IsKeyHeld(kLeftAltKey) &&
        !input->IsKeyHeld(kRightAltKey))
    {
        m_viewIndex = (m_viewIndex + 1) % 3;
        m_dirty = true;
        m_modeTime = 0.0f;
    }
    // Runs for all three views, so the zoom is already up to date when Tab reaches the broadcast
    // view, which applies it.
    UpdateFraming(seconds);
    const bool baseline = m_viewIndex == kViewBaseline;
    m_fov = baseline ? 30.0f : 20.0f;
    if (m_engine != nullptr)
        m_engine->EnableFog(baseline);
    if (baseline)
        UpdateBaselineView(seconds);
    else if (m_viewIndex == kViewFollow)
        UpdateFollowView(seconds);
    else
        UpdateBroadcastView(seconds);
}

void CMatchCamera::UpdateFraming(float seconds)
{
    std::vector<D3DXVECTOR3> points;
    bool serving = false;
    const int players = m_match != nullptr ? m_match->GetPlayerCount() : 0;
    for (int index = 0; index < players; ++index)
    {
        const CTennisPlayer* player = m_match->GetPlayer(index);
        if (player == nullptr)
            continue;
        serving = serving || player->GetPlayState() == 0;
        if (player->IsShown())
            points.push_back(D3DXVECTOR3(player->GetPosition().x, 0.0f, player->GetPosition().z));
    }
    const CTennisBall* ball = m_match != nullptr ? m_match->GetBall(0) : nullptr;
    if (ball != nullptr)
        points.push_back(D3DXVECTOR3(ball->GetPosition().x, 0.0f, ball->GetPosition().z));
    // Nothing to frame keeps the goal it had.
    if (!points.empty())
    {
        const bool outside =
            std::any_of(points.begin(), points.end(),
                        [](const D3DXVECTOR3& point)
                        { return point.x < -60.0f || point.z < -120.0f || point.x > 60.0f || point.z > 120.0f; });
        float widest = 0.0f;
        for (const D3DXVECTOR3& point : points)
            widest = std::max(widest, std::fabs(outside ? point.x : point.z));
        // With all points inside the bounds depth decides: a largest |z| of 75 gives 120 * 0.5 -
        // 120 = -60. With one outside, width decides: a largest |x| of 72.5 gives 75 * 0.5 = 37.5.
        if (!outside)
            m_zoomGoal = 120.0f * Clamp(std::max(widest - 30.0f, 0.0f) / 90.0f, 0.0f, 1.0f) - 120.0f;
        else
            m_zoomGoal = 75.0f * Clamp(std::max(widest - 60.0f, 0.0f) / 25.0f, 0.0f, 1.0f);
    }
    // A serve overrides the goal worked out above, so this test has to come last.
    if (serving)
        m_zoomGoal = 75.0f;
    const float gap = m_zoomGoal - m_zoom;
    const float step = seconds * kZoomSpeed;
    if (std::fabs(gap) <= 0.001f || std::fabs(gap) <= step)
        m_zoom = m_zoomGoal;
    else
        m_zoom += gap > 0.0f ? step : -step;
}

void CMatchCamera::UpdateBaselineView(float seconds)
{
    bool found = false;
    const D3DXVECTOR3 player = FollowedPosition(&found);
    m_previousAnchor[m_mode] = m_anchor[m_mode];
    const bool facing = Faces();
    // The first frame takes the player's x without the limit of 45; a point that starts at 60
    // skips the dead zone on the next frame and is clamped to 45.
    if (m_modeTime < 0.01f)
    {
        m_trackingPoint = D3DXVECTOR3(player.x, 0.0f, facing ? -125.0f : 125.0f);
    }
    else
    {
        // A dead zone of 20 either side before the eye slides along the baseline.
        if (m_trackingPoint.x >= -45.0f && m_trackingPoint.x <= 45.0f)
        {
            // With the point at 0 a player at 30 drags it to 10, leaving the player on the zone's
            // edge.
            if (player.x >= m_trackingPoint.x + 20.0f)
                m_trackingPoint.x = player.x - 20.0f;
            else if (player.x <= m_trackingPoint.x - 20.0f)
                m_trackingPoint.x = player.x + 20.0f;
        }
        m_trackingPoint.x = Clamp(m_trackingPoint.x, -45.0f, 45.0f);
    }
    D3DXVECTOR3 offset = m_defaultEyeOffset;
    if (!facing)
        offset.z = -offset.z;
    m_anchor[m_mode] = m_trackingPoint + offset;
    m_eye[m_mode] = m_anchor[m_mode];
    if (m_shakeActive)
        m_eye[m_mode] += m_shakeOffset;
    m_target[m_mode] = m_trackingPoint;
    m_target[m_mode].y += m_targetLift;
    Compose(false);
    m_modeTime += seconds;
}

void CMatchCamera::UpdateFollowView(float seconds)
{
    // The further the subject is from z 0, the higher and further back the eye goes and the lower
    // it looks: at |z| 70, away is 0.5, the offset is (0, 91.64, -215) and the look-at height
    // 12.5. No subject counts as z 0.
    const CTennisPlayer* subject = m_match != nullptr ? m_match->FindPlayerById(m_animationSubject) : nullptr;
    const float subjectZ = subject != nullptr ? subject->GetPosition().z : 0.0f;
    const float away = Clamp(std::fabs(subjectZ) / 140.0f, 0.0f, 1.0f);
    m_previousAnchor[m_mode] = m_anchor[m_mode];
    const float height = 5.0f + 15.0f * (1.0f - away);
    D3DXVECTOR3 offset(0.0f, 80.14f + 23.0f * away, -150.0f - 130.0f * away);
    bool found = false;
    const D3DXVECTOR3 player = FollowedPosition(&found);
    D3DXVECTOR3& target = m_target[m_mode];
    if (found)
        target = player;
    target.x = Clamp(target.x, -30.0f, 30.0f);
    if (Faces())
    {
        target.z = Clamp(target.z, -40.0f, -10.0f);
    }
    else
    {
        target.z = Clamp(target.z, 10.0f, 40.0f);
        offset.z = -offset.z;
    }
    m_anchor[m_mode] = target + offset;
    // The spring needs the previous anchor too, which is why it is saved before the new one is
    // written.
    m_eye[m_mode] = SpringStep(m_eye[m_mode], m_anchor[m_mode], m_previousAnchor[m_mode], seconds, kSpringStiffness,
                               kSpringDamping, kSpringRest);
    if (m_shakeActive)
        m_eye[m_mode] += m_shakeOffset;
    // Sharing the eye's x lets the camera slide sideways without turning.
    target.x = m_eye[m_mode].x;
    target.y = height;
    Compose(false);
}

void CMatchCamera::UpdateBroadcastView(float seconds)
{
    m_previousAnchor[m_mode] = m_anchor[m_mode];
    m_previousTarget = m_trackingPoint;
    const bool guardian = IMatch::GetGuardianMode() == 2;
    D3DXVECTOR3 direction =
        guardian ? D3DXVECTOR3(0.0f, -0.40086266f, 0.91613805f) : D3DXVECTOR3(0.0f, -0.435303f, 0.900284f);
    const float height = guardian ? 163.69f : 163.14f;
    const float distance = guardian ? 380.69f : 364.69f;
    D3DXVECTOR3& anchor = m_anchor[m_mode];
    D3DXVECTOR3& target = m_target[m_mode];
    if (Faces())
    {
        anchor = D3DXVECTOR3(0.0f, height, -distance);
    }
    else
    {
        anchor = D3DXVECTOR3(0.0f, height, distance);
        direction.z = -direction.z;
    }
    // Taken before the zoom shifts the anchor, so zooming changes the distance and not the point
    // looked at: a zoom of -120 leaves 80 of the 200 units.
    target = anchor + 200.0f * direction;
    D3DXVECTOR3 back;
    const D3DXVECTOR3 away = anchor - target;
    D3DXVec3Normalize(&back, &away);
    anchor += back * m_zoom;
    if (m_shakeActive)
        anchor += m_shakeOffset;
    // On the first frame everything is set to its goal, because the stored eye and tracking point
    // may come from another view.
    if (m_modeTime <= 0.01f)
    {
        m_eye[m_mode] = anchor;
        m_trackingPoint = target;
        m_previousTarget = target;
        m_smoothedTarget = target;
    }
    else
    {
        bool found = false;
        const D3DXVECTOR3 player = FollowedPosition(&found);
        // Inside 65 by 125 the camera ignores the player; beyond that it moves by the overshoot,
        // so x 80 shifts it 15 and z -140 shifts it -15.
        const float shiftX = player.x > 65.0f ? player.x - 65.0f : (player.x < -65.0f ? player.x + 65.0f : 0.0f);
        const float shiftZ = player.z < -125.0f ? player.z + 125.0f : (player.z > 125.0f ? player.z - 125.0f : 0.0f);
        anchor.x += shiftX;
        anchor.z += shiftZ;
        m_eye[m_mode] = SpringStep(m_eye[m_mode], anchor, m_previousAnchor[m_mode], seconds, kSpringStiffness,
                                   kSpringDamping, kSpringRest);
        m_trackingPoint = target + D3DXVECTOR3(0.0f, 0.0f, shiftZ);
        m_smoothedTarget = SpringStep(m_smoothedTarget, m_trackingPoint, m_previousTarget, seconds, kSpringStiffness,
                                      kSpringDamping, kSpringRest);
        target.x = m_eye[m_mode].x;
        target.z = m_smoothedTarget.z;
    }
    if (m_shakeActive)
        target += m_shakeOffset;
    Compose(false);
    m_modeTime += seconds;
}

void CMatchCamera::UpdateCloseFollow()
{
    const CTennisPlayer* player = m_match != nullptr ? m_match->FindPlayerById(m_followId) : nullptr;
    // A followed player that has gone leaves the last view standing.
    if (player == nullptr)
        return;
    const D3DXVECTOR3 position = player->GetPosition();
    D3DXVECTOR3 offset = m_closeFollowOffset;
    if (player->GetDirection().z < 0.5f)
        offset.z = -offset.z;
    const D3DXVECTOR3 eye = position + offset;
    const D3DXVECTOR3 lookAt = position + D3DXVECTOR3(0.0f, m_closeFollowLift, 0.0f);
    // Eye and look-at point are locals, so the point tables and their getters do not show this
    // view.
    ComposeFrom(eye, lookAt, false);
    if (m_engine == nullptr)
        return;
    m_engine->SetTransform(2, &m_view);
    m_engine->SetTransform(3, &m_projection);
}

void CMatchCamera::UpdateAnimation(float seconds)
{
    const CTennisPlayer* subject = m_match != nullptr ? m_match->FindPlayerById(m_animationSubject) : nullptr;
    D3DXMATRIX subjectFrame;
    D3DXMATRIX ballFrame;
    if (subject != nullptr)
    {
        subjectFrame = PlayerFrame(subject);
        ballFrame = BallFrame(m_match->GetBall(0));
    }
    float fov = m_fov;
    // m_anchor holds the look-at point in this mode, and fov goes in with the current value, so a
    // flight that leaves it alone changes nothing.
    m_animations->Update(seconds, subject != nullptr ? &subjectFrame : nullptr,
                         subject != nullptr ? &ballFrame : nullptr, &m_eye[kModeAnimation], &m_anchor[kModeAnimation],
                         &fov);
    // Small fov steps of a flight keep the frustum: only a real change rebuilds it.
    if (std::fabs(fov - m_fov) > 1.0f)
        m_dirty = true;
    m_fov = fov;
    ComposeFrom(m_eye[kModeAnimation], m_anchor[kModeAnimation], false);
    // Checked after composing, so the final pose still reaches the matrices before the mode
    // changes.
    if (m_animations->IsFinished())
        SetMode(m_mapScene ? kModeMapFollow : kModePlay);
}

void CMatchCamera::UpdateOrbit(float t)
{
    m_fov = 30.0f;
    if (m_engine != nullptr)
        m_engine->EnableFog(true);
    HandleOrbitInput(t);
    const CTennisPlayer* local = m_match != nullptr ? m_match->GetLocalPlayer() : nullptr;
    // Without a local player the orbit has no centre: the last view stays.
    if (local == nullptr)
        return;
    UpdateOrbitPose();
    Compose(true);
}

void CMatchCamera::HandleOrbitInput(float t)
{
    IKepInput* input = GetMatchControls()->GetInput();
    if (input == nullptr)
        return;
    const float k = t * kMsToSeconds;
    float x = 0.0f;
    float y = 0.0f;
    float wheel = 0.0f;
    input->GetMouseDelta(&x, &y, &wheel);
    wheel = Clamp(wheel, -45.0f, 45.0f);
    // The step grows with the distance: at 150, a wheel of 45 over 16 ms adds 150 / 15 * 2 * 0.72
    // = 14.4.
    m_orbitDistance = Clamp(m_orbitDistance + m_orbitDistance / 15.0f * 2.0f * (wheel * k), 30.0f, 200.0f);
    if (input->IsMouseButtonHeld(1))
    {
        m_orbitYaw += x * k * 0.2f;
        // Negative pitch lifts the eye, and these limits keep it above the pivot and away from
        // straight overhead, where the computed up vector fails.
        m_orbitPitch = Clamp(m_orbitPitch - y * k * 5.0f, -60.0f, -5.0f);
    }
    if (input->IsMouseButtonHeld(2))
        m_orbitHeight = Clamp(m_orbitHeight - y * k, -8.0f, 8.0f);
}

void CMatchCamera::UpdateOrbitPose()
{
    D3DXVECTOR3& target = m_target[kModeOrbit];
    target = m_match->GetLocalPlayer()->GetPosition();
    target.y = m_orbitHeight + 10.0f;
    D3DXMATRIX pitch;
    D3DXMATRIX yaw;
    D3DXMATRIX place;
    D3DXMatrixRotationX(&pitch, D3DXToRadian(m_orbitPitch));
    // m_orbitYaw is in radians here, whereas the map orbit keeps degrees in the same field.
    D3DXMatrixRotationY(&yaw, m_orbitYaw);
    // The pivot height is fixed at 1, so m_orbitHeight tilts the gaze without moving the eye.
    // Pitch -30 at distance 150 puts the eye at height 150 * 0.5 + 1 = 76.
    D3DXMatrixTranslation(&place, target.x, 1.0f, target.z);
    const D3DXMATRIX pose = pitch * yaw * place;
    const D3DXVECTOR3 back(0.0f, 0.0f, m_orbitDistance);
    D3DXVec3TransformCoord(&m_eye[kModeOrbit], &back, &pose);
}
