/*
 * Runs the match result detail on a real graphics device and judges it by the pixels it draws. The
 * test loads the level table, registers the custom controls, builds root, screen and host in that
 * order, and hands the detail a won result. It then steps the count-up by hand until it is done,
 * captures the screen and looks for the banner, the experience bar and the level-up badge. The
 * sounds recorded on the way are compared at the end.
 */
#include "client/config/CClientContext.h"
#include "client/config/CLevelExpTable.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/gui/windows/CGuiFontCache.h"
#include "client/gui/windows/CGuiRoot.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepState.h"
#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/popups/results/MatchResultHost.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/handdown/RecordingClientSound.h"
#include "tests/support/platform/ScreenCapture.h"
#include "tests/support/screens/SampleGuiDevice.h"

#include <gtest/gtest.h>

#include "tests/support/handdown/ScopedCustomControlTypes.h"
#include <cstring>
#include <cwchar>
#include <memory>

namespace
{

const int kWidth = 1024;
const int kHeight = 768;
// Far from the colours looked for, so an unpainted screen cannot pass: its green channel is 64
// against the banner's 170, with a tolerance of only 24.
const D3DCOLOR kGround = 0xFF404040;
// The result detail's top-left corner in the match screen's layout.
const int kDetailX = 600;
const int kDetailY = 300;

// Right and bottom edges are excluded, as usual for a RECT, so an empty box counts 0.
int PixelsNear(const ScreenCapture& capture, const RECT& box, uint32_t colour, int tolerance)
{
    int count = 0;
    for (LONG y = box.top; y < box.bottom; ++y)
    {
        for (LONG x = box.left; x < box.right; ++x)
            count += capture.IsNear(x, y, colour, tolerance) ? 1 : 0;
    }
    return count;
}

GameResultValues WonALevel()
{
    GameResultValues values;
    std::memset(&values, 0, sizeof values);
    std::wcscpy(values.m_name, L"Ann");
    values.m_levelBefore = 1;
    values.m_experienceBefore = 50;
    // Two values packed in one word: 2 in the high byte and 1 in the low byte, 0x201.
    values.m_resultWord = (2 << 8) | 1;
    // Added to the 50 from before this makes 150, which carries the player from level 1 to 50
    // points into level 2.
    values.m_totalExperience = 100;
    values.m_playSeconds = 125;
    values.m_bonusFlags = 0x1;
    return values;
}

}

TEST(MatchResultSmoke, TheResultDetailShowsItsBannerBarAndLevelUpAfterTheCountUpOnARealDevice)
{
    SampleGuiDevice device(kWidth, kHeight, L"Korvel match result smoke");
    ASSERT_TRUE(device.IsReady());
    IKepEngine* engine = device.Engine();
    ASSERT_TRUE(g_playerLevelTable.Load(50, "Res/Script/ETC/LevelExp.xml"));
    ScopedCustomControlTypes customTypes;
    CGuiCustomControl::RegisterTypes();
    RecordingClientSound sounds;

    bool banner = false;
    bool bar = false;
    bool levelUp = false;
    ScreenCapture capture;
    const RECT levelUpRect = { kDetailX + 335, kDetailY + 122, kDetailX + 395, kDetailY + 140 };
    {
        CGuiRoot root;
        root.Create(engine->GetWindowHandle(), engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
        CGuiWindow screen;
        screen.Create(&root, CGuiRect(0, 0, kWidth, kHeight), 1);
        screen.SetOpen(true);
        MatchResultHost host;
        host.CreateInParent(&screen);
        ASSERT_NE(nullptr, host.GetLayout());
        host.SetOpen(true);
        ASSERT_NE(nullptr, host.Detail());
        host.Detail()->SetResult(WonALevel());

        // At most 120 steps of 0.05, or 6 units of update time. All three flags are set anew from
        // each capture, so the loop ends early only when a single picture shows everything.
        for (int frame = 0; frame < 120 && !(banner && bar && levelUp); ++frame)
        {
            SampleGuiDevice::PumpMessages();
            host.Detail()->Update(0.05f);
            // Frames drawn while the numbers still run are not judged, since bar and badge have
            // not reached their final look.
            if (host.Detail()->GetCountUp().GetPhase() != CGameResultCountUp::PhaseDone)
                continue;
            // A failed capture is not an error in itself; the next frame tries again, and the
            // flags stay false if none succeeds.
            if (!device.ShowAndCapture(root, kGround, capture))
                continue;
            // The won banner in its green, the bar's gold over a fifth of its width (50 of 248 in
            // level 2) and the panel beyond it, and the level-up badge in its yellow.
            banner = capture.IsNear(kDetailX + 200, kDetailY + 24, 0x3CAA50, 24);
            bar = PixelsNear(capture, RECT{ kDetailX + 12, kDetailY + 124, kDetailX + 60, kDetailY + 138 }, 0xE0A028,
                             60) > 100 &&
                  !capture.IsNear(kDetailX + 300, kDetailY + 130, 0xE0A028, 60);
            // The box is 60 by 18, or 1080 pixels, so more than 300 yellow ones are needed, which
            // leaves room for the badge's other colours.
            levelUp = PixelsNear(capture, levelUpRect, 0xFFDC50, 30) > 300;
        }
        EXPECT_EQ(CGameResultCountUp::PhaseDone, host.Detail()->GetCountUp().GetPhase());
        EXPECT_TRUE(banner) << std::hex << "banner 0x" << capture.Pixel(kDetailX + 200, kDetailY + 24);
        EXPECT_TRUE(bar) << std::hex << "bar 0x" << capture.Pixel(kDetailX + 20, kDetailY + 130) << ", beyond 0x"
                         << capture.Pixel(kDetailX + 300, kDetailY + 130);
        EXPECT_TRUE(levelUp) << "yellow pixels " << std::dec << PixelsNear(capture, levelUpRect, 0xFFDC50, 30);
        // The whole list is compared, so a missing, repeated or reordered sound fails too.
        EXPECT_EQ((std::vector<std::string>{ "+15", "16", "-15" }), sounds.Entries());

        // Children go before their parents, and all of them while the device still exists.
        host.Destroy();
        screen.Destroy();
        root.Destroy();
    }
}
