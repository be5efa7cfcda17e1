/*
 * Plays the computer partner in doubles as a state machine over a grid of court cells. Update
 * feeds a frame through the base class; the handler for the current state picks m_targetCell,
 * walks toward it and may change m_state, directly or through the transitions in NextState. A
 * local human partner can confine the player to a zone, which is applied to the targets and raises
 * an event of its own. With a computer partner, m_iTake, m_partnerTakes and m_canTake, written
 * across both objects, settle who plays the ball; with a human partner, arrival times and depth
 * decide.
 */
#include "client/Tennis/ai/TennisAIPetDouble.h"

#include "client/Tennis/ai/TennisAIMgr.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/players/CHitPlanner.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CServeGauge.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "engine/include/KepExports.h"

#include <cmath>
#include <cstdlib>

namespace
{

// Half the court's width and half its length in world units, measured from the centre: the box
// spans 121.32 by 241.24.
const float kDoublesSideline = 60.66f;
const float kBaseline = 120.62f;
const int kKeep = -1;
// The margin ClampToZone keeps inside the commanded zone, in cells.
const int kZoneMargin = 2;

// The partner-command keys of the input record, in the order they act.
enum
{
    kForwardKey = 0,
    kLeftKey = 1,
    kBackKey = 2,
    kRightKey = 3,
};

int Distance(int a, int b)
{
    return a > b ? a - b : b - a;
}

// An all-zero point stands for "no such point" here, so the comparison is exact and has no
// tolerance.
bool IsZero(const D3DXVECTOR3& point)
{
    return point.x == 0.0f && point.y == 0.0f && point.z == 0.0f;
}

bool IsGuardianMode()
{
    const int mode = IMatch::GetGuardianMode();
    return mode == 1 || mode == 2;
}

// A slot id of -1 means the slot is empty. Both slots count here, unlike in the singles HoldsItem.
bool HoldsAnyItem(const CTennisPlayer* player)
{
    int32_t first = -1;
    int32_t second = -1;
    player->GetItemSlotIds(&first, &second);
    return first != -1 || second != -1;
}

// The root is left out because the results are only compared with each other.
float DistanceSquared(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 offset = a - b;
    return offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
}

}

// The base constructor runs first and sets up for singles, so the court box, the players and the
// claims are set again here. The player starts free in its whole half, with strip 1 remembered for
// the first forward or back command.
TennisAIPetDouble::TennisAIPetDouble(CTennisPlayer* player, int level)
    : TennisAIPetBasic(player, level), m_zoneMarker(m_zones), m_stripChoice(1), m_bandChoice(kWholeHalf),
      m_commandedZone(kWholeHalf), m_iTake(false), m_partnerTakes(false), m_driftStep(0)
{
    // Cells are counted from the corner at +x and +z, so columns rise toward -x and rows toward
    // -z. Side 0 therefore has the low rows and side 1 the high ones.
    m_xOrigin = kDoublesSideline;
    m_otherX = -kDoublesSideline;
    m_zOrigin = kBaseline;
    m_otherZ = -kBaseline;
    m_width = m_xOrigin - m_otherX;
    m_depth = m_zOrigin - m_otherZ;
    // The singles constructor chose one enemy; doubles looks again.
    m_enemy1 = m_enemy2 = m_partner = nullptr;
    m_enemy1Id = m_enemy2Id = m_partnerId = -1;
    const IMatch* match = GetMatch();
    // Without a match or a player the loop does not run and the pointers stay null, which the
    // later code has to allow for.
    for (int index = 0; match != nullptr && player != nullptr && index < match->GetPlayerCount(); ++index)
    {
        CTennisPlayer* other = match->GetPlayer(index);
        if (other == nullptr || other == player || other->IsSpectator() || other->IsGuardian())
            continue;
        // The first two opponents found become the enemies and further ones are ignored; among
        // several team mates the last one found would stay as partner.
        if (other->GetTeam() == player->GetTeam())
        {
            m_partner = other;
            m_partnerId = other->GetId();
        }
        else if (m_enemy1 == nullptr)
        {
            m_enemy1 = other;
            m_enemy1Id = other->GetId();
        }
        else if (m_enemy2 == nullptr)
        {
            m_enemy2 = other;
            m_enemy2Id = other->GetId();
        }
    }
    // A virtual call in a constructor runs the version of the class being built, so this is the
    // doubles Reset, claims included.
    Reset();
}

TennisAIPetDouble::~TennisAIPetDouble()
{
    Reset();
}

// Only this player's own claim flags are cleared; the partner object keeps its flags.
void TennisAIPetDouble::Reset()
{
    ResetBase();
    m_iTake = m_partnerTakes = false;
}

// Keeps the grid at least one column wide, whatever the setting holds.
int TennisAIPetDouble::Columns() const
{
    return m_params.m_cellsXDoubles >= 1 ? static_cast<int>(m_params.m_cellsXDoubles) : 1;
}

void TennisAIPetDouble::Update(MatchInputRecord* input, float seconds)
{
    if (m_player == nullptr)
        return;
    // The zone keys are read between BeginFrame and FinishFrame because a command writes m_event,
    // and the event must be in place before the frame is finished.
    BeginFrame(seconds);
    TakeZoneCommands(input);
    const IMatch* match = GetMatch();
    m_zoneMarker.Render(match != nullptr ? match->GetEngine() : nullptr, seconds);
    FinishFrame(input);
}

