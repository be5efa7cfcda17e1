/*
 * Runs the part of a computer player that its states share: sensing the match, naming the current
 * event, running the handler of the current state and turning virtual keys into match input.
 * RunFrame goes through BeginFrame, which refreshes what the AI knows and notices a state change,
 * and then FinishFrame, where the handler presses keys and the result is written out. The handlers
 * rely on positions, cells and times that Perceive stored earlier in the same frame, so that order
 * must hold. The object registers with TennisAIMgr while it lives and takes its tuning values from
 * there.
 */
#include "client/Tennis/ai/TennisAIBase.h"

#include "client/Tennis/ai/TennisAIMgr.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CTennisBall.h"

#include <cmath>

namespace
{

const D3DXVECTOR3 kZero(0.0f, 0.0f, 0.0f);

// Court zones of the negative-z half (a player on court side 1): x min, z min, x max, z max.
const float kNegativeHalfZones[TennisAIBase::ZonesPerHalf][4] = {
    { -60.66f, -31.75f, 60.66f, 0.0f },     { -60.66f, -92.06f, 60.66f, -31.75f },
    { -60.66f, -120.62f, 60.66f, -92.06f }, { -60.66f, -154.25f, 60.66f, -120.62f },
    { -88.6f, -120.62f, -60.66f, 0.0f },    { -60.66f, -120.62f, 0.0f, 0.0f },
    { -88.6f, -154.25f, 88.6f, 0.0f },      { 0.0f, -120.62f, 60.66f, 0.0f },
    { 60.66f, -120.62f, 88.6f, 0.0f },
};

// The exact zero vector stands for "no point" throughout this class: a shot origin outside the
// court and a crossing that was not found are both stored that way.
bool IsZero(const D3DXVECTOR3& point)
{
    return point.x == 0.0f && point.y == 0.0f && point.z == 0.0f;
}

// The time to cover a distance from speed v with acceleration a.
float TimeOver(float distance, float speed, float acceleration)
{
    // Almost no acceleration means constant speed; a body that is also at rest gives 0 instead of
    // a division by zero.
    if (std::fabs(acceleration) < 0.001f)
        return speed != 0.0f ? distance / speed : 0.0f;
    // Solves distance = speed * t + acceleration * t * t / 2. Distance 12, speed 2 and
    // acceleration 4 give a root of 10 and a time of 2. If braking would end the movement short of
    // the distance, the value under the root is clamped to 0 and the result is the time to stop:
    // distance 10, speed 4 and acceleration -2 also give 2.
    const float root = std::sqrt(std::fmax(0.0f, 2.0f * acceleration * distance + speed * speed));
    return std::fabs((root - speed) / acceleration);
}

float Length(const D3DXVECTOR3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

}

// The array is sized by MAX_EVENTS, so an event added without a name here leaves a null pointer at
// the end.
const wchar_t* const TennisAIBase::kEventNames[MAX_EVENTS] = {
    L"EVENT_No_Event",          L"EVENT_Player_Serving",      L"EVENT_TeamMate_Serving", L"EVENT_Enemy_Serving",
    L"EVENT_Ball_Incoming",     L"EVENT_Ball_Went_By",        L"EVENT_Ball_Going_Away",  L"EVENT_Player_Hit",
    L"EVENT_Picked_Up_Crystal", L"EVENT_AICourt_Cell_Change", L"EVENT_Incoming_Flash",   L"EVENT_Flashbanged",
    L"EVENT_End_of_Round",
};

void CAIVirtualKeys::Set(Key key, int frames)
{
    m_counters[key] = frames;
    Refresh(key);
    // A release ends here and leaves the opposite key alone. A press goes on to clear the opposite
    // direction, so up and down, or left and right, are not held together; the shot keys have no
    // opposite.
    if (frames == 0)
        return;
    const Key opposite = key == KeyUp      ? KeyDown
                         : key == KeyDown  ? KeyUp
                         : key == KeyLeft  ? KeyRight
                         : key == KeyRight ? KeyLeft
                                           : KeyCount;
    if (opposite != KeyCount)
    {
        m_counters[opposite] = 0;
        Refresh(opposite);
    }
}

void CAIVirtualKeys::ReleaseAll()
{
    for (int key = 0; key < KeyCount; ++key)
    {
        m_counters[key] = 0;
        m_pressed[key] = false;
    }
}

void CAIVirtualKeys::CountDown()
{
    for (int key = 0; key < KeyCount; ++key)
    {
        // The count stops at 0, and a negative count is not changed by the passing of frames.
        if (m_counters[key] > 0)
            --m_counters[key];
        Refresh(static_cast<Key>(key));
    }
}

void CAIVirtualKeys::WriteTo(MatchInputRecord* input) const
{
    // Each axis is the difference of two keys, giving -1, 0 or 1; if both were down they would
    // cancel out.
    input->m_axisX = (m_pressed[KeyRight] ? 1.0f : 0.0f) - (m_pressed[KeyLeft] ? 1.0f : 0.0f);
    input->m_axisY = 0.0f;
    input->m_axisZ = (m_pressed[KeyUp] ? 1.0f : 0.0f) - (m_pressed[KeyDown] ? 1.0f : 0.0f);
    input->m_shotPressed[0] = m_pressed[KeyS] ? 1 : 0;
    input->m_shotPressed[1] = m_pressed[KeyA] ? 1 : 0;
    input->m_shotPressed[2] = m_pressed[KeySpace] ? 1 : 0;
    input->m_shotPressed[3] = m_pressed[KeyD] ? 1 : 0;
}

TennisAIBase::TennisAIBase(CTennisPlayer* player, int level)
    : m_enabled(false), m_endOfRound(false), m_player(player), m_partner(nullptr), m_enemy1(nullptr), m_enemy2(nullptr),
      m_lastHitter(nullptr), m_partnerId(-1), m_enemy1Id(-1), m_enemy2Id(-1), m_firstCrystal(0), m_secondCrystal(false),
      m_firstCrystalDistance(1000.0f), m_secondCrystalDistance(1000.0f), m_partnerPosition(kZero),
      m_enemy1Position(kZero), m_enemy2Position(kZero), m_firstCrystalPosition(kZero),
      m_secondCrystalPosition(kZero), m_partnerCell{ 0, 0 }, m_enemy1Cell{ 0, 0 }, m_enemy2Cell{ 0, 0 },
      m_firstCrystalCell{ 0, 0 }, m_secondCrystalCell{ 0, 0 }, m_timeInState(0.0f), m_event(EVENT_No_Event),
      m_previousState(STATE_No_State), m_state(STATE_No_State), m_zOrigin(0.0f), m_xOrigin(0.0f), m_otherX(0.0f),
      m_otherZ(0.0f), m_width(0.0f), m_depth(0.0f), m_ball(nullptr), m_lastShotType(0), m_ownPosition(kZero),
      m_ballPosition(kZero), m_shotOrigin(kZero),
      m_bouncePoint(kZero), m_ownCell{ 0, 0 }, m_ballCell{ 0, 0 }, m_shotOriginCell{ 0, 0 }, m_targetCell{ 0, 0 },
      m_ballDistance(0.0f), m_swingTime(0.0f), m_specialGauge(0), m_ballBounceCount(0),
      m_canTake(false), m_skillShotUsed{ false, false }, m_rememberedBounceCount(0), m_subFlag(false),
      m_phaseFlag(false), m_bounceFlag(false), m_step(0), m_randomA(0), m_randomB(0), m_timeMark(0.0f), m_elapsed(0.0f),
      m_referencePlayer(nullptr), m_referencePosition(kZero), m_referenceCell{ 0, 0 }, m_timeToShotOrigin(0.0f),
      m_crossings{ kZero, kZero }, m_ballTimeToCrossing{ 0.0f, 0.0f }, m_timeToCrossing{ 0.0f, 0.0f }, m_params(),
      m_initialState(STATE_No_State)
{
    m_keys.ReleaseAll();
    TennisAIMgr::GetInstance()->Register(this);
    SetLevel(level);
    for (int zone = 0; zone < ZonesPerHalf; ++zone)
    {
        const float* negative = kNegativeHalfZones[zone];
        float* side1 = m_zones[zone];
        float* side0 = m_zones[zone + ZonesPerHalf];
        for (int i = 0; i < 4; ++i)
            side1[i] = negative[i];
        // Side 0 sees the half from the other end: z mirrored, and left and right swapped.
        const bool mirrorX = zone == 4 || zone == 5 || zone == 7 || zone == 8;
        // Negating a range swaps its ends, so the new minimum comes from the old maximum: zone 4
        // runs from x -88.6 to -60.66 on side 1 and from 60.66 to 88.6 on side 0, with z going
        // from -120.62..0 to 0..120.62. The zones left out of mirrorX are symmetric about x = 0,
        // so mirroring them would change nothing.
        side0[0] = mirrorX ? -negative[2] : negative[0];
        side0[2] = mirrorX ? -negative[0] : negative[2];
        side0[1] = -negative[3];
        side0[3] = -negative[1];
    }
}

TennisAIBase::~TennisAIBase()
{
    // Undoes the registration made in the constructor, so the manager is not left with a pointer
    // to a destroyed object.
    TennisAIMgr::GetInstance()->Unregister(this);
    m_keys.ReleaseAll();
}

void TennisAIBase::SetLevel(int level)
{
    // The model is passed on only for a partner; any other control type, or having no player,
    // gives -1.
    const int petModel =
        m_player != nullptr && m_player->GetControlType() == CTennisPlayer::kPartner ? m_player->GetModel() : -1;
    TennisAIMgr::GetInstance()->GetLevelParams(level, this, petModel);
}

void TennisAIBase::ForgetPlayer(int playerId)
{
    CTennisPlayer* gone = nullptr;
    if (playerId == m_partnerId)
    {
        // Only the pointer and id of the slot are cleared. Its position and cell keep their last
        // values, because Perceive refreshes them only while the pointer is set, so test the
        // pointer before using them.
        gone = m_partner;
        m_partner = nullptr;
        m_partnerId = -1;
    }
    else if (playerId == m_enemy1Id)
    {
        gone = m_enemy1;
        m_enemy1 = nullptr;
        m_enemy1Id = -1;
    }
    else if (playerId == m_enemy2Id)
    {
        gone = m_enemy2;
        m_enemy2 = nullptr;
        m_enemy2Id = -1;
    }
    else
        return;
    if (m_lastHitter == gone)
        m_lastHitter = nullptr;
    // The followed player may be the one leaving; a handler must not read it after.
    if (m_referencePlayer == gone)
        m_referencePlayer = nullptr;
}

float TennisAIBase::GetArrivalEstimate() const
{
    // A time of 0 is what TimeToReach gives for a missing crossing, so the first crossing is
    // preferred, then the second. The 100 at the end stands for no arrival in sight.
    if (std::fabs(m_timeToCrossing[0]) >= 0.001f)
        return m_timeToCrossing[0];
    if (std::fabs(m_timeToCrossing[1]) >= 0.001f)
        return m_timeToCrossing[1];
    return 100.0f;
}

int TennisAIBase::CellsAcross() const
{
    // A setting below 1 counts as one cell, so callers never get 0 or a negative count.
    return m_params.m_cellsX >= 1 ? static_cast<int>(m_params.m_cellsX) : 1;
}

int TennisAIBase::CellsAlong() const
{
    return m_params.m_cellsZ >= 1 ? static_cast<int>(m_params.m_cellsZ) : 1;
}

int TennisAIBase::CourtSide() const
{
    // Without a player the AI acts as if on side 1, the negative-z half.
    return m_player != nullptr ? m_player->GetCourtSide() : 1;
}

IMatch* TennisAIBase::GetMatch() const
{
    return m_player != nullptr ? m_player->GetMatch() : nullptr;
}

// Prints nothing, but the arguments at each call are still evaluated, so they should have no side
// effects.
void TennisAIBase::Trace(int, const wchar_t*, ...) const
{
}

void TennisAIBase::ResetBase()
{
    // Setting both states to the same value means BeginFrame sees no change on the next frame. The
    // clean-up it would do on a change, clearing the sub-state and releasing the keys, therefore
    // has to happen here.
    m_state = m_previousState = m_initialState;
    m_timeInState = 0.0f;
    m_event = EVENT_No_Event;
    m_timeToShotOrigin = 0.0f;
    m_crossings[0] = m_crossings[1] = kZero;
    m_ballTimeToCrossing[0] = m_ballTimeToCrossing[1] = 0.0f;
    m_timeToCrossing[0] = m_timeToCrossing[1] = 0.0f;
    m_rememberedBounceCount = 0;
    m_skillShotUsed[0] = m_skillShotUsed[1] = false;
    ClearSubState();
    m_keys.ReleaseAll();
}

void TennisAIBase::ClearSubState()
{
    // These fields are scratch space for whichever state is running. They are wiped on each state
    // change, so nothing that must outlive a state belongs here.
    m_subFlag = false;
    m_phaseFlag = false;
    m_bounceFlag = false;
    m_step = 0;
    m_randomA = 0;
    m_randomB = 0;
    m_timeMark = 0.0f;
    m_elapsed = 0.0f;
    m_referencePlayer = nullptr;
    m_referencePosition = kZero;
    m_referenceCell = AICell{ 0, 0 };
}

bool TennisAIBase::IsHeadingToOwnSide() const
{
    if (m_ball == nullptr)
        return false;
    // The vector points from the player's own half towards the net: +z for side 1, whose half is
    // negative z, and -z for side 0.
    const D3DXVECTOR3 facing(0.0f, 0.0f, CourtSide() == 0 ? -1.0f : 1.0f);
    return m_ball->IsHeadingToSide(facing);
}

void TennisAIBase::Perceive()
{
    // The own position comes first because the crossings, travel times and crystal distances below
    // are all measured from it. m_player is used without a null test; RunFrame makes that test
    // before the frame starts.
    m_ownPosition = m_player->GetPosition();
    WorldToCell(m_ownPosition, &m_ownCell);
    m_ball = m_player->FindNearestBall(&m_ballDistance);
    m_crossings[0] = m_crossings[1] = kZero;
    if (m_ball != nullptr)
    {
        m_ballPosition = m_ball->GetPosition();
        WorldToCell(m_ballPosition, &m_ballCell);
        D3DXVECTOR3 origin = kZero;
        m_ball->GetCurvePoint(&origin, 0, 0.0f);
        // A start point outside the court box is stored as zero, and TimeToReach then gives 0 for
        // it.
        m_shotOrigin = IsInCourtBox(origin) ? origin : kZero;
        WorldToCell(m_shotOrigin, &m_shotOriginCell);
        m_lastShotType = m_ball->GetCurrentShotType();
        m_ballBounceCount = m_ball->GetBounceCount();
        // While a type 8 shot heads away, the remembered count follows the ball. Once the ball
        // turns towards this side the value freezes, and can be compared with m_ballBounceCount to
        // see whether it has bounced since.
        if (m_lastShotType == 8 && !IsHeadingToOwnSide())
            m_rememberedBounceCount = m_ballBounceCount;
        m_timeToShotOrigin = TimeToReach(m_shotOrigin);
        // Must run before the two TimeToReach calls on m_crossings, which would otherwise see the
        // zero points set above.
        ComputeCrossings();
        m_ballTimeToCrossing[0] = BallTimeToCrossings(0);
        m_timeToCrossing[0] = TimeToReach(m_crossings[0]);
        m_ballTimeToCrossing[1] = BallTimeToCrossings(1);
        m_timeToCrossing[1] = TimeToReach(m_crossings[1]);
    }
    if (m_partner != nullptr)
    {
        m_partnerPosition = m_partner->GetPosition();
        WorldToCell(m_partnerPosition, &m_partnerCell);
    }
    if (m_enemy1 != nullptr)
    {
        m_enemy1Position = m_enemy1->GetPosition();
        WorldToCell(m_enemy1Position, &m_enemy1Cell);
    }
    if (m_enemy2 != nullptr)
    {
        m_enemy2Position = m_enemy2->GetPosition();
        WorldToCell(m_enemy2Position, &m_enemy2Cell);
    }
    m_specialGauge = m_player->GetSpecialGauge()->GetValue();
    PerceiveCrystals();
}

void TennisAIBase::PerceiveCrystals()
{
    // Everything is forgotten each frame, so a crystal that has been taken vanishes from the AI's
    // view at once. The distance of 1000 stands for none.
    m_firstCrystal = 0;
    m_secondCrystal = false;
    m_firstCrystalDistance = m_secondCrystalDistance = 1000.0f;
    const int mode = IMatch::GetGuardianMode();
    if ((mode != 1 && mode != 2) || !m_params.m_pickupCrystal)
        return;
    std::vector<D3DXVECTOR3> crystals;
    m_player->ReportCrystalPickup(&crystals);
    // More than two on the side: none is chased.
    if (crystals.empty() || crystals.size() > 2)
        return;
    // First and second follow the order of the reported list, not distance, so a user that wants
    // the nearer one has to compare the two distances.
    m_firstCrystal = 1;
    m_firstCrystalPosition = crystals[0];
    WorldToCell(m_firstCrystalPosition, &m_firstCrystalCell);
    m_firstCrystalDistance = Length(m_firstCrystalPosition - m_ownPosition);
    if (crystals.size() < 2)
        return;
    m_secondCrystal = true;
    m_secondCrystalPosition = crystals[1];
    WorldToCell(m_secondCrystalPosition, &m_secondCrystalCell);
    m_secondCrystalDistance = Length(m_secondCrystalPosition - m_ownPosition);
}

void TennisAIBase::RaiseEvent()
{
    int event = EVENT_No_Event;
    // Later tests overwrite earlier ones, so the order is the priority: enemy serving is weakest,
    // then team mate, own serve, ball in play, end of round and finally the flashbang.
    if ((m_enemy1 != nullptr && m_enemy1->GetPlayState() == 0) ||
        (m_enemy2 != nullptr && m_enemy2->GetPlayState() == 0))
        event = EVENT_Enemy_Serving;
    if (m_partner != nullptr && m_partner->GetPlayState() == 0)
        event = EVENT_TeamMate_Serving;
    if (m_player->GetPlayState() == 0)
        event = EVENT_Player_Serving;
    if (m_ball != nullptr && m_ball->IsInPlay())
    {
        // A ball behind the player still counts as incoming until it is 10 units past in z. For
        // side 1 with the player at z -100, a ball at -105 is incoming and one at -112 has gone
        // by.
        if (!IsHeadingToOwnSide())
            event = EVENT_Ball_Going_Away;
        else if (!IsBallInFront() && std::fabs(m_ballPosition.z - m_ownPosition.z) >= 10.0f)
            event = EVENT_Ball_Went_By;
        else
            event = EVENT_Ball_Incoming;
    }
    if (m_endOfRound)
        event = EVENT_End_of_Round;
    // Not raised again once the AI is in that state, so the state can see the other events while
    // the condition lasts.
    if (m_state != STATE_Flashbanged && m_player->HasCondition(6))
        event = EVENT_Flashbanged;
    m_event = event;
}

void TennisAIBase::RunFrame(MatchInputRecord* input, float seconds)
{
    if (m_player == nullptr)
        return;
    BeginFrame(seconds);
    FinishFrame(input);
}

void TennisAIBase::BeginFrame(float seconds)
{
    m_timeInState += seconds;
    m_keys.CountDown();
    Perceive();
    RaiseEvent();
    // A state set since the last check starts here with its timer at 0, its sub-state cleared and
    // no keys held, before its handler first runs. Keys pressed by the previous state are dropped
    // even if frames were left on them.
    if (m_state != m_previousState)
    {
        m_timeInState = 0.0f;
        m_previousState = m_state;
        ClearSubState();
        m_keys.ReleaseAll();
    }
}

void TennisAIBase::FinishFrame(MatchInputRecord* input)
{
    // A disabled AI still perceives and raises events through BeginFrame, but it runs no handler
    // and leaves the input record untouched.
    if (!m_enabled)
        return;
    // The keys are written after the handler, so a key it presses reaches the input in the same
    // frame, before CountDown shortens it.
    RunHandler(m_state);
    m_keys.WriteTo(input);
    OnInputWritten(input);
}

void TennisAIBase::RunHandler(int state)
{
    // STATE_Stalled and anything else outside the table runs nothing.
    if (state < STATE_No_State || state >= MAX_STATES)
        return;
    switch (state)
    {
    case STATE_No_State:
        OnNoState();
        break;
    case STATE_New_Round:
        OnNewRound();
        break;
    case STATE_Idle:
        OnIdle();
        break;
    case STATE_Serving:
        OnServing();
        break;
    case STATE_Guardian_Serve:
        OnGuardianServe();
        break;
    case STATE_TeamMate_Serving:
        OnTeamMateServing();
        break;
    case STATE_Positioning4Serve:
        OnPositioning4Serve();
        break;
    case STATE_Receiving_Serve:
        OnReceivingServe();
        break;
    case STATE_Preparing2Hit:
        OnPreparing2Hit();
        break;
    case STATE_Hitting:
        OnHitting();
        break;
    case STATE_SkillShotDefense:
        OnSkillShotDefense();
        break;
    case STATE_Positioning:
        OnPositioning();
        break;
    case STATE_Doubles_Positioning:
        OnDoublesPositioning();
        break;
    case STATE_Reposition2NewCell:
        OnReposition2NewCell();
        break;
    case STATE_Crystal_Hunt:
        OnCrystalHunt();
        break;
    case STATE_Use_Crystal:
        OnUseCrystal();
        break;
    case STATE_Incoming_Flash:
        OnIncomingFlash();
        break;
    case STATE_Flashbanged:
        OnFlashbanged();
        break;
    default:
        break;
    }
}

void TennisAIBase::StepTowardTarget()
{
    const int side = CourtSide();
    if (m_ownCell.x != m_targetCell.x)
    {
        // The two sides face each other, so the same step in cells needs opposite keys. On side 1,
        // going from cell (2, 3) to (1, 3) presses right; on side 0 it presses left. Each axis is
        // handled on its own, so a diagonal step presses two keys.
        const bool right = (side == 0 && m_ownCell.x < m_targetCell.x) || (side == 1 && m_ownCell.x > m_targetCell.x);
        Press(right ? CAIVirtualKeys::KeyRight : CAIVirtualKeys::KeyLeft);
    }
    if (m_ownCell.z != m_targetCell.z)
    {
        const bool up = (side == 0 && m_ownCell.z < m_targetCell.z) || (side == 1 && m_ownCell.z > m_targetCell.z);
        Press(up ? CAIVirtualKeys::KeyUp : CAIVirtualKeys::KeyDown);
    }
}

bool TennisAIBase::IsBallInFront() const
{
    return CourtSide() == 1 ? m_ownPosition.z < m_ballPosition.z : m_ownPosition.z > m_ballPosition.z;
}

bool TennisAIBase::IsInCourtBox(const D3DXVECTOR3& position) const
{
    if (IsZero(position))
        return false;
    // The two stored corners may come in either order, so they are sorted first. The edges count
    // as inside, and height is not checked.
    const float xLow = std::fmin(m_xOrigin, m_otherX);
    const float xHigh = std::fmax(m_xOrigin, m_otherX);
    const float zLow = std::fmin(m_zOrigin, m_otherZ);
    const float zHigh = std::fmax(m_zOrigin, m_otherZ);
    return position.x >= xLow && position.x <= xHigh && position.z >= zLow && position.z <= zHigh;
}

void TennisAIBase::ComputeCrossings()
{
    m_crossings[0] = m_crossings[1] = kZero;
    // Crossings are looked for only while the ball is in play, heading this way and still on one
    // of its first two path segments. Otherwise both stay zero, as does a segment that never meets
    // the player's z.
    if (m_ball == nullptr || !m_ball->IsInPlay() || !IsHeadingToOwnSide() || m_ball->GetSegmentIndex() > 1)
        return;
    for (int segment = 0; segment < 2; ++segment)
    {
        float parameter = 0.0f;
        D3DXVECTOR3 point;
        if (m_ball->PointAtZ(m_ownPosition.z, segment, &parameter, &point))
            m_crossings[segment] = point;
    }
}

float TennisAIBase::BestBArriveTime() const
{
    if (m_ball == nullptr || !m_ball->IsInPlay() || !IsHeadingToOwnSide() || m_ball->GetSegmentIndex() > 1)
        return 0.0f;
    // A time is returned only when exactly one crossing exists. With both or neither the result is
    // 0, so 0 must not be read as an immediate arrival.
    if (!IsZero(m_crossings[0]) && IsZero(m_crossings[1]))
        return m_ballTimeToCrossing[0];
    if (IsZero(m_crossings[0]) && !IsZero(m_crossings[1]))
        return m_ballTimeToCrossing[1];
    return 0.0f;
}

float TennisAIBase::TimeToReach(const D3DXVECTOR3& point) const
{
    if (IsZero(point) || m_player == nullptr)
        return 0.0f;
    // Only the size of the velocity is used, not its direction, so the result is an estimate that
    // ignores the time needed to turn round.
    const D3DXVECTOR3 offset = point - m_ownPosition;
    return TimeOver(Length(offset), Length(m_player->GetVelocity()), m_player->GetAcceleration());
}

float TennisAIBase::BallTimeToPlane(int which) const
{
    if (m_ball == nullptr)
        return 0.0f;
    float times[2] = { 0.0f, 0.0f };
    for (int segment = 0; segment < 2; ++segment)
    {
        const float length = m_ball->PathLengthToZ(segment, m_ownPosition.z) * 0.1f;
        times[segment] = TimeOver(length, m_ball->GetSegmentSpeed(segment), m_ball->GetSegmentAccel(segment));
    }
    // The second segment starts where the first one ends, so its time is added on top: 0.5 s and
    // 0.7 s give 0.5 for index 0 and 1.2 for any other index.
    return which == 0 ? times[0] : times[0] + times[1];
}

float TennisAIBase::BallTimeToBounce() const
{
    if (m_ball == nullptr)
        return 0.0f;
    const float length = Length(m_bouncePoint - m_ballPosition);
    return TimeOver(length, m_ball->GetSegmentSpeed(0), m_ball->GetSegmentAccel(0));
}

float TennisAIBase::TimeToBounce() const
{
    return TimeToReach(m_bouncePoint);
}

float TennisAIBase::BallTimeToCrossings(int which) const
{
    if (m_ball == nullptr)
        return 0.0f;
    if (which == 0)
        return BallTimeToPlane(0);
    // Like BallTimeToPlane, this counts from the start of the path: the time on the second segment
    // plus the time on the first.
    const float length = m_ball->PathLengthToZ(1, m_ownPosition.z) * 0.1f;
    return TimeOver(length, m_ball->GetSegmentSpeed(1), m_ball->GetSegmentAccel(1)) + BallTimeToPlane(0);
}

bool TennisAIBase::IsEnemyAtNet() const
{
    // Only the first enemy is checked, and only at levels that predict movement. The motion range
    // includes both ends.
    if (!m_params.m_predictMovement || m_enemy1 == nullptr)
        return false;
    const int motion = m_enemy1->GetRequestedMotion();
    return motion >= 77 && motion <= 88;
}
