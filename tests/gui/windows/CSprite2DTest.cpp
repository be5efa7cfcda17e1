/*
 * Checks the quads CSprite2D draws and the device states set around them. A sprite is set up and
 * rendered, GuiDrawCapture copies the four vertices and the texture of each draw, and the tests
 * compare positions, texture coordinates and colours with worked values. Scale, rotation and
 * colour differ in how long they last and in whether they touch the sprite's own vertices, so
 * several tests draw twice or read GetVertices as well. The last test follows Sprite2DBegin and
 * Sprite2DEnd through the mocked engine to the scripted device.
 */
#include "client/gui/windows/CSprite2D.h"
#include "tests/gui/windows/GuiDrawCapture.h"

#include <gtest/gtest.h>

namespace
{

struct Corner
{
    float x;
    float y;
    float u;
    float v;
};

// Corners are given in strip order: top-left, top-right, bottom-left, bottom-right. The tolerance
// is tighter for texture coordinates, where one texel of a 1024 texture is only about 0.001.
void ExpectQuad(const CapturedQuad& quad, const Corner (&expected)[4])
{
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(expected[i].x, quad.vertices[i].x, 0.001f);
        EXPECT_NEAR(expected[i].y, quad.vertices[i].y, 0.001f);
        EXPECT_NEAR(expected[i].u, quad.vertices[i].u, 0.0001f);
        EXPECT_NEAR(expected[i].v, quad.vertices[i].v, 0.0001f);
    }
}

class Sprite2DTest : public testing::Test
{
protected:
    // The capture's engine owns the handle, so the returned pointer must not be deleted and is
    // good only while that entry lives.
    ScriptedTextureHandle* Texture(UINT width, UINT height)
    {
        capture.engine.handles.emplace_back(new ScriptedTextureHandle("t", width, height));
        return capture.engine.handles.back().get();
    }

    GuiDrawCapture capture;
};

}

TEST_F(Sprite2DTest, NewSpriteIsA64SquareAlignedToHalfPixelsWithHalfTexelCoordinates)
{
    CSprite2D sprite;
    ScriptedTextureHandle* texture = Texture(128, 64);
    sprite.Render(texture);
    ASSERT_EQ(1u, capture.quads.size());
    // Half a texel is added to each coordinate. The 64 pixel sprite spans 64 / 128 = 0.5 of the
    // width and 64 / 64 = 1.0 of the height, so the far corner is (0.5 + u, 1.0 + v).
    const float u = 0.5f / 128;
    const float v = 0.5f / 64;
    ExpectQuad(capture.quads[0], { { -0.5f, -0.5f, u, v },
                                   { 63.5f, -0.5f, 0.5f + u, v },
                                   { -0.5f, 63.5f, u, 1.0f + v },
                                   { 63.5f, 63.5f, 0.5f + u, 1.0f + v } });
    EXPECT_EQ(texture->GetTexture(), capture.quads[0].texture);
    for (const GuiVertex& vertex : capture.quads[0].vertices)
    {
        EXPECT_EQ(0xFFFFFFFFu, vertex.colour);
        EXPECT_EQ(1.0f, vertex.rhw);
    }
}

TEST_F(Sprite2DTest, SourceRectXYWHSelectsTheLastTexelAndKeepsTheFirstMark)
{
    CSprite2D sprite;
    sprite.SetPosition(0, 0);
    sprite.SetSize(1024, 768);
    sprite.SetSourceRectXYWH(0, 0, 1024, 768);
    sprite.Render(Texture(1024, 1024));
    // A width of 1024 from 0 ends at texel 1023, so the right edge is 1023 / 1024 plus the half
    // texel, and the bottom edge is 767 / 1024 plus the same half.
    const float half = 0.5f / 1024;
    ExpectQuad(capture.quads[0], { { -0.5f, -0.5f, half, half },
                                   { 1023.5f, -0.5f, 1023.0f / 1024 + half, half },
                                   { -0.5f, 767.5f, half, 767.0f / 1024 + half },
                                   { 1023.5f, 767.5f, 1023.0f / 1024 + half, 767.0f / 1024 + half } });

    // Once the coordinates are made, XYWH alone changes nothing; SetSourceRect does.
    sprite.SetSourceRectXYWH(0, 0, 512, 512);
    sprite.Render(Texture(1024, 1024));
    // Still the first mark: had the second XYWH call taken effect, this would be 511 / 1024 plus
    // the half texel.
    EXPECT_NEAR(1023.0f / 1024 + half, capture.quads[1].vertices[1].u, 0.0001f);
    // The right and bottom members name the last texel itself here, so 511 is used without
    // subtracting one.
    RECT source = { 0, 0, 511, 511 };
    sprite.SetSourceRect(source);
    sprite.Render(Texture(1024, 1024));
    EXPECT_NEAR(511.0f / 1024 + half, capture.quads[2].vertices[1].u, 0.0001f);
}