// Commands count only from a partner played on this machine, and only in game type 2 or in a match
// that reports a partner. In game type 2 a null match does not matter.
void TennisAIPetDouble::TakeZoneCommands(const MatchInputRecord* input)
{
    const IMatch* match = GetMatch();
    if (input == nullptr || m_partner == nullptr || m_partner->GetControlType() != CTennisPlayer::kLocal)
        return;
    if (IMatch::GetGameType() != 2 && (match == nullptr || !match->HasPartner()))
        return;
    // The keys are tested in the order forward, back, right, left, and each test sees the zone the
    // previous one set. Forward and back in one frame from strip 2 go to strip 1 and back to 2.
    const uint8_t* keys = input->m_extraPressed;
    if (keys[kForwardKey] != 0)
    {
        // In strip 2 a press lowers m_stripChoice to 1 and commands zone 1. From a zone at or
        // above kOutsideLeft the press does not move the choice; it only returns to the remembered
        // strip.
        if (m_commandedZone >= 1 && m_commandedZone <= kLastStrip)
            CommandZone(--m_stripChoice);
        else if (m_commandedZone >= kOutsideLeft)
            CommandZone(m_stripChoice);
    }
    if (keys[kBackKey] != 0)
    {
        if (m_commandedZone >= kNetZone && m_commandedZone < kLastStrip)
            CommandZone(++m_stripChoice);
        else if (m_commandedZone >= kOutsideLeft)
            CommandZone(m_stripChoice);
    }
    if (keys[kRightKey] != 0)
    {
        if (m_commandedZone >= kOutsideLeft && m_commandedZone <= kRightHalf)
            CommandZone(++m_bandChoice);
        else if (m_commandedZone <= kLastStrip)
            CommandZone(m_bandChoice == kWholeHalf ? kRightHalf : m_bandChoice);
    }
    if (keys[kLeftKey] != 0)
    {
        if (m_commandedZone >= kLeftHalf && m_commandedZone <= kOutsideRight)
            CommandZone(--m_bandChoice);
        else if (m_commandedZone <= kLastStrip)
            CommandZone(m_bandChoice == kWholeHalf ? kLeftHalf : m_bandChoice);
    }
}

// The event replaces whatever m_event held. States that answer it go to STATE_Reposition2NewCell;
// others notice the new zone through their own IsInCommandedZone check.
void TennisAIPetDouble::CommandZone(int zone)
{
    m_commandedZone = zone;
    m_event = EVENT_AICourt_Cell_Change;
    m_zoneMarker.Show(zone, CourtSide());
}

bool TennisAIPetDouble::IsPartnerDead() const
{
    // Having no partner counts as "not dead", so CoverState then still gives the doubles state.
    return m_partner != nullptr && m_partner->IsDead();
}

// With the partner dead the player covers the court alone in STATE_Positioning; otherwise the two
// share it in STATE_Doubles_Positioning.
int TennisAIPetDouble::CoverState() const
{
    return IsPartnerDead() ? STATE_Positioning : STATE_Doubles_Positioning;
}

int TennisAIPetDouble::SettledState() const
{
    return CoverState();
}

// Pure lookup with no side effects; kKeep means the event is ignored in that state.
// STATE_Positioning4Serve has no case because OnPositioning4Serve sets its next state itself.
int TennisAIPetDouble::NextState(int state, int event) const
{
    // Worked out on every call, so a partner's death changes where the next transition leads.
    const int cover = CoverState();
    const bool endOfRound = event == EVENT_End_of_Round;
    switch (state)
    {
    case STATE_Idle:
        switch (event)
        {
        case EVENT_Player_Serving:
            return STATE_Serving;
        case EVENT_TeamMate_Serving:
            return STATE_TeamMate_Serving;
        case EVENT_Enemy_Serving:
            return STATE_Positioning4Serve;
        case EVENT_Ball_Incoming:
            return STATE_Preparing2Hit;
        case EVENT_Ball_Going_Away:
            return STATE_Doubles_Positioning;
        case EVENT_AICourt_Cell_Change:
            return STATE_Reposition2NewCell;
        case EVENT_Flashbanged:
            return STATE_Flashbanged;
        case EVENT_End_of_Round:
            return STATE_New_Round;
        default:
            return kKeep;
        }
    case STATE_Serving:
        // After its own serve the player goes to STATE_Positioning even with a living partner, not
        // to the cover state.
        return event == EVENT_Ball_Going_Away ? STATE_Positioning : endOfRound ? STATE_New_Round : kKeep;
    case STATE_TeamMate_Serving:
        return event == EVENT_Ball_Going_Away       ? cover
               : event == EVENT_AICourt_Cell_Change ? STATE_Reposition2NewCell
               : endOfRound                         ? STATE_New_Round
                                                    : kKeep;
    case STATE_Receiving_Serve:
    case STATE_SkillShotDefense:
        return event == EVENT_Ball_Going_Away ? cover : endOfRound ? STATE_New_Round : kKeep;
    case STATE_Preparing2Hit:
        return event == EVENT_Ball_Going_Away ? cover
               : event == EVENT_Flashbanged   ? STATE_Flashbanged
               : endOfRound                   ? STATE_New_Round
                                              : kKeep;
    case STATE_Hitting:
    case STATE_Incoming_Flash:
    case STATE_Flashbanged:
    {
        const bool wentBy = state == STATE_Hitting ? event == EVENT_Ball_Went_By : event == EVENT_Ball_Incoming;
        // The || binds tighter than the ?:, so either ball event leads to the cover state. A ball
        // that went by ends STATE_Hitting, while the two flash states end on the next incoming
        // ball.
        return wentBy || event == EVENT_Ball_Going_Away ? cover : endOfRound ? STATE_New_Round : kKeep;
    }
    case STATE_Positioning:
        return event == EVENT_Ball_Incoming         ? STATE_Preparing2Hit
               : event == EVENT_AICourt_Cell_Change ? STATE_Reposition2NewCell
               : event == EVENT_Flashbanged         ? STATE_Flashbanged
               : endOfRound                         ? STATE_New_Round
                                                    : kKeep;
    // Ball events are missing on purpose: OnDoublesPositioning reads them itself to move m_step,
    // and a transition here would cut short the settling of who takes the ball.
    case STATE_Doubles_Positioning:
        return event == EVENT_Flashbanged ? STATE_Flashbanged : endOfRound ? STATE_New_Round : kKeep;
    case STATE_Reposition2NewCell:
        switch (event)
        {
        case EVENT_Player_Serving:
            return STATE_Serving;
        case EVENT_Enemy_Serving:
            return STATE_Positioning4Serve;
        case EVENT_Ball_Incoming:
        case EVENT_Ball_Going_Away:
            return cover;
        case EVENT_End_of_Round:
            return STATE_New_Round;
        default:
            return kKeep;
        }
    // Only the end of the round interrupts these two; a finished hunt or item use leaves by
    // SettledState instead.
    case STATE_Crystal_Hunt:
    case STATE_Use_Crystal:
        return endOfRound ? STATE_New_Round : kKeep;
    default:
        return kKeep;
    }
}

