/*
 * Opens the checkout popup with two products on a real device and judges the result from captured
 * pixels. The popup hangs under a full-screen stage, which hangs under the GUI root; each pass
 * advances the stage, draws the root over a grey ground and samples the picture. The sample points
 * come from the layout constants, so moving the popup or its rows means changing those constants
 * too.
 */
#include "CGuiCtrlCartItem.h"
#include "CGuiCustomControl.h"
#include "CGuiPopBuyItem.h"
#include "CGuiRoot.h"
#include "IKepEngine.h"
#include "ItemBase.h"
#include "Product.h"
#include "SampleGuiDevice.h"
#include "ScreenCapture.h"

#include <gtest/gtest.h>

namespace
{
const int kWidth = 640;
const int kHeight = 480;
const D3DCOLOR kGround = 0xFF404040;
// The checkout (380 x 330) lies centred; its rows at (10, 30) and (10, 118) inside it, each with
// its name at (80, 20) inside the row, 210 x 18.
const int kPopupX = (kWidth - 380) / 2;
// On the 640 x 480 screen the popup starts at (130, 75), so the rows start at (140, 105) and (140,
// 193).
const int kPopupY = (kHeight - 330) / 2;
const int kRowX = kPopupX + 10;
const int kRowY[2] = {kPopupY + 30, kPopupY + 118};

RECT NameRect(int row)
{
    // Row 0 gives (220, 125) to (430, 143); right and bottom are exclusive.
    return RECT{kRowX + 80, kRowY[row] + 20, kRowX + 290, kRowY[row] + 38};
}

// Pixels of the box that differ clearly from the one at its bottom-right corner.
int InkIn(const ScreenCapture& capture, const RECT& box)
{
    // The corner pixel stands for the background, so the text must not reach it; otherwise the
    // background itself would be counted as ink.
    const uint32_t ground = capture.Pixel(box.right - 1, box.bottom - 1);
    int ink = 0;
    for (LONG y = box.top; y < box.bottom; ++y)
    {
        for (LONG x = box.left; x < box.right; ++x)
            ink += capture.IsNear(x, y, ground, 40) ? 0 : 1;
    }
    return ink;
}

Product SampleProduct(int index, const wchar_t* name, int priceType, int price)
{
    Product product;
    product.m_index = index;
    product.m_name = name;
    product.m_icon = "Panel_Frame";
    product.m_useType = ItemUseCount;
    product.m_optionUses[0] = 1;
    product.m_optionUses[1] = 5;
    product.m_priceType = priceType;
    product.m_optionPrices[0] = price;
    // The second option has 5 uses at four times the price: 500 becomes 2000.
    product.m_optionPrices[1] = price * 4;
    product.m_category = ItemCategorySpecial;
    product.m_sale = true;
    return product;
}

// Adds nothing to CGuiDialogWindow; it only serves as the parent that opens the popup.
class StageStandIn : public CGuiDialogWindow
{
};
}

TEST(BuyItemSmoke, TheCheckoutShowsTwoCartRowsWithTheirNamesOnARealDevice)
{
    SampleGuiDevice device(kWidth, kHeight, L"Korvel checkout smoke");
    ASSERT_TRUE(device.IsReady());
    IKepEngine* engine = device.Engine();
    CGuiCustomControl::RegisterTypes();
    // The cart receives pointers to these products, so they are declared outside the block and
    // outlive the popup.
    Product first = SampleProduct(1, L"Golden Racket", Product::PriceGold, 500);
    Product second = SampleProduct(2, L"Silver Shoes", Product::PriceCash, 300);

    bool rows = false;
    bool names = false;
    bool outside = false;
    ScreenCapture capture;
    {
        // The block ends the life of root, stage and popup before the device goes.
        CGuiRoot root;
        root.Create(engine->GetWindowHandle(), engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
        StageStandIn stage;
        stage.CreateWithId(&root, 1);
        stage.SetRect(CGuiRect(0, 0, kWidth, kHeight));
        stage.SetOpen(true);
        CGuiPopBuyItem popup;
        popup.CreateInParent(&stage);
        ASSERT_NE(nullptr, popup.GetLayout());
        popup.AddItem(&first);
        popup.AddItem(&second);
        popup.SetRowsDeletable(true);
        ASSERT_TRUE(stage.OpenPopup(&popup, true));
        ASSERT_TRUE(popup.GetRow(0)->IsActive());
        ASSERT_TRUE(popup.GetRow(1)->IsActive());

        // Stops at the first capture that meets all three conditions, and gives up after 60 frames
        // of 50.0f each. The flags are recomputed together, so they always describe one and the
        // same picture.
        for (int frame = 0; frame < 60 && !(rows && names && outside); ++frame)
        {
            SampleGuiDevice::PumpMessages();
            stage.FrameMove(50.0f);
            if (!device.ShowAndCapture(root, kGround, capture))
                continue;
            // Each row's frame covers the ground left of its picture; the names leave ink; the
            // ground stays outside the popup.
            rows = !capture.IsNear(kRowX + 3, kRowY[0] + 40, 0x404040, 4) &&
                   !capture.IsNear(kRowX + 3, kRowY[1] + 40, 0x404040, 4);
            // Over 20 differing pixels out of 210 x 18 = 3780 ignores stray specks but not a drawn
            // name.
            names = InkIn(capture, NameRect(0)) > 20 && InkIn(capture, NameRect(1)) > 20;
            outside = capture.IsNear(kPopupX - 10, kPopupY + 10, 0x404040, 4);
        }
        EXPECT_TRUE(rows) << std::hex << "row 0x" << capture.Pixel(kRowX + 3, kRowY[0] + 40) << ", 0x"
                          << capture.Pixel(kRowX + 3, kRowY[1] + 40);
        EXPECT_TRUE(names) << "ink " << InkIn(capture, NameRect(0)) << ", " << InkIn(capture, NameRect(1));
        EXPECT_TRUE(outside);
        // The child goes before its parent.
        popup.Destroy();
        stage.Destroy();
    }
}
