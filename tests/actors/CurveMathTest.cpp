/*
 * Checks the cubic Bezier point and the spring step against values worked out by hand. Components
 * are compared to within 1e-5, since float arithmetic need not hit the decimals exactly.
 */
#include "client/actors/CurveMath.h"

#include <gtest/gtest.h>

namespace
{

void ExpectNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, const char* why)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << why;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << why;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << why;
}

}

TEST(CurveMath, CubicBezierPointMatchesHandValues)
{
    // Only p3 has a z, so z shows the last weight alone: 2 x 1/8 = 0.25 at 0.5, and 2 x 1/64 =
    // 0.03125 at 0.25.
    const D3DXVECTOR3 p0(0, 0, 0), p1(0, 8, 0), p2(8, 8, 0), p3(8, 0, 2);
    struct Case
    {
        float t;
        D3DXVECTOR3 point;
    };
    // Bernstein weights at 0.25: 27/64, 27/64, 9/64, 1/64; at 0.5: 1/8, 3/8, 3/8, 1/8.
    const Case cases[] = {
        { 0.0f, p0 },
        { 1.0f, p3 },
        { 0.5f, D3DXVECTOR3(4.0f, 6.0f, 0.25f) },
        { 0.25f, D3DXVECTOR3(1.25f, 4.5f, 0.03125f) },
    };
    for (const Case& c : cases)
    {
        D3DXVECTOR3 point;
        CubicBezierPoint(&point, p0, p1, p2, p3, c.t);
        ExpectNear(c.point, point, "t");
    }
}

TEST(CurveMath, SpringStepPullsAlongTheLineAndKeepsAPointOnItsAnchor)
{
    const D3DXVECTOR3 origin(0, 0, 0);
    const D3DXVECTOR3 point(3, 4, 0);
    // |d| = 5, rest 1, stiffness 2, half a second: 0.5 x (1 - 5) x 2 = -4 along (0.6, 0.8, 0).
    ExpectNear(D3DXVECTOR3(0.6f, 0.8f, 0.0f), SpringStep(point, origin, origin, 0.5f, 2.0f, 1.0f, 1.0f), "stretched");
    // The anchor came from (5, 0, 0): (5, 0, 0) . (3, 4, 0) / 5 = 3, x 0.5 x damping 1 = 1.5; 0.5 x (1.5 - 8) = -3.25.
    ExpectNear(D3DXVECTOR3(1.05f, 1.4f, 0.0f), SpringStep(point, origin, D3DXVECTOR3(5, 0, 0), 0.5f, 2.0f, 1.0f, 1.0f),
               "anchor moved");
    // At its rest length, with a still anchor, the point stays.
    ExpectNear(point, SpringStep(point, origin, origin, 0.5f, 2.0f, 1.0f, 5.0f), "at rest");
    // The point is 0.0005 from its anchor, inside the 0.001 limit, so it comes back unchanged,
    // even though the anchor moved from (9, 9, 9) and the rest length is 0.01.
    const D3DXVECTOR3 close(0.0005f, 0.0f, 0.0f);
    ExpectNear(close, SpringStep(close, origin, D3DXVECTOR3(9, 9, 9), 1.0f, 3.0f, 0.5f, 0.01f), "within 0.001");
}
