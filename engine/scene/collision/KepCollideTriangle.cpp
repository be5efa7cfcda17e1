/*
 * Supplies the vector arithmetic and the plane and triangle queries that sweeping rests on. A
 * KepCollideTriangle is filled either by Build, which computes normal and plane distance at once,
 * or by SetPlane, which marks both stale until a query asks for them. Distance, projection and ray
 * queries work after either call, while those on corners need Build. Points and directions must
 * share the space of the corners.
 */
#include "engine/scene/collision/KepCollideTriangle.h"

#include <cmath>

using namespace KepCollideMath;

float KepCollideMath::Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

D3DXVECTOR3 KepCollideMath::Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float KepCollideMath::Length(const D3DXVECTOR3& v)
{
    return std::sqrt(Dot(v, v));
}

// Just an exact zero length is caught, so a very short vector is still scaled up to unit length.
D3DXVECTOR3 KepCollideMath::Unit(const D3DXVECTOR3& v)
{
    const float length = Length(v);
    if (length == 0.0f)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return D3DXVECTOR3(v.x / length, v.y / length, v.z / length);
}

D3DXVECTOR3 KepCollideMath::Scale(const D3DXVECTOR3& v, const D3DXVECTOR3& factors)
{
    return D3DXVECTOR3(v.x * factors.x, v.y * factors.y, v.z * factors.z);
}

// Projects the point onto the segment and clamps to the ends. For a segment from x = 0 to x = 4, a
// point at x = 6 gives b with inside false. When both ends coincide the result is a, with inside
// true.
D3DXVECTOR3 KepCollideMath::ClosestPointOnSegment(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& point,
                                                  bool* inside)
{
    const D3DXVECTOR3 unit = Unit(b - a);
    const float t = Dot(unit, point - a);
    *inside = false;
    if (t < 0.0f)
        return a;
    if (t > Length(b - a))
        return b;
    *inside = true;
    return a + unit * t;
}

// Unlike the segment version this does not clamp, so the result may lie beyond a or b.
D3DXVECTOR3 KepCollideMath::ClosestPointOnLine(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& point)
{
    const D3DXVECTOR3 w = Unit(b - a);
    return a + w * Dot(w, point - a);
}

bool KepCollideMath::IntersectRayUnitSphere(const D3DXVECTOR3& centre, const D3DXVECTOR3& origin,
                                            const D3DXVECTOR3& direction, float* distance)
{
    const D3DXVECTOR3 toCentre = centre - origin;
    const float v = Dot(toCentre, Unit(direction));
    // v is the distance to the closest approach and q the squared half chord. With the centre 3
    // ahead and 0.6 aside, q is 0.64 and the distance 3 - 0.8 = 2.2. It turns negative when the
    // ray starts inside the sphere or past it.
    const float q = 1.0f - (Dot(toCentre, toCentre) - v * v);
    *distance = 0.0f;
    if (q < 0.0f)
        return false;
    *distance = v - std::sqrt(q);
    return true;
}

