/*
 * Plays a computer player's game against one opponent: the base's frame runs the handler of the
 * current state, which chooses a target cell, sets keys and may change m_state. FollowEvents then
 * looks the frame's event up in Transition for the exits that need no further condition. Handlers
 * that take several frames advance through m_step, the flags and the random draws, which are
 * cleared on a state change, so a state starts at step 0. Row 0 lies at side 0's baseline and rows
 * grow toward side 1's, so side 0 nears the net with rising rows and side 1 with falling ones; the
 * paired side tests follow from that.
 */
#include "client/Tennis/ai/TennisAIPetBasic.h"

#include "client/Tennis/ai/TennisAIMgr.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/players/CHitPlanner.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CServeGauge.h"
#include "client/Tennis/shots/CTennisBall.h"

#include <cstdlib>

namespace
{

// The singles court box; guardian mode 2 plays on the doubles sidelines.
const float kSinglesSideline = 46.139f;
const float kDoublesSideline = 60.66f;
const float kBaseline = 120.62f;

// States start at 0, so -1 cannot be mistaken for one.
const int kKeep = -1;

// Event to state, per state (kKeep: the state stays). Handlers with extra exits take them first.
int Transition(int state, int event)
{
    using AI = TennisAIBase;
    switch (state)
    {
    case AI::STATE_Idle:
        switch (event)
        {
        case AI::EVENT_Player_Serving:
            return AI::STATE_Serving;
        case AI::EVENT_Enemy_Serving:
            return AI::STATE_Positioning4Serve;
        case AI::EVENT_Ball_Incoming:
            return AI::STATE_Preparing2Hit;
        case AI::EVENT_Ball_Going_Away:
            return AI::STATE_Positioning;
        case AI::EVENT_Flashbanged:
            return AI::STATE_Flashbanged;
        case AI::EVENT_End_of_Round:
            return AI::STATE_New_Round;
        default:
            return kKeep;
        }
    // A flash does not interrupt these three states, and neither does an incoming ball.
    case AI::STATE_Serving:
    case AI::STATE_Receiving_Serve:
    case AI::STATE_SkillShotDefense:
        return event == AI::EVENT_Ball_Going_Away ? AI::STATE_Positioning
               : event == AI::EVENT_End_of_Round  ? AI::STATE_New_Round
                                                  : kKeep;
    case AI::STATE_Guardian_Serve:
    case AI::STATE_Positioning:
        return event == AI::EVENT_Ball_Incoming  ? AI::STATE_Preparing2Hit
               : event == AI::EVENT_Flashbanged  ? AI::STATE_Flashbanged
               : event == AI::EVENT_End_of_Round ? AI::STATE_New_Round
                                                 : kKeep;
    case AI::STATE_Positioning4Serve:
        return event == AI::EVENT_Ball_Incoming     ? AI::STATE_Receiving_Serve
               : event == AI::EVENT_Ball_Going_Away ? AI::STATE_Positioning
               : event == AI::EVENT_End_of_Round    ? AI::STATE_New_Round
                                                    : kKeep;
    // A ball going away does not end these two; their handlers choose the way out, such as Hitting
    // once the ball can be played.
    case AI::STATE_Preparing2Hit:
    case AI::STATE_Crystal_Hunt:
        return event == AI::EVENT_Flashbanged    ? AI::STATE_Flashbanged
               : event == AI::EVENT_End_of_Round ? AI::STATE_New_Round
                                                 : kKeep;
    case AI::STATE_Hitting:
        return event == AI::EVENT_Ball_Went_By || event == AI::EVENT_Ball_Going_Away ? AI::STATE_Positioning
               : event == AI::EVENT_End_of_Round                                     ? AI::STATE_New_Round
                                                                                     : kKeep;
    case AI::STATE_Use_Crystal:
        return event == AI::EVENT_End_of_Round ? AI::STATE_New_Round : kKeep;
    case AI::STATE_Incoming_Flash:
    case AI::STATE_Flashbanged:
        return event == AI::EVENT_Ball_Incoming     ? AI::STATE_Preparing2Hit
               : event == AI::EVENT_Ball_Going_Away ? AI::STATE_Positioning
               : event == AI::EVENT_End_of_Round    ? AI::STATE_New_Round
                                                    : kKeep;
    // No_State and New_Round land here because their handlers set m_state themselves. The
    // team-mate, doubles and reposition states have no row either, so events leave them alone.
    default:
        return kKeep;
    }
}

// Gives 0 to 100 inclusive, which is 101 values: a test such as Draw() < 100 still fails on one
// draw in 101.
int Draw()
{
    return std::rand() % 101;
}

int Distance(int a, int b)
{
    return a > b ? a - b : b - a;
}

// The handlers take a point at exactly the origin to mean that no crossing was found.
bool IsZero(const D3DXVECTOR3& point)
{
    return point.x == 0.0f && point.y == 0.0f && point.z == 0.0f;
}

}

