/*
 * Checks a texture font against a scripted device: the texture it asks for, the glyph rectangles
 * it lays out, and the vertices and draw calls that a text turns into. A test may change the
 * device's limits first, then calls InitDeviceObjects for texture and layout and
 * RestoreDeviceObjects before it draws; DrawText fails outside that span. Results are read from
 * the device's recorded calls and from the bytes of the vertex buffer.
 */
#include "engine/scene/KepGdiFont.h"
#include "tests/support/platform/ScriptedDirect3D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The scripted device makes no textures, so the glyph texture itself fails; the glyph layout is
// made all the same and the text still goes through the vertex buffer.
struct GdiFontTest : ::testing::Test
{
    ScriptedDirect3D direct3d;
    // Refers into direct3d, which therefore has to be declared first.
    ScriptedDirect3DDevice& device = direct3d.Device();

    void SetUp() override
    {
        // Wide enough for a small font to stay unscaled. A test that wants a tighter limit lowers
        // it before InitDeviceObjects.
        device.caps.MaxTextureWidth = 4096;
        device.caps.MaxTextureHeight = 4096;
    }

    std::vector<ScriptedDirect3DDevice::DrawCall> Draws() const { return device.Draws(); }

    // The vertices of the font's buffer as last written.
    std::vector<KepGdiFont::Vertex> Vertices(size_t count) const
    {
        const auto& buffers = device.VertexBuffers();
        std::vector<KepGdiFont::Vertex> vertices(count);
        // The newest buffer on the device is taken to be the font's, so no other may be made after
        // it, and count must stay within its size.
        memcpy(vertices.data(), buffers.back()->Bytes().data(), count * sizeof(KepGdiFont::Vertex));
        return vertices;
    }
};

// Adds up all batches. A visible character is a quad of two triangles, so two letters give 4.
size_t TrianglesDrawn(const std::vector<ScriptedDirect3DDevice::DrawCall>& draws)
{
    size_t triangles = 0;
    for (const auto& draw : draws)
        triangles += draw.primitiveCount;
    return triangles;
}
}

TEST_F(GdiFontTest, ASmallFontDoublesTheTextureUntilItFits)
{
    KepGdiFont font("Arial", 8, 0);
    EXPECT_TRUE(FAILED(font.InitDeviceObjects(&device)));
    const auto creates = device.CallsOf("CreateTexture");
    ASSERT_EQ(1u, creates.size());
    // Square, a power of two from 128 up, and no scaling below the widest texture.
    const uintptr_t width = creates[0].args[0];
    EXPECT_EQ(width, creates[0].args[1]);
    EXPECT_GE(width, 128u);
    // Clearing the lowest set bit leaves zero only for a power of two: 128 & 127 is 0, but 192 &
    // 191 is 128.
    EXPECT_EQ(0u, width & (width - 1));
    EXPECT_EQ(width, font.GetTextureWidth());
    // The arguments stand in the order of CreateTexture: width, height, levels, usage, format,
    // pool. One level means no mip chain.
    EXPECT_EQ(1u, creates[0].args[2]);
    EXPECT_EQ(static_cast<uintptr_t>(D3DFMT_A4R4G4B4), creates[0].args[4]);
    EXPECT_EQ(static_cast<uintptr_t>(D3DPOOL_MANAGED), creates[0].args[5]);
    EXPECT_FLOAT_EQ(1.0f, font.GetTextScale());
    // Four texture coordinates: left, top, right and bottom.
    const float* glyph = font.GetGlyph('A');
    EXPECT_LT(glyph[0], glyph[2]);
    EXPECT_LT(glyph[1], glyph[3]);
}

TEST_F(GdiFontTest, ALargeFontIsScaledDownToTheWidestTexture)
{
    // Replaces the limit from SetUp. At this size the glyphs do not fit into 256 texels, and since
    // the texture cannot grow further, the text scale has to drop below one.
    device.caps.MaxTextureWidth = 256;
    KepGdiFont font("Arial", 40, 0);
    font.InitDeviceObjects(&device);
    const auto creates = device.CallsOf("CreateTexture");
    ASSERT_EQ(1u, creates.size());
    EXPECT_EQ(256u, creates[0].args[0]);
    EXPECT_EQ(256u, creates[0].args[1]);
    EXPECT_LT(font.GetTextScale(), 1.0f);
    // Every glyph lies inside the texture.
    for (unsigned code = 32; code < 127; ++code)
        EXPECT_LE(font.GetGlyph(code)[3], 1.0f) << code;
}

TEST_F(GdiFontTest, DrawingBeforeRestoreOrAfterInvalidateFails)
{
    KepGdiFont font("Arial", 8, 0);
    font.InitDeviceObjects(&device);
    EXPECT_EQ(E_FAIL, font.DrawText(0, 0, 0xFFFFFFFF, "A"));
    ASSERT_EQ(0, font.RestoreDeviceObjects());
    EXPECT_EQ(0, font.DrawText(0, 0, 0xFFFFFFFF, "A"));
    font.InvalidateDeviceObjects();
    EXPECT_EQ(E_FAIL, font.DrawText(0, 0, 0xFFFFFFFF, "A"));
    // Of the three calls of DrawText only the middle one, between restore and invalidate, reached
    // the device.
    EXPECT_EQ(1u, Draws().size());
}

