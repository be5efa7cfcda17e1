/*
 * Runs the cursor, the tooltip delay and the font cache against a capturing engine and a scripted
 * clock, so timing and vertices can be compared exactly. The cursor tests set a tick and a cursor
 * position, render the root once, and read the quads or the window's log that the frame left. The
 * cursor strips are requested while drawing, not in Create, so a test can still change the
 * available files after the fixture is built. The font tests share one cache instance, so they
 * empty it before use and again before their capture goes.
 */
#include "client/gui/windows/CGuiCursor.h"
#include "client/gui/windows/CGuiFontCache.h"
#include "client/gui/windows/CGuiRoot.h"
#include "tests/gui/windows/GuiDrawCapture.h"

#include <gtest/gtest.h>

namespace
{

// A root with a window under (100, 100) and 64 x 256 cursor strips (four 64-pixel frames).
class GuiCursorTest : public testing::Test
{
protected:
    GuiCursorTest() : window("window", &log)
    {
        // Names and sizes are in place before the root exists. 64 x 256 makes each of the four
        // frames 64 pixels high.
        capture.engine.files = { "Res/GuiRes/ETC/Cursor_Normal", "Res/GuiRes/ETC/Cursor_Loading" };
        capture.engine.textureSizes["Res/GuiRes/ETC/Cursor_Normal"] = { 64, 256 };
        capture.engine.textureSizes["Res/GuiRes/ETC/Cursor_Loading"] = { 64, 256 };
        root.Create(nullptr, &capture.engine.engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
        root.SetRect(CGuiRect(0, 0, 1024, 768));
        window.Create(&root, CGuiRect(50, 50, 150, 150), 1);
    }

    // Draws the cursor at the tick and answers the quads drawn.
    std::vector<CapturedQuad> FrameAt(DWORD tick, CGuiPoint cursor)
    {
        capture.system.tick = tick;
        capture.system.cursor = cursor;
        // Quads of the frame before are dropped, so the count answered is that of one Render.
        capture.quads.clear();
        root.Render();
        return capture.quads;
    }

    // The declaration order matters: members are destroyed in reverse, so the window and the root
    // go before the log and the engine they were given.
    GuiDrawCapture capture;
    std::vector<std::string> log;
    CGuiRoot root;
    RecordingWindow window;
};

}

TEST_F(GuiCursorTest, ShowsEachOfTheFourFramesFor200MsAtTheSystemCursor)
{
    struct Case
    {
        DWORD tick;
        float vTop;
    };
    // The frame is the tick divided by 200, wrapped at four: 650 gives frame 3 and v 0.75, and 800
    // gives 4, which wraps to frame 0. 199 and 200 hold the edge between two frames.
    const Case cases[] = { { 0, 0.0f }, { 199, 0.0f }, { 200, 0.25f }, { 650, 0.75f }, { 800, 0.0f } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tick);
        const std::vector<CapturedQuad> quads = FrameAt(c.tick, CGuiPoint(300, 200));
        ASSERT_EQ(1u, quads.size());
        // The quad is shifted by half a pixel, as Direct3D 9 needs to line texels up with pixels:
        // left 300 - 0.5, right 300 + 64 - 0.5, bottom 200 + 64 - 0.5.
        const GuiVertex* v = quads[0].vertices;
        // Top-right, bottom-right, top-left, bottom-left; one frame is a quarter of the strip.
        EXPECT_EQ(363.5f, v[0].x);
        EXPECT_EQ(199.5f, v[0].y);
        EXPECT_EQ(263.5f, v[1].y);
        EXPECT_EQ(299.5f, v[2].x);
        EXPECT_FLOAT_EQ(c.vTop, v[0].v);
        EXPECT_FLOAT_EQ(c.vTop + 0.25f, v[3].v);
        EXPECT_EQ(0u, v[0].colour);
        EXPECT_EQ(1.0f, v[0].rhw);
    }
    EXPECT_EQ(capture.engine.HandleFor("Res/GuiRes/ETC/Cursor_Normal")->GetTexture(), capture.quads[0].texture);
}

TEST_F(GuiCursorTest, LoadingModeDrawsTheLoadingStripAndUnknownModesNothing)
{
    root.SetCursorMode(1);
    ASSERT_EQ(1u, FrameAt(0, CGuiPoint(10, 10)).size());
    EXPECT_EQ(capture.engine.HandleFor("Res/GuiRes/ETC/Cursor_Loading")->GetTexture(), capture.quads[0].texture);
    // Mode 3 has no strip, so the frame must come out empty rather than keep the loading cursor.
    root.SetCursorMode(3);
    EXPECT_TRUE(FrameAt(0, CGuiPoint(10, 10)).empty());
}

TEST_F(GuiCursorTest, ModeTwoHidesOneSecondAfterTheMouseStopsAndReturnsWithTheNextMove)
{
    capture.system.tick = 5000;
    root.SetCursorMode(2);
    EXPECT_EQ(1u, FrameAt(5000, CGuiPoint(10, 10)).size());
    // Exactly 1000 ms of rest still draws; 1001 ms hides. The limit itself counts as visible.
    EXPECT_EQ(1u, FrameAt(6000, CGuiPoint(10, 10)).size());
    EXPECT_TRUE(FrameAt(6001, CGuiPoint(10, 10)).empty());
    EXPECT_EQ(1u, FrameAt(9000, CGuiPoint(11, 10)).size());
}

