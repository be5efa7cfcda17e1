/*
 * Drives the checkout and the two coupon popups as a user would: products go into the cart,
 * buttons are clicked by name, and the shown texts, packets, boxes and notifications are compared.
 * Products come from the shared sample catalogue, so a change to a product's price, gold back or
 * selection is seen by every row that shows it, until the fixture clears the catalogue after the
 * test. Controls are looked up by name in the popup last passed to SetTarget, which therefore has
 * to come before any lookup or click.
 */
#include "client/gui/widgets/controls/KepGuiComboBox.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/popups/shop/CGuiCtrlCartItem.h"
#include "client/popups/shop/CGuiPopBuyItem.h"
#include "client/popups/shop/CGuiPopCouponInput.h"
#include "client/popups/shop/CGuiPopCouponResult.h"
#include "tests/popups/shop/ShopFixture.h"

#include <string>
#include <vector>

namespace
{
class ShopCheckoutTest : public ShopTest
{
protected:
    // Builds the checkout, fills it, opens it and makes it the target for lookups by name.
    // ADD_FAILURE does not end the calling test, so callers have to check the result for null
    // before they use it.
    CGuiPopBuyItem* OpenCheckout(std::initializer_list<int> products, bool deletable = true)
    {
        CGuiPopBuyItem* popup = bed.Build<CGuiPopBuyItem>();
        if (popup->GetLayout() == nullptr || popup->GetRow(0) == nullptr || popup->GetRow(1) == nullptr)
        {
            ADD_FAILURE() << "the checkout did not load with its two rows";
            return nullptr;
        }
        // Starts from an empty cart whatever the popup holds after being built.
        popup->ClearItems();
        for (int index : products)
            popup->AddItem(Find(index));
        popup->SetRowsDeletable(deletable);
        EXPECT_TRUE(bed.Open(popup));
        bed.SetTarget(popup);
        return popup;
    }

    std::wstring Text(const char* name) { return TextOf(bed.Find(name)); }
    // A control that is not found counts as disabled, so a false result alone does not prove that
    // the control exists.
    bool Enabled(const char* name) { return bed.Find(name) != nullptr && bed.Find(name)->GetEnabled(); }

    // The combo box's items of a row, in order.
    static std::vector<std::wstring> ComboItems(CGuiCtrlCartItem* row)
    {
        std::vector<std::wstring> items;
        KepGuiComboBox* combo = row->GetChild(CGuiCtrlCartItem::IdOptionCombo)->AsComboBox();
        for (int item = 0; item < combo->GetItemCount(); ++item)
            items.push_back(combo->GetItem(item)->m_text);
        return items;
    }

    // The stages of the shown tags of a row, from the first tag on.
    static std::vector<int> ShownTags(CGuiCustomControl* row, int firstTagId)
    {
        // The tags have consecutive ids counted from firstTagId. Hidden ones are skipped, so the
        // result gives the order of the shown tags but not their positions.
        std::vector<int> stages;
        for (int tag = 0; tag < ProductTagCount; ++tag)
        {
            KepGuiControl* control = row->GetChild(firstTagId + tag);
            if (control->IsVisible())
                stages.push_back(control->GetStage());
        }
        return stages;
    }
};
}

TEST_F(ShopCheckoutTest, AnEmptyCartShowsOnePageTheMoneyUnchangedAndOKDisabled)
{
    SetMoney(5000, 300);
    CGuiPopBuyItem* popup = OpenCheckout({});
    ASSERT_NE(nullptr, popup);
    // No products still make one page, never "01/00".
    EXPECT_EQ(L"01/01", Text("stPage"));
    EXPECT_FALSE(Enabled("btOK"));
    EXPECT_FALSE(Enabled("btMint"));
    for (const char* name : { "stGoldSum", "stMintSum" })
        EXPECT_EQ(L"0", Text(name)) << name;
    EXPECT_EQ(L"5000", Text("stGoldAfter"));
    EXPECT_EQ(L"300", Text("stMintAfter"));
    EXPECT_FALSE(popup->GetRow(0)->IsActive());
    EXPECT_FALSE(popup->GetRow(1)->IsActive());
}

