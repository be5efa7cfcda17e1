#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "engine/include/IKepEngine.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/platform/ScreenCapture.h"
#include "tests/support/screens/SampleGuiDevice.h"

#include <gtest/gtest.h>

// The taiko game and the fishing bar of the sample installation on a real device under Wine, read
// back from the display. The sample's frame is 600 x 93 at (212, 40) with the drum at (296, 54);
// its notes move 200 pixels a second and song 0 starts at 2.5 s; the bar is centred on (512, 680).
namespace
{

const int kWidth = 1024;
const int kHeight = 768;
const D3DCOLOR kGround = 0xFF404040;
const float kFrame = 1.0f / 16.0f;

const int kTolerance = 40;

// A place on the screen and the colour it shows; a note's frames are shades of blue, so for a
// note only blue counts.
struct Spot
{
    const char* what;
    int x;
    int y;
    uint32_t colour;
    bool note;
};

bool Shows(const ScreenCapture& capture, const Spot& spot)
{
    if (!spot.note)
        return capture.IsNear(spot.x, spot.y, spot.colour & 0xFFFFFF, kTolerance);
    const uint32_t pixel = capture.Pixel(spot.x, spot.y);
    return (pixel & 0xFF) > 200 && ((pixel >> 16) & 0xFF) < 100;
}

}

TEST(ScreenMiniGameSmoke, TheRhythmGameAndTheBarShowTheirFrameNotesAndFill)
{
    SampleGuiDevice device(kWidth, kHeight, L"Korvel taiko smoke");
    ASSERT_TRUE(device.IsReady());
    IKepEngine* engine = device.Engine();
    ScopedReset reset{ [] { GathererMgr::GetInstance()->ResetForTests(); } };
    GathererMgr* gatherer = GathererMgr::GetInstance();
    gatherer->Initialize(engine, MapMgr::GetInstance());
    TaikoMgr* taiko = gatherer->GetTaikoMgr();
    ASSERT_TRUE(taiko->IsInitialized());
    ASSERT_NE(nullptr, taiko->GetTexture(0));
    ASSERT_NE(nullptr, taiko->GetTexture(1));
    ASSERT_TRUE(taiko->SelectSong(0));
    taiko->SetActive(true);
    FishingBar* bar = gatherer->GetFishingBar();
    ASSERT_NE(nullptr, bar->GetTexture());
    ASSERT_EQ(2, static_cast<int>(bar->GetZones(0).size())) << "the sample's group A";
    bar->SetPosition(512.0f, 680.0f, 0.0f);
    bar->SetupStruggle(4.0f, 0, 20, 50);
    bar->Show(true);
    // 1.5 s: song 0's first notes are 200 and 300 pixels right of the drum, the bar 3/8 full.
    for (int frame = 0; frame < 24; ++frame)
        gatherer->Update(kFrame);
    ASSERT_TRUE(taiko->IsActive());

    const Spot spots[] = {
        { "the frame's top band", 512, 43, 0x6B3A14, false },
        { "the frame's right edge", 808, 90, 0x7A4418, false },
        { "the lane between two notes", 580, 90, 0xC89A5A, false },
        { "the first note", 528, 86, 0x3070F0, true },
        { "the second note", 628, 86, 0x3070F0, true },
        { "the drum", 328, 86, 0xB02020, false },
        { "the bar's trough", 624, 680, 0x203048, false },
        { "the bar's fill", 478, 680, 0x40C040, false },
        { "the bar's zone", 530, 680, 0xF0C020, false },
        { "the ground below the frame", 512, 300, kGround & 0xFFFFFF, false },
    };
    ScreenCapture capture;
    bool shown = false;
    // Until the display shows the frame (a few tries: the first presents may not be on screen yet).
    for (int attempt = 0; attempt < 20 && !shown; ++attempt)
    {
        SampleGuiDevice::PumpMessages();
        if (engine->BeginFrame() == 0)
        {
            engine->Clear(kGround);
            gatherer->Render();
            engine->EndFrame();
            engine->Present(nullptr, nullptr);
        }
        Sleep(50);
        shown = capture.CaptureClientArea(engine->GetWindowHandle()) && Shows(capture, spots[0]);
    }
    // Kept beside the test programs for a look at the frame.
    capture.SaveBmp(TestProgramPath("ScreenMiniGameSmoke.bmp"));
    ASSERT_TRUE(shown) << std::hex << "0x" << capture.Pixel(512, 43);
    for (const Spot& spot : spots)
        EXPECT_TRUE(Shows(capture, spot)) << spot.what << std::hex << " 0x" << capture.Pixel(spot.x, spot.y);
}
