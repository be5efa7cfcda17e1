/*
 * Plans a player's hits: it keeps the hit rows scaled to the player's model, looks up the delay
 * before impact and steers where the shot is aimed. InitForPlayer must run first, since without
 * rows UpdateCharge does nothing. While the aim is active, UpdateCharge passes the steering input
 * to MoveAim for each arrive level, and a reversed direction starts the aim afresh through
 * ResetAim. ClampAim then holds the targets inside the zone across the net. Reset drops the
 * player, the rows and any queued call.
 */
#include "client/Tennis/shots/CHitPlanner.h"

#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/Tennis/CTennisPlayer.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/config/CClientContext.h"

#include <algorithm>
#include <cmath>

namespace
{
// Rows TcLow and TcStroke aim as deep as a lob.
bool IsTouchRow(int row)
{
    return row == 11 || row == 12;
}

// The aim's first jump without hit settings: (distance, added) for the stable and unbalanced
// levels.
const float kDefaultStableDist = 35.0f;
const float kDefaultStableAdd = 30.0f;
const float kDefaultHalfCourtZ = 40.0f;
// A player this far from the net or more jumps the aim by the added value only.
const float kCourtLength = 110.0f;

// One row of the delay table: the delay for arrival times under the limit, the limit itself
// excluded. Rows must stay in rising order because the first match wins.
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
    Reset();
}

bool CHitPlanner::InitForPlayer(CTennisPlayer* player)
{
    // Must come before the player is stored, since it clears m_player and the rows of the previous
    // one.
    Reset();
    m_player = player;
    m_playerId = player != nullptr ? player->GetId() : -1;
    m_hitPlaneOffset = 0.0f;
    const CHitSettings* hits = GetHitSettings();
    // A null player also ends here, because GetHitSettings returns null without one; the code
    // below can rely on a player. m_hasRows stays 0.
    if (hits == nullptr)
        return true;
    const float scale = player->GetModelScale();
    m_hasRows = 1;
    m_hitPlaneOffset = hits->m_hitZOffset * scale;
    for (const HitRow& row : hits->m_rows)
    {
        // Skipped rows make an index into m_rows differ from the row's number, so compare
        // m_rowNumber when a certain row is meant.
        if (row.m_defined == 0)
            continue;
        // Scaling is done on a copy, which leaves the shared settings unscaled for other players.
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
    // Court side 0 aims at negative z, and the other side at positive z.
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
    m_chosenRow = -1;
    m_hasRows = 0;
    m_rows.clear();
}

// Gives the delay in milliseconds for a ball arriving in the given seconds: 0.25 gives 30, exactly
// 0.2 also gives 30, and 1.7 up to kNeverArrives gives 900. Negative times and those from
// kNeverArrives on give 0.
int CHitPlanner::ScheduleHitDelay(float seconds)
{
    if (seconds < 0.0f || seconds >= kNeverArrives)
        return 0;
    for (const DelayStep& step : kDelaySteps)
    {
        if (seconds < step.below)
            return step.delayMs;
    }
    return 0;
}

void CHitPlanner::UpdateCharge(float elapsedMs, float sideways, float forward)
{
    if (m_aimActive == 0 || m_hasRows == 0)
        return;
    // A product is negative only when the input flips sign between two calls. Letting go first
    // stores 0, so left, nothing, right is no reversal.
    const bool reversed = sideways * m_lastSideways < 0.0f || forward * m_lastForward < 0.0f;
    if (m_aimNeedsReset == 0 && reversed)
        ResetAim();
    if (sideways != 0.0f || forward != 0.0f)
    {
        D3DXVECTOR3 direction(sideways, 0.0f, forward);
        // Gives diagonal steering the same speed as straight: input (1, 1) becomes about 0.71 on
        // each axis.
        D3DXVec3Normalize(&direction, &direction);
        // Court side 0 looks down the court the other way.
        if (m_player != nullptr && m_player->GetCourtSide() == 0)
            direction = -direction;
        // Levels must run upwards: the first jump is still pending at level 0 and is used up at
        // level 1.
        for (int level = 0; level < kArriveLevels; ++level)
            MoveAim(elapsedMs * 0.001f, level, direction);
    }
    m_lastSideways = sideways;
    m_lastForward = forward;
}

// Puts the targets of all levels back at the hit point's x and at a depth built from the settings,
// and arms the jump that MoveAim makes on the next steer. The depth is summed as a positive
// distance and negated at the end for a mirrored player, so the offsets work alike on both sides.
void CHitPlanner::ResetAim()
{
    m_aimActive = 1;
    m_aimNeedsReset = 1;
    m_lastSideways = 0.0f;
    m_lastForward = 0.0f;
    m_specialMove.aimX = m_hitPoint.x;
    const CHitSettings* hits = GetHitSettings();
    const TargetZone zone = GetTargetZone();
    // Either zone is 90 long, so the depth starts at 45 before the offsets.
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
        // Counts whole charge steps: with a step time of 0.5, an impact time of 0.6 is one step
        // and 1.2 is two. No step adds nothing, and two or more share the last offset.
        if (steps == 1)
            depth += hits->m_step2Offset;
        else if (steps != 0)
            depth += hits->m_step3Offset;
    }
    const float z = m_mirrored != 0 ? -depth : depth;
    for (AimTarget& target : m_aimTargets)
    {
        target.x = m_hitPoint.x;
        target.z = z;
    }
    ClampAim(0);
}

