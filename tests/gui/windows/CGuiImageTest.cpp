/*
 * Checks how images and bubble labels turn into textured quads and font draws, using a scripted
 * engine that captures both. Tests render through the ordinary calls, then read corners, texture
 * coordinates and colours from the captured quads and the wrapped text from the label. The font
 * cache and the client context are global, so the fixture sets them up and clears them again
 * around each test.
 */
#include "client/gui/windows/CGuiImage.h"
#include "client/config/CClientContext.h"
#include "client/gui/windows/CGuiFontCache.h"
#include "client/gui/windows/CGuiRoot.h"
#include "client/gui/windows/CGuiTextLabel.h"
#include "tests/gui/windows/GuiDrawCapture.h"

#include <gtest/gtest.h>

namespace
{

// A root over the scripted engine with a 30 x 30 bubble frame and a 64 x 64 image.
class GuiImageTest : public testing::Test
{
protected:
    // Only the two listed files exist for the engine. The 30 by 30 bubble texture split into 3 by
    // 3 cells gives the 10 pixel frame the bubble test expects.
    GuiImageTest()
    {
        capture.engine.files = { "Res/GuiRes/ETC/BubbleBox_Back", "Res/GuiRes/ETC/Panel" };
        capture.engine.textureSizes["Res/GuiRes/ETC/BubbleBox_Back"] = { 30, 30 };
        root.Create(nullptr, &capture.engine.engine, 0, "Res/GuiRes/ETC/", "", "");
        CGuiFontCache::GetInstance()->Clear();
        g_clientContext.SetDefaultFont(L"Tahoma", 12);
    }
    // The destructor body runs before the members are destroyed, so the global font state is
    // cleared while the capture still exists.
    ~GuiImageTest() override
    {
        CGuiFontCache::GetInstance()->Clear();
        g_clientContext.Reset();
    }

    // The destination rectangle of a drawn quad, from its top-left and bottom-right corners.
    static CGuiRect Destination(const CapturedQuad& quad)
    {
        // Quads are drawn half a pixel up and left, so adding 0.5 restores the whole coordinate:
        // 9.5 becomes 10.
        return CGuiRect(static_cast<int>(quad.vertices[2].x + 0.5f), static_cast<int>(quad.vertices[2].y + 0.5f),
                        static_cast<int>(quad.vertices[1].x + 0.5f), static_cast<int>(quad.vertices[1].y + 0.5f));
    }

    GuiDrawCapture capture;
    CGuiRoot root;
};

}

// Column 1 of 3 and row 2 of 3 select u from 1/3 to 2/3 and v from 2/3 to 1. The corners come in
// the order top right, bottom right, top left, bottom left, shifted by half a pixel: the right
// edge 110 becomes 109.5.
TEST_F(GuiImageTest, CellIsStretchedOverTheDestinationWithSubtractiveAlpha)
{
    CGuiImage image;
    image.SetImage("Panel", 1);
    image.Render(CGuiRect(10, 20, 110, 70), 1, 3, 2, 3, 0.0f, 1.0f, 255);
    image.Render(CGuiRect(10, 20, 110, 70), 0, 3, 0, 3, 0.0f, 1.0f, 0);
    ASSERT_EQ(2u, capture.quads.size());
    const GuiVertex* v = capture.quads[0].vertices;
    EXPECT_EQ(109.5f, v[0].x);
    EXPECT_EQ(19.5f, v[0].y);
    EXPECT_EQ(69.5f, v[1].y);
    EXPECT_EQ(9.5f, v[2].x);
    EXPECT_FLOAT_EQ(2.0f / 3, v[0].u);
    EXPECT_FLOAT_EQ(2.0f / 3, v[0].v);
    EXPECT_FLOAT_EQ(1.0f / 3, v[2].u);
    EXPECT_FLOAT_EQ(1.0f, v[3].v);
    // 255 draws the texture fully under the GUI's subtractive alpha; 0 hides it.
    EXPECT_EQ(0x00FFFFFFu, v[0].colour);
    EXPECT_EQ(0xFFFFFFFFu, capture.quads[1].vertices[0].colour);
    EXPECT_EQ(1.0f, v[0].z);
}