TEST_F(ShopCheckoutTest, PagesOfTwoRowsWrapBothWays)
{
    SetMoney(5000, 300);
    CGuiPopBuyItem* popup = OpenCheckout({ 201, 301, 401 });
    ASSERT_NE(nullptr, popup);
    struct Step
    {
        const char* button;
        const wchar_t* page;
        int firstProduct;
    };
    // The first step clicks nothing and checks the state after opening. Three products on pages of
    // two make two pages; the second holds only 401, so its second row must be inactive. Next on
    // the last page and previous on the first both wrap round.
    const Step steps[] = {
        { nullptr, L"01/02", 201 },      { "btNextPage", L"02/02", 401 }, { "btNextPage", L"01/02", 201 },
        { "btPrevPage", L"02/02", 401 }, { "btPrevPage", L"01/02", 201 },
    };
    for (const Step& step : steps)
    {
        if (step.button != nullptr)
        {
            ASSERT_TRUE(bed.Click(step.button));
        }
        SCOPED_TRACE(step.button != nullptr ? step.button : "opened");
        EXPECT_EQ(step.page, Text("stPage"));
        ASSERT_NE(nullptr, popup->GetRow(0)->GetProduct());
        EXPECT_EQ(step.firstProduct, popup->GetRow(0)->GetProduct()->m_index);
        EXPECT_EQ(step.firstProduct == 201, popup->GetRow(1)->IsActive());
    }
    // The sum covers the whole cart and not just the page in view: page one alone would give 600.
    EXPECT_TRUE(Enabled("btOK"));
    // 100 + 500 + 150 gold.
    EXPECT_EQ(L"750", Text("stGoldSum"));
    EXPECT_EQ(L"4250", Text("stGoldAfter"));
}

TEST_F(ShopCheckoutTest, DeletingTheOnlyProductOfTheLastPageTellsTheStageThenTheCartAndMovesBack)
{
    SetMoney(5000, 300);
    CGuiPopBuyItem* popup = OpenCheckout({ 201, 301, 401 });
    ASSERT_NE(nullptr, popup);
    ASSERT_TRUE(bed.Click("btNextPage"));
    CGuiCtrlCartItem* row = popup->GetRow(0);
    // Kept in a variable because the row shows another product once this one is deleted.
    Product* last = row->GetProduct();
    ASSERT_NE(nullptr, last);
    // Marks the product as chosen in the shop, so that the test can see the deletion take the mark
    // back.
    last->m_selected = true;
    EXPECT_TRUE(row->GetChild(CGuiCtrlCartItem::IdDelete)->IsVisible());

    row->OnCommand(CGuiCtrlCartItem::IdDelete);

    // The value 0 follows the product under code 15, the same notification a shop cell gives when
    // its box is checked.
    EXPECT_EQ((std::vector<PopupNotification>{ { 15, last, 0 } }), bed.StageNotifications());
    EXPECT_FALSE(last->m_selected);
    // Two products are left and fit on one page, so the popup has to leave page two, which no
    // longer exists.
    ASSERT_EQ(2u, popup->GetItems().size());
    EXPECT_EQ(L"01/01", Text("stPage"));
    EXPECT_EQ(201, popup->GetRow(0)->GetProduct()->m_index);
    EXPECT_EQ(301, popup->GetRow(1)->GetProduct()->m_index);
}

TEST_F(ShopCheckoutTest, RowsOfADirectPurchaseOfferNoDelete)
{
    SetMoney(5000, 300);
    CGuiPopBuyItem* popup = OpenCheckout({ 201 }, false);
    ASSERT_NE(nullptr, popup);
    EXPECT_FALSE(popup->GetRow(0)->GetChild(CGuiCtrlCartItem::IdDelete)->IsVisible());
}