TennisAIPetBasic::TennisAIPetBasic(CTennisPlayer* player, int level) : TennisAIBase(player, level)
{
    // The mode is read once, at construction, and every cell is computed from this box. The width
    // is 92.278 in singles and 121.32 in mode 2; the depth is 241.24 in both.
    const float sideline = IMatch::GetGuardianMode() == 2 ? kDoublesSideline : kSinglesSideline;
    m_xOrigin = sideline;
    m_otherX = -sideline;
    m_zOrigin = kBaseline;
    m_otherZ = -kBaseline;
    m_width = m_xOrigin - m_otherX;
    m_depth = m_zOrigin - m_otherZ;
    const IMatch* match = GetMatch();
    if (match != nullptr && player != nullptr && !player->IsSpectator())
    {
        for (int index = 0; index < match->GetPlayerCount(); ++index)
        {
            // The loop does not stop at a match, so with several opponents the last one in the
            // player list becomes m_enemy1.
            CTennisPlayer* other = match->GetPlayer(index);
            if (other == nullptr || other == player || other->IsSpectator() || other->GetTeam() == player->GetTeam())
                continue;
            m_enemy1 = other;
            m_enemy1Id = other->GetId();
        }
    }
    ResetBase();
}

TennisAIPetBasic::~TennisAIPetBasic()
{
    ResetBase();
}

void TennisAIPetBasic::Reset()
{
    ResetBase();
}

void TennisAIPetBasic::Update(MatchInputRecord* input, float seconds)
{
    RunFrame(input, seconds);
}

// Cells are not clamped: a position outside the box gives a negative index or one past the count,
// and OnPositioning relies on that to see an enemy behind its baseline. The cast cuts toward zero,
// so with 20 rows of 12.062 each, a point 5 behind the +z baseline is still row 0 and one 13
// behind it is row -1.
void TennisAIPetBasic::WorldToCell(const D3DXVECTOR3& position, AICell* cell) const
{
    if (m_width == 0.0f || m_depth == 0.0f)
    {
        *cell = AICell{ 0, 0 };
        return;
    }
    cell->x = static_cast<int>((m_xOrigin - position.x) / m_width * static_cast<float>(Columns()));
    cell->z = static_cast<int>((m_zOrigin - position.z) / m_depth * static_cast<float>(CellsAlong()));
}

// Zones 0 to 8 count within the player's own half; side 0 finds its boxes nine entries later, so
// its zone 2 is entry 11. The cell is tested by its corner nearest the origin of the grid, not by
// its centre, and the box edges count as inside.
bool TennisAIPetBasic::IsCellInCourt(const AICell& cell, int zone) const
{
    if (zone < 0 || zone >= ZonesPerHalf)
        return false;
    const float x = m_xOrigin - static_cast<float>(cell.x) / static_cast<float>(Columns()) * m_width;
    const float z = m_zOrigin - static_cast<float>(cell.z) / static_cast<float>(CellsAlong()) * m_depth;
    const float* box = GetZone(CourtSide() == 0 ? zone + ZonesPerHalf : zone);
    return x >= box[0] && x <= box[2] && z >= box[1] && z <= box[3];
}

// True when the enemy has committed to a hit, swinging or scheduled, yet needs longer than one
// charge step to reach the ball. OnPositioning uses it to leave the enemy's column.
bool TennisAIPetBasic::CheckEnemyReach() const
{
    if (m_enemy1 == nullptr)
        return false;
    CHitPlanner* planner = m_enemy1->GetHitPlanner();
    if (!m_enemy1->IsSwinging() && !planner->IsScheduled())
        return false;
    return planner->TimeToReachBall() > m_enemy1->GetChargeStepTime();
}

int TennisAIPetBasic::NextState(int state, int event) const
{
    return Transition(state, event);
}

// Uses m_state as the handler left it, so an exit taken earlier in the same frame is looked up in
// the new state's row. If OnPreparing2Hit has just chosen Hitting and the event is
// Ball_Going_Away, the frame ends in Positioning.
void TennisAIPetBasic::FollowEvents()
{
    const int next = NextState(m_state, m_event);
    if (next != kKeep)
        m_state = next;
}

int TennisAIPetBasic::ReachRow()
{
    if (m_ball == nullptr)
        return CHitPlanner::kNoRow;
    // The call needs this output, but no handler uses it; the returned row is what they compare.
    uint8_t nearRow = 0;
    return m_player->GetHitPlanner()->CanReachBall(&nearRow, m_ball);
}

