/*
 * Runs one player's fishing as a state machine, from the start request through cast, wait, strike
 * and fight to the reel-in and the end. Update applies the state asked for in the previous frame,
 * runs one step of it, then updates the float and rebuilds the line. Each state starts at step -1
 * with fresh per-state values, while the bite, nibble and bait-gone flags outlive state changes.
 * Those flags are set from outside between updates and steer the waiting states. Bind must come
 * first, as without an owner Update does nothing.
 */
#include "client/MapMgr/minigame/fishing/PlayerFishingAction.h"

#include "client/MapMgr/minigame/MiniGamePackets.h"
#include "client/MapMgr/minigame/fishing/ClientFishingMgr.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "client/MapMgr/minigame/server/MiniGameRequest.h"
#include "client/MapMgr/objects/IMapEffects.h"
#include "client/MapMgr/objects/IMiniGameHolder.h"
#include "client/MapMgr/objects/MapObject.h"
#include "client/actors/CurveMath.h"
#include "client/config/MapCell.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/sound/CSoundManager.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

#include <algorithm>
#include <cmath>

namespace
{

const float kRadiansPerDegree = 3.14159265f / 180.0f;
// The two catch-sound values are shares of the finishing motion, compared with its progress from 0
// to 1.
const float kCancelCatchSound = 0.55f;
const float kSucceedCatchSound = 0.56f;
const float kSpringDamping = 0.5f;
const float kSpringRest = 0.01f;
const float kCastStiffness = 1.0f;
const float kReelStiffness = 3.0f;
// How far the reeled line's first control point swings towards the player.
const float kReelSwing = 15.0f;
const int kReelSoundDelayMs = 200;
const D3DXVECTOR3 kEffectDirection(0.0f, 0.0f, 1.0f);

// One bar serves both the strike and the fight, so each state sets it up again on entry.
FishingBar* Bar()
{
    return GathererMgr::GetInstance()->GetFishingBar();
}

void PlaySound(int sound)
{
    CSoundManager::GetInstance()->PlaySound(sound, FALSE);
}

void PlayEffect(int effect, const D3DXVECTOR3& at)
{
    if (IMapEffects* effects = GetMapEffects())
        effects->PlayEffect(effect, 1.0f, &at, &kEffectDirection);
}

// For requests that consist of the command alone; the bait request appends its landing point
// itself.
void SendRequest(int16_t command)
{
    CSendPacket request(command);
    SendMiniGameRequest(&request);
}

}

// States count from -1, so the name index is the state plus one: -1 gives "INACTIVE" and 6 gives
// "END". Anything outside gives an empty string.
const char* PlayerFishingAction::GetStateName(int state)
{
    static const char* const names[] = { "INACTIVE",   "THROWLURE", "WAIT4FISH", "BAITBITTEN",
                                         "FIGHT4FISH", "CANCEL",    "SUCCEED",   "END" };
    if (state < INACTIVE || state > END)
        return "";
    return names[state + 1];
}

