/*
 * Covers the glow filter from its kernel of taps, through the limits on fade and blend, to the
 * targets and quads made by Setup and the draws issued by Render. The filter is a single shared
 * object, so each test shuts it down at the end to keep its state from the next. Tests that need
 * render targets go through CreateWithRenderToSurface first, then Setup and, where drawing
 * matters, Render. What happened is read from the scripted device's textures, buffers, constants
 * and calls.
 */
#include "engine/scene/KepGlowFilter.h"
#include "engine/include/KepExports.h"
#include "tests/support/engine/ScriptedEngine.h"
#include "tests/support/handdown/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
struct GlowFilterTest : ::testing::Test
{
    ScriptedEngine scripted;
    KepGlowFilter* glow = KepGlowFilter::GetInstance();

    // A renderer that offers render-to-surface, on a device with textures and shaders.
    void CreateWithRenderToSurface()
    {
        // Both switches are set ahead of Create, so the renderer and its device already have them
        // when the engine starts.
        scripted.renderToSurfaceSupported = true;
        scripted.Device().modelTextures = true;
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_EQ(0, scripted.Create());
        scripted.Device().ClearCalls();
    }

    // Runs before the members are destroyed, so the filter lets go of its resources while the
    // device still exists.
    void TearDown() override { glow->Shutdown(); }
};
}

TEST(KepGlowKernel, PlacesEightTapsAroundTheBiasedCentre)
{
    KepGlowFilter* glow = KepGlowFilter::GetInstance();
    // There is no fixture here, so this guard shuts the filter down, also when an ASSERT ends the
    // test early.
    ScopedReset shutDown([glow] { glow->Shutdown(); });
    glow->SetPreset(1);
    glow->BuildKernel();
    const auto& kernel = glow->GetKernel();
    ASSERT_EQ(8u, kernel.size());
    // The whole steps from -4 to 3, each moved by 0.4: -4 becomes -3.6 and 0 becomes 0.4. The taps
    // are therefore not symmetrical about zero.
    const float positions[8] = { -3.6f, -2.6f, -1.6f, -0.6f, 0.4f, 1.4f, 2.4f, 3.4f };
    for (size_t tap = 0; tap < 8; ++tap)
    {
        EXPECT_NEAR(positions[tap], kernel[tap].m_offset, 1e-5f) << tap;
        EXPECT_GT(kernel[tap].m_weight, 0.0f) << tap;
    }
    // The heaviest tap has to be the one nearest the centre, at 0.4 and not at -0.6.
    const auto largest = std::max_element(
        kernel.begin(), kernel.end(), [](const KepGlowTap& a, const KepGlowTap& b) { return a.m_weight < b.m_weight; });
    EXPECT_NEAR(0.4f, largest->m_offset, 1e-5f);
}

TEST_F(GlowFilterTest, ThisRendererHasNoRenderToSurfaceSoCaptureStaysOffWithoutATrace)
{
    ASSERT_EQ(0, scripted.Create());
    // KepGetTraceMsgA returns the latest trace, so any message from the calls below would replace
    // this marker.
    KepTraceA("marker\n");
    EXPECT_EQ(1, scripted.engine->SetGlowCapture(true));
    EXPECT_FALSE(scripted.engine->IsGlowCapturing());
    EXPECT_FALSE(scripted.render->IsRenderToSurface());
    EXPECT_STREQ("marker\n", KepGetTraceMsgA());
    // Switching off succeeds even though capture never started.
    EXPECT_EQ(0, scripted.engine->SetGlowCapture(false));
    // Neither call needs the filter to be set up; the blend factor is stored all the same.
    EXPECT_EQ(0, scripted.engine->AdjustGlow(0.1f, 0.0f));
    EXPECT_EQ(0, scripted.engine->SetGlowFactor(0.5f));
    EXPECT_FLOAT_EQ(0.5f, glow->GetBlendFactor());
}

TEST_F(GlowFilterTest, FadeAndBlendFactorStayWithinZeroAndOne)
{
    CreateWithRenderToSurface();
    struct Case
    {
        float fadeDelta;
        float fade;
        D3DCOLOR colour;
    };
    // Each from the set-up's 0.7.
    const Case cases[] = {
        { 1.0f, 1.0f, 0xFFFFFFFF }, { -2.0f, 0.0f, 0x00000000 }, { -0.2f, 0.5f, 0x7F7F7F7F }, { 0.0f, 0.7f, 0xB2B2B2B2 }
    };
    for (const Case& c : cases)
    {
        // Sets the level back to 0.7; without it the changes of the cases would add up.
        ASSERT_EQ(0, glow->Setup(scripted.render));
        glow->AdjustFade(c.fadeDelta);
        EXPECT_FLOAT_EQ(c.fade, glow->GetFadeLevel()) << c.fadeDelta;
        EXPECT_EQ(c.colour, glow->GetFadeColour()) << c.fadeDelta;
    }

    const float weight = glow->GetWeightFactor();
    // Unlike fade and blend factor, the weight factor has no lower limit here: 1.6 goes down to
    // -3.4.
    EXPECT_EQ(0, glow->AdjustGlow(-5.0f, 0.0f));
    EXPECT_FLOAT_EQ(weight - 5.0f, glow->GetWeightFactor());

    for (float factor : { 1.5f, -0.5f, 0.3f })
    {
        EXPECT_EQ(0, glow->SetBlendFactor(factor));
        EXPECT_FLOAT_EQ(std::min(1.0f, std::max(0.0f, factor)), glow->GetBlendFactor());
    }
}

