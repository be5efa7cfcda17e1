/*
 * Checks the view volume used for culling: where its planes and corners lie, which spheres count
 * as visible, and what changes when only the view matrix is replaced. The tests share one fixture
 * whose volume is simple enough to work out by hand. Spheres are given in world space, while the
 * planes stay fixed relative to the camera, so turning the view changes the answer without
 * touching a plane.
 */
#include "client/camera/CFrustum.h"

#include <gtest/gtest.h>

namespace
{
const float kPi = 3.14159265358979f;

struct FrustumFixture
{
    FrustumFixture()
    {
        // With 90 degrees and aspect 1 the half-width of the volume equals the depth: at z = 50 it
        // reaches from -50 to 50 in x and y. The cases below rely on this.
        D3DXMatrixPerspectiveFovLH(&projection, kPi / 2.0f, 1.0f, 1.0f, 10000.0f);
        D3DXMatrixIdentity(&view);
        frustum.Build(&view, &projection);
    }
    D3DXMATRIX projection;
    D3DXMATRIX view;
    CFrustum frustum;
};
}

TEST(Frustum, SidePlaneNormalsPointOutOfTheVolume)
{
    FrustumFixture fixture;
    struct Case
    {
        int plane;
        D3DXVECTOR3 outward;
    };
    // A 90-degree square view: each side plane leans 45 degrees.
    const float half = std::sqrt(0.5f);
    // A positive plane value means outside. For the right plane x = z, the point (2, 0, 1) gives
    // (2 - 1) * half, which is above 0.
    const Case cases[] = {
        { CFrustum::kRight, D3DXVECTOR3(half, 0.0f, -half) }, { CFrustum::kLeft, D3DXVECTOR3(-half, 0.0f, -half) },
        { CFrustum::kTop, D3DXVECTOR3(0.0f, half, -half) },   { CFrustum::kBottom, D3DXVECTOR3(0.0f, -half, -half) },
        { CFrustum::kNear, D3DXVECTOR3(0.0f, 0.0f, -1.0f) },  { CFrustum::kFar, D3DXVECTOR3(0.0f, 0.0f, 1.0f) },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.plane);
        const D3DXPLANE& plane = fixture.frustum.GetPlane(test.plane);
        EXPECT_NEAR(test.outward.x, plane.a, 1e-3f);
        EXPECT_NEAR(test.outward.y, plane.b, 1e-3f);
        EXPECT_NEAR(test.outward.z, plane.c, 1e-3f);
    }
    EXPECT_NEAR(1.0f, fixture.frustum.GetCorner(0).z, 1e-3f);
    // The tolerance grows with the distance: 5 units here is 0.05 percent of the far depth.
    EXPECT_NEAR(10000.0f, fixture.frustum.GetCorner(4).z, 5.0f);
}

TEST(Frustum, SphereVisibility)
{
    FrustumFixture fixture;
    struct Case
    {
        const char* name;
        D3DXVECTOR3 centre;
        float radius;
        float farLimit;
        bool visible;
    };
    // A far limit of 0 selects the default of 3000, measured to the nearest point of the sphere:
    // 3010 - 10 = 3000 is still seen, 3011 - 10 = 3001 is not. The eye itself counts as visible
    // even at radius 0, although it lies 1 unit short of the near plane. In the last case the
    // centre is (60 - 50) * 0.707 = 7.07 outside the right plane, less than its radius of 10.
    const Case cases[] = {
        { "on the eye, radius 0", D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.0f, 0.0f, true },
        { "on the eye, radius 5", D3DXVECTOR3(0.0f, 0.0f, 0.0f), 5.0f, 100.0f, true },
        { "ahead", D3DXVECTOR3(0.0f, 0.0f, 50.0f), 1.0f, 0.0f, true },
        { "3000 beyond its radius", D3DXVECTOR3(0.0f, 0.0f, 3010.0f), 10.0f, 0.0f, true },
        { "3001 beyond its radius", D3DXVECTOR3(0.0f, 0.0f, 3011.0f), 10.0f, 0.0f, false },
        { "beyond a given limit", D3DXVECTOR3(0.0f, 0.0f, 200.0f), 10.0f, 150.0f, false },
        { "within a given limit over 3000", D3DXVECTOR3(0.0f, 0.0f, 5000.0f), 10.0f, 6000.0f, true },
        { "behind the eye", D3DXVECTOR3(0.0f, 0.0f, -50.0f), 1.0f, 0.0f, false },
        { "far right", D3DXVECTOR3(100.0f, 0.0f, 50.0f), 1.0f, 0.0f, false },
        { "far left", D3DXVECTOR3(-100.0f, 0.0f, 50.0f), 1.0f, 0.0f, false },
        { "far above", D3DXVECTOR3(0.0f, 100.0f, 50.0f), 1.0f, 0.0f, false },
        { "far below", D3DXVECTOR3(0.0f, -100.0f, 50.0f), 1.0f, 0.0f, false },
        { "right but overlapping", D3DXVECTOR3(60.0f, 0.0f, 50.0f), 10.0f, 0.0f, true },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.visible, fixture.frustum.IsSphereVisible(&test.centre, test.radius, test.farLimit));
    }
}

TEST(Frustum, ViewMatrixMovesTheTestButNotThePlanes)
{
    FrustumFixture fixture;
    D3DXVECTOR3 centre(0.0f, 0.0f, 50.0f);
    ASSERT_TRUE(fixture.frustum.IsSphereVisible(&centre, 1.0f, 0.0f));

    // Turning the camera round puts the sphere behind it.
    D3DXMATRIX turned;
    // Half a turn about y takes the sphere from z = 50 to z = -50 in view space.
    D3DXMatrixRotationY(&turned, 3.14159265f);
    D3DXPLANE rightBefore = fixture.frustum.GetPlane(CFrustum::kRight);
    fixture.frustum.SetViewMatrix(&turned);
    EXPECT_FALSE(fixture.frustum.IsSphereVisible(&centre, 1.0f, 0.0f));
    EXPECT_EQ(rightBefore.a, fixture.frustum.GetPlane(CFrustum::kRight).a);

    // A build without projection only resets the corners.
    fixture.frustum.Build(&fixture.view, nullptr);
    EXPECT_EQ(0.0f, fixture.frustum.GetCorner(0).z);
    // fixture.view is the identity, under which this sphere was visible at the start. That it
    // stays hidden shows the turned view is still in force after the build without a projection.
    EXPECT_FALSE(fixture.frustum.IsSphereVisible(&centre, 1.0f, 0.0f));
    EXPECT_EQ(CFrustum::GetInstance(), CFrustum::GetInstance());
}
