#include "client/gui/windows/CGuiCustomControl.h"
#include "client/gui/windows/CGuiRoot.h"
#include "client/stages/CLogoStage.h"
#include "engine/include/IKepEffect.h"
#include "engine/include/IKepEngine.h"
#include "tests/support/platform/ScreenCapture.h"
#include "tests/support/screens/SampleGuiDevice.h"

#include "tests/support/handdown/ScopedCustomControlTypes.h"
#include <gtest/gtest.h>

namespace
{
const int kWidth = 1024;
const int kHeight = 768;
const D3DCOLOR kGround = 0xFF404040;
// The logo screen's steps: the intro effects play from step 5.
const int kIntroStep = 5;

// The middle of the screen shows the intro's pale blue backdrop glow over the white ground.
bool ShowsTheBackdropGlow(uint32_t pixel)
{
    const int red = int((pixel >> 16) & 0xFF);
    const int green = int((pixel >> 8) & 0xFF);
    const int blue = int(pixel & 0xFF);
    return blue > red + 40 && green > red + 20 && blue < 250;
}
}

TEST(LogoStageSmoke, FindsTheSampleIntroEffectsAndPlaysThemAfterTheLogos)
{
    SampleGuiDevice device(kWidth, kHeight, L"Korvel logo smoke");
    ASSERT_TRUE(device.IsReady());
    IKepEngine* engine = device.Engine();
    ScopedCustomControlTypes customTypes;
    CGuiCustomControl::RegisterTypes();

    ScreenCapture capture;
    bool played = false;
    {
        CGuiRoot root;
        root.Create(engine->GetWindowHandle(), engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
        CLogoStage stage;
        stage.CreateWithId(&root, 4);
        ASSERT_TRUE(stage.OnOpen());
        ASSERT_EQ(10u, stage.GetIntroEffects().size());
        for (size_t index = 0; index < stage.GetIntroEffects().size(); ++index)
            EXPECT_NE(nullptr, stage.GetIntroEffects()[index]) << "intro" << (10 - index);
        // intro01, the last loaded, says how long the intro runs.
        EXPECT_FLOAT_EQ(3000.0f, stage.GetIntroTime());

        // The logos pass in long frames (the frame time is the stage's clock); the intro's effects
        // run on the engine's own frame timer, so the intro is drawn at the pace of the display.
        for (int frame = 0; frame < 200 && stage.GetStep() < kIntroStep; ++frame)
        {
            if (engine->BeginFrame() == 0)
            {
                stage.FrameMove(250.0f);
                engine->EndFrame();
            }
        }
        ASSERT_EQ(kIntroStep, stage.GetStep());
        for (int frame = 0; frame < 50 && !played && stage.GetStep() == kIntroStep; ++frame)
        {
            SampleGuiDevice::PumpMessages();
            engine->UpdateFrameTime();
            if (engine->BeginFrame() == 0)
            {
                engine->Clear(kGround);
                stage.FrameMove(50.0f);
                engine->EndFrame();
                engine->Present(nullptr, nullptr);
            }
            Sleep(50);
            if (capture.CaptureClientArea(engine->GetWindowHandle()))
                played = ShowsTheBackdropGlow(capture.Pixel(kWidth / 2, kHeight / 2));
        }
        EXPECT_TRUE(played) << std::hex << "the middle shows 0x" << capture.Pixel(kWidth / 2, kHeight / 2);
        stage.OnClose();
        EXPECT_TRUE(stage.GetIntroEffects().empty());
        stage.Destroy();
    }
}