TEST_F(ShopCheckoutTest, SumsFollowCurrencyGoldBackAndTheMoneyHeld)
{
    struct Case
    {
        const char* name;
        std::vector<int> products;
        int goldBack302;
        int gold;
        int cash;
        const wchar_t* goldSum;
        const wchar_t* cashSum;
        const wchar_t* goldAfter;
        const wchar_t* cashAfter;
        bool charge;
    };
    // Product 302 costs 300 cash. With 100 gold back the gold sum is -100 and shows as 0, while
    // the gold held becomes 1000 + 100 = 1100 and the cash 500 - 300 = 200. With 100 cash the rest
    // is -200, which is what enables the charge button. Missing gold does not enable it: 1000 -
    // 3100 = -2100.
    const Case cases[] = {
        // Gold back of a cash product lowers the gold sum below 0: it shows 0, the gold grows.
        { "gold back 100 on cash", { 302 }, 100, 1000, 500, L"0", L"300", L"1100", L"200", false },
        { "cash short", { 302 }, 50, 1000, 100, L"0", L"300", L"1050", L"-200", true },
        { "gold short keeps OK", { 101, 201 }, 50, 1000, 0, L"3100", L"0", L"-2100", L"0", false },
        // A character product's gold back is not counted.
        { "character set", { 203 }, 50, 0, 2000, L"0", L"1200", L"0", L"800", false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Money and gold back are put in place before the cart is filled and opened; the test asks
        // for no refresh afterwards.
        SetMoney(c.gold, c.cash);
        // This writes to the catalogue's own product, which outlives the case, so each case sets
        // the value again even when its cart does not hold 302.
        Find(302)->m_goldBack = c.goldBack302;
        CGuiPopBuyItem* popup = bed.Build<CGuiPopBuyItem>();
        popup->ClearItems();
        for (int index : c.products)
            popup->AddItem(Find(index));
        ASSERT_TRUE(bed.Open(popup));
        bed.SetTarget(popup);
        EXPECT_EQ(c.goldSum, Text("stGoldSum"));
        EXPECT_EQ(c.cashSum, Text("stMintSum"));
        EXPECT_EQ(c.goldAfter, Text("stGoldAfter"));
        EXPECT_EQ(c.cashAfter, Text("stMintAfter"));
        EXPECT_EQ(c.charge, Enabled("btMint"));
        // OK stays enabled in all four cases, even when gold or cash falls short; only the empty
        // cart disables it.
        EXPECT_TRUE(Enabled("btOK"));
        // The popup is closed and the owner's popup ended before the next case opens a new one on
        // the same owner.
        popup->SetOpen(false);
        bed.Owner().ClosePopup();
    }
}

TEST_F(ShopCheckoutTest, ChoosingAnotherOptionChangesTheSums)
{
    SetMoney(1000, 0);
    CGuiPopBuyItem* popup = OpenCheckout({ 201 });
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(L"100", Text("stGoldSum"));
    CGuiCtrlCartItem* row = popup->GetRow(0);
    KepGuiComboBox* combo = row->GetChild(CGuiCtrlCartItem::IdOptionCombo)->AsComboBox();
    combo->SetSelectedByIndex(1);
    // The event is raised by hand after the selection is set, since it is the handler of the row
    // that passes the choice on to the product and the sums.
    row->OnGuiEvent(KEPGUI_EVENT_COMBOBOX_SELECTION_CHANGED, CGuiCtrlCartItem::IdOptionCombo, combo);
    EXPECT_EQ(1, Find(201)->m_selectedOption);
    // The new price replaces the old one: 250 and not 100 + 250, which leaves 1000 - 250 = 750.
    EXPECT_EQ(L"250", Text("stGoldSum"));
    EXPECT_EQ(L"750", Text("stGoldAfter"));
    EXPECT_EQ(L"250\n", TextOf(row->GetChild(CGuiCtrlCartItem::IdPrice)));
}

TEST_F(ShopCheckoutTest, OKTellsTheShopAndCloses)
{
    SetMoney(1000, 0);
    CGuiPopBuyItem* popup = OpenCheckout({ 201 });
    ASSERT_NE(nullptr, popup);
    ASSERT_TRUE(bed.Click("btOK"));
    // The popup only reports code 17 to its owner and closes.
    EXPECT_EQ((std::vector<PopupNotification>{ { 17, nullptr, 0 } }), bed.Notifications());
    EXPECT_FALSE(popup->IsOpen());
}

TEST_F(ShopCheckoutTest, ARowOffersItsOptionsAsTheProductCounts)
{
    SetMoney(1000, 0);
    struct Case
    {
        int product;
        std::vector<std::wstring> items;
        const wchar_t* label;
    };
    const Case cases[] = {
        { 1301, { L"RANDOM" }, L"Uses :" },
        { 301, { L"1", L"5", L"10" }, L"Uses :" },
        { 201, { L"7", L"30" }, L"Days :" },
    };
    CGuiPopBuyItem* popup = OpenCheckout({});
    ASSERT_NE(nullptr, popup);
    CGuiCtrlCartItem* row = popup->GetRow(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.product);
        // One row is reused for all cases, so comparing the whole list also shows that no option
        // of the previous product is left behind.
        row->SetProduct(Find(c.product), false);
        EXPECT_EQ(c.items, ComboItems(row));
        EXPECT_EQ(c.label, TextOf(row->GetChild(CGuiCtrlCartItem::IdOption)));
        EXPECT_TRUE(row->GetChild(CGuiCtrlCartItem::IdOptionCombo)->IsVisible());
    }
    // No options: neither label nor combo box.
    row->SetProduct(Find(801), false);
    EXPECT_FALSE(row->GetChild(CGuiCtrlCartItem::IdOption)->IsVisible());
    EXPECT_FALSE(row->GetChild(CGuiCtrlCartItem::IdOptionCombo)->IsVisible());
}

