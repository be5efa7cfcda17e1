/*
 * Drives the pocket stage from outside through the inputs it gets in play: button commands,
 * notifications from its cells, menu rows, packets and frames. What it did is read back from the
 * worn preview, the inventory, the active popup, the recorded message boxes and the commands sent.
 * Most tests stock the inventory with Own, enter the stage, act on it and then compare whole lists
 * of boxes or commands, so an extra box or packet fails as surely as a lacking one. Forget drops
 * what was recorded so far, and it has to stand before a step whose expectation is meant to cover
 * that step alone.
 */
#include "client/stages/shop/CPocketStage.h"
#include "client/data/items/COwnedItem.h"
#include "client/data/items/ItemBase.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/pocket/CGuiCtrlPocketItem.h"
#include "client/popups/pocket/CGuiCtrlPocketItemDetail.h"
#include "client/popups/pocket/CGuiPopTransMutation.h"
#include "tests/stages/shop/ShopStageFixture.h"
#include "tests/support/match/MatchEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{

// The tests here expect this command when an instant special item is used, with the item's uid as
// the first four bytes of the body.
const int kFeedPet = 7130;
// Sent once the cube's opening is far enough along, not when the mix starts; the answer to it is
// 9151.
const int kTransmute = 9150;

}

// 12 is the pocket's index in the stage manager, the same number the tests give to ChangeStage
// when they come back to it by hand.
class PocketStageTest : public ScreenStageFixture<CPocketStage, 12>
{
protected:
    std::wstring PageText() const
    {
        KepGuiStatic* page = screen->GetStatic(CPocketStage::IdPage);
        return page != nullptr ? page->GetText() : L"<none>";
    }
    // Looks the uid up anew at each call and gives null once the item is gone, which is how the
    // tests check adding and removal. A pointer kept across a delivered packet could outlive its
    // item.
    COwnedItem* Item(int uid) const { return CInventory::GetInstance()->FindByUid(uid); }
    // Notifies the stage as a ticked cell does, without needing the item's category or tab to be
    // on show. The uid must be owned, or the stage gets a null item.
    void Tick(int uid) { screen->OnNotify(CPocketStage::NotifyTicked, Item(uid), 0); }
    // Builds a body of 16-bit values only; packets with byte or 32-bit fields are put together in
    // the tests themselves.
    void DeliverShorts(int command, std::initializer_list<int> values)
    {
        CSendPacket sent(static_cast<int16_t>(command));
        for (int value : values)
            sent.AddShort(int16_t(value));
        Deliver(sent);
    }
    // The menu row chosen on the cell showing the item.
    void MenuRow(int cell, int row)
    {
        // The cell's control goes along as the source, and from it the stage knows which item is
        // meant, so the item must be on show in that cell. The tests use row 0 for the parcel, 1
        // for selling, 3 for splitting and 4 for merging.
        screen->OnMenuCommand(CPocketStage::IdMenu, row, nullptr, screen->GetControl(CPocketStage::IdFirstItem + cell));
    }

    RecordingMatchEngine matchEngine;
};

TEST_F(PocketStageTest, LayoutBindsEveryRow)
{
    // Each row pairs a control id, kept as text and turned back by atoi, with the layout name
    // bound to it. The sample is spread over the table, so a row put in or left out shifts the
    // later ids and one of the names no longer fits.
    const char* const some[][2] = { { "0", "stGold" },
                                    { "13", "cmPocketMenu" },
                                    { "18", "btCategoryMaterial" },
                                    { "19", "btCategoryRecipe" },
                                    { "36", "cPocketItem15" },
                                    { "55", "btTabMaterial04" },
                                    { "58", "btTabRecipe02" },
                                    { "82", "gTransMutationTimeBar" },
                                    { "89", "cPocketDetailRight" } };
    // Asserted for each id first, since the name check below goes through the pointer.
    for (int id = 0; id < CPocketStage::BindingCount; ++id)
        ASSERT_NE(nullptr, screen->GetControl(id)) << id;
    for (const auto& row : some)
        EXPECT_STREQ(row[1], screen->GetControl(std::atoi(row[0]))->GetName());
    // The tag is the cell's own index; hover notifications carry such a tag, and the side of the
    // detail is chosen from it.
    for (int cell = 0; cell < CPocketStage::ItemsPerPage; ++cell)
        EXPECT_EQ(cell, screen->GetItemCell(cell)->GetTag());
}

