/*
 * Runs one player's frame: who supplies the input, how it becomes movement, serve or swing, and
 * which motion is requested. Update branches on the control type; the acting branches pass through
 * UpdateConditions and then an action routine, where UpdateActions reads the buttons, moves the
 * player and calls UpdateServe or UpdateSwing by m_playState, 0 for serving and 1 for the rally.
 * Motions are requested by name through PlayMotion and recorded by SetActionState, which sets
 * m_motionBusy and m_oneShot for the rest of the frame to test. Effects, model and held ball are
 * updated last, after the motion is settled.
 */
#include "client/Tennis/players/CTennisPlayer.h"

#include "client/Tennis/ai/TennisAIBase.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/Tennis/players/MotionNames.h"
#include "client/Tennis/shots/CServeGauge.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/AIManager.h"
#include "client/Tennis/tables/CShotRecord.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "client/config/RunTrace.h"
#include "client/net/sessions/CGameNet.h"
#include "engine/include/IKepCollide.h"
#include "engine/include/IKepObject.h"

#include <cmath>
#include <cstring>

namespace
{

enum Motion
{
    kRootIdle = 0,
    kFirstRun = 1,
    kLastRun = 8,
    // Brakes follow the runs in the same order, so a run's brake is its id plus 8: run 3 brakes
    // with motion 11.
    kFirstBrake = 9,
    kServeShot = 20,
    kFailSwingLeft = 21,
    kFailSwingRight = 22,
    kFailSwingUp = 23,
    kFailSwingFront = 102,
    kDamage = 117,
    kDeath = 118,
};

const float kServeMoveSpeed = 15.0f;
const float kMinRunAnimationSpeed = 0.4f;
const float kFullRunAnimationRatio = 0.95f;
// The cosine of about 73 degrees, measured between the wanted direction and the present velocity.
const float kBrakeDotLimit = 0.3f;

// The run motions 1 to 8 in the player's own frame; the diagonals are short on purpose, so a
// straight direction wins a tie with them.
const D3DXVECTOR3 kRunDirections[8] = {
    D3DXVECTOR3(0, 0, 1),        D3DXVECTOR3(0, 0, -1),      D3DXVECTOR3(-1, 0, 0),        D3DXVECTOR3(1, 0, 0),
    D3DXVECTOR3(-0.1f, 0, 0.1f), D3DXVECTOR3(0.1f, 0, 0.1f), D3DXVECTOR3(-0.1f, 0, -0.1f), D3DXVECTOR3(0.1f, 0, -0.1f),
};

// No cut-scene runs (none can without a match).
bool IsMovieIdle(const IMatch* match)
{
    return match == nullptr || match->GetMovies()->IsIdle();
}

bool IsRunMotion(int motion)
{
    return motion >= kFirstRun && motion <= kLastRun;
}

float Length(const D3DXVECTOR3& vector)
{
    return std::sqrt(vector.x * vector.x + vector.y * vector.y + vector.z * vector.z);
}

}

