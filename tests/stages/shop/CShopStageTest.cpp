/*
 * Drives the shop screen through commands, notifications and delivered server replies, then reads
 * back what it did. A test usually enters the shop, selects products or presses a button, and
 * compares the recorded packets, message boxes and pauses with exact lists, so an extra packet or
 * box fails as surely as a missing one. Forget() drops what earlier steps recorded and stands
 * wherever a test goes on to a second scenario. Products come from one shared sample catalogue and
 * keep their selection flag and chosen option on the product itself, so the cart, the try-on look
 * and those flags have to agree.
 */
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/data/items/ItemBase.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/popups/messenger/CGuiPopGiftItem.h"
#include "client/popups/messenger/CGuiPopSendToList.h"
#include "client/popups/shop/CGuiCtrlCartItem.h"
#include "client/popups/shop/CGuiCtrlProductDetail.h"
#include "client/popups/shop/CGuiCtrlShopItem.h"
#include "client/popups/shop/CGuiPopCouponResult.h"
#include "tests/stages/shop/ShopStageFixture.h"
#include "tests/support/match/MatchEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

namespace
{

// Command numbers on the wire: the first two are looked for among the packets sent, the other
// three head the replies that the tests deliver.
const int kWear = 7011;
const int kBuy = 7015;
const int kBuyReply = 7016;
const int kGiftReply = 8052;
const int kCouponReply = 8504;

// Indexed by binding id, so the order has to follow the ids of CShopStage. A name left out shifts
// all the later ones, and the last entry becomes null, which the layout test reports as a
// mismatch.
const char* const kNames[CShopStage::BindingCount] = {
    "stNotice",
    "stGold",
    "stMint",
    "btMintRefresh",
    "btMint",
    "btMessenger",
    "stMessengerNotify",
    "stCharName",
    "cCharCard",
    "cCharacter",
    "cPet",
    "cFurniture",
    "cOutdoorHouse",
    "cStats",
    "btDressRoom",
    "btBack",
    "btCategoryParts",
    "btCategoryItems",
    "btCategoryPet",
    "btCategoryHouse",
    "btCategoryRecipe",
    "btCategoryLottery",
    "btBuyChar",
    "btCoupon",
    "btCharTab_0",
    "btCharTab_1",
    "btCharTab_2",
    "btCharTab_3",
    "btCharTab_4",
    "btCharTab_5",
    "stTabTavi",
    "stTabPem",
    "stTabGorv",
    "stTabSefa",
    "stTabTeno",
    "stTabMurok",
    "cShopItem00",
    "cShopItem01",
    "cShopItem02",
    "cShopItem03",
    "cShopItem04",
    "cShopItem05",
    "btTabParts00",
    "btTabParts01",
    "btTabParts02",
    "btTabParts03",
    "btTabParts04",
    "btTabParts05",
    "btTabParts06",
    "btTabItems00",
    "btTabItems01",
    "btTabItems02",
    "btTabItems03",
    "btTabPet00",
    "btTabPet01",
    "btTabHouse00",
    "btTabHouse01",
    "btTabHouse02",
    "btTabRecipe00",
    "btTabRecipe01",
    "btTabRecipe02",
    "btTabLottery00",
    "sbScrollBar",
    "stPage",
    "btPrevPage",
    "btNextPage",
    "btBuyCurLook",
    "btRestoreLook",
    "cProductDetailLeft",
    "cProductDetailRight",
};

// Records a failure for an unknown index but still returns null, since the fatal ASSERT macros
// can't be used in a function that returns a value. Select therefore asserts again before it
// touches the product.
Product* FindProduct(int index)
{
    Product* product = ProductInfo::GetInstance()->FindProduct(index);
    EXPECT_NE(nullptr, product) << "sample product " << index;
    return product;
}

}

// Adds the shop's own shorthands to the fixture: ticking a cell, reading the page counter and
// delivering a reply that carries nothing but a result.
class ShopStageTest : public ShopStageFixture
{
protected:
    // A cell's selection box ticked or cleared, as the cell tells the shop.
    void Select(int productIndex, bool selected)
    {
        Product* product = FindProduct(productIndex);
        // A fatal assertion leaves only this helper, not the test that called it; the calling test
        // runs on with the product unselected.
        ASSERT_NE(nullptr, product);
        // The flag goes first because the notification carries just the product: whether it was
        // ticked or cleared can only be read from the product itself.
        product->SetSelected(selected);
        screen->OnNotify(CShopStage::NotifySelection, product, 0);
    }
    std::wstring PageText() const
    {
        KepGuiStatic* page = screen->GetStatic(CShopStage::IdPage);
        return page != nullptr ? page->GetText() : L"<none>";
    }
    // Builds a reply whose whole body is one signed 16-bit result. That is enough for refusals; a
    // successful purchase is followed by item records, so those tests build their reply by hand.
    void DeliverResult(int command, int result)
    {
        CSendPacket reply(static_cast<int16_t>(command));
        reply.AddShort(int16_t(result));
        Deliver(reply);
    }
};

TEST_F(ShopStageTest, LayoutBindsEveryRowByName)
{
    for (int id = 0; id < CShopStage::BindingCount; ++id)
    {
        KepGuiControl* control = screen->GetControl(id);
        ASSERT_NE(nullptr, control) << kNames[id];
        EXPECT_STREQ(kNames[id], control->GetName()) << id;
    }
}

TEST_F(ShopStageTest, BuiltInTableMakesTheShopInSlotNine)
{
    // A null table brings the built-in one into force, so row 9 below is the program's own and not
    // the fixture's.
    CStageManager::SetStageTable(nullptr);
    const StageTableRow* table = CStageManager::GetStageTable();
    ASSERT_NE(nullptr, table[9].m_classic);
    // The row's factory hands over a new stage that no manager owns, hence the delete below. The
    // dynamic_cast also covers a factory that returns null, as casting null gives null.
    CStage* made = table[9].m_classic();
    EXPECT_NE(nullptr, dynamic_cast<CShopStage*>(made));
    delete made;
    // The table is static and outlives this test, so the fixture's table is put back for the tests
    // that follow.
    CStageManager::SetStageTable(StageTable());
}

