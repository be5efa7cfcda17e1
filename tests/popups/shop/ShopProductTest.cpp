/*
 * Checks how products and items are put into words and how the cells, panels and popups around
 * them react. The first tests call the formatting functions on plain buffers; the later ones load
 * a control or popup, give it a sample product and compare its texts, child states and
 * notifications. The formatters append to the buffer they are given, so a buffer has to start as
 * an empty string and be emptied before it is used again. Notifications gather in the bed's owner,
 * and TakeNotifications empties them so that each check sees only what the last action caused.
 */
#include "client/config/CClientConfig.h"
#include "client/data/items/CPartsStatSum.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/data/items/ItemPetItemList.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/net/GameProtocol.h"
#include "client/popups/character/CGuiCtrlCharStats.h"
#include "client/popups/common/PopupText.h"
#include "client/popups/shop/CGuiCtrlItemInfo.h"
#include "client/popups/shop/CGuiCtrlProductDetail.h"
#include "client/popups/shop/CGuiCtrlShopItem.h"
#include "client/popups/shop/CGuiPopAskCharPriceType.h"
#include "client/popups/shop/CGuiPopBuyChar.h"
#include "client/popups/shop/CGuiPopProductInfo.h"
#include "client/popups/shop/ItemStatTexts.h"
#include "tests/popups/shop/ShopFixture.h"

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace
{
class ShopProductTest : public ShopTest
{
protected:
    static std::wstring PartsText(int level, const CPartsStatSum& stats)
    {
        // Zeroed because FormatPartsStatsText appends after the text already in the buffer.
        wchar_t text[PopupItemTextSize] = {};
        FormatPartsStatsText(text, level, stats);
        return text;
    }

    static std::wstring DetailText(const Product& product, bool canBuy)
    {
        wchar_t text[PopupItemTextSize] = {};
        CGuiCtrlProductDetail::FormatDetailText(text, product, canBuy, nullptr);
        return text;
    }

    static CPartsStatSum Stats()
    {
        CPartsStatSum stats;
        // All values are reset first, so a case needs to name only the fields it wants to be
        // non-zero.
        stats.Reset();
        return stats;
    }

    std::vector<PopupNotification> TakeNotifications()
    {
        // Copied before the owner's list is cleared; a reference to it would be empty by the time
        // the caller compares.
        std::vector<PopupNotification> taken = bed.Notifications();
        bed.Owner().notifications.clear();
        return taken;
    }
};
}

