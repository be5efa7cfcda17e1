/*
 * Steers players that have no input or active AI behind them: a computer player whose AI is absent
 * or disabled, and the three scripted players of the tutorial. UpdateNpc, called from Update,
 * either hands a tutorial player to a routine chosen by its net id or watches the running motion
 * and hits the ball once that motion passes its release point. The flags m_ballHeld and
 * m_ballReleased limit this to one hit per motion: whoever starts the motion sets the first and
 * clears the second, and the hit reverses both. Each shot is a CShotRecord queued on ball 0,
 * measured from its start point to the aim point.
 */
#include "client/Tennis/players/CTennisPlayer.h"

#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/Tennis/players/MotionNames.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/CShotRecord.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "engine/include/IKepObject.h"

#include <cmath>
#include <cstring>

namespace
{

const int kTutorialGameType = 5;
const int kTutorialServer = 1;
const int kTutorialPartner = 2;
const int kTutorialReceiver = 3;
// The lesson whose feeding player serves instead of feeding strokes.
const int kServingLesson = 8;
// Release points are fractions of a motion's length, compared with GetMotionPosition, where 1.0 is
// the end. At 0.53125 the ball leaves just past the middle of the motion.
const float kServeRelease = 0.53125f;
const float kTutorialServeRelease = 0.67139f;
const float kServeHeight = 15.0f;
const float kServeAimZ = 100.0f;
const float kCourtHalfWidth = 45.0f;
const float kPartnerReach = 50.0f;
const int kRootIdle = 0;

// The tutorial's lesson running with ball 0 in the match: what its scripted players need.
IMatchTutorial* RunningTutorial(IMatch* match, CTennisBall** ball)
{
    // The ball pointer is written before the lesson tests, so it can be set although the result is
    // null. Callers must therefore test the returned tutorial, which also guarantees a ball.
    if (match == nullptr)
        return nullptr;
    IMatchTutorial* tutorial = &match->GetTutorial();
    *ball = match->GetBall(0);
    if (*ball == nullptr || !tutorial->IsActive() || !tutorial->IsLessonRunning())
        return nullptr;
    return tutorial;
}

bool IsMovieRunning(const IMatch* match)
{
    return match != nullptr && !match->GetMovies()->IsIdle();
}

}

void CTennisPlayer::UpdateNpc(float elapsedMs)
{
    // The return below covers every net id in this scene, so the guardian serve code further down
    // does not touch a tutorial player's ball flags.
    if (IMatch::GetGameType() == kTutorialGameType && GetMatchStageHost()->GetCurrentScene() == SceneKind::Tutorial)
    {
        if (m_netId == kTutorialServer)
            RunTutorialServer(elapsedMs);
        else if (m_netId == kTutorialPartner)
            RunTutorialPartner(elapsedMs);
        else if (m_netId == kTutorialReceiver)
            RunTutorialReceiver(elapsedMs);
        return;
    }
    const float position = GetMotionPosition();
    // Only the serve motion serves: PlayGuardianShot puts the ball in the hand (other one-shot
    // motions, a point won or a hit taken, have none), and the model must already play it, not
    // the motion before. Looked at before the end of the motion is: one long frame can carry the
    // motion from before its release point past its end, and a serve missed is a round that never
    // ends.
    if (!m_ballReleased && m_ballHeld && m_currentMotion == m_requestedMotion && position >= kServeRelease)
    {
        // Both flags flip in the frame of the hit. Later frames of the same motion are still past
        // the release point, and without this each of them would queue another serve.
        m_ballReleased = true;
        HitComputerServe();
        m_ballHeld = false;
    }
    if (!m_oneShot)
    {
        m_ballHeld = false;
        m_motionBusy = false;
        // The idle request is written directly rather than through PlayMotion, so the start and
        // blend values of the previous request stay as they are.
        m_requestedMotion = kRootIdle;
        return;
    }
    // Update places the ball at the hand bone while m_ballHeld is set, so the hold has to end with
    // the motion.
    if (position >= 1.0f)
        m_ballHeld = false;
    m_motionBusy = true;
}

