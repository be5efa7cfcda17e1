/*
 * Runs the engine on a real device in a 640x480 window and proves by reading pixels that debug
 * text reaches the screen. Three whole frames are drawn, each from the timer update to Present,
 * and the lit pixels are counted inside the frame. Afterwards the font is released before the
 * engine, and both must be gone from the engine's lists.
 */
#include "engine/include/IKepFont.h"
#include "engine/include/IKepState.h"
#include "engine/include/KepExports.h"
#include "engine/scene/KepEngine.h"
#include "tests/support/engine/RealEngine.h"
#include "tests/support/platform/SurfacePixels.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(KepEngineSmoke, DrawsDebugTextThroughARealDevice)
{
    RealEngine real(640, 480, L"Korvel smoke");
    IKepEngine* engine = real.Get();
    ASSERT_NE(nullptr, engine);
    ASSERT_TRUE(real.IsCreated());
    EXPECT_TRUE(real.Status() == IKepState::KepStatusSuccess);
    ASSERT_NE(nullptr, real.Params().m_window);

    IKepFont* font = nullptr;
    ASSERT_EQ(0, engine->CreateKepFont(16, 0, FW_NORMAL, 1, false, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                       DEFAULT_PITCH | FF_DONTCARE, L"Arial", &font));
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(1u, static_cast<KepEngine*>(engine)->GetFonts().size());

    // The debug text starts at (12, 12), inside the first area. The second one lies away from both
    // lines of text and has to stay black.
    const RECT textArea = { 10, 10, 210, 40 };
    const RECT emptyArea = { 300, 300, 500, 330 };
    int textPixels = 0, emptyPixels = 0;
    for (int frame = 0; frame < 3; ++frame)
    {
        engine->UpdateFrameTime();
        ASSERT_EQ(0, engine->BeginFrame());
        engine->Clear(0xFF000000);
        EXPECT_EQ(0, engine->DrawTextA(12.0f, 12.0f, 0xFFFFFFFF, "KORVEL DEBUG TEXT 0123"));
        RECT fontRect = { 10, 100, 300, 140 };
        font->DrawTextA(nullptr, "D3DX font", -1, &fontRect, DT_LEFT | DT_TOP, 0xFFFFFFFF);
        const D3DXVECTOR3 centre(0.0f, 0.0f, 10.0f);
        engine->DrawDebugSphere(&centre, 1.0f);
        // Counted before Present, since the back buffer need not keep its contents after it. Each
        // frame overwrites the numbers, so the checks below judge the last one.
        textPixels = CountLitPixels(engine->GetDevice(), textArea);
        emptyPixels = CountLitPixels(engine->GetDevice(), emptyArea);
        engine->EndFrame();
        EXPECT_EQ(0, engine->Present(nullptr, nullptr));
    }
    EXPECT_GT(textPixels, 20);
    EXPECT_EQ(0, emptyPixels);

    font->Release();
    EXPECT_TRUE(static_cast<KepEngine*>(engine)->GetFonts().empty());
    real.Release();
    EXPECT_EQ(nullptr, GetKepEngine());
}