TEST_F(ShopCheckoutTest, TagsFillFromTheFirstInGoldBackFreeSaleEventOrder)
{
    SetMoney(1000, 0);
    CGuiPopBuyItem* popup = OpenCheckout({});
    ASSERT_NE(nullptr, popup);
    CGuiCtrlCartItem* row = popup->GetRow(0);
    struct Case
    {
        int goldBack;
        int firstPrice;
        bool sale;
        bool event;
        std::vector<int> stages;
    };
    // The stage of a tag tells its kind: 0 gold back, 1 free, 2 sale, 3 event. A first price of 0
    // makes a product free, so { 0, 0, false, true } gives 1 and 3, while a price of 300 drops the
    // 1.
    const Case cases[] = {
        { 50, 0, true, true, { 0, 1, 2, 3 } },
        { 0, 300, true, true, { 2, 3 } },
        { 0, 0, false, true, { 1, 3 } },
        { 0, 300, false, false, {} },
    };
    Product* product = Find(302);
    for (const Case& c : cases)
    {
        product->m_goldBack = c.goldBack;
        product->m_optionPrices[0] = c.firstPrice;
        product->m_sale = c.sale;
        product->m_event = c.event;
        // It is the same pointer each time with changed fields, so the row has to work out its
        // tags anew on every call and may not skip a product it already shows.
        row->SetProduct(product, false);
        EXPECT_EQ(c.stages, ShownTags(row, CGuiCtrlCartItem::IdTag0));
    }
}

