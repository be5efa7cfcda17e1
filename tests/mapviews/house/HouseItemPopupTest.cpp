/*
 * Drives the popup by clicks and direct notifications, then checks its cells, the items' counts
 * and marks, and the notifications it sends. Ticked furniture is placed at once: the popup reports
 * it, closes, and lowers the count if the piece belongs where the player is. A ticked house part
 * is only marked and waits for the OK button and a Yes. The placed list is kept apart from the
 * counts, and the tests fill it by hand in the house screen's stead.
 */
#include "client/MapMgr/MapMgr.h"
#include "client/data/items/ItemBase.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/mapviews/house/CGuiPopHouseItem.h"
#include "client/popups/pocket/CGuiCtrlPocketItem.h"
#include "engine/include/KepExports.h"
#include "tests/MapMgr/MapFixtures.h"
#include "tests/popups/pocket/PocketFixture.h"
#include "tests/support/handdown/ScopedGlobals.h"

#include <cstring>

// The house decoration popup over the popup test bed with the sample decorations: its two tabs
// and pages over the inventory, the placed list the house screen keeps in it, and what it tells
// the house screen.
namespace
{
// Sample decorations: furniture for inside (8001 table) and outside (8006 bench), house parts
// (8003 wallpaper, 8007 trim).
const int kTable = 8001;
const int kBench = 8006;
const int kWallpaper = 8003;
const int kTrim = 8007;

class HouseItemPopupTest : public PocketTest
{
protected:
    void SetUp() override
    {
        PocketTest::SetUp();
        popup = bed.Build<CGuiPopHouseItem>();
        ASSERT_NE(nullptr, popup->GetLayout());
    }

    // The uids the sixteen cells show, 0 for an empty cell.
    std::vector<int> CellUids() const
    {
        std::vector<int> uids;
        for (int cell = 0; cell < CGuiPopHouseItem::CellCount; ++cell)
        {
            const COwnedItem* item = popup->GetCell(cell)->GetItem();
            uids.push_back(item != nullptr ? item->m_uid : 0);
        }
        return uids;
    }
    // Pads the list with empty cells to the full page, so Cells({ 0, 501 }) means an empty first
    // cell, 501 in the second and nothing after it.
    static std::vector<int> Cells(std::initializer_list<int> first)
    {
        std::vector<int> uids(first);
        uids.resize(CGuiPopHouseItem::CellCount, 0);
        return uids;
    }

    // Also false when the name has no control or the control is no radio button, so only a true
    // answer shows that the button exists.
    bool Checked(const char* radio) const
    {
        KepGuiRadioButton* button = bed.Find(radio) != nullptr ? bed.Find(radio)->AsRadioButton() : nullptr;
        return button != nullptr && button->GetChecked();
    }

    // The sample hut's map of that index current: 0 its interior, 1 its yard. The installed maps
    // are read from the tree that holds them loose.
    static void EnterHouseMap(int index)
    {
        // The map paths are relative, so this guard has to last through both the project load and
        // the map change.
        ScopedCurrentDirectory maps(MapFixturesPath("Sample"));
        MapMgr::GetInstance()->LoadProject("Res/House/Level01");
        MapMgr::GetInstance()->ChangeMap(index);
    }

    // The house screen picking the cell's item, as a click on it ticks it.
    void Tick(COwnedItem* item) { popup->OnNotify(CGuiCtrlPocketItem::NotifyTicked, item, 0); }

    // Empties the whole collection and returns the matches, so notifications with other codes are
    // lost to later calls.
    std::vector<PopupNotification> CodesFromPopup(int code)
    {
        std::vector<PopupNotification> found;
        for (const PopupNotification& notification : TakeNotifications())
        {
            if (notification.code == code)
                found.push_back(notification);
        }
        return found;
    }

