/*
 * Checks the four-vertex strip that CShotStreak builds, mostly by reading its vertices directly
 * instead of what is drawn. Vertices 0 and 2 form the edge fixed by Start, while 1 and 3 form the
 * edge that Update moves with the owner. Stop freezes that edge and begins a fade, which further
 * Update calls advance and a later Render finishes. The fixture attaches the engine and calls
 * Reset before each test.
 */
#include "client/Tennis/court/CShotStreak.h"
#include "tests/support/engine/ScriptedGuiEngine.h"

#include <gtest/gtest.h>

namespace
{

using testing::_;

class ShotStreakTest : public testing::Test
{
protected:
    void SetUp() override
    {
        streak.SetEngine(&engine.engine);
        streak.Reset();
    }

    void ExpectPosition(int vertex, float x, float y, float z)
    {
        const D3DXVECTOR3& position = streak.GetVertices()[vertex].position;
        EXPECT_FLOAT_EQ(x, position.x) << vertex;
        EXPECT_FLOAT_EQ(y, position.y) << vertex;
        EXPECT_FLOAT_EQ(z, position.z) << vertex;
    }

    ScriptedGuiEngine engine;
    CShotStreak streak;
};

TEST_F(ShotStreakTest, ResetGivesNormalsTextureCornersAndOpaqueWhite)
{
    // Across the strip, u is 0 on the start edge (0 and 2) and 1 on the moving edge (1 and 3), so
    // the texture runs along the streak.
    const float corners[4][2] = { { 0, 1 }, { 1, 1 }, { 0, 0 }, { 1, 0 } };
    for (int vertex = 0; vertex < 4; ++vertex)
    {
        const StreakVertex& v = streak.GetVertices()[vertex];
        EXPECT_EQ(D3DXVECTOR3(0.0f, 1.0f, 0.0f), v.normal);
        EXPECT_FLOAT_EQ(corners[vertex][0], v.u);
        EXPECT_FLOAT_EQ(corners[vertex][1], v.v);
        EXPECT_EQ(0xFFFFFFFFu, v.colour);
    }
}

TEST_F(ShotStreakTest, StartSpansTheStartEdgeAcrossTheDirectionAtHeightTwo)
{
    const D3DXVECTOR3 position(10.0f, 7.0f, 20.0f);
    const D3DXVECTOR3 direction(0.0f, 0.0f, 3.0f);
    // The side of length 3 times width 4 puts the start edge at x = 10 - 12 and 10 + 12. The other
    // edge lies one direction further, at z = 20 + 3, and the given height 7 gives way to 2.
    streak.Start(&position, &direction, 4.0f);
    // side = (-d.z, 0, d.x) = (-3, 0, 0), not normalised.
    ExpectPosition(0, -2.0f, 2.0f, 20.0f);
    ExpectPosition(2, 22.0f, 2.0f, 20.0f);
    ExpectPosition(1, -2.0f, 2.0f, 23.0f);
    ExpectPosition(3, 22.0f, 2.0f, 23.0f);
    for (int vertex = 0; vertex < 4; ++vertex)
        EXPECT_EQ(0xFF000000u, streak.GetVertices()[vertex].colour);
    EXPECT_TRUE(streak.IsActive());
}

TEST_F(ShotStreakTest, MovingEdgeFollowsTheOwnerUntilStopped)
{
    const D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 direction(1.0f, 0.0f, 0.0f);
    streak.Start(&position, &direction, 1.0f);
    const D3DXVECTOR3 owner(5.0f, 1.5f, 0.0f);
    streak.Update(16.0f, &owner);
    // The moving edge takes the owner's own height, 1.5, while the start edge stays at 2.
    ExpectPosition(1, 5.0f, 1.5f, 1.0f);
    ExpectPosition(3, 5.0f, 1.5f, -1.0f);
    ExpectPosition(0, 0.0f, 2.0f, 1.0f);
    streak.Stop();
    const D3DXVECTOR3 later(9.0f, 0.0f, 0.0f);
    // Zero elapsed time leaves the fade where it is, so only the owner's new position could move
    // the edge.
    streak.Update(0.0f, &later);
    ExpectPosition(1, 5.0f, 1.5f, 1.0f);
}

TEST_F(ShotStreakTest, StopOnAnInactiveStreakDoesNothing)
{
    streak.Stop();
    EXPECT_FALSE(streak.IsFading());
    EXPECT_FALSE(streak.IsActive());
    EXPECT_CALL(engine.engine, DrawPrimitiveUP(_, _, _, _)).Times(0);
    streak.Render(nullptr);
}

TEST_F(ShotStreakTest, StoppedStreakFadesOverTwoSecondsAndEndsAtTheNextDraw)
{
    const D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 direction(1.0f, 0.0f, 0.0f);
    streak.Start(&position, &direction, 4.0f);
    streak.Stop();
    // Half of the two seconds leaves 255 * 0.5 = 127.5, cut to 127 (7F), in the top byte.
    streak.Update(1000.0f, &position);
    EXPECT_EQ(0x7F000000u, streak.GetVertices()[0].colour);
    streak.Render(nullptr);
    EXPECT_TRUE(streak.IsActive());
    // The total is now 2500 ms, and the fade is held at 1. The streak stays active until Render
    // has drawn it once more at zero opacity.
    streak.Update(1500.0f, &position);
    EXPECT_FLOAT_EQ(1.0f, streak.GetFade());
    EXPECT_EQ(0x00000000u, streak.GetVertices()[3].colour);
    EXPECT_TRUE(streak.IsActive());
    EXPECT_CALL(engine.engine, SetFVF(338u));
    EXPECT_CALL(engine.engine, SetTransform(256, _));
    EXPECT_CALL(engine.engine, DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2u, _, 36u));
    streak.Render(nullptr);
    EXPECT_FALSE(streak.IsActive());
}

}