void CTennisPlayer::Update(const MatchInputRecord& input, float elapsedMs)
{
    if (m_modelObject == nullptr)
        return;
    // A copy is kept because the AI and the action code overwrite it, while the caller's record is
    // const.
    m_input = input;
    DropActionEvents();
    if (GetMatchStageHost()->GetCurrentScene() == SceneKind::ChatRoom)
        UpdateScene(elapsedMs);

    const float seconds = elapsedMs / 1000.0f;
    const int gameType = IMatch::GetGameType();
    // In game types 1 and 3 the local and remote branches leave before conditions and actions, so
    // those players only get the effect and model updates after the switch.
    const bool onlineTwoSided = gameType == 1 || gameType == 3;
    const bool localGame = IMatch::IsLocalGameType(gameType);
    const bool aiActive = m_ai != nullptr && m_ai->IsEnabled();
    switch (m_controlType)
    {
    case kLocal:
        if (IsObserver() || onlineTwoSided)
            break;
        // An enabled AI rewrites the local player's input, so it has to run before the conditions
        // and actions read it.
        if (aiActive)
            m_ai->Update(&m_input, seconds);
        UpdateConditions(seconds, &m_input);
        UpdateActions(&m_input, elapsedMs);
        // Queued after the actions, so that the event follows this frame's movement and motion.
        if ((gameType == 0 || gameType == 2) && !m_movementLocked)
            QueueStateEvent();
        break;
    case kRemote:
        if (onlineTwoSided)
            break;
        UpdateConditions(seconds, &m_input);
        ReplayRemoteState(elapsedMs);
        UpdateServeRing();
        break;
    case kComputer:
        if (aiActive)
        {
            m_ai->Update(&m_input, seconds);
            UpdateConditions(seconds, &m_input);
            UpdateActionsComputer(&m_input, elapsedMs);
        }
        else
        {
            UpdateConditions(seconds, &m_input);
            UpdateNpc(elapsedMs);
        }
        break;
    case kPartner:
        // A partner has three modes. Without an AI object it acts on blank input; with an enabled
        // one it acts on the AI's input, refreshed in a local game or, for types 0 and 2, while
        // the match is playing; with a disabled one it replays received state like a remote
        // player.
        if (m_ai == nullptr)
        {
            std::memset(&m_input, 0, sizeof(m_input));
            UpdateConditions(seconds, &m_input);
            UpdateActionsComputer(&m_input, elapsedMs);
        }
        else if (aiActive)
        {
            const IMatch* match = m_match;
            const bool aiGameType = gameType == 0 || gameType == 2 || localGame;
            if (aiGameType && (localGame || (match != nullptr && match->IsPlaying())))
                m_ai->Update(&m_input, seconds);
            UpdateConditions(seconds, &m_input);
            UpdateActionsComputer(&m_input, elapsedMs);
            if (!localGame && !m_movementLocked)
                QueueStateEvent();
        }
        else if (!localGame && !onlineTwoSided)
        {
            UpdateConditions(seconds, &m_input);
            ReplayRemoteState(elapsedMs);
            UpdateServeRing();
        }
        break;
    default:
        break;
    }

    ShowRacketEffects(IsSwingMotion(m_requestedMotion) && gameType != 1);
    UpdateChargeEffect(elapsedMs);
    UpdateFootstepEffects(elapsedMs);
    UpdateChantEffect();
    UpdateModel(elapsedMs);
    UpdateAttachments(elapsedMs);
    // Placed after the model update, so that the ball follows the hand of this frame's pose and
    // not of the last one.
    if (m_ballHeld)
        PlaceBallAtBone("bone_ball");
}

// Covers the serve shot, the left, right and upward failed swings and two further blocks of ids.
// The failed front swing, 102, lies outside and shows no racket effects.
bool CTennisPlayer::IsSwingMotion(int32_t motion)
{
    return (motion >= 20 && motion <= 23) || (motion >= 26 && motion <= 61) || (motion >= 65 && motion <= 88);
}

