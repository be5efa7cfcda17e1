#pragma once

#include "engine/include/KepPlatform.h"

// A triangle, or a sliding plane through a point, with its unit normal and plane distance cached.
// A sliding plane fills only the raw normal and the plane origin; the rest follows on first use.
struct KepCollideTriangle
{
    D3DXVECTOR3 m_points[3];
    D3DXVECTOR3 m_unitNormal;
    D3DXVECTOR3 m_rawNormal;
    D3DXVECTOR3 m_planeOrigin;
    float m_planeDistance;
    bool m_unitNormalValid;
    bool m_planeDistanceValid;

    KepCollideTriangle();

    void Build(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2);
    void SetPlane(const D3DXVECTOR3& origin, const D3DXVECTOR3& rawNormal);

    const D3DXVECTOR3& GetUnitNormal();
    float GetPlaneDistance();
    float SignedDistance(const D3DXVECTOR3& point);
    D3DXVECTOR3 ProjectPoint(const D3DXVECTOR3& point);
    // False when the direction runs parallel to the plane.
    bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& unitDirection, float* t);
    bool IsPointInside(const D3DXVECTOR3& point);
    // inside: the point lies within an edge (a, b are its ends); otherwise a corner, with a and b
    // the corners before and after it.
    D3DXVECTOR3 ClosestPointOnPerimeter(const D3DXVECTOR3& point, bool* inside, D3DXVECTOR3* a, D3DXVECTOR3* b) const;
    D3DXVECTOR3 GetCentroid() const;
};

namespace KepCollideMath
{
float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
float Length(const D3DXVECTOR3& v);
// A zero vector stays zero.
D3DXVECTOR3 Unit(const D3DXVECTOR3& v);
D3DXVECTOR3 Scale(const D3DXVECTOR3& v, const D3DXVECTOR3& factors);
D3DXVECTOR3 ClosestPointOnSegment(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& point, bool* inside);
D3DXVECTOR3 ClosestPointOnLine(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& point);
// Distance along the ray's unit direction to the unit sphere around centre; false on a miss.
bool IntersectRayUnitSphere(const D3DXVECTOR3& centre, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                            float* distance);
}
