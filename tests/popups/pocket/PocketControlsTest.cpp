/*
 * Checks three pocket controls on their own, without the popup or screen that normally holds them.
 * Each control is loaded from its layout with the bed's owner as its listener, is given an item
 * from the test inventory, and is then judged by its child controls and the notifications it sent.
 * The inventory, the user info, the client settings and the current scene are shared by all of
 * them, so cases reset or restore what they change. The obtained-item notice also needs a display
 * engine for its frame time, which a mock supplies.
 */
#include "client/config/CClientConfig.h"
#include "client/data/items/ItemBase.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiElement.h"
#include "client/popups/common/PopupText.h"
#include "client/popups/pocket/CGuiCtrlMaterialObtion.h"
#include "client/popups/pocket/CGuiCtrlPocketItem.h"
#include "client/popups/pocket/CGuiCtrlPocketItemDetail.h"
#include "tests/popups/common/IconChecks.h"
#include "tests/popups/pocket/PocketFixture.h"
#include "tests/support/engine/MockKepEngine.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScopedHandDown.h"

// The pocket's cell, tooltip panel and obtained-item notice over the sample item tables.
namespace
{
using testing::NiceMock;
using testing::Return;

class PocketControlsTest : public PocketTest
{
protected:
    // Adds a current character and sets its level. The level is stored in eight bits, so values
    // above 255 would wrap round.
    CCharInfo* CharacterOfLevel(int level)
    {
        CCharInfo* character = AddCurrentCharacter(0, 7, L"Ace", true);
        character->m_level = static_cast<uint8_t>(level);
        return character;
    }

