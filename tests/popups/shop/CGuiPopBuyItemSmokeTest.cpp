#include "client/data/items/Product.h"
#include "client/data/items/ProductInfo.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/gui/windows/CGuiRoot.h"
#include "client/popups/shop/CGuiCtrlCartItem.h"
#include "client/popups/shop/CGuiPopBuyItem.h"
#include "engine/include/IKepEngine.h"
#include "tests/support/platform/ScreenCapture.h"
#include "tests/support/screens/SampleGuiDevice.h"

#include "tests/support/handdown/ScopedCustomControlTypes.h"
#include <gtest/gtest.h>

namespace
{
const int kWidth = 640;
const int kHeight = 480;
const D3DCOLOR kGround = 0xFF404040;
// The checkout (380 x 330) lies centred; its rows at (10, 30) and (10, 118) inside it, each with
// its name at (80, 20) inside the row, 210 x 18.
const int kPopupX = (kWidth - 380) / 2;
const int kPopupY = (kHeight - 330) / 2;
const int kRowX = kPopupX + 10;
const int kRowY[2] = { kPopupY + 30, kPopupY + 118 };

RECT NameRect(int row)
{
    return RECT{ kRowX + 80, kRowY[row] + 20, kRowX + 290, kRowY[row] + 38 };
}

// A point of a row's picture (64 x 64 at (8, 10) in the row) inside the icon's coloured field, clear
// of the cell's frame and of the mark that counts its number.
POINT IconPoint(int row)
{
    return POINT{ kRowX + 8 + 45, kRowY[row] + 10 + 13 };
}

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

// The sample shop for one test.
struct SampleShop
{
    SampleShop() { loaded = ProductInfo::GetInstance()->Load(); }
    ~SampleShop() { ProductInfo::GetInstance()->Clear(); }
    bool loaded;
};

class StageStandIn : public CGuiDialogWindow
{
};
}

TEST(BuyItemSmoke, TheCheckoutShowsTwoCartRowsWithTheirNamesAndItemIconsOnARealDevice)
{
    SampleGuiDevice device(kWidth, kHeight, L"Korvel checkout smoke");
    ASSERT_TRUE(device.IsReady());
    IKepEngine* engine = device.Engine();
    ScopedCustomControlTypes customTypes;
    CGuiCustomControl::RegisterTypes();
    SampleShop shop;
    ASSERT_TRUE(shop.loaded);
    // The spiky hair (Icon_Parts_00) for gold and the name change ticket (Icon_Etc_00).
    Product* first = ProductInfo::GetInstance()->FindProduct(201);
    Product* second = ProductInfo::GetInstance()->FindProduct(301);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    const uint32_t icons[2] = { IconField(1, 0), IconField(2, 0) };

    bool rows = false;
    bool names = false;
    bool drawn = false;
    bool outside = false;
    ScreenCapture capture;
    {
        CGuiRoot root;
        root.Create(engine->GetWindowHandle(), engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
        StageStandIn stage;
        stage.CreateWithId(&root, 1);
        stage.SetRect(CGuiRect(0, 0, kWidth, kHeight));
        stage.SetOpen(true);
        CGuiPopBuyItem popup;
        popup.CreateInParent(&stage);
        ASSERT_NE(nullptr, popup.GetLayout());
        popup.AddItem(first);
        popup.AddItem(second);
        popup.SetRowsDeletable(true);
        ASSERT_TRUE(stage.OpenPopup(&popup, true));
        ASSERT_TRUE(popup.GetRow(0)->IsActive());
        ASSERT_TRUE(popup.GetRow(1)->IsActive());

        for (int frame = 0; frame < 60 && !(rows && names && drawn && outside); ++frame)
        {
            SampleGuiDevice::PumpMessages();
            stage.FrameMove(50.0f);
            if (!device.ShowAndCapture(root, kGround, capture))
                continue;
            // Each row's frame covers the ground left of its picture; the names leave ink; the
            // ground stays outside the popup.
            rows = !capture.IsNear(kRowX + 3, kRowY[0] + 40, 0x404040, 4) &&
                   !capture.IsNear(kRowX + 3, kRowY[1] + 40, 0x404040, 4);
            names = InkIn(capture, NameRect(0)) > 20 && InkIn(capture, NameRect(1)) > 20;
            drawn = capture.IsNear(IconPoint(0).x, IconPoint(0).y, icons[0], 12) &&
                    capture.IsNear(IconPoint(1).x, IconPoint(1).y, icons[1], 12);
            outside = capture.IsNear(kPopupX - 10, kPopupY + 10, 0x404040, 4);
        }
        EXPECT_TRUE(rows) << std::hex << "row 0x" << capture.Pixel(kRowX + 3, kRowY[0] + 40) << ", 0x"
                          << capture.Pixel(kRowX + 3, kRowY[1] + 40);
        EXPECT_TRUE(names) << "ink " << InkIn(capture, NameRect(0)) << ", " << InkIn(capture, NameRect(1));
        EXPECT_TRUE(drawn) << std::hex << "icons 0x" << capture.Pixel(IconPoint(0).x, IconPoint(0).y) << ", 0x"
                           << capture.Pixel(IconPoint(1).x, IconPoint(1).y) << " for 0x" << icons[0] << ", 0x"
                           << icons[1];
        EXPECT_TRUE(outside);
        popup.Destroy();
        stage.Destroy();
    }
}