TEST_F(ShopCheckoutTest, ARowShowsLevelOfPartsSecondPictureOfRecipesAndNoProductAsAnError)
{
    SetMoney(1000, 0);
    CGuiPopBuyItem* popup = OpenCheckout({});
    ASSERT_NE(nullptr, popup);
    CGuiCtrlCartItem* row = popup->GetRow(0);
    row->SetProduct(Find(201), false);
    EXPECT_TRUE(row->GetChild(CGuiCtrlCartItem::IdEtc)->IsVisible());
    // The text must end after the level; the stats of the part are left to the detail panel.
    EXPECT_EQ(L"Level : 1\n", TextOf(row->GetChild(CGuiCtrlCartItem::IdEtc)));
    EXPECT_FALSE(row->GetChild(CGuiCtrlCartItem::IdItemImage2)->IsVisible());

    row->SetProduct(Find(1101), false);
    EXPECT_FALSE(row->GetChild(CGuiCtrlCartItem::IdEtc)->IsVisible());
    EXPECT_TRUE(row->GetChild(CGuiCtrlCartItem::IdItemImage2)->IsVisible());

    // Without a product the row does not go blank: the name carries the error, while price, price
    // icon and delete button disappear.
    row->SetProduct(nullptr, true);
    EXPECT_EQ(L"ERROR : Unknown product.", TextOf(row->GetChild(CGuiCtrlCartItem::IdName)));
    EXPECT_EQ(L"", TextOf(row->GetChild(CGuiCtrlCartItem::IdPrice)));
    EXPECT_FALSE(row->GetChild(CGuiCtrlCartItem::IdPriceIcon)->IsVisible());
    EXPECT_FALSE(row->GetChild(CGuiCtrlCartItem::IdDelete)->IsVisible());
}

TEST_F(ShopCheckoutTest, CouponNumbersOutside12To16NeverLeaveAndTheOthersAreSentAndWaitedFor)
{
    struct Case
    {
        const wchar_t* typed;
        bool sent;
    };
    // The lengths are 11, 12 and 16: one below the lower limit, then both limits themselves.
    const Case cases[] = {
        { L"ABCDEFGHIJK", false },
        { L"ABCDEFGHIJKL", true },
        { L"ABCDEFGHIJKLMNOP", true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::wstring(c.typed).size());
        // The bed keeps packets and boxes across the cases, so each case compares with the counts
        // from before it.
        const size_t packetsBefore = bed.Packets().size();
        const size_t boxesBefore = bed.Boxes().size();
        CGuiPopCouponInput* popup = bed.Build<CGuiPopCouponInput>();
        ASSERT_NE(nullptr, popup->GetLayout());
        ASSERT_TRUE(bed.Open(popup));
        bed.SetTarget(popup);
        ASSERT_TRUE(bed.Type("edNumber", c.typed));
        ASSERT_TRUE(bed.Click("btOK"));
        if (!c.sent)
        {
            EXPECT_EQ(packetsBefore, bed.Packets().size());
            ASSERT_EQ(boxesBefore + 1, bed.Boxes().size());
            EXPECT_EQ("MSG_ERR_WRONG_COUPON", bed.Boxes().back().key);
            EXPECT_EQ(1, bed.Boxes().back().mode);
            // A refused number leaves the popup open so that it can be corrected. The test
            // therefore closes both the box and the popup itself.
            EXPECT_TRUE(popup->IsOpen());
            bed.CloseBox();
            popup->SetOpen(false);
            bed.Owner().ClosePopup();
            continue;
        }
        ASSERT_EQ(packetsBefore + 1, bed.Packets().size());
        EXPECT_EQ(GameProtocol::kCouponNumber, bed.Packets().back().command);
        std::vector<uint8_t> body;
        // The number travels as two bytes per character, low byte first, with a two-byte zero at
        // the end: 12 letters make 26 bytes and 16 make 34. Narrowing to uint8_t loses nothing, as
        // the typed letters are plain ASCII.
        for (const wchar_t* at = c.typed; *at != L'\0'; ++at)
        {
            body.push_back(uint8_t(*at));
            body.push_back(0);
        }
        body.push_back(0);
        body.push_back(0);
        EXPECT_EQ(body, bed.Packets().back().body);
        ASSERT_FALSE(bed.Waits().empty());
        EXPECT_EQ(GameProtocol::kCouponReply, bed.Waits().back().command);
        EXPECT_EQ(10000u, bed.Waits().back().timeout);
        EXPECT_FALSE(popup->IsOpen());
        bed.CloseBox();
        bed.Owner().ClosePopup();
    }
}