// The zeros set beforehand stand when there is no ball, which leaves m_bounceFlag false. The flag
// means a bounce on the player's own half: z below 0 for side 1, above 0 for side 0, while exactly
// 0 counts for neither.
void TennisAIPetBasic::ReadBounce()
{
    uint8_t flag = 0;
    D3DXVECTOR3 point(0.0f, 0.0f, 0.0f);
    if (m_ball != nullptr)
        m_ball->GetBouncePoint(&flag, &point);
    m_bouncePoint = point;
    const bool ownHalf = CourtSide() == 1 ? point.z < 0.0f : point.z > 0.0f;
    m_bounceFlag = flag != 0 && ownHalf;
}

// In front means nearer the net. On side 0 a player in row 5 is in front of a bounce in row 3; on
// side 1 the same rows give false.
bool TennisAIPetBasic::IsLevelWithOrInFront(int row) const
{
    return CourtSide() == 0 ? m_ownCell.z >= row : m_ownCell.z <= row;
}

void TennisAIPetBasic::OnNoState()
{
    if (m_timeInState > 0.1f)
        m_state = STATE_New_Round;
}

// Lowers the end-of-round flag and gives back both skill shot chances, which last for one round.
// Modes 1 and 2 begin in Guardian_Serve, so Idle and the serve states it leads to are not entered
// from here.
void TennisAIPetBasic::OnNewRound()
{
    m_endOfRound = false;
    ClearSubState();
    m_skillShotUsed[0] = m_skillShotUsed[1] = false;
    m_rememberedBounceCount = 0;
    const int mode = IMatch::GetGuardianMode();
    m_state = mode == 1 || mode == 2 ? STATE_Guardian_Serve : STATE_Idle;
}

void TennisAIPetBasic::OnIdle()
{
    FollowEvents();
}

// Runs on each frame of step 5 with the B drawn in step 4, so the direction stays the same while
// the gauge moves, provided the player stands still. On side 1 at x = 10, a B of 40 holds right
// and 70 holds left; at x = 40 the two swap.
void TennisAIPetBasic::AimServe()
{
    const int side = CourtSide();
    const float x = m_ownPosition.x;
    const int b = m_randomB;
    const bool firstHalf = (side == 1 && x >= 0.0f) || (side == 0 && x <= 0.0f);
    bool nearCentre = false;
    bool beyond = false;
    if (firstHalf)
    {
        nearCentre = side == 1 ? x <= 15.0f : x >= -15.0f;
        beyond = side == 1 ? x >= 35.0f : x <= -35.0f;
    }
    else
    {
        nearCentre = side == 1 ? x >= -15.0f : x <= 15.0f;
        beyond = side == 1 ? x <= -35.0f : x >= 35.0f;
    }
    // Near the centre the first half aims right on a low B, beyond 35 left; the other half mirrors.
    const bool lowIsRight = firstHalf ? nearCentre : beyond;
    // Of the 101 draws, 60 take the first direction, 30 the other, and the 11 from 90 to 100 set
    // neither. Between 15 and 35 from the centre, the even split below applies instead.
    if (nearCentre || beyond)
    {
        if (b < 60)
            Hold(lowIsRight ? CAIVirtualKeys::KeyRight : CAIVirtualKeys::KeyLeft);
        else if (b < 90)
            Hold(lowIsRight ? CAIVirtualKeys::KeyLeft : CAIVirtualKeys::KeyRight);
        return;
    }
    Hold(b <= 50 ? CAIVirtualKeys::KeyRight : CAIVirtualKeys::KeyLeft);
}

// Draws below the level's serve probability release late: 40 waits for a fraction above 0.945.
// From cycle 2 on the count, anything above 0.95 will also do, which helps high draws such as 90,
// whose own limit is 0.995. Other draws release early: 50 lets go at 0.45. A negative cycle count
// blocks every release.
void TennisAIPetBasic::ReleaseServe()
{
    IMatch* match = GetMatch();
    if (match == nullptr)
        return;
    const CServeGauge* gauge = match->GetServeGauge();
    const float fraction = gauge->GetFraction();
    const int cycles = gauge->GetCycleCount();
    const int a = m_randomA;
    bool release = false;
    if (a < static_cast<int>(m_params.m_serveProbability))
        release = (cycles >= 0 && fraction > a / 1000.0f + 0.905f) || (cycles == 2 && fraction > 0.95f);
    else
        release = cycles >= 0 && fraction >= a / 100.0f * 0.9f;
    if (release)
    {
        Hold(CAIVirtualKeys::KeyS);
        // Step 10 has no case in OnServing, so the serve is decided once and later frames just
        // follow events.
        m_step = 10;
    }
}