void CTennisPlayer::UpdateActions(MatchInputRecord* input, float elapsedMs)
{
    // The axes are saved because the record may be blanked below, while the charge update at the
    // end still needs the direction being held.
    const float startAxisX = input->m_axisX;
    const float startAxisZ = input->m_axisZ;
    if (IsSwinging())
        m_hitPlanner.UpdateSwing(elapsedMs, &m_position);
    if (m_dead)
    {
        m_inputLocked = true;
        // The death motion is requested once; the input lock is renewed on each frame the player
        // is dead.
        if (m_requestedMotion != kDeath)
            PlayMotion("MT_DeathAni", 0.0f, 0, 0);
    }
    // Must run before the record is cleared below. It stores the press in m_shotButtonState, which
    // survives the clearing and lets UpdateSwing answer a button during a one-shot motion.
    UpdateShotButtons(input);
    UpdateItemUse(input);
    UpdateCastGauge(elapsedMs / 1000.0f);
    if (m_oneShot || IsSwinging() || m_inputLocked || m_casting)
    {
        // With blank axes UpdateVelocity slows the player down, so one who was running glides to a
        // stop instead of halting at once.
        std::memset(input, 0, sizeof(*input));
        m_displacement = D3DXVECTOR3(0, 0, 0);
    }
    // These three motions swallow a press, so that it cannot start a swing before they are over.
    if (m_requestedMotion == kServeShot || m_requestedMotion == kFailSwingUp || m_requestedMotion == kFailSwingFront)
        m_shotButtonState = 0;
    // Once the serve has begun, the sideways axis steers the aim marker. It is then zeroed, so the
    // player stays in place and UpdateServe does not ask for the side-step motions.
    if (m_servePhase > 0)
    {
        IMatch* match = m_match;
        if (match != nullptr)
            match->GetServeGauge()->UpdateAimMarker(elapsedMs, input->m_axisX, 0.0f, m_position);
        input->m_axisX = input->m_axisY = input->m_axisZ = 0.0f;
    }
    // While swinging, the hit planner is given the position instead, at the top of this method, so
    // the ordinary movement is left out.
    if (!IsSwinging() || m_inputLocked)
    {
        UpdateVelocity(*input, elapsedMs);
        ApplyDisplacement();
    }
    if (!(m_diving && m_inputLocked))
    {
        if (m_diving)
            UpdateDive(elapsedMs);
        if (!m_inputLocked && !m_casting)
        {
            if (m_playState == 0)
                UpdateServe(*input);
            else if (m_playState == 1)
                UpdateSwing(*input);
        }
    }
    // Asked again because UpdateSwing may have started a swing a moment ago.
    if (IsSwinging())
        m_hitPlanner.UpdateCharge(elapsedMs, startAxisX, startAxisZ);
}

// Reduces the buttons to one state in which the higher number wins, while button 3 cancels the
// other three. The special shot needs a filled gauge and no cast in progress; otherwise a lower
// button still counts. Buttons 0 and 2 together give 3 with a filled gauge and 1 with an empty
// one.
int32_t CTennisPlayer::UpdateShotButtons(MatchInputRecord* input)
{
    uint8_t* buttons = input->m_shotPressed;
    if (buttons[3] != 0)
        buttons[0] = buttons[1] = buttons[2] = 0;
    int32_t state = 0;
    if (buttons[0] != 0)
        state = 1;
    if (buttons[1] != 0)
        state = 2;
    if (buttons[2] != 0 && !m_casting && m_specialGauge.GetValue() != 0)
        state = 3;
    // Being hit drops the press and breaks off a dive.
    if (m_requestedMotion == kDamage)
    {
        state = 0;
        SetDiving(false);
    }
    else if (m_requestedMotion == kFailSwingLeft || m_requestedMotion == kFailSwingRight)
    {
        state = 0;
    }
    m_shotButtonState = state;
    return state;
}

// A swing sets its own speed and outranks the play state. States other than 0 and 1 have no speed,
// so input cannot move the player in them.
float CTennisPlayer::GetMoveSpeed() const
{
    if (IsSwinging())
        return m_hitPlanner.GetRowMoveSpeed();
    if (m_playState == 0)
        return kServeMoveSpeed;
    return m_playState == 1 ? m_runSpeed : 0.0f;
}

float CTennisPlayer::GetAcceleration() const
{
    if (m_playState == 0)
        return kServeMoveSpeed / m_accelerationTime;
    return m_playState == 1 ? m_runSpeed / m_accelerationTime : 0.0f;
}

