/*
 * Runs the shop screen: lists catalogue products by category, tab and page, tries them on a look
 * copied from the current character, and sends purchases and gifts to the server. OnCommand and
 * OnGuiEvent change the selection in m_category, m_tabs and m_page, and Refresh redraws the screen
 * from it. A purchase passes through chained questions in OnNotify to the buying popup, then
 * becomes a request whose answer arrives in OnPacket. m_answerWaitMs spans the time between the
 * two, and FrameMove ends the wait if nothing comes. OnOpen must copy the character before
 * selecting a category, because the list depends on the character type.
 */
#include "client/stages/shop/CShopStage.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/config/WebPages.h"
#include "client/data/CMessenger.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/ItemHouseList.h"
#include "client/data/items/ProductInfo.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/mapviews/house/CGuiCtrlFurniture.h"
#include "client/mapviews/house/CGuiCtrlOutDoorHouse.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/character/CGuiCtrlCharCard.h"
#include "client/popups/character/CGuiCtrlCharStats.h"
#include "client/popups/character/CGuiCtrlCharacter.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/shop/CGuiCtrlProductDetail.h"
#include "client/popups/shop/CGuiCtrlShopItem.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CStageManager.h"
#include "client/stages/shop/ShopPackets.h"
#include "engine/include/KepExports.h"

#include <cstdio>

using namespace GameProtocol;

