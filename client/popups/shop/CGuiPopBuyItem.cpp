/*
 * Shows the shop's cart two products at a time with its cost in gold and cash. Each change to the
 * cart ends in Refresh, which recomputes sums, page count, rows and buttons from m_products, so
 * nothing is updated piecemeal. OK only notifies the parent, which can read the products through
 * GetItems.
 */
#include "client/popups/shop/CGuiPopBuyItem.h"

#include "client/config/WebPages.h"
#include "client/data/UserInfo.h"
#include "client/data/items/Product.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/shop/CGuiCtrlCartItem.h"
#include "client/popups/shop/ProductView.h"

#include <cwchar>

namespace
{
const GuiControlBinding kBindings[CGuiPopBuyItem::BindingCount] = {
    { 0, "btOK", 1 },
    { 1, "btCancel", 1 },
    { 2, "btMint", 1 },
    { 3, "cPocketItem00", CGuiCtrlCartItem::TypeId },
    { 4, "cPocketItem01", CGuiCtrlCartItem::TypeId },
    { 5, "stPage", 0 },
    { 6, "btPrevPage", 1 },
    { 7, "btNextPage", 1 },
    { 8, "stGoldSum", 0 },
    { 9, "stMintSum", 0 },
    { 10, "stGoldBefore", 0 },
    { 11, "stMintBefore", 0 },
    { 12, "stGoldAfter", 0 },
    { 13, "stMintAfter", 0 },
};
}

// The page count starts at 1, as an empty cart still has one page.
CGuiPopBuyItem::CGuiPopBuyItem()
    : m_rows(), m_page(0), m_pageCount(1), m_goldSum(0), m_cashSum(0), m_goldAfter(0), m_cashAfter(0),
      m_rowsDeletable(false)
{
}

CGuiPopBuyItem::~CGuiPopBuyItem()
{
    Destroy();
}

void CGuiPopBuyItem::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_BuyItem.xml", kBindings, BindingCount, nullptr, false))
        return;
    SetOpen(false);
    // A row that is missing or of another type becomes null here, so later uses test for that.
    for (int row = 0; row < RowsPerPage; ++row)
        m_rows[row] = dynamic_cast<CGuiCtrlCartItem*>(GetControl(IdRow0 + row));
    m_products.clear();
}

bool CGuiPopBuyItem::OnOpen()
{
    m_page = 0;
    Refresh();
    return true;
}

// Adding the same product twice gives two entries, and both are counted in the sums.
void CGuiPopBuyItem::AddItem(Product* product)
{
    if (product == nullptr)
        return;
    // The option is stored in the product itself, so one picked earlier would otherwise carry over
    // into this cart's price.
    product->SelectOption(0);
    m_products.push_back(product);
    Refresh();
}

void CGuiPopBuyItem::ClearItems()
{
    m_products.clear();
    Refresh();
}

