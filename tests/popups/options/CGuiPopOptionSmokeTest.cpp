#include "client/config/CClientContext.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/gui/windows/CGuiFontCache.h"
#include "client/gui/windows/CGuiRoot.h"
#include "client/popups/options/CGuiPopOption.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/KepFactories.h"
#include "tests/gui/windows/GuiFixtures.h"
#include "tests/support/handdown/RecordingClientSound.h"
#include "tests/support/platform/ScreenCapture.h"
#include "tests/support/screens/SampleGuiDevice.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

const D3DCOLOR kGround = 0xFF404040;

}

// The option popup from the sample layout, opened centred on a 640 x 480 back buffer: its panel
// at (70, 3) to (570, 477), the OK button near its bottom and the ground around it.
TEST(OptionPopupSmoke, DrawsTheOptionPopupOverTheSampleThemeOnARealDevice)
{
    GuiReportRecorder reports;
    SampleGuiDevice device(640, 480, L"Korvel option popup smoke");
    ASSERT_TRUE(device.IsReady());
    IKepEngine* engine = device.Engine();
    RecordingClientSound silent;

    {
        CGuiRoot root;
        root.Create(engine->GetWindowHandle(), engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
        root.SetRect(CGuiRect(0, 0, 640, 480));
        CGuiDialogWindow screen;
        screen.CreateWithId(&root, 1);
        screen.SetRect(CGuiRect(0, 0, 640, 480));
        CGuiPopOption popup;
        popup.CreateInParent(&screen);
        ASSERT_NE(nullptr, popup.GetLayout());
        ASSERT_TRUE(screen.OpenPopup(&popup, true));

        ScreenCapture capture;
        bool shown = false;
        for (int frame = 0; frame < 50 && !shown; ++frame)
        {
            SampleGuiDevice::PumpMessages();
            screen.FrameMove(16.0f);
            if (!device.ShowAndCapture(root, kGround, capture))
                continue;
            // Ground left of the panel, the panel's translucent fill, the OK button in the built-in look.
            shown = capture.IsNear(20, 240, 0x404040, 16) && capture.IsNear(330, 153, 0x394450, 24) &&
                    capture.IsNear(376, 447, 0xC8C8C8, 24);
        }
        EXPECT_TRUE(shown) << std::hex << "ground 0x" << capture.Pixel(20, 240) << ", panel 0x"
                           << capture.Pixel(330, 153) << ", OK 0x" << capture.Pixel(376, 447);

        popup.Destroy();
        screen.Destroy();
        root.Destroy();
    }
}