// Clears what the last round left behind. Normal modes then wait in STATE_Idle for a serve event,
// while the guardian modes go straight to positioning.
void TennisAIPetDouble::OnNewRound()
{
    m_endOfRound = false;
    ClearSubState();
    m_skillShotUsed[0] = m_skillShotUsed[1] = false;
    m_rememberedBounceCount = 0;
    m_iTake = m_partnerTakes = false;
    if (!IsGuardianMode())
    {
        m_state = STATE_Idle;
        return;
    }
    // Set before the item check because TakeItemExit changes m_state only when it returns true.
    m_state = STATE_Doubles_Positioning;
    const CTennisPlayer* guardian = TennisAIMgr::GetInstance()->GetTargetPlayer();
    if (guardian != nullptr && guardian->GetCourtSide() == CourtSide() && m_params.m_pickupCrystal)
        TakeItemExit(1.0f, false);
}

void TennisAIPetDouble::OnIdle()
{
    FollowEvents();
}

// Returns true when it has changed m_state; the caller must then not run FollowEvents, which could
// overwrite the new state. Holding an item comes before looking for a crystal, so an item is used
// up before another is fetched.
bool TennisAIPetDouble::TakeItemExit(float radiusFactor, bool needsLastSegment)
{
    if (!IsGuardianMode() || !m_params.m_pickupCrystal)
        return false;
    if (needsLastSegment && (m_ball == nullptr || m_ball->GetSegmentIndex() <= 1))
        return false;
    if (HoldsAnyItem(m_player))
    {
        m_state = STATE_Use_Crystal;
        return true;
    }
    // With a crystal radius of 10 and a crystal 15 away, OnPositioning (factor 2, limit 20) sets
    // off for it, while the callers passing 1 do not.
    const float radius = radiusFactor * m_params.m_crystalRadius;
    const bool nearCrystal = (m_firstCrystal != 0 && m_firstCrystalDistance < radius) ||
                             (m_secondCrystal && m_secondCrystalDistance < radius);
    if (nearCrystal)
    {
        m_state = STATE_Crystal_Hunt;
        return true;
    }
    return false;
}

// Takes a place once, walks there, then drifts by single columns until the serve is played.
void TennisAIPetDouble::OnTeamMateServing()
{
    const int rows = CellsAlong();
    const int columns = Columns();
    switch (m_step)
    {
    case 0:
        // The middle of the own half, across from the partner. With 40 rows and 20 columns, side 1
        // takes row 10 + 20 = 30 and side 0 row 20 - 10 = 10; a partner at positive x gives column
        // 15, which lies at negative x.
        m_targetCell.z = CourtSide() == 1 ? rows / 4 + rows / 2 : rows / 2 - rows / 4;
        m_targetCell.x = m_partnerPosition.x >= 0.0f ? columns / 4 + columns / 2 : columns / 2 - columns / 4;
        m_step = 1;
        break;
    case 1:
        // Arrival means the exact cell. The drift step must be 0 when DriftOneColumn is first
        // called, so it is cleared here.
        if (m_ownCell == m_targetCell)
        {
            m_step = 2;
            m_driftStep = 0;
        }
        break;
    default:
    {
        IMatch* match = GetMatch();
        // The drift stops while the serve gauge is charging, so the player stands still for the
        // serve.
        if (match == nullptr || !match->GetServeGauge()->IsCharging())
            DriftOneColumn(&m_driftStep);
        break;
    }
    }
    StepTowardTarget();
    FollowEvents();
}