TEST_F(ShopProductTest, PartsStatTextsKeepTheirEmptyLines)
{
    CPartsStatSum allZero = Stats();
    CPartsStatSum full = Stats();
    full.m_stats[0] = 3;
    full.m_stats[3] = 1;
    full.m_addHP = 10;
    full.m_smashSpeed = 5;
    full.m_serveSpeed = 2;
    full.m_lobSpeed = 1;
    full.m_chargeshotSpeed = 3;
    full.m_moveSpeed = 4;
    full.m_ballSpin = 1;
    full.m_socket = 2;
    full.m_further[0] = 1;
    full.m_further[1] = 1;
    CPartsStatSum speedsOnly = Stats();
    speedsOnly.m_serveSpeed = 2;
    CPartsStatSum defenceOnly = Stats();
    defenceOnly.m_further[1] = 1;
    defenceOnly.m_socket = 1;
    struct Case
    {
        const char* name;
        int level;
        CPartsStatSum stats;
        const wchar_t* text;
    };
    // Values are printed in groups, and the empty line in front of a group appears only when the
    // group has a non-zero value. Smash speed is a group of its own, apart from the other speeds.
    // With only serve speed 2 at level 2 the text is the level, one empty line and the serve
    // speed. In m_stats, index 0 prints as STR and 3 as WIL.
    const Case cases[] = {
        { "all zero", 1, allZero, L"Level : 1\n" },
        { "full", 10, full,
          L"Level : 10\n\nSTR : 3\nWIL : 1\n\nHP : 10\n\nSmash speed : 5\n\nServe speed : 2\nLob speed : 1\n"
          L"Charge shot speed : 3\nMove speed : 4\n\nBall spin : 1\n\nSkill shot slots : 2\n\n"
          L"Attack skill shot : Available\nDefence skill shot : Available\n" },
        { "one speed", 2, speedsOnly, L"Level : 2\n\nServe speed : 2\n" },
        { "defence slot", 3, defenceOnly, L"Level : 3\n\nSkill shot slots : 1\n\nDefence skill shot : Available\n" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, PartsText(c.level, c.stats)) << c.name;
}

TEST_F(ShopProductTest, PetItemTextListsTheNonZeroValues)
{
    ItemPetItem record;
    wchar_t text[PopupItemTextSize] = {};
    // A fresh record has only zero values and must add nothing, not even a line break.
    FormatPetItemStatsText(text, &record);
    EXPECT_STREQ(L"", text);
    record.m_str = 2;
    record.m_wil = 1;
    record.m_lifeUp = 5;
    record.m_maxLifeUp = 6;
    record.m_stomach = 4;
    record.m_energy = 3;
    FormatPetItemStatsText(text, &record);
    EXPECT_STREQ(L"STR : 2\nWIL : 1\nLife : 5\nMaximum life : 6\nStomach : 4\nEnergy : 3\n", text);
    // A null record leaves the text as it was, so its length must not change.
    FormatPetItemStatsText(text, nullptr);
    EXPECT_EQ(std::wcslen(L"STR : 2\nWIL : 1\nLife : 5\nMaximum life : 6\nStomach : 4\nEnergy : 3\n"),
              std::wcslen(text));
}

TEST_F(ShopProductTest, ItemTextsStopAtTheBufferAndMissingRecordsAddNothing)
{
    // Eight units more than the formatter may use, filled with x, make a write past the limit
    // visible.
    wchar_t text[PopupItemTextSize + 8];
    std::wmemset(text, L'x', PopupItemTextSize + 8);
    // The a's end at PopupItemTextSize - 3, which leaves room for two characters and the final
    // zero. The level line is longer than that, so it must be cut to a total length of
    // PopupItemTextSize - 1, and the first x behind the limit must survive.
    std::wmemset(text, L'a', PopupItemTextSize - 3);
    text[PopupItemTextSize - 3] = L'\0';
    CPartsStatSum stats = Stats();
    stats.m_stats[0] = 9;
    FormatPartsStatsText(text, 10, stats);
    EXPECT_EQ(PopupItemTextSize - 1, std::wcslen(text));
    EXPECT_EQ(L'x', text[PopupItemTextSize]);

    wchar_t empty[PopupItemTextSize] = {};
    FormatHouseDecoText(empty, nullptr);
    FormatRecipeText(empty, nullptr);
    FormatPetItemStatsText(empty, nullptr);
    EXPECT_STREQ(L"", empty);
}

TEST_F(ShopProductTest, GradeColoursCoverGradesZeroToSix)
{
    // Grades -1 and 7 lie just outside the known range. Grades 0 and 2 share the same white, so a
    // colour does not lead back to one grade.
    const struct
    {
        int grade;
        bool known;
        D3DCOLOR color;
    } cases[] = {
        { -1, false, 0 },        { 0, true, 0xFFFFFFFF }, { 1, true, 0x80808080 },
        { 2, true, 0xFFFFFFFF }, { 3, true, 0xFF00FF00 }, { 4, true, 0xFF0000FF },
        { 5, true, 0xFFFF0040 }, { 6, true, 0xFFFF4000 }, { 7, false, 0 },
    };
    for (const auto& c : cases)
    {
        // A value that no grade uses, which shows that an unknown grade leaves the caller's colour
        // untouched.
        D3DCOLOR color = 0x12345678;
        EXPECT_EQ(c.known, GetItemGradeColor(c.grade, &color)) << c.grade;
        EXPECT_EQ(c.known ? c.color : 0x12345678u, color) << c.grade;
    }
}

TEST_F(ShopProductTest, DetailTextsOfEachCategory)
{
    // Besides the gold and cash, SetMoney creates the current character when there is none yet.
    SetMoney(1000, 0);
    Product* houseDeco = Find(801);
    struct Case
    {
        int product;
        bool canBuy;
        const wchar_t* text;
    };
    // The pairs worth comparing are the two of product 201: canBuy false only puts the ownership
    // line in front. For the package 203 the stats are totals over its items: the shirt alone
    // gives STA 1, the set STA 2. The line breaks at the very end of the stat texts are cut off
    // here, while those inside stay, as the two empty lines before the description of 401 show.
    const Case cases[] = {
        { 201, true, L"gold : 100\n\nDays : 7\n\nLevel : 1\n\nSTR : 1" },
        { 201, false, L"You already own this item.\n\ngold : 100\n\nDays : 7\n\nLevel : 1\n\nSTR : 1" },
        { 203, true,
          L"Cash : 1200\n\nGold back : 100\n\nDays : 30\n\nLevel : 3\n\nSTR : 1\nSTA : 2\nDEX : 2\n\nMove speed : 3\n"
          L"\nDescription : Shirt, shorts and shoes for hot days.\n\nThis package holds several items." },
        { 801, true,
          L"gold : 700\n\nHousing points : 10\nGold in basic games : +0%\nExperience in basic games : +0%\n"
          L"Gold in battles : +0%\nExperience in battles : +0%" },
        { 1101, true,
          L"gold : 800\n\nUses : 1\n\nMaterials needed\nWild Herb : 2\nOld Button : 1\n\nGold needed : 100" },
        { 1001, true, L"gold : 120\n\nUses : 5\n\nSTR : 2\nSTA : 1" },
        { 401, true, L"gold : 150\n\nUses : 10\n\n\nDescription : Fills the gauge a little during a match." },
    };
    ASSERT_NE(nullptr, houseDeco);
    for (const Case& c : cases)
    {
        const Product* product = Find(c.product);
        ASSERT_NE(nullptr, product);
        EXPECT_EQ(c.text, DetailText(*product, c.canBuy)) << c.product;
    }
}

TEST_F(ShopProductTest, DetailPanelShowsNameAndTextAndHidesWithoutProduct)
{
    SetMoney(1000, 0);
    std::unique_ptr<CGuiCtrlProductDetail> panel = Loaded<CGuiCtrlProductDetail>();
    ASSERT_NE(nullptr, panel->GetInnerLayout());
    // The panel starts hidden and becomes active only with a product.
    EXPECT_FALSE(panel->IsActive());
    panel->SetProduct(Find(1001));
    EXPECT_TRUE(panel->IsActive());
    EXPECT_EQ(L"Name : Pet Collar", TextOf(panel->GetChild(CGuiCtrlProductDetail::IdName)));
    EXPECT_EQ(L"gold : 120\n\nUses : 5\n\nSTR : 2\nSTA : 1", TextOf(panel->GetChild(CGuiCtrlProductDetail::IdDetail)));
    // Null both hides the panel and makes it forget the product.
    panel->SetProduct(nullptr);
    EXPECT_FALSE(panel->IsActive());
    EXPECT_EQ(nullptr, panel->GetProduct());
}

TEST_F(ShopProductTest, CellNotifiesHoverContentsSelectionBuyAndGift)
{
    SetMoney(1000, 0);
    std::unique_ptr<CGuiCtrlShopItem> cell = Loaded<CGuiCtrlShopItem>();
    ASSERT_NE(nullptr, cell->GetInnerLayout());
    // The hover notifications carry this index as their value; those for contents, selection,
    // buying and gifts carry 0.
    cell->SetCellIndex(4);
    cell->SetProduct(201);
    cell->SetForCurrentChar(true, true);
    Product* product = Find(201);
    ASSERT_EQ(product, cell->GetProduct());
    EXPECT_TRUE(cell->IsActive());

    cell->OnMouseEnter();
    EXPECT_EQ((std::vector<PopupNotification>{ { 13, product, 4 } }), TakeNotifications());
    // The cell is still under the mouse, so a refresh repeats the hover notification for the
    // listener.
    cell->SetForCurrentChar(true, true);
    EXPECT_EQ((std::vector<PopupNotification>{ { 13, product, 4 } }), TakeNotifications());
    cell->OnMouseLeave();
    // Leaving uses the same code 13 with a null product, so a listener has to test the pointer to
    // tell entering from leaving.
    EXPECT_EQ((std::vector<PopupNotification>{ { 13, nullptr, 4 } }), TakeNotifications());

    // Releasing the right button over the cell asks for the contents with code 14, and the cell
    // reports the message as handled.
    EXPECT_TRUE(cell->HandleMouse(WM_RBUTTONUP, 10, 10, 0, 0));
    EXPECT_EQ((std::vector<PopupNotification>{ { 14, product, 0 } }), TakeNotifications());

    // The box is set before the command because OnCommand reads its state and copies it to the
    // product's m_selected.
    static_cast<KepGuiCheckBox*>(cell->GetChild(CGuiCtrlShopItem::IdWindow))->SetChecked(true, false);
    cell->OnCommand(CGuiCtrlShopItem::IdWindow);
    EXPECT_TRUE(product->m_selected);
    EXPECT_EQ((std::vector<PopupNotification>{ { 15, product, 0 } }), TakeNotifications());

    cell->OnCommand(CGuiCtrlShopItem::IdBuy);
    cell->OnCommand(CGuiCtrlShopItem::IdGift);
    EXPECT_EQ((std::vector<PopupNotification>{ { 26, product, 0 }, { 27, product, 0 } }), TakeNotifications());
}

TEST_F(ShopProductTest, CheckingACellOutsidePartsCardsPetsAndDecorationsClearsItself)
{
    SetMoney(1000, 0);
    std::unique_ptr<CGuiCtrlShopItem> cell = Loaded<CGuiCtrlShopItem>();
    ASSERT_NE(nullptr, cell->GetInnerLayout());
    struct Case
    {
        int product;
        bool stays;
        bool notifies;
    };
    // Staying checked and being told are separate outcomes. Product 301 loses its mark in silence,
    // whereas 1201 loses it and the owner is still notified, so a listener may get code 15 for a
    // product that is not selected.
    const Case cases[] = {
        { 201, true, true },   // parts
        { 501, true, true },   // card
        { 801, true, true },   // house decoration
        { 301, false, false }, // special
        { 1201, false, true }, // house: cleared, still told
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.product);
        cell->SetProduct(c.product);
        KepGuiCheckBox* box = static_cast<KepGuiCheckBox*>(cell->GetChild(CGuiCtrlShopItem::IdWindow));
        // One cell serves all cases, so the box is checked explicitly each time instead of relying
        // on what the previous case left.
        box->SetChecked(true, false);
        cell->OnCommand(CGuiCtrlShopItem::IdWindow);
        EXPECT_EQ(c.stays, box->GetChecked());
        EXPECT_EQ(c.stays, Find(c.product)->m_selected);
        const std::vector<PopupNotification> told = TakeNotifications();
        EXPECT_EQ(c.notifies ? 1u : 0u, told.size());
    }
}

