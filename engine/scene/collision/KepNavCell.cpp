/*
 * Treats a navigation cell as a triangle seen from above: tests use x and z, and y returns in
 * Height alone. KepNavEdge tells on which side of an edge a point lies, KepNavSegment intersects a
 * motion with an edge, and KepNavCell combines both to find where a motion leaves the cell. The
 * corners must wind so that the face normal points to +y, because that puts the interior on side 2
 * of all three edges.
 */
#include "engine/scene/collision/KepNavCell.h"

#include <cmath>

namespace
{
const float PullBack = 0.9f;

bool Within(float value)
{
    return value >= 0.0f && value <= 1.0f;
}
}

KepNavEdge::KepNavEdge() : m_start(), m_end(), m_normal(), m_normalValid(false)
{
}

void KepNavEdge::Set(const D3DXVECTOR3& start, const D3DXVECTOR3& end)
{
    m_start[0] = start.x;
    m_start[1] = start.z;
    m_end[0] = end.x;
    m_end[1] = end.z;
    m_normalValid = false;
}

// Returns 2 on the side of the normal (dz, -dx), 1 on the other and 0 within the tolerance. An
// edge from (0, 0) to (1, 0) gives 2 at z = -3 and 1 at z = 3. An edge of no length has a zero
// normal and gives 0.
int KepNavEdge::Side(float x, float z, float tolerance)
{
    if (!m_normalValid)
    {
        float dx = m_end[0] - m_start[0];
        float dz = m_end[1] - m_start[1];
        const float length = std::sqrt(dx * dx + dz * dz);
        if (length > 0.0f)
        {
            dx /= length;
            dz /= length;
        }
        m_normal[0] = dz;
        m_normal[1] = -dx;
        m_normalValid = true;
    }
    const float along = m_normal[0] * (x - m_start[0]) + m_normal[1] * (z - m_start[1]);
    if (along > tolerance)
        return 2;
    if (along < -tolerance)
        return 1;
    return 0;
}

// u runs along the segment and w along the edge. Results: 2 both hit, 3 just the edge, 4 just the
// segment, 1 neither, 0 same line, 5 parallel; 0 and 5 leave point unwritten. The segment (0, 0)
// to (2, 0) meets the edge (1, -1) to (1, 1) at u = w = 0.5, giving 2 and the point (1, 0).
int KepNavSegment::IntersectEdge(const KepNavEdge& edge, float* point) const
{
    const float ex = edge.m_end[0] - edge.m_start[0];
    const float ez = edge.m_end[1] - edge.m_start[1];
    const float sx = m_end[0] - m_start[0];
    const float sz = m_end[1] - m_start[1];
    const float rx = m_start[0] - edge.m_start[0];
    const float rz = m_start[1] - edge.m_start[1];
    const float denominator = ez * sx - ex * sz;
    const float alongEdge = ex * rz - ez * rx;
    if (denominator == 0.0f)
        return alongEdge == 0.0f ? 0 : 5;
    const float u = alongEdge / denominator;
    const float w = (sx * rz - sz * rx) / denominator;
    point[0] = m_start[0] + sx * u;
    point[1] = m_start[1] + sz * u;
    if (Within(u) && Within(w))
        return 2;
    if (Within(w))
        return 3;
    if (Within(u))
        return 4;
    return 1;
}

KepNavCell::KepNavCell(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2)
{
    m_triangle.Build(p0, p1, p2);
    m_corners[0] = p0;
    m_corners[1] = p1;
    m_corners[2] = p2;
    m_centre = (p0 + p1 + p2) / 3.0f;
    for (int edge = 0; edge < 3; ++edge)
    {
        m_neighbours[edge] = nullptr;
        // Edge i starts at corner i, whereas in KepCollideTriangle::ClosestPointOnPerimeter it
        // ends there.
        m_edges[edge].Set(m_corners[edge], m_corners[(edge + 1) % 3]);
    }
}

// A point exactly on an edge counts as inside.
bool KepNavCell::Contains(float x, float z)
{
    for (KepNavEdge& edge : m_edges)
    {
        if (edge.Side(x, z, 0.0f) == 1)
            return false;
    }
    return true;
}

// Returns 1 when the end lies strictly inside, 2 when the segment leaves through an edge, and 0
// otherwise. With 2, neighbour may be null if nothing is linked there. point can be overwritten
// even when the result is 0.
int KepNavCell::ClassifySegment(const KepNavSegment& segment, KepNavCell** neighbour, int* edgeIndex, float* point)
{
    int inside = 0;
    for (int edge = 0; edge < 3; ++edge)
    {
        if (m_edges[edge].Side(segment.m_end[0], segment.m_end[1], 0.0f) == 2)
        {
            ++inside;
            continue;
        }
        // A segment that starts outside this edge cannot leave the cell through it.
        if (m_edges[edge].Side(segment.m_start[0], segment.m_start[1], 0.0f) == 1)
            continue;
        const int crossing = segment.IntersectEdge(m_edges[edge], point);
        if (crossing == 2 || crossing == 3)
        {
            *neighbour = m_neighbours[edge];
            *edgeIndex = edge;
            return 2;
        }
    }
    return inside == 3 ? 1 : 0;
}

// Returns true when the point was moved. One on an edge is moved too, since ClassifySegment counts
// it as leaving.
bool KepNavCell::ClampPoint(float* x, float* z)
{
    const KepNavSegment segment = { { m_centre.x, m_centre.z }, { *x, *z } };
    KepNavCell* neighbour = nullptr;
    int edge = 0;
    float crossing[2] = { 0.0f, 0.0f };
    const int result = ClassifySegment(segment, &neighbour, &edge, crossing);
    if (result == 1)
        return false;
    if (result == 2)
    {
        *x = m_centre.x + PullBack * (crossing[0] - m_centre.x);
        *z = m_centre.z + PullBack * (crossing[1] - m_centre.z);
        return true;
    }
    *x = m_centre.x;
    *z = m_centre.z;
    return true;
}

// Solves the plane equation for y. A vertical cell has no single height and gives 0.
float KepNavCell::Height(float x, float z)
{
    const D3DXVECTOR3& normal = m_triangle.GetUnitNormal();
    if (normal.y == 0.0f)
        return 0.0f;
    return -(normal.x * x + normal.z * z + m_triangle.GetPlaneDistance()) / normal.y;
}
