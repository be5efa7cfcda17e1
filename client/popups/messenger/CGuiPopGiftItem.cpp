/*
 * Runs the popup in which a shop product is priced, addressed and given a message before it is
 * sent as a gift. Reset reads the player's balances, SetProduct chooses the product, and Refresh
 * works out the sums from those two and rewrites the labels. The receiver comes from the chooser
 * popup and is kept only as the text of its label. On OK the parent is notified without any data
 * and can read the choices through the getters.
 */
#include "client/popups/messenger/CGuiPopGiftItem.h"

#include "client/config/CClientConfig.h"
#include "client/config/WebPages.h"
#include "client/data/UserInfo.h"
#include "client/data/items/Product.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/shop/CGuiCtrlCartItem.h"

#include <cwchar>

namespace
{
// The five edit lines must keep consecutive ids from 12, as CreateInParent finds them by adding
// the line number to IdFirstLine.
const GuiControlBinding kBindings[CGuiPopGiftItem::BindingCount] = {
    { 0, "btOK", 1 },         { 1, "btCancel", 1 },
    { 2, "btMint", 1 },       { 3, "cPocketItem", CGuiCtrlCartItem::TypeId },
    { 4, "stGoldSum", 0 },    { 5, "stMintSum", 0 },
    { 6, "stGoldBefore", 0 }, { 7, "stMintBefore", 0 },
    { 8, "stGoldAfter", 0 },  { 9, "stMintAfter", 0 },
    { 10, "stReceiver", 0 },  { 11, "btSendTo", 1 },
    { 12, "edContent00", 8 }, { 13, "edContent01", 8 },
    { 14, "edContent02", 8 }, { 15, "edContent03", 8 },
    { 16, "edContent04", 8 },
};
}

CGuiPopGiftItem::CGuiPopGiftItem()
    : m_product(nullptr), m_goldSum(0), m_cashSum(0), m_gold(0), m_cash(0), m_goldAfter(0), m_cashAfter(0),
      m_character(nullptr), m_cartItem(nullptr), m_lines()
{
}

CGuiPopGiftItem::~CGuiPopGiftItem()
{
    Destroy();
}

void CGuiPopGiftItem::Destroy()
{
    // The chooser was created with this window as its parent, so it goes first.
    m_chooser.Destroy();
    CGuiDialogWindow::Destroy();
}

void CGuiPopGiftItem::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_GiftItem.xml", kBindings, BindingCount, nullptr, false))
        return;
    SetOpen(false);
    m_cartItem = dynamic_cast<CGuiCtrlCartItem*>(GetControl(IdCartItem));
    for (int line = 0; line < MemoLineCount; ++line)
        m_lines[line] = GetControl(IdFirstLine + line)->AsEditBox();
    m_chooser.CreateInParent(this);
    Reset();
}

void CGuiPopGiftItem::TakeMoney()
{
    // The balances are a snapshot taken by Reset. Opening or refreshing the popup does not read
    // them again.
    m_gold = g_userInfo.GetGold();
    m_cash = g_userInfo.GetCash();
}

void CGuiPopGiftItem::Reset()
{
    m_product = nullptr;
    m_goldSum = 0;
    m_cashSum = 0;
    TakeMoney();
    SetStaticText(GetStatic(IdReceiver), L"");
    Refresh();
}

bool CGuiPopGiftItem::OnOpen()
{
    m_character = g_userInfo.GetCurrentChar();
    ClearMemoLines(m_lines);
    Refresh();
    return true;
}

void CGuiPopGiftItem::SetProduct(Product* product)
{
    // This changes the caller's product itself: its first option is selected before Refresh reads
    // the price.
    if (product != nullptr)
        product->SelectOption(0);
    m_product = product;
    Refresh();
}