TEST_F(ShopProductTest, GiftButtonReadsByCurrencyAndFollowsEnableGift)
{
    SetMoney(1000, 0);
    std::unique_ptr<CGuiCtrlShopItem> cell = Loaded<CGuiCtrlShopItem>();
    ASSERT_NE(nullptr, cell->GetInnerLayout());
    struct Case
    {
        int product;
        int enableGift;
        const wchar_t* text;
        bool enabled;
    };
    // The wording depends on the currency: 201 is sold for gold and reads "Send", 302 for cash and
    // reads "Gift". Switching gifts off disables the button but leaves its text alone.
    const Case cases[] = {
        { 201, 1, L"Send", true },
        { 302, 1, L"Gift", true },
        { 302, 0, L"Gift", false },
    };
    for (const Case& c : cases)
    {
        g_clientConfig.m_enableGift = c.enableGift;
        // The last two cases differ only in the configuration, so the cell has to read the switch
        // again even for the product it already shows.
        cell->SetProduct(c.product);
        EXPECT_EQ(c.text, TextOf(cell->GetChild(CGuiCtrlShopItem::IdGift))) << c.product;
        EXPECT_EQ(c.enabled, cell->GetChild(CGuiCtrlShopItem::IdGift)->GetEnabled()) << c.product;
    }
    // The configuration is global, so the switch is left on for the tests that follow.
    g_clientConfig.m_enableGift = 1;
}