TEST_F(PocketStageTest, MaterialsAndRecipesHaveTheirOwnTabFamilies)
{
    Enter();
    EXPECT_EQ(L"01/01", PageText()) << "an empty list still has one page";
    screen->OnCommand(CPocketStage::IdCategoryMaterial);
    // GetTab takes this category index, not the button's id: 5 for materials and 4 for recipes.
    EXPECT_EQ(5, screen->GetCategoryIndex());
    screen->OnCommand(CPocketStage::IdTabMaterial + 3);
    EXPECT_EQ(3, screen->GetTab(5));
    EXPECT_EQ(ItemCategoryMaterial, screen->GetItemCategory());
    // A material tab's number is the item sub as it stands, 3 for 3, unlike the part tabs at the
    // end of this test, where tab 1 gives sub 2.
    EXPECT_EQ(3, screen->GetItemSub());
    screen->OnCommand(CPocketStage::IdCategoryRecipe);
    EXPECT_EQ(4, screen->GetCategoryIndex());
    screen->OnCommand(CPocketStage::IdTabRecipe + 2);
    EXPECT_EQ(2, screen->GetTab(4));
    EXPECT_EQ(ItemCategoryRecipe, screen->GetItemCategory());
    screen->OnCommand(CPocketStage::IdFirstCategory);
    screen->OnCommand(CPocketStage::IdTabParts + 1);
    EXPECT_EQ(ItemCategoryParts, screen->GetItemCategory());
    EXPECT_EQ(2, screen->GetItemSub()) << "part tabs list slot groups from 1";
}

TEST_F(PocketStageTest, CellsShowTheItemsOfTheCategory)
{
    // Two quick items and one special: under the quick tab the first two fill cells 0 and 1, and
    // cell 2 stays empty because 603 is filtered out rather than shown after them.
    Own({ { 601, ItemCategoryQuick, 4001, 3 },
          { 602, ItemCategoryQuick, 4002, 1 },
          { 603, ItemCategorySpecial, 3001 } });
    Enter();
    screen->OnCommand(CPocketStage::IdCategoryItems);
    screen->OnCommand(CPocketStage::IdTabItems + 1);
    ASSERT_NE(nullptr, screen->GetItemCell(0)->GetItem());
    ASSERT_NE(nullptr, screen->GetItemCell(1)->GetItem());
    EXPECT_EQ(nullptr, screen->GetItemCell(2)->GetItem());
    EXPECT_EQ(ItemCategoryQuick, screen->GetItemCell(0)->GetItem()->m_category);
}

TEST_F(PocketStageTest, UsingItemsByCategory)
{
    // Three quick items for two basic slots, so that the last one finds no room.
    Own({ { 701, ItemCategorySpecial, 3003 },
          { 702, ItemCategoryQuick, 4001 },
          { 703, ItemCategoryQuick, 4002 },
          { 704, ItemCategoryQuick, 4003 } });
    Enter();
    // An instant special asks with a countdown; Yes uses it.
    Tick(701);
    ASSERT_EQ(std::vector<std::wstring>{ Text("MSG_USE_INSTANT_ITEM") }, Boxes());
    EXPECT_EQ(3, boxHost.boxes[0].mode);
    EXPECT_EQ(52, boxHost.boxes[0].yes.m_code);
    // The box's Yes carries the item's uid, so the answer alone tells which item to use.
    EXPECT_EQ(701, boxHost.boxes[0].yes.m_value);
    AnswerYes(0);
    ASSERT_EQ(std::vector<int>{ kFeedPet }, SentCommands());
    int32_t used = 0;
    // The body is raw bytes, so the uid is copied out instead of being read through a cast
    // pointer. The assertion before it makes sure there is a packet to read.
    std::memcpy(&used, Sent()[0].body.data(), 4);
    EXPECT_EQ(701, used);

    // Quick items fill the two basic slots, then the slots are full.
    Forget();
    // With the flag at zero only the two basic slots take items: 702 goes to slot 0, 703 to slot
    // 1, and 704 gets the box about full slots.
    screen->GetPreview().m_quickSlotFlag = 0;
    Tick(702);
    Tick(703);
    EXPECT_EQ(702, screen->GetPreview().m_quickSlots[0]);
    EXPECT_EQ(703, screen->GetPreview().m_quickSlots[1]);
    EXPECT_TRUE(Item(702)->m_equipped);
    Tick(704);
    EXPECT_EQ(std::vector<std::wstring>{ Text("MSG_SPECIAL_SLOT_IS_FULL") }, Boxes());
}

