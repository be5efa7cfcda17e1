/*
 * Plans and plays one player's swing: it finds where the ball's path crosses the player's hitting
 * plane, picks the hit row whose rectangle holds that point, and works out where the player must
 * stand. PlanHit starts a swing and queues a delayed call to OnHitTime, which composes the shot
 * and hands it to the ball. Until then UpdateCharge steers the aim, while UpdateSwing moves the
 * player and SelectSwing picks the motions, both led by m_swingPhase. StartSwing enters the same
 * phases for a push without planning a hit. InitForPlayer has to run first, as planning, steering
 * and reach tests give up without rows.
 */
#include "client/Tennis/players/CHitPlanner.h"

#include "client/Tennis/court/CMatchStage.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/AIManager.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/Tennis/tables/CShotInfoTable.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/input/CPlayerControlInput.h"
#include "engine/include/IKepObject.h"

#include <algorithm>
#include <cmath>

namespace
{
// The match the planner's player belongs to: null unbound or for a player of no match.
IMatch* MatchOf(const CTennisPlayer* player)
{
    return player != nullptr ? player->GetMatch() : nullptr;
}

// Hit rows by their HIT_PNAME_* numbers.
enum HitRowNumber
{
    kNearLow = 0,
    kNearVolley = 2,
    kNearSmash = 3,
    kMidLow = 4,
    kMidVolley = 6,
    kMidSmash = 7,
    kUnLow = 8,
    kUnVolley = 10,
    kTcLow = 11,
    kTcStroke = 12,
};
// The hit row a shot without a row reports, and the one a racket special reports.
const int kRowlessHitRow = 5;
const int kSpecialHitRow = 13;

// Rows TcLow and TcStroke aim as deep as a lob.
bool IsTouchRow(int row)
{
    return row == kTcLow || row == kTcStroke;
}

// ComposeShot makes a normal swing from these rows a volley and takes all curve off shots played
// from them.
bool IsVolleyRow(int row)
{
    return row == kNearVolley || row == kMidVolley || row == kUnVolley;
}

bool IsLowRow(int row)
{
    return row == kNearLow || row == kMidLow || row == kUnLow;
}

// Motions the planner plays itself.
const int kRootIdle = 0;
const int kDefendCycle = 99;
const int kDefendEnd = 100;
const int kRollingLong = 113;
// Effects of the match's table.
const int kGuardBreakReadyEffect = 22;
const int kGuardBreakTextEffect = 27;
const int kDelayDustEffect = 14;
const int kDelayIceEffect = 34;
const int kStunEffect = 20;
const int kSnowStage = 4;
// AI player report of the special move.
const int kSpecialMoveReport = 23;

// The receiver gets the address of a local, which is good only for the length of the call. The 0
// matches the state FinishSpecialMove has just stored.
void SendNoSpecialMoveReport(int playerId)
{
    const int none = 0;
    AIManager::GetInstance()->SendPlayerReport(playerId, kSpecialMoveReport, &none);
}
// A lob is aimed at least this deep.
const float kLobDepth = 65.0f;
// A defence special on the first flight meets the ball no earlier than this far along it, and
// not after this far along the second.
const float kDefenceFirstFlight = 0.935f;
const float kDefenceSecondFlight = 0.8f;

// The aim's first jump without hit settings: (distance, added) for the stable and unbalanced
// levels.
const float kDefaultStableDist = 35.0f;
const float kDefaultStableAdd = 30.0f;
const float kDefaultHalfCourtZ = 40.0f;
// A player this far from the net or more jumps the aim by the added value only.
const float kCourtLength = 110.0f;

// The first row whose bound lies above the time wins, so the rows must stay in rising order. The
// bound itself is outside its row: exactly 0.2 seconds takes the next row and waits 30 ms.
struct DelayStep
{
    float below;
    int delayMs;
};
// The moment of impact waits longer the later the ball arrives, so the swing meets it.
const DelayStep kDelaySteps[] = {
    { 0.2f, 0 },
    { 0.3f, 30 },
    { 0.4f, 50 },
    { 0.5f, 60 },
    { 0.6f, 70 },
    { 0.7f, 100 },
    { 0.8f, 200 },
    { 0.9f, 300 },
    { 1.0f, 400 },
    { 1.1f, 500 },
    { 1.2f, 550 },
    { 1.3f, 600 },
    { 1.4f, 650 },
    { 1.5f, 700 },
    { 1.6f, 750 },
    { 1.7f, 800 },
    { CHitPlanner::kNeverArrives, 900 },
};
}

CHitPlanner::CHitPlanner()
{
}

CHitPlanner::~CHitPlanner()
{
    // The delayed-call queue holds a raw pointer to this planner, so a waiting call has to go
    // before the object does.
    Reset();
}

// Copies the match's hit rows for this player. It returns true even without hit settings;
// m_hasRows then stays 0, and PlanHit, UpdateCharge and CanReachBall refuse to work.
bool CHitPlanner::InitForPlayer(CTennisPlayer* player)
{
    // Clears the old rows too, or a second call would append the new ones behind them.
    Reset();
    m_player = player;
    m_playerId = player != nullptr ? player->GetId() : -1;
    m_hitPlaneOffset = 0.0f;
    const CHitSettings* hits = GetHitSettings();
    if (hits == nullptr)
        return true;
    const float scale = player->GetModelScale();
    m_hasRows = 1;
    m_hitPlaneOffset = hits->m_hitZOffset * scale;
    for (const HitRow& row : hits->m_rows)
    {
        if (row.m_defined == 0)
            continue;
        // A copy is scaled, not the match's own row. The plane corners stay in model units on
        // purpose: the matrix from BuildFrame scales them when FindRow tests a point, so scaling
        // them here would count the size twice.
        HitRow copy = row;
        for (int side = 0; side < 2; ++side)
        {
            copy.m_hitX[side] *= scale;
            copy.m_chaseX[side] *= scale;
        }
        m_rows.push_back(copy);
    }
    for (int level = 0; level < kArriveLevels; ++level)
    {
        m_arriveSizes[level] = hits->m_arriveSizes[level];
        m_arriveSpeeds[level] = hits->m_arriveSpeeds[level];
    }
    // PlanHit and CanReachBall work this out again on entry, so a change of court side between
    // calls is picked up.
    m_mirrored = player->GetCourtSide() == 0 ? 1 : 0;
    return true;
}

void CHitPlanner::Reset()
{
    // A moment of impact still queued would run on a planner that no longer has its player.
    CDelayedCallQueue::GetInstance()->RemoveObject(this);
    m_swinging = 0;
    m_aimActive = 0;
    m_hitMotionSent = 0;
    m_scheduled = 0;
    m_playerId = -1;
    m_player = nullptr;
    m_ball = nullptr;
    // The chosen row is an index into m_rows, so it cannot outlive the rows cleared below.
    m_chosenRow = -1;
    m_hasRows = 0;
    m_rows.clear();
}

int CHitPlanner::ScheduleHitDelay(float seconds)
{
    if (seconds < 0.0f || seconds >= kNeverArrives)
        return 0;
    for (const DelayStep& step : kDelaySteps)
    {
        if (seconds < step.below)
            return step.delayMs;
    }
    // A NaN fails all the comparisons above and ends here; other times find a row, as the last
    // bound is kNeverArrives.
    return 0;
}

void CHitPlanner::UpdateCharge(float elapsedMs, float sideways, float forward)
{
    if (m_aimActive == 0 || m_hasRows == 0)
        return;
    // A product below zero needs opposite signs in two calls running. Going from 1 to -1 is a
    // reversal; going from 1 to 0 and then to -1 is not, because the stored 0 makes both products
    // zero.
    const bool reversed = sideways * m_lastSideways < 0.0f || forward * m_lastForward < 0.0f;
    // Once the first jump is used up, a reversal starts the aim again from its resting point and
    // allows a new jump. Before that there is nothing to undo.
    if (m_aimNeedsReset == 0 && reversed)
        ResetAim();
    if (sideways != 0.0f || forward != 0.0f)
    {
        // Normalised, so a diagonal steers no faster than a straight push: (1, 1) becomes about
        // (0.71, 0.71).
        D3DXVECTOR3 direction(sideways, 0.0f, forward);
        D3DXVec3Normalize(&direction, &direction);
        // Court side 0 looks down the court the other way.
        if (m_player != nullptr && m_player->GetCourtSide() == 0)
            direction = -direction;
        // All levels are steered together, since the level that counts is read from the chosen row
        // when ComposeShot runs.
        for (int level = 0; level < kArriveLevels; ++level)
            MoveAim(elapsedMs * 0.001f, level, direction);
    }
    m_lastSideways = sideways;
    m_lastForward = forward;
}

