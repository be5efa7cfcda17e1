/*
 * Checks the exported matrix, triangle and sphere functions, then the box, face and ray records,
 * against values worked out by hand. The intersection tests run tables of cases and also look at
 * what a call leaves in its outputs. The records depend on call order: a KepBoxFace is filled by
 * Build before it is compared, and a KepRay needs ClearCache after its direction is changed.
 */
#include "engine/include/KepExports.h"
#include "engine/include/KepGeometry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
void ExpectRow(const D3DXMATRIX& m, int row, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(x, m.m[row][0]) << "row " << row;
    EXPECT_FLOAT_EQ(y, m.m[row][1]) << "row " << row;
    EXPECT_FLOAT_EQ(z, m.m[row][2]) << "row " << row;
    EXPECT_FLOAT_EQ(w, m.m[row][3]) << "row " << row;
}
}

TEST(MathExports, OrientationMatricesPutTheVectorsInRows)
{
    D3DXMATRIX out;
    const D3DXVECTOR3 forwardZ(0, 0, 1);
    KepMatrixRotByVector1(&out, &forwardZ);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Compares bytes, so a -0 in place of a 0 fails here although the two are equal as floats.
    EXPECT_EQ(0, memcmp(&identity, &out, sizeof(out)));

    const D3DXVECTOR3 forwardX(1, 0, 0);
    KepMatrixRotByVector1(&out, &forwardX);
    // Row 2 is the forward vector and row 1 the default up; row 0 is up x forward: (0,1,0) x
    // (1,0,0) = (0,0,-1).
    ExpectRow(out, 0, 0, 0, -1, 0);
    ExpectRow(out, 1, 0, 1, 0, 0);
    ExpectRow(out, 2, 1, 0, 0, 0);
    ExpectRow(out, 3, 0, 0, 0, 1);

    const D3DXVECTOR3 up(0, 2, 0);
    const D3DXVECTOR3 parallel(0, 3, 0);
    KepMatrixRotByVector2(&out, &up, &parallel);
    // The cross product of parallel vectors is zero, so row 0 is empty. Row 1 keeps its length of
    // 2, as nothing is normalised.
    ExpectRow(out, 0, 0, 0, 0, 0);
    ExpectRow(out, 1, 0, 2, 0, 0);

    const D3DXVECTOR3 right(2, 0, 0);
    KepMatrixRotByVector3(&out, &right, &up, &parallel);
    // With three vectors given, each is copied to its row as it is, even though up and forward are
    // parallel here.
    ExpectRow(out, 0, 2, 0, 0, 0);
    ExpectRow(out, 2, 0, 3, 0, 0);
}

TEST(MathExports, RayTriangleHitsEdgesVerticesAndTrianglesBehindButNothingParallel)
{
    const D3DXVECTOR3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    const D3DXVECTOR3 down(0, 0, 1);
    // On a hit, origin + t * direction equals p0 + u * (p1 - p0) + v * (p2 - p0). So t counts
    // lengths of direction, not units: from z = 2 along (0,0,-2) the plane is reached at t = 1.
    struct Case
    {
        D3DXVECTOR3 origin;
        D3DXVECTOR3 direction;
        bool hit;
        float t, u, v;
    };
    const Case cases[] = {
        { { 0.25f, 0.25f, -2 }, down, true, 2, 0.25f, 0.25f },
        { { 0, 0, -1 }, down, true, 1, 0, 0 },                        // a vertex
        { { 0.5f, 0.5f, -1 }, down, true, 1, 0.5f, 0.5f },            // the long edge, u + v = 1
        { { 0.25f, 0.25f, 2 }, { 0, 0, -2 }, true, 1, 0.25f, 0.25f }, // from the other side, unnormalised
        { { 0.6f, 0.6f, -1 }, down, false, 0, 0, 0 },
        { { 0.25f, 0.25f, 3 }, down, true, -3, 0.25f, 0.25f },        // behind the origin: a negative t
        { { 0.25f, 0.25f, -1 }, { 1, 0, 0 }, false, 0, 0, 0 },        // parallel
        { { 0.25f, 0.25f, -1 }, { 0, 0, 0.00009f }, false, 0, 0, 0 }, // det below the limit
    };
    for (const Case& test : cases)
    {
        // The -7 marks the outputs as unwritten; on a miss t must still hold it.
        float t = -7, u = -7, v = -7;
        const bool hit = KepTriangleIntersectRay(test.origin, test.direction, p0, p1, p2, &t, &u, &v);
        EXPECT_EQ(test.hit, hit) << test.origin.x << "," << test.origin.y << "," << test.origin.z;
        if (test.hit && hit)
        {
            EXPECT_NEAR(test.t, t, 1e-5f);
            EXPECT_NEAR(test.u, u, 1e-5f);
            EXPECT_NEAR(test.v, v, 1e-5f);
        }
        if (!hit)
        {
            EXPECT_EQ(-7, t);
        }
    }
    float t, u, v;
    // The three corners lie on one line, so the triangle has no area and is never hit, though the
    // ray crosses that line at x = 0.5.
    const D3DXVECTOR3 collinear(2, 0, 0);
    EXPECT_FALSE(KepTriangleIntersectRay(D3DXVECTOR3(0.5f, 0, -1), down, p0, p1, collinear, &t, &u, &v));
}