TEST_F(GuiCursorTest, TooltipStartsAfterTheCursorRests700MsOnAWindowAndRepeats)
{
    capture.system.cursor = CGuiPoint(100, 100);
    // The move passes through the root before the first frame, and the log is then emptied, so
    // only the calls of the four frames are compared.
    root.MsgProc(WM_MOUSEMOVE, 0, 0);
    log.clear();
    FrameAt(1000, CGuiPoint(100, 100));
    // 700 ms of rest is not yet enough. The tooltip comes at 701 and again on the next frame, each
    // time after the window's own Render.
    FrameAt(1700, CGuiPoint(100, 100));
    FrameAt(1701, CGuiPoint(100, 100));
    FrameAt(1750, CGuiPoint(100, 100));
    EXPECT_EQ((std::vector<std::string>{ "window.Render", "window.Render", "window.Render",
                                         "window.ShowTooltip 150,150", "window.Render", "window.ShowTooltip 150,150" }),
              log);
}

TEST_F(GuiCursorTest, AMissingStripIsNotAskedForAgain)
{
    // Taking the files away after Create works because the strip is first requested by a draw. The
    // single request after two frames shows that the failure is remembered.
    capture.engine.files.clear();
    FrameAt(0, CGuiPoint(1, 1));
    FrameAt(1, CGuiPoint(1, 1));
    EXPECT_TRUE(capture.quads.empty());
    EXPECT_EQ(1u, capture.engine.requests.size());
}

TEST(GuiFontCache, KeepsOneEntryPerFaceHeightAndFormatAndReleasesThemOnClear)
{
    GuiDrawCapture capture;
    CGuiFontCache* cache = CGuiFontCache::GetInstance();
    cache->Clear();
    CGuiCachedFont* plain = cache->GetFont(L"Tahoma", 12, 0);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(plain, cache->GetFont(L"Tahoma", 12, 0));
    EXPECT_NE(plain, cache->GetFont(L"Tahoma", 12, DT_CENTER));
    // The face name is compared with its case, and a negative height is a key of its own, so these
    // lookups add entries instead of finding the plain one.
    EXPECT_NE(plain, cache->GetFont(L"tahoma", 12, 0));
    EXPECT_NE(plain, cache->GetFont(L"Tahoma", -12, 0));
    EXPECT_EQ(4, cache->GetCount());

    // A failed creation answers null and leaves no entry behind, so the count stays at 4.
    capture.failFonts = true;
    EXPECT_EQ(nullptr, cache->GetFont(L"Arial", 12, 0));
    EXPECT_EQ(nullptr, cache->GetFont(std::wstring(128, L'f').c_str(), 12, 0));
    EXPECT_EQ(4, cache->GetCount());

    cache->Clear();
    EXPECT_EQ(0, cache->GetCount());
    // Exactly one release per engine font rules out both a leak and a double release.
    for (const auto& font : capture.fonts)
        EXPECT_EQ(1, font->releases);
}

TEST(GuiFontCache, DrawModesPlainShadowAndOutline)
{
    GuiDrawCapture capture;
    CGuiFontCache* cache = CGuiFontCache::GetInstance();
    cache->Clear();
    CGuiCachedFont* font = cache->GetFont(L"Tahoma", 12, DT_CENTER);
    ASSERT_NE(nullptr, font);
    RecordingKepFont* engineFont = capture.fonts.back().get();
    struct Case
    {
        int mode;
        std::vector<POINT> offsets;
    };
    // Offsets are listed in drawing order. The text itself comes last at (0, 0), so it covers its
    // shadow or its eight outline copies; mode 3 draws nothing.
    const Case cases[] = {
        { 0, { { 0, 0 } } },
        { 1, { { 1, 1 }, { 0, 0 } } },
        { 2, { { -1, -1 }, { 0, -1 }, { 1, -1 }, { -1, 0 }, { 1, 0 }, { -1, 1 }, { 0, 1 }, { 1, 1 }, { 0, 0 } } },
        { 3, {} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        engineFont->draws.clear();
        font->DrawTextInRect(CGuiRect(10, 20, 110, 40), L"Hi", c.mode, 0xFF112233, 0xFF000000);
        ASSERT_EQ(c.offsets.size(), engineFont->draws.size());
        for (size_t i = 0; i < c.offsets.size(); ++i)
        {
            const RecordingKepFont::Draw& draw = engineFont->draws[i];
            EXPECT_EQ(10 + c.offsets[i].x, draw.rect.left);
            EXPECT_EQ(20 + c.offsets[i].y, draw.rect.top);
            EXPECT_EQ(static_cast<DWORD>(DT_CENTER), draw.format);
            EXPECT_EQ(i + 1 == c.offsets.size() ? 0xFF112233u : 0xFF000000u, draw.colour);
        }
    }
    // The cache outlives this test but the capture does not, so the font is given up while its
    // engine side still exists.
    cache->Clear();
}
