/*
 * Drives CScreenFade against a scripted engine that reports an 800 by 600 screen and keeps a copy
 * of each quad drawn. Tests start a fade, feed Update with milliseconds and read the opacities
 * back through TakeAlphas, so the drawn output shows how mode, duration and progress combine.
 * SetUp attaches the engine before a test can draw. The last test calls Render directly to check
 * the vertices and the order of engine calls.
 */
#include "client/Tennis/court/CScreenFade.h"
#include "tests/support/engine/ScriptedGuiEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using testing::_;
using testing::Invoke;

// Mirrors the vertex memory handed to DrawPrimitiveUP, so field order and size must match it: four
// floats and a colour, 20 bytes.
struct FadeVertex
{
    float x;
    float y;
    float z;
    float rhw;
    D3DCOLOR colour;
};

// Every quad the fade draws, as its four vertices.
class FadeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ON_CALL(engine.engine, GetScreenSize(_, _))
            .WillByDefault(Invoke(
                [](int* width, int* height)
                {
                    *width = 800;
                    *height = 600;
                    return 0;
                }));
        // As a default action this still runs when a test adds its own EXPECT_CALL without an
        // action, so quads is filled there too.
        ON_CALL(engine.engine, DrawPrimitiveUP(_, _, _, _))
            .WillByDefault(Invoke(
                [this](D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride)
                {
                    EXPECT_EQ(D3DPT_TRIANGLESTRIP, type);
                    EXPECT_EQ(2u, count);
                    EXPECT_EQ(sizeof(FadeVertex), stride);
                    const FadeVertex* vertices = static_cast<const FadeVertex*>(data);
                    // A strip of two triangles has four vertices. They are copied because the data
                    // pointer is only good during the call.
                    quads.push_back(std::vector<FadeVertex>(vertices, vertices + 4));
                    return static_cast<HRESULT>(D3D_OK);
                }));
        fade.SetEngine(&engine.engine);
    }

    // The alpha of each quad drawn so far, then forgets them.
    std::vector<int> TakeAlphas()
    {
        std::vector<int> alphas;
        for (const auto& quad : quads)
            alphas.push_back(static_cast<int>(quad[0].colour >> 24));
        quads.clear();
        return alphas;
    }

    ScriptedGuiEngine engine;
    CScreenFade fade;
    std::vector<std::vector<FadeVertex>> quads;
};

TEST_F(FadeTest, StartsInactiveWithASecondAndBlack)
{
    CScreenFade fresh;
    EXPECT_FALSE(fresh.IsActive());
    EXPECT_FLOAT_EQ(1.0f, fresh.GetDuration());
    EXPECT_FLOAT_EQ(0.0f, fresh.GetProgress());
    fresh.Update(500.0f);
    EXPECT_FALSE(fresh.IsActive());
}

TEST_F(FadeTest, FadeInDrawsFallingOpacitiesAndNothingOnceClear)
{
    EXPECT_EQ(CScreenFade::ModeIn, fade.Start(CScreenFade::ModeIn));
    // Opacity is what progress leaves: 255 * 0.75 = 191.25 is cut to 191, then come 127 and 63.
    // The fourth frame completes the second and draws no quad.
    for (int frame = 0; frame < 4; ++frame)
        fade.Update(250.0f);
    EXPECT_EQ((std::vector<int>{ 191, 127, 63 }), TakeAlphas());
    EXPECT_FALSE(fade.IsActive());
}

TEST_F(FadeTest, FadeOutEndsFullyCoveringAndThenDrawsNoMore)
{
    fade.Start(CScreenFade::ModeOut);
    for (int frame = 0; frame < 5; ++frame)
        fade.Update(250.0f);
    EXPECT_EQ((std::vector<int>{ 63, 127, 191, 255 }), TakeAlphas());
    EXPECT_FALSE(fade.IsActive());
}

TEST_F(FadeTest, OutThenInCoversAtTheMidpointAndClearsOverASecondDuration)
{
    // The duration is in seconds and counts for each direction, so 250 ms is half way: 127, then
    // 255 as the mode turns to ModeIn, then 127 again.
    fade.SetDuration(0.5f);
    fade.Start(CScreenFade::ModeOutIn);
    fade.Update(250.0f);
    fade.Update(250.0f);
    EXPECT_TRUE(fade.IsActive());
    EXPECT_EQ(CScreenFade::ModeIn, fade.GetMode());
    fade.Update(250.0f);
    fade.Update(250.0f);
    EXPECT_EQ((std::vector<int>{ 127, 255, 127 }), TakeAlphas());
    EXPECT_FALSE(fade.IsActive());
}

TEST_F(FadeTest, StopEndsTheFadeAtOnce)
{
    fade.Start(CScreenFade::ModeOut);
    fade.Update(100.0f);
    fade.Stop();
    EXPECT_FLOAT_EQ(0.0f, fade.GetProgress());
    quads.clear();
    fade.Update(100.0f);
    EXPECT_TRUE(quads.empty());
}

TEST_F(FadeTest, QuadCoversTheScreenInTheColourWithBlendingAroundIt)
{
    // Each channel is scaled by 255: 0.605 gives 154 (9A), 0.801 gives 204 (CC) and 0.594 gives
    // 151 (97).
    fade.SetColor(0.605f, 0.801f, 0.594f);
    {
        testing::InSequence order;
        EXPECT_CALL(engine.engine, BeginCustomState());
        EXPECT_CALL(engine.engine, SetAlphaBlendMode(true));
        EXPECT_CALL(engine.engine, DrawPrimitiveUP(_, _, _, _));
        EXPECT_CALL(engine.engine, SetAlphaBlendMode(false));
        EXPECT_CALL(engine.engine, EndCustomState());
    }
    // The catch-all has to come first: gMock tries the newest expectation first, so declared last
    // it would take the calls meant for the three below.
    EXPECT_CALL(engine.engine, SetRenderState(_, _)).Times(testing::AnyNumber());
    EXPECT_CALL(engine.engine, SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA));
    EXPECT_CALL(engine.engine, SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA));
    EXPECT_CALL(engine.engine, SetRenderState(D3DRS_ZENABLE, 0u));
    EXPECT_CALL(engine.engine, SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
    fade.Render(1.0f);
    ASSERT_EQ(1u, quads.size());
    const auto& quad = quads[0];
    // Direct3D 9 puts pixel centres on whole coordinates, so edges at -0.5 and 799.5 cover pixels
    // 0 to 799 exactly.
    EXPECT_FLOAT_EQ(-0.5f, quad[0].x);
    EXPECT_FLOAT_EQ(-0.5f, quad[0].y);
    EXPECT_FLOAT_EQ(799.5f, quad[3].x);
    EXPECT_FLOAT_EQ(599.5f, quad[3].y);
    EXPECT_FLOAT_EQ(799.5f, quad[1].x);
    EXPECT_FLOAT_EQ(599.5f, quad[2].y);
    for (const FadeVertex& vertex : quad)
    {
        EXPECT_EQ(0xFF9ACC97u, vertex.colour);
        EXPECT_FLOAT_EQ(1.0f, vertex.z);
        EXPECT_FLOAT_EQ(1.0f, vertex.rhw);
    }
}

}