TEST_F(Sprite2DTest, ScalesAboutTheCentreOnlyBeyondAThousandth)
{
    struct Case
    {
        float scale;
        float left;
    };
    // The default sprite is 64 wide, so its left edge lies 32 from the centre and moves by 32
    // times the change in scale. A scale of 0.99 moves it in by 0.32 to -0.18, and 2.0 moves it
    // out by 32 to -32.5. A change of 0.0005 is below the threshold and leaves the corner at -0.5.
    const Case cases[] = { { 1.0005f, -0.5f },
                           { 0.9995f, -0.5f },
                           { 0.99f, -0.5f + 32 * 0.01f },
                           { 1.01f, -0.5f - 32 * 0.01f },
                           { 2.0f, -32.5f } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        // The capture is shared by the cases, so old quads must go before indexes 0 and 1 can mean
        // this case's two draws.
        capture.quads.clear();
        CSprite2D sprite;
        sprite.SetScale(c.scale);
        sprite.Render(nullptr);
        sprite.Render(nullptr);
        ASSERT_EQ(2u, capture.quads.size());
        EXPECT_NEAR(c.left, capture.quads[0].vertices[0].x, 0.0001f);
        // The scale stays for every draw, and the sprite's own corners never move.
        EXPECT_NEAR(c.left, capture.quads[1].vertices[0].x, 0.0001f);
        EXPECT_EQ(-0.5f, sprite.GetVertices()[0].x);
    }
}

TEST_F(Sprite2DTest, RotationTurnsOnlyTheNextDraw)
{
    CSprite2D sprite;
    sprite.SetRotation(90.0f);
    sprite.Render(nullptr);
    sprite.Render(nullptr);
    // Turned by 90 degrees about (31.5, 31.5): the top-left corner goes to the top-right.
    EXPECT_NEAR(63.5f, capture.quads[0].vertices[0].x, 0.001f);
    EXPECT_NEAR(-0.5f, capture.quads[0].vertices[0].y, 0.001f);
    // The second draw is upright again without a call to SetRotation, so an angle has to be set
    // before each draw that needs it.
    EXPECT_NEAR(-0.5f, capture.quads[1].vertices[0].x, 0.001f);
    EXPECT_EQ(nullptr, capture.quads[1].texture);
}

TEST_F(Sprite2DTest, AlphaAndColourSetTheFourVertexColours)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*apply)(CSprite2D& sprite);
        D3DCOLOR colour;
    };
    // Colours are packed as alpha, red, green, blue, which is also the argument order of SetColor.
    // Alpha 0.5 gives 0.5 * 255 = 127.5, cut to 0x7F, and values outside 0..1 are clamped first.
    // SetAlpha rewrites the whole colour, so the red set before it is lost.
    const Case cases[] = {
        { "red", [](CSprite2D& s) { s.SetColor(1, 1, 0, 0); }, 0xFFFF0000 },
        { "alpha after colour is white again",
          [](CSprite2D& s)
          {
              s.SetColor(1, 1, 0, 0);
              s.SetAlpha(0.5f);
          },
          0x7FFFFFFF },
        { "alpha clamped", [](CSprite2D& s) { s.SetAlpha(3.0f); }, 0xFFFFFFFF },
        { "negative alpha clamped", [](CSprite2D& s) { s.SetAlpha(-1.0f); }, 0x00FFFFFF },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSprite2D sprite;
        c.apply(sprite);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.colour, sprite.GetVertices()[i].colour) << std::hex << sprite.GetVertices()[i].colour;
    }
    CSprite2D sprite;
    sprite.SetAlpha(0.25f);
    sprite.SetColor(0.5f, 0, 0, 1);
    // The alpha passed to SetColor, 0.5, does not reach the value GetAlpha reports.
    EXPECT_EQ(0.25f, sprite.GetAlpha());
}

TEST_F(Sprite2DTest, BeginSetsTheMultiplyingStateBlockInsideTheCustomState)
{
    ScriptedDirect3DDevice& device = capture.engine.direct3d.Device();
    // A texture is put on stage 1 beforehand, so the null found there later shows that
    // Sprite2DBegin took it off.
    device.SetTexture(1, Texture(8, 8)->GetTexture());
    {
        // The sequence covers the expectations made in this scope, so the custom state must be
        // opened before the vertex format and fog are set, and closed last.
        testing::InSequence order;
        EXPECT_CALL(capture.engine.engine, BeginCustomState());
        EXPECT_CALL(capture.engine.engine, SetFVF(0x144u));
        EXPECT_CALL(capture.engine.engine, EnableFog(false));
        EXPECT_CALL(capture.engine.engine, EndCustomState());
    }
    Sprite2DBegin();
    // These are read from the device before Sprite2DEnd runs, while the block is still in force.
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_MODULATE), device.TextureStageState(0, D3DTSS_COLOROP));
    EXPECT_EQ(static_cast<DWORD>(D3DTA_DIFFUSE), device.TextureStageState(0, D3DTSS_COLORARG2));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_MODULATE), device.TextureStageState(0, D3DTSS_ALPHAOP));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_MODULATE), device.TextureStageState(1, D3DTSS_ALPHAOP));
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_POINT), device.SamplerState(0, D3DSAMP_MAGFILTER));
    EXPECT_EQ(1u, device.RenderState(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_NONE), device.RenderState(D3DRS_CULLMODE));
    EXPECT_EQ(0u, device.RenderState(D3DRS_ZENABLE));
    EXPECT_EQ(nullptr, device.Texture(1));
    Sprite2DEnd();
}