// A list type of -1 means that the category has no such tab. Tabs can share a type and differ only
// in the sub-list: house tabs 0 and 1 are both type 7, with subs 0 and 1, while house tab 2 is
// type 11 with sub 0. Categories 6 and -1 lie outside the range and also give -1.
TEST_F(ShopStageTest, ListTypesFollowCategoryAndTab)
{
    struct Case
    {
        int category;
        int tab;
        int listType;
        int sub;
    };
    const Case cases[] = {
        { 0, 0, 1, 0 },  { 0, 6, 1, 6 },  { 0, 7, -1, 7 }, { 1, 0, 2, 0 },  { 1, 1, 3, 0 },
        { 1, 2, 5, 0 },  { 1, 3, 4, 0 },  { 1, 4, -1, 0 }, { 2, 0, 6, 0 },  { 2, 1, 10, 0 },
        { 2, 2, -1, 0 }, { 3, 0, 7, 0 },  { 3, 1, 7, 1 },  { 3, 2, 11, 0 }, { 4, 2, 9, 2 },
        { 4, 3, -1, 3 }, { 5, 0, 13, 0 }, { 5, 1, -1, 0 }, { 6, 0, -1, 0 }, { -1, 0, -1, 0 },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.listType, CShopStage::ListTypeOf(c.category, c.tab)) << c.category << "/" << c.tab;
        // Without a list type the sub-list has no meaning, so the last column of rows such as { 0,
        // 7, -1, 7 } is not compared.
        if (c.listType >= 0)
        {
            EXPECT_EQ(c.sub, CShopStage::ListSubOf(c.category, c.tab)) << c.category << "/" << c.tab;
        }
    }
}

TEST_F(ShopStageTest, OpeningAsksForTheMoneyAndTellsTheServer)
{
    // Leaving for stage 5 first makes the next change a real entry into the shop, and Forget()
    // then drops the packets sent up to that point, so that only those of the opening are
    // compared.
    manager->ChangeStage(5);
    Forget();
    manager->ChangeStage(9);
    // The comparison covers the order too: 7008 goes out before 9083, and the latest wait
    // registered is for 7009.
    EXPECT_EQ((std::vector<int>{ 7008, 9083 }), SentCommands());
    ASSERT_FALSE(bed.Waits().empty());
    EXPECT_EQ(7009, bed.Waits().back().command);
    EXPECT_EQ(L"01/01", PageText());
}

TEST_F(ShopStageTest, BackGoesToTheLobbyAndDressRoomToThePocket)
{
    Enter();
    screen->OnCommand(CShopStage::IdDressRoom);
    EXPECT_EQ(12, manager->GetCurrentIndex());
    // The dress room button has moved the manager to stage 12, so the shop must be made current
    // again before its back button is tried.
    manager->ChangeStage(9);
    screen->OnCommand(CShopStage::IdBack);
    EXPECT_EQ(5, manager->GetCurrentIndex());
}

// Product 201 puts item 1101 into part slot 0 of the look. Moving between part tabs leaves it
// there, while a change to another category has to undo three things together: the cart entry, the
// product's flag and the look.
TEST_F(ShopStageTest, PartTabsKeepTheCartOtherListsEmptyIt)
{
    Enter();
    screen->OnCommand(CShopStage::IdFirstCategory + CShopStage::CategoryParts);
    Select(201, true);
    ASSERT_EQ(std::vector<int32_t>{ 201 }, screen->GetCart());
    EXPECT_EQ(1101, screen->GetLook().m_partItems[0]) << "the hair tried on";

    // The fifth part tab still belongs to list type 1, as in the table of list types above, so the
    // cart survives.
    screen->OnCommand(CShopStage::IdTabParts + 4);
    EXPECT_EQ(std::vector<int32_t>{ 201 }, screen->GetCart()) << "another part tab";

    screen->OnCommand(CShopStage::IdFirstCategory + CShopStage::CategoryItems);
    EXPECT_TRUE(screen->GetCart().empty());
    EXPECT_FALSE(FindProduct(201)->m_selected);
    EXPECT_EQ(0, screen->GetLook().m_partItems[0]) << "the look restored";
}

TEST_F(ShopStageTest, CellsShowTheCategoryPageAndHideOtherTabRows)
{
    Enter();
    // As a click on the category button: its bound tab row shows.
    screen->GetControl(CShopStage::IdFirstCategory + CShopStage::CategoryItems)
        ->AsRadioButton()
        ->SetCheckedInGroup(true, true, true);
    ASSERT_NE(nullptr, screen->GetCell(0)->GetProduct());
    // The page follows the list's order and not the product index: 302 comes before 301. With just
    // these two products in the list, the third cell must hold null and not something left from
    // the earlier category.
    EXPECT_EQ(302, screen->GetCell(0)->GetProduct()->m_index);
    EXPECT_EQ(301, screen->GetCell(1)->GetProduct()->m_index);
    EXPECT_EQ(nullptr, screen->GetCell(2)->GetProduct());
    EXPECT_TRUE(screen->GetControl(CShopStage::IdTabItems)->IsActive());
    EXPECT_FALSE(screen->GetControl(CShopStage::IdTabParts)->IsActive());
    EXPECT_FALSE(screen->GetControl(CShopStage::IdTabPet)->IsActive());
}

