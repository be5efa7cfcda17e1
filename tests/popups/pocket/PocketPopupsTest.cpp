/*
 * Takes the pocket's popups from opening to their last click and compares the packets, boxes and
 * notifications they leave behind. Each popup is told its item id before it opens and looks the
 * item up in the shared inventory, so a test can change or remove the item while the popup is
 * open. The sell and split popups send their request on OK and close without waiting for an
 * answer. The transmutation popup only tells its owner that OK was accepted and sends when asked
 * to, and the result popup pages through a list that the test fills.
 */
#include "client/data/items/ItemBase.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/popups/pocket/CGuiPopItemSell.h"
#include "client/popups/pocket/CGuiPopSplitItemCount.h"
#include "client/popups/pocket/CGuiPopTransMutation.h"
#include "client/popups/pocket/CGuiPopTransMutationResult.h"
#include "tests/popups/common/IconChecks.h"
#include "tests/popups/pocket/PocketFixture.h"

// The pocket's sell, split and transmutation popups and the result list over the sample tables.
namespace
{

// Expected body of a request made of ints only, in the order given: the item id and count for a
// split, the item id alone for a sale or a transmutation.
std::vector<uint8_t> IntBytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> body;
    for (int value : values)
        PopupTestBed::AddInt(&body, value);
    return body;
}

class PocketPopupsTest : public PocketTest
{
protected:
    // Opens the split popup for an item id that need not be in the inventory; one test relies on
    // the popup opening for an item that is gone.
    CGuiPopSplitItemCount* OpenSplit(uint32_t uid)
    {
        CGuiPopSplitItemCount* popup = bed.Build<CGuiPopSplitItemCount>();
        EXPECT_NE(nullptr, popup->GetLayout());
        popup->SetItem(uid);
        EXPECT_TRUE(bed.Open(popup));
        bed.SetTarget(popup);
        return popup;
    }

    KepGuiEditBox* Field() { return bed.Find("edSplitCount")->AsEditBox(); }
    std::wstring FieldText() { return Field()->GetText(); }
    // Clears the field first, so the typed text stands alone and is not limited by what was there
    // before.
    void Retype(const wchar_t* text)
    {
        Field()->SetText(L"", false);
        ASSERT_TRUE(bed.Type("edSplitCount", text));
    }
    // A failed click ends only this helper, because a fatal GoogleTest check returns from the
    // function it stands in; the test itself goes on.
    void ClickTimes(const char* button, int times)
    {
        for (int click = 0; click < times; ++click)
            ASSERT_TRUE(bed.Click(button));
    }
};

// A split has to leave at least one piece behind, so a stack of five allows 1 to 4. Six clicks on
// plus go 1, 2, 3, 4 and then stay, and six on minus come back to 1 and stay. Typing gets past the
// buttons' limits, which is why OK checks the number again.
TEST_F(PocketPopupsTest, SplittingAStackOfFiveStopsAtFourAndOneAndRefusesFiveAndZero)
{
    Own(90, ItemCategoryMaterial, 9001, ItemUseCount, 5);
    CGuiPopSplitItemCount* popup = OpenSplit(90);
    EXPECT_EQ(L"1", FieldText());
    ClickTimes("btCountPlus", 6);
    EXPECT_EQ(L"4", FieldText());
    ClickTimes("btCountMinus", 6);
    EXPECT_EQ(L"1", FieldText());
    for (const wchar_t* refused : { L"5", L"0", L"9" })
    {
        Retype(refused);
        ASSERT_TRUE(bed.Click("btOK"));
        EXPECT_EQ("MSG_NO_SPLIT_ITEM_COUNT", LastBoxKey()) << refused;
        EXPECT_TRUE(popup->IsOpen()) << refused;
        bed.CloseBox();
    }
    // None of the refusals sent anything, so the packet read below as the first one must be the
    // split of 3.
    EXPECT_TRUE(bed.Packets().empty());

    Retype(L"3");
    ASSERT_TRUE(bed.Click("btOK"));
    ASSERT_EQ(1u, bed.Packets().size());
    EXPECT_EQ(GameProtocol::kSplitItem, bed.Packets()[0].command);
    EXPECT_EQ(IntBytes({ 90, 3 }), bed.Packets()[0].body);
    EXPECT_TRUE(bed.Waits().empty()) << "the pocket screen reads the answer";
    EXPECT_FALSE(popup->IsOpen());
}