// Puts all aim levels on the hit point's x at one depth and opens the aim for steering. The depth
// is a distance from the net and starts at half the zone's length, (115 - 25) * 0.5 = 45, before
// the settings add their offsets.
void CHitPlanner::ResetAim()
{
    m_aimActive = 1;
    m_aimNeedsReset = 1;
    m_lastSideways = 0.0f;
    m_lastForward = 0.0f;
    m_specialMove.aimX = m_hitPoint.x;
    const CHitSettings* hits = GetHitSettings();
    const TargetZone zone = GetTargetZone();
    float depth = (zone.maxZ - zone.minZ) * 0.5f;
    const float halfCourtZ = hits != nullptr ? hits->m_halfCourtZ : kDefaultHalfCourtZ;
    const float playerZ = m_player != nullptr ? m_player->GetPosition().z : 0.0f;
    if (hits != nullptr)
    {
        depth += hits->m_ballOffset;
        if (std::fabs(playerZ) < halfCourtZ)
            depth += hits->m_inHalfCourtOffset;
        if (m_swingKind == 2 || m_specialMove.state != 0 ||
            IsTouchRow(m_chosenRow >= 0 ? m_rows[m_chosenRow].m_rowNumber : -1))
            depth += hits->m_lobBallOffset;
        // A charge step of 0 has no steps to count.
        const int steps = hits->m_chargeStepTime > 0.0f ? static_cast<int>(m_timeToImpact / hits->m_chargeStepTime) : 0;
        // Counts the whole charge steps that fit into the time to impact. With a step of 0.4
        // seconds and 0.9 seconds left, 2.25 is cut to 2 and the third step's offset is added; 0.5
        // seconds gives 1 and the second step's offset.
        if (steps == 1)
            depth += hits->m_step2Offset;
        else if (steps != 0)
            depth += hits->m_step3Offset;
    }
    // Depth was built as a positive distance; a mirrored player aims at the negative half of the
    // court.
    const float z = m_mirrored != 0 ? -depth : depth;
    for (AimTarget& target : m_aimTargets)
    {
        target.x = m_hitPoint.x;
        target.z = z;
    }
    ClampAim(0);
}

void CHitPlanner::MoveAim(float seconds, int level, const D3DXVECTOR3& direction)
{
    level = ClampLevel(level);
    AimTarget& target = m_aimTargets[level];
    const float moved = m_arriveSpeeds[level] * seconds;
    target.x += direction.x * moved;
    target.z += direction.z * moved;
    // The flag falls when level 1 has jumped, so this depends on UpdateCharge walking the levels
    // upward from 0. In another order level 0 would miss its jump.
    if (m_aimNeedsReset != 0)
    {
        const CHitSettings* hits = GetHitSettings();
        const bool stable = level == 0;
        float dist = kDefaultStableDist;
        float add = kDefaultStableAdd;
        if (hits != nullptr)
        {
            dist = stable ? hits->m_stableDist : hits->m_unbalancedDist;
            add = stable ? hits->m_stableAdd : hits->m_unbalancedAdd;
        }
        const float playerZ = m_player != nullptr ? m_player->GetPosition().z : 0.0f;
        // The nearer the net, the longer the jump. With the default values a player at z 55 gets
        // (1 - 0.5) * 35 + 30 = 47.5, one at the net 65, and one at 110 or beyond just the 30.
        const float nearness = std::clamp(std::fabs(playerZ) / kCourtLength, 0.0f, 1.0f);
        const float jump = (1.0f - nearness) * dist + add;
        target.x += direction.x * jump;
        target.z += direction.z * jump;
        // Kept: the first steer jumps levels 0 and 1 only.
        if (level == 1)
            m_aimNeedsReset = 0;
    }
    ClampAim(level);
}

void CHitPlanner::ClampAim(int level)
{
    level = ClampLevel(level);
    AimTarget& target = m_aimTargets[level];
    const TargetZone zone = GetTargetZone();
    const float size = m_arriveSizes[level];
    // Keeps the whole arrival area inside the zone: with a size of 10 an unmirrored aim stays
    // between 35 and 105. Taking min and then max stays defined when a size above 45 makes the
    // bounds cross, which std::clamp does not allow.
    target.z = std::max(std::min(target.z, zone.maxZ - size), zone.minZ + size);
    if (m_clampX[level] != 0)
        target.x = std::clamp(target.x, zone.minX, zone.maxX);
}

// The area the ball may be aimed at, on the half of the court the player hits toward.
CHitPlanner::TargetZone CHitPlanner::GetTargetZone() const
{
    TargetZone zone;
    const float halfWidth = g_clientContext.IsDoublesMatch() ? 60.0f : 45.0f;
    zone.minX = -halfWidth;
    zone.maxX = halfWidth;
    // The zone runs from 25 to 115 away from the net. The mirrored one swaps the two numbers as
    // well as their sign, so that minZ stays below maxZ for the clamps.
    zone.minZ = m_mirrored != 0 ? -115.0f : 25.0f;
    zone.maxZ = m_mirrored != 0 ? -25.0f : 115.0f;
    return zone;
}

void CHitPlanner::ResetCounters()
{
    m_topPlaneStreak = 0;
    m_shotCount = 0;
    m_specialMove.state = 0;
}

// Ends the swing's motions and movement but, unlike Reset, leaves the delayed call in the queue.
// An impact already scheduled still fires and uses the ball, row and hit point, which are kept
// here for that reason.
void CHitPlanner::CancelSwing()
{
    m_swinging = 0;
    m_moving = 0;
    m_sliding = 0;
    m_hitMotionSent = 0;
    m_specialMove.state = 0;
    m_specialMoveStarted = 0;
    m_waitingForMotionEnd = 0;
}

float CHitPlanner::GetRowMoveSpeed() const
{
    if (m_chosenRow < 0)
        return 0.0f;
    // Two-sided row values keep the player's left at index 0 and the right at index 1.
    return m_rows[static_cast<size_t>(m_chosenRow)].m_moveSpeed[m_leftSide != 0 ? 0 : 1];
}

// The top of the tallest upright plane, in model units: the rows' corners are not scaled by
// InitForPlayer. The result is 0 without rows.
float CHitPlanner::GetMaxRowValue() const
{
    float highest = 0.0f;
    for (const HitRow& row : m_rows)
        highest = std::max(highest, row.m_planeMax.y);
    return highest;
}

// Looked up afresh on each call by control type and model. Null means no match or no data for that
// pair, and callers have to fall back to defaults or skip their adjustments.
const CHitSettings* CHitPlanner::GetHitSettings() const
{
    IMatch* match = MatchOf(m_player);
    if (match == nullptr || m_player == nullptr)
        return nullptr;
    return match->GetHitData(m_player->GetControlType(), m_player->GetModel());
}

// One record for all planners. The next OnHitTime of whichever player overwrites it, so a
// reference from GetOutgoingShot shows the latest shot and not one player's own.
CShotRecord CHitPlanner::s_outgoingShot;

const CShotRecord& CHitPlanner::GetOutgoingShot()
{
    return s_outgoingShot;
}

// Builds the matrix that takes hit-plane corners from the player's model space into the world,
// with the model scale folded in. For a player facing +z at scale 1 the axes are the world's own
// and only the position is added.
void CHitPlanner::BuildFrame(D3DXMATRIX* frame) const
{
    D3DXVECTOR3 facing = m_player->GetDirection();
    facing.y = 0.0f;
    // A facing with no length along the ground gives no direction to turn to, so +z stands in.
    if (D3DXVec3LengthSq(&facing) < 1e-6f)
        facing = D3DXVECTOR3(0, 0, 1);
    D3DXVec3Normalize(&facing, &facing);
    const float scale = m_player->GetModelScale();
    const D3DXVECTOR3& position = m_player->GetPosition();
    // Rows: right, up, facing, position (scaled).
    *frame = D3DXMATRIX(facing.z * scale, 0, -facing.x * scale, 0, 0, scale, 0, 0, facing.x * scale, 0,
                        facing.z * scale, 0, position.x, position.y, position.z, 1);
}