TEST_F(PocketStageTest, CostumePartsFollowTheBodyStyles)
{
    // Parts 1402 and 1403 can be worn by this character type and 1101 cannot, which the last tick
    // relies on.
    current->m_charType = 3;
    Own({ { 801, ItemCategoryParts, 1402 }, { 802, ItemCategoryParts, 1403 }, { 803, ItemCategoryParts, 1101 } });
    Enter();
    // Socks go to part 4 and a full body to part 2, and they exclude each other. The order 801,
    // 802, 801 tries it both ways: the part ticked last stays and the other's place returns to 0.
    Tick(801);
    EXPECT_EQ(1402, screen->GetPreview().m_partItems[4]);
    Tick(802);
    EXPECT_EQ(1403, screen->GetPreview().m_partItems[2]);
    EXPECT_EQ(0, screen->GetPreview().m_partItems[4]) << "a full body takes the socks off";
    Tick(801);
    EXPECT_EQ(0, screen->GetPreview().m_partItems[2]) << "socks take the full body off";
    Tick(803);
    EXPECT_EQ(0, screen->GetPreview().m_partItems[0]) << "another character's part is not put on";
    EXPECT_FALSE(Item(803)->m_equipped);
}

TEST_F(PocketStageTest, HoverShowsTheDetailAwayFromTheColumn)
{
    Own({ { 901, ItemCategoryParts, 1101 } });
    Enter();
    auto* left = static_cast<CGuiCtrlPocketItemDetail*>(screen->GetControl(CPocketStage::IdDetailLeft));
    auto* right = static_cast<CGuiCtrlPocketItemDetail*>(screen->GetControl(CPocketStage::IdDetailRight));
    struct Case
    {
        int tag;
        bool onRight;
    };
    // The results fit rows of four cells: columns 0 and 1 show the detail on the right, columns 2
    // and 3 on the left. Tag 13 is column 1 (13 = 3 * 4 + 1) and so on the right, tag 14 is column
    // 2 and on the left.
    const Case cases[] = { { 0, true }, { 1, true },  { 2, false }, { 3, false },
                           { 4, true }, { 13, true }, { 14, false } };
    for (const Case& c : cases)
    {
        screen->OnNotify(CPocketStage::NotifyHover, Item(901), c.tag);
        EXPECT_EQ(c.onRight ? Item(901) : nullptr, right->GetItem()) << c.tag;
        EXPECT_EQ(c.onRight ? nullptr : Item(901), left->GetItem()) << c.tag;
    }
    // A null item ends the hover. The last case, tag 14, left the item in the left detail, so this
    // really clears something.
    screen->OnNotify(CPocketStage::NotifyHover, nullptr, 2);
    EXPECT_EQ(nullptr, left->GetItem());
}

TEST_F(PocketStageTest, MenuRowsSellSplitMergeAndWait)
{
    Own({ { 1001, ItemCategoryParts, 1101, 1, 1 } });
    Enter();
    // Set just before the menu row and without remaking the stage, so the switch is read when the
    // row is chosen.
    g_clientConfig.m_enableParcel = 0;
    MenuRow(0, 0);
    EXPECT_EQ(std::vector<std::wstring>{ Text("MSG_PLEASE_WAIT_THIS_CONTENT") }, Boxes()) << "no parcels";
    Forget();
    // Selling opens no popup yet: the row only sends 7430, and the sell popup comes with the
    // answer 7431.
    MenuRow(0, 1);
    ASSERT_EQ(std::vector<int>{ 7430 }, SentCommands());
    Forget();
    MenuRow(0, 3);
    EXPECT_EQ(std::vector<std::wstring>{ Text("MSG_NO_SPLIT_ITEM") }, Boxes()) << "a single costume part";
    Forget();
    // Refused on the client: the box is shown and no command goes out.
    MenuRow(0, 4);
    EXPECT_EQ(std::vector<std::wstring>{ Text("MSG_NO_PUT_TOGETHER_ITEM") }, Boxes());
    EXPECT_TRUE(SentCommands().empty());
}