// m_phaseFlag records whether this player is the receiver. It decides the waiting place, the move
// during the charge and which events lead out of the state.
void TennisAIPetDouble::OnPositioning4Serve()
{
    IMatch* match = GetMatch();
    const int rows = CellsAlong();
    const int columns = Columns();
    switch (m_step)
    {
    case 0:
        m_referencePlayer = match != nullptr ? match->FindReceiver() : nullptr;
        m_phaseFlag = m_referencePlayer == m_player;
        m_step = 1;
        break;
    case 1:
        if (m_phaseFlag)
        {
            // The distance counts rows from the own baseline: with 40 rows and a distance of 5,
            // side 1 waits in row 35 and side 0 in row 5.
            const int distance = static_cast<int>(m_params.m_receiveDistance);
            m_targetCell.z = CourtSide() == 1 ? rows - distance : distance;
            // The reference changes from the receiver to the server here, because the charging
            // step below reads the server's side from it.
            m_referencePlayer = match != nullptr ? match->FindServer() : nullptr;
            const float x = m_referencePlayer != nullptr ? m_referencePlayer->GetPosition().x : m_partnerPosition.x;
            // A serve crosses the court diagonally, so a server at positive x puts the receiver in
            // the columns at negative x.
            m_targetCell.x = x >= 0.0f ? columns / 4 + columns / 2 : columns / 2 - columns / 4;
        }
        else
        {
            m_targetCell.z = CourtSide() == 1 ? rows / 4 + rows / 2 : rows / 2 - rows / 4;
            m_targetCell.x = m_partnerPosition.x >= 0.0f ? columns / 4 + columns / 2 : columns / 2 - columns / 4;
        }
        m_step = 2;
        break;
    case 2:
        if (m_ownCell == m_targetCell)
        {
            m_step = 3;
            m_driftStep = 0;
        }
        break;
    default:
        if (match != nullptr && match->GetServeGauge()->IsCharging())
        {
            // During the charge the receiver shifts outward on its side: with 20 columns to column
            // 20 or to column 0. Its partner keeps its place.
            if (m_phaseFlag)
            {
                const bool serverRight = m_referencePlayer != nullptr && m_referencePlayer->GetPosition().x >= 0.0f;
                m_targetCell.x = serverRight ? (columns / 2) * 2 : 0;
            }
        }
        else
            DriftOneColumn(&m_driftStep);
        break;
    }
    StepTowardTarget();
    // An incoming ball moves only the receiver on, and a zone command moves only the other player,
    // so a command cannot pull the receiver away from the serve.
    if (m_event == EVENT_Ball_Incoming && m_phaseFlag)
        m_state = STATE_Receiving_Serve;
    else if (m_event == EVENT_Ball_Going_Away)
        m_state = CoverState();
    else if (m_event == EVENT_AICourt_Cell_Change && !m_phaseFlag)
        m_state = STATE_Reposition2NewCell;
    else if (m_event == EVENT_End_of_Round)
        m_state = STATE_New_Round;
}

void TennisAIPetDouble::OnReceivingServe()
{
    // The hitter is looked up on the frame the serve comes in, so m_lastHitter names the current
    // one before the return is played.
    if (m_event == EVENT_Ball_Incoming)
        UpdateLastHitter();
    ReceiveServe(0.15f);
}

// Works in two phases. While m_phaseFlag is false it picks the cell to meet the ball; after that
// it walks there each frame and decides when to switch to STATE_Hitting.
void TennisAIPetDouble::OnPreparing2Hit()
{
    const int side = CourtSide();
    if (!m_phaseFlag)
    {
        UpdateLastHitter();
        ReadBounce();
        // The first crossing is preferred and the second is used only when the first is unset;
        // both may be unset.
        const D3DXVECTOR3& crossing = !IsZero(m_crossings[0]) ? m_crossings[0] : m_crossings[1];
        if (!m_bounceFlag)
        {
            if (IsZero(crossing))
            {
                // Nothing is known about the ball's path yet: go to the shot's origin cell, give
                // up the claim to take it, and leave m_phaseFlag false so that the choice is made
                // again next frame.
                m_targetCell = m_shotOriginCell;
                m_canTake = false;
            }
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
                // Without the smash the player waits two rows behind the bounce, nearer its own
                // baseline: bounce row 12 becomes 10 on side 0, and row 28 becomes 30 on side 1.
                if (inFront)
                    m_targetCell.z += side == 0 ? -2 : 2;
                else if (!IsZero(crossing))
                    WorldToCell(crossing, &m_targetCell);
            }
            else if (TimeToBounce() > BallTimeToBounce())
            {
                if (inFront)
                {
                    m_targetCell = m_shotOriginCell;
                    m_canTake = false;
                }
                else if (!IsZero(crossing))
                    WorldToCell(crossing, &m_targetCell);
            }
            m_phaseFlag = true;
        }
        FollowEvents();
        return;
    }

    // Tested every frame because the code below can still move the target out of the zone.
    if (!IsInCommandedZone(m_targetCell))
    {
        m_state = STATE_Reposition2NewCell;
        return;
    }
    StepTowardTarget();
    const int h = ReachRow();
    const float best = BestBArriveTime();
    // The ball is already past the player. It falls back to the shot's origin cell and swings only
    // if the ball bounces and is within reach; otherwise SkillRule decides.
    if (!IsBallInFront())
    {
        m_targetCell = m_shotOriginCell;
        m_canTake = false;
        if (m_bounceFlag && ((h >= 0 && h <= 7) || m_ownCell == m_targetCell))
            m_state = STATE_Hitting;
        else
            SkillRule();
        return;
    }
    AICell bounceCell;
    WorldToCell(m_bouncePoint, &bounceCell);
    // Rows 0 to 7 count as within reach. Standing on the target cell is enough as well, whatever
    // ReachRow gives.
    if ((h >= 0 && h <= 7) || m_ownCell == m_targetCell)
    {
        if (!m_bounceFlag)
        {
            // Without charging the swing waits for the last moment: IsSoon is true for 0.15 s but
            // not for 0 or 0.2 s. With charging it starts at once, except that rows 3 and 7 need
            // the ball within two rows.
            if (!m_params.m_charge)
            {
                if (IsSoon(best))
                    m_state = STATE_Hitting;
            }
            else if ((h != 3 && h != 7) || Distance(m_ownCell.z, m_ballCell.z) <= 2)
                m_state = STATE_Hitting;
        }
        else if (m_params.m_smash)
        {
            if (m_params.m_charge || IsSoon(best))
                m_state = STATE_Hitting;
        }
        else
        {
            // Within two rows of the bounce is too close for a ground stroke, so the target moves
            // three rows behind it: bounce row 10 becomes 7 on side 0, row 30 becomes 33 on side
            // 1. While that close, charging does not start the swing early; only the ball's
            // arrival does.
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
        if (h != CHitPlanner::kNoRow)
            m_state = STATE_Hitting;
        else
        {
            m_canTake = false;
            if (m_lastShotType == 2)
                m_targetCell.z += side == 0 ? -1 : 1;
        }
    }
    FollowEvents();
}