// Turns a value into one of three aims: 40 to the left, straight ahead, or 40 to the right for
// whatever falls outside the two tested bands. The result is kept within the court's half width.
// From x = 20, a value of 10 aims at -20, 50 aims at 20, and 90 gives 60, which is cut to 45.
float CTennisPlayer::GuardianServeAimX(float value, float x)
{
    float aim = x + 40.0f;
    if (value >= 0.0f && value < 39.0f)
        aim = x - 40.0f;
    else if (value >= 40.0f && value < 79.0f)
        aim = x;
    return aim < -kCourtHalfWidth ? -kCourtHalfWidth : (aim > kCourtHalfWidth ? kCourtHalfWidth : aim);
}

void CTennisPlayer::HitComputerServe()
{
    IMatch* match = m_match;
    CTennisBall* ball = match != nullptr ? match->GetBall(0) : nullptr;
    if (ball == nullptr)
        return;
    CShotRecord shot;
    shot.m_playerId = m_netId;
    shot.m_curve = 0.0f;
    shot.m_start = D3DXVECTOR3(m_position.x, kServeHeight, m_position.z);
    // Court side 1 serves toward positive z and the other side toward negative z.
    const float aimZ = m_courtSide == 1 ? kServeAimZ : -kServeAimZ;
    const int gameType = IMatch::GetGameType();
    const SceneKind scene = GetMatchStageHost()->GetCurrentScene();
    // The variant picks the shot: 0 is a stroke with 5 extra speed, 1 a plain stroke aimed at x =
    // 10, and others a lob. The displacement is relative to the player, so from x = -20 variant 1
    // gives 10 - (-20) = 30. Its y of -15 cancels the serve height and puts the end point on the
    // ground.
    if ((gameType == 5 || gameType == 6) && (scene == SceneKind::QuestRoom || scene == SceneKind::Challenge))
    {
        const int variant = match->GetComputerServeVariant();
        const float aimX = variant == 1 ? 10.0f : 5.0f;
        shot.m_shotType = variant == 0 || variant == 1 ? HitAct_Stroke : HitAct_Lob;
        shot.m_addedSpeed = variant == 0 ? 5.0f : 0.0f;
        shot.m_displacement = D3DXVECTOR3(aimX - m_position.x, -kServeHeight, aimZ - m_position.z);
    }
    else
    {
        shot.m_shotType = HitAct_GuardianServe;
        shot.m_addedSpeed = 0.0f;
        const float aimX = GuardianServeAimX(m_guardianServeValue, m_position.x);
        // With a y of 0 this shot's end point lies at serve height, unlike the branch above, which
        // ends on the ground.
        shot.m_displacement = D3DXVECTOR3(aimX - m_position.x, 0.0f, aimZ - m_position.z);
    }
    // The ball is moved to the recorded start first, because until now it was carried at the hand
    // bone, which is not the point the shot is computed from.
    ball->SetPosition(shot.m_start);
    ball->QueueShot(0.0f, 0, &shot, true);
}

void CTennisPlayer::RunTutorialReceiver(float)
{
    CTennisBall* ball = nullptr;
    const IMatchTutorial* tutorial = RunningTutorial(m_match, &ball);
    if (tutorial == nullptr)
        return;
    D3DXVECTOR3 place = m_position;
    tutorial->GetServePosition(&place);
    SetPosition(place);
    // Requested every frame without harm: SetActionState restarts a motion only when it differs
    // from the one already requested.
    PlayMotion("MT_RootIdle", 0.0f, 200, 0);
}