TEST_F(ShopProductTest, ACellOfAnUnknownIndexIsHiddenLikeClear)
{
    SetMoney(1000, 0);
    std::unique_ptr<CGuiCtrlShopItem> cell = Loaded<CGuiCtrlShopItem>();
    ASSERT_NE(nullptr, cell->GetInnerLayout());
    cell->SetProduct(201);
    cell->SetForCurrentChar(true, true);
    EXPECT_TRUE(cell->IsActive());
    // The unknown index must also drop product 201, which the cell showed until now.
    cell->SetProduct(99999);
    EXPECT_EQ(nullptr, cell->GetProduct());
    EXPECT_FALSE(cell->IsActive());
    // Fills the cell again, so that Clear has something to hide and its result is not just left
    // over from the unknown index.
    cell->SetProduct(201);
    cell->SetForCurrentChar(true, true);
    cell->Clear();
    EXPECT_FALSE(cell->IsActive());
}

TEST_F(ShopProductTest, AnItemCellOfIndexZeroKeepsItsFrameOffAndTheSelectedCellCannotBeUnselected)
{
    std::unique_ptr<CGuiCtrlItemInfo> cell = Loaded<CGuiCtrlItemInfo>();
    ASSERT_NE(nullptr, cell->GetInnerLayout());
    // Index 0 stands for no item: frame and picture both stay off.
    cell->SetItem(1, 0);
    EXPECT_FALSE(cell->GetChild(CGuiCtrlItemInfo::IdWindow)->IsActive());
    EXPECT_FALSE(cell->GetChild(CGuiCtrlItemInfo::IdItemImage)->IsActive());
    cell->SetItem(1, 1101);
    EXPECT_TRUE(cell->GetChild(CGuiCtrlItemInfo::IdWindow)->IsActive());
    EXPECT_TRUE(cell->GetChild(CGuiCtrlItemInfo::IdItemImage)->IsActive());

    KepGuiCheckBox* box = static_cast<KepGuiCheckBox*>(cell->GetChild(CGuiCtrlItemInfo::IdWindow));
    box->SetChecked(true, false);
    cell->OnCommand(CGuiCtrlItemInfo::IdWindow);
    // The notification points to the cell itself and not to an item, which is how the contents
    // popup learns which of its cells was clicked.
    EXPECT_EQ((std::vector<PopupNotification>{ { 47, cell.get(), 0 } }), TakeNotifications());
    // The click on the selected cell cleared its box: it is set again and nobody hears.
    box->SetChecked(false, false);
    cell->OnCommand(CGuiCtrlItemInfo::IdWindow);
    EXPECT_TRUE(box->GetChecked());
    EXPECT_TRUE(TakeNotifications().empty());
}