// The upper limit is one less than the stack, which for a single item is 0, so plus brings the
// field to 0. That leaves no number OK could accept: 0 is too small and 1 would take the whole
// stack.
TEST_F(PocketPopupsTest, AStackOfOneCannotBeSplit)
{
    Own(91, ItemCategoryMaterial, 9001, ItemUseCount, 1);
    CGuiPopSplitItemCount* popup = OpenSplit(91);
    ASSERT_TRUE(bed.Click("btCountPlus"));
    EXPECT_EQ(L"0", FieldText());
    for (const wchar_t* refused : { L"0", L"1" })
    {
        Retype(refused);
        ASSERT_TRUE(bed.Click("btOK"));
        EXPECT_EQ("MSG_NO_SPLIT_ITEM_COUNT", LastBoxKey()) << refused;
        bed.CloseBox();
    }
    EXPECT_TRUE(bed.Packets().empty());
    EXPECT_TRUE(popup->IsOpen());
}

// The letters are dropped and the 7 no longer fits, which leaves 456. That is far more than the 99
// in the stack: the field limits only the kind and number of characters, while the amount is
// checked on OK.
TEST_F(PocketPopupsTest, TheSplitFieldTakesThreeDigitsOnly)
{
    Own(92, ItemCategoryMaterial, 9001, ItemUseCount, 99);
    OpenSplit(92);
    Retype(L"4a5b67");
    EXPECT_EQ(L"456", FieldText());
}

// Item 93 was never put into the inventory. The popup opens all the same and finds out on OK, with
// its own message instead of the one for a wrong count.
TEST_F(PocketPopupsTest, SplittingAVanishedItemOrWithoutOneSaysSo)
{
    CGuiPopSplitItemCount* popup = OpenSplit(93);
    ASSERT_TRUE(bed.Click("btOK"));
    EXPECT_EQ("MSG_SELL_NO_ITEM_AT_ITEM_LIST", LastBoxKey());
    bed.CloseBox();
    // With item id 0 there is no stack to take a limit from, so plus must leave the typed 2 as it
    // is.
    popup->SetItem(0);
    Retype(L"2");
    ASSERT_TRUE(bed.Click("btCountPlus"));
    EXPECT_EQ(L"2", FieldText()) << "plus leaves the text without an item id";
    EXPECT_TRUE(bed.Packets().empty());
}

// One popup serves both cases, and the second Own on id 94 changes the count of the same item from
// 4 to 0. A count of 0 hides the number but does not stop the sale.
TEST_F(PocketPopupsTest, SellShowsPictureCountAndPriceAndSendsTheSale)
{
    struct Case
    {
        const char* what;
        int count;
        bool countShown;
    };
    const Case cases[] = { { "a stack of 4", 4, true }, { "a count of 0", 0, false } };
    CGuiPopItemSell* popup = bed.Build<CGuiPopItemSell>();
    ASSERT_NE(nullptr, popup->GetLayout());
    bed.SetTarget(popup);
    for (const Case& c : cases)
    {
        Own(94, ItemCategoryMaterial, 9003, ItemUseCount, c.count);
        // The price is handed in by the caller and only shown. It is not part of the request, as
        // the bodies checked below hold nothing but the item id.
        popup->SetItem(94, 120);
        ASSERT_TRUE(bed.Open(popup)) << c.what;
        EXPECT_TRUE(Shown(bed.Find("stItemSell_Img"))) << c.what;
        EXPECT_TRUE(ShowsIcon(bed.Find("stItemSell_Img"), "Icon_Etc_21")) << c.what;
        EXPECT_EQ(c.countShown, Shown(bed.Find("stItem_Count"))) << c.what;
        if (c.countShown)
        {
            EXPECT_EQ(L"4", TextOf(bed.Find("stItem_Count"))) << c.what;
        }
        EXPECT_EQ(std::wstring(g_clientContext.GetText("CPOP_ITEM_SELL_PRICE")) + L" : 120",
                  TextOf(bed.Find("stItemSellGold")))
            << c.what;
        ASSERT_TRUE(bed.Click("btOK")) << c.what;
        EXPECT_FALSE(popup->IsOpen()) << c.what;
        bed.Owner().ClosePopup();
    }
    ASSERT_EQ(2u, bed.Packets().size());
    for (const PopupPacket& packet : bed.Packets())
    {
        EXPECT_EQ(GameProtocol::kSellItem, packet.command);
        EXPECT_EQ(IntBytes({ 94 }), packet.body);
    }
    EXPECT_TRUE(bed.Waits().empty());
}

