/*
 * Checks the geometry and device state of flat shapes drawn on the court by reading back what the
 * recording engine received. The world matrix carries the centre while the vertices stay around
 * the origin, so the tests check the two separately. Vertex data arrives as raw bytes for each
 * draw call and is turned back into vertices before it is compared.
 */
#include "client/Tennis/court/GroundDrawing.h"

#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Copies instead of casting the byte pointer, which avoids alignment and aliasing trouble. The
// division drops a tail shorter than one vertex.
std::vector<GroundVertex> Vertices(const std::vector<unsigned char>& bytes)
{
    std::vector<GroundVertex> vertices(bytes.size() / sizeof(GroundVertex));
    std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(GroundVertex));
    return vertices;
}

TEST(GroundDrawing, AQuadIsTwoTrianglesInItsOwnStatesAroundTheCentre)
{
    MatchTestBed bed;
    DrawGroundQuad(&bed.engine, D3DXVECTOR3(10, 0.5f, -4), 15.0f, 0xFFFFFFFF);
    // In Direct3D 9 terms: 256 is the world transform, and 338 = 2 + 16 + 64 + 256 is position,
    // normal, diffuse colour and one texture coordinate set. Lighting (137) and depth writes (14)
    // go off and culling (22) is set to none. The draw is a triangle list of 2 triangles with a
    // stride of 36 bytes.
    const MatchLog expected = {
        "BeginCustomState",       "SetTransform 256",    "SetFVF 338",
        "SetRenderState 137 0",   "SetRenderState 22 1", "SetRenderState 14 0",
        "DrawPrimitiveUP 4 2 36", "EndCustomState",
    };
    EXPECT_EQ(expected, bed.engine.log);
    EXPECT_FLOAT_EQ(10.0f, bed.engine.world._41);
    EXPECT_FLOAT_EQ(0.5f, bed.engine.world._42);
    EXPECT_FLOAT_EQ(-4.0f, bed.engine.world._43);

    ASSERT_EQ(1u, bed.engine.drawnVertices.size());
    const std::vector<GroundVertex> vertices = Vertices(bed.engine.drawnVertices[0]);
    ASSERT_EQ(6u, vertices.size());
    // Each row is x, z, u, v. A side of 15 gives corners at 7.5 either way, and v falls as z
    // rises.
    const float corners[6][4] = {
        { -7.5f, -7.5f, 0, 1 }, { -7.5f, 7.5f, 0, 0 }, { 7.5f, -7.5f, 1, 1 },
        { -7.5f, 7.5f, 0, 0 },  { 7.5f, 7.5f, 1, 0 },  { 7.5f, -7.5f, 1, 1 },
    };
    for (size_t index = 0; index < 6; ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_FLOAT_EQ(corners[index][0], vertices[index].x);
        EXPECT_FLOAT_EQ(0.0f, vertices[index].y);
        EXPECT_FLOAT_EQ(corners[index][1], vertices[index].z);
        EXPECT_FLOAT_EQ(1.0f, vertices[index].ny);
        EXPECT_FLOAT_EQ(corners[index][2], vertices[index].u);
        EXPECT_FLOAT_EQ(corners[index][3], vertices[index].v);
        EXPECT_EQ(0xFFFFFFFFu, vertices[index].colour);
    }
}

TEST(GroundDrawing, ARectangleTakesItsWidthAlongXAndItsLengthAlongZ)
{
    MatchTestBed bed;
    DrawGroundRect(&bed.engine, D3DXVECTOR3(0, 0, 0), 4.0f, 10.0f, 0x80FF0000);
    ASSERT_EQ(1u, bed.engine.drawnVertices.size());
    const std::vector<GroundVertex> vertices = Vertices(bed.engine.drawnVertices[0]);
    // Vertex 4 is the corner at +x and +z, so it shows both halves: 4 / 2 = 2 and 10 / 2 = 5.
    EXPECT_FLOAT_EQ(2.0f, vertices[4].x);
    EXPECT_FLOAT_EQ(5.0f, vertices[4].z);
    EXPECT_EQ(0x80FF0000u, vertices[4].colour);
}

}
