/*
 * Loads a three-button dialog that starts closed, passes the chosen currency to its parent window
 * and closes on any of the three buttons.
 */
#include "client/popups/shop/CGuiPopAskCharPriceType.h"

#include "client/data/items/Product.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopAskCharPriceType::BindingCount] = {
    { 0, "btMint", 1 },
    { 1, "btGold", 1 },
    { 2, "btCancel", 1 },
};
}

CGuiPopAskCharPriceType::~CGuiPopAskCharPriceType()
{
    Destroy();
}

void CGuiPopAskCharPriceType::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_AskCharPriceType.xml", kBindings, BindingCount, nullptr, false))
        return;
    SetOpen(false);
}

void CGuiPopAskCharPriceType::OnCommand(int id)
{
    if (id != IdMint && id != IdGold && id != IdCancel)
        return;
    // The value is a Product price type, the form CGuiPopBuyChar::SetPriceType takes. Cancel skips
    // only this step.
    if (id != IdCancel && m_parent != nullptr)
        m_parent->OnNotify(NotifyPriceType, nullptr, id == IdMint ? Product::PriceCash : Product::PriceGold);
    SetOpen(false);
}