// Id 0 means no item: the picture and price stay empty although a price of 50 was given. OK then
// reports the wrong index and closes without sending, unlike the split popup, which stays open on
// a refused count.
TEST_F(PocketPopupsTest, SellingWithoutAnItemSaysWrongIndexAndCloses)
{
    CGuiPopItemSell* popup = bed.Build<CGuiPopItemSell>();
    popup->SetItem(0, 50);
    ASSERT_TRUE(bed.Open(popup));
    bed.SetTarget(popup);
    EXPECT_FALSE(Shown(bed.Find("stItemSell_Img")));
    EXPECT_EQ(L"", TextOf(bed.Find("stItemSellGold")));
    ASSERT_TRUE(bed.Click("btOK"));
    EXPECT_EQ("MSG_WRONG_ITEM_INDEX", LastBoxKey());
    EXPECT_TRUE(bed.Packets().empty());
    EXPECT_FALSE(popup->IsOpen());
}

class TransMutationTest : public PocketPopupsTest
{
protected:
    // The recipe of four materials (5, 2, 1 and 3 needed of 9001 to 9004).
    static const int kRecipe = 11003;

    // Sets the recipe before opening, because opening already depends on it. The second argument
    // is the result expected from Open: false for an item that has no recipe record.
    CGuiPopTransMutation* OpenRecipe(uint32_t uid, bool opens = true)
    {
        CGuiPopTransMutation* popup = bed.Build<CGuiPopTransMutation>();
        EXPECT_NE(nullptr, popup->GetLayout());
        popup->SetRecipe(uid);
        EXPECT_EQ(opens, bed.Open(popup));
        bed.SetTarget(popup);
        return popup;
    }
};

// Each count reads owned / needed, both padded to three places, so 3 of 5 gives "  3 /   5".
// Materials the user lacks altogether still take a slot with their picture and name and count as
// 0. Slots beyond the recipe's four get the empty-slot picture and no text.
TEST_F(TransMutationTest, FourMaterialsFillFourSlotsAndTwoStayEmpty)
{
    Own(100, ItemCategoryRecipe, kRecipe, ItemUseCount, 1);
    Own(101, ItemCategoryMaterial, 9001, ItemUseCount, 3);
    Own(102, ItemCategoryMaterial, 9002, ItemUseCount, 12);
    CGuiPopTransMutation* popup = OpenRecipe(100);
    EXPECT_EQ(L"Recipe: Lucky Charm", TextOf(bed.Find("stTitle")));
    struct Slot
    {
        const char* icon;
        const wchar_t* count;
        const wchar_t* tooltip;
    };
    const Slot slots[CGuiPopTransMutation::SlotCount] = {
        { "Icon_Etc_19", L"  3 /   5", L"Name : River Trout\n" },
        { "Icon_Etc_20", L" 12 /   2", L"Name : Wild Herb\n" },
        { "Icon_Etc_21", L"  0 /   1", L"Name : Iron Ore\n" },
        { "Icon_Etc_22", L"  0 /   3", L"Name : Old Button\n" },
        { "Item_Special00_04", L"", L"" },
        { "Item_Special00_04", L"", L"" },
    };
    for (int slot = 0; slot < CGuiPopTransMutation::SlotCount; ++slot)
    {
        // The ids of the pictures and of the counts each run on without gaps, so adding the slot
        // number to the first id reaches the slot.
        KepGuiControl* image = popup->GetControl(CGuiPopTransMutation::IdFirstImage + slot);
        EXPECT_TRUE(ShowsIcon(image, slots[slot].icon)) << "slot " << slot;
        EXPECT_EQ(slots[slot].tooltip, std::wstring(image->GetTooltip())) << "slot " << slot;
        EXPECT_EQ(slots[slot].count, TextOf(popup->GetControl(CGuiPopTransMutation::IdFirstCount + slot)))
            << "slot " << slot;
    }
    EXPECT_EQ(L"300", TextOf(bed.Find("stGoldSum")));
}