void CTennisPlayer::UpdateVelocity(const MatchInputRecord& input, float elapsedMs)
{
    const float seconds = elapsedMs / 1000.0f;
    D3DXMATRIX world;
    BuildWorldMatrix(&world);
    // In Direct3D's row layout the first row of the world matrix is the player's own x axis, here
    // its right-hand side.
    const D3DXVECTOR3 right(world._11, world._12, world._13);
    D3DXVECTOR3 desired = right * input.m_axisX;
    // The serving player only moves sideways.
    if (m_playState != 0)
        desired += m_direction * input.m_axisZ;
    const float speed = GetMoveSpeed();
    const float length = Length(desired);
    // Only the direction of the input counts: a half-pushed stick runs as fast as a full one, and
    // a diagonal is no faster than a straight line.
    m_inputDirection = length > 0.0f ? desired / length : D3DXVECTOR3(0, 0, 0);
    // The share of full speed gained or lost in this frame; m_accelerationTime must not be zero.
    // With speed 15, a time of 0.25 and a 50 ms frame it is 0.2, so the velocity grows by 3 per
    // frame and is full after five.
    const float step = seconds / m_accelerationTime;
    if (length > 0.0f)
    {
        m_velocity += m_inputDirection * speed * step;
        const float velocityLength = Length(m_velocity);
        if (velocityLength > speed && velocityLength > 0.0f)
            m_velocity *= speed / velocityLength;
    }
    else
    {
        const float velocityLength = Length(m_velocity);
        // Slows down at the same rate. A player at rest ends up in the zero case as well, which
        // keeps the division below away from a zero length.
        const float shrunk = velocityLength - speed * step;
        if (shrunk < 0.0001f)
            m_velocity = D3DXVECTOR3(0, 0, 0);
        else
            m_velocity *= shrunk / velocityLength;
    }
    m_displacement = m_velocity * seconds;
    m_referenceSpeed = speed;
}

void CTennisPlayer::ApplyDisplacement()
{
    // A player at rest skips the clamps too, so they act only on frames with movement.
    if (m_displacement.x == 0.0f && m_displacement.y == 0.0f && m_displacement.z == 0.0f)
        return;
    if (m_collisionBody != nullptr)
    {
        MoveWithCollision(&m_displacement);
        if (m_playState == 0)
            ClampServePosition();
    }
    else
    {
        m_position.x += m_displacement.x;
        m_position.z += m_displacement.z;
        m_position.y = 0.0f;
    }
    ClampToOwnHalf();
    Report(13, 7, &m_position);
}

void CTennisPlayer::MoveWithCollision(const D3DXVECTOR3* displacement)
{
    if (m_collisionBody == nullptr)
    {
        m_position.x += displacement->x;
        m_position.z += displacement->z;
        m_position.y = 0.0f;
    }
    else
    {
        // The body is handled by its centre, which lies m_collisionSize.y above the feet. The
        // moved centre is read back from the same variable, and the player is put on the ground
        // again.
        D3DXVECTOR3 centre(m_position.x, m_position.y + m_collisionSize.y, m_position.z);
        m_collisionBody->Move(displacement, &centre);
        m_position = D3DXVECTOR3(centre.x, 0.0f, centre.z);
    }
    Report(13, 7, &m_position);
}

// Keeps the server on its side of the centre line, between 5 and 45 from it. Right is +x when
// facing +z and -x when facing the other way, hence the comparison of the two flags. Facing -z and
// serving from the right, the range is -45 to -5, so x = -3 becomes -5.
void CTennisPlayer::ClampServePosition()
{
    const bool facingPlusZ = !(m_direction.z < -0.5f);
    const bool positiveRange = facingPlusZ == m_serveSideRight;
    const float low = positiveRange ? 5.0f : -45.0f;
    const float high = positiveRange ? 45.0f : -5.0f;
    const float clamped = m_position.x < low ? low : (m_position.x > high ? high : m_position.x);
    if (clamped == m_position.x)
        return;
    m_position.x = clamped;
    // The body is moved along, so that the next collision step does not start from the place
    // outside the range.
    if (m_collisionBody != nullptr)
        m_collisionBody->SetPosition(&m_position);
}

void CTennisPlayer::ClampToOwnHalf()
{
    const int gameType = IMatch::GetGameType();
    if (gameType == 1 || gameType == 3)
        return;
    // A player facing -z owns the positive half. The trigger and the landing line differ: z = 3 is
    // left alone, while z = 0.5 is put back to 5.
    if (m_direction.z < -0.5f)
    {
        if (m_position.z <= 1.0f)
            m_position.z = 5.0f;
    }
    else if (m_position.z >= -1.0f)
    {
        m_position.z = -5.0f;
    }
    Report(13, 7, &m_position);
}