TEST_F(PocketStageTest, ConfigurationSwitchesEnableTheLotteryAndParcels)
{
    for (int on : { 0, 1 })
    {
        SCOPED_TRACE(on ? "switches on" : "switches off");
        g_clientConfig.m_enableLottery = on;
        g_clientConfig.m_enableParcel = on;
        // The stage is remade after the switches are set, so that it is built under them; the
        // inventory is then stocked again for the new stage.
        Remake();
        Own({ { 1001, ItemCategoryParts, 1101, 1, 1 } });
        Enter();
        KepGuiControl* lottery = screen->GetControl(CPocketStage::IdCategoryLottery);
        ASSERT_NE(nullptr, lottery);
        EXPECT_EQ(on != 0, lottery->IsActive());
        EXPECT_EQ(on != 0, lottery->GetEnabled());
        MenuRow(0, 0);
        if (on)
        {
            EXPECT_EQ(&screen->GetParcelPopup(), screen->GetActivePopup());
            EXPECT_TRUE(Boxes().empty());
            screen->ClosePopup();
        }
        else
        {
            EXPECT_EQ(std::vector<std::wstring>{ Text("MSG_PLEASE_WAIT_THIS_CONTENT") }, Boxes());
        }
    }
}

TEST_F(PocketStageTest, StackedItemsSplitAndMerge)
{
    // A stack of six can be split, unlike the single costume part above. Material 9002 is listed
    // under material tab 1, which has to be chosen before the cell shows it.
    Own({ { 1101, ItemCategoryMaterial, 9002, 6 } });
    Enter();
    screen->OnCommand(CPocketStage::IdCategoryMaterial);
    screen->OnCommand(CPocketStage::IdTabMaterial + 1);
    ASSERT_NE(nullptr, screen->GetItemCell(0)->GetItem());
    MenuRow(0, 3);
    EXPECT_EQ(&screen->GetSplitPopup(), screen->GetActivePopup());
    EXPECT_EQ(1101u, screen->GetSplitPopup().GetItemId());
    screen->ClosePopup();
    // Merging asks nothing and sends 7437 at once. As the list holds only that command, opening
    // and closing the split popup sent nothing.
    MenuRow(0, 4);
    ASSERT_EQ(std::vector<int>{ 7437 }, SentCommands());
}

TEST_F(PocketStageTest, AnswersShowTheirTexts)
{
    struct Case
    {
        int command;
        // Read as an unsigned byte or a signed short, depending on the flag after it: 7431 and
        // 7433 answer with a byte (254, 255), the others with a short (-1, -4).
        int result;
        bool byte;
        const char* key;
    };
    const Case cases[] = {
        { 7431, 254, true, "MSG_SELL_IMPOSSIBLE_ITEM" },
        { 7431, 255, true, "MSG_SELL_NO_ITEM_AT_ITEM_LIST" },
        { 7431, 7, true, nullptr },
        { 7433, 0, true, "MSG_ITEM_SELL_SUCCESS" },
        { 7433, 254, true, "MSG_SELL_IMPOSSIBLE_ITEM" },
        { 7433, 255, true, "MSG_SELL_NO_ITEM_AT_ITEM_LIST" },
        { 7436, -1, false, "MSG_NO_SPLIT_ITEM" },
        { 7436, -4, false, "MSG_SPLIT_ITEM_FAILED" },
        { 7438, -1, false, "MSG_NO_PUT_TOGETHER_ITEM" },
        { 7438, 3, false, "MSG_PUT_TOGETHER_ITEM_FAILED" },
        { 8602, -1, false, "MSG_SEND_PARCEL_FAILED" },
    };
    Enter();
    for (const Case& c : cases)
    {
        Forget();
        CSendPacket sent(static_cast<int16_t>(c.command));
        if (c.byte)
            sent.AddByte(uint8_t(c.result));
        else
            sent.AddShort(int16_t(c.result));
        Deliver(sent);
        // A null key means that the answer must pass without any box, as 7431 does with result 7.
        const std::vector<std::wstring> expected =
            c.key != nullptr ? std::vector<std::wstring>{ Text(c.key) } : std::vector<std::wstring>{};
        EXPECT_EQ(expected, Boxes()) << c.command << " " << c.result;
    }
    Forget();
    // Result 0 is the one that goes on: the item's uid follows as an int, and the sell popup opens
    // for it. The uid comes from the packet; this test owns no items.
    CSendPacket price(7431);
    price.AddByte(0);
    price.AddInt(1201);
    price.AddInt(150);
    Deliver(price);
    EXPECT_EQ(&screen->GetSellPopup(), screen->GetActivePopup());
    EXPECT_EQ(1201u, screen->GetSellPopup().GetItemId());
}