float CHitPlanner::GetHitPlaneZ() const
{
    // In front of the player: court side 1 plays toward +z.
    const float z = m_player->GetPosition().z;
    // A mirrored player at z 80 with an offset of 10 meets the ball at 70; one on the other side
    // at -80 meets it at -70. The offset already holds the model scale.
    return m_mirrored != 0 ? z - m_hitPlaneOffset : z + m_hitPlaneOffset;
}

// Tells whether the ball has gone past the hitting plane. For a player at z 80 with an offset of
// 10, a ball beyond 70 is behind. With a top plane 15 deep in play the limit moves back to 85,
// since an overhead ball can be taken further back.
bool CHitPlanner::IsBallBehind(const CTennisBall* ball) const
{
    const float playerZ = m_player->GetPosition().z;
    float depth = 0.0f;
    if (m_topPlaneMode != 0)
    {
        for (const HitRow& row : m_rows)
        {
            if (row.m_hasTopPlane != 0)
                depth = std::max(depth, (row.m_topPlaneMax.z - row.m_topPlaneMin.z) * m_player->GetModelScale());
        }
    }
    const float ballZ = ball->GetPosition().z;
    // The side is read from the sign of the player's z here, not from m_mirrored.
    if (playerZ > 0.0f)
        return ballZ > playerZ - m_hitPlaneOffset + depth;
    return ballZ < playerZ + m_hitPlaneOffset - depth;
}

// Segment 0 is the flight before the bounce and is tried first, so a ball that crosses the plane
// on both flights is met before it lands. The segment is written only on success.
bool CHitPlanner::FindHitPoint(const CTennisBall* ball, float* parameter, int* segment, D3DXVECTOR3* point) const
{
    const float planeZ = GetHitPlaneZ();
    for (int n = 0; n < 2; ++n)
    {
        if (ball->PointAtZ(planeZ, n, parameter, point))
        {
            *segment = n;
            return true;
        }
    }
    return false;
}

bool CHitPlanner::FindTopPlaneHit()
{
    for (const HitRow& row : m_rows)
    {
        if (row.m_hasTopPlane == 0)
            continue;
        m_topPlaneHeight = row.m_topPlaneMax.y * m_player->GetModelScale();
        // The first row with a top plane settles the matter: later ones are not tried when the
        // ball misses its height. Only the falling part of the first flight counts, and the height
        // is kept for IsSwingPending.
        return m_ball->PointAtHeightFalling(m_topPlaneHeight, 0, &m_topPlaneHitParameter, &m_topPlaneHitPoint);
    }
    return false;
}

// Returns an index into m_rows, not a row number, or -1. The first match wins, so where rectangles
// overlap the order of the settings decides. Both the plain and the mirrored rectangle are tried,
// but which one matched is not told; PlanHit works out the side from x.
int CHitPlanner::FindRow(const D3DXMATRIX& frame, const D3DXVECTOR3& point, bool topPlanes) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
    {
        const HitRow& row = m_rows[i];
        if (topPlanes && row.m_hasTopPlane == 0)
            continue;
        const D3DXVECTOR3* corners[2][2] = {
            { topPlanes ? &row.m_topPlaneMax : &row.m_planeMax, topPlanes ? &row.m_topPlaneMin : &row.m_planeMin },
            { topPlanes ? &row.m_mirroredTopPlaneMax : &row.m_mirroredPlaneMax,
              topPlanes ? &row.m_mirroredTopPlaneMin : &row.m_mirroredPlaneMin },
        };
        for (const auto& rect : corners)
        {
            D3DXVECTOR3 a;
            D3DXVECTOR3 b;
            D3DXVec3TransformCoord(&a, rect[0], &frame);
            D3DXVec3TransformCoord(&b, rect[1], &frame);
            // Upright planes are tested across and up, top planes across and along; a turned
            // frame swaps the ends, so each axis is put back in order.
            const float ay = topPlanes ? a.z : a.y;
            const float by = topPlanes ? b.z : b.y;
            const float py = topPlanes ? point.z : point.y;
            const D3DXVECTOR2 high(std::max(a.x, b.x), std::max(ay, by));
            const D3DXVECTOR2 low(std::min(a.x, b.x), std::min(ay, by));
            if (IMatch::IsInsideRect(high, low, D3DXVECTOR2(point.x, py)))
                return static_cast<int>(i);
        }
    }
    return -1;
}

// Clears what belongs to a single swing. The top-plane streak stays, because CountTopPlaneHit
// counts it from swing to swing.
void CHitPlanner::ClearSwingState()
{
    m_moving = 0;
    m_approachStarted = 0;
    m_sliding = 0;
    m_slideTime = 0.0f;
    m_slideProgress = 0.0f;
    m_approachDistance = 0.0f;
    m_sidewaysDistance = 0.0f;
    m_approachDirection = D3DXVECTOR3(0, 0, 0);
    m_specialMove.state = 0;
    m_specialMove.strength = 0.0f;
    m_specialMoveStarted = 0;
    m_scheduled = 0;
    m_topPlaneMode = 0;
    m_topPlaneHit = 0;
    m_hitMotionSent = 0;
    m_waitingForMotionEnd = 0;
    m_chosenRow = -1;
}