// The last argument of the notification is the side of the hovered cell: 0 puts the detail on the
// right, 1 on the left, so that it does not cover the cell. A product clears both panels before it
// fills one; null clears only the panel belonging to its side.
TEST_F(ShopStageTest, HoverShowsTheDetailAwayFromTheCell)
{
    Enter();
    auto* left = static_cast<CGuiCtrlProductDetail*>(screen->GetControl(CShopStage::IdDetailLeft));
    auto* right = static_cast<CGuiCtrlProductDetail*>(screen->GetControl(CShopStage::IdDetailRight));
    Product* hair = FindProduct(201);
    Product* cap = FindProduct(202);
    screen->OnNotify(CShopStage::NotifyHover, hair, 0);
    EXPECT_EQ(hair, right->GetProduct());
    EXPECT_EQ(nullptr, left->GetProduct());
    screen->OnNotify(CShopStage::NotifyHover, cap, 1);
    EXPECT_EQ(cap, left->GetProduct());
    EXPECT_EQ(nullptr, right->GetProduct()) << "a product clears both first";
    // Side 0 belongs to the right panel, which is empty already, so the cap on the left has to
    // stay.
    screen->OnNotify(CShopStage::NotifyHover, nullptr, 0);
    EXPECT_EQ(cap, left->GetProduct()) << "leaving a cell clears only its side";
}

TEST_F(ShopStageTest, SinglePurchaseWarnsInOrderAndPackagesSkipTheRest)
{
    Enter();
    // Item 1103 is what product 204 puts on, so holding it under uid 900 makes 204 count as owned.
    Own({ { 900, ItemCategoryParts, 1103 } });
    // 204 is level 5 and owned: level, then ownership, then the checkout.
    screen->OnNotify(CShopStage::NotifyBuyOne, FindProduct(204), 0);
    ASSERT_EQ(std::vector<std::wstring>{ Text("MSG_WARN_PRODUCT_LEVEL") }, Boxes());
    EXPECT_EQ(2, boxHost.boxes[0].mode);
    // Yes goes on from the check that raised the box rather than starting over; otherwise the
    // level warning would appear again in place of the ownership one.
    AnswerYes(0);
    ASSERT_EQ(2u, boxHost.boxes.size());
    EXPECT_EQ(Text("MSG_WARN_BUY_PRODUCT_OWNED"), boxHost.boxes[1].text);
    AnswerYes(1);
    EXPECT_EQ(&screen->GetBuyPopup(), screen->GetActivePopup());
    ASSERT_EQ(1u, screen->GetBuyPopup().GetItems().size());
    // The checkout is closed so that the popup found at the end can only come from the package
    // purchase.
    screen->ClosePopup();

    Forget();
    current->m_level = 1;
    // The character package (203) asks once and its Yes goes straight to the checkout.
    screen->OnNotify(CShopStage::NotifyBuyOne, FindProduct(203), 0);
    ASSERT_EQ(std::vector<std::wstring>{ Text("MSG_WARN_PRODUCT_CHAR_PACKAGE") }, Boxes());
    EXPECT_EQ(CShopStage::NotifyBuyOneChecked, boxHost.boxes[0].yes.m_code);
    AnswerYes(0);
    // Still one box after the Yes: the checked notification skips the remaining warnings, which is
    // what sets a package apart from the two questions asked for 204.
    EXPECT_EQ(1u, boxHost.boxes.size());
    EXPECT_EQ(&screen->GetBuyPopup(), screen->GetActivePopup());
}

TEST_F(ShopStageTest, CartPurchaseAndGiftWarn)
{
    Enter();
    Select(204, true);
    // Buying the current look runs the level check over the cart. Its Yes comes back as
    // NotifyBuyLook and not as the single-product notification, so the checkout is filled from the
    // cart.
    screen->OnCommand(CShopStage::IdBuyCurLook);
    ASSERT_EQ(std::vector<std::wstring>{ Text("MSG_WARN_PRODUCT_LEVEL") }, Boxes());
    EXPECT_EQ(CShopStage::NotifyBuyLook, boxHost.boxes[0].yes.m_code);
    EXPECT_EQ(2, boxHost.boxes[0].yes.m_value);
    AnswerYes(0);
    EXPECT_EQ(&screen->GetBuyPopup(), screen->GetActivePopup());
    // A look bought from the cart is to be worn once the server confirms it; this flag carries
    // that wish from the checkout to the reply.
    EXPECT_TRUE(screen->IsWearAfterBuy());
    screen->ClosePopup();

    Forget();
    // The house product is refused outright with one box, whereas the character package below can
    // be given after a Yes.
    screen->OnNotify(CShopStage::NotifyGift, FindProduct(1201), 0);
    EXPECT_EQ(std::vector<std::wstring>{ Text("MSG_HOUSE_NO_GIFT_PRODUCT") }, Boxes());
    Forget();
    screen->OnNotify(CShopStage::NotifyGift, FindProduct(203), 0);
    ASSERT_EQ(std::vector<std::wstring>{ Text("MSG_WARN_PRODUCT_CHAR_PACKAGE") }, Boxes());
    AnswerYes(0);
    EXPECT_EQ(&screen->GetGiftPopup(), screen->GetActivePopup());
}