void TennisAIPetBasic::OnServing()
{
    switch (m_step)
    {
    case 0:
        m_randomA = Draw();
        m_step = 1;
        break;
    case 1:
        // Whole seconds choose the key: right during the first second, left during the second, and
        // so on. A draw of 40 ends this after 2 seconds, and 100 after 5.
        Press(static_cast<int>(m_timeInState) % 2 == 0 ? CAIVirtualKeys::KeyRight : CAIVirtualKeys::KeyLeft);
        if (m_timeInState > m_randomA / 100.0f * 5.0f)
        {
            m_timeMark = m_timeInState;
            m_randomA = Draw();
            m_step = 2;
        }
        break;
    case 2:
        // The middle third of the draws skips the walk and leaves m_timeMark alone, so the
        // half-second pause of step 3 runs from the end of step 1.
        if (m_randomA >= 34 && m_randomA <= 66)
        {
            m_step = 3;
            break;
        }
        Press(m_randomA <= 33 ? CAIVirtualKeys::KeyLeft : CAIVirtualKeys::KeyRight);
        if (m_timeInState - m_timeMark > 1.5f)
        {
            m_timeMark = m_timeInState;
            m_step = 3;
        }
        break;
    case 3:
        if (m_timeInState - m_timeMark > 0.5f)
            m_step = 4;
        break;
    case 4:
        Press(CAIVirtualKeys::KeyS);
        m_randomA = Draw();
        m_randomB = Draw();
        m_step = 5;
        break;
    case 5:
        AimServe();
        ReleaseServe();
        break;
    default:
        break;
    }
    FollowEvents();
}

// Works from the manager's shared target player. Opposite that player, the AI follows its column
// and keeps its own row; on the same side, the crystal branch takes over; without a target, only
// events count.
void TennisAIPetBasic::OnGuardianServe()
{
    m_targetCell = m_ownCell;
    CTennisPlayer* guardian = TennisAIMgr::GetInstance()->GetTargetPlayer();
    if (guardian == nullptr)
    {
        FollowEvents();
        return;
    }
    if (guardian->GetCourtSide() == CourtSide())
    {
        HuntCrystalsBesideGuardian();
        return;
    }
    AICell guardianCell;
    WorldToCell(guardian->GetPosition(), &guardianCell);
    m_targetCell.x = guardianCell.x;
    StepTowardTarget();
    FollowEvents();
}

bool TennisAIPetBasic::HoldsItem() const
{
    // The -1 set beforehand means an empty slot, and 0 is a valid item. Only the first slot is
    // asked for.
    int32_t first = -1;
    m_player->GetItemSlotIds(&first, nullptr);
    return first >= 0;
}

void TennisAIPetBasic::HuntCrystalsBesideGuardian()
{
    if (!m_params.m_pickupCrystal)
    {
        m_state = STATE_Positioning;
        return;
    }
    if (m_step == 0)
    {
        // The second distance counts only while a second crystal is tracked.
        const float nearest = m_secondCrystal && m_secondCrystalDistance < m_firstCrystalDistance
                                  ? m_secondCrystalDistance
                                  : m_firstCrystalDistance;
        if (HoldsItem())
            m_state = STATE_Use_Crystal;
        else if (m_firstCrystal != 0 && nearest < m_params.m_crystalRadius)
            m_step = 1;
        else
            m_state = STATE_Positioning;
        // A step still at 0 means that one of the two state exits above was taken; otherwise the
        // code goes on to step 1 in the same frame.
        if (m_step == 0)
            return;
    }
    if (m_step == 1)
    {
        const bool second = m_secondCrystal && m_secondCrystalDistance < m_firstCrystalDistance;
        m_targetCell = second ? m_secondCrystalCell : m_firstCrystalCell;
        m_step = 2;
    }
    if (m_ownCell == m_targetCell)
    {
        m_state = STATE_Positioning;
        return;
    }
    StepTowardTarget();
    FollowEvents();
}

// Counts the receive distance from the player's own baseline: with 20 rows and a distance of 3,
// side 0 stands in row 3 and side 1 in row 17.
int TennisAIPetBasic::ServeReceiveRow() const
{
    const int rows = CellsAlong();
    const int distance = static_cast<int>(m_params.m_receiveDistance);
    return CourtSide() == 1 ? rows - distance : distance;
}

// Stands in the half across from the enemy's column. With 12 columns, an enemy in column 8 gives
// 2, while one in column 6 or lower gives 10, as does having no enemy.
int TennisAIPetBasic::ServeReceiveColumn() const
{
    const int columns = Columns();
    const int enemyColumn = m_enemy1 != nullptr ? m_enemy1Cell.x : columns / 2;
    return columns / 2 < enemyColumn ? columns / 2 - columns / 3 : columns / 2 + columns / 3;
}

// Walks to the receiving cell first. Once there, it follows the server's column while the gauge
// charges and drifts at other times; the row chosen at the start is kept.
void TennisAIPetBasic::OnPositioning4Serve()
{
    if (!m_subFlag)
    {
        m_targetCell = AICell{ ServeReceiveColumn(), ServeReceiveRow() };
        if (m_ownCell == m_targetCell)
            m_subFlag = true;
    }
    else
    {
        IMatch* match = GetMatch();
        if (match != nullptr && match->GetServeGauge()->IsCharging())
            m_targetCell.x = ServeReceiveColumn();
        else
            DriftOneColumn(&m_step);
    }
    StepTowardTarget();
    FollowEvents();
}