// Tries to start a swing at this ball, and returns true once one is running. The flag
// teammateCloser is written on two paths only, so the caller has to set it beforehand. A defence
// special returns true with kNoMotion; its motion comes later from SelectSwing. A refusal may
// still have replaced m_ball and the swing kind.
bool CHitPlanner::PlanHit(CTennisBall* ball, int* motion, int* blend, int swingKind, const MatchInputRecord* input,
                          uint8_t* teammateCloser)
{
    *motion = kNoMotion;
    *blend = 0;
    m_ball = ball;
    if (ball == nullptr || m_player == nullptr || m_hasRows == 0)
        return false;
    // The stick is noted now and read at the moment of impact, when ComposeShot chooses between
    // slice and top spin. Without input neither is set.
    m_pulledBack = input != nullptr && input->m_axisZ < 0.0f ? 1 : 0;
    m_pushedForward = input != nullptr && input->m_axisZ > 0.0f ? 1 : 0;
    const D3DXVECTOR3 position = m_player->GetPosition();
    if (ball->HasPendingShot())
    {
        const CShotRecord& pending = ball->GetPendingShot();
        IMatch* match = MatchOf(m_player);
        const CTennisPlayer* shooter = match != nullptr ? match->FindPlayerById(pending.m_playerId) : nullptr;
        // A shot already queued by a teammate nearer the net takes the ball first. With its start
        // at z 30 and this player at 80, this player stands back.
        if (shooter != nullptr && shooter->GetTeam() == m_player->GetTeam() &&
            std::fabs(pending.m_start.z) < std::fabs(position.z))
        {
            *teammateCloser = 1;
            return false;
        }
    }
    m_specialKind = 0;
    m_swingKind = swingKind;
    if (ball->IsPendingShotSpecial())
        return false;
    if (swingKind == kSwingSpecial && ball->GetBounceCount() > 1)
    {
        *teammateCloser = 0;
        return false;
    }
    D3DXMATRIX frame;
    BuildFrame(&frame);
    m_mirrored = m_player->GetCourtSide() == 0 ? 1 : 0;
    ClearSwingState();

    bool topPlaneCandidate = false;
    // An overhead hit needs a lob that has not bounced and is now above the lower edge of some
    // row's top plane, with the model scale applied.
    if (ball->GetCurrentShotType() == HitAct_Lob && ball->GetBounceCount() == 0)
    {
        for (const HitRow& row : m_rows)
        {
            if (row.m_hasTopPlane != 0 && row.m_topPlaneMin.y * m_player->GetModelScale() < ball->GetPosition().y)
                topPlaneCandidate = true;
        }
    }
    // Has to be set before IsBallBehind runs, which gives the ball more room in this mode.
    m_topPlaneMode = topPlaneCandidate ? 1 : 0;
    // With the ball past the plane, or not crossing it on either flight, no row can be used. A
    // special swing still gets a chance as a defence special.
    if (IsBallBehind(ball) || !FindHitPoint(ball, &m_hitParameter, &m_hitSegment, &m_hitPoint))
        return swingKind == kSwingSpecial && PlanDefenceSpecial();
    if (m_topPlaneMode != 0 && !FindTopPlaneHit())
        m_topPlaneMode = 0;

    // Judged first as for a player facing +z and then flipped for a mirrored one. A mirrored
    // player at x 0 with the ball at x 5 gets 0 and then 1: the ball is on its left.
    m_leftSide = m_hitPoint.x >= position.x ? 0 : 1;
    if (m_mirrored != 0)
        m_leftSide ^= 1;
    int row = -1;
    if (m_topPlaneMode != 0)
    {
        row = FindRow(frame, m_topPlaneHitPoint, true);
        m_topPlaneHit = row >= 0 ? 1 : 0;
    }
    // Without a row at the top plane the normal plane is tried. From here on m_topPlaneHit, not
    // the mode, tells whether the ball is taken overhead.
    if (row < 0)
        row = FindRow(frame, m_hitPoint, false);
    if (row < 0)
        return swingKind == kSwingSpecial && PlanDefenceSpecial();
    m_chosenRow = row;
    const HitRow& chosen = m_rows[static_cast<size_t>(row)];
    if (swingKind == kSwingSpecial)
    {
        // Rows 0 to 7 can give the racket's first special; farther ones go to the defence special.
        // Without a value in the first racket stat the swing goes on as a normal one.
        if (chosen.m_rowNumber > kMidSmash)
            return PlanDefenceSpecial();
        if (m_player->GetRacketStatA() != 0)
            m_specialKind = 1;
        else
            m_swingKind = kSwingNormal;
    }
    if (m_topPlaneHit != 0)
    {
        // Overhead the ball is met on its first flight, at the top plane, so this replaces the
        // point on the hitting plane found earlier.
        m_hitParameter = m_topPlaneHitParameter;
        m_hitSegment = 0;
    }
    m_swinging = 1;
    m_beforeBounce = m_hitSegment == 0 ? 1 : 0;
    // The order matters: ScheduleHit sets m_timeToImpact, from which ResetAim picks the depth, and
    // m_scheduled, without which StartBallSpecialMove does nothing.
    ComputeApproach();
    ScheduleHit();
    if (m_topPlaneHit != 0)
        *motion = GetMovingMotion(m_approachDirection.x);
    else
        *motion = GetSideMotion(m_beforeBounce != 0 ? kVolleyReadyMotion : kReadyMotion);
    *blend = chosen.m_blendIntervals[0];
    if (m_swingPhase == kPhaseDive)
    {
        *motion = kRootIdle;
        *blend = 200;
    }
    ResetAim();
    StartBallSpecialMove();
    CountTopPlaneHit();
    return true;
}

// Finds where the player must stand for the racket to meet the ball, and how far away that is.
// MoveSideways or MoveToTopPlaneHit then walks there.
void CHitPlanner::ComputeApproach()
{
    const HitRow& row = m_rows[static_cast<size_t>(m_chosenRow)];
    const int side = m_leftSide != 0 ? 0 : 1;
    const float playerX = m_player->GetPosition().x;
    const float scale = m_player->GetModelScale();
    m_moving = 1;
    m_sliding = row.m_slidingTime[side] > 0.1f ? 1 : 0;
    const bool left = m_leftSide != 0;
    const bool mirrored = m_mirrored != 0;
    // Works out to +1 when the ball is at the player's x or on its +x side and -1 otherwise,
    // because m_leftSide was flipped for mirrored players.
    const float chaseSign = (left && mirrored) || (!left && !mirrored) ? 1.0f : -1.0f;
    const float chaseX = playerX + chaseSign * scale * row.m_chaseX[side];
    float racketX;
    if (mirrored)
        racketX = playerX + (left ? row.m_hitX[0] : -row.m_hitX[0]);
    else
        racketX = playerX + (left ? -row.m_hitX[1] : row.m_hitX[1]);
    // How far the racket would miss if the player swung where it stands. An unmirrored player at x
    // 0 with a right reach of 8 and the ball at 20 has its racket at 8, so moving 12 puts the
    // racket on the ball.
    const float offset = m_hitPoint.x - racketX;
    m_approachTarget = m_player->GetPosition();
    if (row.m_slidingTime[side] > 0.1f || row.m_chaseX[side] > 0.1f)
    {
        m_sideSign = playerX < m_hitPoint.x ? 1.0f : -1.0f;
        m_approachTarget.x = playerX + offset;
        if (m_sliding != 0)
        {
            m_approachTarget.x += chaseSign * row.m_chaseX[side];
            m_slideTime = row.m_slidingTime[side];
        }
    }
    else
    {
        m_approachTarget.x = chaseX + offset;
        m_sideSign = playerX <= m_approachTarget.x ? 1.0f : -1.0f;
    }
    if (m_topPlaneHit != 0)
    {
        // The player stands the hitting plane's depth short of the top-plane hit, on its own side.
        m_approachTarget.z =
            mirrored ? m_topPlaneHitPoint.z + m_hitPlaneOffset : m_topPlaneHitPoint.z - m_hitPlaneOffset;
        D3DXVECTOR3 toTarget = m_approachTarget - m_player->GetPosition();
        toTarget.y = 0.0f;
        m_approachDistance = D3DXVec3Length(&toTarget);
        // At distance 0 there is nothing to divide by; the direction keeps the zero
        // ClearSwingState gave it.
        if (m_approachDistance > 0.0f)
            m_approachDirection = toTarget / m_approachDistance;
    }
    m_approachSide = m_approachTarget.x < m_hitPoint.x ? 1 : 0;
    if (mirrored)
        m_approachSide ^= 1;
    m_sidewaysDistance = std::fabs(m_approachTarget.x - playerX);
    m_approachStarted = 1;
}

// True while there is time in hand: the walk takes less time than the ball, which comes toward the
// player, is not yet past and is more than 3 units from the hit point. At speed 40, 20 units take
// 0.5 seconds, so a ball 0.8 seconds away passes the time test. In the dive phase the player
// stands in its idle motion, and UpdateSwing starts the approach when this turns false.
bool CHitPlanner::CanDive() const
{
    if (m_ball == nullptr || m_player == nullptr)
        return false;
    const float speed = m_player->GetMoveSpeed();
    const float walk = speed > 0.0f ? std::fabs(m_hitPoint.x - m_player->GetPosition().x) / speed : kNeverArrives;
    const D3DXVECTOR3 flight = m_ball->GetFlightDirection();
    const D3DXVECTOR3& facing = m_player->GetDirection();
    const bool toward = D3DXVec3Dot(&flight, &facing) < 0.0f;
    return walk < TimeToReachBall() && toward && !IsBallBehind(m_ball) &&
           std::fabs(m_ball->GetPosition().z - m_hitPoint.z) > 3.0f;
}

void CHitPlanner::ScheduleHit()
{
    const int rowNumber = GetChosenRowNumber();
    if (rowNumber <= kMidSmash)
    {
        m_swingPhase = kPhaseApproach;
    }
    else if (CanDive())
    {
        m_swingPhase = kPhaseDive;
    }
    else
    {
        // A far row without time in hand walks and swings, but queues no call. OnHitTime is not
        // run for it, so this swing sends no shot.
        m_swingPhase = kPhaseApproach;
        return;
    }
    m_scheduled = 1;
    m_timeToImpact = TimeToReachBall();
    // The delay is in milliseconds: a ball 0.75 seconds away waits 200. Steering counts until the
    // call runs, because OnHitTime closes the aim.
    CDelayedCallQueue::GetInstance()->Add(static_cast<float>(ScheduleHitDelay(m_timeToImpact)), &CHitPlanner::OnHitTime,
                                          this);
}

