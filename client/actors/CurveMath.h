#pragma once

#include <d3dx9math.h>

// The cubic Bezier point (1 - t)^3 p0 + 3 (1 - t)^2 t p1 + 3 (1 - t) t^2 p2 + t^3 p3, shared by
// the ball's flight paths and the map's fishing line.
void CubicBezierPoint(D3DXVECTOR3* out, const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                      const D3DXVECTOR3& p3, float t);

// One step of a damped spring pulling point towards anchor along their line: the spring's
// stretch against restLength, and the anchor's own move since previousAnchor along that line.
// A point within 0.001 of its anchor has no direction and stays.
D3DXVECTOR3 SpringStep(const D3DXVECTOR3& point, const D3DXVECTOR3& anchor, const D3DXVECTOR3& previousAnchor,
                       float seconds, float stiffness, float damping, float restLength);