// Walks the whole gift path: gift popup, receiver chooser, message line and OK, then takes the
// sent body apart field by field.
TEST_F(ShopStageTest, GiftGoesToTheChosenReceiver)
{
    g_userInfo.AddChar(1, 20, false);
    // The character just added is the last in the list. It gets a name and its created mark before
    // the shop is entered, so that the chooser can offer it as a receiver.
    CCharInfo* other = g_userInfo.GetCharByIndex(g_userInfo.GetCharCount() - 1);
    std::wcscpy(other->m_name, L"Cara");
    other->m_created = 1;
    Enter();
    Product* hair = FindProduct(201);
    ASSERT_NE(nullptr, hair);
    screen->OnNotify(CShopStage::NotifyGift, hair, 0);
    CGuiPopGiftItem& gift = screen->GetGiftPopup();
    ASSERT_EQ(&gift, screen->GetActivePopup());
    gift.OnCommand(CGuiPopGiftItem::IdSendTo);
    CGuiPopSendToList& chooser = gift.GetChooser();
    ASSERT_TRUE(chooser.IsOpen());
    chooser.OnCommand(CGuiPopSendToList::IdTabMyChar);
    chooser.OnCommand(CGuiPopSendToList::IdFirstRow);
    chooser.OnCommand(CGuiPopSendToList::IdOK);
    bed.Frames(1, 16.0f);
    KepGuiControl* line = gift.GetControl(CGuiPopGiftItem::IdFirstLine);
    ASSERT_TRUE(line != nullptr && line->AsEditBox() != nullptr);
    line->AsEditBox()->SetText(L"Enjoy", false);
    gift.OnCommand(CGuiPopGiftItem::IdOK);

    ASSERT_EQ(std::vector<int>{ GameProtocol::kGiftProduct }, SentCommands());
    const std::vector<uint8_t> body = Sent()[0].body;
    size_t at = 0;
    // Reads one zero-terminated string of 16-bit units, low byte first: the bytes 0x43 0x00 give
    // 'C'. It moves `at` past the terminator, so the next call starts on the next field, and a
    // body without a terminator ends the loop at its last whole unit.
    const auto readString = [&body, &at]()
    {
        std::wstring text;
        while (at + 1 < body.size())
        {
            const wchar_t unit = wchar_t(body[at] | (body[at + 1] << 8));
            at += 2;
            if (unit == 0)
                break;
            text += unit;
        }
        return text;
    };
    EXPECT_EQ(L"Cara", readString());
    // Only the typed text is looked for, so the message may hold more than that one line.
    EXPECT_NE(std::wstring::npos, readString().find(L"Enjoy"));
    // Five bytes must remain after the two strings: four for the product index and one for the
    // option. Being fatal, the check also keeps the copy below inside the body.
    ASSERT_EQ(at + 5, body.size());
    int32_t index = 0;
    std::memcpy(&index, body.data() + at, sizeof(index));
    EXPECT_EQ(201, index);
    EXPECT_EQ(hair->m_selectedOption, body[at + 4]);
    EXPECT_EQ(std::vector<std::wstring>{ Text("MSG_BUYING") }, Boxes());
}

// Each row names a switch through a pointer to member, so one loop can set any of them. Housing
// has two rows because one switch governs two controls, the house category and the tools tab.
TEST_F(ShopStageTest, ConfigurationSwitchesEnableTheirButtons)
{
    struct Case
    {
        const char* name;
        int CClientConfig::*flag;
        int control;
        // Shown only with the switch too.
        bool hidden;
    };
    const Case cases[] = {
        { "EnableLottery", &CClientConfig::m_enableLottery, CShopStage::IdFirstCategory + CShopStage::CategoryLottery,
          true },
        { "EnableCoupon", &CClientConfig::m_enableCoupon, CShopStage::IdCoupon, true },
        { "EnablePet", &CClientConfig::m_enablePet, CShopStage::IdFirstCategory + CShopStage::CategoryPets, false },
        { "EnableHousing", &CClientConfig::m_enableHousing, CShopStage::IdFirstCategory + CShopStage::CategoryHouse,
          false },
        { "EnableHousing (tools)", &CClientConfig::m_enableHousing, CShopStage::IdTabItemsTools, false },
        { "EnableRecipe", &CClientConfig::m_enableRecipe, CShopStage::IdFirstCategory + CShopStage::CategoryRecipes,
          false },
        { "EnableBuyHouse", &CClientConfig::m_enableBuyHouse, CShopStage::IdTabHouses, false },
        { "EnableQuickSlot", &CClientConfig::m_enableQuickSlot, CShopStage::IdTabItemsQuick, false },
        { "EnableCard", &CClientConfig::m_enableCard, CShopStage::IdTabItemsCards, false },
    };
    for (const Case& c : cases)
    {
        for (int on : { 0, 1 })
        {
            SCOPED_TRACE(std::string(c.name) + (on ? " on" : " off"));
            g_clientConfig.*c.flag = on;
            // The screen is built anew after the switch changes, so that the control is examined
            // as it comes out of a start with that setting.
            Remake();
            KepGuiControl* control = screen->GetControl(c.control);
            ASSERT_NE(nullptr, control);
            EXPECT_EQ(on != 0, control->GetEnabled());
            // The other controls stay on screen when they are switched off, so their visibility is
            // not compared.
            if (c.hidden)
            {
                EXPECT_EQ(on != 0, control->IsVisible());
            }
        }
    }
}

// Buying the level 2 house takes level 1 and 100 points. Level 0 with 50 points fails both and
// must give the combined message rather than one of the single ones; level 1 with 150 points goes
// to the checkout without a box.
TEST_F(ShopStageTest, HouseProductsNeedTheLevelBelowAndThePoints)
{
    struct Case
    {
        int level;
        int points;
        const char* key;
    };
    // 1201 is the house of level 2 for 100 points.
    const Case cases[] = {
        { 0, 50, "MSG_HOUSE_NO_LEVEL_AND_POINT" },
        { 0, 150, "MSG_HOUSE_NO_LEVEL" },
        { 1, 50, "MSG_HOUSE_POINT_NO_ENOUGH" },
        { 1, 150, nullptr },
    };
    Enter();
    for (const Case& c : cases)
    {
        // The body is the level as a byte, the points as an int, then two ints and four bytes that
        // stay zero here. It goes straight to the user info, which is where the shop finds level
        // and points.
        CSendPacket house(GameProtocol::kHouseInfo);
        house.AddByte(uint8_t(c.level));
        house.AddInt(c.points);
        for (int value = 0; value < 2; ++value)
            house.AddInt(0);
        for (int bonus = 0; bonus < 4; ++bonus)
            house.AddByte(0);
        auto packet = Received(house);
        g_userInfo.HandlePacket(packet.get());
        Forget();
        // A checkout left open would satisfy or spoil the popup checks of the next case.
        screen->ClosePopup();
        screen->OnNotify(CShopStage::NotifyBuyOne, FindProduct(1201), 0);
        if (c.key != nullptr)
        {
            EXPECT_EQ(std::vector<std::wstring>{ Text(c.key) }, Boxes()) << c.level << "/" << c.points;
            EXPECT_EQ(nullptr, screen->GetActivePopup());
        }
        else
        {
            EXPECT_TRUE(Boxes().empty());
            EXPECT_EQ(&screen->GetBuyPopup(), screen->GetActivePopup());
        }
    }
}