// The caller's step stores the next direction: 1 adds a column, 2 takes one away, and 0 means not
// drawn yet. It flips after each drift, so the drifts cancel in pairs and the player does not
// wander off.
void TennisAIPetBasic::DriftOneColumn(int* driftStep)
{
    const int r = Draw();
    if (*driftStep == 0)
        *driftStep = r <= 50 ? 2 : 1;
    // A drift of one column, on one frame in 101.
    if (r == 100)
    {
        m_targetCell.x += *driftStep == 1 ? 1 : -1;
        *driftStep = *driftStep == 1 ? 2 : 1;
    }
}

void TennisAIPetBasic::OnReceivingServe()
{
    ReceiveServe(0.2f);
}

// Step 0 lines up with the ball, step 1 holds the stroke until a swing is under way or scheduled,
// step 2 adds one direction, and step 3 has nothing left to do.
void TennisAIPetBasic::ReceiveServe(float window)
{
    switch (m_step)
    {
    case 0:
    {
        if (!IsZero(m_crossings[1]))
            WorldToCell(m_crossings[1], &m_targetCell);
        else
            m_targetCell = m_ownCell;
        // Overrides the row of the crossing, so just the column follows the ball.
        m_targetCell.z = ServeReceiveRow();
        StepTowardTarget();
        if (m_event == EVENT_Ball_Incoming)
        {
            // Within rows 0 to 6 a level that may charge starts at once, and others wait until the
            // ball is soon due. Any other reachable row must be due within the window passed in.
            const int h = ReachRow();
            const float best = BestBArriveTime();
            if (h >= 0 && h <= 6)
            {
                if (m_params.m_charge || IsSoon(best))
                    m_step = 1;
            }
            else if (IsSoon(best, window) && h != CHitPlanner::kNoRow)
                m_step = 1;
        }
        break;
    }
    case 1:
        Hold(CAIVirtualKeys::KeyS);
        Hold(CAIVirtualKeys::KeyUp);
        // The planner's time is taken once a swing is running or scheduled, and m_phaseFlag keeps
        // it from being taken twice.
        if ((m_player->IsSwinging() || m_player->GetHitPlanner()->IsScheduled()) && !m_phaseFlag)
        {
            m_swingTime = m_player->GetHitPlanner()->TimeToReachBall();
            m_phaseFlag = true;
            m_step = 2;
        }
        break;
    case 2:
    {
        const int side = CourtSide();
        const bool left = (side == 1 && m_ownPosition.x < 0.0f) || (side == 0 && m_ownPosition.x >= 0.0f);
        Hold(left ? CAIVirtualKeys::KeyLeft : CAIVirtualKeys::KeyRight);
        m_step = 3;
        break;
    }
    default:
        break;
    }
    FollowEvents();
}

void TennisAIPetBasic::SkillRule()
{
    if (m_specialGauge >= 1 && m_params.m_skillShot)
        m_state = STATE_SkillShotDefense;
}