TEST_F(TransMutationTest, OkSaysNoMaterialUntilTheRecipeIsSetAgain)
{
    Own(100, ItemCategoryRecipe, kRecipe, ItemUseCount, 1);
    Own(101, ItemCategoryMaterial, 9001, ItemUseCount, 3);
    CGuiPopTransMutation* popup = OpenRecipe(100);
    // Only 3 of the 5 needed River Trout are there and none of the other three materials, so OK is
    // refused: no busy state and no word to the owner.
    ASSERT_TRUE(bed.Click("btOK"));
    EXPECT_EQ("GUI_POPRECIPE_NO_MATERIAL", LastBoxKey());
    EXPECT_FALSE(popup->IsBusy());
    EXPECT_TRUE(TakeNotifications().empty());
    bed.CloseBox();

    // The materials arrive: a refresh shows them, but the shortage it found before stands.
    Own(101, ItemCategoryMaterial, 9001, ItemUseCount, 5);
    Own(102, ItemCategoryMaterial, 9002, ItemUseCount, 2);
    Own(103, ItemCategoryMaterial, 9003, ItemUseCount, 1);
    Own(104, ItemCategoryMaterial, 9004, ItemUseCount, 3);
    popup->Refresh();
    EXPECT_EQ(L"  5 /   5", TextOf(popup->GetControl(CGuiPopTransMutation::IdFirstCount)));
    // The expected key is the same as for the first refusal, so the last key alone could not show
    // a second box. The box count does.
    const size_t boxesBefore = bed.Boxes().size();
    ASSERT_TRUE(bed.Click("btOK"));
    ASSERT_EQ(boxesBefore + 1, bed.Boxes().size());
    EXPECT_EQ("GUI_POPRECIPE_NO_MATERIAL", LastBoxKey());
    EXPECT_FALSE(popup->IsBusy());
    EXPECT_TRUE(TakeNotifications().empty());
    bed.CloseBox();

    // Chosen again from the pocket, the recipe is counted afresh.
    bed.Owner().ClosePopup();
    popup->SetRecipe(100);
    ASSERT_TRUE(bed.Open(popup));
    // This time all four materials are there in exactly the needed amounts, 5, 2, 1 and 3. No box
    // may appear; the popup turns busy and tells its owner once.
    const size_t boxes = bed.Boxes().size();
    ASSERT_TRUE(bed.Click("btOK"));
    EXPECT_EQ(boxes, bed.Boxes().size());
    EXPECT_TRUE(popup->IsBusy());
    EXPECT_EQ((std::vector<PopupNotification>{ { CGuiPopTransMutation::NotifyAccepted, nullptr, 0 } }),
              TakeNotifications());
}

// The recipe needs two Wild Herbs and one Old Button, and exactly these are owned, so OK is
// accepted. While busy, both OK and Cancel are locked, so the user can neither ask twice nor leave
// in the middle.
TEST_F(TransMutationTest, BusyDisablesTheButtonsUntilCleared)
{
    Own(100, ItemCategoryRecipe, 11001, ItemUseCount, 1);
    Own(101, ItemCategoryMaterial, 9002, ItemUseCount, 2);
    Own(102, ItemCategoryMaterial, 9004, ItemUseCount, 1);
    CGuiPopTransMutation* popup = OpenRecipe(100);
    ASSERT_TRUE(bed.Click("btOK"));
    // The test calls UpdateButtons after each change of the busy flag, before it looks at the
    // buttons.
    popup->UpdateButtons();
    EXPECT_FALSE(popup->GetButton(CGuiPopTransMutation::IdOK)->GetEnabled());
    EXPECT_FALSE(popup->GetButton(CGuiPopTransMutation::IdCancel)->GetEnabled());
    popup->ClearBusy();
    popup->UpdateButtons();
    EXPECT_TRUE(popup->GetButton(CGuiPopTransMutation::IdOK)->GetEnabled());
    EXPECT_TRUE(popup->GetButton(CGuiPopTransMutation::IdCancel)->GetEnabled());

    // There is a single packet after both the click and this call: OK itself only notified the
    // owner, and the request goes out when SendRequest is called. It carries the id of the owned
    // recipe, 100, not its table index 11001.
    popup->SendRequest();
    ASSERT_EQ(1u, bed.Packets().size());
    EXPECT_EQ(GameProtocol::kTransmute, bed.Packets()[0].command);
    EXPECT_EQ(IntBytes({ 100 }), bed.Packets()[0].body);
    EXPECT_TRUE(bed.Waits().empty());

    // Throws away the notification from the accepted OK, so that the one from Cancel stands alone
    // in the comparison.
    TakeNotifications();
    ASSERT_TRUE(bed.Click("btCancel"));
    EXPECT_EQ((std::vector<PopupNotification>{ { CGuiPopTransMutation::NotifyCancelled, nullptr, 0 } }),
              TakeNotifications());
    EXPECT_FALSE(popup->IsOpen());
}

