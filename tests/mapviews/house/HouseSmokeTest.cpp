/*
 * Renders the decoration popup and the two house views on a real device and judges the captured
 * pixels. Popup icons are compared point by point with computed colours, while the 3D views are
 * judged by how many pixels differ from the ground inside and beside their rectangle. Frames are
 * repeated up to a limit, because a capture may fail or not show the content yet. Tests that load
 * models must first hand the device's engine down to the display code.
 */
#include "client/MapMgr/house/MapFurniture.h"
#include "client/MapMgr/objects/MapNpc.h"
#include "client/config/ClientLinks.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/gui/windows/CGuiRoot.h"
#include "client/mapviews/house/CGuiCtrlFurniture.h"
#include "client/mapviews/house/CGuiCtrlOutDoorHouse.h"
#include "client/mapviews/house/CGuiPopHouseItem.h"
#include "engine/include/IKepEngine.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/platform/ScreenCapture.h"
#include "tests/support/screens/SampleGuiDevice.h"

#include <gtest/gtest.h>

#include "tests/support/handdown/ScopedCustomControlTypes.h"
#include <memory>
#include <set>

// The house decoration popup and the house views over the sample tree on a real device, read back
// from the display.
namespace
{
const int kWidth = 640;
const int kHeight = 480;
const D3DCOLOR kGround = 0xFF404040;
// Where the views stand on the screen, outside any layout.
const RECT kView = { 170, 90, 470, 390 };

// The colour tools/make-item-icons gives a cell's field: sheet is the sheet's place in the icon list.
uint32_t IconField(int sheet, int cell)
{
    // Each channel stays within 60 to 239. Sheet 2, cell 16 gives red 60 + 734 % 180 = 74, green
    // 60 + 970 % 180 = 130 and blue 60 + 562 % 180 = 82, so 0x4A8252.
    const uint32_t red = 60 + (cell * 37 + sheet * 71) % 180;
    const uint32_t green = 60 + (cell * 59 + sheet * 13) % 180;
    const uint32_t blue = 60 + (cell * 23 + sheet * 97) % 180;
    return (red << 16) | (green << 8) | blue;
}

// Pixels of the box that differ clearly from the ground.
int InkIn(const ScreenCapture& capture, const RECT& box)
{
    int ink = 0;
    for (LONG y = box.top; y < box.bottom; ++y)
    {
        // The alpha byte is masked off before the comparison. Right and bottom are exclusive, as
        // usual for a RECT.
        for (LONG x = box.left; x < box.right; ++x)
            ink += capture.IsNear(x, y, kGround & 0xFFFFFF, 40) ? 0 : 1;
    }
    return ink;
}

// Empties the shared inventory on both ends, so a test neither sees the items of an earlier one
// nor leaves its own behind.
struct SampleInventory
{
    SampleInventory() { CInventory::GetInstance()->ResetForTests(); }
    ~SampleInventory() { CInventory::GetInstance()->ResetForTests(); }
};

// Adds nothing to the dialog window; it gives the popup a parent that can open it.
class StageStandIn : public CGuiDialogWindow
{
};

struct SmokeScreen
{
    explicit SmokeScreen(IKepEngine* engine)
    {
        root.Create(engine->GetWindowHandle(), engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
        stage.CreateWithId(&root, 1);
        stage.SetRect(CGuiRect(0, 0, kWidth, kHeight));
        stage.SetOpen(true);
    }
    // The stage is a child of the root, so it is taken down here, while the root still exists.
    ~SmokeScreen() { stage.Destroy(); }

    CGuiRoot root;
    StageStandIn stage;
};

// Builds a view without a parent or a layout node; its rectangle comes from a control template
// filled from kView.
template <class View>
std::unique_ptr<View> Loaded()
{
    std::unique_ptr<View> view(new View(nullptr));
    KepGuiControlTemplate place;
    place.m_x = kView.left;
    place.m_y = kView.top;
    place.m_w = kView.right - kView.left;
    place.m_h = kView.bottom - kView.top;
    // A fatal assertion needs a function that returns void, so a failed load is only recorded here
    // and the view is returned all the same.
    EXPECT_TRUE(view->LoadFromXml("cView", nullptr, &place));
    return view;
}

class HouseSmoke : public testing::Test
{
protected:
    // Draws the view alone over the ground until it shows ink, and answers its ink and the ink of
    // the strip left of it.
    void Draw(CGuiModelViewControl* view, int* inside, int* outside)
    {
        SmokeScreen screen(device.Engine());
        ScreenCapture capture;
        // The strip spans x 10 to 160 and stops 10 pixels short of the view, so a model that
        // spills out to the left shows up in it.
        const RECT left = { 10, kView.top, kView.left - 10, kView.bottom };
        for (int frame = 0; frame < 60; ++frame)
        {
            SampleGuiDevice::PumpMessages();
            if (!device.ShowAndCapture(screen.root, kGround, capture, [view] { view->RenderModel(); }))
                continue;
            *inside = InkIn(capture, kView);
            *outside = InkIn(capture, left);
            // Stops at the first good frame. If none comes, the numbers of the last captured frame
            // stay and fail the caller's checks.
            if (*inside > 1000 && *outside < 50)
                return;
        }
    }