TEST_F(GuiImageTest, ImagesThatCannotDrawDrawNothing)
{
    struct Case
    {
        const char* name;
        std::string image;
        int frames;
    };
    const Case cases[] = {
        { "missing file", "Nowhere", 4 },
        { "no frames", "Panel", 0 },
        { "name too long", std::string(130, 'p'), 4 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        capture.quads.clear();
        CGuiImage image;
        image.SetImage(c.image.c_str(), c.frames);
        // Drawing twice shows that a file which failed to load is not requested again.
        image.SetFrameQuad(CGuiPoint(0, 0), 0);
        image.SetFrameQuad(CGuiPoint(0, 0), 0);
        EXPECT_TRUE(capture.quads.empty());
    }
    // The missing file was asked for once, the cut name never.
    EXPECT_EQ(2u, capture.engine.requests.size());
}

// A line is 16 pixels high, and an empty text still takes one line. The split case is 12 * 8 = 96
// pixels wide, so it ends at 296. The W alone is 120 pixels, wider than the limit, and gets its
// own line that stretches the rectangle to 320.
TEST_F(GuiImageTest, BubbleWrapsBetweenCharactersAtTheLimitAndFramesTheText)
{
    struct Case
    {
        const char* name;
        const wchar_t* text;
        const wchar_t* wrapped;
        CGuiRect textRect;
    };
    // 8 pixels a character: 12 fit in 100, the 13th starts a new line.
    const Case cases[] = {
        { "empty", L"", L"", CGuiRect(200, 100, 200, 116) },
        { "one line", L"Hello", L"Hello", CGuiRect(200, 100, 240, 116) },
        { "split inside a word", L"abcdefghijklmnop", L"abcdefghijkl\nmnop", CGuiRect(200, 100, 296, 132) },
        { "line feed", L"ab\ncd", L"ab\ncd", CGuiRect(200, 100, 216, 132) },
        { "too wide a character alone", L"aWb", L"a\nW\nb", CGuiRect(200, 100, 320, 148) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        capture.quads.clear();
        CGuiTextLabel label;
        label.SetImage("BubbleBox_Back");
        label.SetTextColor(0xFF000000);
        label.Render(CGuiPoint(200, 100), c.text, 128);
        EXPECT_EQ(std::wstring(c.wrapped), label.GetWrappedText());
        EXPECT_TRUE(label.GetTextRect() == c.textRect);
        // Nine quads, row by row: 0 is the top left corner, 4 the middle that covers the text, 8
        // the bottom right corner.
        ASSERT_EQ(9u, capture.quads.size());
        const CGuiRect& t = c.textRect;
        EXPECT_TRUE(Destination(capture.quads[0]) == CGuiRect(t.left - 10, t.top - 10, t.left, t.top));
        EXPECT_TRUE(Destination(capture.quads[4]) == t);
        EXPECT_TRUE(Destination(capture.quads[8]) == CGuiRect(t.right, t.bottom, t.right + 10, t.bottom + 10));
        // Alpha 128 is stored inverted, 255 - 128 = 127 or 0x7F, because the GUI subtracts it.
        EXPECT_EQ(0x7FFFFFFFu, capture.quads[4].vertices[0].colour);
        RecordingKepFont* font = capture.fonts.back().get();
        ASSERT_FALSE(font->draws.empty());
        EXPECT_EQ(0xFF000000u, font->draws.back().colour);
        EXPECT_EQ(std::wstring(c.wrapped), font->draws.back().text);
    }
}

// 1000 characters at 12 a line fill 83 lines and leave 4 for the last, so the wrapped text has
// 1000 + 83 characters. The text colour has a zero alpha byte here, so the font receives the alpha
// passed to Render, 0x40; in the bubble test the colour's own 0xFF stays.
TEST_F(GuiImageTest, LongTextsAreWrappedWhole)
{
    CGuiTextLabel label;
    label.SetImage("BubbleBox_Back");
    label.SetTextColor(0x00102030);
    const std::wstring text(1000, L'x');
    label.Render(CGuiPoint(0, 0), text.c_str(), 0x40);
    // 12 characters a line: 84 lines, 83 breaks.
    EXPECT_EQ(1083u, label.GetWrappedText().size());
    EXPECT_EQ(84 * 16, label.GetTextRect().Height());
    EXPECT_EQ(0x40102030u, capture.fonts.back()->draws.back().colour);
}