// m_step 0 picks the direction once, 1 plays the shot, and 2 waits until the swing and the planned
// hit are over before going back to 1.
void TennisAIPetDouble::OnHitting()
{
    D3DXVECTOR3 hitterPosition;
    AICell hitterCell;
    // Direction and shot both depend on the hitter's position, so without a known hitter the
    // player stalls instead of guessing.
    if (GetLastHitterInfo(&hitterPosition, &hitterCell) == nullptr)
    {
        m_state = STATE_Stalled;
        return;
    }
    // For a shot from outside the court box, m_subFlag makes the code below release the keys on
    // each later frame of this state as well, since nothing here clears it.
    if (!IsInCourtBox(m_shotOrigin))
        m_subFlag = true;
    const int h = ReachRow();
    ReadBounce();
    if (m_step == 0)
    {
        if (m_params.m_hitDirection)
        {
            // Gives 0 to 100, both included, and is drawn before ChooseDirection runs.
            m_randomA = std::rand() % 101;
            ChooseDirection(h, hitterPosition, hitterCell);
        }
        m_step = 1;
    }
    else if (m_step == 1)
        ChooseShot(hitterPosition.z, false, 2);
    else if (!m_player->IsSwinging() && !m_player->GetHitPlanner()->IsScheduled())
        m_step = 1;
    if (m_subFlag)
        m_keys.ReleaseAll();
    FollowEvents();
}

// The row to stand in for the commanded zone. Depths are written for side 1, where z is negative,
// and mirrored for side 0: strip 2 gives z -99.54 there and 99.54 here. Zones that are not strips
// use 80.
int TennisAIPetDouble::ZoneDepthRow(float netZoneZ) const
{
    // Entry 0 is not used when the net zone is commanded, since the caller's netZoneZ takes its
    // place. The last depth, -135.58, lies behind the baseline at -120.62.
    static const float kStripDepths[4] = { 0.0f, -63.5f, -99.54f, -135.58f };
    float z = -80.0f;
    if (m_commandedZone >= kNetZone && m_commandedZone <= kLastStrip)
        z = m_commandedZone == kNetZone ? netZoneZ : kStripDepths[m_commandedZone];
    if (CourtSide() == 0)
        z = -z;
    AICell cell;
    WorldToCell(D3DXVECTOR3(m_ownPosition.x, m_ownPosition.y, z), &cell);
    return cell.z;
}

// Covers the court alone: the column follows the hitter, the row depends on how close the hitter
// is to the net, and the zone has the last word.
void TennisAIPetDouble::OnPositioning()
{
    if (!IsInCommandedZone(m_ownCell))
    {
        m_state = STATE_Reposition2NewCell;
        return;
    }
    D3DXVECTOR3 hitterPosition;
    AICell hitterCell;
    const CTennisPlayer* hitter = GetLastHitterInfo(&hitterPosition, &hitterCell);
    if (hitter == nullptr)
    {
        m_state = STATE_Stalled;
        return;
    }
    const int side = CourtSide();
    const int columns = Columns();
    const int rows = CellsAlong();
    const int netDistance = static_cast<int>(m_params.m_netPlayDistance);
    m_targetCell = AICell{ hitterCell.x, m_ownCell.z };
    // When both the hitter and the shot's origin are in the same outer sixth, the target comes in
    // by a fifth. With 24 columns the edge is 4, so a hitter in column 22 gives 22 - 4 = 18, and
    // one in column 2 gives 6.
    const int edge = columns / 6;
    if (hitterCell.x >= columns - edge && m_shotOriginCell.x >= columns - edge)
        m_targetCell.x = hitterCell.x - columns / 5;
    else if (hitterCell.x <= edge && m_shotOriginCell.x <= edge)
        m_targetCell.x = hitterCell.x + columns / 5;
    // Kept as in singles: the same limit 35 on both sides.
    const bool sameSide = (hitterPosition.x >= 35.0f && m_ownPosition.x >= 35.0f) ||
                          (hitterPosition.x <= 35.0f && m_ownPosition.x <= 35.0f);
    if (m_params.m_predictMovement && sameSide && CheckEnemyReach())
    {
        // Deep means nearer the own baseline than the net-play row. From there the centre column
        // is taken; farther forward, the quarter line on the own side: with 24 columns, 18 from
        // column 12 upward and 6 below it.
        const bool deep = side == 0 ? m_ownCell.z < netDistance : m_ownCell.z > rows - netDistance;
        if (deep)
            m_targetCell.x = columns / 2;
        else
            m_targetCell.x = m_ownCell.x >= columns / 2 ? columns - columns / 4 : columns / 4;
    }
    // The first match wins. For side 1 with 40 rows: a hitter at the net gives row 32, one behind
    // the far baseline gives the net-play row, one closer than z 80 gives row 38, and a deep one
    // gives the zone's depth. Side 0 mirrors this.
    const bool atNet = m_params.m_predictMovement && IsPlayerAtNet(hitter);
    if (side == 1)
    {
        if (atNet)
            m_targetCell.z = rows - rows / 5;
        else if (m_params.m_netPlay && hitterCell.z < 0)
            m_targetCell.z = rows - netDistance;
        else if (hitterPosition.z < 80.0f)
            m_targetCell.z = rows - 2;
        else
            m_targetCell.z = ZoneDepthRow(-27.46f);
    }
    else
    {
        if (atNet)
            m_targetCell.z = rows / 5;
        else if (m_params.m_netPlay && hitterCell.z > rows)
            m_targetCell.z = netDistance;
        else if (hitterPosition.z > -80.0f)
            m_targetCell.z = 2;
        else
            m_targetCell.z = ZoneDepthRow(-27.46f);
    }
    // Done after every choice above, so that whichever target was picked respects the commanded
    // zone.
    ClampToZone(&m_targetCell);
    StepTowardTarget();
    // Twice the normal radius, but only once the ball's segment index is above 1. The return keeps
    // FollowEvents from replacing the item state.
    if (TakeItemExit(2.0f, true))
        return;
    FollowEvents();
}