// Works in two phases. While m_phaseFlag is false, it chooses where to meet the ball and does not
// step; afterwards it walks there and decides on each frame whether to go to Hitting.
void TennisAIPetBasic::OnPreparing2Hit()
{
    const int side = CourtSide();
    if (!m_phaseFlag)
    {
        ReadBounce();
        const D3DXVECTOR3& crossing = !IsZero(m_crossings[0]) ? m_crossings[0] : m_crossings[1];
        if (!m_bounceFlag)
        {
            // Without a crossing the shot origin is a stopgap: m_phaseFlag stays false, so the
            // next frame looks again.
            if (IsZero(crossing))
                m_targetCell = m_shotOriginCell;
            else
            {
                WorldToCell(crossing, &m_targetCell);
                m_phaseFlag = true;
            }
        }
        else
        {
            AICell bounceCell;
            WorldToCell(m_bouncePoint, &bounceCell);
            m_targetCell = bounceCell;
            const bool inFront = IsLevelWithOrInFront(bounceCell.z);
            if (!m_params.m_smash)
            {
                // Moves two rows back toward the player's own baseline, to take the ball behind
                // its bounce: on side 0 a bounce in row 5 gives row 3.
                if (inFront)
                    m_targetCell.z += side == 0 ? -2 : 2;
                else if (!IsZero(crossing))
                    WorldToCell(crossing, &m_targetCell);
                m_phaseFlag = true;
            }
            else if (TimeToBounce() <= BallTimeToBounce())
                m_phaseFlag = true;
            else
            {
                if (inFront)
                    m_targetCell = m_shotOriginCell;
                else if (!IsZero(crossing))
                    WorldToCell(crossing, &m_targetCell);
                m_phaseFlag = true;
            }
        }
        FollowEvents();
        return;
    }

    // Steps before the code below adjusts m_targetCell, so such a change takes effect on the next
    // frame.
    StepTowardTarget();
    const int h = ReachRow();
    const float best = BestBArriveTime();
    // A ball no longer in front can be hit only if it bounces on the player's half and is within
    // reach, or the player stands at the shot origin. Otherwise a skill shot defence is tried.
    // This path returns before FollowEvents.
    if (!IsBallInFront())
    {
        m_targetCell = m_shotOriginCell;
        if (m_bounceFlag && ((h >= 0 && h <= 7) || m_ownCell == m_targetCell))
            m_state = STATE_Hitting;
        else
            SkillRule();
        return;
    }
    AICell bounceCell;
    WorldToCell(m_bouncePoint, &bounceCell);
    if ((h >= 0 && h <= 7) || m_ownCell == m_targetCell)
    {
        if (!m_bounceFlag)
        {
            // Before a bounce, a level without charge waits until the ball is soon due. One with
            // charge starts at once, except in reach rows 3 and 7, where the ball must first come
            // within two rows.
            if (!m_params.m_charge)
            {
                if (IsSoon(best))
                    m_state = STATE_Hitting;
            }
            else if (h != 3 && h != 7)
                m_state = STATE_Hitting;
            else if (Distance(m_ownCell.z, m_ballCell.z) <= 2)
                m_state = STATE_Hitting;
        }
        else if (m_params.m_smash && m_params.m_charge)
            m_state = STATE_Hitting;
        else
        {
            // Within two rows of the bounce the target moves three rows behind it: from row 6 to 3
            // on side 0, from 14 to 17 on side 1. The early charge is then barred and the stroke
            // waits for the ball to be due.
            const bool closeToBounce = Distance(m_ownCell.z, bounceCell.z) <= 2;
            if (closeToBounce)
                m_targetCell.z = side == 0 ? bounceCell.z - 3 : bounceCell.z + 3;
            if (m_params.m_charge && !closeToBounce && h != 3 && h != 7)
                m_state = STATE_Hitting;
            else if (IsSoon(best))
                m_state = STATE_Hitting;
        }
    }
    else if (IsSoon(best) && m_params.m_tackle)
    {
        // Here the row is outside 0 to 7, so kNoRow alone rules out the attempt. After a shot of
        // type 2 the target backs off one row toward the baseline on each such frame.
        if (h != CHitPlanner::kNoRow)
            m_state = STATE_Hitting;
        else if (m_lastShotType == 2)
            m_targetCell.z += side == 0 ? -1 : 1;
    }
    FollowEvents();
}

// Holds one direction key, judged by where the player and the reference stand. m_randomA must be
// drawn first, since it decides the cases with no clear side: below 50 is right. The reference is
// passed in, so the rules do not depend on m_enemy1.
void TennisAIPetBasic::ChooseDirection(int reachRow, const D3DXVECTOR3& referencePosition, const AICell& referenceCell)
{
    const int side = CourtSide();
    const int rows = CellsAlong();
    const int netDistance = static_cast<int>(m_params.m_netPlayDistance);
    const float ownX = m_ownPosition.x;
    const float enemyX = referencePosition.x;
    const float enemyZ = referencePosition.z;
    const int columnGap = Distance(m_ownCell.x, referenceCell.x);
    // True from the net play distance onward, counted from the player's own baseline: with 20 rows
    // and a distance of 6, that is row 6 and up on side 0, row 14 and down on side 1.
    const bool towardNet = side == 1 ? m_ownCell.z <= rows - netDistance : m_ownCell.z >= netDistance;
    const bool coinRight = m_randomA < 50;
    bool left = false;
    if (towardNet)
    {
        // With more than two columns between them the player's own half decides, otherwise the
        // other's half. On side 1 with the reference at x = 20 and a gap of 2, the key is left.
        if (columnGap > 2)
            left = (side == 1 && ownX < 0.0f) || (side == 0 && ownX >= 0.0f);
        else
            left = (side == 1 && enemyX >= 0.0f) || (side == 0 && enemyX < 0.0f);
    }
    else if (((enemyX >= 0.0f && enemyX <= 55.0f && ownX >= 30.0f) ||
              (enemyX >= -55.0f && enemyX <= 0.0f && ownX <= -30.0f)) &&
             reachRow != 3 && reachRow != 7)
        left = !coinRight;
    else if (columnGap <= 1)
        left = !coinRight;
    else if (side == 1 ? enemyZ <= 55.0f : enemyZ >= -55.0f)
        left = (side == 1 && enemyX >= 0.0f) || (side == 0 && enemyX < 0.0f);
    else
        left = (side == 1 && enemyX >= ownX) || (side == 0 && enemyX < ownX);
    Hold(left ? CAIVirtualKeys::KeyLeft : CAIVirtualKeys::KeyRight);
}

