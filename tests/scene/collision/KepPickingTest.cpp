/*
 * Sets a camera on the scripted engine and checks the picking rays built from it, for a point on
 * the screen and for one in an area of given size. The transforms must be set first, as the ray
 * functions take no matrices.
 */
#include "tests/support/engine/ScriptedEngine.h"

#include <gtest/gtest.h>

namespace
{
void ExpectNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}
}

TEST(Picking, RaysLeaveTheCameraThroughTheScreenPoint)
{
    ScriptedEngine scripted;
    ASSERT_EQ(0, scripted.Create());
    IKepEngine* engine = scripted.engine;

    const D3DXVECTOR3 eye(1.0f, 2.0f, -5.0f);
    const D3DXVECTOR3 at(1.0f, 2.0f, 0.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2.0f, 1024.0f / 768.0f, 1.0f, 100.0f);
    engine->SetTransform(D3DTS_VIEW, &view);
    engine->SetTransform(D3DTS_PROJECTION, &projection);

    D3DXVECTOR3 direction;
    D3DXVECTOR3 origin;
    KepBuildPickingRay(&direction, &origin, 512.0f, 384.0f);
    ExpectNear(eye, origin);
    ExpectNear(D3DXVECTOR3(0.0f, 0.0f, 1.0f), direction);

    // The top-left corner of a 200x100 area, with the projection's own scale.
    KepBuildPickingRayScr(&direction, &origin, 0.0f, 0.0f, 200.0f, 100.0f);
    ExpectNear(eye, origin);
    // The direction is not normalised. The 90 degree field makes _22 1 and the 4:3 aspect makes
    // _11 0.75, giving (-1.333, 1, 1).
    ExpectNear(D3DXVECTOR3(-1.0f / projection._11, 1.0f / projection._22, 1.0f), direction);
}