KepCollideTriangle::KepCollideTriangle()
    : m_unitNormal(0.0f, 0.0f, 0.0f), m_rawNormal(0.0f, 0.0f, 0.0f), m_planeOrigin(0.0f, 0.0f, 0.0f),
      m_planeDistance(0.0f), m_unitNormalValid(false), m_planeDistanceValid(false)
{
    for (D3DXVECTOR3& point : m_points)
        point = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

void KepCollideTriangle::Build(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2)
{
    m_points[0] = p0;
    m_points[1] = p1;
    m_points[2] = p2;
    // The corner order decides the facing: (0,0,0), (1,0,0), (0,1,0) faces +z. Reversing it would
    // make the one-sided sweep see the other side.
    m_rawNormal = Cross(p1 - p0, p2 - p0);
    m_planeOrigin = p0;
    m_unitNormal = Unit(m_rawNormal);
    m_planeDistance = -Dot(m_unitNormal, m_planeOrigin);
    m_unitNormalValid = true;
    m_planeDistanceValid = true;
}

// The normal may have any length. The corners are left alone, so IsPointInside,
// ClosestPointOnPerimeter and GetCentroid say nothing about this plane.
void KepCollideTriangle::SetPlane(const D3DXVECTOR3& origin, const D3DXVECTOR3& rawNormal)
{
    m_planeOrigin = origin;
    m_rawNormal = rawNormal;
    // Both flags must fall together, since the plane distance is derived from the unit normal.
    m_unitNormalValid = false;
    m_planeDistanceValid = false;
}

const D3DXVECTOR3& KepCollideTriangle::GetUnitNormal()
{
    if (!m_unitNormalValid)
    {
        m_unitNormal = Unit(m_rawNormal);
        m_unitNormalValid = true;
    }
    return m_unitNormal;
}

float KepCollideTriangle::GetPlaneDistance()
{
    if (!m_planeDistanceValid)
    {
        m_planeDistance = -Dot(GetUnitNormal(), m_planeOrigin);
        m_planeDistanceValid = true;
    }
    return m_planeDistance;
}

// Positive on the side the normal points to. A plane through (0, 5, 0) facing +y has plane
// distance -5, so a point at height 7 gives 2.
float KepCollideTriangle::SignedDistance(const D3DXVECTOR3& point)
{
    return Dot(GetUnitNormal(), point) + GetPlaneDistance();
}

D3DXVECTOR3 KepCollideTriangle::ProjectPoint(const D3DXVECTOR3& point)
{
    return point - GetUnitNormal() * SignedDistance(point);
}

// t is negative when the plane lies behind the origin and stays unwritten when the result is
// false. Directions that are merely close to parallel give a very large t.
bool KepCollideTriangle::IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& unitDirection, float* t)
{
    const D3DXVECTOR3& normal = GetUnitNormal();
    const float denominator = Dot(normal, unitDirection);
    if (denominator == 0.0f)
        return false;
    *t = -(GetPlaneDistance() + Dot(normal, origin)) / denominator;
    return true;
}

// Inside means the point is not on opposite sides of two edges, so either winding works and a
// point on an edge counts as inside. Height above the plane has no effect, because each side
// vector is at right angles to the normal.
bool KepCollideTriangle::IsPointInside(const D3DXVECTOR3& point)
{
    const D3DXVECTOR3& normal = GetUnitNormal();
    int positive = 0;
    int negative = 0;
    for (int index = 0; index < 3; ++index)
    {
        const D3DXVECTOR3& from = m_points[index];
        const D3DXVECTOR3 c = Cross(m_points[(index + 1) % 3] - from, normal);
        const float side = Dot(point, c) - Dot(from, c);
        if (side > 0.0f)
            ++positive;
        else if (side < 0.0f)
            ++negative;
    }
    return positive == 0 || negative == 0;
}

D3DXVECTOR3 KepCollideTriangle::ClosestPointOnPerimeter(const D3DXVECTOR3& point, bool* inside, D3DXVECTOR3* a,
                                                        D3DXVECTOR3* b) const
{
    // Edges in the order (p2, p0), (p0, p1), (p1, p2): edge i starts at corner i - 1.
    D3DXVECTOR3 best(0.0f, 0.0f, 0.0f);
    float bestDistance = 0.0f;
    int bestEdge = -1;
    bool bestInside = false;
    for (int edge = 0; edge < 3; ++edge)
    {
        bool edgeInside = false;
        const D3DXVECTOR3 candidate =
            ClosestPointOnSegment(m_points[(edge + 2) % 3], m_points[edge], point, &edgeInside);
        const float distance = Length(candidate - point);
        // On equal distances the earlier edge stays, as when two edges share the nearest corner.
        if (bestEdge >= 0 && distance >= bestDistance)
            continue;
        best = candidate;
        bestDistance = distance;
        bestEdge = edge;
        bestInside = edgeInside;
    }
    *inside = bestInside;
    if (bestInside)
    {
        *a = m_points[(bestEdge + 2) % 3];
        *b = m_points[bestEdge];
    }
    else
    {
        *a = m_points[(bestEdge + 2) % 3];
        *b = m_points[(bestEdge + 1) % 3];
    }
    return best;
}

D3DXVECTOR3 KepCollideTriangle::GetCentroid() const
{
    return (m_points[0] + m_points[1] + m_points[2]) / 3.0f;
}