PlayerFishingAction::PlayerFishingAction()
    : m_owner(nullptr), m_input(0), m_state(INACTIVE), m_previousState(INACTIVE), m_nextState(INACTIVE),
      m_stateTime(0.0f), m_facing(0.0f, 0.0f, -1.0f), m_lineVisible(0), m_floatVisible(0), m_nibbleEffect(0),
      m_nibble(0), m_startAccepted(0), m_baitGone(0), m_reelBone(-1)
{
    ClearBite();
    ResetStateValues();
    for (int point = 0; point < 2; ++point)
        m_previousTargets[point] = m_springPoints[point] = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

// Runs at every state change, so nothing kept here can carry a value from one state to the next.
// Step -1 is the entry step in all states. Flags set by answers, such as the bite, are left alone
// because the next state may still need them.
void PlayerFishingAction::ResetStateValues()
{
    m_step = -1;
    m_phase = 0.0f;
    m_lineTension = 0.0f;
    m_castAngles[0] = m_castAngles[1] = 0.0f;
    m_lineSet = 0;
    m_requestSent = 0;
    m_soundPlayed = 0;
    m_successes = -1;
    m_successesNeeded = -1;
    m_rodTip = m_reelStart = m_landingPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_reelSentAt = 0.0f;
    m_reeledIn = 0;
}

void PlayerFishingAction::ClearBite()
{
    m_bitten = 0;
    m_fishId = -1;
    m_struggleTime = 0.0f;
    // A group of -1 makes the fight reel in empty instead of running the bar.
    m_group = -1;
}

void PlayerFishingAction::Bind(IMiniGameHolder* owner)
{
    m_owner = owner;
    Bar()->Reset();
    m_float.Load();
    // The line and the springs copy the tip just below, so it has to be read first.
    // ResetStateValues sets m_rodTip to zero again and therefore comes last; earlier, it would
    // gather the line at the origin.
    TakeRodTip();
    m_line.Reset(m_rodTip);
    for (int point = 0; point < 2; ++point)
        m_previousTargets[point] = m_springPoints[point] = m_rodTip;
    m_lineVisible = 0;
    m_floatVisible = 0;
    ClearBite();
    m_input = 0;
    m_nibble = 0;
    m_nibbleEffect = 0;
    m_startAccepted = 0;
    m_baitGone = 0;
    m_state = m_previousState = m_nextState = INACTIVE;
    m_stateTime = 0.0f;
    ResetStateValues();
}

void PlayerFishingAction::StartTowards(const D3DXVECTOR3& spot)
{
    if (m_owner == nullptr)
        return;
    // The facing is fixed once fishing is under way or another action holds the player; the press
    // itself is recorded in any state, as it also serves to strike, hit and reel in. A spot
    // straight above or below the player leaves the old facing, since a zero vector has no
    // direction.
    if (m_state == INACTIVE && m_owner->GetBusyAction() == 0)
    {
        D3DXVECTOR3 toward = spot - m_owner->GetPosition();
        toward.y = 0.0f;
        if (D3DXVec3Length(&toward) > 0.0f)
            D3DXVec3Normalize(&m_facing, &toward);
    }
    m_input = 1;
}

bool PlayerFishingAction::IsBusy() const
{
    // A pending change counts too, so this is already true in the frame that asks for the throw,
    // one Update before m_state follows.
    return m_state != INACTIVE || m_nextState != INACTIVE;
}

void PlayerFishingAction::SetBite(bool bitten, int16_t fishId, float struggleTime, int group)
{
    m_bitten = bitten ? 1 : 0;
    m_fishId = fishId;
    m_struggleTime = struggleTime;
    m_group = group;
}

// The bob starts with the float's next Update, while the flag waits for UpdateWait to play the
// effect. A further nibble does not restart the bob, because SetMotion ignores the animation
// already requested.
void PlayerFishingAction::OnNibble()
{
    m_nibble = 1;
    m_float.SetMotion(FishFloat::kNibble, 0.0f, 0);
}

void PlayerFishingAction::Update(float seconds)
{
    if (m_owner == nullptr)
        return;
    m_stateTime += seconds;
    // A state asked for during one Update begins here in the next, with its time at zero. The rest
    // of the asking frame, including the line's tension below, still belongs to the old state.
    if (m_nextState != m_state)
    {
        ResetStateValues();
        m_stateTime = 0.0f;
        m_previousState = m_state;
        m_state = m_nextState;
    }
    switch (m_state)
    {
    case INACTIVE:
        UpdateInactive();
        break;
    case THROWLURE:
        UpdateThrowLure(seconds);
        break;
    case WAIT4FISH:
        UpdateWait(seconds);
        break;
    case BAITBITTEN:
        UpdateStrike(seconds);
        break;
    case FIGHT4FISH:
        UpdateFight(seconds);
        break;
    case CANCEL:
    case SUCCEED:
        UpdateReel(seconds);
        break;
    case END:
        UpdateEnd();
        break;
    default:
        break;
    }
    // A press lasts for one Update, so a press that the current step does not look at is dropped
    // and not saved for a later step.
    m_input = 0;
    m_float.Update(seconds);
    // The line is drawn at full length except while it is wound in. END needs its own case because
    // the state change has cleared m_reeledIn and m_lineTension, and the line would otherwise
    // spring back to full length.
    float tension = 1.0f;
    if ((m_state == CANCEL || m_state == SUCCEED) && m_reeledIn)
        tension = m_lineTension;
    else if (m_state == END)
        tension = 0.0f;
    BuildLine(tension);
}

// Only the turn before the cast passes a facing; the other motions pass null.
void PlayerFishingAction::SendMotion(int motion, const D3DXVECTOR3* facing)
{
    m_owner->SendMove(facing, -1, -1, motion, 0);
}

void PlayerFishingAction::TakeRodTip()
{
    if (m_owner != nullptr)
        m_owner->GetHeldItemBonePosition(&m_rodTip);
}

D3DXVECTOR3 PlayerFishingAction::FloatBone() const
{
    D3DXVECTOR3 bone;
    m_float.GetBoneWorldPosition(&bone);
    return bone;
}

// The fourth row of the bone's matrix is its position. Without a model, a bone or a readable
// matrix the float is drawn to the player's own position instead.
D3DXVECTOR3 PlayerFishingAction::ReelBonePosition() const
{
    IKepObject* model = m_owner->GetModel();
    D3DXMATRIX bone;
    if (model == nullptr || m_reelBone < 0 || model->GetBoneMatrix(&bone, m_reelBone) != 0)
        return m_owner->GetPosition();
    return D3DXVECTOR3(bone._41, bone._42, bone._43);
}

// Step -1 is a short pause, step 0 waits for a press, step 1 for the server's answer, and step 2
// asks for the throw.
void PlayerFishingAction::UpdateInactive()
{
    switch (m_step)
    {
    case -1:
        if (m_stateTime >= kRetryDelay)
            m_step = 0;
        break;
    case 0:
        // A press while another mini-game holds the player asks for nothing.
        if (!m_input || m_owner->GetBusyAction() != 0)
            break;
        // Cleared before the request goes out, so that an answer to an earlier request cannot pass
        // for this one. The busy mark is set at the same time and keeps other mini-games out
        // during the wait.
        m_startAccepted = 0;
        m_owner->SetBusyAction(kBusyFishing);
        SendRequest(GameProtocol::kStartFishing);
        m_stateTime = 0.0f;
        m_step = 1;
        break;
    case 1:
        if (m_startAccepted)
        {
            m_step = 2;
            break;
        }
        // Without an answer in time the player is released, and the pause of step -1 runs again
        // before a new press counts.
        if (m_stateTime >= kStartAnswerLimit)
        {
            KepTraceA("Possible hacking attempt...\n");
            m_owner->SetBusyAction(0);
            m_stateTime = 0.0f;
            m_step = -1;
        }
        break;
    default:
        m_nextState = THROWLURE;
        // Leftovers of an earlier catch must go before the cast, or the wait would end in its
        // first frames with an old bite or a bait already gone.
        m_nibble = 0;
        m_baitGone = 0;
        m_bitten = 0;
        break;
    }
}

void PlayerFishingAction::UpdateThrowLure(float seconds)
{
    switch (m_step)
    {
    case -1:
        if (D3DXVec3Length(&m_facing) > 0.0f)
            D3DXVec3Normalize(&m_facing, &m_facing);
        // Turned at once: the cast's landing cell is taken from this facing in the next frame,
        // before the turn step has played.
        m_owner->SetFacing(m_facing);
        SendMotion(IMiniGameHolder::MotionTurnOnly, &m_facing);
        m_step = 0;
        break;
    case 0:
    {
        SendMotion(IMiniGameHolder::MotionThrowLure, nullptr);
        m_owner->PlayHeldItemAnimation(1, 0.0f, 0, 0);
        m_float.SetMotion(FishFloat::kFloating, 0.0f, 0);
        int col = 0;
        int row = 0;
        const bool diagonal = m_owner->GetCellAhead(&col, &row, kCastCells);
        // Map rows run towards negative z: column 5, row 3 is x = 5 cells and z = -3 cells.
        m_landingPoint =
            D3DXVECTOR3(static_cast<float>(col) * kMapCellSize, kWaterHeight, static_cast<float>(-row) * kMapCellSize);
        if (diagonal)
        {
            // Moves the point back towards the player by a fixed share of the distance, in x and z
            // only, so the height stays at the water.
            const D3DXVECTOR3& owner = m_owner->GetPosition();
            m_landingPoint.x += (owner.x - m_landingPoint.x) * kDiagonalPullBack;
            m_landingPoint.z += (owner.z - m_landingPoint.z) * kDiagonalPullBack;
        }
        TakeRodTip();
        m_step = 1;
        break;
    }
    case 1:
        // The float leaves the rod only when the throw motion itself is playing and has reached
        // the release point; progress read before that would belong to the previous motion.
        if (m_owner->GetPlayedMotion() != IMiniGameHolder::MotionThrowLure || m_owner->GetAnimProgress() < kCastRelease)
            break;
        PlaySound(kCastSound);
        TakeRodTip();
        m_float.SetPosition(m_rodTip);
        // Springs and their previous targets start together at the tip, so the new line does not
        // swing in from the last cast's shape.
        for (int point = 0; point < 2; ++point)
            m_previousTargets[point] = m_springPoints[point] = m_rodTip;
        m_floatVisible = 1;
        m_step = 2;
        break;
    default:
        UpdateFlight(seconds);
        break;
    }
}

// Moves the float for one second from rod tip to landing point, with the line's control points
// trailing on springs. The player's local action then reports the landing, and the state moves on
// only after that request and the throw time.
void PlayerFishingAction::UpdateFlight(float seconds)
{
    TakeRodTip();
    if (!m_lineSet)
    {
        m_lineSet = 1;
        // The float leaves at 45 degrees on a circle through the rod tip and ends past its top on
        // the water's height.
        const float radius = m_rodTip.y / std::sin(45.0f * kRadiansPerDegree);
        // The first value is the circle's radius, the second the end angle in degrees. With the
        // tip at height 20 the radius is about 28.3, and 28.3 times the sine of 45 degrees gives
        // 20 again, so the flight starts exactly at the tip.
        m_castAngles[0] = radius;
        m_castAngles[1] = 180.0f - std::atan(kWaterHeight / radius) / kRadiansPerDegree;
        m_lineVisible = 1;
    }
    m_phase = std::min(m_phase + seconds, 1.0f);
    const float t = m_phase;
    // The sine makes the float cover most of the ground early: at half time it has gone about 0.71
    // of the way.
    const float reach = std::sin(90.0f * t * kRadiansPerDegree);
    D3DXVECTOR3 flight(m_rodTip.x + (m_landingPoint.x - m_rodTip.x) * reach,
                       m_castAngles[0] * std::sin((45.0f + (m_castAngles[1] - 45.0f) * t) * kRadiansPerDegree),
                       m_rodTip.z + (m_landingPoint.z - m_rodTip.z) * reach);
    if (t >= 1.0f)
    {
        // The arc only comes close to the water's height, so the last position is set exactly. It
        // is also the point sent to the server.
        flight = m_landingPoint;
        if (!m_requestSent && m_owner->IsLocalPlayer())
        {
            m_requestSent = 1;
            CSendPacket request(GameProtocol::kCreateBait);
            AddFloat(&request, m_landingPoint.x);
            AddFloat(&request, kWaterHeight);
            AddFloat(&request, m_landingPoint.z);
            SendMiniGameRequest(&request);
            PlaySound(kSplashSound);
            PlayEffect(kLandingEffect, m_landingPoint);
        }
    }
    m_float.SetPosition(flight);
    const D3DXVECTOR3 bone = FloatBone();
    // The line's rest shape: towards the landing point in flight, towards the float once it is down.
    const D3DXVECTOR3 away = t >= 1.0f ? bone : m_landingPoint;
    D3DXVECTOR3 rest1 = m_rodTip + (away - m_rodTip) * 0.33f;
    D3DXVECTOR3 rest2 = m_rodTip + (away - m_rodTip) * 0.66f;
    rest1.y = FishingLine::kSagHeight1;
    rest2.y = FishingLine::kSagHeight2;
    // At t 0 both targets sit on the float; as t grows they move out to the rest shape, so the
    // line unfolds during the flight.
    FollowSprings(seconds, flight + (rest1 - bone) * t, flight + (rest2 - bone) * t, kCastStiffness);
    m_line.SetEnds(&m_rodTip, &m_springPoints[0], &m_springPoints[1], &bone, true);
    if (m_stateTime > kThrowTime && m_requestSent)
    {
        LineToFloat(true);
        m_nextState = WAIT4FISH;
    }
}

// Each target is remembered after its step, because the next step needs both the old and the new
// one.
void PlayerFishingAction::FollowSprings(float seconds, const D3DXVECTOR3& target1, const D3DXVECTOR3& target2,
                                        float stiffness)
{
    const D3DXVECTOR3 targets[2] = { target1, target2 };
    for (int point = 0; point < 2; ++point)
    {
        m_springPoints[point] = SpringStep(m_springPoints[point], targets[point], m_previousTargets[point], seconds,
                                           stiffness, kSpringDamping, kSpringRest);
        m_previousTargets[point] = targets[point];
    }
}

// Passing no control points discards the spring shape and lays the line out afresh between tip and
// float.
void PlayerFishingAction::LineToFloat(bool sag)
{
    TakeRodTip();
    const D3DXVECTOR3 bone = FloatBone();
    m_line.SetEnds(&m_rodTip, nullptr, nullptr, &bone, sag);
}

void PlayerFishingAction::SendReelIn()
{
    m_requestSent = 1;
    m_reelSentAt = m_stateTime;
    SendRequest(GameProtocol::kReelIn);
}

// True once the bait is reported gone, or when the answer limit has passed since SendReelIn. It
// relies on m_requestSent and m_reelSentAt, which a state change clears, so each state has to send
// its own request.
bool PlayerFishingAction::ReelAnswered()
{
    if (m_baitGone)
        return true;
    if (!m_requestSent || m_stateTime - m_reelSentAt < kReelAnswerLimit)
        return false;
    KepTraceA("The bait was not reported gone after the reel-in; reeling in all the same.\n");
    return true;
}

void PlayerFishingAction::UpdateWait(float seconds)
{
    if (m_step == -1)
    {
        SendMotion(IMiniGameHolder::MotionFishWait, nullptr);
        m_owner->PlayHeldItemAnimation(0, 0.0f, 100, 0);
        m_step = 0;
        return;
    }
    m_phase += seconds;
    // The sound-played flag serves here as the nibble seen once.
    if (m_nibble && !m_soundPlayed)
    {
        m_soundPlayed = 1;
        if (IMapEffects* effects = GetMapEffects())
            m_nibbleEffect = effects->PlayEffectAt(kNibbleEffect, 1.0f, &m_float.GetPosition(), &kEffectDirection);
    }
    LineToFloat(true);
    // The bite is tested first, so it wins over a bait reported gone in the same frame and also
    // over a reel-in already sent but not yet answered.
    if (m_bitten)
    {
        m_float.SetMotion(FishFloat::kPulledUnder, 0.0f, 0);
        m_nextState = BAITBITTEN;
        PlaySound(kSplashSound);
        return;
    }
    if (m_baitGone)
    {
        m_nextState = CANCEL;
        return;
    }
    // The request goes out once, on a press or when the wait limit is reached; later frames only
    // wait for its answer.
    if (!m_requestSent)
    {
        if (m_input || m_stateTime >= kWaitLimit)
            SendReelIn();
        return;
    }
    if (ReelAnswered())
        m_nextState = CANCEL;
}

// At most one click plays per call. Time beyond the interval is dropped, so a long frame is not
// followed by a burst of clicks.
void PlayerFishingAction::PlayClicks(float seconds)
{
    m_phase += seconds;
    if (m_phase < kClickInterval)
        return;
    m_phase = 0.0f;
    PlaySound(kClickSound);
}

void PlayerFishingAction::HoldHookedFish(const char* state)
{
    // Looked up again each frame, since the server may remove the fish at any time. A missing fish
    // is only traced and the state goes on.
    ClientFish* fish = ClientFishingMgr::GetInstance()->GetFishWithID(m_fishId);
    if (fish == nullptr)
    {
        KepTraceA("%s::Fish(%d) not found :O\n", state, m_fishId);
        return;
    }
    if (fish->GetState() == ClientFish::kBiting)
        fish->HangFrom(FloatBone());
}

void PlayerFishingAction::StopNibbleEffect()
{
    if (m_nibbleEffect == 0)
        return;
    if (IKepEngine* engine = MapObject::GetEngine())
        engine->StopEffect(m_nibbleEffect);
    // Zero means no effect is running; it is cleared even without an engine, so a second call does
    // nothing.
    m_nibbleEffect = 0;
}

// The player must press before the bar runs out. A press in time leads to the fight; otherwise
// step 1 waits for the reel-in to be answered and the catch is cancelled.
void PlayerFishingAction::UpdateStrike(float seconds)
{
    FishingBar* bar = Bar();
    if (m_step == -1)
    {
        SendMotion(IMiniGameHolder::MotionStruggle, nullptr);
        bar->SetPosition(kBarX, kBarY, 0.0f);
        bar->SetupStruggle(m_struggleTime, 0, 0, 0);
        bar->Show(true);
        // The first click plays at once.
        m_phase = kClickInterval;
        m_nibble = 0;
        StopNibbleEffect();
        m_step = 0;
        return;
    }
    if (m_step == 1)
    {
        if (ReelAnswered())
            m_nextState = CANCEL;
        return;
    }
    PlayClicks(seconds);
    m_owner->PlayHeldItemAnimation(2, 0.0f, 0, 0);
    // No sag here: with the fish pulling, the line runs straight from tip to float.
    LineToFloat(false);
    HoldHookedFish("FUNC_FISHING_BAITBITTEN");
    // Tested before the press, so a press in the frame where the bar has already ended comes too
    // late.
    if (!bar->IsActive())
    {
        SendReelIn();
        m_step = 1;
        return;
    }
    if (m_input)
    {
        bar->Show(false);
        m_nextState = FIGHT4FISH;
    }
}

// Counts hits on the moving bar until the group's number is reached. Misses cost time but take no
// hit away: with 3 needed, the presses hit, miss, hit, hit count 1, 1, 2, 3 and the fourth lands
// the fish.
void PlayerFishingAction::UpdateFight(float seconds)
{
    FishingBar* bar = Bar();
    GathererMgr* gatherer = GathererMgr::GetInstance();
    if (m_step == -1)
    {
        bar->SetPosition(kBarX, kBarY, 0.0f);
        gatherer->SetResultPosition(kBarX, kBarY);
        m_successes = 0;
        m_step = 0;
        // No reward row gave the bite a group, so the bar has nothing to run: the line comes in empty.
        if (m_group < 0 || m_group >= FishingBar::kGroupCount)
        {
            SendReelIn();
            m_step = 1;
            return;
        }
        m_successesNeeded = bar->GetSuccessAttempts(m_group);
        bar->SetGroup(m_group);
        bar->Show(true);
        m_phase = kClickInterval;
        return;
    }
    if (m_step == 1)
    {
        if (ReelAnswered())
            m_nextState = CANCEL;
        return;
    }
    PlayClicks(seconds);
    LineToFloat(false);
    HoldHookedFish("FUNC_FISHING_FIGHT4FISH");
    if (!bar->IsActive())
    {
        SendReelIn();
        m_step = 1;
        return;
    }
    if (!m_input)
        return;
    const bool hit = bar->IsHit();
    if (hit)
        ++m_successes;
    gatherer->ShowTreeResult(hit);
    if (m_successes < m_successesNeeded)
    {
        // After a hit or a miss alike the bar is started again for the next press.
        bar->SetRestart();
        return;
    }
    bar->Show(false);
    // The reel-in with the fish starts in the next Update without waiting for an answer to the
    // landing request.
    m_nextState = SUCCEED;
    SendRequest(GameProtocol::kLandFish);
}

// Runs once on entering CANCEL or SUCCEED. It records where the float lay, as ReelIn measures the
// way from that fixed point and not from the moving float.
void PlayerFishingAction::StartReel()
{
    m_reelStart = m_float.GetPosition();
    SendMotion(IMiniGameHolder::MotionFishFinish, nullptr);
    m_owner->PlayHeldItemAnimation(3, 0.0f, 100, 0);
    m_float.SetMotion(FishFloat::kFloating, 0.0f, 100);
    CSoundManager::GetInstance()->PlaySoundDelayed(kReelSoundDelayMs * 0.001f, kReelSound, FALSE);
    m_reelBone = -1;
    if (IKepObject* model = m_owner->GetModel())
        model->FindBone(&m_reelBone, "bone_ball");
    m_nibble = 0;
    StopNibbleEffect();
    PlayEffect(kReelSplashEffect, D3DXVECTOR3(m_float.GetPosition().x, kWaterHeight, m_float.GetPosition().z));
}

void PlayerFishingAction::UpdateReel(float seconds)
{
    if (m_step == -1)
    {
        StartReel();
        m_step = 0;
        return;
    }
    ReelIn(seconds);
}

// The finishing motion's progress p drives everything here, so float, line and sound keep in step
// with the player's animation. The first half brings the float in, the second winds up the line.
void PlayerFishingAction::ReelIn(float seconds)
{
    if (!m_lineSet)
    {
        m_lineSet = 1;
        // The springs take over from the control points the line has now, so its shape does not
        // jump when the reeling starts.
        m_previousTargets[0] = m_springPoints[0] = m_line.GetControl1();
        m_previousTargets[1] = m_springPoints[1] = m_line.GetControl2();
    }
    // Until the finishing motion plays, the position read is the one before's.
    const bool finishing = m_owner->GetPlayedMotion() == IMiniGameHolder::MotionFishFinish;
    const float p = finishing ? m_owner->GetAnimProgress() : 0.0f;
    if (p >= (m_state == CANCEL ? kCancelCatchSound : kSucceedCatchSound) && !m_soundPlayed)
    {
        m_soundPlayed = 1;
        PlaySound(kCatchSound);
    }
    if (p >= 1.0f)
        m_nextState = END;
    const D3DXVECTOR3 ball = ReelBonePosition();
    // The float arrives at half the motion: p 0.25 puts it midway, p 0.5 at the ball, where it
    // then stays.
    m_float.SetPosition(m_reelStart + (ball - m_reelStart) * std::min(2.0f * p, 1.0f));
    if (2.0f * p >= 1.0f)
    {
        m_reeledIn = 1;
        // Falls from 1 at p 0.5 to 0 at p 1; at p 0.75 only the first half of the curve is drawn.
        m_lineTension = 2.0f - 2.0f * p;
    }
    // Shrinks the float evenly from 0.85 to nothing; at p 0.5 the scale is 0.425.
    m_float.SetScale((1.0f - p) * FishFloat::kRestScale);
    const D3DXVECTOR3 bone = FloatBone();
    if (m_state == SUCCEED)
    {
        ClientFish* fish = ClientFishingMgr::GetInstance()->GetFishWithID(m_fishId);
        if (fish != nullptr)
            fish->HangFrom(bone);
        else
            KepTraceA("FUNC_FISHING_SUCCEED::Fish(%d) not found :O\n", m_fishId);
    }
    TakeRodTip();
    D3DXVECTOR3 target1 = m_rodTip + (bone - m_rodTip) / 3.0f;
    D3DXVECTOR3 toBall = ball - target1;
    if (D3DXVec3Length(&toBall) > 0.0f)
        D3DXVec3Normalize(&toBall, &toBall);
    // The height is dropped after normalising, so a steep direction swings less: (0.6, -0.8, 0)
    // moves the point by 9 in x, not 15.
    target1 += D3DXVECTOR3(toBall.x, 0.0f, toBall.z) * kReelSwing;
    // Uses the first spring point as the previous frame left it, because FollowSprings runs only
    // below; the second point thus trails the first.
    const D3DXVECTOR3 target2 = (m_springPoints[0] + bone) * 0.5f;
    FollowSprings(seconds, target1, target2, kReelStiffness);
    m_line.SetEnds(&m_rodTip, &m_springPoints[0], &m_springPoints[1], &bone, false);
}

// Holds the finished pose, clears the scene, then frees the player. Both delays count from
// entering END, as the time is not reset between the steps.
void PlayerFishingAction::UpdateEnd()
{
    switch (m_step)
    {
    case -1:
        if (m_stateTime >= kEndDelay)
            m_step = 0;
        break;
    case 0:
        // Full size returns in the same step that hides the float, so it is not seen popping back
        // at the player.
        m_float.SetScale(FishFloat::kRestScale);
        m_lineVisible = 0;
        m_floatVisible = 0;
        SendMotion(MapObject::MotionChatIdle, nullptr);
        m_owner->PlayHeldItemAnimation(0, 0.0f, 500, 0);
        m_step = 1;
        break;
    case 1:
        if (m_stateTime > kEndHold)
            m_step = 2;
        break;
    default:
        ClearBite();
        m_nibbleEffect = 0;
        m_baitGone = 0;
        m_startAccepted = 0;
        m_nextState = INACTIVE;
        // From here another mini-game may take the player, so this comes last, after the bite and
        // the answer flags are cleared.
        m_owner->SetBusyAction(0);
        break;
    }
}

void PlayerFishingAction::SetLineEnds(const D3DXVECTOR3* start, const D3DXVECTOR3* control1,
                                      const D3DXVECTOR3* control2, const D3DXVECTOR3* end)
{
    // The line sags in all states but the two in which a fish pulls on it.
    m_line.SetEnds(start, control1, control2, end, m_state != BAITBITTEN && m_state != FIGHT4FISH);
}

void PlayerFishingAction::BuildLine(float tension)
{
    m_line.Build(tension);
}

void PlayerFishingAction::DrawLine()
{
    if (m_lineVisible)
        m_line.Draw(MapObject::GetEngine());
}

void PlayerFishingAction::RenderFloat()
{
    if (m_floatVisible)
        m_float.Render();
}