// Moves one level's target by its own speed, adds the jump if it is still pending, and clamps the
// result. The direction must already be normalised and turned to the player's court side.
void CHitPlanner::MoveAim(float seconds, int level, const D3DXVECTOR3& direction)
{
    level = ClampLevel(level);
    AimTarget& target = m_aimTargets[level];
    const float moved = m_arriveSpeeds[level] * seconds;
    target.x += direction.x * moved;
    target.z += direction.z * moved;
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
        // The jump shrinks with distance from the net. With the default 35 and 30 it is 65 at the
        // net, 47.5 at z 55 and 30 from z 110 on.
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
    // Keeps the level's size as a margin at both ends: size 10 in the zone 25 to 115 allows 35 to
    // 105. The lower bound is applied last and wins if the size leaves no room, a case std::clamp
    // does not allow.
    target.z = std::max(std::min(target.z, zone.maxZ - size), zone.minZ + size);
    if (m_clampX[level] != 0)
        target.x = std::clamp(target.x, zone.minX, zone.maxX);
}

// The zone lies on the far side of the net from the player, so its z range is negative when
// mirrored; doubles widens x from 45 to 60 each way.
CHitPlanner::TargetZone CHitPlanner::GetTargetZone() const
{
    TargetZone zone;
    const float halfWidth = g_clientContext.IsDoublesMatch() ? 60.0f : 45.0f;
    zone.minX = -halfWidth;
    zone.maxX = halfWidth;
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

// Clears the swing, movement and special-move states but leaves the player, rows, aim and
// m_scheduled alone. Queued calls are removed by Reset, not here.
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
    // Index 0 holds the left side's speed and index 1 the other.
    return m_rows[static_cast<size_t>(m_chosenRow)].m_moveSpeed[m_leftSide != 0 ? 0 : 1];
}

float CHitPlanner::GetMaxRowValue() const
{
    // Starting at 0 means that no rows, or only negative heights, give 0.
    float highest = 0.0f;
    for (const HitRow& row : m_rows)
        highest = std::max(highest, row.m_planeMax.y);
    return highest;
}

// Looked up anew on each call, from the player's present control type and model, while the rows
// and arrive values stay as InitForPlayer copied them. Callers must handle null.
const CHitSettings* CHitPlanner::GetHitSettings() const
{
    TennisGameMgr* match = TennisGameMgr::GetInstance();
    if (match == nullptr || m_player == nullptr)
        return nullptr;
    return match->GetHitData(m_player->GetControlType(), m_player->GetModel());
}