TEST_F(GlowFilterTest, SetupMakesTargetsAndQuadsOnARendererWithRenderToSurface)
{
    CreateWithRenderToSurface();
    ASSERT_EQ(0, glow->Setup(scripted.render));
    EXPECT_TRUE(glow->IsActive());
    EXPECT_EQ(256u, glow->GetTargetSize());
    EXPECT_FLOAT_EQ(1.6f, glow->GetWeightFactor());

    size_t targets = 0;
    for (const auto& texture : scripted.Device().Textures())
    {
        D3DSURFACE_DESC level;
        texture->GetLevelDesc(0, &level);
        // The device holds other textures too, so only those with every property of a glow target
        // are counted. Direct3D 9 allows render targets in the default pool only.
        targets += level.Width == 256 && level.Height == 256 && level.Usage == D3DUSAGE_RENDERTARGET &&
                   texture->Pool() == D3DPOOL_DEFAULT;
    }
    EXPECT_EQ(2u, targets);

    // Blur quad, target-sized quad, and the composite quad over the 1024x768 back buffer.
    const auto& buffers = scripted.Device().VertexBuffers();
    // The engine may own buffers of its own, hence at least three. The composite quad is the last
    // one made.
    ASSERT_GE(buffers.size(), 3u);
    const auto& composite = buffers.back();
    EXPECT_EQ(0x104u, composite->DescriptionOf().FVF);
    // Six floats for each corner, 24 bytes, with x and y in front.
    float corners[4][6];
    memcpy(corners, composite->Bytes().data(), sizeof(corners));
    // The largest value over all corners gives the extent whatever order they are in.
    EXPECT_FLOAT_EQ(1024.0f, std::max({ corners[0][0], corners[1][0], corners[2][0], corners[3][0] }));
    EXPECT_FLOAT_EQ(768.0f, std::max({ corners[0][1], corners[1][1], corners[2][1], corners[3][1] }));
    // Strip order: the diagonal runs from the second corner to the third.
    EXPECT_FLOAT_EQ(corners[1][0], 1024.0f - corners[2][0]);

    glow->Shutdown();
    EXPECT_FALSE(glow->IsActive());
    EXPECT_TRUE(glow->GetKernel().empty());
}

TEST_F(GlowFilterTest, SetupFailsInactiveWhenTheTargetsCannotBeMade)
{
    CreateWithRenderToSurface();
    // Answered only after the engine has started, so it is the filter's own textures that fail.
    scripted.Device().Answer("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_NE(0, glow->Setup(scripted.render));
    EXPECT_FALSE(glow->IsActive());
}

TEST_F(GlowFilterTest, RenderBlursInGroupsOfFourTapsAndAddsTheResultOverTheBackBuffer)
{
    CreateWithRenderToSurface();
    ASSERT_EQ(0, glow->Setup(scripted.render));
    scripted.Device().ClearCalls();
    glow->Render();

    // Pass 1 as a fan, two groups of taps in each blur pass, the composite as a strip.
    const auto& draws = scripted.Device().Draws();
    // Draw 0 is pass 1, draws 1 and 2 blur horizontally, 3 and 4 vertically, and 5 is the
    // composite. Eight taps at four to a draw make the two draws of each blur.
    ASSERT_EQ(6u, draws.size());
    EXPECT_EQ(D3DPT_TRIANGLEFAN, draws[0].type);
    for (size_t draw = 1; draw < 5; ++draw)
        EXPECT_EQ(D3DPT_TRIANGLEFAN, draws[draw].type) << draw;
    EXPECT_EQ(D3DPT_TRIANGLESTRIP, draws[5].type);
    EXPECT_EQ(20u, draws[1].stride0);
    EXPECT_EQ(24u, draws[5].stride0);

    // The last group of the vertical pass: offsets (0, tap / 256), weights x 1.6 in all four.
    const auto& kernel = glow->GetKernel();
    // The device keeps only what was set last, so the registers now hold taps 4 to 7. Tap 4, at
    // offset 0.4, gives 0.4 / 256 or about 0.00156.
    for (UINT tap = 0; tap < 4; ++tap)
    {
        const auto offset = scripted.Device().VertexShaderConstant(25 + tap);
        EXPECT_FLOAT_EQ(0.0f, offset[0]);
        EXPECT_FLOAT_EQ(kernel[4 + tap].m_offset / 256.0f, offset[1]);
        const auto weight = scripted.Device().PixelShaderConstant(tap);
        EXPECT_FLOAT_EQ(kernel[4 + tap].m_weight * 1.6f, weight[3]);
    }
    // The composite reads target 0 scaled by the blend factor 0.4; the custom state is restored after.
    // Target 0: what the horizontal pass read.
    EXPECT_EQ(draws[1].texture0, draws[5].texture0);
    // The vertical pass reads the other target, so the two targets change places between the blur
    // passes.
    EXPECT_NE(draws[1].texture0, draws[3].texture0);
    // Keeps the last texture factor set, the one used by the composite: 0.4 * 255 is 102, or 0x66,
    // in every channel.
    uintptr_t textureFactor = 0;
    for (const auto& call : scripted.Device().CallsOf("SetRenderState"))
        textureFactor = call.args[0] == D3DRS_TEXTUREFACTOR ? call.args[1] : textureFactor;
    EXPECT_EQ(0x66666666u, textureFactor);
    EXPECT_LT(scripted.Device().IndexOf("DrawPrimitive"), scripted.Device().Calls().size());
}