    SampleGuiDevice device{ kWidth, kHeight, L"Korvel house smoke" };
    // The user info is a global as well, so it is reset along with each test.
    ScopedReset account{ [] { g_userInfo.ResetForTests(); } };
};
}

TEST_F(HouseSmoke, APageOfDecorationsShowsTheirIcons)
{
    ASSERT_TRUE(device.IsReady());
    ScopedCustomControlTypes customTypes;
    CGuiCustomControl::RegisterTypes();
    SampleInventory inventory;
    // Sixteen pieces of furniture, their icons cells 16 and 17 of the third sheet in turn.
    const int indices[2] = { 8001, 8002 };
    // Even cells get 8001 and odd cells 8002, so neighbours in a row must show different icons and
    // one picture repeated everywhere would fail.
    for (int uid = 0; uid < CGuiPopHouseItem::CellCount; ++uid)
        CInventory::GetInstance()->AddOrUpdate(300 + uid, ItemCategoryHouseDeco, indices[uid % 2], ItemUseCount, 1, 0,
                                               0);
    // The popup (300 x 376) lies centred; cell i at (22 + 64 col, 56 + 64 row), its picture 6 in.
    // A point of the icon's coloured field, right of the mark that counts its number.
    const int popupX = (kWidth - 300) / 2;
    const int popupY = (kHeight - 376) / 2;
    // The popup's corner is at (170, 52). Cell 5 is column 1, row 1, so its point is x = 170 + 22
    // + 64 + 47 = 303 and y = 52 + 56 + 64 + 16 = 188.
    const auto point = [&](int cell) {
        return POINT{ popupX + 22 + 64 * (cell % 4) + 6 + 41, popupY + 56 + 64 * (cell / 4) + 6 + 10 };
    };
    bool drawn = false;
    ScreenCapture capture;
    {
        SmokeScreen screen(device.Engine());
        CGuiPopHouseItem popup;
        popup.CreateInParent(&screen.stage);
        ASSERT_NE(nullptr, popup.GetLayout());
        ASSERT_TRUE(screen.stage.OpenPopup(&popup, true));
        for (int frame = 0; frame < 60 && !drawn; ++frame)
        {
            SampleGuiDevice::PumpMessages();
            screen.stage.FrameMove(50.0f);
            if (!device.ShowAndCapture(screen.root, kGround, capture))
                continue;
            // A frame counts only if all the cells match at once; one wrong cell sends the loop on
            // to another frame.
            drawn = true;
            for (int cell = 0; cell < CGuiPopHouseItem::CellCount; ++cell)
                drawn = drawn && capture.IsNear(point(cell).x, point(cell).y, IconField(2, 16 + cell % 2), 14);
        }
        // Checks the last capture again cell by cell, so a failure names the cell and the colour
        // found there.
        for (int cell = 0; cell < CGuiPopHouseItem::CellCount; ++cell)
            EXPECT_TRUE(capture.IsNear(point(cell).x, point(cell).y, IconField(2, 16 + cell % 2), 14))
                << std::hex << "cell " << cell << ": 0x" << capture.Pixel(point(cell).x, point(cell).y);
        // The theme's panel inside its frame, tinted by the layout's own colour (130, 90, 40).
        EXPECT_TRUE(capture.IsNear(popupX + 6, popupY + 30, 0x1D180D, 8))
            << std::hex << "the popup's own panel colour: 0x" << capture.Pixel(popupX + 6, popupY + 30);
        // The popup goes before the screen that holds its parent stage.
        popup.Destroy();
    }
}

// Every piece of furniture of the sample table loads, so the house screens can place any of them.
TEST_F(HouseSmoke, TheDecorationTableNamesModelsThatLoad)
{
    ASSERT_TRUE(device.IsReady());
    // Stands before the views, so the engine is already set while they load and, as locals end in
    // reverse order, still set when they are destroyed.
    ScopedHandDown<IKepEngine, SetDisplayEngine> handedEngine(device.Engine());
    std::unique_ptr<CGuiCtrlFurniture> view = Loaded<CGuiCtrlFurniture>();
    std::set<int> footprints;
    for (const CGuiCtrlFurniture::Piece& piece : view->GetPieces())
    {
        EXPECT_NE(nullptr, piece.m_model->GetModel()) << piece.m_itemIndex;
        footprints.insert(piece.m_model->m_footprintType);
    }
    // A set counts a value as 0 or 1, so this asks for at least one piece of each footprint type.
    for (int type : { 1, 2, 5, 14 })
        EXPECT_EQ(1u, footprints.count(type)) << "footprint type " << type;
    // The table must also hold what the furniture view's pieces do not prove: at least one outdoor
    // piece, kind 0 with m_inHouse 0, and one house part, kind 1.
    bool outdoor = false;
    bool housePart = false;
    const ItemHouseDecoList* table = ItemHouseDecoList::GetInstance();
    for (int position = 0; position < table->GetCount(); ++position)
    {
        outdoor = outdoor || (table->GetAt(position)->m_kind == 0 && table->GetAt(position)->m_inHouse == 0);
        housePart = housePart || table->GetAt(position)->m_kind == 1;
    }
    EXPECT_TRUE(outdoor);
    EXPECT_TRUE(housePart);
    EXPECT_NE(nullptr, view->GetHouseModel()->GetModel());
    std::unique_ptr<CGuiCtrlOutDoorHouse> outside = Loaded<CGuiCtrlOutDoorHouse>();
    EXPECT_NE(nullptr, outside->GetModel(1)->GetModel());
    EXPECT_NE(nullptr, outside->GetModel(2)->GetModel());
}

TEST_F(HouseSmoke, TheViewsDrawAPieceTheInteriorAndTheHutInsideTheirRectangle)
{
    ASSERT_TRUE(device.IsReady());
    ScopedHandDown<IKepEngine, SetDisplayEngine> handedEngine(device.Engine());
    std::unique_ptr<CGuiCtrlFurniture> furniture = Loaded<CGuiCtrlFurniture>();
    std::unique_ptr<CGuiCtrlOutDoorHouse> outside = Loaded<CGuiCtrlOutDoorHouse>();
    struct Case
    {
        const char* what;
        CGuiModelViewControl* view;
        int mode;
        int item;
    };
    // The hut's zeros are placeholders, as mode and item are passed on only to the furniture view.
    const Case cases[] = {
        { "the table", furniture.get(), CGuiCtrlFurniture::ModeFurniture, 8001 },
        { "the hut's interior", furniture.get(), CGuiCtrlFurniture::ModeHouse, -1 },
        { "the hut", outside.get(), 0, 0 },
    };
    for (const Case& c : cases)
    {
        // Two cases share the one furniture view, so what it shows has to be set before each
        // drawing.
        if (c.view == furniture.get())
            furniture->SetShownItem(c.mode, c.item);
        // Draw leaves these alone if no frame could be captured; starting at 0 then fails the
        // lower bound on the ink.
        int inside = 0;
        int outsideInk = 0;
        Draw(c.view, &inside, &outsideInk);
        EXPECT_GT(inside, 1000) << c.what;
        EXPECT_LT(outsideInk, 50) << c.what;
    }
}