namespace
{

// Each row's id equals its position. Code below reaches neighbours by adding to a first id, as
// with the cells cShopItem00 to cShopItem05 at 36 to 41, so such runs must stay unbroken and in
// order. A surplus row would not compile, but a forgotten one would be filled with zeros without a
// word.
const GuiControlBinding kBindings[CShopStage::BindingCount] = {
    { 0, "stNotice", 0 },
    { 1, "stGold", 0 },
    { 2, "stMint", 0 },
    { 3, "btMintRefresh", 1 },
    { 4, "btMint", 1 },
    { 5, "btMessenger", 1 },
    { 6, "stMessengerNotify", 0 },
    { 7, "stCharName", 0 },
    { 8, "cCharCard", 19 },
    { 9, "cCharacter", 18 },
    { 10, "cPet", 18 },
    { 11, "cFurniture", 16 },
    { 12, "cOutdoorHouse", 17 },
    { 13, "cStats", 24 },
    { 14, "btDressRoom", 1 },
    { 15, "btBack", 1 },
    { 16, "btCategoryParts", 3 },
    { 17, "btCategoryItems", 3 },
    { 18, "btCategoryPet", 3 },
    { 19, "btCategoryHouse", 3 },
    { 20, "btCategoryRecipe", 3 },
    { 21, "btCategoryLottery", 3 },
    { 22, "btBuyChar", 1 },
    { 23, "btCoupon", 1 },
    { 24, "btCharTab_0", 3 },
    { 25, "btCharTab_1", 3 },
    { 26, "btCharTab_2", 3 },
    { 27, "btCharTab_3", 3 },
    { 28, "btCharTab_4", 3 },
    { 29, "btCharTab_5", 3 },
    { 30, "stTabTavi", 0 },
    { 31, "stTabPem", 0 },
    { 32, "stTabGorv", 0 },
    { 33, "stTabSefa", 0 },
    { 34, "stTabTeno", 0 },
    { 35, "stTabMurok", 0 },
    { 36, "cShopItem00", 27 },
    { 37, "cShopItem01", 27 },
    { 38, "cShopItem02", 27 },
    { 39, "cShopItem03", 27 },
    { 40, "cShopItem04", 27 },
    { 41, "cShopItem05", 27 },
    { 42, "btTabParts00", 3 },
    { 43, "btTabParts01", 3 },
    { 44, "btTabParts02", 3 },
    { 45, "btTabParts03", 3 },
    { 46, "btTabParts04", 3 },
    { 47, "btTabParts05", 3 },
    { 48, "btTabParts06", 3 },
    { 49, "btTabItems00", 3 },
    { 50, "btTabItems01", 3 },
    { 51, "btTabItems02", 3 },
    { 52, "btTabItems03", 3 },
    { 53, "btTabPet00", 3 },
    { 54, "btTabPet01", 3 },
    { 55, "btTabHouse00", 3 },
    { 56, "btTabHouse01", 3 },
    { 57, "btTabHouse02", 3 },
    { 58, "btTabRecipe00", 3 },
    { 59, "btTabRecipe01", 3 },
    { 60, "btTabRecipe02", 3 },
    { 61, "btTabLottery00", 3 },
    { 62, "sbScrollBar", 10 },
    { 63, "stPage", 0 },
    { 64, "btPrevPage", 1 },
    { 65, "btNextPage", 1 },
    { 66, "btBuyCurLook", 1 },
    { 67, "btRestoreLook", 1 },
    { 68, "cProductDetailLeft", 28 },
    { 69, "cProductDetailRight", 28 },
};

// The first tab button of each category.
const int kFirstTab[CShopStage::CategoryCount] = { CShopStage::IdTabParts,  CShopStage::IdTabItems,
                                                   CShopStage::IdTabPet,    CShopStage::IdTabHouse,
                                                   CShopStage::IdTabRecipe, CShopStage::IdTabLottery };
// Runs parallel to kFirstTab and in the same category order. The counts add up to 20, the tab
// buttons 42 to 61 in kBindings, and they must agree with the tab ranges ListTypeOf accepts.
const int kTabCount[CShopStage::CategoryCount] = { 7, 4, 2, 3, 3, 1 };
// This and kCategoryLottery are category numbers carried by products and item lists, not the
// screen's own CategoryHouse and CategoryLottery, which index m_tabs. ListTypeOf returns the same
// 11 and 13 for the tabs concerned.
const int kCategoryHouse = 11;
const int kCategoryLottery = 13;
// Goes with the recharge question in ShowPurchaseError. OnNotify has no case naming it, so the
// code is left to CStage::OnNotify.
const int kNotifyCharge = 19;
// Counted in wide characters, as the packet fields are. SendGift makes its buffers one longer than
// this and kGiftMemoUnits, for the closing zero.
const int kGiftReceiverUnits = 13;
const int kGiftMemoUnits = 201;

// Kind 1 is a box that merely informs. The questions in this stage use kind 2 with a code to send
// on, and the buying box uses kind 0, which has no button and must be closed by code.
void ShowOk(const char* key)
{
    ShowPopupMessageKey(key, 1);
}

// Turns a missing text into an empty one, because passing null to %ls in swprintf is undefined.
const wchar_t* TextOf(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

}

// A list type of -1 stands for no list yet, so the first RefreshList cannot take the shortcut that
// keeps the cart. The zeroed m_tabs starts the categories on their first tab.
CShopStage::CShopStage()
    : m_listTypeCache(-1), m_category(0), m_tabs(), m_page(0), m_pageCount(0), m_gold(nullptr), m_mint(nullptr),
      m_charName(nullptr), m_charTabs(), m_scrollBar(nullptr), m_charCard(nullptr), m_character(nullptr),
      m_pet(nullptr), m_stats(nullptr), m_furniture(nullptr), m_outdoorHouse(nullptr), m_cells(), m_detailLeft(nullptr),
      m_detailRight(nullptr), m_wearAfterBuy(false), m_answerWaitMs(0.0f)
{
    // Gives the look defined values until OnOpen copies the current character into it.
    m_look.SetDefaults();
}

// Virtual calls made from a destructor stop at this class anyway; the qualified name says so
// openly.
CShopStage::~CShopStage()
{
    CShopStage::Destroy();
}

// Takes down the popups before the base class, since CreateInParent made this stage their parent.
// The cached pointers are cleared afterwards, so the null tests in the other methods skip controls
// that no longer exist.
void CShopStage::Destroy()
{
    m_giftItem.Destroy();
    m_buyItem.Destroy();
    m_buyChar.Destroy();
    m_productInfo.Destroy();
    m_askPriceType.Destroy();
    m_lottery.Destroy();
    m_couponInput.Destroy();
    m_couponResult.Destroy();
    CStage::Destroy();
    // The controls went with the layout.
    m_gold = m_mint = m_charName = nullptr;
    // The loop variable is a reference to the pointer; a plain copy would leave the array entries
    // dangling.
    for (KepGuiRadioButton*& tab : m_charTabs)
        tab = nullptr;
    for (CGuiCtrlShopItem*& cell : m_cells)
        cell = nullptr;
    m_scrollBar = nullptr;
    m_charCard = nullptr;
    m_character = m_pet = nullptr;
    m_stats = nullptr;
    m_furniture = nullptr;
    m_outdoorHouse = nullptr;
    m_detailLeft = m_detailRight = nullptr;
}

// Translates a category button and tab into the catalogue's list type, with -1 for a pair that has
// no list. Several tabs may share a type and are then told apart by ListSubOf: parts tab 4 becomes
// type 1, sub 4.
int CShopStage::ListTypeOf(int category, int tab)
{
    switch (category)
    {
    case CategoryParts:
        return tab >= 0 && tab < 7 ? 1 : -1;
    case CategoryItems:
    {
        // The order is not ascending: tab 2 shows type 5 and tab 3 shows type 4. Sorting the array
        // would swap the contents of those two tabs.
        static const int items[4] = { 2, 3, 5, 4 };
        return tab >= 0 && tab < 4 ? items[tab] : -1;
    }
    case CategoryPets:
        return tab == 0 ? 6 : tab == 1 ? 10 : -1;
    case CategoryHouse:
        // Tabs 0 and 1 share type 7 and differ by their sub number, while tab 2 is a list of its
        // own.
        return tab == 0 || tab == 1 ? 7 : tab == 2 ? 11 : -1;
    case CategoryRecipes:
        return tab >= 0 && tab < 3 ? 9 : -1;
    case CategoryLottery:
        return tab == 0 ? 13 : -1;
    default:
        return -1;
    }
}

// Gives the second half of the list key. It does not check the tab; for an impossible pair,
// ListTypeOf has already answered -1.
int CShopStage::ListSubOf(int category, int tab)
{
    switch (category)
    {
    case CategoryParts:
    case CategoryRecipes:
        return tab;
    case CategoryHouse:
        // List type 11 is not divided, so the tab number 2 must not leak into the lookup as a sub
        // number.
        return tab == 2 ? 0 : tab;
    default:
        return 0;
    }
}

// A control absent from the layout is passed over, so callers need no test of their own.
void CShopStage::SetEnabled(int id, bool enabled)
{
    if (KepGuiControl* control = GetControl(id))
        control->SetEnabled(enabled);
}

// Keeps both states together: a feature switched off disappears, where SetEnabled alone would
// leave its button on screen.
void CShopStage::ShowAndEnable(int id, bool on)
{
    if (KepGuiControl* control = GetControl(id))
    {
        control->SetVisible(on);
        control->SetEnabled(on);
    }
}

// Looks the controls up once so that Refresh need not search by id for them. The static_casts
// check nothing at run time: they rely on the control kinds given in kBindings, so changing a kind
// there without changing the type here would yield a pointer to the wrong class.
void CShopStage::CacheControls()
{
    m_gold = GetStatic(IdGold);
    m_mint = GetStatic(IdMint);
    m_charName = GetStatic(IdCharName);
    ProductInfo* catalogue = ProductInfo::GetInstance();
    // Stops one short of CharTabCount, the same bound that Refresh and OnCommand apply to
    // character types.
    for (int type = 0; type < CharTabCount - 1; ++type)
    {
        KepGuiControl* tab = GetControl(IdFirstCharTab + type);
        m_charTabs[type] = tab != nullptr ? tab->AsRadioButton() : nullptr;
        // A character not for sale has its tab and its name label disabled together, which leaves
        // no way to pick it through the tabs.
        const bool forSale = catalogue->IsCharacterForSale(type) != 0;
        SetEnabled(IdFirstCharTab + type, forSale);
        SetEnabled(IdFirstCharName + type, forSale);
    }
    KepGuiControl* scroll = GetControl(IdScrollBar);
    m_scrollBar = scroll != nullptr ? scroll->AsScrollBar() : nullptr;
    m_charCard = static_cast<CGuiCtrlCharCard*>(GetControl(IdCharCard));
    m_character = static_cast<CGuiCtrlCharacter*>(GetControl(IdCharacter));
    m_pet = static_cast<CGuiCtrlCharacter*>(GetControl(IdPet));
    m_stats = static_cast<CGuiCtrlCharStats*>(GetControl(IdStats));
    m_furniture = static_cast<CGuiCtrlFurniture*>(GetControl(IdFurniture));
    m_outdoorHouse = static_cast<CGuiCtrlOutDoorHouse*>(GetControl(IdOutdoorHouse));
    for (int cell = 0; cell < CellCount; ++cell)
    {
        m_cells[cell] = static_cast<CGuiCtrlShopItem*>(GetControl(IdFirstCell + cell));
        if (m_cells[cell] != nullptr)
            m_cells[cell]->SetCellIndex(cell);
    }
    m_detailLeft = static_cast<CGuiCtrlProductDetail*>(GetControl(IdDetailLeft));
    m_detailRight = static_cast<CGuiCtrlProductDetail*>(GetControl(IdDetailRight));
    // The views' own turn buttons stay hidden: the shop turns them by dragging.
    if (m_character != nullptr)
        m_character->SetDragRotation(true);
    if (m_pet != nullptr)
        m_pet->SetDragRotation(true);
}

// Applies the client's configuration switches. It is called from CreateWithId and not from OnOpen,
// so a switch changed while the stage exists does not show on the next visit.
void CShopStage::EnableBySwitches()
{
    SetEnabled(IdFirstCategory + CategoryItems, true);
    SetEnabled(IdFirstCategory + CategoryPets, g_clientConfig.m_enablePet != 0);
    SetEnabled(IdTabItemsQuick, g_clientConfig.m_enableQuickSlot != 0);
    const bool cards = g_clientConfig.m_enableCard != 0;
    SetEnabled(IdTabItemsCards, cards);
    // A disabled tab would still show its caption, so the text is emptied as well.
    if (!cards)
    {
        if (KepGuiStatic* label = GetStatic(IdTabItemsCards))
            label->SetText(L"");
    }
    SetEnabled(IdFirstCategory + CategoryHouse, g_clientConfig.m_enableHousing != 0);
    // The tools tab belongs to the items category but follows the housing switch.
    SetEnabled(IdTabItemsTools, g_clientConfig.m_enableHousing != 0);
    SetEnabled(IdFirstCategory + CategoryRecipes, g_clientConfig.m_enableRecipe != 0);
    SetEnabled(IdTabHouses, g_clientConfig.m_enableBuyHouse != 0);
    // Lottery and coupon are hidden outright, unlike the features above, which stay visible but
    // disabled.
    ShowAndEnable(IdFirstCategory + CategoryLottery, g_clientConfig.m_enableLottery != 0);
    ShowAndEnable(IdCoupon, g_clientConfig.m_enableCoupon != 0);
}

// If the layout fails to load, the method stops before caching anything: the control pointers stay
// null and the popups are not created. CacheControls has to follow the load, because it finds the
// controls by the ids bound there.
void CShopStage::CreateWithId(CGuiWindow* parent, int id)
{
    CStage::CreateWithId(parent, id);
    SetName("SHOP");
    if (!LoadLayout("Gui_Shop.xml", kBindings, BindingCount, nullptr, false))
        return;
    CacheControls();
    m_giftItem.CreateInParent(this);
    m_buyItem.CreateInParent(this);
    m_buyChar.CreateInParent(this);
    m_productInfo.CreateInParent(this);
    m_askPriceType.CreateInParent(this);
    m_lottery.CreateInParent(this);
    m_couponInput.CreateInParent(this);
    m_couponResult.CreateInParent(this);
    GetSharedPopup(PopupMessenger);
    EnableBySwitches();
}

// Brings the screen to a fresh state for a visit while m_category and m_tabs keep their values, so
// the shop reopens where the player left it. The cart, the wait and the wish to wear a purchase do
// not survive from the visit before.
bool CShopStage::OnOpen()
{
    if (TennisGameMgr* match = GetMatch())
        match->ShowMyCharacter();
    // Forces the SelectCategory call below through the full reset in RefreshList, even when the
    // last visit ended on a part tab.
    m_listTypeCache = -1;
    m_wearAfterBuy = false;
    m_answerWaitMs = 0.0f;
    if (m_charCard != nullptr)
        m_charCard->OnInit();
    if (m_character != nullptr)
        m_character->OnInit();
    if (m_furniture != nullptr)
        m_furniture->OnInit();
    if (m_outdoorHouse != nullptr)
        m_outdoorHouse->OnInit();
    if (CCharInfo* current = g_userInfo.GetCurrentChar())
    {
        // Must come before SelectCategory, which compares the look's character type with the
        // current one and counts pages for it.
        m_look.CopyFrom(*current);
        Refresh();
    }
    if (KepGuiControl* button = GetControl(IdFirstCategory + m_category))
    {
        if (KepGuiRadioButton* radio = button->AsRadioButton())
            radio->SetCheckedInGroup(true, true, false);
    }
    SelectCategory(m_category);
    ClearCart();
    RequestMoney();
    // The earlier Refresh ran before the list was chosen; this one fills the cells and the page
    // number from the selected list.
    Refresh();
    CSoundManager::GetInstance()->PlayBGM(BgmShop, TRUE);
    CSendPacket opened(kShopOpened);
    SendPopupRequest(&opened);
    return true;
}

// Ends the wait for an answer, so that FrameMove cannot report a missing one from a visit that is
// over, and takes out the players shown for the preview.
void CShopStage::OnClose()
{
    m_answerWaitMs = 0.0f;
    if (TennisGameMgr* match = GetMatch())
        match->RemoveAllPlayers();
}

// Compares the character type alone, not what is worn: a look with different clothes on the same
// character still counts. Without a current character the answer is false.
bool CShopStage::IsLookOfCurrentChar() const
{
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    return current != nullptr && current->m_charType == m_look.m_charType;
}

// Rebuilds what is shown from the members and the user's data without changing the selection, so
// it can follow a command, a reply or a scroll alike. The list settings must be up to date before
// the call, because m_page and m_pageCount are taken as they are.
void CShopStage::Refresh()
{
    if (m_mint != nullptr)
        m_mint->SetTextNumber(g_userInfo.GetCash());
    if (m_gold != nullptr)
        m_gold->SetTextNumber(g_userInfo.GetGold());
    if (KepGuiStatic* notice = GetStatic(IdNotice))
        notice->SetText(g_clientContext.GetNotice());
    if (KepGuiControl* notify = GetControl(IdMessengerNotify))
        notify->SetVisible(g_clientContext.GetMessengerFirstEntry());
    // The preview player wears the look: its parts' bonus is the look's.
    int32_t hpBonus = 0;
    // Zeroed first, so that the stats show no bonus when there is no match to ask.
    uint8_t bonus[CCharInfo::StatCount] = {};
    if (TennisGameMgr* match = GetMatch())
        match->GetLocalPlayerInfo(&hpBonus, bonus);
    if (m_stats != nullptr)
        m_stats->SetCharStats(m_look, bonus, hpBonus);
    if (m_character != nullptr)
        m_character->SetCharacter(m_look, CGuiCtrlCharacter::ModeAuto);
    if (m_charCard != nullptr)
        m_charCard->SetCharacter(m_look, false);
    if (m_charName != nullptr)
        m_charName->SetStage(m_look.m_charType);
    // The type indexes m_charTabs, so it is checked against both ends first, and the tab may still
    // be null if the layout lacks it.
    if (m_look.m_charType >= 0 && m_look.m_charType < CharTabCount - 1 && m_charTabs[m_look.m_charType] != nullptr)
        m_charTabs[m_look.m_charType]->SetCheckedInGroup(true, true, false);
    wchar_t page[16];
    // Pages are counted from 0 inside and from 1 on screen: m_page 0 of 3 reads 01/03.
    std::swprintf(page, 16, L"%02d/%02d", m_page + 1, m_pageCount);
    if (KepGuiStatic* pageText = GetStatic(IdPage))
        pageText->SetText(page);
    // The last page may hold fewer products than there are cells, so old contents are cleared
    // before the page is filled.
    for (CGuiCtrlShopItem* cell : m_cells)
    {
        if (cell != nullptr)
            cell->Clear();
    }
    if (KepGuiDialog* layout = GetLayout())
    {
        for (int category = 0; category < CategoryCount; ++category)
        {
            if (category == m_category)
                continue;
            // Each category owns ten layout groups: category 2 has 30 to 39. The groups of the
            // other categories are switched off, and those of the selected one are left as they
            // are.
            for (int group = 10 + 10 * category; group <= 19 + 10 * category; ++group)
                layout->SetGroupActive(group, false);
        }
    }
    const int tab = m_tabs[m_category];
    std::vector<int32_t> products;
    // The start is counted in products, not pages: page 2 skips 2 * CellCount of them.
    ProductInfo::GetInstance()->CopyPage(&products, ListTypeOf(m_category, tab), ListSubOf(m_category, tab),
                                         m_look.m_charType, m_page * CellCount, CellCount);
    const bool forCurrent = IsLookOfCurrentChar();
    for (size_t index = 0; index < products.size() && index < size_t(CellCount); ++index)
    {
        CGuiCtrlShopItem* cell = m_cells[index];
        if (cell == nullptr)
            continue;
        cell->SetProduct(products[index]);
        cell->SetForCurrentChar(forCurrent, false);
        cell->UpdateView();
    }
    // The look can be bought only while it shows the player's current character type.
    SetEnabled(IdBuyCurLook, forCurrent);
}

// Cases that end in break reach the Refresh at the bottom. Those that return skip it, because they
// open a popup or page, change the stage or leave nothing to redraw.
void CShopStage::OnCommand(int id)
{
    switch (id)
    {
    case IdMintRefresh:
        RequestMoney();
        break;
    case IdCharge:
        OpenChargePage();
        return;
    case IdMessenger:
        OpenSharedPopup(PopupMessenger);
        return;
    case IdDressRoom:
        ::ChangeStage(StagePocket);
        return;
    case IdBack:
        ::ChangeStage(StageLobby);
        return;
    case IdBuyChar:
        // With a character sold for cash in the catalogue, the price type is asked first and its
        // answer opens m_buyChar through NotifyPriceType; otherwise that popup opens at once. Both
        // arms are cast because the conditional operator needs one common type.
        OpenPopup(ProductInfo::GetInstance()->HasCashCharacter() ? static_cast<CGuiDialogWindow*>(&m_askPriceType)
                                                                 : static_cast<CGuiDialogWindow*>(&m_buyChar),
                  true);
        return;
    case IdCoupon:
        OpenPopup(&m_couponInput, true);
        return;
    case IdScrollBar:
        break;
    case IdPrevPage:
    case IdNextPage:
        // Moves the bar alone; m_page follows in OnGuiEvent when the bar reports its change.
        if (m_scrollBar != nullptr)
            m_scrollBar->Scroll(id == IdPrevPage ? -1 : 1);
        break;
    case IdBuyCurLook:
        // Enters the question chain at step 0, the same way a NotifyBuyLook code would.
        OnNotify(NotifyBuyLook, nullptr, 0);
        break;
    case IdRestoreLook:
        ResetLook(-1);
        ClearCart();
        ClearFurnitureView();
        break;
    default:
        if (id >= IdFirstCategory && id < IdFirstCategory + CategoryCount)
        {
            SelectCategory(id - IdFirstCategory);
            break;
        }
        if (id >= IdFirstCharTab && id < IdFirstCharTab + CharTabCount - 1)
        {
            const int type = id - IdFirstCharTab;
            if (type == m_look.m_charType)
                return;
            // ResetLook comes first because the room character and the page count in RefreshList
            // are both taken from the new look. The cart is cleared here explicitly, since
            // RefreshList keeps it when one part list follows another.
            ResetLook(type);
            ClearCart();
            if (TennisGameMgr* match = GetMatch())
                match->ShowRoomCharacter(&m_look, true);
            RefreshList();
            break;
        }
        // Finds the run of tab buttons that holds the id: button 50, btTabItems01, lies in the run
        // that starts at 49, so its tab is 50 - 49 = 1. The break at the end of the body leaves
        // this loop, and the one after it leaves the switch.
        for (int category = 0; category < CategoryCount; ++category)
        {
            if (id < kFirstTab[category] || id >= kFirstTab[category] + kTabCount[category])
                continue;
            m_tabs[m_category] = id - kFirstTab[category];
            if (category == CategoryHouse && m_furniture != nullptr)
                m_furniture->SetMode(m_tabs[m_category]);
            RefreshList();
            break;
        }
        break;
    }
    Refresh();
}

// Makes the scroll bar the source of the page number, whether it was dragged or moved by the page
// buttons. Other events go on to the dialog window.
void CShopStage::OnGuiEvent(UINT event, int controlId, KepGuiControl* control)
{
    if (event == KEPGUI_EVENT_SCROLLBAR_CHANGED && m_scrollBar != nullptr)
    {
        m_page = m_scrollBar->GetTrackPos();
        Refresh();
        return;
    }
    CGuiDialogWindow::OnGuiEvent(event, controlId, control);
}

void CShopStage::SelectCategory(int category)
{
    if (category < 0 || category >= CategoryCount)
        return;
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    // m_category still holds the category being left, so this test must stand before the
    // assignment below. Leaving the parts with another character on show puts the look back to the
    // player's own type; the cart goes too, as its products were picked for the other one.
    if (m_category == CategoryParts && current != nullptr && current->m_charType != m_look.m_charType)
    {
        ResetLook(current->m_charType);
        ClearCart();
        if (TennisGameMgr* match = GetMatch())
            match->ShowRoomCharacter(&m_look, true);
    }
    m_category = category;
    // Checks the tab remembered for this category, so that the button and the list agree.
    if (KepGuiControl* tab = GetControl(kFirstTab[category] + m_tabs[category]))
    {
        if (KepGuiRadioButton* radio = tab->AsRadioButton())
            radio->SetCheckedInGroup(true, true, false);
    }
    RefreshList();
}

// Starts the selected list at its first page. Moving from a part tab to another ends early and
// keeps the cart; any other move clears the cart, the look and the furniture view, even between
// two tabs of the same type such as the recipes.
void CShopStage::RefreshList()
{
    const int tab = m_tabs[m_category];
    const int listType = ListTypeOf(m_category, tab);
    m_page = 0;
    m_pageCount = ProductInfo::GetInstance()->GetPageCount(listType, ListSubOf(m_category, tab), m_look.m_charType);
    if (m_scrollBar != nullptr)
    {
        m_scrollBar->SetTrackRange(0, m_pageCount);
        m_scrollBar->SetTrackPos(0, true, false);
    }
    // Switching between part tabs keeps the cart.
    if (m_listTypeCache == 1 && listType == 1)
        return;
    ClearCart();
    ResetLook(-1);
    ClearFurnitureView();
    // Reached only on the full reset. The early return needs no update, since the cached type is
    // already 1 there.
    m_listTypeCache = listType;
}

// Withdraws the item shown in the view's present mode, using -1 for none, before emptying its
// list.
void CShopStage::ClearFurnitureView()
{
    if (m_furniture == nullptr)
        return;
    m_furniture->SetShownItem(m_furniture->GetMode(), -1);
    m_furniture->ClearItems();
}

// The wait is entered only if the request was sent; otherwise it would be for an answer nobody was
// asked for.
void CShopStage::RequestMoney()
{
    CSendPacket request(kMoneyRequest);
    if (SendPopupRequest(&request))
        GetMainSession()->WaitForPacket(kMoneyUpdate, MoneyWaitMs);
}

// A product first empties both panels, so the one on the other side cannot stay open while the
// pointer moves between columns. A null product empties just the panel belonging to the cell. Odd
// cells use the left panel and even ones the right: cell 3 gives 3 & 1 = 1, so left.
void CShopStage::ShowHover(Product* product, int cell)
{
    if (product != nullptr)
    {
        if (m_detailLeft != nullptr)
            m_detailLeft->SetProduct(nullptr);
        if (m_detailRight != nullptr)
            m_detailRight->SetProduct(nullptr);
    }
    // The panel opens on the side away from the cell.
    CGuiCtrlProductDetail* detail = (cell & 1) != 0 ? m_detailLeft : m_detailRight;
    if (detail != nullptr)
        detail->SetProduct(product);
}

// Tells whether the player's house allows the purchase and shows the reason if not. Products of
// other categories, those without items and those whose item record is not found pass unchecked.
// The test for an empty list also protects the access to the first item.
bool CShopStage::CheckHouseProduct(const Product* product)
{
    if (product->m_category != kCategoryHouse || product->m_items.empty())
        return true;
    const ItemHouse* house =
        static_cast<const ItemHouse*>(ProductInfo::FindItemRecord(kCategoryHouse, product->m_items[0]));
    if (house == nullptr)
        return true;
    // The level must be exactly one below the house's: a house of level 3 needs level 2, and a
    // player already at level 3 fails as well. Points need only reach the required number.
    const bool levelFits = g_userInfo.GetHouseLevel() == house->m_houseLevel - 1;
    const bool pointsFit = g_userInfo.GetHousePoints() >= house->m_housingPoint;
    if (!levelFits)
    {
        ShowOk(pointsFit ? "MSG_HOUSE_NO_LEVEL" : "MSG_HOUSE_NO_LEVEL_AND_POINT");
        return false;
    }
    if (!pointsFit)
    {
        ShowOk("MSG_HOUSE_POINT_NO_ENOUGH");
        return false;
    }
    return true;
}

// Asks one question at a time, each box carrying the next step as its value. For an owned product
// above the player's level, step 0 warns about the level, NotifyBuyOne returns with 2, the
// ownership warning follows, and step 3 falls through to the purchase. The house check runs again
// on each pass.
void CShopStage::CheckBuyOne(Product* product, int step)
{
    if (product == nullptr || !CheckHouseProduct(product))
        return;
    // The answer to this question goes straight to NotifyBuyOneChecked, so a product tied to a
    // character skips the level and ownership questions.
    if (step == 0 && product->m_character >= 0)
    {
        ShowPopupMessageKey("MSG_WARN_PRODUCT_CHAR_PACKAGE", 2, NotifyBuyOneChecked, product, 0);
        return;
    }
    if (step <= 1 && !IsLevelEnough(product))
    {
        ShowPopupMessageKey("MSG_WARN_PRODUCT_LEVEL", 2, NotifyBuyOne, product, 2);
        return;
    }
    if (step <= 2 && OwnsProduct(product))
    {
        ShowPopupMessageKey("MSG_WARN_BUY_PRODUCT_OWNED", 2, NotifyBuyOne, product, 3);
        return;
    }
    OnNotify(NotifyBuyOneChecked, product, 0);
}

// The same chain as CheckBuyOne, but asked once for the cart as a whole. No product is passed
// along, because BuyCart reads m_cart itself when the questions are done.
void CShopStage::CheckBuyLook(int step)
{
    if (step == 0 && CartHasCharProduct())
    {
        ShowPopupMessageKey("MSG_WARN_PRODUCT_CHAR_PACKAGE", 2, NotifyBuyLookChecked, nullptr, 0);
        return;
    }
    if (step <= 1 && !CartLevelOk())
    {
        ShowPopupMessageKey("MSG_WARN_PRODUCT_LEVEL", 2, NotifyBuyLook, nullptr, 2);
        return;
    }
    if (step <= 2 && CartHasOwned())
    {
        ShowPopupMessageKey("MSG_WARN_BUY_PRODUCT_OWNED", 2, NotifyBuyLook, nullptr, 3);
        return;
    }
    OnNotify(NotifyBuyLookChecked, nullptr, 0);
}

// Houses cannot be given away, and a character product needs a confirmation. The buyer's level and
// possessions are not asked about, since the item goes to somebody else.
void CShopStage::CheckGift(Product* product)
{
    if (product == nullptr)
        return;
    if (product->m_category == kCategoryHouse)
    {
        ShowOk("MSG_HOUSE_NO_GIFT_PRODUCT");
        return;
    }
    if (product->m_character >= 0)
    {
        ShowPopupMessageKey("MSG_WARN_PRODUCT_CHAR_PACKAGE", 2, NotifyGiftChecked, product, 0);
        return;
    }
    GiveProduct(product);
}

// The meaning of object and value depends on the code. The cast to Product is made for all codes
// but is merely a pointer until used: NotifyNotice reads the same pointer as text. Codes handled
// here still go on to CStage::OnNotify, except NotifyBuyOne without a product.
void CShopStage::OnNotify(int code, void* object, int value)
{
    Product* product = static_cast<Product*>(object);
    switch (code)
    {
    case NotifyNotice:
        if (KepGuiStatic* notice = GetStatic(IdNotice))
            notice->SetText(static_cast<const wchar_t*>(object));
        break;
    case NotifyHover:
        ShowHover(product, value);
        break;
    case NotifyContents:
        if (product == nullptr)
            break;
        m_productInfo.SetProduct(product);
        OpenPopup(&m_productInfo, true);
        break;
    // Toggling changes the cart and the look, so the redraw has to come after it.
    case NotifySelection:
        ToggleProduct(product);
        Refresh();
        break;
    case NotifyBuyConfirmed:
        SendBuyCart();
        break;
    case NotifyGiftConfirmed:
        SendGift();
        break;
    case NotifyPriceType:
        m_buyChar.SetPriceType(value);
        OpenPopup(&m_buyChar, true);
        break;
    case NotifyBuyLookChecked:
        BuyCart();
        break;
    case NotifyBuyOneChecked:
        BuyOne(product);
        break;
    case NotifyGiftChecked:
        GiveProduct(product);
        break;
    case NotifyBuyLook:
        CheckBuyLook(value);
        break;
    case NotifyBuyOne:
        // A buy button without a product asks nothing and goes no further.
        if (product == nullptr)
            return;
        CheckBuyOne(product, value);
        break;
    case NotifyGift:
        CheckGift(product);
        break;
    case NotifyPlayerChanged:
        ResetLook(-1);
        Refresh();
        break;
    // The value is the lottery item's uid from OnPurchaseReply. The question passes it on
    // unchanged to NotifyLotteryOpen, which hands it to the popup.
    case NotifyLotteryAsk:
        ShowPopupMessageKey("MSG_LOTTERY_DO_YOU_USE", 2, NotifyLotteryOpen, nullptr, value);
        break;
    case NotifyLotteryOpen:
        m_lottery.SetLotteryInfo(uint32_t(value));
        OpenPopup(&m_lottery, true);
        break;
    default:
        break;
    }
    CStage::OnNotify(code, object, value);
}

// Uses the same buying popup as the cart, so old rows are cleared first. Its single row cannot be
// deleted, which keeps the checkout from becoming empty.
void CShopStage::BuyOne(Product* product)
{
    if (product == nullptr)
        return;
    m_buyItem.ClearItems();
    m_buyItem.AddItem(product);
    m_buyItem.SetRowsDeletable(false);
    OpenPopup(&m_buyItem, true);
}

// Copies the cart into the buying popup. Indices the catalogue no longer finds are left out, and
// rows can be deleted there without touching m_cart.
void CShopStage::BuyCart()
{
    if (m_cart.empty())
        return;
    m_buyItem.ClearItems();
    ProductInfo* catalogue = ProductInfo::GetInstance();
    for (int32_t index : m_cart)
    {
        if (Product* product = catalogue->FindProduct(index))
            m_buyItem.AddItem(product);
    }
    m_buyItem.SetRowsDeletable(true);
    OpenPopup(&m_buyItem, true);
    // Remembered until the answer: OnPurchaseReply sends the look to be worn once the items have
    // arrived.
    m_wearAfterBuy = true;
}

void CShopStage::GiveProduct(Product* product)
{
    if (product == nullptr)
        return;
    m_giftItem.Reset();
    m_giftItem.SetProduct(product);
    OpenPopup(&m_giftItem, true);
}

// Reads the popup's rows and not m_cart, so deleted rows are not bought and a single product takes
// the same path. The packet holds a count byte, then for each product its index as an int and its
// selected option as a byte.
void CShopStage::SendBuyCart()
{
    const std::vector<Product*>& products = m_buyItem.GetItems();
    if (products.empty())
        return;
    // Kept safe: the count is read back signed, so a larger checkout would be misread.
    if (products.size() > size_t(MaxCartProducts))
    {
        ShowOk("MSG_ERROR_ITEM_LIMIT");
        return;
    }
    CSendPacket request(kBuyProducts);
    request.AddByte(uint8_t(products.size()));
    for (const Product* product : products)
    {
        request.AddInt(product->m_index);
        request.AddByte(uint8_t(product->m_selectedOption));
    }
    // If nothing was sent, neither the buying box nor the wait starts, as no answer would come to
    // end them.
    if (!SendPopupRequest(&request))
        return;
    ShowPopupMessageKey("MSG_BUYING", 0);
    m_answerWaitMs = float(PurchaseAnswerWaitMs);
}

// Writes the receiver, the memo, the product index and the option in that order. Both texts go out
// with fixed unit counts, 13 and 201. As in SendBuyCart, the box and the wait begin only after the
// request has been sent.
void CShopStage::SendGift()
{
    const Product* product = m_giftItem.GetProduct();
    if (product == nullptr)
        return;
    wchar_t receiver[kGiftReceiverUnits + 1] = {};
    m_giftItem.GetReceiverName(receiver, kGiftReceiverUnits + 1);
    wchar_t memo[kGiftMemoUnits + 1] = {};
    m_giftItem.GetMemoText(memo, sizeof(memo));
    CSendPacket request(kGiftProduct);
    request.AddWString(receiver, kGiftReceiverUnits);
    request.AddWString(memo, kGiftMemoUnits);
    request.AddInt(product->m_index);
    request.AddByte(uint8_t(product->m_selectedOption));
    if (!SendPopupRequest(&request))
        return;
    ShowPopupMessageKey("MSG_BUYING", 0);
    m_answerWaitMs = float(PurchaseAnswerWaitMs);
}

// Translates a refusal into a message. The gift flag picks the wording where the limit concerns
// the receiver and not the buyer. A code without a case of its own is reported as not for sale.
void CShopStage::ShowPurchaseError(int result, bool gift)
{
    switch (result)
    {
    case -1:
        ShowOk("MSG_NEED_MORE_GOLD");
        return;
    case -2:
        // With cash items switched on, the box offers a recharge instead of just stating the
        // shortage.
        if (g_clientConfig.m_enableCashItem != 0)
            ShowPopupMessageKey("MSG_NEED_MORE_CASH_ASK_RECHARGE", 2, kNotifyCharge);
        else
            ShowOk("MSG_NEED_MORE_CASH");
        return;
    case -3:
        ShowOk(gift ? "MSG_GIFT_ERR_HAVE_MAXIMUM_CHAR" : "MSG_ERROR_CHAR_LIMIT");
        return;
    case -6:
        ShowOk(gift ? "MSG_GIFT_ERR_ITEM_LIMIT" : "MSG_ERROR_ITEM_LIMIT");
        return;
    case -8:
        ShowOk(gift ? "MSG_GIFT_ERR_INVALID_MODEL" : "MSG_GET_CHAHINFO_FAILED");
        return;
    case -9:
        ShowOk(gift ? "MSG_GIFT_ERR_GOLD_ITEM_LIMITED" : "MSG_NOT_FOR_SALE");
        return;
    case -21:
    case -22:
    {
        wchar_t text[256];
        // Two results share one text, so the number is appended to tell them apart, as in (-21).
        std::swprintf(text, 256, L"%ls (%d)", TextOf("MSG_ERR_RECEIVED_GIFT_ITEM"), result);
        ShowPopupMessage(text, 1);
        return;
    }
    default:
        ShowOk("MSG_NOT_FOR_SALE");
        return;
    }
}

// An answer whose result cannot be read leaves the wait running, so FrameMove still closes the
// buying box in time. A readable one ends the wait and closes the box before any other message,
// since the next box must not be the one closed.
void CShopStage::OnPurchaseReply(CReceivePacket* packet)
{
    int16_t result = 0;
    if (!ReadShopResult(packet, &result))
        return;
    m_answerWaitMs = 0.0f;
    CGameNet::Pause(PurchasePauseMs);
    ClosePopupMessage();
    if (result != 0)
    {
        ShowPurchaseError(result, false);
        return;
    }
    // Starts at -1, so a list without items cannot pass for a lottery purchase further down.
    int firstCategory = -1;
    int firstUid = 0;
    // The items go into the inventory here. On failure the method stops before clearing the cart
    // or reporting a success.
    if (!CInventory::GetInstance()->ReadItemList(packet, &firstCategory, &firstUid))
    {
        KepTraceA("The purchase answer's item list does not hold together; nothing taken from it.\n");
        return;
    }
    ClearCart();
    Refresh();
    // Only a box actually listed asks to be opened.
    if (firstCategory == kCategoryLottery)
        ShowPopupMessageKey("MSG_BOUGHT_PRODUCT", 1, NotifyLotteryAsk, nullptr, firstUid);
    else
        ShowOk("MSG_BOUGHT_PRODUCT");
    if (m_wearAfterBuy)
    {
        // The items are in the inventory by now, so the look may refer to them. The flag is
        // dropped first, making this a single request per purchase.
        m_wearAfterBuy = false;
        SendWearLook();
    }
}

// Follows OnPurchaseReply up to the result, but then takes no items: the rest of the packet is the
// memo sent with the gift, which goes to the messenger's list.
void CShopStage::OnGiftReply(CReceivePacket* packet)
{
    int16_t result = 0;
    if (!ReadShopResult(packet, &result))
        return;
    m_answerWaitMs = 0.0f;
    CGameNet::Pause(PurchasePauseMs);
    ClosePopupMessage();
    if (result != 0)
    {
        ShowPurchaseError(result, true);
        return;
    }
    CMessenger::GetInstance()->AddSentMemo(packet);
    Refresh();
    ShowOk("MSG_BOUGHT_PRODUCT");
}

// Shows the coupon's product on success and otherwise a reason, with -2 and -3 sharing one. It
// leaves m_answerWaitMs alone, as that belongs to purchases and gifts.
void CShopStage::OnCouponReply(CReceivePacket* packet)
{
    CouponReply reply;
    if (!ReadCouponReply(packet, &reply))
        return;
    switch (reply.m_result)
    {
    case 0:
        OpenPopup(&m_couponResult, true);
        m_couponResult.SetResult(reply.m_number, reply.m_productIndex, reply.m_option);
        return;
    case -1:
        ShowOk("MSG_ERR_NA_COUPON");
        return;
    case -2:
    case -3:
        ShowOk("MSG_ERR_USED_COUPON");
        return;
    default:
        ShowOk("MSG_ERR_WRONG_COUPON");
        return;
    }
}

bool CShopStage::FrameMove(float elapsed)
{
    // Zero means that nothing is awaited. With 20 ms left and a frame of 33 ms the value drops to
    // -13 and is set to 0, so the message appears once and not on each following frame.
    if (m_answerWaitMs > 0.0f)
    {
        m_answerWaitMs -= elapsed;
        if (m_answerWaitMs <= 0.0f)
        {
            m_answerWaitMs = 0.0f;
            // The buying box has no button: without an answer it would stand for good, taking every
            // key and click. A lost connection's box, which replaced it and ends the game, stays.
            if (GetMainSession()->IsConnected())
            {
                ClosePopupMessage();
                ShowOk("MSG_NO_RESPONSE_FROM_SERVER");
            }
        }
    }
    return CStage::FrameMove(elapsed);
}

// Handles the shop's own replies, then still passes the packet to the dialog window, whose answer
// alone decides the return value. The Refresh at the end runs for any packet, so money or a notice
// changed by one shows without a handler here.
bool CShopStage::OnPacket(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    switch (packet->GetCommand())
    {
    case kBuyProductsReply:
        OnPurchaseReply(packet);
        break;
    case kGiftProductReply:
        OnGiftReply(packet);
        break;
    case kCouponReply:
        OnCouponReply(packet);
        break;
    default:
        break;
    }
    const bool taken = CGuiDialogWindow::OnPacket(packet);
    Refresh();
    return taken;
}