TEST_F(ShopProductTest, ContentsListTheCharacterFirstAndKeepTheSelectionWhileScrolling)
{
    CGuiPopProductInfo* popup = bed.Build<CGuiPopProductInfo>();
    ASSERT_NE(nullptr, popup->GetLayout());
    for (int cell = 0; cell < CGuiPopProductInfo::CellCount; ++cell)
        ASSERT_NE(nullptr, popup->GetCell(cell));
    // A copy in a local variable. The popup is given its address, so the copy has to live as long
    // as the popup may use it.
    Product characterSet = *Find(203);
    ASSERT_EQ(3u, characterSet.m_items.size());
    popup->SetProduct(&characterSet);
    ASSERT_TRUE(bed.Open(popup));
    // The character takes entry 0 with category 0, which moves every item down by one: cell 1
    // shows m_items[0] and cell 3 shows m_items[2].
    EXPECT_EQ(0, popup->GetCell(0)->GetItemCategory());
    EXPECT_EQ(characterSet.m_character, popup->GetCell(0)->GetItemIndex());
    for (int cell = 1; cell < 4; ++cell)
    {
        EXPECT_EQ(1, popup->GetCell(cell)->GetItemCategory());
        EXPECT_EQ(characterSet.m_items[size_t(cell - 1)], popup->GetCell(cell)->GetItemIndex());
        EXPECT_TRUE(popup->GetCell(cell)->IsActive());
    }
    // The first entry is selected without any click.
    EXPECT_TRUE(popup->GetCell(0)->IsChecked());

    // Six items: the selection stays on its entry while it scrolls out of view and back.
    Product sixItems = *Find(203);
    // Without a character the entries match m_items directly, so entry 0 is item 1101.
    sixItems.m_character = -1;
    sixItems.m_items = { 1101, 1102, 1201, 1202, 1203, 1204 };
    popup->SetProduct(&sixItems);
    popup->ResetScroll();
    popup->Refresh();
    // At scroll position 0 cell 1 shows entry 1, which is item 1102, and that entry becomes the
    // selection.
    popup->OnNotify(CGuiCtrlItemInfo::NotifySelect, popup->GetCell(1), 0);
    EXPECT_EQ(1, popup->GetSelectedEntry());
    KepGuiScrollBar* bar = popup->GetControl(CGuiPopProductInfo::IdScrollBar)->AsScrollBar();
    ASSERT_NE(nullptr, bar);
    struct Step
    {
        int position;
        int checkedCell;
        int firstItem;
    };
    // The checked cell is the selected entry minus the scroll position. Position 2 gives 1 - 2 =
    // -1, so no cell is checked; position 1 gives cell 0, and position 0 gives cell 1 again.
    const Step steps[] = { { 2, -1, 1201 }, { 1, 0, 1102 }, { 0, 1, 1101 } };
    for (const Step& step : steps)
    {
        bar->SetTrackPos(step.position, true, false);
        // The event is raised by hand after the bar is moved, as it is the popup's handler that
        // refills the cells.
        popup->OnGuiEvent(KEPGUI_EVENT_SCROLLBAR_CHANGED, CGuiPopProductInfo::IdScrollBar, bar);
        EXPECT_EQ(step.position, popup->GetFirstEntry());
        EXPECT_EQ(step.firstItem, popup->GetCell(0)->GetItemIndex());
        for (int cell = 0; cell < CGuiPopProductInfo::CellCount; ++cell)
            EXPECT_EQ(cell == step.checkedCell, popup->GetCell(cell)->IsChecked()) << step.position << " " << cell;
    }
    // Scrolling moves the mark between cells but never changes the selected entry.
    EXPECT_EQ(1, popup->GetSelectedEntry());

    ASSERT_TRUE(bed.Click("btClose"));
    EXPECT_FALSE(popup->IsOpen());
    // Closing also lets go of the product, so the popup keeps no pointer to it.
    EXPECT_EQ(nullptr, popup->GetProduct());
}

