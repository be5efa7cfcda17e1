#include "client/data/UserInfo.h"
#include "client/data/items/Product.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/popups/messenger/CGuiPopGiftItem.h"
#include "client/popups/messenger/CGuiPopSendParcel.h"
#include "client/popups/messenger/CGuiPopSendToList.h"
#include "tests/popups/messenger/MessengerFixture.h"

#include <cwchar>

// The gift popup's sums, the parcel sender's charge and request, and the receiver chooser.
namespace
{

class GiftParcelTest : public MessengerTest
{
protected:
    void SetUp() override
    {
        MessengerTest::SetUp();
        g_userInfo.SetGold(1000);
        g_userInfo.SetCash(200);
    }
    // Characters of the account beside Ace: Bea and Dan named, Cid chosen but not named yet.
    void AddOtherCharacters()
    {
        const wchar_t* names[] = { L"Bea", L"Cid", L"Dan" };
        for (int index = 0; index < 3; ++index)
        {
            g_userInfo.AddChar(index + 1, 20 + index, false);
            CCharInfo* info = g_userInfo.GetCharByIndex(g_userInfo.GetCharCount() - 1);
            std::wcscpy(info->m_name, names[index]);
            info->m_created = index == 1 ? 0 : 1;
        }
    }
    static std::vector<std::wstring> Names(const CGuiPopSendToList& chooser, int list)
    {
        std::vector<std::wstring> names;
        for (const CGuiPopSendToList::Entry& entry : chooser.GetList(list))
            names.push_back(entry.m_name);
        return names;
    }
    static void Scroll(CGuiPopSendToList* chooser, int position)
    {
        KepGuiScrollBar* bar = chooser->GetControl(CGuiPopSendToList::IdScrollBar)->AsScrollBar();
        ASSERT_NE(nullptr, bar);
        bar->SetTrackPos(position, true, false);
        chooser->OnGuiEvent(KEPGUI_EVENT_SCROLLBAR_CHANGED, CGuiPopSendToList::IdScrollBar, bar);
    }
    static bool RowChecked(CGuiPopSendToList* chooser, int row)
    {
        return chooser->GetControl(CGuiPopSendToList::IdFirstRow + row)->AsCheckBox()->GetChecked();
    }
};

TEST_F(GiftParcelTest, TheGiftShowsWhatTheProductCostsAndWhatStays)
{
    struct Case
    {
        const char* what;
        int priceType;
        int price;
        int character;
        int goldBack;
        int goldSum;
        int goldAfter;
        int cashAfter;
        bool chargeEnabled;
    };
    const Case cases[] = {
        { "gold", Product::PriceGold, 300, -1, 0, 300, 700, 200, false },
        { "gold with gold back", Product::PriceGold, 300, -1, 50, 250, 750, 200, false },
        { "a character keeps its gold back", Product::PriceGold, 300, 2, 50, 300, 700, 200, false },
        { "cash within the balance", Product::PriceCash, 150, -1, 0, 0, 1000, 50, false },
        { "cash beyond the balance", Product::PriceCash, 500, -1, 0, 0, 1000, -300, true },
    };
    CGuiPopGiftItem* popup = bed.Build<CGuiPopGiftItem>();
    ASSERT_NE(nullptr, popup->GetLayout());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Product product;
        product.m_name = L"Rocket racket";
        product.m_priceType = c.priceType;
        product.m_optionPrices[0] = c.price;
        product.m_character = c.character;
        product.m_goldBack = c.goldBack;
        popup->Reset();
        popup->SetProduct(&product);
        EXPECT_EQ(c.goldSum, popup->GetGoldSum());
        EXPECT_EQ(c.goldAfter, popup->GetGoldAfter());
        EXPECT_EQ(c.cashAfter, popup->GetCashAfter());
        EXPECT_EQ(std::to_wstring(c.goldAfter), TextOf(popup->GetControl(CGuiPopGiftItem::IdGoldAfter)));
        EXPECT_EQ(L"1000", TextOf(popup->GetControl(CGuiPopGiftItem::IdGoldBefore)));
        EXPECT_EQ(c.chargeEnabled, popup->GetControl(CGuiPopGiftItem::IdMint)->GetEnabled());
        popup->SetProduct(nullptr);
    }
}