// Without a layout it returns before touching the sums, so the getters keep their former values.
void CGuiPopBuyItem::Refresh()
{
    if (GetLayout() == nullptr)
        return;
    const int count = int(m_products.size());
    const int gold = g_userInfo.GetGold();
    const int cash = g_userInfo.GetCash();
    m_goldSum = 0;
    m_cashSum = 0;
    m_goldAfter = gold;
    m_cashAfter = cash;
    for (const Product* product : m_products)
    {
        const int price = GetSelectedPrice(*product);
        // With 1000 gold, a gold product priced 300 with 50 gold back makes the gold sum 250 and
        // leaves 750.
        if (product->m_priceType == Product::PriceGold)
            m_goldSum += price;
        else
            m_cashSum += price;
        // Gold back comes with every non-character product, whatever its currency.
        if (product->m_character < 0)
            m_goldSum -= product->m_goldBack;
        m_goldAfter = gold - m_goldSum;
        m_cashAfter = cash - m_cashSum;
    }

    // Rounds up to whole pages: 4 products give 3 / 2 + 1 = 2 pages and 5 give 4 / 2 + 1 = 3. An
    // empty cart is handled apart and gets 1.
    m_pageCount = count > 0 ? (count - 1) / RowsPerPage + 1 : 1;
    // Deleting the only product on the last page removes that page, so the view moves back to the
    // new last one.
    if (m_page >= m_pageCount)
        m_page = m_pageCount - 1;
    if (m_page < 0)
        m_page = 0;
    if (KepGuiStatic* page = GetStatic(IdPage))
    {
        wchar_t text[16];
        std::swprintf(text, 16, L"%02d/%02d", m_page + 1, m_pageCount);
        page->SetText(text);
    }

    // All rows are emptied first, so a row past the end of the cart does not keep its old product.
    for (CGuiCtrlCartItem* row : m_rows)
    {
        if (row != nullptr)
            row->Clear();
    }
    for (int row = 0; row < RowsPerPage; ++row)
    {
        // On page 1 row 1 this is 1 * 2 + 1 = 3, the fourth product.
        const int index = m_page * RowsPerPage + row;
        if (m_rows[row] != nullptr && index < count)
            m_rows[row]->SetProduct(m_products[size_t(index)], m_rowsDeletable);
    }
    for (CGuiCtrlCartItem* row : m_rows)
    {
        if (row != nullptr)
            row->UpdateView();
    }

    // Gold back can exceed the gold cost: a cart with one cash product giving 100 gold back has a
    // sum of -100. The label then shows 0, while the gold after still rises by 100.
    SetNumber(IdGoldSum, m_goldSum < 0 ? 0 : m_goldSum);
    SetNumber(IdMintSum, m_cashSum);
    SetNumber(IdGoldBefore, gold);
    SetNumber(IdMintBefore, cash);
    SetNumber(IdGoldAfter, m_goldAfter);
    SetNumber(IdMintAfter, m_cashAfter);
    if (GetControl(IdOK) != nullptr)
        GetControl(IdOK)->SetEnabled(count > 0);
    // Charging is offered only when cash falls short, as with 30 cash and a cash sum of 50, which
    // leaves -20.
    if (GetControl(IdMint) != nullptr)
        GetControl(IdMint)->SetEnabled(m_cashAfter < 0);
}

void CGuiPopBuyItem::SetNumber(int id, int value)
{
    if (KepGuiStatic* label = GetStatic(id))
        label->SetTextNumber(value);
}

void CGuiPopBuyItem::OnCommand(int id)
{
    switch (id)
    {
    case IdOK:
        // The parent is told while the cart is still filled and the dialog open.
        if (m_parent != nullptr)
            m_parent->OnNotify(NotifyBuy, nullptr, 0);
        SetOpen(false);
        return;
    case IdCancel:
        SetOpen(false);
        return;
    case IdMint:
        OpenChargePage();
        SetOpen(false);
        return;
    case IdPrevPage:
        // Paging wraps round: with 3 pages, previous from page 0 goes to page 2 and next from page
        // 2 goes to page 0.
        m_page = m_page - 1 < 0 ? m_pageCount - 1 : m_page - 1;
        break;
    case IdNextPage:
        m_page = m_page + 1 >= m_pageCount ? 0 : m_page + 1;
        break;
    default:
        break;
    }
    Refresh();
}

void CGuiPopBuyItem::OnNotify(int code, void* object, int value)
{
    if (code == CGuiCtrlCartItem::NotifyDelete && object != nullptr)
    {
        const int index = static_cast<const Product*>(object)->m_index;
        // Matches by catalogue index and removes the first hit only, so a product added twice
        // loses one entry. The loop must stop there, because erase invalidates the iterator.
        for (auto entry = m_products.begin(); entry != m_products.end(); ++entry)
        {
            if ((*entry)->m_index == index)
            {
                m_products.erase(entry);
                Refresh();
                break;
            }
        }
    }
    // The base class gets every notification, including a delete already handled here.
    CGuiDialogWindow::OnNotify(code, object, value);
}