TEST_F(ShopCheckoutTest, CouponFieldTakesSixteenCharactersEnterSendsAndEscapeCancels)
{
    CGuiPopCouponInput* popup = bed.Build<CGuiPopCouponInput>();
    ASSERT_NE(nullptr, popup->GetLayout());
    ASSERT_TRUE(bed.Open(popup));
    bed.SetTarget(popup);
    // Nineteen letters are typed; the field keeps the first sixteen, which is also the longest
    // number that is accepted.
    ASSERT_TRUE(bed.Type("edNumber", L"ABCDEFGHIJKLMNOPQRS"));
    ASSERT_NE(nullptr, bed.Find("edNumber")->AsEditBox());
    EXPECT_EQ(16, bed.Find("edNumber")->AsEditBox()->GetTextLength());
    bed.Enter();
    EXPECT_EQ(1u, bed.Packets().size());
    EXPECT_FALSE(popup->IsOpen());

    ASSERT_TRUE(bed.Open(popup));
    // The same popup is opened a second time, and the number sent before must not still be in the
    // field.
    EXPECT_EQ(0, bed.Find("edNumber")->AsEditBox()->GetTextLength());
    ASSERT_TRUE(bed.Type("edNumber", L"ABCDEFGHIJKL"));
    bed.Escape();
    // Twelve letters would be a valid number, so the unchanged count shows that Escape, and not
    // the length check, kept it from being sent.
    EXPECT_EQ(1u, bed.Packets().size());
    EXPECT_FALSE(popup->IsOpen());
}

TEST_F(ShopCheckoutTest, CouponResultShowsTheChosenOptionAsTextWithoutPrice)
{
    CGuiPopCouponResult* popup = bed.Build<CGuiPopCouponResult>();
    ASSERT_NE(nullptr, popup->GetLayout());
    ASSERT_NE(nullptr, popup->GetRow());
    ASSERT_TRUE(bed.Open(popup));
    // Option 2 is the third of 1, 5 and 10 uses, hence "Uses : 10" below. The choice is also
    // stored in the catalogue's product.
    popup->SetResult(L"ABCDEFGHIJKL", 301, 2);
    CGuiCtrlCartItem* row = popup->GetRow();
    ASSERT_EQ(Find(301), row->GetProduct());
    EXPECT_EQ(2, Find(301)->m_selectedOption);
    EXPECT_EQ(L"Uses : 10", TextOf(row->GetChild(CGuiCtrlCartItem::IdOption)));
    EXPECT_FALSE(row->GetChild(CGuiCtrlCartItem::IdOptionCombo)->IsVisible());
    EXPECT_FALSE(row->GetChild(CGuiCtrlCartItem::IdPrice)->IsVisible());
    EXPECT_FALSE(row->GetChild(CGuiCtrlCartItem::IdPriceIcon)->IsVisible());
    EXPECT_FALSE(row->GetChild(CGuiCtrlCartItem::IdDelete)->IsVisible());
    bed.SetTarget(popup);
    EXPECT_EQ(L"ABCDEFGHIJKL", TextOf(bed.Find("stNumber")));

    // An index the catalogue lacks leaves the row in its no-product look.
    popup->SetResult(L"ABCDEFGHIJKM", 99999, 0);
    EXPECT_EQ(nullptr, row->GetProduct());
    // Unlike a shop cell, which hides for an unknown index, this row stays active to show the
    // error.
    EXPECT_TRUE(row->IsActive());
    EXPECT_EQ(L"ERROR : Unknown product.", TextOf(row->GetChild(CGuiCtrlCartItem::IdName)));

    ASSERT_TRUE(bed.Click("btOK"));
    EXPECT_FALSE(popup->IsOpen());
}