void CTennisPlayer::UpdateDive(float elapsedMs)
{
    // A dive covers ground at 70 percent of the present move speed, along the stored direction and
    // without height.
    const float distance = GetMoveSpeed() * 0.7f * elapsedMs / 1000.0f;
    const D3DXVECTOR3 displacement(m_diveDirection.x * distance, 0.0f, m_diveDirection.z * distance);
    MoveWithCollision(&displacement);
}

void CTennisPlayer::SetDiving(bool diving)
{
    m_diving = diving;
    Report(20, -1, &m_diving);
}

void CTennisPlayer::ClearTransformation()
{
    // Set directly, so unlike SetDiving this sends no report.
    m_diving = false;
    m_diveDirection = D3DXVECTOR3(0, 0, 1);
    m_oneShot = false;
}

void CTennisPlayer::SetPlayState(int32_t state)
{
    // Runs even when the player is already serving, as does BeginServeState at the end, so setting
    // state 0 again starts the serve afresh. The middle block is for real changes only.
    if (state == 0)
    {
        m_hitPlanner.PollSwingMotion();
        m_oneShot = false;
    }
    if (state != m_playState)
    {
        m_motionStart = 0.0f;
        m_playState = state;
        ShowRacketEffects(false);
        SetDiving(false);
        m_inputLocked = false;
    }
    BeginServeState();
}

void CTennisPlayer::BeginServeState()
{
    m_servePhase = 0;
    // The ball is in the hand exactly when a serve begins; entering another state takes it out.
    m_ballHeld = m_playState == 0;
    if (m_playState != 0)
        return;
    // The side is fixed from where the player stands, and ClampServePosition then holds it there.
    // x = 0 counts as right on court side 1 and as left on the other.
    m_serveSideRight = m_courtSide == 1 ? m_position.x >= 0.0f : m_position.x < 0.0f;
    const int32_t report = 1;
    Report(15, kReportAsEveryPlayer, &report);
}

// Walks through three phases: 0 waits for a press, 1 lets the gauge run, 2 plays the serve motion
// and hits the ball on the way. Each change is reported, and the end of the motion leads into the
// rally state.
void CTennisPlayer::UpdateServe(const MatchInputRecord& input)
{
    IMatch* match = m_match;
    if (match == nullptr)
        return;
    CServeGauge* gauge = match->GetServeGauge();
    // Cleared first, then set again by any motion request that goes through SetActionState. If it
    // is still clear at the end, the serve idle is played.
    m_motionBusy = false;
    const bool countdownOver = match->IsHudCountdownDone();
    const bool shotPressed = input.m_shotPressed[0] != 0 || input.m_shotPressed[1] != 0;
    if (input.m_axisX < -0.5f)
        PlayMotion("MT_ServeLeft", 0.0f, 100, 0);
    else if (input.m_axisX > 0.5f)
        PlayMotion("MT_ServeRight", 0.0f, 100, 0);

    int32_t report = 0;
    if (m_servePhase == 0)
    {
        // The end of the countdown counts as a press, so a player who does nothing still starts
        // the serve.
        if (shotPressed || countdownOver)
        {
            m_servePhase = 1;
            TraceRunLine("match serve toss by player %d\n", int(m_netId));
            match->StartHudCountdown(false);
            gauge->Reset(true);
            report = 2;
            Report(15, kReportAsEveryPlayer, &report);
        }
    }
    else if (m_servePhase == 1)
    {
        if (gauge->IsReleased() || shotPressed)
        {
            m_servePhase = 2;
            // Has to be cleared here, since the hit in phase 2 waits for a ball not yet released.
            // HitServeShot reads the gauge only at that later point, after the reset below.
            m_ballReleased = false;
            gauge->Reset(false);
            PlayMotion("MT_ServeShot", 0.0f, 80, 0);
            if (gauge->GetChargeState() == 2)
                match->PlayEffect(22, 1.0f, &m_position, &m_direction, &m_groundMarkerMatrix);
            report = 3;
            Report(15, kReportAsEveryPlayer, &report);
        }
    }
    else if (m_servePhase == 2)
    {
        const float position = GetMotionPosition();
        // The ball's shot clears every player's release flag while this motion still runs, so
        // only a ball still in the hand is served.
        if (position >= m_serveTime && !m_ballReleased && m_ballHeld)
        {
            TraceRunLine("match serve hit by player %d\n", int(m_netId));
            HitServeShot();
            m_ballReleased = true;
            m_ballHeld = false;
        }
        bool looped = false;
        if (m_modelObject != nullptr)
            m_modelObject->IsAnimationLooped(&looped);
        // Position is tested besides the loop flag, so the phase also ends without a model to ask.
        // SetPlayState(1) then takes a ball still held out of the hand.
        if (looped || position >= 1.0f)
        {
            TraceRunLine("match serve motion of player %d over, ball %s\n", int(m_netId),
                         m_ballHeld ? "still in the hand" : "out of the hand");
            m_servePhase = 0;
            m_oneShot = false;
            report = 0;
            Report(15, kReportAsEveryPlayer, &report);
            SetPlayState(1);
            // Set after the change of state, so that the idle request at the bottom does not put a
            // rally player into the serve idle.
            m_motionBusy = true;
        }
        if (position < 1.0f)
            m_motionBusy = true;
    }
    if (!m_motionBusy && !m_oneShot)
        PlayMotion("MT_ServeIdle", 0.0f, 100, 0);
}