TEST_F(ShopStageTest, CheckoutSendsTheProductsAndBlocksTheScreen)
{
    Enter();
    screen->GetBuyPopup().ClearItems();
    screen->GetBuyPopup().AddItem(FindProduct(201));
    screen->GetBuyPopup().AddItem(FindProduct(301));
    // The option is chosen after the product was added, yet the body below ends in 2: the option
    // is read from the product when the packet is built, not when the item is added.
    FindProduct(301)->SelectOption(2);
    screen->OnNotify(CShopStage::NotifyBuyConfirmed, nullptr, 0);
    ASSERT_EQ(std::vector<int>{ kBuy }, SentCommands());
    // A count byte, then five bytes for each product: the index as four bytes, low byte first, and
    // the option. 301 is 45 + 1 * 256, hence 45, 1, 0, 0, followed by option 2.
    const std::vector<uint8_t> expected = { 2, 201, 0, 0, 0, 0, 45, 1, 0, 0, 2 };
    EXPECT_EQ(expected, Sent()[0].body);
    ASSERT_EQ(std::vector<std::wstring>{ Text("MSG_BUYING") }, Boxes());
    // Mode 0 is the box without a button, which holds the screen until the answer arrives.
    EXPECT_EQ(0, boxHost.boxes[0].mode);
}

// Mended: the purchase's box has no button, so without an answer it would stand for good, taking
// every key and click. After the wait it gives way to "no response"; an answer in time ends it as
// before; a lost connection's box, which replaced it and ends the game, stays.
TEST_F(ShopStageTest, APurchaseWithoutAnAnswerEndsInNoResponseAfterItsWait)
{
    struct Case
    {
        const char* why;
        bool connected;
        bool answered;
        std::vector<const char*> boxes;
    };
    const Case cases[] = {
        { "no answer", true, false, { "MSG_BUYING", "MSG_NO_RESPONSE_FROM_SERVER" } },
        { "answered in time", true, true, { "MSG_BUYING", "MSG_NEED_MORE_GOLD" } },
        { "the connection lost", false, false, { "MSG_BUYING" } },
    };
    Enter();
    boxHost.keepsOpen = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        Forget();
        // With keepsOpen set, a case ends with its last box still open, so the state is cleared
        // before the next purchase.
        boxHost.open = false;
        bed.SetConnected(c.connected);
        screen->GetBuyPopup().ClearItems();
        screen->GetBuyPopup().AddItem(FindProduct(201));
        screen->OnNotify(CShopStage::NotifyBuyConfirmed, nullptr, 0);
        // Stops one millisecond short of the wait, where the purchase box must still be the only
        // one. The 2 ms frame further down then crosses the limit by one.
        screen->FrameMove(float(CShopStage::PurchaseAnswerWaitMs) - 1.0f);
        ASSERT_EQ(std::vector<std::wstring>{ Text("MSG_BUYING") }, Boxes());
        if (c.answered)
            DeliverResult(kBuyReply, -1);
        screen->FrameMove(2.0f);
        // Another full wait shows that the timeout fires once at most, and that an answer which
        // came in time has ended it for good.
        screen->FrameMove(float(CShopStage::PurchaseAnswerWaitMs));
        std::vector<std::wstring> expected;
        for (const char* key : c.boxes)
            expected.push_back(Text(key));
        EXPECT_EQ(expected, Boxes());
        EXPECT_TRUE(boxHost.open);
    }
}

// Kept safe: the server reads the count back signed, so a checkout it would misread sends nothing.
TEST_F(ShopStageTest, CheckoutOfMoreThan127ProductsSendsNothing)
{
    Enter();
    // The two sides of the limit: 127 is the largest count that a signed byte holds, and 128 would
    // read back as -128.
    for (int count : { 127, 128 })
    {
        Forget();
        screen->GetBuyPopup().ClearItems();
        // The same product fills the list, since the checkout does not merge duplicates: 127
        // entries make 1 + 127 * 5 = 636 bytes.
        for (int product = 0; product < count; ++product)
            screen->GetBuyPopup().AddItem(FindProduct(201));
        screen->OnNotify(CShopStage::NotifyBuyConfirmed, nullptr, 0);
        if (count == 127)
        {
            ASSERT_EQ(std::vector<int>{ kBuy }, SentCommands());
            EXPECT_EQ(127, Sent()[0].body[0]);
            EXPECT_EQ(size_t(1 + 127 * 5), Sent()[0].body.size());
        }
        else
        {
            EXPECT_TRUE(SentCommands().empty());
            EXPECT_EQ(std::vector<std::wstring>{ Text("MSG_ERROR_ITEM_LIMIT") }, Boxes());
        }
    }
}