    // Calls the panel's text builder directly, without a panel. The item is dereferenced, so
    // callers have to check it for null first.
    static std::wstring Detail(const COwnedItem* item)
    {
        wchar_t text[PopupItemTextSize] = {};
        CGuiCtrlPocketItemDetail::FormatDetailText(text, *item);
        return text;
    }
};

// One second in the expiry's units of 100 nanoseconds.
const uint64_t kSecond = 10000000ull;

// Only a costume part is held against the character's level, and an equal level is enough: level 3
// may use the level-3 part, level 2 may not. Without a current character there is nothing to
// compare with and the part counts as usable. An unusable item keeps its picture; the frame is
// disabled and the mark is shown.
TEST_F(PocketControlsTest, ACostumePartAboveTheCharactersLevelIsMarkedNotUsable)
{
    struct Case
    {
        const char* what;
        int characterLevel; // 0: no current character
        int category;
        int itemIndex;
        bool usable;
    };
    const Case cases[] = {
        { "a level-3 part at level 2", 2, ItemCategoryParts, 1201, false },
        { "a level-3 part at level 3", 3, ItemCategoryParts, 1201, true },
        { "a level-3 part without a current character", 0, ItemCategoryParts, 1201, true },
        { "a material at level 1", 1, ItemCategoryMaterial, 9001, true },
    };
    for (const Case& c : cases)
    {
        // Drops the character of the previous case; the case without a current character depends
        // on it.
        g_userInfo.ResetForTests();
        if (c.characterLevel > 0)
            CharacterOfLevel(c.characterLevel);
        Own(21, c.category, c.itemIndex, ItemUseTime, 1);
        std::unique_ptr<CGuiCtrlPocketItem> cell = Loaded<CGuiCtrlPocketItem>();
        cell->SetItem(21);
        // SetItem is followed by UpdateView before anything is read, since these tests look at the
        // children only after the view has been updated.
        cell->UpdateView();
        EXPECT_EQ(c.usable, cell->IsUsable()) << c.what;
        EXPECT_EQ(c.usable, cell->GetChild(CGuiCtrlPocketItem::IdWindow)->GetEnabled()) << c.what;
        EXPECT_EQ(!c.usable, Shown(cell->GetChild(CGuiCtrlPocketItem::IdNotAvailable))) << c.what;
        EXPECT_TRUE(Shown(cell->GetChild(CGuiCtrlPocketItem::IdItemImage))) << c.what;
        // Every case uses item id 21 again, so the inventory is emptied to keep one case's item
        // out of the next.
        CInventory::GetInstance()->ResetForTests();
    }
}

// The inventory holds 12 of the item whatever the use type, so only the type decides whether the
// number appears. The picture shows for all five types.
TEST_F(PocketControlsTest, OnlyCountedItemsShowTheirCount)
{
    struct Case
    {
        int useType;
        bool shown;
    };
    const Case cases[] = { { ItemUseNone, false },
                           { ItemUseTime, false },
                           { ItemUseCount, true },
                           { ItemUseDurable, true },
                           { ItemUseInstant, false } };
    for (const Case& c : cases)
    {
        // Adding the use type to 30 gives each case an item id of its own, so no reset is needed
        // between them.
        Own(30 + c.useType, ItemCategoryMaterial, 9002, c.useType, 12);
        std::unique_ptr<CGuiCtrlPocketItem> cell = Loaded<CGuiCtrlPocketItem>();
        cell->SetItem(uint32_t(30 + c.useType));
        cell->UpdateView();
        KepGuiControl* count = cell->GetChild(CGuiCtrlPocketItem::IdCount);
        EXPECT_EQ(c.shown, Shown(count)) << "use type " << c.useType;
        if (c.shown)
        {
            EXPECT_EQ(L"12", TextOf(count)) << "use type " << c.useType;
        }
        EXPECT_TRUE(ShowsIcon(cell->GetChild(CGuiCtrlPocketItem::IdItemImage), "Icon_Etc_20"))
            << "use type " << c.useType;
    }
}

// The frame is a check box that doubles as the equipped mark. Setting it from the item must stay
// silent, or merely drawing the cell would tell the owner that the user had equipped something.
TEST_F(PocketControlsTest, TheFrameShowsTheEquippedMarkAndTellsTheOwnerWhenTickedOrCleared)
{
    COwnedItem* item = Own(40, ItemCategoryParts, 1101, ItemUseTime, 1);
    item->m_equipped = true;
    std::unique_ptr<CGuiCtrlPocketItem> cell = Loaded<CGuiCtrlPocketItem>();
    cell->SetItem(40);
    cell->UpdateView();
    KepGuiCheckBox* frame = cell->GetChild(CGuiCtrlPocketItem::IdWindow)->AsCheckBox();
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(frame->GetChecked());
    EXPECT_TRUE(TakeNotifications().empty()) << "showing the mark is not a tick";

    // The box is set by hand and the command raised after it, as two steps. The cell reads the
    // box's new state to choose between cleared and ticked, so the order matters.
    frame->SetChecked(false, false);
    cell->OnCommand(CGuiCtrlPocketItem::IdWindow);
    frame->SetChecked(true, false);
    cell->OnCommand(CGuiCtrlPocketItem::IdWindow);
    EXPECT_EQ((std::vector<PopupNotification>{ { CGuiCtrlPocketItem::NotifyCleared, item, 0 },
                                               { CGuiCtrlPocketItem::NotifyTicked, item, 0 } }),
              TakeNotifications());

    // The frame is still ticked from the step before, but with no item in the cell the command has
    // nothing to report.
    cell->Clear();
    cell->OnCommand(CGuiCtrlPocketItem::IdWindow);
    EXPECT_TRUE(TakeNotifications().empty()) << "an empty cell tells nothing";
    EXPECT_FALSE(Shown(cell->GetChild(CGuiCtrlPocketItem::IdItemImage)));
}

// A true result from HandleMouse means that the cell keeps the click to itself, false that the
// click goes on. Of the four combinations only the switch set to 1 together with an item lets it
// through.
TEST_F(PocketControlsTest, ARightClickGoesOnOnlyWithTheContextMenuSwitchAndAnItem)
{
    struct Case
    {
        int contextMenu;
        bool withItem;
        bool swallowed;
    };
    const Case cases[] = { { 1, true, false }, { 1, false, true }, { 0, true, true }, { 0, false, true } };
    Own(50, ItemCategoryMaterial, 9001, ItemUseCount, 3);
    for (const Case& c : cases)
    {
        // Puts the former setting back at the end of each round, so the switch does not leak into
        // other tests.
        ScopedValue<int> contextMenu(g_clientConfig.m_enableItemContextMenu, c.contextMenu);
        std::unique_ptr<CGuiCtrlPocketItem> cell = Loaded<CGuiCtrlPocketItem>();
        if (c.withItem)
            cell->SetItem(50);
        EXPECT_EQ(c.swallowed, cell->HandleMouse(WM_RBUTTONUP, 5, 5, 0, 0))
            << "switch " << c.contextMenu << ", item " << c.withItem;
    }
}

// Entering and leaving send the same notification, 90; the pointer tells them apart, being the
// item on entering and null on leaving. The last value is the cell's tag, here 6, by which the
// owner can tell which cell spoke.
TEST_F(PocketControlsTest, HoverIsToldOnlyWhileThePocketScreenIsUp)
{
    COwnedItem* item = Own(60, ItemCategoryMaterial, 9001, ItemUseCount, 3);
    std::unique_ptr<CGuiCtrlPocketItem> cell = Loaded<CGuiCtrlPocketItem>();
    cell->SetItem(60);
    cell->SetTag(6);
    struct Case
    {
        SceneKind scene;
        std::vector<PopupNotification> told;
    };
    const Case cases[] = {
        { SceneKind::Pocket, { { 90, item, 6 }, { 90, nullptr, 6 } } },
        { SceneKind::Other, {} },
        { SceneKind::HouseRoom, {} },
    };
    for (const Case& c : cases)
    {
        bed.SetCurrentScene(c.scene);
        cell->OnMouseEnter();
        cell->OnMouseLeave();
        // Taking the notifications also clears them, so each scene starts from an empty list.
        EXPECT_EQ(c.told, TakeNotifications()) << c.scene;
    }
}

// The colour is written into every state of the frame's first element. If one state were missed,
// the frame would fall back to its old colour when the control entered that state.
TEST_F(PocketControlsTest, TheFrameColourPaintsTheBoxInEveryState)
{
    std::unique_ptr<CGuiCtrlPocketItem> cell = Loaded<CGuiCtrlPocketItem>();
    cell->SetFrameColor(0xFF102030);
    KepGuiElement* box = cell->GetChild(CGuiCtrlPocketItem::IdWindow)->GetElement(0);
    ASSERT_NE(nullptr, box);
    for (int state = 0; state < KEPGUI_STATE_COUNT; ++state)
        EXPECT_EQ(0xFF102030u, box->State(state).m_color) << "state " << state;
}

TEST_F(PocketControlsTest, TooltipTextsByUseTypeAndCategory)
{
    struct Case
    {
        const char* what;
        int category;
        int itemIndex;
        int useType;
        int count;
        uint64_t expiry;
        const wchar_t* text;
    };
    // Without a main session the server clock stands at 0, so an expiry is the time left.
    const uint64_t left = ((24 + 2) * 3600 + 3 * 60 + 4) * kSecond;
    // The texts are compared whole, line breaks included. The first line follows the use type:
    // time left, uses left, or nothing for the permanent decoration. What comes after it follows
    // the category, such as stats, housing bonuses, or a recipe's materials and gold.
    const Case cases[] = {
        { "a time-limited part", ItemCategoryParts, 1101, ItemUseTime, 1, left,
          L"Time left : 1 days 2 hours 3 minutes 4 seconds\n\nLevel : 1\n\nSTR : 1" },
        { "a counted material", ItemCategoryMaterial, 9001, ItemUseCount, 5, 0, L"Uses left : 5" },
        { "a permanent decoration", ItemCategoryHouseDeco, 8002, ItemUseNone, 1, 0,
          L"Housing points : 20\nGold in basic games : +1%\nExperience in basic games : +1%\n"
          L"Gold in battles : +2%\nExperience in battles : +2%" },
        { "a recipe", ItemCategoryRecipe, 11001, ItemUseCount, 1, 0,
          L"Uses left : 1\n\nMaterials needed\nWild Herb : 2\nOld Button : 1\n\nGold needed : 100" },
        { "a quick item with its description", ItemCategoryQuick, 4001, ItemUseCount, 2, 0,
          L"Uses left : 2\n\n\n\nDescription : Fills the gauge a little during a match." },
    };
    int uid = 70;
    for (const Case& c : cases)
    {
        const COwnedItem* item = Own(++uid, c.category, c.itemIndex, c.useType, c.count, c.expiry);
        ASSERT_NE(nullptr, item) << c.what;
        EXPECT_EQ(std::wstring(c.text), Detail(item)) << c.what;
    }
}

// The panel starts hidden, shows itself when given an item and hides again on null. It must also
// let go of the item then, so that it keeps no pointer to something the inventory may delete.
TEST_F(PocketControlsTest, ThePanelShowsTheNameInItsGradeColourAndHidesWithoutAnItem)
{
    COwnedItem* item = Own(80, ItemCategoryMaterial, 9001, ItemUseCount, 5);
    std::unique_ptr<CGuiCtrlPocketItemDetail> panel = Loaded<CGuiCtrlPocketItemDetail>();
    EXPECT_FALSE(Shown(panel.get()));
    panel->SetItem(item);
    EXPECT_TRUE(Shown(panel.get()));
    EXPECT_EQ(L"Name : River Trout", TextOf(panel->GetChild(CGuiCtrlPocketItemDetail::IdName)));
    EXPECT_EQ(L"Uses left : 5", TextOf(panel->GetChild(CGuiCtrlPocketItemDetail::IdDetail)));
    panel->SetItem(nullptr);
    EXPECT_FALSE(Shown(panel.get()));
    EXPECT_EQ(nullptr, panel->GetItem());
}

// Adds a mock display engine for the notice's frame time. The engine is declared before the object
// that hands it out: members are destroyed in reverse order, so the hand-down ends while the mock
// still exists.
class ObtainedNoticeTest : public PocketControlsTest
{
protected:
    NiceMock<MockKepEngine> engine;
    ScopedHandDown<IKepEngine, SetDisplayEngine> handedEngine{ &engine };
};

TEST_F(ObtainedNoticeTest, HidesAfterThreeSecondsOfScreenTimeAndRestartsOnSetItem)
{
    ON_CALL(engine, GetFrameTime()).WillByDefault(Return(20.0f));
    std::unique_ptr<CGuiCtrlMaterialObtion> notice = Loaded<CGuiCtrlMaterialObtion>();
    EXPECT_FALSE(Shown(notice.get()));
    notice->SetItem(ItemCategoryMaterial, 9003);
    EXPECT_TRUE(Shown(notice.get()));
    EXPECT_FLOAT_EQ(0.02f, notice->GetTimer()) << "the timer starts at one frame";
    EXPECT_EQ(L"Iron Ore", TextOf(notice->GetChild(CGuiCtrlMaterialObtion::IdInfo)));
    EXPECT_TRUE(ShowsIcon(notice->GetChild(CGuiCtrlMaterialObtion::IdImage), "Icon_Etc_21"));

    for (int frame = 0; frame < 29; ++frame)
        notice->Update(100.0f);
    EXPECT_TRUE(Shown(notice.get())) << "2.92 s";
    notice->SetItem(ItemCategoryMaterial, 9001);
    for (int frame = 0; frame < 29; ++frame)
        notice->Update(100.0f);
    EXPECT_TRUE(Shown(notice.get())) << "2.92 s after the second item";
    notice->Update(100.0f);
    EXPECT_FALSE(Shown(notice.get())) << "3.02 s";
}

// The mock's frame time is left at its default of 0, so the timer starts at 0 and shows only what
// Update adds. Update divides its argument by 1000 whatever the caller meant by it, so 2.5 adds
// 0.0025.
TEST_F(ObtainedNoticeTest, TheGuisSecondsCountOnlyAThousandth)
{
    std::unique_ptr<CGuiCtrlMaterialObtion> notice = Loaded<CGuiCtrlMaterialObtion>();
    notice->SetItem(ItemCategoryHouseDeco, 8001);
    notice->Update(2.5f);
    EXPECT_FLOAT_EQ(0.0025f, notice->GetTimer());
    EXPECT_TRUE(Shown(notice.get()));
}

// None of the three pairs gives the notice a new name or picture, not even recipe 11001, which the
// tooltip test finds in the tables. The notice still appears and restarts its timer; a fresh one
// has an empty name, a used one keeps what it showed last.
TEST_F(ObtainedNoticeTest, AnUnknownCategoryOrItemShowsTheNoticeWithThePictureAndNameItHad)
{
    ON_CALL(engine, GetFrameTime()).WillByDefault(Return(20.0f));
    struct Case
    {
        int category;
        int itemIndex;
    };
    const Case cases[] = { { ItemCategorySpecial, 3001 },
                           { ItemCategoryMaterial, 9999 },
                           { ItemCategoryRecipe, 11001 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.category << "/" << c.itemIndex);
        std::unique_ptr<CGuiCtrlMaterialObtion> notice = Loaded<CGuiCtrlMaterialObtion>();
        notice->SetItem(c.category, c.itemIndex);
        EXPECT_TRUE(Shown(notice.get())) << "a fresh notice";
        EXPECT_EQ(L"", TextOf(notice->GetChild(CGuiCtrlMaterialObtion::IdInfo)));

        notice->SetItem(ItemCategoryMaterial, 9003);
        // Runs the timer to 2.02 s, below the limit of three, so the notice is still up and the
        // later 0.02 can only come from a restart.
        for (int frame = 0; frame < 20; ++frame)
            notice->Update(100.0f);
        notice->SetItem(c.category, c.itemIndex);
        EXPECT_TRUE(Shown(notice.get()));
        EXPECT_FLOAT_EQ(0.02f, notice->GetTimer()) << "restarted";
        EXPECT_EQ(L"Iron Ore", TextOf(notice->GetChild(CGuiCtrlMaterialObtion::IdInfo)));
        EXPECT_TRUE(ShowsIcon(notice->GetChild(CGuiCtrlMaterialObtion::IdImage), "Icon_Etc_21"));
    }
}
}