void CTennisPlayer::HitServeShot()
{
    IMatch* match = m_match;
    CTennisBall* ball = match != nullptr ? match->GetBall(0) : nullptr;
    if (ball == nullptr)
        return;
    CServeGauge* gauge = match->GetServeGauge();
    CShotRecord shot;
    shot.m_start = ball->GetPosition();
    // Measured from the ball and not from the player, so start plus displacement is the gauge's
    // aim point.
    shot.m_displacement = gauge->GetAimPoint() - ball->GetPosition();
    shot.m_curve = 0.0f;
    shot.m_playerId = m_netId;
    shot.m_chargeLevel = gauge->GetChargeState();
    // Charge state 2 turns the serve into a smash; other states give the ordinary serve.
    shot.m_shotType = shot.m_chargeLevel == 2 ? HitAct_Smash : HitAct_Serve;
    shot.m_addedSpeed = gauge->GetPower() + m_shotModifiers[1];
    ball->QueueShot(0.0f, 0, &shot, true);
    if (GetMatchStageHost()->GetCurrentScene() == SceneKind::Tutorial)
        match->GetTutorial().OnLocalPlayerAction();
}

// Compares each ball's distance from the player; on a tie the lower index stays. Without a match
// or balls it returns null and a distance of 0, so callers must look at the pointer before
// trusting the distance.
CTennisBall* CTennisPlayer::FindNearestBall(float* distance) const
{
    const IMatch* match = m_match;
    CTennisBall* nearest = nullptr;
    float best = 0.0f;
    for (int index = 0; match != nullptr && index < match->GetBallCount(); ++index)
    {
        CTennisBall* ball = match->GetBall(index);
        const float away = Length(ball->GetPosition() - m_position);
        if (nearest == nullptr || away < best)
        {
            nearest = ball;
            best = away;
        }
    }
    if (distance != nullptr)
        *distance = best;
    return nearest;
}

