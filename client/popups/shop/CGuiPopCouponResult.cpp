/*
 * Shows the number of a redeemed coupon and the product it gave. OnOpen blanks both, so SetResult
 * has to be called after opening or its contents are lost.
 */
#include "client/popups/shop/CGuiPopCouponResult.h"

#include "client/data/items/Product.h"
#include "client/data/items/ProductInfo.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/shop/CGuiCtrlCartItem.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopCouponResult::BindingCount] = {
    { 0, "btOK", 1 },
    { 1, "stNumber", 0 },
    { 2, "cCartItem", CGuiCtrlCartItem::TypeId },
};
}

CGuiPopCouponResult::CGuiPopCouponResult() : m_row(nullptr)
{
}

CGuiPopCouponResult::~CGuiPopCouponResult()
{
    Destroy();
}

void CGuiPopCouponResult::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_CouponResult.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_row = dynamic_cast<CGuiCtrlCartItem*>(GetControl(IdCartItem));
    SetOpen(false);
}

bool CGuiPopCouponResult::OnOpen()
{
    if (GetLayout() == nullptr)
        return false;
    GetStatic(IdNumber)->SetText(L"");
    if (m_row != nullptr)
        m_row->Clear();
    return true;
}

void CGuiPopCouponResult::SetResult(const wchar_t* number, int productIndex, int option)
{
    if (GetLayout() == nullptr)
        return;
    GetStatic(IdNumber)->SetText(number != nullptr ? number : L"");
    if (m_row == nullptr)
        return;
    Product* product = ProductInfo::GetInstance()->FindProduct(productIndex);
    // Set before the row gets its product, so that the row is filled with the option already
    // fixed.
    m_row->SetFixedOption(true);
    if (product == nullptr)
    {
        // The row stays shown in its no-product look rather than empty.
        m_row->SetProduct(nullptr, false);
        return;
    }
    // The choice is stored in the catalogue's product, not in the row, so it also holds for other
    // users of that product. It must come before SetProduct, which hands the row the product to
    // show.
    product->SelectOption(option);
    m_row->SetProduct(product, false);
}

void CGuiPopCouponResult::OnCommand(int id)
{
    if (id == IdOK)
        SetOpen(false);
}