// Most refusals are worded differently for a purchase and a gift, so each result is delivered
// under both commands. Result -2 depends on the cash item switch as well: with it on, the box asks
// about recharging and its Yes carries code 19; with it off, the box only informs.
TEST_F(ShopStageTest, PurchaseAndGiftRefusalsShowTheirTexts)
{
    struct Case
    {
        int result;
        int cashItem;
        const char* purchase;
        const char* gift;
        int mode;
    };
    const Case cases[] = {
        { -1, 1, "MSG_NEED_MORE_GOLD", "MSG_NEED_MORE_GOLD", 1 },
        { -2, 1, "MSG_NEED_MORE_CASH_ASK_RECHARGE", "MSG_NEED_MORE_CASH_ASK_RECHARGE", 2 },
        { -2, 0, "MSG_NEED_MORE_CASH", "MSG_NEED_MORE_CASH", 1 },
        { -3, 1, "MSG_ERROR_CHAR_LIMIT", "MSG_GIFT_ERR_HAVE_MAXIMUM_CHAR", 1 },
        { -6, 1, "MSG_ERROR_ITEM_LIMIT", "MSG_GIFT_ERR_ITEM_LIMIT", 1 },
        { -8, 1, "MSG_GET_CHAHINFO_FAILED", "MSG_GIFT_ERR_INVALID_MODEL", 1 },
        { -9, 1, "MSG_NOT_FOR_SALE", "MSG_GIFT_ERR_GOLD_ITEM_LIMITED", 1 },
        { -4, 1, "MSG_NOT_FOR_SALE", "MSG_NOT_FOR_SALE", 1 },
    };
    Enter();
    for (const Case& c : cases)
    {
        // Set without remaking the screen, so the switch has to be read when the reply is handled.
        g_clientConfig.m_enableCashItem = c.cashItem;
        for (int command : { kBuyReply, kGiftReply })
        {
            Forget();
            DeliverResult(command, c.result);
            const char* key = command == kBuyReply ? c.purchase : c.gift;
            ASSERT_EQ(std::vector<std::wstring>{ Text(key) }, Boxes()) << c.result << " " << command;
            EXPECT_EQ(c.mode, boxHost.boxes[0].mode);
            if (c.mode == 2)
            {
                EXPECT_EQ(19, boxHost.boxes[0].yes.m_code) << "the charge page";
            }
            // Exactly one pause of a second for each reply. The sleeper only records it, so the
            // test does not really wait.
            EXPECT_EQ(std::vector<DWORD>{ 1000 }, sleeper.pauses);
        }
    }
    // These two results share one text, and the number is appended to tell them apart, as in "
    // (-21)".
    for (int result : { -21, -22 })
    {
        Forget();
        DeliverResult(kBuyReply, result);
        EXPECT_EQ(
            std::vector<std::wstring>{ Text("MSG_ERR_RECEIVED_GIFT_ITEM") + L" (" + std::to_wstring(result) + L")" },
            Boxes());
    }
}

// Opening the box takes two answers. The purchase message carries the new item's uid, 77, in its
// yes action; that Yes raises the question whether to use it, and only the second Yes opens the
// lottery popup.
TEST_F(ShopStageTest, BoughtLotteryBoxAsksToOpenItThenOpensTheMachine)
{
    Enter();
    CSendPacket reply(kBuyReply);
    reply.AddShort(0);
    AddItems(&reply, { { 77, ItemCategoryLottery, 13001 } });
    Deliver(reply);
    ASSERT_EQ(std::vector<std::wstring>{ Text("MSG_BOUGHT_PRODUCT") }, Boxes());
    EXPECT_EQ(CShopStage::NotifyLotteryAsk, boxHost.boxes[0].yes.m_code);
    EXPECT_EQ(77, boxHost.boxes[0].yes.m_value);
    // The bought item is already in the inventory while the first box stands, so the uid in its
    // yes action can be looked up.
    EXPECT_NE(nullptr, CInventory::GetInstance()->FindByUid(77));
    AnswerYes(0);
    ASSERT_EQ(2u, boxHost.boxes.size());
    EXPECT_EQ(Text("MSG_LOTTERY_DO_YOU_USE"), boxHost.boxes[1].text);
    EXPECT_EQ(2, boxHost.boxes[1].mode);
    AnswerYes(1);
    EXPECT_EQ(&screen->GetLotteryPopup(), screen->GetActivePopup());
}

TEST_F(ShopStageTest, PurchaseWithoutRecordsHasNoLotteryFollowUp)
{
    Enter();
    CSendPacket reply(kBuyReply);
    reply.AddShort(0);
    // The reply succeeds with an empty item list: the message still appears, but its yes action
    // stays 0 and no question follows.
    AddItems(&reply, {});
    Deliver(reply);
    ASSERT_EQ(std::vector<std::wstring>{ Text("MSG_BOUGHT_PRODUCT") }, Boxes());
    EXPECT_EQ(0, boxHost.boxes[0].yes.m_code);
}

TEST_F(ShopStageTest, DamagedPurchaseAnswersChangeNothing)
{
    Enter();
    Select(201, true);
    CSendPacket reply(kBuyReply);
    reply.AddShort(0);
    AddItems(&reply, { { 77, ItemCategoryLottery, 13001 }, { 78, ItemCategoryParts, 1101 } });
    // Cuts the body at 36 bytes: the result, the two bytes ahead of the records, the whole 22-byte
    // record of item 77 and ten bytes of item 78. Item 77 is complete, yet it must not be added,
    // because the list is taken as a whole or not at all.
    DeliverCut(reply, 2 + 2 + 22 + 10);
    EXPECT_EQ(nullptr, CInventory::GetInstance()->FindByUid(77)) << "a list past its body applies nothing";
    EXPECT_EQ(std::vector<int32_t>{ 201 }, screen->GetCart());
    EXPECT_TRUE(Boxes().empty());

    // One byte is less than the 16-bit result. There is no Forget() in between, so the single
    // pause counted below is the one from the delivery before.
    DeliverCut(reply, 1);
    EXPECT_EQ(1u, sleeper.pauses.size()) << "a body without its result is not paused for";
    EXPECT_EQ(std::vector<int32_t>{ 201 }, screen->GetCart());
}