void CTennisPlayer::UpdateSwing(const MatchInputRecord& input)
{
    int blend = 150;
    m_motionBusy = false;
    // A one-shot motion blocks this part unless a button is down, which may break into it.
    if (!m_oneShot || m_shotButtonState != 0)
    {
        if (!m_oneShot && !IsSwinging())
            UpdateRunMotion();
        if (IsSwinging())
        {
            int motion = kNoMotion;
            m_hitPlanner.SelectSwing(&motion, &blend);
            if (motion != kNoMotion)
                PlayMotion(GetMotionName(motion), 0.0f, blend, 0);
        }
        else if (m_shotButtonState != 0)
        {
            CTennisBall* ball = FindNearestBall(nullptr);
            if (ball == nullptr)
                return;
            // A press ends in one of four ways: the planner finds a hit, it reports failure and a
            // miss is played, the player dives for a bounce point within 100 units, or that point
            // is too far and a miss is played. A ball that cannot be returned goes straight to the
            // miss.
            if (ball->CanBeReturned(this, m_direction))
            {
                int motion = kNoMotion;
                uint8_t failed = 0;
                if (m_hitPlanner.PlanHit(ball, &motion, &blend, m_shotButtonState, &input, &failed))
                {
                    // Stops the run, so that its speed is not carried into the swing.
                    m_displacement = m_velocity = D3DXVECTOR3(0, 0, 0);
                    PlayMotion(GetMotionName(motion), 0.0f, blend, 0);
                }
                else if (failed != 0)
                {
                    PlayFailSwing(ball);
                }
                else
                {
                    uint8_t flag = 0;
                    D3DXVECTOR3 ground(0, 0, 0);
                    ball->GetBouncePoint(&flag, &ground);
                    ground.y = 0.0f;
                    if (Length(ground - m_position) <= 100.0f)
                        StartDive(ground);
                    else
                        PlayFailSwing(ball);
                }
            }
            else
            {
                PlayFailSwing(ball);
            }
        }
    }
    if (IsSwinging())
    {
        // SetActionState marks a motion that does not loop as one-shot. During a swing IsSwinging
        // takes over that role, so the flag is dropped together with a dive.
        m_oneShot = false;
        SetDiving(false);
    }
    // Idle is only the fallback, for when nothing above has requested a motion.
    if (!m_motionBusy && !m_oneShot && !IsSwinging())
    {
        const bool afterFail = m_currentMotion == kFailSwingFront || m_currentMotion == kFailSwingUp;
        PlayMotion("MT_RootIdle", 0.0f, afterFail ? 200 : 150, 0);
    }
}

// Plays the upward miss for a ball at or above the planner's highest row and within 30 units in z.
// Otherwise the side decides, mirrored by court side: a ball at greater x is to the right on side
// 1 and to the left on the other.
void CTennisPlayer::PlayFailSwing(const CTennisBall* ball)
{
    const D3DXVECTOR3& at = ball->GetPosition();
    const char* name = nullptr;
    if (at.y >= m_hitPlanner.GetMaxRowValue() && std::fabs(at.z - m_position.z) <= 30.0f)
        name = "MT_FailSwing_Up";
    else if ((at.x > m_position.x) == (m_courtSide == 1))
        name = "MT_FailSwing_R";
    else
        name = "MT_FailSwing_L";
    PlayMotion(name, 0.0f, 80, 0);
}

int32_t CTennisPlayer::NearestRunMotion(const D3DXVECTOR3& own, int32_t fallback)
{
    // The starting score is a threshold, so a zero vector returns the fallback. For a unit vector
    // halfway between forward and right, both straight runs score 0.707 and the diagonal 0.141.
    // Forward comes first in the table and an equal score does not replace it, so the result is 1.
    float best = 0.1f;
    int32_t chosen = fallback;
    for (int index = 0; index < 8; ++index)
    {
        const float dot = D3DXVec3Dot(&own, &kRunDirections[index]);
        if (dot > best)
        {
            best = dot;
            chosen = index + 1;
        }
    }
    return chosen;
}

void CTennisPlayer::UpdateRunMotion()
{
    D3DXMATRIX world;
    BuildWorldMatrix(&world);
    const D3DXVECTOR3 right(world._11, world._12, world._13);
    // Normalised, so the first frames of a run already pick their direction.
    D3DXVECTOR3 own(D3DXVec3Dot(&m_displacement, &right), 0.0f, D3DXVec3Dot(&m_displacement, &m_direction));
    const float ownLength = Length(own);
    int runId = 0;
    if (ownLength > 0.0f)
    {
        own /= ownLength;
        runId = NearestRunMotion(own, 0);
    }
    // Tested on the motion being played, so that adding 8 gives a brake id.
    if (IsRunMotion(m_currentMotion))
    {
        const float speed = Length(m_velocity);
        const D3DXVECTOR3 heading = speed > 0.0f ? m_velocity / speed : D3DXVECTOR3(0, 0, 0);
        const float dot = D3DXVec3Dot(&m_inputDirection, &heading);
        // A sharp turn, between about 73 and 90 degrees off the velocity, brakes only from the
        // higher speed limit. A reversal beyond 90 degrees uses m_brakeLow instead.
        const bool turning = dot >= 0.0f && runId != m_requestedMotion && speed >= m_brakeHigh && dot < kBrakeDotLimit;
        const bool reversing = dot < 0.0f && speed >= m_brakeLow;
        if (turning || reversing)
        {
            runId = m_currentMotion + 8;
            m_footstepPending = true;
            m_velocity *= 0.5f;
        }
    }
    // Without movement nothing is requested, which leaves m_motionBusy clear and lets UpdateSwing
    // fall back to idle.
    if (runId == 0)
        return;
    // A new run direction continues from the present phase plus a small step that depends on the
    // model, instead of starting its stride again. The value is ignored while the same run stays
    // requested.
    const float phase = GetModel() == 0 ? 1.0f / 18.0f : (GetModel() >= 1 && GetModel() <= 4 ? 0.05f : 0.0f);
    PlayMotion(GetMotionName(runId), GetMotionPosition() + phase, 80, 0);
}

