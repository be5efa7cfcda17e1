#include "client/Tennis/tables/CBallFlight.h"

#include "client/Tennis/tables/AIManager.h"
#include "client/Tennis/tables/CBallSetTable.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "client/actors/CurveMath.h"

#include <cmath>

namespace
{

// The speed factors of a shot type: g the first segment's end against its start, f and e a later
// segment's start and end against the previous segment's end.
struct SpeedFactors
{
    float g;
    float f;
    float e;
};

SpeedFactors FactorsFor(int shotType)
{
    switch (shotType)
    {
    case HitAct_Stroke:
        return { 0.665f, 0.435f, 0.38f };
    case HitAct_Slice:
        return { 0.67f, 0.435f, 0.38f };
    case HitAct_Lob:
        return { 0.7f, 0.5f, 0.4f };
    case HitAct_Smash:
        return { 0.81f, 0.54f, 0.49f };
    case HitAct_Volley:
        return { 0.715f, 0.485f, 0.415f };
    case HitAct_Serve:
        return { 0.73f, 0.52f, 0.45f };
    default:
        return { 0.65f, 0.45f, 0.35f };
    }
}

// A lob started slower than the minimum ends at this share of it, not at the lob's own g.
const float kLobMinimumEndShare = 0.65f;
const int kBounceSteps = 10;
const uint32_t kPathColour = 0xFFFFFFFF;
const uint32_t kPolygonColours[2] = { 0xFFFF0000, 0xFF00FFFF };

// Shorter paths have no length: a flat segment's sampled points differ only by rounding.
const float kNoLength = 0.001f;

// Stands in for a shot type the settings have no row for: the shot flies flat to its start.
const BallSetRow kZeroRow = {};

float Length(const D3DXVECTOR3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A vector of no length (or not a number) has no direction: zero, never NaN.
D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    const float length = Length(v);
    if (!(length > 0.0f) || !std::isfinite(length))
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return v / length;
}

}

