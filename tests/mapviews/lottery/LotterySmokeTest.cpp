#include "client/config/ClientLinks.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/ItemBase.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/gui/windows/CGuiRoot.h"
#include "client/mapviews/lottery/CGuiPopLottery.h"
#include "client/popups/pocket/CGuiPopTransMutation.h"
#include "engine/include/IKepEngine.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/platform/ScreenCapture.h"
#include "tests/support/screens/SampleGuiDevice.h"

#include "tests/support/handdown/ScopedCustomControlTypes.h"
#include <gtest/gtest.h>

// The lottery machine and the transmutation popup over the sample tree on a real device, read
// back from the display.
namespace
{
const int kWidth = 640;
const int kHeight = 480;
const D3DCOLOR kGround = 0xFF404040;

// The colour tools/make-item-icons gives a cell's field: sheet is the sheet's place in the icon list.
uint32_t IconField(int sheet, int cell)
{
    const uint32_t red = 60 + (cell * 37 + sheet * 71) % 180;
    const uint32_t green = 60 + (cell * 59 + sheet * 13) % 180;
    const uint32_t blue = 60 + (cell * 23 + sheet * 97) % 180;
    return (red << 16) | (green << 8) | blue;
}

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

// The owned items of one test.
struct SampleInventory
{
    SampleInventory() { CInventory::GetInstance()->ResetForTests(); }
    ~SampleInventory() { CInventory::GetInstance()->ResetForTests(); }
};

class StageStandIn : public CGuiDialogWindow
{
};

// The root and the stage every popup of these tests opens over.
struct SmokeScreen
{
    explicit SmokeScreen(IKepEngine* engine)
    {
        root.Create(engine->GetWindowHandle(), engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
        stage.CreateWithId(&root, 1);
        stage.SetRect(CGuiRect(0, 0, kWidth, kHeight));
        stage.SetOpen(true);
    }
    ~SmokeScreen() { stage.Destroy(); }

    CGuiRoot root;
    StageStandIn stage;
};
}

TEST(LotterySmoke, TheLotteryMachineIsDrawnInsideItsView)
{
    SampleGuiDevice device(kWidth, kHeight, L"Korvel lottery smoke");
    ASSERT_TRUE(device.IsReady());
    IKepEngine* engine = device.Engine();
    ScopedHandDown<IKepEngine, SetDisplayEngine> handedEngine(engine);
    ScopedCustomControlTypes customTypes;
    CGuiCustomControl::RegisterTypes();
    SampleInventory inventory;
    CInventory::GetInstance()->AddOrUpdate(200, ItemCategoryLottery, 13001, ItemUseCount, 7, 0, 0);
    // The popup (420 x 400) lies centred; its view at (10, 32), 400 x 300.
    const int popupX = (kWidth - 420) / 2;
    const int popupY = (kHeight - 400) / 2;
    const RECT view = { popupX + 10, popupY + 32, popupX + 410, popupY + 332 };
    // The machine stands right of the view's middle, the NPC left of it; the far left strip of the
    // view is empty.
    const RECT machine = { popupX + 210, popupY + 40, popupX + 330, popupY + 320 };
    const RECT empty = { popupX + 14, popupY + 36, popupX + 60, popupY + 328 };

    bool drawn = false;
    bool clear = false;
    ScreenCapture capture;
    {
        SmokeScreen screen(engine);
        CGuiPopLottery popup;
        popup.CreateInParent(&screen.stage);
        ASSERT_NE(nullptr, popup.GetLayout());
        ASSERT_NE(nullptr, popup.GetNpc()->GetModel());
        ASSERT_NE(nullptr, popup.GetMachine()->GetModel());
        ASSERT_NE(nullptr, popup.GetOpenMachine()->GetModel());
        popup.SetLotteryInfo(200);
        ASSERT_TRUE(screen.stage.OpenPopup(&popup, true));
        for (int frame = 0; frame < 60 && !(drawn && clear); ++frame)
        {
            SampleGuiDevice::PumpMessages();
            screen.stage.FrameMove(50.0f);
            if (!device.ShowAndCapture(screen.root, kGround, capture))
                continue;
            drawn = InkIn(capture, machine) > 2000;
            clear = InkIn(capture, empty) < 50;
        }
        EXPECT_TRUE(drawn) << "ink " << InkIn(capture, machine);
        EXPECT_TRUE(clear) << "ink " << InkIn(capture, empty);
        EXPECT_FALSE(capture.IsNear(view.left + 4, view.top + 4, 0x404040, 4)) << "the popup's panel behind the view";
        popup.Destroy();
    }
}

TEST(LotterySmoke, TheTransmutationShowsTheMaterialIconsInItsSlots)
{
    SampleGuiDevice device(kWidth, kHeight, L"Korvel transmutation smoke");
    ASSERT_TRUE(device.IsReady());
    IKepEngine* engine = device.Engine();
    ScopedCustomControlTypes customTypes;
    CGuiCustomControl::RegisterTypes();
    SampleInventory inventory;
    // The four-material recipe with three of its materials held.
    CInventory::GetInstance()->AddOrUpdate(100, ItemCategoryRecipe, 11003, ItemUseCount, 1, 0, 0);
    CInventory::GetInstance()->AddOrUpdate(101, ItemCategoryMaterial, 9001, ItemUseCount, 5, 0, 0);
    // The popup (390 x 250) lies centred; slot i's picture (48 x 48) at (19 + 62 i, 36). A point of
    // the icon's coloured field, right of the mark that counts its number; the empty slots show
    // cell 4 of the special sheet.
    const int popupX = (kWidth - 390) / 2;
    const int popupY = (kHeight - 250) / 2;
    const auto point = [&](int slot) { return POINT{ popupX + 19 + 62 * slot + 41, popupY + 36 + 10 }; };
    const uint32_t expected[CGuiPopTransMutation::SlotCount] = { IconField(2, 19), IconField(2, 20), IconField(2, 21),
                                                                 IconField(2, 22), IconField(3, 4),  IconField(3, 4) };
    bool drawn = false;
    ScreenCapture capture;
    {
        SmokeScreen screen(engine);
        CGuiPopTransMutation popup;
        popup.CreateInParent(&screen.stage);
        ASSERT_NE(nullptr, popup.GetLayout());
        popup.SetRecipe(100);
        ASSERT_TRUE(screen.stage.OpenPopup(&popup, true));
        for (int frame = 0; frame < 60 && !drawn; ++frame)
        {
            SampleGuiDevice::PumpMessages();
            screen.stage.FrameMove(50.0f);
            if (!device.ShowAndCapture(screen.root, kGround, capture))
                continue;
            drawn = true;
            for (int slot = 0; slot < CGuiPopTransMutation::SlotCount; ++slot)
                drawn = drawn && capture.IsNear(point(slot).x, point(slot).y, expected[slot], 14);
        }
        for (int slot = 0; slot < CGuiPopTransMutation::SlotCount; ++slot)
            EXPECT_TRUE(capture.IsNear(point(slot).x, point(slot).y, expected[slot], 14))
                << std::hex << "slot " << slot << ": 0x" << capture.Pixel(point(slot).x, point(slot).y) << " for 0x"
                << expected[slot];
        popup.Destroy();
    }
}
