/*
 * Supplies the geometry helpers: rotation matrices from axis vectors, ray tests against triangles
 * and spheres, box corners and faces, and a ray with cached length and unit direction. Box faces
 * build on GetCorner, which reads CornerTable, while FaceTable says which four corners and which
 * normal make a face. Faces of neighbouring boxes are then compared through plane, position and
 * the parity of the face index, so the order of the two tables matters to all of it.
 */
#include "engine/include/KepExports.h"
#include "engine/include/KepGeometry.h"

#include <cmath>
#include <cstring>

namespace
{
// Compared with an undivided determinant, so its effect grows and shrinks with the edge lengths
// and the length of the ray's direction.
const float ParallelLimit = 0.0001f;
const float CoplanarTolerance = 0.001f;
const float WithinMargin = 0.5f;

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A zero vector stays zero rather than becoming NaN.
D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    const float length = std::sqrt(Dot(v, v));
    if (length == 0.0f)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return D3DXVECTOR3(v.x / length, v.y / length, v.z / length);
}

// Which corner of the box (0 = first, 1 = second) supplies x, y and z of corners 0-7.
const unsigned char CornerTable[8][3] = {
    { 1, 1, 1 }, { 0, 1, 1 }, { 0, 1, 0 }, { 1, 1, 0 }, { 1, 0, 1 }, { 0, 0, 1 }, { 0, 0, 0 }, { 1, 0, 0 },
};

struct FaceLayout
{
    float normal[3];
    int corners[4];
};

// Opposite faces sit in pairs, positive normal at the even index and negative at the odd one.
// IsSharedWith relies on this parity.
const FaceLayout FaceTable[6] = {
    { { 0, 1, 0 }, { 7, 6, 5, 4 } },  { { 0, -1, 0 }, { 0, 1, 2, 3 } }, { { 1, 0, 0 }, { 5, 6, 2, 1 } },
    { { -1, 0, 0 }, { 0, 3, 7, 4 } }, { { 0, 0, 1 }, { 7, 6, 2, 3 } },  { { 0, 0, -1 }, { 0, 1, 5, 4 } },
};
}

void KepMatrixRotByVector3(D3DXMATRIX* out, const D3DXVECTOR3* right, const D3DXVECTOR3* up, const D3DXVECTOR3* forward)
{
    D3DXMatrixIdentity(out);
    out->_11 = right->x;
    out->_12 = right->y;
    out->_13 = right->z;
    out->_21 = up->x;
    out->_22 = up->y;
    out->_23 = up->z;
    out->_31 = forward->x;
    out->_32 = forward->y;
    out->_33 = forward->z;
}

// For up (0,1,0) and forward (0,0,1) the cross product gives right (1,0,0). The inputs must be
// perpendicular unit vectors for the result to be a pure rotation, as nothing is normalised here.
void KepMatrixRotByVector2(D3DXMATRIX* out, const D3DXVECTOR3* up, const D3DXVECTOR3* forward)
{
    const D3DXVECTOR3 right = Cross(*up, *forward);
    KepMatrixRotByVector3(out, &right, up, forward);
}

void KepMatrixRotByVector1(D3DXMATRIX* out, const D3DXVECTOR3* forward)
{
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    const D3DXVECTOR3 right = Cross(up, *forward);
    KepMatrixRotByVector3(out, &right, &up, forward);
}

// Möller-Trumbore test that accepts both sides of the triangle. t counts in multiples of direction
// and may be negative, so a caller that wants hits ahead of the origin must check its sign. u and
// v are written before the rejections and still scaled by the determinant, so the outputs have
// meaning only when the result is true.
bool KepTriangleIntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& p0,
                             const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, float* t, float* u, float* v)
{
    const D3DXVECTOR3 edge1 = p1 - p0;
    const D3DXVECTOR3 edge2 = p2 - p0;
    const D3DXVECTOR3 pv = Cross(direction, edge2);
    float det = Dot(edge1, pv);
    D3DXVECTOR3 s;
    // A negative determinant means the ray meets the other side. Flipping s together with det
    // keeps one set of range checks: for the triangle (0,0,0), (1,0,0), (0,1,0) and a ray from
    // (0.25,0.25,-1) along (0,0,1), det goes from -1 to 1 and u = v = 0.25, t = 1.
    if (det > 0.0f)
    {
        s = origin - p0;
    }
    else
    {
        s = p0 - origin;
        det = -det;
    }
    if (det < ParallelLimit)
        return false;
    float uValue = Dot(s, pv);
    *u = uValue;
    if (uValue < 0.0f || uValue > det)
        return false;
    const D3DXVECTOR3 q = Cross(s, edge1);
    float vValue = Dot(direction, q);
    *v = vValue;
    if (vValue < 0.0f || uValue + vValue > det)
        return false;
    *t = Dot(edge2, q) / det;
    *u = uValue / det;
    *v = vValue / det;
    return true;
}

// Tests the point against three planes that stand on the edges at right angles to the triangle.
// Height above the triangle is therefore not checked, either winding works, and a point exactly on
// an edge counts as inside.
bool KepIsContainTri(const D3DXVECTOR3* triangle, const D3DXVECTOR3& point)
{
    const D3DXVECTOR3 normal = Normalised(Cross(triangle[1] - triangle[0], triangle[2] - triangle[0]));
    int positive = 0;
    int negative = 0;
    for (int index = 0; index < 3; ++index)
    {
        const D3DXVECTOR3& from = triangle[index];
        const D3DXVECTOR3 edge = triangle[(index + 1) % 3] - from;
        const D3DXVECTOR3 c = Cross(edge, normal);
        const float side = Dot(point, c) - Dot(from, c);
        if (side > 0.0f)
            ++positive;
        else if (side < 0.0f)
            ++negative;
    }
    return positive == 0 || negative == 0;
}