// Every path holds a stroke key and sets lastStep, so one call settles the shot. A skill shot
// comes first, then the two slice cases, then lob or plain stroke.
void TennisAIPetBasic::ChooseShot(float referenceZ, bool sliceHoldsDown, int lastStep)
{
    const int side = CourtSide();
    const int bounces = m_ballBounceCount;
    const bool firstChance = bounces - m_rememberedBounceCount == 1 && !m_skillShotUsed[0];
    const bool secondChance = bounces >= 20 && !m_skillShotUsed[1];
    if ((firstChance || secondChance) && m_params.m_skillShot && m_specialGauge > 0)
    {
        // A chance of 30 succeeds on 30 draws of 101. A failed draw plays S and does not use the
        // chance up; if both chances apply, the first one is spent.
        if (Draw() >= static_cast<int>(m_params.m_attackSkillShotChance))
            Hold(CAIVirtualKeys::KeyS);
        else
        {
            Hold(CAIVirtualKeys::KeySpace);
            m_skillShotUsed[firstChance ? 0 : 1] = true;
        }
        m_step = lastStep;
        return;
    }
    const float ownZ = m_ownPosition.z;
    const float enemyZ = referenceZ;
    if (m_params.m_slice && !m_bounceFlag)
    {
        if (side == 1 ? ownZ > -35.0f : ownZ < 35.0f)
        {
            Hold(CAIVirtualKeys::KeyS);
            if (sliceHoldsDown)
                Hold(CAIVirtualKeys::KeyDown);
            m_step = lastStep;
            return;
        }
        // An enemy more than 115 from the net is close to its baseline or behind it; S is chosen
        // when there is also time for two charge steps.
        if ((side == 1 ? enemyZ > 115.0f : enemyZ < -115.0f) &&
            BestBArriveTime() >= 2.0f * m_player->GetChargeStepTime())
        {
            Hold(CAIVirtualKeys::KeyS);
            m_step = lastStep;
            return;
        }
    }
    // Lobs over an enemy near the net: within 40 always, within 65 only if the player is also
    // within 65. On side 1, an enemy at 50 is lobbed from z = -60 but not from -80. Levels without
    // lob play S.
    const bool lob = side == 1 ? (enemyZ < 65.0f && ownZ > -65.0f) || enemyZ < 40.0f
                               : (enemyZ > -65.0f && ownZ < 65.0f) || enemyZ > -40.0f;
    Hold(m_params.m_lob && lob ? CAIVirtualKeys::KeyA : CAIVirtualKeys::KeyS);
    m_step = lastStep;
}

// The direction is set on the first frame and the shot on the next, each once. ReadBounce has to
// run before ChooseShot, which refuses a slice when m_bounceFlag is set.
void TennisAIPetBasic::OnHitting()
{
    if (!IsInCourtBox(m_shotOrigin))
        m_subFlag = true;
    const int h = ReachRow();
    ReadBounce();
    if (m_step == 0)
    {
        if (m_params.m_hitDirection)
        {
            m_randomA = Draw();
            ChooseDirection(h, m_enemy1Position, m_enemy1Cell);
        }
        m_step = 1;
    }
    else if (m_step == 1)
        ChooseShot(m_enemy1Position.z, true, 10);
    // Comes after the shot choice so that it also clears the keys just set. Once the shot origin
    // has been outside the court box, m_subFlag stays set for the rest of the state.
    if (m_subFlag)
        m_keys.ReleaseAll();
    FollowEvents();
}

// Waits to hold Space until the ball is on the player's own half. A shot origin outside the court
// box cancels it, since the release comes last.
void TennisAIPetBasic::OnSkillShotDefense()
{
    if (!IsInCourtBox(m_shotOrigin))
        m_subFlag = true;
    if (CourtSide() == 1 ? m_ballPosition.z < 0.0f : m_ballPosition.z > 0.0f)
        Hold(CAIVirtualKeys::KeySpace);
    StepTowardTarget();
    if (m_subFlag)
        m_keys.ReleaseAll();
    FollowEvents();
}

// Leaves Positioning for a crystal in modes 1 and 2, from ball segment 2 on. An item in hand goes
// before a new one, and the reach is twice the level's radius: a radius of 20 accepts a crystal at
// 39.
bool TennisAIPetBasic::TakeCrystalExit()
{
    const int mode = IMatch::GetGuardianMode();
    if (m_ball == nullptr || m_ball->GetSegmentIndex() <= 1 || (mode != 1 && mode != 2))
        return false;
    if (HoldsItem())
    {
        m_state = STATE_Use_Crystal;
        return true;
    }
    if (m_firstCrystal != 0 && m_firstCrystalDistance < 2.0f * m_params.m_crystalRadius)
    {
        m_state = STATE_Crystal_Hunt;
        return true;
    }
    return false;
}

