/*
 * Evaluates a point on a cubic curve and moves a point by one spring step; neither function keeps
 * state, so the caller supplies the previous anchor.
 */
#include "client/actors/CurveMath.h"

#include <cmath>

void CubicBezierPoint(D3DXVECTOR3* out, const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                      const D3DXVECTOR3& p3, float t)
{
    // The four weights add up to 1: t = 0.5 gives 0.125, 0.375, 0.375 and 0.125. t is not clamped.
    const float u = 1.0f - t;
    const float b0 = u * u * u;
    const float b1 = 3.0f * u * u * t;
    const float b2 = 3.0f * u * t * t;
    const float b3 = t * t * t;
    out->x = b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x;
    out->y = b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y;
    out->z = b0 * p0.z + b1 * p1.z + b2 * p2.z + b3 * p3.z;
}

D3DXVECTOR3 SpringStep(const D3DXVECTOR3& point, const D3DXVECTOR3& anchor, const D3DXVECTOR3& previousAnchor,
                       float seconds, float stiffness, float damping, float restLength)
{
    const D3DXVECTOR3 offset = point - anchor;
    const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    // Written as a negation so that a NaN length also returns here, before the divisions by
    // length.
    if (!(length >= 0.001f))
        return point;
    const D3DXVECTOR3 anchorMove = previousAnchor - anchor;
    const float along = (anchorMove.x * offset.x + anchorMove.y * offset.y + anchorMove.z * offset.z) / length;
    // Example with a still anchor: length 3, rest length 2, stiffness 10 and 0.1 seconds give a
    // step of -1, so the point ends 2 from its anchor.
    const float step = seconds * (seconds * along * damping + (restLength - length) * stiffness);
    return point + offset * (step / length);
}