TEST_F(PocketStageTest, ListAnswersAreReadWholeBeforeAnythingChanges)
{
    Own({ { 1301, ItemCategoryMaterial, 9002, 6 }, { 1302, ItemCategoryMaterial, 9003, 1 } });
    Enter();
    // The body is a 16-bit count followed by that many 32-bit uids. It is cut to 2 + 4 + 2 bytes:
    // the count, the whole first uid and half of the second. A stage that removed items while
    // reading would already have lost 1301.
    CSendPacket sold(7434);
    sold.AddShort(2);
    sold.AddInt(1301);
    sold.AddInt(1302);
    DeliverCut(sold, 2 + 4 + 2);
    EXPECT_NE(nullptr, Item(1301)) << "a count past the body removes nothing";
    // A count below zero must remove nothing either, though a valid uid follows it.
    CSendPacket negative(7434);
    negative.AddShort(-1);
    negative.AddInt(1301);
    Deliver(negative);
    EXPECT_NE(nullptr, Item(1301));
    // The same packet whole, which shows that the cut alone kept the items before.
    Deliver(sold);
    EXPECT_EQ(nullptr, Item(1301));
    EXPECT_EQ(nullptr, Item(1302));

    CSendPacket split(7436);
    split.AddShort(0);
    AddItems(&split, { { 1303, ItemCategoryMaterial, 9002, 2 }, { 1304, ItemCategoryMaterial, 9002, 4 } });
    // Cut to the result, the count, one whole item of 22 bytes and 5 bytes of the second, so the
    // first item could be read but must not be added.
    DeliverCut(split, 2 + 2 + 22 + 5);
    EXPECT_EQ(nullptr, Item(1303)) << "a list past its body applies nothing";
    Deliver(split);
    EXPECT_NE(nullptr, Item(1303));
    EXPECT_NE(nullptr, Item(1304));
}

TEST_F(PocketStageTest, LeavingSendsTheEquipment)
{
    Own({ { 1401, ItemCategoryParts, 1101 } });
    Enter();
    // Put on directly in the preview, past the checks that ticking makes. Item 1401 is of this
    // part, so it counts as owned and 7011 goes out on leaving.
    screen->GetPreview().m_partItems[0] = 1101;
    screen->GetPreview().m_specialSlots[1] = 55;
    manager->ChangeStage(5);
    EXPECT_EQ((std::vector<int>{ 7011, 7201, 7024, 7128, 7428 }), SentCommands());
    // Sent()[2] is 7024, two 32-bit slots with the low byte first, so the 55 of slot 1 begins at
    // byte 4. The order of the commands is part of the expectation, and this index depends on it.
    const std::vector<uint8_t> specials = { 0, 0, 0, 0, 55, 0, 0, 0 };
    EXPECT_EQ(specials, Sent()[2].body);

    manager->ChangeStage(12);
    Forget();
    // No owned item is of part 1102, so 7011 is left out while the other four commands still go.
    screen->GetPreview().m_partItems[0] = 1102;
    manager->ChangeStage(5);
    EXPECT_EQ((std::vector<int>{ 7201, 7024, 7128, 7428 }), SentCommands()) << "a part not owned is not worn";
}

TEST_F(PocketStageTest, BackReturnsToTheStageBefore)
{
    // The pocket is entered by hand from stage 9, so that Back can be seen to return there and not
    // to a fixed stage such as the lobby.
    manager->ChangeStage(9);
    manager->ChangeStage(12);
    screen->OnCommand(CPocketStage::IdBack);
    EXPECT_EQ(9, manager->GetCurrentIndex());
}

TEST_F(PocketStageTest, PetLifeCountsWholeDays)
{
    // A day in units of 100 nanoseconds: 86,400 seconds times 10,000,000. Part of a day is
    // dropped, so 12 and a half days count as 12, while exactly 3 stay 3.
    const uint64_t day = 864000000000ull;
    EXPECT_EQ(0, CPocketStage::PetLifeDays(0));
    EXPECT_EQ(1, CPocketStage::PetLifeDays(day + day / 2));
    EXPECT_EQ(12, CPocketStage::PetLifeDays(12 * day + day / 2));
    EXPECT_EQ(3, CPocketStage::PetLifeDays(3 * day));
}