TEST_F(GiftParcelTest, TheGiftNeedsAReceiverAndAMessageBeforeItTellsTheShop)
{
    GiveFriends(2);
    Product product;
    product.m_priceType = Product::PriceCash;
    product.m_optionPrices[0] = 100;
    CGuiPopGiftItem* popup = bed.Build<CGuiPopGiftItem>();
    popup->SetProduct(&product);
    ASSERT_TRUE(bed.Open(popup));
    bed.SetTarget(popup);
    popup->OnCommand(CGuiPopGiftItem::IdOK);
    EXPECT_EQ("MSG_WARN_SELECT_RECEIVER", LastBoxKey());
    bed.CloseBox();

    popup->OnCommand(CGuiPopGiftItem::IdSendTo);
    CGuiPopSendToList& chooser = popup->GetChooser();
    ASSERT_TRUE(chooser.IsOpen());
    EXPECT_EQ(CGuiPopSendToList::ListOwnChars, chooser.GetCurrentList()) << "both lists allowed for cash";
    chooser.OnCommand(CGuiPopSendToList::IdTabFriends);
    chooser.OnCommand(CGuiPopSendToList::IdFirstRow + 1);
    chooser.OnCommand(CGuiPopSendToList::IdOK);
    EXPECT_FALSE(chooser.IsOpen());
    // The closed chooser lets go of the input at the next frame.
    bed.Frames(1, 16.0f);
    wchar_t receiver[16] = {};
    popup->GetReceiverName(receiver, 16);
    EXPECT_STREQ(L"Friend1", receiver);

    popup->OnCommand(CGuiPopGiftItem::IdOK);
    EXPECT_EQ("MSG_WARN_INPUT_MEMO", LastBoxKey());
    bed.CloseBox();
    ASSERT_TRUE(bed.Type("edContent01", L"Happy birthday"));
    wchar_t memo[100] = {};
    popup->GetMemoText(memo, sizeof(memo));
    EXPECT_STREQ(L"\nHappy birthday", memo);
    popup->OnCommand(CGuiPopGiftItem::IdOK);
    EXPECT_FALSE(popup->IsOpen());
    ASSERT_FALSE(bed.Notifications().empty());
    EXPECT_EQ(CGuiPopGiftItem::NotifyConfirmed, bed.Notifications().back().code);
}

TEST_F(GiftParcelTest, AGoldGiftGoesToOwnCharactersOnlyWhenFriendsAreForCash)
{
    AddOtherCharacters();
    Product product;
    product.m_priceType = Product::PriceGold;
    product.m_optionPrices[0] = 100;
    CGuiPopGiftItem* popup = bed.Build<CGuiPopGiftItem>();
    popup->SetProduct(&product);
    ASSERT_TRUE(bed.Open(popup));
    popup->OnCommand(CGuiPopGiftItem::IdSendTo);
    CGuiPopSendToList& chooser = popup->GetChooser();
    EXPECT_EQ(CGuiPopSendToList::ListOwnChars, chooser.GetCurrentList());
    EXPECT_FALSE(chooser.GetControl(CGuiPopSendToList::IdTabFriends)->GetEnabled());
    EXPECT_TRUE(chooser.GetControl(CGuiPopSendToList::IdTabMyChar)->GetEnabled());
}

