/*
 * Turns a screen point into a world-space ray by undoing the engine's current projection scale and
 * view transform. Both entry points share one helper and differ only in where the screen size
 * comes from.
 */
#include "engine/include/IKepEngine.h"
#include "engine/include/KepExports.h"

// Picking rays read the engine's current camera, so they live with the engine object.

namespace
{

void BuildPickingRay(D3DXVECTOR3* direction, D3DXVECTOR3* origin, float x, float y, float width, float height)
{
    IKepEngine* engine = GetKepEngine();
    D3DXMATRIX projection;
    D3DXMATRIX view;
    engine->GetTransform(D3DTS_PROJECTION, &projection);
    engine->GetTransform(D3DTS_VIEW, &view);
    D3DXMATRIX inverseView;
    D3DXMatrixInverse(&inverseView, nullptr, &view);

    // Maps the pixel to -1..1 and divides by the projection scale, giving a view-space point at
    // depth 1: x = 600 of width 800 gives 0.5 / _11. Screen y grows downwards, hence the minus
    // below.
    const float vx = (2.0f * x / width - 1.0f) / projection._11;
    const float vy = -(2.0f * y / height - 1.0f) / projection._22;
    // Rotates (vx, vy, 1) into world space; the direction is not normalised.
    direction->x = vx * inverseView._11 + vy * inverseView._21 + inverseView._31;
    direction->y = vx * inverseView._12 + vy * inverseView._22 + inverseView._32;
    direction->z = vx * inverseView._13 + vy * inverseView._23 + inverseView._33;
    origin->x = inverseView._41;
    origin->y = inverseView._42;
    origin->z = inverseView._43;
}

}

void KepBuildPickingRay(D3DXVECTOR3* direction, D3DXVECTOR3* origin, float x, float y)
{
    int width = 0;
    int height = 0;
    GetKepEngine()->GetScreenSize(&width, &height);
    BuildPickingRay(direction, origin, x, y, static_cast<float>(static_cast<unsigned>(width)),
                    static_cast<float>(static_cast<unsigned>(height)));
}

void KepBuildPickingRayScr(D3DXVECTOR3* direction, D3DXVECTOR3* origin, float x, float y, float screenWidth,
                           float screenHeight)
{
    BuildPickingRay(direction, origin, x, y, screenWidth, screenHeight);
}