TEST_F(ShopStageTest, SuccessfulCartPurchaseClearsTheCartAndWearsTheLook)
{
    Enter();
    // Level 10 keeps the level warning out of the way, so BuyCart reaches the checkout directly.
    current->m_level = 10;
    Select(201, true);
    screen->BuyCart();
    screen->ClosePopup();
    // Drops whatever was sent up to here, so the wear request found below can only come from the
    // reply.
    Forget();
    CSendPacket reply(kBuyReply);
    reply.AddShort(0);
    AddItems(&reply, { { 80, ItemCategoryParts, 1101 } });
    Deliver(reply);
    EXPECT_TRUE(screen->GetCart().empty());
    // The wish to wear is used up by the first successful reply; left set, it would make a later
    // purchase send the look again.
    EXPECT_FALSE(screen->IsWearAfterBuy());
    ASSERT_EQ(std::vector<int>{ kWear }, SentCommands());
    // Twelve part slots of four bytes each. Slot 0 comes first and holds the hair that was just
    // bought.
    ASSERT_EQ(48u, Sent()[0].body.size());
    int32_t hair = 0;
    std::memcpy(&hair, Sent()[0].body.data(), 4);
    EXPECT_EQ(1101, hair);
}

// Refusals show a box and open no popup, while a success opens the result popup and shows no box.
// Results -2 and -3 share one text.
TEST_F(ShopStageTest, CouponAnswersOpenTheResultOrSayWhy)
{
    struct Case
    {
        int result;
        const char* key;
    };
    const Case cases[] = { { -1, "MSG_ERR_NA_COUPON" },
                           { -2, "MSG_ERR_USED_COUPON" },
                           { -3, "MSG_ERR_USED_COUPON" },
                           { -7, "MSG_ERR_WRONG_COUPON" } };
    Enter();
    for (const Case& c : cases)
    {
        Forget();
        DeliverResult(kCouponReply, c.result);
        EXPECT_EQ(std::vector<std::wstring>{ Text(c.key) }, Boxes()) << c.result;
    }
    Forget();
    CSendPacket reply(kCouponReply);
    reply.AddShort(0);
    // The success body after the result: the coupon number in a field of 16 units, the product
    // index and the option byte.
    reply.AddWString(L"ABCD-1234", 16);
    reply.AddInt(301);
    reply.AddByte(1);
    Deliver(reply);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(&screen->GetCouponResultPopup(), screen->GetActivePopup());
}

// A server's number longer than the field: its first 16 units are shown, and the product and
// option after it still read from their places.
TEST_F(ShopStageTest, CouponResultKeepsSixteenUnitsOfALongerNumber)
{
    Enter();
    CSendPacket reply(kCouponReply);
    reply.AddShort(0);
    // Twenty units, four more than are shown. If reading stopped after sixteen, the left-over
    // "QRST" would be taken for the product and the option.
    reply.AddWString(L"ABCDEFGHIJKLMNOPQRST", 20);
    reply.AddInt(301);
    reply.AddByte(2);
    Deliver(reply);
    CGuiPopCouponResult& result = screen->GetCouponResultPopup();
    ASSERT_EQ(&result, screen->GetActivePopup());
    EXPECT_EQ(std::wstring(L"ABCDEFGHIJKLMNOP"), result.GetStatic(CGuiPopCouponResult::IdNumber)->GetText());
    EXPECT_EQ(FindProduct(301), result.GetRow()->GetProduct());
    // The option from the reply is stored on the shared catalogue product, not just in the popup's
    // row.
    EXPECT_EQ(2, FindProduct(301)->m_selectedOption);
}

// The expected state comes from the catalogue, so the test follows the sample data. The tab and
// the name of a character must agree, and both are set when the screen is made, without entering
// the shop.
TEST_F(ShopStageTest, TabsOfCharactersNotForSaleStayDisabled)
{
    ProductInfo* catalogue = ProductInfo::GetInstance();
    for (int type = 0; type < 5; ++type)
    {
        const bool forSale = catalogue->IsCharacterForSale(type) != 0;
        EXPECT_EQ(forSale, screen->GetControl(CShopStage::IdFirstCharTab + type)->GetEnabled()) << type;
        EXPECT_EQ(forSale, screen->GetControl(CShopStage::IdFirstCharName + type)->GetEnabled()) << type;
    }
}

// The later choice wins: whatever can't be worn with it leaves the cart, the product's flag and
// the look together. In the look, slot 2 is the body, slot 3 the trousers and slot 4 the socks.
TEST_F(ShopStageTest, CartConflictsFollowTheBodyStyles)
{
    Enter();
    // 205 trousers, then the one-piece suit 204 (style 1): the trousers leave.
    Select(205, true);
    Select(204, true);
    EXPECT_EQ(std::vector<int32_t>{ 204 }, screen->GetCart());
    EXPECT_FALSE(FindProduct(205)->m_selected);
    EXPECT_EQ(0, screen->GetLook().m_partItems[3]);
    // The suit sits in the body slot alone; the trousers slot above is emptied rather than filled
    // with the suit as well.
    EXPECT_EQ(1103, screen->GetLook().m_partItems[2]);
    // Trousers again: the body leaves the cart and the look.
    Select(205, true);
    EXPECT_EQ(std::vector<int32_t>{ 205 }, screen->GetCart());
    EXPECT_EQ(0, screen->GetLook().m_partItems[2]);

    // Socks 206, then the full body 207 (style 2): the socks leave; socks again take the body off.
    screen->ClearCart();
    Select(206, true);
    Select(207, true);
    EXPECT_EQ(std::vector<int32_t>{ 207 }, screen->GetCart());
    EXPECT_EQ(0, screen->GetLook().m_partItems[4]);
    Select(206, true);
    EXPECT_EQ(std::vector<int32_t>{ 206 }, screen->GetCart());
    EXPECT_EQ(0, screen->GetLook().m_partItems[2]);
}