// Returns null when this AI or the partner's is switched off, or when the partner has no doubles
// AI. OnDoublesPositioning then treats the partner as human.
TennisAIPetDouble* TennisAIPetDouble::ComputerPartner() const
{
    if (m_partner == nullptr || !m_enabled)
        return nullptr;
    // Looked up where every AI registers, so a control wrapped around one (a timing bench's) still
    // finds it.
    for (TennisAIBase* ai : TennisAIMgr::GetInstance()->GetRegistry())
    {
        TennisAIPetDouble* partner = ai->GetPlayer() == m_partner ? dynamic_cast<TennisAIPetDouble*>(ai) : nullptr;
        if (partner != nullptr && partner->IsEnabled())
            return partner;
    }
    return nullptr;
}

bool TennisAIPetDouble::IsBounceInFront() const
{
    return CourtSide() == 1 ? m_bouncePoint.z > m_ownPosition.z : m_bouncePoint.z < m_ownPosition.z;
}

// The comparison is strict, so a row level with the partner does not count as deeper.
bool TennisAIPetDouble::IsDeeperThanPartner(int row) const
{
    return CourtSide() == 1 ? row > m_partnerCell.z : row < m_partnerCell.z;
}

// Solves distance = speed * t + acceleration * t * t / 2 for t. With distance 4, speed 3 and
// acceleration 2 the root is sqrt(16 + 9) = 5 and the time (5 - 3) / 2 = 1. Direction is ignored.
// An unset point or a missing partner gives 0.
float TennisAIPetDouble::PartnerTimeTo(const D3DXVECTOR3& point) const
{
    if (m_partner == nullptr || IsZero(point))
        return 0.0f;
    const D3DXVECTOR3 offset = point - m_partner->GetPosition();
    const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    const D3DXVECTOR3& velocity = m_partner->GetVelocity();
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    const float acceleration = m_partner->GetAcceleration();
    // A near-zero acceleration would be the divisor below, so plain distance over speed is used
    // instead.
    if (std::fabs(acceleration) < 0.001f)
        return speed != 0.0f ? distance / speed : 0.0f;
    // When braking, the term under the root can go negative if the partner would stop short; fmax
    // keeps the root defined.
    const float root = std::sqrt(std::fmax(0.0f, 2.0f * acceleration * distance + speed * speed));
    return std::fabs((root - speed) / acceleration);
}

float TennisAIPetDouble::PartnerEstimate() const
{
    return m_partner != nullptr ? m_partner->GetAIArrivalEstimate() : 0.0f;
}

// Claims are dropped before leaving, which tells a partner still in step 3 that the ball is no
// longer its own.
void TennisAIPetDouble::GoPrepare(TennisAIPetDouble* partner)
{
    if (m_iTake && partner != nullptr)
        ReleaseClaims(partner);
    m_state = STATE_Preparing2Hit;
}

// m_step follows the ball: 0 waits, 1 starts on an incoming ball, 2 and 3 settle the claim with a
// computer partner, and 4 leaves the ball to it. A ball going away starts over and makes this
// player available again.
void TennisAIPetDouble::OnDoublesPositioning()
{
    if (!IsInCommandedZone(m_ownCell))
    {
        m_state = STATE_Reposition2NewCell;
        return;
    }
    if (m_event == EVENT_Ball_Going_Away)
    {
        m_step = 0;
        m_canTake = true;
    }
    else if (m_event == EVENT_Ball_Incoming && m_step == 0)
        m_step = 1;
    const int columns = Columns();
    const int rows = CellsAlong();
    const int side = CourtSide();
    // The middle of the wider gap beside the partner: with 24 columns, a partner in column 6 gives
    // (24 + 6) / 2 = 15, and one in column 18 gives 9.
    m_targetCell.x = m_partnerPosition.x >= 0.0f ? (columns + m_partnerCell.x) / 2 : m_partnerCell.x / 2;
    if (m_commandedZone >= kLeftHalf && m_commandedZone <= kRightHalf)
    {
        // The two play staggered. With 40 rows on side 1, a partner near the net in row 26 sends
        // this player back to (40 + 26 + 10) / 2 = 38, and one deep in row 36 brings it up to 28 -
        // 2 = 26.
        if (std::fabs(m_partnerPosition.z) <= 70.0f)
            m_targetCell.z = side == 1 ? (rows + m_partnerCell.z + 10) / 2 : (m_partnerCell.z - 10) / 2;
        else
            m_targetCell.z = (rows / 2 + m_partnerCell.z) / 2 + (side == 1 ? -2 : 2);
    }
    else
        m_targetCell.z = ZoneDepthRow(-16.0f);
    ClampToZone(&m_targetCell);
    StepTowardTarget();
    TennisAIPetDouble* partner = ComputerPartner();
    bool frameEnds = false;
    if (partner != nullptr && m_step >= 1)
        frameEnds = StepDoublesComputerPartner(partner);
    else if (m_partner != nullptr && m_step >= 1)
        StepDoublesHumanPartner();
    // A state chosen above must stand, so events are followed only if nothing was decided this
    // frame.
    if (frameEnds || m_state != STATE_Doubles_Positioning)
        return;
    FollowEvents();
}