TEST(MathExports, PointInTriangleIsThePrismOverIt)
{
    // The triangle lies in the plane y = 0 and y is ignored. A point is inside when x and z are
    // not negative and x + z is at most 2, so (1.5, 1.5) with a sum of 3 is outside.
    const D3DXVECTOR3 triangle[3] = { { 0, 0, 0 }, { 2, 0, 0 }, { 0, 0, 2 } };
    struct Case
    {
        D3DXVECTOR3 point;
        bool inside;
    };
    const Case cases[] = {
        { { 0.5f, 0, 0.5f }, true },  { { 0.5f, 9, 0.5f }, true }, // above the plane
        { { 1, 0, 0 }, true },                                     // on an edge
        { { 2, 0, 0 }, true },                                     // a vertex
        { { 1.5f, 0, 1.5f }, false }, { { -0.1f, 0, 0.5f }, false },
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.inside, KepIsContainTri(triangle, test.point))
            << test.point.x << "," << test.point.y << "," << test.point.z;
}

TEST(MathExports, RaySphereFromOutsideInsideAndBehind)
{
    const D3DXVECTOR3 centre(0, 0, 10);
    struct Case
    {
        D3DXVECTOR3 origin;
        D3DXVECTOR3 direction;
        bool hit;
    };
    // The radius is 2. The second ray starts 1 from the centre, so it is inside; the last one
    // passes 3 from the centre and misses.
    const Case cases[] = {
        { { 0, 0, 0 }, { 0, 0, 1 }, true },   // from outside, in front
        { { 0, 0, 9 }, { 0, 1, 0 }, true },   // from inside, any way
        { { 0, 0, 20 }, { 0, 0, 1 }, false }, // the sphere is behind
        { { 0, 3, 0 }, { 0, 0, 1 }, false },  // passes beside it
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(test.hit, KepRaySphereIntersect(&test.origin, &test.direction, &centre, 2.0f));
        // The seven-argument form answers nothing, hit or not.
        bool hit = !test.hit;
        // hit starts as the wrong answer and the other two at -1, so a result written by the call
        // would show.
        float distance = -1;
        D3DXVECTOR3 point(-1, -1, -1);
        KepRaySphereIntersect(&test.origin, &test.direction, &centre, 2.0f, &hit, &distance, &point);
        EXPECT_EQ(!test.hit, hit);
        EXPECT_EQ(-1, distance);
        EXPECT_EQ(D3DXVECTOR3(-1, -1, -1), point);
    }
}

TEST(GeometryRecords, BoxCornersAndFaces)
{
    // The maximum corner comes first and the minimum second.
    KepBoundingBox box = { D3DXVECTOR3(2, 4, 6), D3DXVECTOR3(0, 1, 2) };
    D3DXVECTOR3 out;
    box.GetCenter(&out);
    EXPECT_EQ(D3DXVECTOR3(1, 2.5f, 4), out);
    box.GetDiagonal(&out);
    EXPECT_EQ(D3DXVECTOR3(2, 3, 4), out);
    box.GetCorner(&out, 0);
    EXPECT_EQ(D3DXVECTOR3(0, 1, 2), out);
    // Corner 2 mixes the two: x and z from the maximum, y from the minimum.
    box.GetCorner(&out, 2);
    EXPECT_EQ(D3DXVECTOR3(2, 1, 6), out);
    box.GetCorner(&out, 6);
    EXPECT_EQ(D3DXVECTOR3(2, 4, 6), out);

    KepBoxFace top;
    top.Build(box, 0);
    EXPECT_EQ(D3DXVECTOR3(0, 1, 0), top.m_normal);
    // The plane distance is minus the dot product of the normal and a point on the face, here -4
    // for y = 4.
    EXPECT_FLOAT_EQ(-4, top.m_planeDistance);
    EXPECT_FLOAT_EQ(2, top.GetExtent());
    KepBoxFace untouched = top;
    // Faces are numbered 0 to 5, so 6 must leave the record as it was.
    untouched.Build(box, 6);
    EXPECT_EQ(0, memcmp(&top, &untouched, sizeof(top)));

    // The bottom face of a box standing on this one is shared; the same top face is not.
    KepBoundingBox above = { D3DXVECTOR3(2, 7, 6), D3DXVECTOR3(0, 4, 2) };
    KepBoxFace bottom;
    bottom.Build(above, 1);
    EXPECT_TRUE(bottom.IsSharedWith(top));
    EXPECT_FALSE(top.IsSharedWith(top));
    KepBoundingBox wide = { D3DXVECTOR3(9, 7, 6), D3DXVECTOR3(0, 4, 2) };
    // The wider face lies in the same plane, y = 4, but reaches x = 9 where top ends at 2, so only
    // top lies within the other.
    bottom.Build(wide, 1);
    EXPECT_TRUE(bottom.IsCoplanar(top));
    EXPECT_FALSE(bottom.LiesWithin(top));
    EXPECT_TRUE(top.LiesWithin(bottom));
}

TEST(GeometryRecords, RayCachesAreComputedOnUse)
{
    KepRay ray(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 3, 4));
    EXPECT_FLOAT_EQ(5, ray.GetLength());
    EXPECT_EQ(D3DXVECTOR3(0, 0.6f, 0.8f), ray.GetUnitDirection());
    D3DXVECTOR3 point;
    ray.GetPoint(&point, 2);
    // GetPoint scales the direction as given, not the unit one: (1,0,0) + 2 * (0,3,4).
    EXPECT_EQ(D3DXVECTOR3(1, 6, 8), point);
    ray.m_direction = D3DXVECTOR3(0, 0, 2);
    // Writing m_direction does not touch the cached length, which would stay 5 without this call.
    ray.ClearCache();
    EXPECT_FLOAT_EQ(2, ray.GetLength());
    KepRay zero;
    // A ray without a direction must give finite numbers, not the NaN of 0 / 0.
    const D3DXVECTOR3& unit = zero.GetUnitDirection();
    EXPECT_TRUE(std::isfinite(unit.x) && std::isfinite(unit.y) && std::isfinite(unit.z));
}