void CTennisPlayer::SetActionState(int32_t motion, float start, int blendMs, int voiceFlag)
{
    if (m_casting)
        return;
    // Set for a repeated request too, so a motion asked for every frame keeps the idle fallback
    // away.
    m_motionBusy = true;
    if (motion != m_requestedMotion)
    {
        m_motionStart = start;
        m_requestedMotion = motion;
        m_motionBlend = blendMs;
        const int gameType = IMatch::GetGameType();
        if (gameType != 1 && gameType != 2)
            PlayMotionVoice(motion, voiceFlag != 0);
        // Without a model the motion counts as looping, so m_oneShot is not left set with no
        // animation to end it.
        bool looped = true;
        if (m_modelObject != nullptr)
            m_modelObject->IsAnimationLoopedAt(motion, &looped);
        m_oneShot = !looped;
    }
    if (IsRunMotion(motion))
    {
        if (m_referenceSpeed == 0.0f)
        {
            m_animationSpeed = 1.0f;
        }
        else
        {
            // The legs follow the ground speed, within 0.4 and 1. With a reference speed of 60, a
            // velocity of 15 gives 0.25 and is raised to 0.4, 45 gives 0.75, and 58 gives 0.97 and
            // plays at full speed.
            const float ratio = Length(m_velocity) / m_referenceSpeed;
            m_animationSpeed = ratio >= kFullRunAnimationRatio
                                   ? 1.0f
                                   : (ratio < kMinRunAnimationSpeed ? kMinRunAnimationSpeed : ratio);
        }
    }
    else if (IsMovieIdle(m_match))
    {
        // During a cut-scene a motion that is not a run keeps the speed it had.
        m_animationSpeed = 1.0f;
    }
    if (IsSwinging() && IsMovieIdle(m_match))
        m_animationSpeed = 1.0f;
}

// The facial player starts the expression and yields the motion id for the name; a negative id
// leaves the body motion alone. True therefore means only that a face is bound, not that the
// motion changed.
bool CTennisPlayer::PlayMotion(const char* name, float start, int blendMs, int voiceFlag)
{
    if (!m_faceBound)
        return false;
    int motion = -1;
    m_facialPlayer.PlayEmotion(name, &motion);
    if (motion >= 0)
        SetActionState(motion, start, blendMs, voiceFlag);
    return true;
}

void CTennisPlayer::PlayGuardianShot()
{
    const int gameType = IMatch::GetGameType();
    const CGameNet* session = GetGameNet();
    // Only the host or a local game arms the ball. Elsewhere the motion is requested without
    // touching the flags, and it is those flags that UpdateNpc checks before it hits the serve.
    if ((session != nullptr && session->IsHost()) || IMatch::IsLocalGameType(gameType))
    {
        m_ballHeld = true;
        m_ballReleased = false;
    }
    PlayMotion(IsGuardian() ? "MT_Guardian_Shot" : "MT_FailSwing_L", 0.0f, 200, 0);
    if (IsGuardian())
    {
        const int32_t started = 1;
        AIManager::GetInstance()->SendReport(9, &started);
    }
}