// A smash or a guard-break shot pushes its receiver back along the ball's landing direction.
// Racket specials and swings without a scheduled hit are spared.
void CHitPlanner::StartBallSpecialMove()
{
    if (m_scheduled == 0 || m_specialKind != 0)
        return;
    const int type = m_ball->GetCurrentShotType();
    if (type == HitAct_Smash)
    {
        m_specialMove.state = 1;
        m_specialMove.strength = 130.0f;
    }
    else if (type == HitAct_GBreakShot)
    {
        float length = 0.0f;
        IKepObject* model = m_player->GetModelObject();
        if (model != nullptr)
            model->GetAnimationLengthAt(kRollingLong, &length);
        m_specialMove.state = 2;
        // Strength is a speed in units a second that MoveSpecial wears down, so a longer rolling
        // animation pushes harder and for longer. Without a model the length is 0 and the push
        // ends on its first step.
        m_specialMove.strength = length * 120.0f;
    }
    else
    {
        return;
    }
    m_specialMove.aimPoint = m_ball->GetLandingDirection();
    m_specialMove.direction = m_specialMove.aimPoint;
    AIManager::GetInstance()->SendPlayerReport(m_playerId, kSpecialMoveReport, &m_specialMove.state);
}

// Counts overhead hits in a row; a swing of another sort sets the count back to 0. With a guard
// count of 3, the third one in a row shows the ready effect, and ComposeShot may then turn its
// smash into a guard break. A guard count of 0 or less turns this off.
void CHitPlanner::CountTopPlaneHit()
{
    m_topPlaneStreak = m_topPlaneHit != 0 && m_specialKind == 0 ? m_topPlaneStreak + 1 : 0;
    const int guardCount = m_player->GetGuardCount();
    if (m_specialKind != 0 || guardCount <= 0 || m_topPlaneStreak < guardCount)
        return;
    m_guardBreakReady = 1;
    IMatch* match = MatchOf(m_player);
    if (match == nullptr)
        return;
    D3DXVECTOR3 at = m_player->GetPosition();
    at.y = 0.5f;
    match->PlayEffect(kGuardBreakReadyEffect, 1.0f, &at, &m_player->GetDirection(), nullptr);
}

// Takes the ball close to where it is now, without a hit row, using the racket's second stat.
// Without that stat the swing kind drops to normal, although no swing starts here.
bool CHitPlanner::PlanDefenceSpecial()
{
    if (m_player->GetRacketStatB() == 0)
    {
        m_swingKind = kSwingNormal;
        return false;
    }
    // The product is positive only when ball and player are on the same side of the net.
    if (m_ball->GetPosition().z * m_player->GetPosition().z <= 0.0f)
        return false;
    // The bounce count serves as the segment index. PlanHit has already turned away specials past
    // one bounce, so it is 0 or 1 here.
    m_hitSegment = m_ball->GetBounceCount();
    m_hitParameter = m_ball->GetSegmentParameter();
    if (m_hitSegment == 1 && m_hitParameter > kDefenceSecondFlight)
        return false;
    // On the first flight an early ball is met later along its path: a ball at 0.5 is met at
    // 0.935, while one at 0.97 keeps its place.
    if (m_hitSegment == 0 && m_hitParameter <= kDefenceFirstFlight)
        m_hitParameter = kDefenceFirstFlight;
    m_chosenRow = -1;
    m_specialKind = 2;
    // There is nowhere to walk to, so the approach phase is skipped.
    m_swingPhase = kPhaseAlign;
    m_swinging = 1;
    m_scheduled = 1;
    m_beforeBounce = m_hitSegment == 0 ? 1 : 0;
    // Comes after the parameter is settled, so that the hit point and the queued shot describe the
    // same place on the curve.
    m_ball->GetCurvePoint(&m_hitPoint, m_hitSegment, m_hitParameter);
    CDelayedCallQueue::GetInstance()->Add(0.0f, &CHitPlanner::OnHitTime, this);
    ResetAim();
    return true;
}

// Adds up the time the ball needs on both flights to reach the hitting plane. A flight with
// practically no length left to cover adds nothing.
float CHitPlanner::TimeToReachBall() const
{
    if (m_ball == nullptr || m_player == nullptr)
        return 0.1f;
    const float planeZ = GetHitPlaneZ();
    float seconds = 0.0f;
    for (int n = 0; n < 2; ++n)
    {
        const float length = m_ball->PathLengthToZ(n, planeZ);
        if (length <= 0.01f)
            continue;
        seconds += CBallFlight::TimeToCover(m_ball->GetSegmentSpeed(n), m_ball->GetSegmentAccel(n), length);
    }
    return std::fabs(seconds);
}

// The queue takes a plain function and a void pointer, so this passes the call on. The pointer has
// to be the planner given to Add.
void CHitPlanner::OnHitTime(void* planner)
{
    static_cast<CHitPlanner*>(planner)->OnHitTime();
}

void CHitPlanner::OnHitTime()
{
    IMatch* match = MatchOf(m_player);
    // Things may have changed since the call was queued, so the ball, the player and the match are
    // looked at again before a shot is made.
    if (m_ball == nullptr || m_player == nullptr || match == nullptr || match->GetBallCount() == 0)
        return;
    // The record is shared and ComposeShot does not fill all of it: m_unstableEffect is set for
    // racket specials alone. Without this line it would carry over from the shot before.
    s_outgoingShot = CShotRecord();
    s_outgoingShot.m_playerId = -1;
    ComposeShot(&s_outgoingShot);
    // Uses the parameter and segment fixed by the plan, so the shot leaves from the planned point
    // and not from where the ball is now.
    m_ball->QueueShot(m_hitParameter, m_hitSegment, &s_outgoingShot, true);
    m_aimActive = 0;
    match->GetTutorial().OnPlayerHit();
}

bool CHitPlanner::IsRisingHeld() const
{
    if (m_player->GetControlType() == CTennisPlayer::kLocal)
        return CPlayerControlInput::GetInstance()->m_upHeld != 0;
    // Kept apart on purpose: the user's keyboard never turns a computer's or a partner's slice;
    // any other hitter rises by its own forward axis as its last record gave it.
    return m_lastForward > 0.0f;
}