    CGuiPopHouseItem* popup = nullptr;
    // The map manager is shared by the whole process; without the reset, a house map entered by
    // one test would decide in the next which furniture is counted out.
    ScopedReset maps{ [] { MapMgr::GetInstance()->ResetForTests(); } };
};

TEST_F(HouseItemPopupTest, BuildsClosedUnderItsNameOnTheFurnitureTab)
{
    EXPECT_STREQ("HouseItem", popup->GetName());
    EXPECT_FALSE(popup->IsOpen());
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_TRUE(Checked("btTabHouse00"));
    EXPECT_FALSE(Checked("btTabHouse01"));
    EXPECT_TRUE(Shown(bed.Find("btAllClear")));
    EXPECT_FALSE(Shown(bed.Find("btOK")));
    // With nothing owned there is still one page, not "01/00".
    EXPECT_EQ(L"01/01", TextOf(bed.Find("stPage")));
}

TEST_F(HouseItemPopupTest, PlacingTheLastPieceHidesItUntilItComesBack)
{
    COwnedItem* bench = Own(500, ItemCategoryHouseDeco, kBench, ItemUseCount, 1);
    COwnedItem* table = Own(501, ItemCategoryHouseDeco, kTable, ItemUseCount, 2);
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_EQ(Cells({ 500, 501 }), CellUids());

    // Outside the house the bench belongs here: its count goes to 0 as the house screen places it.
    ASSERT_TRUE(bed.Click("cPocketItem00"));
    EXPECT_EQ((std::vector<PopupNotification>{ { CGuiPopHouseItem::NotifyPlacePiece, bench, 0 } }),
              CodesFromPopup(CGuiPopHouseItem::NotifyPlacePiece));
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(0, bench->m_count);
    EXPECT_FALSE(bench->m_equipped);
    // A count of 0 does not hide a piece by itself; one that is not placed still shows at 0. With
    // the uid also on the placed list its cell goes blank, and the table stays in the second cell
    // instead of moving up.
    popup->AddPlacedItem(500);
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_EQ(Cells({ 0, 501 }), CellUids());

    // Takes the uid off the placed list and raises the count from 0 to 1. The popup is still open,
    // so Refresh is called before its cells are read again.
    popup->ReturnItem(500);
    popup->Refresh();
    EXPECT_EQ(1, bench->m_count);
    EXPECT_TRUE(popup->GetPlacedItems().empty());
    EXPECT_EQ(Cells({ 500, 501 }), CellUids());
    EXPECT_EQ(2, table->m_count);
}

TEST_F(HouseItemPopupTest, KeepsAPlacedIdOnceAndReturningAnUnplacedIdOnlyRaisesItsCount)
{
    COwnedItem* table = Own(501, ItemCategoryHouseDeco, kTable, ItemUseCount, 0);
    popup->AddPlacedItem(501);
    popup->AddPlacedItem(501);
    // The inventory holds no 77, yet the list takes it: adding does not depend on owning the item.
    popup->AddPlacedItem(77);
    EXPECT_EQ((std::vector<uint32_t>{ 501, 77 }), popup->GetPlacedItems());

    popup->ReturnItem(501);
    EXPECT_EQ((std::vector<uint32_t>{ 77 }), popup->GetPlacedItems());
    EXPECT_EQ(1, table->m_count);
    // 501 is no longer on the list, but its count still rises from 1 to 2. A caller must therefore
    // return each placed piece once only, or the stock grows.
    popup->ReturnItem(501);
    EXPECT_EQ(2, table->m_count);
    popup->ReturnItem(999);
    EXPECT_EQ((std::vector<uint32_t>{ 77 }), popup->GetPlacedItems()) << "an id the inventory lacks";

    popup->ClearPlacedItems();
    EXPECT_TRUE(popup->GetPlacedItems().empty());
}

TEST_F(HouseItemPopupTest, TheHouseTabShowsOnlyPartsInStockAndItsOwnButtons)
{
    Own(510, ItemCategoryHouseDeco, kWallpaper, ItemUseTime, 0);
    Own(511, ItemCategoryHouseDeco, kTrim, ItemUseTime, 2);
    Own(500, ItemCategoryHouseDeco, kBench, ItemUseCount, 0);
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_EQ(Cells({ 500 }), CellUids()) << "a piece not placed shows at count 0";

    ASSERT_TRUE(bed.Click("btTabHouse01"));
    EXPECT_EQ(1, popup->GetTab());
    // The wallpaper is out of stock but keeps its place as a blank first cell, so the trim is in
    // the second. Furniture differs here: the bench showed at count 0.
    EXPECT_EQ(Cells({ 0, 511 }), CellUids());
    EXPECT_TRUE(Checked("btTabHouse01"));
    EXPECT_FALSE(Checked("btTabHouse00"));
    EXPECT_FALSE(Shown(bed.Find("btAllClear")));
    EXPECT_TRUE(Shown(bed.Find("btOK")));

    popup->SetOpen(false);
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_EQ(1, popup->GetTab()) << "opening keeps the tab";
}

TEST_F(HouseItemPopupTest, SeventeenPiecesMakeTwoPagesThatWrapBothWays)
{
    // The uids run from 600 to 616: sixteen fill the first page up to 615, and 616 stands alone on
    // the second.
    for (int uid = 600; uid < 617; ++uid)
        Own(uid, ItemCategoryHouseDeco, kTable, ItemUseCount, 1);
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_EQ(L"01/02", TextOf(bed.Find("stPage")));
    EXPECT_EQ(600, CellUids()[0]);
    EXPECT_EQ(615, CellUids()[15]);

    // An empty cells list means that only the page text is checked for that step.
    struct Step
    {
        const char* button;
        const wchar_t* page;
        std::vector<int> cells;
    };
    // The steps build on each other: from page 1 forward to 2, forward again round to 1, back
    // round to 2, and back to 1.
    const Step steps[] = {
        { "btNextPage", L"02/02", Cells({ 616 }) },
        { "btNextPage", L"01/02", {} },
        { "btPrevPage", L"02/02", Cells({ 616 }) },
        { "btPrevPage", L"01/02", {} },
    };
    for (const Step& step : steps)
    {
        ASSERT_TRUE(bed.Click(step.button));
        EXPECT_EQ(step.page, TextOf(bed.Find("stPage"))) << step.button;
        if (!step.cells.empty())
        {
            EXPECT_EQ(step.cells, CellUids()) << step.button;
        }
    }
    ASSERT_TRUE(bed.Click("btTabHouse01"));
    EXPECT_EQ(L"01/01", TextOf(bed.Find("stPage"))) << "a tab starts on its first page";
}

// A piece is counted out of its stock only where it belongs: inside the house or outside it.
TEST_F(HouseItemPopupTest, APieceIsCountedOutOnlyWhereItBelongs)
{
    struct Case
    {
        const char* where;
        int map;
        int itemIndex;
        int countAfter;
    };
    // Each piece starts with a stock of 2, so 1 means counted out. The table goes down only in the
    // interior. The bench goes down in the yard and also with no map loaded, which counts as
    // outside.
    const Case cases[] = {
        { "no map", -1, kTable, 2 },  { "no map", -1, kBench, 1 }, { "interior", 0, kTable, 1 },
        { "interior", 0, kBench, 2 }, { "yard", 1, kTable, 2 },    { "yard", 1, kBench, 1 },
    };
    for (const Case& c : cases)
    {
        // Both the map and the inventory are cleared in each round, since uid 700 is used again
        // for a different decoration and the last round's map would change the outcome.
        MapMgr::GetInstance()->ResetForTests();
        if (c.map >= 0)
        {
            EnterHouseMap(c.map);
            ASSERT_EQ(c.map == 0, MapMgr::GetInstance()->IsInHouse()) << c.where;
        }
        CInventory::GetInstance()->ResetForTests();
        COwnedItem* item = Own(700, ItemCategoryHouseDeco, c.itemIndex, ItemUseCount, 2);
        ASSERT_TRUE(bed.Open(popup));
        Tick(item);
        EXPECT_EQ(c.countAfter, item->m_count) << c.where << " " << c.itemIndex;
        // The placing is reported and the popup closes in every case, even where the count stays
        // at 2.
        EXPECT_EQ(1u, CodesFromPopup(CGuiPopHouseItem::NotifyPlacePiece).size()) << c.where << " " << c.itemIndex;
        EXPECT_FALSE(popup->IsOpen());
    }
}

TEST_F(HouseItemPopupTest, AHousePartIsSelectedAloneAndUsedAfterYes)
{
    COwnedItem* wallpaper = Own(510, ItemCategoryHouseDeco, kWallpaper, ItemUseTime, 1);
    COwnedItem* trim = Own(511, ItemCategoryHouseDeco, kTrim, ItemUseTime, 1);
    ASSERT_TRUE(bed.Open(popup));
    ASSERT_TRUE(bed.Click("btTabHouse01"));
    ASSERT_TRUE(bed.Click("btOK"));
    EXPECT_TRUE(bed.Boxes().empty()) << "nothing selected";

    // The second tick moves the mark from the wallpaper to the trim, so one part at most is
    // selected. Unlike furniture, a house part neither closes the popup nor reports a placing.
    Tick(wallpaper);
    Tick(trim);
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_FALSE(wallpaper->m_equipped);
    EXPECT_TRUE(trim->m_equipped);
    EXPECT_EQ(trim, popup->GetSelectedItem());
    EXPECT_TRUE(CodesFromPopup(CGuiPopHouseItem::NotifyPlacePiece).empty());

    ASSERT_TRUE(bed.Click("btOK"));
    ASSERT_EQ(1u, bed.Boxes().size());
    EXPECT_EQ("GUI_MSG_DECO_ITEM_USE", bed.Boxes()[0].key);
    EXPECT_EQ(2, bed.Boxes()[0].mode);
    // The question carries the code and the item with it, and its Yes sends exactly these on to
    // the owner.
    EXPECT_EQ(CGuiPopHouseItem::NotifyUseHousePart, bed.Boxes()[0].yes.m_code);
    EXPECT_EQ(trim, bed.Boxes()[0].yes.m_object);
    EXPECT_TRUE(trim->m_equipped) << "outside the house the trim keeps its mark";
    // Throws away what was collected so far, so the check below sees only what the Yes sends.
    TakeNotifications();
    ASSERT_TRUE(bed.AnswerBox(PopupTestBed::Yes));
    EXPECT_EQ((std::vector<PopupNotification>{ { CGuiPopHouseItem::NotifyUseHousePart, trim, 0 } }),
              CodesFromPopup(CGuiPopHouseItem::NotifyUseHousePart));

    // Inside the house the marks go as the question is asked.
    EnterHouseMap(0);
    ASSERT_TRUE(MapMgr::GetInstance()->IsInHouse());
    // The trim is still selected after the first Yes, so OK asks again. Answered boxes stay in the
    // list, hence two.
    ASSERT_TRUE(bed.Click("btOK"));
    EXPECT_EQ(2u, bed.Boxes().size());
    EXPECT_FALSE(trim->m_equipped);

    // The mark is already off by now; clearing the item must leave it so.
    popup->OnNotify(CGuiCtrlPocketItem::NotifyCleared, trim, 0);
    EXPECT_FALSE(trim->m_equipped);
}

TEST_F(HouseItemPopupTest, ClearAllAsksFirstAndItsYesGoesToTheOwner)
{
    Own(500, ItemCategoryHouseDeco, kBench, ItemUseCount, 1);
    ASSERT_TRUE(bed.Open(popup));
    ASSERT_TRUE(bed.Click("btAllClear"));
    ASSERT_EQ(1u, bed.Boxes().size());
    EXPECT_EQ("MSG_GUI_POP_ALL_CLEAR", bed.Boxes()[0].key);
    EXPECT_EQ(2, bed.Boxes()[0].mode);
    // The popup clears nothing itself: the Yes only sends a code without an item, and the owner
    // has to act on it.
    TakeNotifications();
    ASSERT_TRUE(bed.AnswerBox(PopupTestBed::Yes));
    EXPECT_EQ((std::vector<PopupNotification>{ { CGuiPopHouseItem::NotifyClearAll, nullptr, 0 } }),
              CodesFromPopup(CGuiPopHouseItem::NotifyClearAll));

    ASSERT_TRUE(bed.Click("btCancel"));
    EXPECT_FALSE(popup->IsOpen());
}

// An owned decoration the decoration table has no record of cannot be placed or used.
TEST_F(HouseItemPopupTest, ADecorationWithoutItsRecordIsNotTaken)
{
    ASSERT_TRUE(bed.Open(popup));
    for (int kind : { CGuiPopHouseItem::KindFurniture, CGuiPopHouseItem::KindHousePart })
    {
        // This item is a local outside the inventory and is gone after the round, so the popup
        // must not hold on to it; the null selection below checks that.
        COwnedItem stray{ nullptr, 900, ItemCategoryHouseDeco, kind, 8999, ItemUseCount, 3, 0, false };
        Tick(&stray);
        EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), "House decoration 8999 has no record")) << KepGetTraceMsgA();
        EXPECT_TRUE(CodesFromPopup(CGuiPopHouseItem::NotifyPlacePiece).empty()) << "kind " << kind;
        EXPECT_EQ(3, stray.m_count) << "kind " << kind;
        EXPECT_FALSE(stray.m_equipped) << "kind " << kind;
        EXPECT_TRUE(popup->IsOpen()) << "kind " << kind;
        EXPECT_EQ(nullptr, popup->GetSelectedItem()) << "kind " << kind;
    }
    ASSERT_TRUE(bed.Click("btTabHouse01"));
    // Neither round left a selection, so OK has nothing to ask about, even on the tab for house
    // parts.
    ASSERT_TRUE(bed.Click("btOK"));
    EXPECT_TRUE(bed.Boxes().empty());
}
}