void TennisAIPetBasic::OnPositioning()
{
    const int side = CourtSide();
    const int columns = Columns();
    const int rows = CellsAlong();
    const int netDistance = static_cast<int>(m_params.m_netPlayDistance);
    const AICell enemyCell = m_enemy1 != nullptr ? m_enemy1Cell : m_ownCell;
    const float enemyX = m_enemy1Position.x;
    const float enemyZ = m_enemy1Position.z;
    m_targetCell = AICell{ enemyCell.x, m_ownCell.z };
    // When the enemy and the shot origin are both in the outer sixth, the target moves inward by a
    // fifth: with 12 columns, an enemy in column 11 gives 9.
    const int edge = columns / 6;
    if (enemyCell.x >= columns - edge && m_shotOriginCell.x >= columns - edge)
        m_targetCell.x = enemyCell.x - columns / 5;
    else if (enemyCell.x <= edge && m_shotOriginCell.x <= edge)
        m_targetCell.x = enemyCell.x + columns / 5;
    // Kept as written: the same limit 35 on both sides, so "both <= 35" takes nearly every case.
    const bool sameSide =
        (enemyX >= 35.0f && m_ownPosition.x >= 35.0f) || (enemyX <= 35.0f && m_ownPosition.x <= 35.0f);
    if (m_params.m_predictMovement && sameSide && CheckEnemyReach())
    {
        // Deep means closer to the player's own baseline than the net play distance, where the
        // centre column is taken. Further forward it is the quarter on the player's own side:
        // column 3 or 9 of 12.
        const bool deep = side == 0 ? m_ownCell.z < netDistance : m_ownCell.z > rows - netDistance;
        if (deep)
            m_targetCell.x = columns / 2;
        else
            m_targetCell.x = m_ownCell.x >= columns / 2 ? columns - columns / 4 : columns / 4;
    }
    const bool atNet = IsEnemyAtNet();
    // The row depends on how far the enemy is from the net. With 20 rows, side 1 takes 16 against
    // an enemy at the net, 18 if it is within 80, otherwise 17. The net play case needs a negative
    // row, so an enemy at least one full row behind its baseline. Side 0 mirrors this.
    if (side == 1)
    {
        if (atNet)
            m_targetCell.z = rows - rows / 5;
        else if (m_params.m_netPlay && enemyCell.z < 0)
            m_targetCell.z = rows - netDistance;
        else if (enemyZ < 80.0f)
            m_targetCell.z = rows - 2;
        else
            m_targetCell.z = rows - rows / 6;
    }
    else
    {
        if (atNet)
            m_targetCell.z = rows / 5;
        else if (m_params.m_netPlay && enemyCell.z > rows)
            m_targetCell.z = netDistance;
        else if (enemyZ > -80.0f)
            m_targetCell.z = 2;
        else
            m_targetCell.z = rows / 6;
    }
    StepTowardTarget();
    // Returning here keeps FollowEvents from replacing the crystal state just chosen.
    if (TakeCrystalExit())
        return;
    FollowEvents();
}

// The nearer crystal is chosen once, so changing distances do not turn the player around. Reaching
// the cell ends the hunt whether or not anything was picked up.
void TennisAIPetBasic::OnCrystalHunt()
{
    if (m_step == 0)
    {
        const bool second = m_secondCrystal && m_secondCrystalDistance < m_firstCrystalDistance;
        m_targetCell = second ? m_secondCrystalCell : m_firstCrystalCell;
        m_step = 1;
    }
    StepTowardTarget();
    if (m_ownCell == m_targetCell)
    {
        m_state = SettledState();
        return;
    }
    FollowEvents();
}

// Presses D on each frame until casting starts or the slot is empty, then waits for the cast to
// end. The steps run on within one frame, so an empty slot leaves the state at once.
void TennisAIPetBasic::OnUseCrystal()
{
    if (m_step == 0)
    {
        if (!HoldsItem())
            m_step = 2;
        else if (m_player->IsCasting())
            m_step = 1;
        else
            Press(CAIVirtualKeys::KeyD);
    }
    if (m_step == 1 && !m_player->IsCasting())
        m_step = 2;
    if (m_step == 2)
        m_state = SettledState();
    FollowEvents();
}

void TennisAIPetBasic::OnIncomingFlash()
{
    if (m_step == 0)
    {
        Hold(CAIVirtualKeys::KeyDown);
        m_step = 1;
    }
    if (m_step == 1)
    {
        // Returns before FollowEvents, so events are not acted on during the first two seconds,
        // the end of a round included.
        if (m_timeInState < 2.0f)
            return;
        m_step = 2;
    }
    FollowEvents();
}

// Sets no keys and ignores events for two seconds; after that, the event of the current frame
// picks the next state.
void TennisAIPetBasic::OnFlashbanged()
{
    if (m_timeInState < 2.0f)
        return;
    FollowEvents();
}