// Fills the record in a set order: aim, shot type, depth, displacement, then speed and curve.
// Later steps build on earlier ones; the depth limits need the type, for example, and the
// displacement needs the limited depth.
void CHitPlanner::ComposeShot(CShotRecord* shot)
{
    const CHitSettings* hits = GetHitSettings();
    const TargetZone zone = GetTargetZone();
    const int previousType = m_ball->GetCurrentShotType();
    const HitRow* row = GetChosenRow();
    const int rowNumber = row != nullptr ? row->m_rowNumber : -1;
    // Used as an index into the rows' speed and spin values, so it is kept within 0 to 2.
    int charge = std::clamp(static_cast<int>(m_player->GetChargeLevel()), 0, 2);
    const float sign = m_mirrored != 0 ? -1.0f : 1.0f;

    // The middle of the court, 50 beyond the net, serves a swing that is neither special nor has a
    // row.
    D3DXVECTOR3 target(0.0f, 0.0f, 50.0f * sign);
    if (m_swingKind == kSwingSpecial)
        target = D3DXVECTOR3(m_aimTargets[0].x, 0.0f, m_aimTargets[0].z);
    else if (row != nullptr)
        target = D3DXVECTOR3(m_aimTargets[ClampLevel(row->m_arriveLevel)].x, 0.0f,
                             m_aimTargets[ClampLevel(row->m_arriveLevel)].z);

    // A pulled-back or pushed-forward swing spins the ball, but not against a serve or a smash.
    const bool spinAllowed =
        m_swingKind == kSwingNormal && previousType != HitAct_Serve && previousType != HitAct_Smash;
    bool slice = spinAllowed && m_pulledBack != 0;
    bool topSpin = spinAllowed && m_pushedForward != 0;
    if (slice && topSpin)
        slice = topSpin = false;
    bool rising = slice && IsRisingHeld();
    // With the setting off, a top spin falls back to the plain hit and a rising ball to a slice,
    // since the slice flag stays set.
    if (g_clientConfig.m_enableTopRisingBall == 0)
        topSpin = rising = false;

    shot->m_hitRow = m_specialKind != 0 ? kSpecialHitRow : (row != nullptr ? rowNumber : kRowlessHitRow);
    shot->m_chargeLevel = m_player->GetChargeLevel();
    int type = HitAct_Stroke;
    float added = 0.0f;
    float curve = 0.0f;
    if (m_swingKind == kSwingNormal)
    {
        type = IsVolleyRow(rowNumber) ? HitAct_Volley : HitAct_Stroke;
        added = row != nullptr ? row->m_ballAddSpeed[charge] : 0.0f;
        // The order counts: spin overrides the volley or stroke chosen above, and rising has to
        // come after slice because both flags are set for it.
        if (slice)
            type = HitAct_Slice;
        if (topSpin)
            type = HitAct_TopSpin;
        if (rising)
            type = HitAct_Rising;
    }
    else if (m_swingKind == kSwingLob)
    {
        type = HitAct_Lob;
        added = row != nullptr ? row->m_lobAddSpeed[charge] : 0.0f;
    }
    else if (m_swingKind == kSwingSpecial && m_specialKind != 0)
    {
        // The racket stats count from 1, with 0 for none, hence the - 1 in the table lookup.
        const int special = m_specialKind == 1 ? m_player->GetRacketStatA() : m_player->GetRacketStatB();
        // An empty shot table has no row for any special: the swing plays a plain stroke.
        const ShotInfoRow* info = CShotInfoTable::GetInstance()->GetRow(special - 1);
        if (info != nullptr)
        {
            type = info->m_shotType;
            added = info->m_addedSpeed;
            // The table holds the curve for a right-side hit; the left side mirrors it.
            curve = m_leftSide != 0 ? -info->m_curve : info->m_curve;
            if (info->m_aimAtCentre)
                target.x = 0.0f;
            // A table depth below 10 leaves the steered depth alone. From 10 up it replaces it: 80
            // becomes z -80 for a mirrored player.
            if (info->m_targetDepth >= 10.0f)
                target.z = info->m_targetDepth * sign;
            shot->m_unstableEffect = info->m_unstableEffect + 1;
        }
    }
    const int guardCount = m_player->GetGuardCount();
    // A smash row smashes only while no push is due, so a player knocked back by a smash does not
    // answer with one from here.
    if ((m_swingKind == kSwingNormal || m_swingKind == kSwingLob) &&
        (rowNumber == kNearSmash || rowNumber == kMidSmash) && m_specialMove.state == 0)
    {
        type = HitAct_Smash;
        if (guardCount > 0 && m_topPlaneStreak >= guardCount)
        {
            type = HitAct_GBreakShot;
            // The guard break uses up the streak, so the next one has to be earned from zero.
            m_topPlaneStreak = 0;
        }
    }
    if (m_player->IsGuardianPartner() && m_player->GetModel() == 4 && !IsLowRow(rowNumber) && type == HitAct_Stroke)
        type = HitAct_Smash;

    // Runs before touch rows and smash returns turn into lobs below. That later change affects the
    // type and speed but not the depth.
    LimitDepth(&target.z, type, zone, hits);

    const D3DXVECTOR3 start = m_topPlaneHit != 0 ? m_topPlaneHitPoint : m_hitPoint;
    shot->m_start = start;
    // The displacement is measured from the contact point along the ground. From (10, -70) in x
    // and z to a target at (0, 80) it is -10 across and 150 along.
    shot->m_displacement = D3DXVECTOR3(target.x - start.x, 0.0f, target.z - start.z);
    shot->m_playerId = m_playerId;

    if (m_swingKind != kSwingSpecial)
    {
        if (IsTouchRow(rowNumber))
            type = HitAct_Lob;
        // Against a smash or a guard break, rows 8 to 12 can only lift the ball back as a lob, 2
        // slower.
        if ((previousType == HitAct_Smash || previousType == HitAct_GBreakShot) && rowNumber >= kUnLow &&
            rowNumber <= kTcStroke)
        {
            type = HitAct_Lob;
            added -= 2.0f;
        }
    }
    if (shot->m_chargeLevel > 2)
        shot->m_chargeLevel = 2;

    // Replaces the curve for normal and lob swings. Its sign depends on which side of the contact
    // point the player stands: unmirrored at x 15 with contact at x 10 it is positive. Slices and
    // rising balls skip this.
    if ((m_swingKind == kSwingNormal || m_swingKind == kSwingLob) && !slice && !rising && row != nullptr)
    {
        const float playerX = m_player->GetPosition().x;
        const bool plusSide = m_mirrored != 0 ? playerX >= start.x : playerX > start.x;
        const float spin = row->m_ballSpin[charge] + m_player->GetSpin();
        curve = plusSide ? spin : -spin;
    }

    // Six values: 0 goes to smashes, 2 to lobs, 3 to charged shots and 5 to the curve, while 1 and
    // 4 are not read here.
    float modifiers[6];
    m_player->GetShotModifiers(modifiers);
    if (type == HitAct_Smash)
        added += 0.5f * modifiers[0];
    if (type == HitAct_Lob)
        added += 0.35f * modifiers[2];
    if (charge > 0)
        added += modifiers[3];
    // Comes on top of the charged bonus above, so a full charge gets both.
    if (charge == 2)
        added += 0.5f * m_player->GetChargeSpeed();
    curve += modifiers[5];
    // Stands after the sums so that it removes the spin, the modifier and even a racket special's
    // curve.
    if (IsVolleyRow(rowNumber))
        curve = 0.0f;
    added += m_player->GetHitPower();
    // Throws away the speed gathered so far, charge and hit power included. It must come before
    // the rising bonus: with a setting of 4 a rising ball ends at 1.5.
    if (slice || rising)
        added = -2.5f;
    if (hits != nullptr && type == HitAct_Rising)
        added += hits->m_risingAddSpeed;
    if (hits != nullptr && type == HitAct_TopSpin)
        added += hits->m_topSpinAddSpeed;

    shot->m_shotType = type;
    shot->m_addedSpeed = added;
    shot->m_curve = curve;
}

// Pushes a short target deeper, by shot type. It works on the distance from the net and keeps the
// sign, so one set of limits serves both court sides.
void CHitPlanner::LimitDepth(float* z, int type, const TargetZone& zone, const CHitSettings* hits) const
{
    const float sign = *z < 0.0f ? -1.0f : 1.0f;
    // Deepens but does not shorten: with a minimum of 65, a z of -40 becomes -65 and a z of -80
    // stays.
    const auto atLeast = [&](float depth)
    {
        if (std::fabs(*z) < depth)
            *z = depth * sign;
    };
    if (type == HitAct_Lob)
        atLeast(kLobDepth);
    if (hits == nullptr)
        return;
    if (type == HitAct_Stroke || type == HitAct_Volley)
        atLeast(hits->m_limitStrokeVolleyPos);
    if (type == HitAct_Smash || type == HitAct_GBreakShot)
        atLeast(hits->m_limitSmashPos);
    if (type == HitAct_Slice || type == HitAct_Rising || type == HitAct_TopSpin)
    {
        const float offset = type == HitAct_Slice    ? hits->m_sliceOffset
                             : type == HitAct_Rising ? hits->m_risingOffset
                                                     : hits->m_topSpinOffset;
        *z += offset * sign;
        // However large the offset, the ball lands inside the zone.
        *z = sign > 0.0f ? std::min(*z, zone.maxZ) : std::max(*z, zone.minZ);
    }
    if (m_swingKind == kSwingSpecial)
        atLeast(hits->m_limitSpecialPos);
    // Applies to all types and comes last, so a spin offset that shortened the shot cannot leave
    // it under the general minimum.
    atLeast(hits->m_limitBallDist);
}

// A lob has its own times whichever flight it is met on. Otherwise the volley time goes with a
// ball taken before the bounce and the stroke time with one after it.
float CHitPlanner::GetSideHitTime() const
{
    const HitRow* row = GetChosenRow();
    if (row == nullptr)
        return 0.0f;
    const int side = m_leftSide != 0 ? 0 : 1;
    if (m_swingKind == kSwingLob)
        return row->m_lobHitTime[side];
    return m_beforeBounce != 0 ? row->m_volleyHitTime[side] : row->m_strokeHitTime[side];
}

int CHitPlanner::GetSideMotion(int which) const
{
    const HitRow* row = GetChosenRow();
    if (row == nullptr)
        return kNoMotion;
    return m_leftSide != 0 ? row->m_leftMotions[which] : row->m_rightMotions[which];
}