CBallFlight::CBallFlight()
    : m_settings(nullptr), m_pathLines(), m_pathParams(), m_pathPointCounts(), m_pathLengths(), m_polygonLines(),
      m_travelled(), m_accels()
{
    for (D3DXVECTOR3(&curve)[4] : m_curves)
    {
        for (D3DXVECTOR3& point : curve)
            point = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
    for (Speeds& speeds : m_speeds)
        speeds = Speeds{ 10.0f, 10.0f, 10.0f };
}

void CBallFlight::SetBallSettings(const CBallSetTable* table)
{
    m_settings = table;
}

const BallSetRow& CBallFlight::RowFor(int shotType) const
{
    const BallSetRow* row = m_settings != nullptr ? m_settings->FindRowByType(shotType) : nullptr;
    return row != nullptr ? *row : kZeroRow;
}

void CBallFlight::BuildFlight(const CShotRecord& shot)
{
    m_segments[0] = shot;
    AIManager::GetInstance()->SendReport(33, &shot.m_shotType);
    AIManager::GetInstance()->SendReport(35, &shot.m_playerId);
    m_pathLengths[2] = 0.0f;
    int k = 0;
    for (int n = 0; n < 2; ++n)
    {
        m_pathLengths[n] = 0.0f;
        m_travelled[n] = 0.0f;
        m_pathPointCounts[n] = 0;
        if (n == 1)
            InheritSegment(1);
        BuildSegment(n, k);
        SamplePath(n);
        ++k;
    }
    for (int n = 0; n < 2; ++n)
    {
        ComputeSegmentSpeeds(n);
        ComputeAccel(n, m_pathLengths[n]);
    }
    AIManager::GetInstance()->SendReport(37, nullptr);
}

void CBallFlight::BuildNextBounce(int k)
{
    InheritSegment(2);
    // The next bounce derives from this one; segment 1 keeps its speeds, so every later bounce
    // starts and ends at the same speeds.
    m_segments[1] = m_segments[2];
    BuildSegment(2, k);
    m_travelled[2] = 0.0f;
    for (int point = 0; point < 4; ++point)
        m_curves[1][point] = m_curves[2][point];
    ComputeAccel(2, m_pathLengths[2]);
}

void CBallFlight::BuildSegment(int n, int k)
{
    n = Clamp(n);
    const BallSetRow& row = RowFor(m_segments[n].m_shotType);
    switch (m_segments[n].m_shotType)
    {
    case HitAct_Smash:
    case HitAct_GBreakShot:
        BuildSmashCurve(n, row);
        break;
    case HitAct_Att_Cobra:
        BuildCobraCurve(n, row);
        break;
    case HitAct_Att_Dragon:
        BuildDragonCurve(n, row);
        break;
    case HitAct_Att_Under:
        BuildUnderCurve(n, row);
        break;
    default:
        BuildStandardCurve(n, row);
        break;
    }
    DampCurve(n, k);
    if (n < 2)
    {
        const D3DXVECTOR3& landing = m_curves[n][3];
        AIManager::GetInstance()->SendReport(n == 0 ? 30 : 31, &landing);
    }
}

void CBallFlight::BuildCommon(int n, const BallSetRow& row, float* r, bool absoluteRelative)
{
    const CShotRecord& segment = m_segments[n];
    D3DXVECTOR3* points = m_curves[n];
    const int bound = n == 0 ? 0 : 1;
    const float distance = Length(segment.m_displacement);
    const D3DXVECTOR3 direction = Normalised(segment.m_displacement);
    points[0] = segment.m_start;
    points[3] = segment.m_start + segment.m_displacement;
    points[3].y = kRestHeight;
    // Mended: a divisor of 0 puts both inner points at the start instead of dividing by it.
    *r = row.m_divide[bound] != 0.0f ? distance / row.m_divide[bound] : 0.0f;
    // A split beyond float range would meet a zero direction as infinity times 0.
    if (!std::isfinite(*r))
        *r = 0.0f;
    points[1] = points[0] + direction * (*r * row.m_bridge0[bound]);
    points[2] = points[0] + direction * (*r * row.m_bridge1[bound]);
    float height = 0.0f;
    if (row.m_hitHeight[bound] != 0)
        height = segment.m_start.y;
    else if (row.m_absHeight[bound] > 0.0f)
        height = row.m_absHeight[bound];
    else if (n == 0)
        height = *r * row.m_height[0];
    else
    {
        const float previous = m_curves[n - 1][1].y;
        height = (absoluteRelative ? std::fabs(previous) : previous) * row.m_height[1];
    }
    points[1].y = height;
    points[2].y = height;
}

void CBallFlight::BuildStandardCurve(int n, const BallSetRow& row)
{
    float r = 0.0f;
    BuildCommon(n, row, &r, false);
    m_curves[n][1].x += m_segments[n].m_curve;
    m_curves[n][2].x += m_segments[n].m_curve;
}

void CBallFlight::BuildSmashCurve(int n, const BallSetRow& row)
{
    float r = 0.0f;
    BuildCommon(n, row, &r, false);
    if (n != 0)
        return;
    // From the racket straight down to the landing point, whatever the row's heights.
    D3DXVECTOR3* points = m_curves[0];
    const D3DXVECTOR3 direction = Normalised(points[3] - points[0]);
    points[1] = points[0] + direction * (r * row.m_bridge0[0]);
    points[2] = points[0] + direction * (r * row.m_bridge1[0]);
}

void CBallFlight::BuildCobraCurve(int n, const BallSetRow& row)
{
    float r = 0.0f;
    BuildCommon(n, row, &r, false);
    m_curves[n][1].x += m_segments[n].m_curve;
    m_curves[n][2].x -= m_segments[n].m_curve;
}

void CBallFlight::BuildDragonCurve(int n, const BallSetRow& row)
{
    float r = 0.0f;
    BuildCommon(n, row, &r, false);
    if (n == 0)
    {
        // Climbs to its absolute height and dives at its end.
        m_curves[0][1].y = row.m_absHeight[0];
        m_curves[0][2].y = -10.0f;
    }
    m_curves[n][1].x += m_segments[n].m_curve;
    m_curves[n][2].x -= m_segments[n].m_curve;
}

void CBallFlight::BuildUnderCurve(int n, const BallSetRow& row)
{
    float r = 0.0f;
    // Its first segment runs below the court, so later heights go by the previous height's size.
    BuildCommon(n, row, &r, n > 0);
    if (n == 0)
    {
        m_curves[0][1].y = row.m_absHeight[0];
        m_curves[0][2].y = 90.0f;
    }
    m_curves[n][1].x += m_segments[n].m_curve;
    m_curves[n][2].x -= m_segments[n].m_curve;
}

void CBallFlight::InheritSegment(int n)
{
    if (n < 1 || n > 2)
        return;
    m_segments[n] = m_segments[n - 1];
    m_segments[n].m_start = m_curves[n - 1][3];
    const float distance = ComputeSegmentSpeeds(n);
    float length = RowFor(m_segments[n].m_shotType).m_reduceDist * distance;
    // Bounces that grow (ReduceDist above 1) overflow at last: such a bounce keeps no length.
    if (!std::isfinite(length))
        length = 0.0f;
    m_segments[n].m_curve *= 0.3f;
    // The landing tangent on the ground, bent by the curve that remains.
    const D3DXVECTOR3* previous = m_curves[n - 1];
    const D3DXVECTOR3 tangent(previous[3].x - previous[2].x + m_segments[n].m_curve, 0.0f,
                              previous[3].z - previous[2].z);
    m_segments[n].m_displacement = Normalised(tangent) * length;
    if (n == 2)
        m_pathLengths[2] = length;
}

float CBallFlight::ComputeSegmentSpeeds(int n)
{
    n = Clamp(n);
    const CShotRecord& segment = m_segments[n];
    const float distance = Length(segment.m_displacement);
    const SpeedFactors factors = FactorsFor(segment.m_shotType);
    Speeds& speeds = m_speeds[n];
    if (n > 0)
    {
        const float previousEnd = m_speeds[n - 1].end;
        speeds = Speeds{ previousEnd * factors.f, previousEnd * factors.e, previousEnd * factors.f };
        return distance;
    }
    const float divide = m_settings != nullptr ? m_settings->m_distDivide : 0.0f;
    const float startFactor = m_settings != nullptr ? m_settings->m_startSpeed : 0.0f;
    const float startAdd = m_settings != nullptr ? m_settings->m_startAddSpeed : 0.0f;
    const float minimum = m_settings != nullptr ? m_settings->m_startMinSpeed : 0.0f;
    // Mended: a distance divisor of 0 adds no speed for the distance.
    const float forDistance = divide != 0.0f ? distance / divide * startFactor : 0.0f;
    float start = forDistance + (startAdd + segment.m_addedSpeed);
    float end = start * factors.g;
    if (segment.m_shotType == HitAct_Lob && minimum >= start)
    {
        start = minimum;
        end = minimum * kLobMinimumEndShare;
    }
    speeds = Speeds{ start, end, start };
    return distance;
}

void CBallFlight::ComputeAccel(int n, float length)
{
    const Speeds& speeds = m_speeds[n];
    // Mended: a path of length 0 is landed at once, without acceleration.
    const float accel =
        length >= kNoLength ? (speeds.end * speeds.end - speeds.start * speeds.start) / (2.0f * 0.1f * length) : 0.0f;
    m_accels[n] = std::isfinite(accel) ? accel : 0.0f;
}

void CBallFlight::DampCurve(int n, int k)
{
    if (k <= 0)
        return;
    D3DXVECTOR3* points = m_curves[Clamp(n)];
    const float scale = GetBounceHeightScale(k, kBounceSteps);
    points[1].y *= scale;
    points[2].y *= scale;
    // The ends always lie at the rest height, so they are held against it, not against 1.0:
    // an arc whose inner heights are down to the ground rolls.
    if (points[1].y <= 1.0f && points[2].y <= 1.0f && points[0].y <= kRestHeight && points[3].y <= kRestHeight)
    {
        for (int point = 0; point < 4; ++point)
            points[point].y = kRestHeight;
    }
}

void CBallFlight::SamplePath(int n)
{
    D3DXVECTOR3 points[kPathPoints];
    for (int j = 0; j < kPathPoints; ++j)
    {
        const float t = static_cast<float>(j) / kPathPieces;
        GetCurvePoint(&points[j], n, t);
        m_pathParams[n][j] = t;
    }
    float length = 0.0f;
    for (int piece = 0; piece < kPathPieces; ++piece)
    {
        const D3DXVECTOR3& a = points[piece];
        const D3DXVECTOR3& b = points[piece + 1];
        m_pathLines[n][2 * piece] = PathVertex{ a.x, a.y, a.z, kPathColour };
        m_pathLines[n][2 * piece + 1] = PathVertex{ b.x, b.y, b.z, kPathColour };
        length += Length(b - a);
    }
    m_pathPointCounts[n] = kPathPoints;
    m_pathLengths[n] = length;
    for (int side = 0; side < 3; ++side)
    {
        const D3DXVECTOR3& a = m_curves[n][side];
        const D3DXVECTOR3& b = m_curves[n][side + 1];
        m_polygonLines[n][2 * side] = PathVertex{ a.x, a.y, a.z, kPolygonColours[n] };
        m_polygonLines[n][2 * side + 1] = PathVertex{ b.x, b.y, b.z, kPolygonColours[n] };
    }
}

void CBallFlight::GetCurvePoint(D3DXVECTOR3* out, int n, float t) const
{
    const D3DXVECTOR3* points = m_curves[Clamp(n)];
    CubicBezierPoint(out, points[0], points[1], points[2], points[3], t);
}

bool CBallFlight::FindPiece(int n, float z, float directionZ, int firstPiece, int* piece) const
{
    const PathVertex* lines = m_pathLines[n];
    for (int index = firstPiece; index < kPathPieces; ++index)
    {
        const float a = lines[2 * index].z;
        const float b = lines[2 * index + 1].z;
        const bool crosses = directionZ >= 0.0f ? (a <= z && z <= b) : (a >= z && z >= b);
        if (crosses)
        {
            *piece = index;
            return true;
        }
    }
    return false;
}

bool CBallFlight::PointAtZ(float z, int n, float* t, D3DXVECTOR3* out) const
{
    int piece = 0;
    if (GetPathPointCount(n) != kPathPoints || !FindPiece(n, z, z, 0, &piece))
        return false;
    *t = m_pathParams[n][piece];
    GetCurvePoint(out, n, *t);
    return true;
}

bool CBallFlight::PointAtHeightFalling(float h, int n, float* t, D3DXVECTOR3* out) const
{
    if (GetPathPointCount(n) != kPathPoints)
        return false;
    const PathVertex* lines = m_pathLines[n];
    for (int piece = kPathPieces / 2; piece < kPathPieces; ++piece)
    {
        if (lines[2 * piece].y >= h && h >= lines[2 * piece + 1].y)
        {
            *t = m_pathParams[n][piece];
            GetCurvePoint(out, n, *t);
            return true;
        }
    }
    return false;
}

float CBallFlight::PathLengthToZ(int n, float ballZ, float z) const
{
    if (GetPathPointCount(n) != kPathPoints)
        return 0.0f;
    int first = 0;
    if (!FindPiece(n, ballZ, z, 0, &first))
    {
        if (n == 0)
            return 0.0f;
        first = 0;
    }
    const PathVertex* lines = m_pathLines[n];
    float length = 0.0f;
    for (int piece = first; piece < kPathPieces; ++piece)
    {
        const PathVertex& a = lines[2 * piece];
        const PathVertex& b = lines[2 * piece + 1];
        if (z >= 0.0f ? a.z >= z : a.z <= z)
            break;
        length += Length(D3DXVECTOR3(b.x - a.x, b.y - a.y, b.z - a.z));
    }
    return length;
}

float CBallFlight::AdvanceSegment(int n, float seconds)
{
    n = Clamp(n);
    const float speed = SpeedAfter(m_speeds[n].current, m_accels[n], seconds);
    m_speeds[n].current = speed;
    m_travelled[n] += StepDistance(speed, m_accels[n], seconds);
    return GetSegmentParameter(n);
}

float CBallFlight::GetSegmentParameter(int n) const
{
    n = Clamp(n);
    const float length = m_pathLengths[n];
    if (!(length >= kNoLength))
        return 1.0f;
    const float parameter = m_travelled[n] / length;
    if (!(parameter > 0.0f))
        return 0.0f;
    return parameter < 1.0f ? parameter : 1.0f;
}

float CBallFlight::SpeedAfter(float speed, float accel, float seconds)
{
    const float next = speed + accel * seconds;
    return next > kSpeedFloor ? next : kSpeedFloor;
}

float CBallFlight::StepDistance(float speed, float accel, float seconds)
{
    const float step = (speed * seconds + 0.5f * accel * seconds * seconds) * 10.0f;
    if (step > 0.0f)
        return step;
    // Only where the formula would not move the ball forward: at the floor a long frame's
    // acceleration term outweighs the speed (from 0.2 s at -20), and the ball would go back frame
    // after frame and never land. Every frame that moves it forward keeps the formula's step.
    return kSpeedFloor * seconds * 10.0f;
}

float CBallFlight::TimeToCover(float speed, float accel, float length)
{
    const float distance = 0.1f * length;
    if (!(distance > 0.0f) || !std::isfinite(distance))
        return 0.0f;
    if (!std::isfinite(speed))
        speed = kSpeedFloor;
    if (std::fabs(accel) < 0.001f || !std::isfinite(accel))
        return distance / (speed > kSpeedFloor ? speed : kSpeedFloor);
    if (speed <= kSpeedFloor)
    {
        // Held at the floor until the acceleration lifts the speed past it, or for good.
        if (accel < 0.0f)
            return distance / kSpeedFloor;
        const float heldTime = (kSpeedFloor - speed) / accel;
        const float heldDistance = kSpeedFloor * heldTime;
        if (distance <= heldDistance)
            return distance / kSpeedFloor;
        const float rest = distance - heldDistance;
        return heldTime + (std::sqrt(2.0f * accel * rest + kSpeedFloor * kSpeedFloor) - kSpeedFloor) / accel;
    }
    if (accel > 0.0f)
        return (std::sqrt(2.0f * accel * distance + speed * speed) - speed) / accel;
    // Slowing: the speed reaches the floor after floorDistance, and the rest is covered at the floor.
    const float floorDistance = (kSpeedFloor * kSpeedFloor - speed * speed) / (2.0f * accel);
    if (distance <= floorDistance)
        return (std::sqrt(2.0f * accel * distance + speed * speed) - speed) / accel;
    const float floorTime = (kSpeedFloor - speed) / accel;
    return floorTime + (distance - floorDistance) / kSpeedFloor;
}

float CBallFlight::GetBounceHeightScale(int k, int steps)
{
    if (steps <= 0)
        return 0.1f;
    const float scale = static_cast<float>(steps - k) / static_cast<float>(steps);
    return scale > 0.1f ? scale : 0.1f;
}