TEST_F(ShopProductTest, ContentsTextOfACharacterHasNameAndDescriptionOnlyAndItemsTheirStats)
{
    Product characterSet = *Find(203);
    wchar_t text[PopupItemTextSize] = {};
    // Entry -1 asks for the character, and from 0 on the number is an index into m_items.
    CGuiPopProductInfo::FormatEntryText(text, characterSet, -1);
    // The summer set is Pempem's (Char 1), whose character item has the index 1.
    EXPECT_STREQ(L"Name : Pempem\n\n\n\nDescription : Playable character Pempem.", text);
    // Emptied by hand, since the next text would otherwise be added behind the first.
    text[0] = L'\0';
    CGuiPopProductInfo::FormatEntryText(text, characterSet, 0);
    EXPECT_STREQ(L"Name : Summer Set Shirt\n\nLevel : 3\n\nSTR : 1\nSTA : 1\n", text);
}

TEST_F(ShopProductTest, PriceTypeQuestionAnswersCodeTwentyAndCancelSaysNothing)
{
    // The answer travels as the value of code 20: 1 for cash and 0 for gold. Cancelling sends no
    // notification at all, so a listener cannot count on an answer.
    const struct
    {
        const char* button;
        std::vector<PopupNotification> told;
    } cases[] = {
        { "btMint", { { 20, nullptr, 1 } } },
        { "btGold", { { 20, nullptr, 0 } } },
        { "btCancel", {} },
    };
    for (const auto& c : cases)
    {
        CGuiPopAskCharPriceType* popup = bed.Build<CGuiPopAskCharPriceType>();
        ASSERT_NE(nullptr, popup->GetLayout());
        ASSERT_TRUE(bed.Open(popup));
        bed.SetTarget(popup);
        ASSERT_TRUE(bed.Click(c.button));
        EXPECT_EQ(c.told, TakeNotifications()) << c.button;
        EXPECT_FALSE(popup->IsOpen());
        bed.Owner().ClosePopup();
    }
}

