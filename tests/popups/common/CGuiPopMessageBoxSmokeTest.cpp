/*
 * Shows a countdown message box on a real graphics device and judges it by the pixels captured
 * from the screen. The box hangs under a parent window that takes the place of its usual owner and
 * records any answer. Each pass pumps window messages, advances the box's clock, draws and
 * captures, until panel, buttons and countdown digits are all seen in one frame or 60 passes are
 * over.
 */
#include "client/config/CClientContext.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/windows/CGuiFontCache.h"
#include "client/gui/windows/CGuiRoot.h"
#include "client/gui/windows/GuiNotifyRecord.h"
#include "client/popups/common/CGuiPopMessageBox.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepState.h"
#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/platform/ScreenCapture.h"
#include "tests/support/screens/SampleGuiDevice.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>

namespace
{

const int kWidth = 640;
const int kHeight = 480;
const D3DCOLOR kGround = 0xFF404040;
// The box (360 x 180) lies centred: its top-left corner on the screen.
const int kBoxX = (kWidth - 360) / 2;
// With a 640 x 480 screen the box starts at (140, 150); the sample points below are offsets from
// that corner.
const int kBoxY = (kHeight - 180) / 2;

// The stage manager's place: the box's parent, counting the answers it gets.
class AnswerCounter : public CGuiWindow
{
public:
    void OnNotify(int code, void*, int) override { lastCode = code; }
    // Keeps only the latest code. 0 means that nothing has arrived, which works because the record
    // in the test uses the non-zero code 30.
    int lastCode = 0;
};

// The panel's inside (0xFF384450).
const uint32_t kPanel = 0x384450;

// Counts the pixels that differ from the panel colour by more than the tolerance, so text over the
// bare panel gives a positive count. The right and bottom edges are not included, as is usual for
// a RECT.
int InkIn(const ScreenCapture& capture, const RECT& box)
{
    int ink = 0;
    for (LONG y = box.top; y < box.bottom; ++y)
    {
        for (LONG x = box.left; x < box.right; ++x)
            ink += capture.IsNear(x, y, kPanel, 24) ? 0 : 1;
    }
    return ink;
}

// The countdown's text rectangle on the screen.
RECT TimeLeftRect()
{
    return RECT{ kBoxX + 150, kBoxY + 108, kBoxX + 210, kBoxY + 130 };
}

}

TEST(MessageBoxSmoke, ACountdownBoxShowsItsPanelYesAndNoAndTheSecondsLeftOnARealDevice)
{
    SampleGuiDevice device(kWidth, kHeight, L"Korvel message box smoke");
    ASSERT_TRUE(device.IsReady());
    IKepEngine* engine = device.Engine();

    // These live outside the inner scope together with the device, so the windows created inside
    // it are gone before the device is.
    bool shown = false;
    bool counting = false;
    ScreenCapture capture;
    {
        CGuiRoot root;
        root.Create(engine->GetWindowHandle(), engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
        AnswerCounter stageManager;
        stageManager.Create(&root, CGuiRect(0, 0, kWidth, kHeight), 1);
        stageManager.SetOpen(true);
        CGuiPopMessageBox box;
        box.CreateInParent(&stageManager);
        ASSERT_NE(nullptr, box.GetLayout());
        const GuiNotifyRecord yes = { 30, nullptr, 1 };
        ASSERT_EQ(1, box.ShowMessage(L"Delete this character?", CGuiPopMessageBox::ModeCountdown, &yes, nullptr));

        // At 0.05 per pass the loop uses at most 3 of the countdown's 15 seconds, so the box
        // cannot run out and press No before the final checks.
        for (int frame = 0; frame < 60 && !(shown && counting); ++frame)
        {
            SampleGuiDevice::PumpMessages();
            box.FrameMove(0.05f);
            // A frame that could not be captured is skipped without touching the flags, but it
            // still uses up a pass and its share of the countdown.
            if (!device.ShowAndCapture(root, kGround, capture))
                continue;
            // The panel's inside beside the text, Yes and No in the theme's button colour (left of
            // their labels), the hidden OK's place between them showing the panel, and the
            // seconds' ink over the panel.
            shown = capture.IsNear(kBoxX + 12, kBoxY + 150, kPanel, 16) &&
                    capture.IsNear(kBoxX + 85, kBoxY + 151, 0x5C82C0, 24) &&
                    capture.IsNear(kBoxX + 205, kBoxY + 151, 0x5C82C0, 24) &&
                    capture.IsNear(kBoxX + 180, kBoxY + 151, kPanel, 16);
            // More than 10 differing pixels are asked for, so a few stray ones do not pass as
            // digits.
            counting = InkIn(capture, TimeLeftRect()) > 10;
        }
        EXPECT_TRUE(shown) << std::hex << "panel 0x" << capture.Pixel(kBoxX + 12, kBoxY + 150) << ", yes 0x"
                           << capture.Pixel(kBoxX + 85, kBoxY + 151) << ", no 0x"
                           << capture.Pixel(kBoxX + 205, kBoxY + 151) << ", between 0x"
                           << capture.Pixel(kBoxX + 180, kBoxY + 151);
        EXPECT_TRUE(counting) << "ink " << std::dec << InkIn(capture, TimeLeftRect());
        // Nobody has answered, so the box must still be open and the parent must not have received
        // a code.
        EXPECT_TRUE(box.IsOpen());
        EXPECT_EQ(0, stageManager.lastCode);

        // The box goes first, while its parent and the root still exist.
        box.Destroy();
        root.Destroy();
    }
}