// Chooses in the same order as GetSideHitTime, lob first and then the bounce, so that the motion
// and its hit time belong together.
int CHitPlanner::GetHitMotion() const
{
    if (m_swingKind == kSwingLob)
        return GetSideMotion(kLobHitMotion);
    return GetSideMotion(m_beforeBounce != 0 ? kVolleyHitMotion : kHitMotion);
}

int CHitPlanner::GetMovingMotion(float sign) const
{
    const HitRow* row = GetChosenRow();
    if (row == nullptr)
        return kNoMotion;
    // Toward -x is the player's left when it faces +z.
    bool left = sign < 0.0f;
    if (m_mirrored != 0)
        left = !left;
    return left ? row->m_leftMotions[kMovingMotion] : row->m_rightMotions[kMovingMotion];
}

// Gives the hit motion on call after call until the player reports it as requested, then
// kNoMotion, so that the running swing is not started again.
int CHitPlanner::SendHitMotion()
{
    if (m_hitMotionSent != 0)
        return kNoMotion;
    const int hit = GetHitMotion();
    if (m_player->GetRequestedMotion() == hit)
    {
        m_hitMotionSent = 1;
        return kNoMotion;
    }
    return hit;
}

// Callers read a looping animation as a sign that no one-time swing motion is running any more.
// Without a model the answer is false.
bool CHitPlanner::IsMotionLooped() const
{
    IKepObject* model = m_player != nullptr ? m_player->GetModelObject() : nullptr;
    bool looped = false;
    if (model != nullptr)
        model->IsAnimationLooped(&looped);
    return looped;
}

bool CHitPlanner::IsMotionEnded() const
{
    // Without a model no animation runs: every motion has ended.
    IKepObject* model = m_player != nullptr ? m_player->GetModelObject() : nullptr;
    float position = 1.0f;
    if (model != nullptr)
        model->GetAnimationPosition(&position);
    return position >= 1.0f;
}

// True while it is too early to start the hit motion. False means either that the moment has come
// or that there is nothing to wait for, such as a ball flying away.
bool CHitPlanner::IsSwingPending() const
{
    if (m_ball == nullptr || m_player == nullptr)
        return false;
    const D3DXVECTOR3 flight = m_ball->GetFlightDirection();
    const D3DXVECTOR3& facing = m_player->GetDirection();
    if (D3DXVec3Dot(&flight, &facing) > 0.0f)
        return false;
    if (m_topPlaneHit != 0)
        return m_ball->GetPosition().y <= m_topPlaneHeight;
    if (GetChosenRow() == nullptr)
        return false;
    const float arrive = TimeToReachBall();
    const float ballZ = m_ball->GetPosition().z;
    // The ball comes against the facing: it has passed the hit point once it is behind it.
    const bool passed = (ballZ - m_hitPoint.z) * facing.z < 0.0f;
    // All four must hold to keep waiting. With a hit time of 0.3, a ball 0.5 seconds and 20 units
    // away is waited for, and the swing starts when 0.3 seconds no longer remain. For a player
    // facing -z with the hit point at 70, a ball at 60 is still coming and one at 75 has passed.
    return GetSideHitTime() <= arrive && arrive > 0.1f && std::fabs(ballZ - m_hitPoint.z) > 8.0f && !passed;
}

bool CHitPlanner::IsHitTimeReached() const
{
    // A swing from StartSwing has no row, so its push motion starts without a wait.
    if (GetChosenRow() == nullptr || IsMotionLooped())
        return true;
    IKepObject* model = m_player->GetModelObject();
    float position = 1.0f;
    if (model != nullptr)
        model->GetAnimationPosition(&position);
    return GetSideHitTime() <= position;
}

// Picks the motion for the current phase; kNoMotion asks for no change. Phases run dive, approach,
// align, hit and, after a push, follow-through. The steps that depend on movement are taken in
// UpdateSwing and its helpers, so both methods have to be called regularly for a swing to finish.
void CHitPlanner::SelectSwing(int* motion, int* blend)
{
    *motion = kNoMotion;
    *blend = 0;
    if (m_swinging == 0 || m_player == nullptr)
        return;
    // Once PollSwingMotion has marked the swing as closing, the phases are left alone until the
    // motion ends or a looping one takes over.
    if (m_waitingForMotionEnd != 0)
    {
        if (IsMotionLooped() || IsMotionEnded())
            CancelSwing();
        return;
    }
    const HitRow* row = GetChosenRow();
    const int32_t* blends = row != nullptr ? row->m_blendIntervals : nullptr;
    switch (m_swingPhase)
    {
    case kPhaseDive:
        *motion = kRootIdle;
        *blend = 300;
        break;
    case kPhaseApproach:
        if (IsSwingPending())
        {
            // Near and mid rows keep the ready motion PlanHit gave them; the far and touch rows
            // play the moving one.
            if (GetChosenRowNumber() >= kUnLow)
            {
                *motion = GetMovingMotion(m_sideSign);
                *blend = blends != nullptr ? blends[0] : 0;
            }
            break;
        }
        *motion = SendHitMotion();
        *blend = blends != nullptr ? blends[2] : 0;
        if (m_guardBreakReady != 0)
        {
            IMatch* match = MatchOf(m_player);
            if (match != nullptr)
                match->PlayEffect(kGuardBreakTextEffect, 1.0f, &m_player->GetPosition(), &m_player->GetDirection(),
                                  nullptr);
            m_guardBreakReady = 0;
        }
        if (m_specialMove.state != 0)
        {
            // A push is due, so the rest of the walk is skipped: the hit phase no longer walks to
            // the target, and the push has to start from there.
            m_player->SetPosition(m_approachTarget);
            m_swingPhase = kPhaseHit;
        }
        break;
    case kPhaseAlign:
        // Another player's shot is already queued on this ball, so this swing is dropped for the
        // idle motion. Racket specials carry on.
        if (m_specialKind == 0 && m_ball != nullptr && m_ball->HasPendingShot() &&
            m_ball->GetPendingShot().m_playerId != m_playerId)
        {
            *motion = kRootIdle;
            *blend = blends != nullptr ? blends[3] : 0;
            PollSwingMotion();
            break;
        }
        // A sliding player does not wait here, because UpdateSwing runs the slide in the hit
        // phase.
        if (IsSwingPending() && m_sliding == 0)
        {
            *motion = GetSideMotion(m_beforeBounce != 0 ? kVolleyReadyMotion : kReadyMotion);
            *blend = blends != nullptr ? blends[1] : 0;
            break;
        }
        *motion = SendHitMotion();
        *blend = blends != nullptr ? blends[2] : 0;
        m_swingPhase = kPhaseHit;
        break;
    case kPhaseHit:
        // States 1 and 2 have a push motion of their own, started once when the hit time is
        // reached. Setting m_specialMoveStarted is what lets UpdateSwing begin the push.
        if (m_specialMove.state != 0 && m_specialMove.state != 3)
        {
            if (m_specialMoveStarted == 0 && IsHitTimeReached())
            {
                if (m_specialMove.state == 1)
                {
                    *motion = kDefendCycle;
                    m_player->StartShotStreak(m_specialMove.aimPoint);
                }
                else
                {
                    *motion = kRollingLong;
                }
                *blend = 0;
                m_specialMoveStarted = 1;
            }
            break;
        }
        // State 3 has no motion to wait for, so its push begins at once.
        if (m_specialMove.state == 3 && m_specialMoveStarted == 0)
            m_specialMoveStarted = 1;
        if (!IsMotionEnded() || m_specialMove.state == 3 || m_sliding != 0)
        {
            *motion = SendHitMotion();
            *blend = blends != nullptr ? blends[2] : 0;
            break;
        }
        *blend = blends != nullptr ? blends[3] : 0;
        PollSwingMotion();
        break;
    // MoveSpecial leads here when the push is spent. The first pass finishes the special move and
    // sets its state to 0; later passes wait for the motion to end and then close the swing.
    case kPhaseFollowThrough:
        if (m_specialMove.state != 0)
        {
            if (m_specialMove.state == 1)
            {
                *motion = kDefendEnd;
                *blend = 50;
            }
            FinishSpecialMove();
            break;
        }
        if (IsMotionEnded())
        {
            *motion = kRootIdle;
            *blend = 50;
            PollSwingMotion();
        }
        break;
    default:
        break;
    }
}