// The direction must have unit length, because tca is used as a distance. A centre 5 ahead with
// radius 1 gives 25 - 25 = 0 <= 1, a hit; an origin inside the sphere hits whichever way the ray
// points.
bool KepRaySphereIntersect(const D3DXVECTOR3* origin, const D3DXVECTOR3* direction, const D3DXVECTOR3* centre,
                           float radius)
{
    const D3DXVECTOR3 toCentre = *centre - *origin;
    const float tca = Dot(*direction, toCentre);
    const float distanceSquared = Dot(toCentre, toCentre);
    const float radiusSquared = radius * radius;
    if (tca < 0.0f && distanceSquared > radiusSquared)
        return false;
    return distanceSquared - tca * tca <= radiusSquared;
}

void KepRaySphereIntersect(const D3DXVECTOR3*, const D3DXVECTOR3*, const D3DXVECTOR3*, float, bool*, float*,
                           D3DXVECTOR3*)
{
}

void KepBoundingBox::GetCenter(D3DXVECTOR3* out) const
{
    *out = (m_max + m_min) * 0.5f;
}

void KepBoundingBox::GetDiagonal(D3DXVECTOR3* out) const
{
    *out = m_max - m_min;
}

void KepBoundingBox::GetCorner(D3DXVECTOR3* out, int index) const
{
    // Corner 0 is m_min and corner 6 is m_max; an index outside 0-7 leaves out unchanged.
    if (index < 0 || index > 7)
        return;
    const unsigned char* pick = CornerTable[index];
    out->x = pick[0] == 0 ? m_max.x : m_min.x;
    out->y = pick[1] == 0 ? m_max.y : m_min.y;
    out->z = pick[2] == 0 ? m_max.z : m_min.z;
}

void KepBoxFace::Build(const KepBoundingBox& box, unsigned face)
{
    if (face > 5)
        return;
    const FaceLayout& layout = FaceTable[face];
    m_normal = D3DXVECTOR3(layout.normal[0], layout.normal[1], layout.normal[2]);
    for (int k = 0; k < 4; ++k)
        box.GetCorner(&m_corners[k], layout.corners[k]);
    // Makes Dot(normal, p) + distance zero on the plane: a top face at y = 2 gets -2. The corners
    // must be filled first.
    m_planeDistance = -Dot(m_normal, m_corners[0]);
    m_extent = box.m_max.x - box.m_min.x;
    m_faceIndex = static_cast<int>(face);
}

bool KepBoxFace::IsCoplanar(const KepBoxFace& other) const
{
    for (const D3DXVECTOR3& corner : m_corners)
    {
        if (std::fabs(Dot(other.m_normal, corner) + other.m_planeDistance) > CoplanarTolerance)
            return false;
    }
    return true;
}

// Not symmetric: a small face lies within a large one, not the reverse. Each corner must be at or
// above some corner of the other face, and at or below some corner, on all three axes with the
// margin allowed.
bool KepBoxFace::LiesWithin(const KepBoxFace& other) const
{
    for (const D3DXVECTOR3& c : m_corners)
    {
        bool above = false;
        bool below = false;
        for (const D3DXVECTOR3& o : other.m_corners)
        {
            above = above || (c.x >= o.x - WithinMargin && c.y >= o.y - WithinMargin && c.z >= o.z - WithinMargin);
            below = below || (c.x <= o.x + WithinMargin && c.y <= o.y + WithinMargin && c.z <= o.z + WithinMargin);
        }
        if (!above || !below)
            return false;
    }
    return true;
}

bool KepBoxFace::IsSharedWith(const KepBoxFace& other) const
{
    if (m_faceIndex % 2 == other.m_faceIndex % 2)
        return false;
    return IsCoplanar(other) && LiesWithin(other);
}

float KepBoxFace::GetExtent() const
{
    return m_extent;
}

KepRay::KepRay()
    : m_origin(0.0f, 0.0f, 0.0f), m_direction(0.0f, 0.0f, 0.0f), m_unitDirection(0.0f, 0.0f, 0.0f), m_length(0.0f)
{
    ClearCache();
}

KepRay::KepRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction)
    : m_origin(origin), m_direction(direction), m_unitDirection(0.0f, 0.0f, 0.0f), m_length(0.0f)
{
    ClearCache();
}

// Both cached values derive from m_direction, so this must run after a change to it.
void KepRay::ClearCache()
{
    m_unitDirectionValid = false;
    m_lengthValid = false;
}

void KepRay::GetPoint(D3DXVECTOR3* out, float t) const
{
    *out = m_origin + m_direction * t;
}

const D3DXVECTOR3& KepRay::GetUnitDirection()
{
    if (!m_unitDirectionValid)
    {
        m_unitDirection = Normalised(m_direction);
        m_unitDirectionValid = true;
    }
    return m_unitDirection;
}

float KepRay::GetLength()
{
    if (!m_lengthValid)
    {
        m_length = std::sqrt(Dot(m_direction, m_direction));
        m_lengthValid = true;
    }
    return m_length;
}