TEST_F(PocketStageTest, TransmutationLoopsThenOpensThenAsks)
{
    Own({ { 1501, ItemCategoryRecipe, 11003 } });
    Enter();
    screen->GetPreview().m_gold = 5000;
    // The test plays the model's animation itself by setting animationPosition; the stage reads it
    // on the next frame.
    auto* cube = static_cast<RecordingKepObject*>(screen->GetCube().GetModel());
    ASSERT_NE(nullptr, cube) << "the item cube's model";
    screen->GetTransMutationPopup().SetRecipe(1501);
    screen->OpenPopup(&screen->GetTransMutationPopup(), false);
    screen->OnNotify(CPocketStage::NotifyTransmute, nullptr, 0);
    ASSERT_TRUE(screen->IsTransmuteStarted());
    EXPECT_EQ(885, CPocketStage::GaugeRange(3));
    EXPECT_EQ(3, screen->GetLoopsLeft());
    EXPECT_EQ(1, screen->GetCube().GetRequestedMotion());

    Forget();
    // A whole second moves the gauge but uses up no loop: loops are counted by the animation
    // reaching its end, not by time, so three are still to come.
    screen->FrameMove(1000.0f);
    EXPECT_FLOAT_EQ(100.0f, screen->GetGaugeProgress()) << "100 a second";
    for (int loop = 0; loop < 3; ++loop)
    {
        EXPECT_TRUE(SentCommands().empty()) << loop;
        // 1.0 is the end of the motion, so each of these frames finishes one loop. The check
        // before it shows that nothing is sent while loops remain.
        cube->animationPosition = 1.0f;
        screen->FrameMove(10.0f);
    }
    EXPECT_EQ(2, screen->GetCube().GetRequestedMotion()) << "the opening after the third loop";
    // The request waits for the opening to pass a point between these two positions: nothing at
    // 0.4, the command at 0.6.
    cube->animationPosition = 0.4f;
    screen->FrameMove(10.0f);
    EXPECT_TRUE(SentCommands().empty());
    cube->animationPosition = 0.6f;
    screen->FrameMove(10.0f);
    EXPECT_EQ(std::vector<int>{ kTransmute }, SentCommands());
    EXPECT_TRUE(screen->IsTransmuteRequested());
}

TEST_F(PocketStageTest, TransmutationResultsEndTheMix)
{
    struct Case
    {
        int result;
        std::wstring text;
    };
    const std::wstring failed = Text("GUI_POPRECIPE_FAILED");
    // Result 5 shows the plain failure text, while 7 has its number added, giving the text
    // followed by " (7)".
    const Case cases[] = { { 5, failed }, { 7, failed + L" (7)" } };
    Own({ { 1601, ItemCategoryRecipe, 11003 } });
    Enter();
    for (const Case& c : cases)
    {
        Forget();
        DeliverShorts(9151, { c.result });
        EXPECT_EQ(std::vector<std::wstring>{ c.text }, Boxes()) << c.result;
        EXPECT_FALSE(screen->IsTransmuteStarted());
    }
    Forget();
    CSendPacket damaged(9151);
    damaged.AddShort(0);
    // Stands where the count is read, since AddItems writes its own count after it: three items
    // are claimed and only one is carried. The good packet below leaves this short out.
    damaged.AddShort(3);
    AddItems(&damaged, { { 1602, ItemCategoryQuick, 4001 } });
    Deliver(damaged);
    EXPECT_EQ(nullptr, Item(1602)) << "a list past its body applies nothing";
    EXPECT_EQ(&screen->GetTransMutationResultPopup(), screen->GetActivePopup()) << "the mix still ends";
    screen->ClosePopup();

    CSendPacket gained(9151);
    gained.AddShort(0);
    AddItems(&gained, { { 1602, ItemCategoryQuick, 4001, 2 } });
    Deliver(gained);
    ASSERT_EQ(1u, screen->GetTransMutationResultPopup().GetResults().size());
    EXPECT_NE(nullptr, Item(1602));
}

