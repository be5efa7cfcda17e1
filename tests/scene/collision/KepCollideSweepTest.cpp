#include "tests/support/engine/CollisionWorld.h"

#include <string>

namespace
{
typedef D3DXVECTOR3 V;

struct SweepCase
{
    const char* name;
    void (*build)(TriangleSoup* soup);
    V radii;
    V start;
    V velocity;
    V expected;
};

const float Root2 = std::sqrt(2.0f);
const float Root3Quarters = std::sqrt(0.75f);
const float RootHalf = std::sqrt(0.5f);

void WallAtFiveFacingBack(TriangleSoup* soup)
{
    soup->Square(V(5, 0, 0), V(-1, 0, 0), 100);
}
void WallAtFiveFacingAway(TriangleSoup* soup)
{
    soup->Square(V(5, 0, 0), V(1, 0, 0), 100);
}
void Floor(TriangleSoup* soup)
{
    soup->Square(V(0, 0, 0), V(0, 1, 0), 100);
}
void FloorAndWall(TriangleSoup* soup)
{
    Floor(soup);
    WallAtFiveFacingBack(soup);
}
// Two walls meeting in a vertical crease at x = 5 that points away from the body.
void Wedge(TriangleSoup* soup)
{
    soup->Add(V(5, -100, 0), V(5, 100, 0), V(-95, -100, -100));
    soup->Add(V(5, -100, 0), V(-95, -100, 100), V(5, 100, 0));
}
// One wall square split along its diagonal y = z, so a hit on the diagonal touches both halves.
void SplitWall(TriangleSoup* soup)
{
    soup->Add(V(5, -10, -10), V(5, -10, 10), V(5, 10, 10));
    soup->Add(V(5, -10, -10), V(5, 10, 10), V(5, 10, -10));
}
// A wall whose one edge runs up the line x = 5, z = 0; it lies on the z > 0 side.
void WallEdge(TriangleSoup* soup)
{
    soup->Add(V(5, -100, 0), V(5, 0, 100), V(5, 100, 0));
}
// A wall triangle with a corner at (5, 0, 0), lying where y and z are positive.
void WallCorner(TriangleSoup* soup)
{
    soup->Add(V(5, 0, 0), V(5, 0, 10), V(5, 10, 0));
}

const SweepCase kSweepCases[] = {
    // The whole motion is projected onto the wall, not only what is left of it after the contact.
    { "SlidesAlongAWall", WallAtFiveFacingBack, V(1, 1, 1), V(0, 0, 0), V(10, 0, 10), V(4, 0, 14) },
    { "SlidesAlongAWallAsAnEllipsoid", WallAtFiveFacingBack, V(2, 1, 1), V(0, 0, 0), V(10, 0, 10), V(3, 0, 13) },
    { "FollowsTheCreaseOfFloorAndWall", FloorAndWall, V(1, 1, 1), V(4, 1, 0), V(10, -10, 10), V(4, 1, 10) },
    { "StaysAgainstACreaseItPushesInto", FloorAndWall, V(1, 1, 1), V(4, 1, 0), V(10, -10, 0), V(4, 1, 0) },
    { "WritesBackTheContactWhenTheSweepsRunOut", Wedge, V(1, 1, 1), V(0, 0, 0), V(10, 0, 0), V(5 - Root2, 0, 0) },
    { "PushesAnEmbeddedStartOutToDistanceOne", Floor, V(1, 1, 1), V(0, 0.5f, 0), V(0, -0.5f, 1), V(0, 1, 1) },
    { "PassesThroughTheBackFace", WallAtFiveFacingAway, V(1, 1, 1), V(0, 0, 0), V(10, 0, 0), V(10, 0, 0) },
    { "MovesParallelToAPlaneUnhindered", Floor, V(1, 1, 1), V(0, 3, 0), V(10, 0, 0), V(10, 3, 0) },
    { "ComesAwayFromAPlaneUnhindered", Floor, V(1, 1, 1), V(0, 1, 0), V(0, 5, 0), V(0, 6, 0) },
    // Both halves report the same plane: kept once, the body slides instead of sticking.
    { "KeepsADuplicatePlaneOnce", SplitWall, V(1, 1, 1), V(0, 0, 0), V(8, 4, 4), V(4, 6, 6) },
    { "SlidesRoundAnEdge", WallEdge, V(1, 1, 1), V(0, 0, -0.5f), V(10, 0, 0),
      V(5 - Root3Quarters + 2.5f, 0, -0.5f - 10 * Root3Quarters * 0.5f) },
    { "SlidesRoundACorner", WallCorner, V(1, 1, 1), V(0, -0.5f, -0.5f), V(10, 0, 0),
      V(5 - RootHalf + 5, -0.5f - 5 * RootHalf, -0.5f - 5 * RootHalf) },
};

struct SweepTest : CollisionWorldTest, ::testing::WithParamInterface<SweepCase>
{
};

TEST_P(SweepTest, ReachesTheExpectedCentre)
{
    const SweepCase& testCase = GetParam();
    TriangleSoup soup;
    testCase.build(&soup);
    ASSERT_EQ(0, world->AddTriangles(soup.positions, soup.indices));
    KepCollide* body = Body(testCase.radii, testCase.start);
    const V reached = MoveBy(body, testCase.start, testCase.velocity);
    EXPECT_VECTOR_NEAR(testCase.expected, reached, 1e-3f);
    EXPECT_VECTOR_NEAR(testCase.expected, body->m_centre, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Sweeps, SweepTest, ::testing::ValuesIn(kSweepCases),
                         [](const ::testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

TEST(CollideTriangle, FindsTheNearestPerimeterPointAndItsEdge)
{
    KepCollideTriangle triangle;
    triangle.Build(V(0, 0, 0), V(4, 0, 0), V(0, 0, 4));
    bool inside = false;
    V a, b;
    const V onEdge = triangle.ClosestPointOnPerimeter(V(2, 0, -1), &inside, &a, &b);
    EXPECT_TRUE(inside);
    EXPECT_VECTOR_NEAR(V(2, 0, 0), onEdge, 1e-6f);
    EXPECT_VECTOR_NEAR(V(0, 0, 0), a, 1e-6f);
    EXPECT_VECTOR_NEAR(V(4, 0, 0), b, 1e-6f);
    const V corner = triangle.ClosestPointOnPerimeter(V(6, 0, -1), &inside, &a, &b);
    EXPECT_FALSE(inside);
    EXPECT_VECTOR_NEAR(V(4, 0, 0), corner, 1e-6f);
}
}