TEST_F(GdiFontTest, LongTextIsDrawnFiftyCharactersAtATime)
{
    KepGdiFont font("Arial", 8, 0);
    font.InitDeviceObjects(&device);
    ASSERT_EQ(0, font.RestoreDeviceObjects());
    struct Case
    {
        std::string text;
        std::vector<UINT> batches;
    };
    // Each batch is counted in triangles, two for a character. 120 letters split into 50, 50 and
    // 20, which gives 100, 100 and 40. Exactly 50 letters give one full batch and no empty one
    // after it. The 60 spaces do not fill a batch either: only A and B count, which makes 4.
    const Case cases[] = {
        { std::string(49, 'A'), { 98 } },
        { std::string(50, 'A'), { 100 } },
        { std::string(120, 'A'), { 100, 100, 40 } },
        // Spaces, control codes and codes from 128 up make no quads.
        { std::string(60, ' ') + "AB" + "\t\x80\xFF", { 4 } },
        { "    ", {} },
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.text);
        // Drops the draws of the case before, so that the batches counted below belong to this
        // text alone.
        device.ClearCalls();
        ASSERT_EQ(0, font.DrawText(10, 10, 0xFFFFFFFF, testCase.text.c_str()));
        const auto draws = Draws();
        ASSERT_EQ(testCase.batches.size(), draws.size());
        for (size_t index = 0; index < draws.size(); ++index)
        {
            EXPECT_EQ(D3DPT_TRIANGLELIST, draws[index].type);
            EXPECT_EQ(testCase.batches[index], draws[index].primitiveCount);
            EXPECT_EQ(static_cast<DWORD>(KepGdiFont::VertexFvf), draws[index].fvf);
            EXPECT_EQ(sizeof(KepGdiFont::Vertex), draws[index].stride0);
        }
    }
}

TEST_F(GdiFontTest, ALineFeedStartsTheNextLineOneSpaceHeightLower)
{
    KepGdiFont font("Arial", 8, 0);
    font.InitDeviceObjects(&device);
    ASSERT_EQ(0, font.RestoreDeviceObjects());
    ASSERT_EQ(0, font.DrawText(20, 30, 0xFF00FF00, "A\nB"));
    ASSERT_EQ(4u, TrianglesDrawn(Draws()));

    // Six vertices for each of the two quads, so vertex 7 is to B what vertex 1 is to A.
    const auto vertices = Vertices(12);
    const float* space = font.GetGlyph(' ');
    // Texture coordinates times the texture height give pixels. The text scale is left out because
    // it is 1 for a font this small.
    const float lineHeight = (space[3] - space[1]) * font.GetTextureHeight();
    // Vertex 1 of each quad is its top-left corner.
    EXPECT_FLOAT_EQ(vertices[1].x, vertices[7].x);
    EXPECT_FLOAT_EQ(vertices[1].y + lineHeight, vertices[7].y);
    // The quad begins one spacing to the left of the pen. The further half pixel, which also turns
    // 30 into 29.5 for y, lines texels up with pixels in Direct3D 9.
    EXPECT_FLOAT_EQ(20.0f - font.GetSpacing() - 0.5f, vertices[1].x);
    EXPECT_FLOAT_EQ(29.5f, vertices[1].y);
    EXPECT_EQ(0xFF00FF00u, vertices[0].colour);
    EXPECT_FLOAT_EQ(0.9f, vertices[0].z);
    EXPECT_FLOAT_EQ(font.GetGlyph('B')[0], vertices[7].u);
}

TEST_F(GdiFontTest, WideTextSkipsCharactersAbove127)
{
    KepGdiFont font("Arial", 8, 0);
    font.InitDeviceObjects(&device);
    ASSERT_EQ(0, font.RestoreDeviceObjects());
    // The literal is split because B is a hexadecimal digit and would otherwise be read as part of
    // the escape before it.
    ASSERT_EQ(0, font.DrawTextW(0, 0, 0xFFFFFFFF,
                                L"A\x00E9\x4E2D"
                                L"B"));
    EXPECT_EQ(4u, TrianglesDrawn(Draws()));
    const auto vertices = Vertices(12);
    // B follows A directly: the skipped characters do not move the pen.
    const float advance =
        (font.GetGlyph('A')[2] - font.GetGlyph('A')[0]) * font.GetTextureWidth() - 2 * font.GetSpacing();
    // A glyph's rectangle is wider than its advance by the spacing on both sides: 12 pixels with a
    // spacing of 2 would move the pen by 8.
    EXPECT_FLOAT_EQ(vertices[1].x + advance, vertices[7].x);
}