// Mended: the popup's buttons stay off until the transmutation's answer and the popup holds the
// screen's input, so without an answer the player could neither cancel nor leave. After the wait
// the mix ends in "no response" with the buttons back; an answer in time ends it as before; a lost
// connection's box, which ends the game, stays alone.
TEST_F(PocketStageTest, ATransmutationWithoutAnAnswerEndsInNoResponseAfterItsWait)
{
    // The boxes are those expected after the full wait. stillWaits tells whether the request is
    // then still open, which must agree with the popup being busy and with Cancel being off.
    struct Case
    {
        const char* why;
        bool connected;
        bool answered;
        std::vector<std::wstring> boxes;
        bool stillWaits;
    };
    const std::wstring failed = Text("GUI_POPRECIPE_FAILED");
    const Case cases[] = {
        { "no answer", true, false, { Text("MSG_NO_RESPONSE_FROM_SERVER") }, false },
        { "answered in time", true, true, { failed }, false },
        { "the connection lost", false, false, {}, true },
    };
    Own({ { 1801, ItemCategoryRecipe, 11003 },
          { 1802, ItemCategoryMaterial, 9001, 5 },
          { 1803, ItemCategoryMaterial, 9002, 2 },
          { 1804, ItemCategoryMaterial, 9003, 1 },
          { 1805, ItemCategoryMaterial, 9004, 3 } });
    Enter();
    screen->GetPreview().m_gold = 5000;
    auto* cube = static_cast<RecordingKepObject*>(screen->GetCube().GetModel());
    ASSERT_NE(nullptr, cube) << "the item cube's model";
    CGuiPopTransMutation& popup = screen->GetTransMutationPopup();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        bed.SetConnected(c.connected);
        // The popup of the pass before may still be open, so it is closed before the recipe is set
        // and the popup opened again.
        screen->ClosePopup();
        popup.SetRecipe(1801);
        ASSERT_TRUE(screen->OpenPopup(&popup, false));
        Forget();
        // Started by the popup's own button, not by notifying the stage as above, because the
        // popup's busy state and its Cancel button are checked at the end.
        popup.OnCommand(CGuiPopTransMutation::IdOK);
        ASSERT_TRUE(screen->IsTransmuteStarted());
        for (int loop = 0; loop < 3; ++loop)
        {
            cube->animationPosition = 1.0f;
            screen->FrameMove(10.0f);
        }
        cube->animationPosition = 0.6f;
        screen->FrameMove(10.0f);
        ASSERT_EQ(std::vector<int>{ kTransmute }, SentCommands());

        // Stops 20 ms short of the wait, when no box may have come yet; the answer, if the case
        // has one, arrives here.
        screen->FrameMove(float(CPocketStage::TransmuteAnswerWaitMs) - 20.0f);
        ASSERT_TRUE(Boxes().empty());
        if (c.answered)
            DeliverShorts(9151, { CPocketStage::TransmuteFailed });
        screen->FrameMove(20.0f);
        // One more full wait after the limit: the box must not come a second time, and an answered
        // mix must not get it late.
        screen->FrameMove(float(CPocketStage::TransmuteAnswerWaitMs));
        EXPECT_EQ(c.boxes, Boxes());
        EXPECT_EQ(c.stillWaits, screen->IsTransmuteRequested());
        EXPECT_EQ(c.stillWaits, popup.IsBusy());
        EXPECT_EQ(!c.stillWaits, popup.GetButton(CGuiPopTransMutation::IdCancel)->GetEnabled());
        // What stood is ended for the next case, as the answer would.
        DeliverShorts(9151, { CPocketStage::TransmuteFailed });
    }
}

TEST_F(PocketStageTest, RecipeBeyondTheGoldIsRefused)
{
    Own({ { 1701, ItemCategoryRecipe, 11003 } });
    Enter();
    // Below the price of recipe 11003, which 5000 covers in the tests above.
    screen->GetPreview().m_gold = 100;
    screen->GetTransMutationPopup().SetRecipe(1701);
    // The popup is never opened here: the stage takes the recipe set in it and checks the gold
    // itself before starting.
    screen->OnNotify(CPocketStage::NotifyTransmute, nullptr, 0);
    EXPECT_EQ(std::vector<std::wstring>{ Text("GUI_POPRECIPE_NO_GOLD") }, Boxes());
    EXPECT_FALSE(screen->IsTransmuteStarted());
}