// Returns true when the frame must end without FollowEvents. If A runs before B, A asks B, B
// claims and flags A, and next frame A claims too; both then hold a claim and the times in step 3
// pick one. The first to go calls GoPrepare, which clears the other's claim and sends it to step
// 4.
bool TennisAIPetDouble::StepDoublesComputerPartner(TennisAIPetDouble* partner)
{
    switch (m_step)
    {
    case 1:
        if (m_iTake)
            m_step = 2;
        else if (m_partnerTakes)
            ClaimBall(partner);
        else
            AskPartner(partner);
        return false;
    case 2:
        // Lets one frame pass before the claims are weighed.
        m_step = 3;
        return false;
    case 3:
        break;
    default:
        // The ball was left to the partner. With no item to go for, this player steps in after all
        // if the partner has given up too.
        if (!TakeItemExit(1.0f, false) && !partner->CanTake())
            m_state = STATE_Preparing2Hit;
        return false;
    }
    if (!m_iTake)
    {
        m_step = 4;
        return true;
    }
    ReadBounce();
    const float ownEstimate = GetArrivalEstimate();
    if (!m_bounceFlag)
    {
        // A tie goes to the player asked first, since its GoPrepare withdraws the other's claim.
        if (partner->GetArrivalEstimate() >= ownEstimate)
            GoPrepare(partner);
        return false;
    }
    const float ownTime = TimeToBounce();
    // Too late to meet the bounce. If it lands in front, the faster of the two goes; if behind,
    // this player gives up, unless the partner has given up as well.
    if (ownTime > BallTimeToBounce())
    {
        if (IsBounceInFront())
        {
            if (partner->GetArrivalEstimate() >= ownEstimate)
                GoPrepare(partner);
        }
        else
        {
            m_canTake = false;
            if (!partner->CanTake())
                m_state = STATE_Preparing2Hit;
        }
    }
    else if (ownTime <= PartnerTimeTo(m_bouncePoint))
        GoPrepare(partner);
    return false;
}

// A human makes no claims, so this player decides alone, every frame until it goes. The caller has
// checked that m_partner is set.
void TennisAIPetDouble::StepDoublesHumanPartner()
{
    // A casting partner is not expected to play the ball, so this player takes it without
    // comparing times.
    if (IsGuardianMode() && m_partner->IsCasting())
    {
        m_state = STATE_Preparing2Hit;
        return;
    }
    ReadBounce();
    const float ownEstimate = GetArrivalEstimate();
    // Both the player and the shot's origin must be behind the partner; the ball is then taken
    // whatever the times say.
    const bool deeper = IsDeeperThanPartner(m_ownCell.z) && IsDeeperThanPartner(m_shotOriginCell.z);
    if (deeper)
        m_state = STATE_Preparing2Hit;
    else if (!m_bounceFlag)
    {
        // Written as a negated "less than" so that a tie, or an estimate that is not a number,
        // also sends this player to the ball.
        if (!(PartnerEstimate() < ownEstimate))
            m_state = STATE_Preparing2Hit;
    }
    else
    {
        const float ownTime = TimeToBounce();
        if (ownTime > BallTimeToBounce())
        {
            if (IsBounceInFront())
            {
                if (!(PartnerEstimate() < ownEstimate))
                    m_state = STATE_Preparing2Hit;
            }
            else
                m_canTake = false;
        }
        else if (!(ownTime > PartnerTimeTo(m_bouncePoint)))
            m_state = STATE_Preparing2Hit;
    }
    // Items are looked for only on frames where the ball was not taken.
    if (m_state == STATE_Doubles_Positioning)
        TakeItemExit(1.0f, false);
}

AICell TennisAIPetDouble::ZoneCentreCell() const
{
    // The zone table holds side 1's zones first and side 0's after them, ZonesPerHalf entries
    // later. A box is stored as low x, low z, high x, high z.
    const float* box = GetZone(CourtSide() == 0 ? m_commandedZone + ZonesPerHalf : m_commandedZone);
    AICell cell;
    WorldToCell(D3DXVECTOR3((box[0] + box[2]) * 0.5f, 0.0f, (box[1] + box[3]) * 0.5f), &cell);
    return cell;
}

// Walks to the zone's centre and ignores events until the own cell is inside, so even the end of
// the round is followed only from there.
void TennisAIPetDouble::OnReposition2NewCell()
{
    m_targetCell = ZoneCentreCell();
    // A strip runs across the court, so the player can follow the ball's column without leaving
    // it. An incoming ball brings back the zone's centre column.
    if (m_commandedZone <= kLastStrip && m_event != EVENT_Ball_Incoming)
        m_targetCell.x = m_ballCell.x;
    const bool halfZone = m_commandedZone == kLeftHalf || m_commandedZone == kRightHalf;
    if (halfZone && m_event == EVENT_Ball_Incoming && IsInCommandedZone(m_shotOriginCell))
        m_targetCell.z = m_shotOriginCell.z;
    StepTowardTarget();
    if (IsInCommandedZone(m_ownCell))
        FollowEvents();
}