TEST_F(ShopProductTest, CharacterPurchaseOffersTheModelsForSaleAndSendsTheCharacterForm)
{
    SetMoney(5000, 2000);
    CGuiPopBuyChar* popup = bed.Build<CGuiPopBuyChar>();
    ASSERT_NE(nullptr, popup->GetLayout());
    bed.SetTarget(popup);
    // The order matters: the position of a name is the character type passed to
    // IsCharacterForSale, so btGorvash has to stay at 2.
    const char* const models[] = { "btTavi", "btPemPem", "btGorvash", "btSefa", "btTeno" };
    for (int type = 0; type < 5; ++type)
        EXPECT_EQ(ProductInfo::GetInstance()->IsCharacterForSale(type) != 0, bed.Find(models[type])->GetEnabled())
            << type;

    // Set before opening; 1 chooses cash, the same value the price type question reports. It is
    // also what makes the charge button visible.
    popup->SetPriceType(1);
    ASSERT_TRUE(bed.Open(popup));
    // Type 0 is selected on opening, and the radio button has to agree with it.
    EXPECT_EQ(0, popup->GetSelected());
    EXPECT_TRUE(static_cast<KepGuiRadioButton*>(bed.Find("btTavi"))->GetChecked());
    EXPECT_TRUE(bed.Find("btMint")->IsVisible());
    EXPECT_EQ(L"2000", TextOf(bed.Find("stMint")));
    EXPECT_EQ(L"5000", TextOf(bed.Find("stGold")));

    // Gorvash is sold for cash (product 102).
    ASSERT_TRUE(bed.Click("btGorvash"));
    EXPECT_EQ(2, popup->GetSelected());
    EXPECT_EQ(L"900", TextOf(bed.Find("stPrice")));
    // Stage 1 of the price icon goes with a cash price.
    EXPECT_EQ(1, bed.Find("stPriceIcon")->GetStage());
    ASSERT_TRUE(bed.Click("btBuy"));
    // Buying asks first: the box is up here, and the packet is sent only after the answer Yes.
    ASSERT_EQ(1u, bed.Boxes().size());
    EXPECT_EQ("MSG_CHAR_BUY_AGREE", bed.Boxes()[0].key);
    EXPECT_EQ(2, bed.Boxes()[0].mode);
    ASSERT_TRUE(bed.AnswerBox(PopupTestBed::Yes));
    ASSERT_EQ(1u, bed.Packets().size());
    EXPECT_EQ(GameProtocol::kBuyProducts, bed.Packets()[0].command);
    // The body names product 102, looked up from the chosen model and price type, and not the
    // model number 2.
    EXPECT_EQ(Bytes({ 1, 102, 0, 0, 0, 0 }), bed.Packets()[0].body);
    // Sending also starts the wait for the reply, and the popup closes without waiting for it to
    // arrive.
    ASSERT_EQ(1u, bed.Waits().size());
    EXPECT_EQ(GameProtocol::kBuyProductsReply, bed.Waits()[0].command);
    EXPECT_FALSE(popup->IsOpen());
}

TEST_F(ShopProductTest, CharacterPurchaseWithoutAProductForThatPriceStaysOpenAndGoldHidesTheCharge)
{
    SetMoney(5000, 2000);
    CGuiPopBuyChar* popup = bed.Build<CGuiPopBuyChar>();
    ASSERT_NE(nullptr, popup->GetLayout());
    bed.SetTarget(popup);
    // Price type 0 is gold, where charging cash has no use, so the button for it is hidden.
    popup->SetPriceType(0);
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_FALSE(bed.Find("btMint")->IsVisible());
    ASSERT_TRUE(bed.Click("btGorvash"));
    ASSERT_TRUE(bed.Click("btBuy"));
    // Gorvash is offered for cash only, so no product fits a gold price. The question still comes
    // and is answered with Yes, but nothing is sent and the popup stays open for another choice.
    ASSERT_TRUE(bed.AnswerBox(PopupTestBed::Yes));
    EXPECT_TRUE(bed.Packets().empty());
    EXPECT_TRUE(popup->IsOpen());

    ASSERT_TRUE(bed.Click("btCancel"));
    EXPECT_FALSE(popup->IsOpen());
}