TEST_F(GiftParcelTest, TheChooserLeavesOutTheCurrentAndUnnamedCharactersAndKeepsASelectionScrolledAway)
{
    AddOtherCharacters();
    GiveFriends(12);
    CGuiPopSendToList* chooser = bed.Build<CGuiPopSendToList>();
    ASSERT_NE(nullptr, chooser->GetLayout());
    ASSERT_TRUE(bed.Open(chooser));
    EXPECT_EQ(CGuiPopSendToList::ListOwnChars, chooser->GetCurrentList());
    EXPECT_EQ((std::vector<std::wstring>{ L"Bea", L"Dan" }), Names(*chooser, CGuiPopSendToList::ListOwnChars));
    EXPECT_STREQ(L"Bea", chooser->GetSelectedName());

    chooser->SetOwnCharsAllowed(false);
    EXPECT_EQ(CGuiPopSendToList::ListFriends, chooser->GetCurrentList());
    EXPECT_FALSE(chooser->GetControl(CGuiPopSendToList::IdTabMyChar)->GetEnabled());
    Scroll(chooser, 2);
    chooser->OnCommand(CGuiPopSendToList::IdFirstRow + 9);
    EXPECT_EQ(11, chooser->GetSelected());
    EXPECT_TRUE(RowChecked(chooser, 9));
    Scroll(chooser, 0);
    for (int row = 0; row < CGuiPopSendToList::RowCount; ++row)
        EXPECT_FALSE(RowChecked(chooser, row)) << row;
    EXPECT_STREQ(L"Friend11", chooser->GetSelectedName());
    Scroll(chooser, 1);
    EXPECT_FALSE(RowChecked(chooser, 9)) << "row 9 shows Friend10";
    Scroll(chooser, 2);
    EXPECT_TRUE(RowChecked(chooser, 9));
}

TEST_F(GiftParcelTest, AParcelWithAnItemCostsFiveGoldAndWithoutNone)
{
    CGuiPopSendParcel* popup = bed.Build<CGuiPopSendParcel>();
    ASSERT_NE(nullptr, popup->GetLayout());
    struct Case
    {
        uint32_t item;
        int charge;
        const wchar_t* after;
    };
    const Case cases[] = { { 0, 0, L"1000" }, { 0x0A0B0C0D, 5, L"995" }, { 0, 0, L"1000" } };
    for (const Case& c : cases)
    {
        popup->SetItem(c.item);
        EXPECT_EQ(c.charge, popup->GetCharge()) << c.item;
        EXPECT_EQ(c.after, TextOf(popup->GetControl(CGuiPopSendParcel::IdGoldAfter))) << c.item;
    }
}

TEST_F(GiftParcelTest, TheParcelSendsItsReceiverMemoItemGoldTypeAndAmount)
{
    CGuiPopSendParcel* popup = bed.Build<CGuiPopSendParcel>();
    popup->SetItem(0x0A0B0C0D);
    ASSERT_TRUE(bed.Open(popup));
    bed.SetTarget(popup);
    popup->OnCommand(CGuiPopSendParcel::IdOK);
    EXPECT_EQ("MSG_WARN_ENTER_RECEIVER", LastBoxKey());
    bed.CloseBox();
    ASSERT_TRUE(bed.Type("edReceiver", L"Cara"));
    popup->OnCommand(CGuiPopSendParcel::IdOK);
    EXPECT_EQ("MSG_WARN_INPUT_MEMO", LastBoxKey()) << "only empty lines";
    bed.CloseBox();
    const std::wstring line(30, L'a');
    for (const char* name : { "edContent00", "edContent01", "edContent02", "edContent03", "edContent04" })
        ASSERT_TRUE(bed.Type(name, line.c_str()));
    KepGuiEditBox* amount = popup->GetControl(CGuiPopSendParcel::IdGoldAmount)->AsEditBox();
    amount->SetText(L"250", false);
    popup->OnCommand(CGuiPopSendParcel::IdGoldType1);
    EXPECT_EQ(1, popup->GetGoldType());
    popup->OnCommand(CGuiPopSendParcel::IdOK);
    EXPECT_FALSE(popup->IsOpen());

    ASSERT_EQ(1u, PacketsOf(GameProtocol::kParcelSend).size());
    std::vector<uint8_t> body;
    AddText(&body, L"Cara");
    // At most 99 characters of the five lines.
    const std::wstring memo = line + L"\n" + line + L"\n" + line + L"\n" + line.substr(0, 6);
    ASSERT_EQ(99u, memo.size());
    AddText(&body, memo);
    PopupTestBed::AddInt(&body, 0x0A0B0C0D);
    body.push_back(1);
    PopupTestBed::AddInt(&body, 250);
    EXPECT_EQ(body, PacketsOf(GameProtocol::kParcelSend)[0].body);
}

}