void TennisAIPetDouble::ZoneCells(AICell* low, AICell* high) const
{
    const float* box = GetZone(CourtSide() == 0 ? m_commandedZone + ZonesPerHalf : m_commandedZone);
    // Columns grow toward -x and rows toward -z: the box's maxima give the low cells.
    WorldToCell(D3DXVECTOR3(box[2], 0.0f, box[3]), low);
    WorldToCell(D3DXVECTOR3(box[0], 0.0f, box[1]), high);
}

// Only a cell outside the zone is moved, and then to two cells inside the edge. For columns 4 to
// 12, column 3 becomes 6 and 14 becomes 10, while 4 stays 4.
void TennisAIPetDouble::ClampToZone(AICell* cell) const
{
    if (cell == nullptr || m_commandedZone < 0 || m_commandedZone >= ZonesPerHalf)
        return;
    AICell low;
    AICell high;
    ZoneCells(&low, &high);
    if (cell->x < low.x)
        cell->x = low.x + kZoneMargin;
    else if (cell->x > high.x)
        cell->x = high.x - kZoneMargin;
    if (cell->z < low.z)
        cell->z = low.z + kZoneMargin;
    else if (cell->z > high.z)
        cell->z = high.z - kZoneMargin;
}

// The first enemy that is swinging or has a hit planned decides alone; true means the ball is
// farther off in time than that enemy's charge step. With neither of them hitting, the answer is
// false.
bool TennisAIPetDouble::CheckEnemyReach() const
{
    for (CTennisPlayer* enemy : { m_enemy1, m_enemy2 })
    {
        if (enemy == nullptr)
            continue;
        CHitPlanner* planner = enemy->GetHitPlanner();
        if (enemy->IsSwinging() || planner->IsScheduled())
            return planner->TimeToReachBall() > enemy->GetChargeStepTime();
    }
    return false;
}

// On equal distance the first enemy wins. The result is null only when both enemies are missing.
CTennisPlayer* TennisAIPetDouble::FindNearestEnemy() const
{
    const D3DXVECTOR3 own = m_player != nullptr ? m_player->GetPosition() : m_ownPosition;
    if (m_enemy2 != nullptr && (m_enemy1 == nullptr || DistanceSquared(m_enemy2->GetPosition(), own) <
                                                           DistanceSquared(m_enemy1->GetPosition(), own)))
        return m_enemy2;
    if (m_enemy1 == nullptr)
        KepTraceA("TennisAIPetBasic::FindNearestEnemy(), both Enemy Pointers were NULL.\n");
    return m_enemy1;
}

void TennisAIPetDouble::UpdateLastHitter()
{
    const IMatch* match = GetMatch();
    if (m_ball == nullptr || match == nullptr)
        return;
    m_lastHitter = match->FindPlayerById(m_ball->GetLastHitterId());
    const CTennisPlayer* guardian = TennisAIMgr::GetInstance()->GetTargetPlayer();
    // GetLastHitterInfo knows only the two enemies, so when the guardian hit the ball the nearest
    // enemy stands in for it.
    if (m_lastHitter != nullptr && m_lastHitter == guardian)
        m_lastHitter = FindNearestEnemy();
}

// Writes the outputs only when it returns a player, so callers must test the result first. A
// hitter on the own team counts as not found, except in the guardian modes before the ball has
// bounced, when the first enemy available is used.
CTennisPlayer* TennisAIPetDouble::GetLastHitterInfo(D3DXVECTOR3* position, AICell* cell) const
{
    CTennisPlayer* found = nullptr;
    if (m_lastHitter != nullptr && m_lastHitter == m_enemy1)
        found = m_enemy1;
    else if (m_lastHitter != nullptr && m_lastHitter == m_enemy2)
        found = m_enemy2;
    else if (IsGuardianMode() && m_ballBounceCount == 0)
        found = m_enemy1 != nullptr ? m_enemy1 : m_enemy2;
    if (found == nullptr)
    {
        KepTraceA("TennisAIPetDouble::GetLastHitterInfo(...), both Enemy Pointers were NULL.\n");
        return nullptr;
    }
    *position = found == m_enemy1 ? m_enemy1Position : m_enemy2Position;
    *cell = found == m_enemy1 ? m_enemy1Cell : m_enemy2Cell;
    return found;
}

// Goes by the motion the player has requested, 77 to 88 inclusive, and not by where it stands.
bool TennisAIPetDouble::IsPlayerAtNet(const CTennisPlayer* player)
{
    if (player == nullptr)
        return false;
    const int motion = player->GetRequestedMotion();
    return motion >= 77 && motion <= 88;
}

// Sets only the partner's flag; the partner answers by claiming when it next runs step 1.
void TennisAIPetDouble::AskPartner(TennisAIPetDouble* partner)
{
    if (partner != nullptr)
        partner->m_partnerTakes = true;
}

// Never takes a claim away: a partner that already holds one keeps it and is not flagged, which is
// how both can hold one at a time.
void TennisAIPetDouble::ClaimBall(TennisAIPetDouble* partner)
{
    if (!m_iTake)
        m_partnerTakes = false;
    m_iTake = true;
    if (partner != nullptr && !partner->m_iTake)
        partner->m_partnerTakes = true;
}

// The partner's m_partnerTakes is left as it is; only its m_iTake is withdrawn.
void TennisAIPetDouble::ReleaseClaims(TennisAIPetDouble* partner)
{
    m_iTake = m_partnerTakes = false;
    if (partner != nullptr)
        partner->m_iTake = false;
}