void CHitPlanner::FinishSpecialMove()
{
    if (m_specialMove.state == 1)
    {
        // Pairs with StartShotStreak, which SelectSwing calls for state 1 alone.
        m_player->StopShotStreak();
        IMatch* match = MatchOf(m_player);
        if (match != nullptr)
        {
            const int effect = match->GetStage().GetCourtIndex() == kSnowStage ? kDelayIceEffect : kDelayDustEffect;
            match->PlayEffect(effect, 1.0f, &m_player->GetPosition(), &m_player->GetDirection(), nullptr);
        }
        m_player->PlayEffect(kStunEffect, 1.3f, true);
    }
    m_specialMove.state = 0;
    SendNoSpecialMoveReport(m_playerId);
}

// Moves the player for one frame; elapsedMs is in milliseconds and speeds are per second, hence
// the factor 0.001.
void CHitPlanner::UpdateSwing(float elapsedMs, const D3DXVECTOR3*)
{
    if (m_swinging == 0 || m_player == nullptr)
        return;
    const float speed = m_player->GetMoveSpeed();
    // Checked before the approach, so the walk begins in the same frame the dive ends.
    if (m_swingPhase == kPhaseDive && !CanDive())
        m_swingPhase = kPhaseApproach;
    if (m_swingPhase == kPhaseApproach && m_approachStarted != 0)
    {
        if (m_topPlaneHit != 0)
            MoveToTopPlaneHit(elapsedMs, speed);
        else
            MoveSideways(elapsedMs, speed);
    }
    if (m_swingPhase == kPhaseHit && m_sliding != 0 && m_slideTime > 0.0f)
    {
        // The slide slows evenly to a stop. At speed 40 with a slide time of 0.5 it starts at 40,
        // is down to 20 after 0.25 seconds and covers about 10 units in all.
        const D3DXVECTOR3 step((m_slideTime - m_slideProgress) / m_slideTime * m_sideSign * speed * elapsedMs * 0.001f,
                               0, 0);
        m_player->MoveWithCollision(&step);
        m_slideProgress += elapsedMs * 0.001f;
        if (m_slideProgress >= m_slideTime)
            m_sliding = 0;
    }
    // Compares phases as numbers, so this relies on the order in which they are declared.
    if (m_swingPhase >= kPhaseApproach && m_swingPhase <= kPhaseHit && m_specialMoveStarted != 0)
        MoveSpecial(elapsedMs);
}

// Walks toward the target and puts the player exactly on it at the end. With 10 units to go and
// steps of 4 it moves 4 and 4, then jumps the last 2.
void CHitPlanner::MoveSideways(float elapsedMs, float speed)
{
    const float step = speed * elapsedMs * 0.001f;
    if (step < m_sidewaysDistance)
    {
        const D3DXVECTOR3 move(m_sideSign * step, 0, 0);
        m_player->MoveWithCollision(&move);
        // Counts the planned step and not the ground really covered, so a player held up by a
        // collision still ends the approach.
        m_sidewaysDistance -= step;
        return;
    }
    m_sidewaysDistance = 0.0f;
    m_approachStarted = 0;
    m_swingPhase = kPhaseAlign;
    m_player->SetPosition(m_approachTarget);
}

// The same countdown as MoveSideways, but along the straight line to the overhead spot, in x and z
// together.
void CHitPlanner::MoveToTopPlaneHit(float elapsedMs, float speed)
{
    const float step = speed * elapsedMs * 0.001f;
    if (step < m_approachDistance)
    {
        const D3DXVECTOR3 move = m_approachDirection * step;
        m_player->MoveWithCollision(&move);
        m_approachDistance -= step;
        return;
    }
    m_approachDistance = 0.0f;
    m_approachStarted = 0;
    m_swingPhase = kPhaseAlign;
    m_player->SetPosition(m_approachTarget);
}

void CHitPlanner::MoveSpecial(float elapsedMs)
{
    const float seconds = elapsedMs * 0.001f;
    const D3DXVECTOR3 move(m_specialMove.direction.x * m_specialMove.strength * seconds, 0.0f,
                           m_specialMove.direction.z * m_specialMove.strength * seconds);
    m_player->MoveWithCollision(&move);
    // The push loses 200 units a second each second. The 130 of a smash is gone after 0.65 seconds
    // and carries the player about 42 units.
    m_specialMove.strength -= 200.0f * seconds;
    if (m_specialMove.strength > 0.0f)
        return;
    m_specialMove.strength = 0.0f;
    m_specialMoveStarted = 0;
    // This hands the swing back to SelectSwing, which plays the end motion and clears the state.
    m_swingPhase = kPhaseFollowThrough;
}

// Starts a push with no hit planned: kinds 0, 1 and 2 become states 1, 2 and 3, and other kinds
// are ignored. It opens in the hit phase, as there is no place to walk to.
void CHitPlanner::StartSwing(int kind, const D3DXVECTOR3& direction)
{
    if (kind < 0 || kind > 2 || m_player == nullptr)
        return;
    D3DXVECTOR3 unit = direction;
    // A zero direction stays zero; the push then runs its time without moving the player.
    if (D3DXVec3LengthSq(&unit) > 0.0f)
        D3DXVec3Normalize(&unit, &unit);
    PollSwingMotion();
    ClearSwingState();
    m_swinging = 1;
    m_swingPhase = kPhaseHit;
    // Partners the computer plays on this client push half as far; control type 4 less still.
    float reduction = 1.0f;
    if (m_player->GetControlType() == 3 && m_player->IsLocal())
        reduction = 0.5f;
    else if (m_player->GetControlType() == 4)
        reduction = 0.3f;
    // The reduction leaves a kind 0 push at 100, 50 or 30. It scales kind 1 as well, while kind 2
    // has a fixed 50.
    if (kind == 0)
    {
        m_specialMove.state = 1;
        m_specialMove.strength = 100.0f * reduction;
    }
    else if (kind == 1)
    {
        float length = 0.0f;
        IKepObject* model = m_player->GetModelObject();
        if (model != nullptr)
            model->GetAnimationLengthAt(kRollingLong, &length);
        m_specialMove.state = 2;
        m_specialMove.strength = length * 100.0f * reduction;
    }
    else
    {
        m_specialMove.state = 3;
        m_specialMove.strength = 50.0f;
    }
    m_specialMove.direction = unit;
    AIManager::GetInstance()->SendPlayerReport(m_playerId, kSpecialMoveReport, &m_specialMove.state);
}

// Closes a running swing: at once if a looping animation is already on, otherwise by leaving a
// mark that SelectSwing acts on when the motion ends. The player is returned either way, and may
// be null.
CTennisPlayer* CHitPlanner::PollSwingMotion()
{
    if (m_swinging == 0)
        return m_player;
    if (IsMotionLooped())
        CancelSwing();
    else
        m_waitingForMotionEnd = 1;
    return m_player;
}

// Asks which row could take the ball now without starting a swing. The hit point goes into locals
// so that a plan under way keeps its own; of the planner's state only m_mirrored is refreshed.
int CHitPlanner::CanReachBall(uint8_t* out, CTennisBall* ball)
{
    *out = 0;
    if (m_player == nullptr || ball == nullptr || !ball->IsInPlay() || m_hasRows == 0)
        return kNoRow;
    m_mirrored = m_player->GetCourtSide() == 0 ? 1 : 0;
    D3DXMATRIX frame;
    BuildFrame(&frame);
    if (IsBallBehind(ball))
        return kNoRow;
    float parameter = 0.0f;
    int segment = 0;
    D3DXVECTOR3 point;
    if (!FindHitPoint(ball, &parameter, &segment, &point))
        return kNoRow;
    const int row = FindRow(frame, point, false);
    if (row < 0)
        return kNoRow;
    const int rowNumber = m_rows[static_cast<size_t>(row)].m_rowNumber;
    *out = rowNumber <= kMidSmash ? 1 : 0;
    // This is the row's number from the settings, unlike the index FindRow returns. The out flag
    // is 1 for rows 0 to 7, the ones within near and mid reach.
    return rowNumber;
}