void CTennisPlayer::RunTutorialServer(float elapsedMs)
{
    CTennisBall* ball = nullptr;
    IMatchTutorial* tutorial = RunningTutorial(m_match, &ball);
    if (tutorial == nullptr)
        return;
    D3DXVECTOR3 stand = m_position;
    int action = -1;
    float waitMs = 0.0f;
    int shotType = 0;
    D3DXVECTOR3 target(0, 0, 0);
    tutorial->GetTargetPosition(&stand, &action, &waitMs, &shotType, &target);
    SetPosition(stand);
    const bool serving = tutorial->GetLesson() == kServingLesson;
    const char* const idle = serving ? "MT_ServeIdle" : "MT_RootIdle";
    const char* chosen = idle;
    // A running cut-scene adds no time, so the feed wait stands still until it ends. Once the wait
    // is reached the timer restarts, and the drill motion is chosen for this frame only.
    if (tutorial->AddFeedTime(IsMovieRunning(m_match) ? 0.0f : elapsedMs) >= waitMs)
    {
        tutorial->SetFeedTimer(0.0f);
        // A lesson without a drill names no motion: its feeding player stays idle.
        if (GetMotionName(action) != nullptr)
            chosen = GetMotionName(action);
    }
    if (!m_oneShot)
    {
        // Names are compared by text because GetMotionName returns its own pointer. Anything but
        // the idle is a drill motion, which arms the hand and takes the ball out of play until it
        // is hit.
        if (std::strcmp(chosen, idle) != 0)
        {
            m_ballHeld = true;
            m_ballReleased = false;
            ball->SetInPlay(false);
        }
        PlayMotion(chosen, 0.0f, 200, 0);
        return;
    }
    // Stays false without a model, so m_oneShot is then left alone. Once the animation has come
    // round, clearing the flag lets the next frame choose a motion again.
    bool looped = false;
    if (m_modelObject != nullptr)
        m_modelObject->IsAnimationLooped(&looped);
    if (looped)
        m_oneShot = false;
    const float release = serving ? kTutorialServeRelease : kServeRelease;
    // The ball leaves from the drill motion only: the serving lesson's idle plays once too.
    if (!m_ballReleased && m_ballHeld && m_currentMotion == m_requestedMotion && GetMotionPosition() >= release)
    {
        m_ballReleased = true;
        HitTutorialBall(&target, shotType);
        m_ballHeld = false;
        ball->SetInPlay(true);
    }
}

// Sends the ball from where it is now, so start plus displacement lands exactly on the target. The
// tutorial is told only after the shot is queued, and not at all when there is no ball or target.
void CTennisPlayer::HitTutorialBall(const D3DXVECTOR3* target, int32_t shotType)
{
    IMatch* match = m_match;
    CTennisBall* ball = match != nullptr ? match->GetBall(0) : nullptr;
    if (ball == nullptr || target == nullptr)
        return;
    CShotRecord shot;
    shot.m_start = ball->GetPosition();
    shot.m_displacement = *target - ball->GetPosition();
    shot.m_curve = 0.0f;
    shot.m_addedSpeed = -2.0f;
    shot.m_shotType = shotType;
    shot.m_playerId = m_netId;
    ball->QueueShot(0.0f, 0, &shot, true);
    match->GetTutorial().MarkActionDone();
}

void CTennisPlayer::RunTutorialPartner(float)
{
    CTennisBall* ball = nullptr;
    const IMatchTutorial* tutorial = RunningTutorial(m_match, &ball);
    if (tutorial == nullptr)
        return;
    D3DXVECTOR3 place = m_position;
    D3DXVECTOR3 aim(0, 0, 0);
    int action = -1;
    tutorial->GetMovePosition(&place, &aim, &action);
    SetPosition(place);
    // In other lessons the partner only takes its place; the swing below belongs to the serving
    // lesson.
    if (tutorial->GetLesson() != kServingLesson)
        return;
    int count = 0;
    int target = 0;
    tutorial->GetProgress(&count, &target);
    const D3DXVECTOR3 away = ball->GetPosition() - m_position;
    const float distance = std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z);
    // Comparing with the requested motion stops the press from being repeated once the lesson's
    // own swing has been requested.
    if ((count == 4 || count == 5) && distance < kPartnerReach && m_requestedMotion != action)
    {
        // UpdateSwing reads the button from this member, while the record passed along goes on to
        // the hit planner, so both have to say that button 1 is down.
        m_shotButtonState = 1;
        MatchInputRecord input = {};
        input.m_shotPressed[0] = 1;
        UpdateSwing(input);
    }
}