void CGuiPopGiftItem::Refresh()
{
    m_goldSum = 0;
    m_cashSum = 0;
    m_goldAfter = m_gold;
    m_cashAfter = m_cash;
    if (m_cartItem != nullptr)
        m_cartItem->Clear();
    if (m_product != nullptr)
    {
        if (m_cartItem != nullptr)
            m_cartItem->SetProduct(m_product, false);
        const int option = m_product->m_selectedOption;
        // A selected option outside the price table counts as price 0 instead of reading past the
        // array.
        const int32_t price = option >= 0 && option < Product::OptionSlots ? m_product->m_optionPrices[option] : 0;
        if (m_product->m_priceType != Product::PriceGold)
            m_cashSum += price;
        else
            m_goldSum += price;
        // Gold given back is taken off the gold sum even for a cash product, so the sum can turn
        // negative. With 1000 gold, a gold price of 100 and 150 back, the sum is -50 and 1050 gold
        // remains.
        if (m_product->m_character < 0)
            m_goldSum -= m_product->m_goldBack;
        m_goldAfter = m_gold - m_goldSum;
        m_cashAfter = m_cash - m_cashSum;
    }
    if (m_cartItem != nullptr)
        m_cartItem->UpdateView();
    // A negative gold sum is shown as 0, while the member keeps its sign for the remaining gold
    // and for GetGoldSum.
    SetNumberText(GetStatic(IdGoldSum), m_goldSum > 0 ? m_goldSum : 0);
    SetNumberText(GetStatic(IdMintSum), m_cashSum);
    SetNumberText(GetStatic(IdGoldBefore), m_gold);
    SetNumberText(GetStatic(IdMintBefore), m_cash);
    SetNumberText(GetStatic(IdGoldAfter), m_goldAfter);
    SetNumberText(GetStatic(IdMintAfter), m_cashAfter);
    // The charge button works only when the cash would not cover the price.
    EnableControl(GetControl(IdMint), m_cashAfter < 0);
}

void CGuiPopGiftItem::GetMemoText(wchar_t* buffer, size_t bufferBytes) const
{
    JoinMemoLines(m_lines, buffer, bufferBytes / sizeof(wchar_t));
}

void CGuiPopGiftItem::GetReceiverName(wchar_t* buffer, size_t count) const
{
    if (buffer == nullptr || count == 0)
        return;
    const KepGuiStatic* receiver = GetStatic(IdReceiver);
    // wcsncpy leaves no terminator when the name fills the space, so the last unit is set by hand.
    std::wcsncpy(buffer, receiver != nullptr ? receiver->GetText() : L"", count - 1);
    buffer[count - 1] = L'\0';
}

void CGuiPopGiftItem::OnNotify(int code, void* object, int value)
{
    if (code == CGuiPopSendToList::NotifyChosen)
    {
        // The notification only says that a choice was made; the name is fetched from the chooser.
        const wchar_t* name = m_chooser.GetSelectedName();
        SetStaticText(GetStatic(IdReceiver), name != nullptr ? name : L"");
    }
    CGuiDialogWindow::OnNotify(code, object, value);
}

void CGuiPopGiftItem::OnCommand(int id)
{
    switch (id)
    {
    case IdOK:
    {
        // Both checks work on copies of what the popup shows. The receiver is tested first, so
        // with both fields empty only its warning appears, and the popup stays open.
        wchar_t receiver[16] = {};
        GetReceiverName(receiver, 16);
        wchar_t memo[MemoUnits] = {};
        GetMemoText(memo, sizeof(memo));
        if (receiver[0] == L'\0')
        {
            ShowPopupMessageKey("MSG_WARN_SELECT_RECEIVER", 1);
            return;
        }
        if (memo[0] == L'\0')
        {
            ShowPopupMessageKey("MSG_WARN_INPUT_MEMO", 1);
            return;
        }
        // The parent is told before the popup closes, while the product, receiver and message are
        // still in place.
        if (m_parent != nullptr)
            m_parent->OnNotify(NotifyConfirmed, nullptr, 0);
        SetOpen(false);
        return;
    }
    case IdCancel:
        SetOpen(false);
        return;
    case IdMint:
        OpenChargePage();
        SetOpen(false);
        return;
    case IdSendTo:
    {
        OpenPopup(&m_chooser, true);
        // Each setting that is on ties one group to the price type: friends to cash products, own
        // characters to gold ones. Without a product both tests give false. A setting that is off
        // leaves the chooser's permission as it was.
        const bool cash = m_product != nullptr && m_product->m_priceType != Product::PriceGold;
        if (g_clientConfig.m_giftToFriendsCashOnly != 0)
            m_chooser.SetFriendsAllowed(cash);
        if (g_clientConfig.m_giftToOwnCharsGoldOnly != 0)
            m_chooser.SetOwnCharsAllowed(m_product != nullptr && !cash);
        return;
    }
    default:
        Refresh();
        return;
    }
}