// The two cases fail at different moments. The recipe with a record opens, and closes at the
// Refresh after it has left the inventory; the pet item is refused by Open itself and so is never
// open.
TEST_F(TransMutationTest, AVanishedRecipeOrOneWithoutARecordClosesThePopup)
{
    struct Case
    {
        const char* what;
        int category;
        int itemIndex;
    };
    // Item 10002 is a pet item, which no recipe record has.
    const Case cases[] = { { "used up", ItemCategoryRecipe, 11001 },
                           { "without a record", ItemCategoryPetItem, 10002 } };
    for (const Case& c : cases)
    {
        Own(110, c.category, c.itemIndex, ItemUseCount, 1);
        CGuiPopTransMutation* popup = OpenRecipe(110, c.category == ItemCategoryRecipe);
        if (c.category == ItemCategoryRecipe)
        {
            EXPECT_TRUE(popup->IsOpen()) << c.what;
            CInventory::GetInstance()->RemoveItem(110, nullptr);
            popup->Refresh();
        }
        EXPECT_FALSE(popup->IsOpen()) << c.what;
        bed.Owner().ClosePopup();
        // Both cases use id 110, so the inventory is emptied before the next one adds its own
        // item.
        CInventory::GetInstance()->ResetForTests();
    }
}

// The popup still holds id 100 from the first opening. Opening again has to look the item up anew
// and fail, instead of trusting what it found before.
TEST_F(TransMutationTest, ReopeningForARecipeUsedUpMeanwhileLeavesThePopupClosed)
{
    Own(100, ItemCategoryRecipe, kRecipe, ItemUseCount, 1);
    CGuiPopTransMutation* popup = OpenRecipe(100);
    // The result popup's OK opens it again once the last recipe item went into the mix.
    bed.Owner().ClosePopup();
    CInventory::GetInstance()->RemoveItem(100, nullptr);
    EXPECT_FALSE(bed.Open(popup, false));
    EXPECT_FALSE(popup->IsOpen());
}

// Three results fit on a page, so seven need three pages, the last with a single one. The number
// shown is the gain passed to AddResult, not the 10 owned: id 121 gained 1, 122 gained 0 and 127
// gained 7. Paging wraps both ways, from the first page back to the last and from the last on to
// the first.
TEST_F(TransMutationTest, SevenResultsMakeThreePagesAndAGainOfZeroShowsNoCount)
{
    for (int uid = 121; uid <= 127; ++uid)
        Own(uid, ItemCategoryMaterial, 9001 + (uid % 4), ItemUseCount, 10);
    CGuiPopTransMutationResult* popup = bed.Build<CGuiPopTransMutationResult>();
    ASSERT_NE(nullptr, popup->GetLayout());
    popup->ClearResults();
    for (int uid = 121; uid <= 127; ++uid)
        popup->AddResult(uint32_t(uid), uid == 122 ? 0 : uid - 120);
    ASSERT_TRUE(bed.Open(popup));
    bed.SetTarget(popup);
    EXPECT_EQ(3, popup->GetPageCount());
    EXPECT_EQ(L"01/03", TextOf(bed.Find("stPage")));
    EXPECT_EQ(L"1", TextOf(bed.Find("stItem00_Count")));
    EXPECT_FALSE(Shown(bed.Find("stItem01_Count"))) << "a gain of 0";
    EXPECT_EQ(L"3", TextOf(bed.Find("stItem02_Count")));
    EXPECT_EQ(L"Name : Iron Ore\n", std::wstring(bed.Find("stResultItemImg01")->GetTooltip()));

    ASSERT_TRUE(bed.Click("btPrevPage"));
    EXPECT_EQ(L"03/03", TextOf(bed.Find("stPage"))) << "back from the first page to the last";
    EXPECT_EQ(L"7", TextOf(bed.Find("stItem00_Count")));
    EXPECT_FALSE(Shown(bed.Find("stItem01_Count")));
    EXPECT_TRUE(ShowsIcon(bed.Find("stResultItemImg01"), "Item_Special00_04"));
    ASSERT_TRUE(bed.Click("btNextPage"));
    EXPECT_EQ(L"01/03", TextOf(bed.Find("stPage")));

    ASSERT_TRUE(bed.Click("btOK"));
    EXPECT_EQ((std::vector<PopupNotification>{ { CGuiPopTransMutationResult::NotifyClosed, nullptr, 0 } }),
              TakeNotifications());
    EXPECT_FALSE(popup->IsOpen());
}

// No results would work out to zero pages, but the popup counts at least one, so the label reads
// 01/01 and all three slots show the empty picture.
TEST_F(TransMutationTest, AnEmptyResultListIsOnePage)
{
    CGuiPopTransMutationResult* popup = bed.Build<CGuiPopTransMutationResult>();
    popup->ClearResults();
    ASSERT_TRUE(bed.Open(popup));
    bed.SetTarget(popup);
    EXPECT_EQ(L"01/01", TextOf(bed.Find("stPage")));
    for (const char* image : { "stResultItemImg00", "stResultItemImg01", "stResultItemImg02" })
        EXPECT_TRUE(ShowsIcon(bed.Find(image), "Item_Special00_04")) << image;
}
}