TEST_F(ShopStageTest, CartConflictsByKind)
{
    struct Step
    {
        int product;
        bool selected;
    };
    struct Case
    {
        const char* name;
        int category;
        int tab;
        // Applied in order from an empty cart; the cart that should result is compared in order
        // too, so 804 then 802 must not come out as 802, 804.
        std::vector<Step> steps;
        std::vector<int32_t> cart;
    };
    // 802 and 803 are two trims of one house part (same Element and Mesh), 804 a wallpaper.
    const Case cases[] = {
        { "a character package empties the cart",
          CShopStage::CategoryParts,
          0,
          { { 201, true }, { 205, true }, { 203, true } },
          { 203 } },
        { "a part leaves the character package",
          CShopStage::CategoryParts,
          0,
          { { 203, true }, { 202, true } },
          { 202 } },
        { "a second card of a type", CShopStage::CategoryItems, 3, { { 501, true }, { 502, true } }, { 502 } },
        { "a card taken back", CShopStage::CategoryItems, 3, { { 501, true }, { 502, true }, { 502, false } }, {} },
        { "decorations of one part and mesh", CShopStage::CategoryHouse, 1, { { 802, true }, { 803, true } }, { 803 } },
        { "decorations of other parts", CShopStage::CategoryHouse, 1, { { 804, true }, { 802, true } }, { 804, 802 } },
    };
    Enter();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        screen->OnCommand(CShopStage::IdFirstCategory + c.category);
        // Indexed by the category, so the order must match the category values. There are entries
        // for the first four only; a case of a later category needs its tab row added here, or the
        // lookup runs past the end.
        const int firstTab[] = { CShopStage::IdTabParts, CShopStage::IdTabItems, CShopStage::IdTabPet,
                                 CShopStage::IdTabHouse };
        screen->OnCommand(firstTab[c.category] + c.tab);
        // Two cases in a row may use the same list, and then changing tabs does not empty the
        // cart.
        screen->ClearCart();
        for (const Step& step : c.steps)
            Select(step.product, step.selected);
        EXPECT_EQ(c.cart, screen->GetCart());
        for (const Step& step : c.steps)
        {
            // A product pushed out by a conflict must lose its flag as well, or its cell would
            // still look ticked. After "a card taken back" both flags are off: clearing 502 does
            // not bring 501 back.
            const bool inCart = std::find(c.cart.begin(), c.cart.end(), step.product) != c.cart.end();
            EXPECT_EQ(inCart, FindProduct(step.product)->m_selected) << step.product;
        }
    }
}

// The match object that shows the preview players, living as in play until the stages are gone:
// the views free their models through its engine.
class ShopPreviewTest : public ShopStageTest
{
protected:
    // Declared before the match, which is given its address: members are built in this order and
    // destroyed in reverse, so the engine outlives the match.
    RecordingMatchEngine matchEngine;
    TennisGameMgr match{ &matchEngine };
};

// A pet is shown as a preview player and not kept in the cart, so the test counts the match's
// players instead.
TEST_F(ShopPreviewTest, SecondPetReplacesThePreviewPet)
{
    Enter();
    screen->OnCommand(CShopStage::IdFirstCategory + CShopStage::CategoryPets);
    // Collects the pet models of the players that carry the pet preview id. Comparing the whole
    // list also catches a first pet that stays beside the second.
    const auto petPlayers = [this]()
    {
        std::vector<int> models;
        for (int index = 0; index < match.GetPlayerCount(); ++index)
        {
            if (match.GetPlayer(index)->GetId() == CShopStage::PetPreviewId)
                models.push_back(match.GetPlayer(index)->GetPetInfo().m_type);
        }
        return models;
    };
    // 701 is pet model 0, 702 model 1.
    Select(701, true);
    EXPECT_EQ(std::vector<int>{ 0 }, petPlayers());
    Select(702, true);
    EXPECT_EQ(std::vector<int>{ 1 }, petPlayers()) << "the first pet leaves the preview";
    EXPECT_FALSE(FindProduct(701)->m_selected);
    EXPECT_TRUE(screen->GetCart().empty()) << "pets never enter the cart";
    Select(702, false);
    EXPECT_TRUE(petPlayers().empty());
}

TEST_F(ShopStageTest, WearRequestKeepsOwnPartsAboveTheLevelAndNeedsRecords)
{
    Enter();
    current->m_level = 1;
    // The character's own body part. The level 5 suit tried on below goes into the same slot 2 but
    // is out of reach at level 1.
    current->m_partItems[2] = 4242;
    Select(204, true);
    Select(201, true);
    ASSERT_TRUE(screen->SendWearLook());
    ASSERT_EQ(std::vector<int>{ kWear }, SentCommands());
    // The request carries all twelve slots as 32-bit values, 48 bytes, so it can be copied into an
    // array and read by slot.
    int32_t parts[12];
    std::memcpy(parts, Sent()[0].body.data(), sizeof(parts));
    EXPECT_EQ(1101, parts[0]) << "hair of level 1";
    EXPECT_EQ(4242, parts[2]) << "the level-5 suit gives way to the own body";

    Forget();
    // With the cart emptied and the look reset, only the character's own parts remain, among them
    // 4242, which was never added to the inventory. The request must be refused before anything is
    // sent.
    screen->ClearCart();
    screen->ResetLook(-1);
    EXPECT_FALSE(screen->SendWearLook()) << "the own body 4242 has no record";
    EXPECT_TRUE(SentCommands().empty());
}
