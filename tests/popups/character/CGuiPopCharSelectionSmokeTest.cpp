#include "client/config/CClientContext.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/gui/windows/CGuiRoot.h"
#include "client/popups/character/CGuiPopCharSelection.h"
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

#include "tests/support/handdown/ScopedCustomControlTypes.h"
#include <cwchar>
#include <memory>

namespace
{
const int kWidth = 640;
const int kHeight = 480;
const D3DCOLOR kGround = 0xFF404040;
// The popup (320 x 246) lies centred; the stat panel at (38, 64) inside it, its STR gauge at
// (48, 28) inside the panel, 120 x 14.
const int kPopupX = (kWidth - 320) / 2;
const int kPopupY = (kHeight - 246) / 2;
const int kGaugeX = kPopupX + 38 + 48;
const int kGaugeY = kPopupY + 64 + 28 + 7;
// The panel's "STR" label at (4, 26) inside it, 40 x 18: its text is short, so the label's far
// end shows what lies under the text.
const RECT kStrLabel = { kPopupX + 38 + 4, kPopupY + 64 + 26, kPopupX + 38 + 44, kPopupY + 64 + 44 };

// Pixels of the box that differ clearly from the one at its bottom-right corner.
int InkIn(const ScreenCapture& capture, const RECT& box)
{
    const uint32_t ground = capture.Pixel(box.right - 1, box.bottom - 1);
    int ink = 0;
    for (LONG y = box.top; y < box.bottom; ++y)
    {
        for (LONG x = box.left; x < box.right; ++x)
            ink += capture.IsNear(x, y, ground, 40) ? 0 : 1;
    }
    return ink;
}

class StageStandIn : public CGuiDialogWindow
{
};
}

TEST(CharSelectionSmoke, ThePopupShowsItsPanelAndTheModelsStatGaugesOnARealDevice)
{
    SampleGuiDevice device(kWidth, kHeight, L"Korvel character selection smoke");
    ASSERT_TRUE(device.IsReady());
    IKepEngine* engine = device.Engine();
    ScopedCustomControlTypes customTypes;
    CGuiCustomControl::RegisterTypes();

    bool panel = false;
    bool gauge = false;
    bool label = false;
    ScreenCapture capture;
    {
        CGuiRoot root;
        root.Create(engine->GetWindowHandle(), engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
        StageStandIn stage;
        stage.CreateWithId(&root, 1);
        stage.SetRect(CGuiRect(0, 0, kWidth, kHeight));
        stage.SetOpen(true);
        CGuiPopCharSelection popup;
        popup.CreateInParent(&stage);
        ASSERT_NE(nullptr, popup.GetLayout());
        ASSERT_TRUE(stage.OpenPopup(&popup, true));

        for (int frame = 0; frame < 60 && !(panel && gauge && label); ++frame)
        {
            SampleGuiDevice::PumpMessages();
            stage.FrameMove(50.0f);
            if (!device.ShowAndCapture(root, kGround, capture))
                continue;
            // The panel covers the ground inside the popup and leaves it outside; the STR gauge
            // is filled at its start and not at its far end (no base stat reaches 95).
            panel = !capture.IsNear(kPopupX + 6, kPopupY + 200, 0x404040, 4) &&
                    capture.IsNear(kPopupX - 10, kPopupY + 10, 0x404040, 4);
            gauge = !capture.IsNear(kGaugeX + 2, kGaugeY, capture.Pixel(kGaugeX + 116, kGaugeY), 4);
            label = InkIn(capture, kStrLabel) > 0;
        }
        popup.Destroy();
        stage.Destroy();
    }
    EXPECT_TRUE(panel);
    EXPECT_TRUE(gauge);
    EXPECT_TRUE(label) << "the stat panel's own label text left no ink";
}
