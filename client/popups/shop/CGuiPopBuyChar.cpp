/*
 * Lets the player pick a character model, shows its base stats and price, and buys it after a
 * confirmation. OnCommand changes the selection or asks the question, Refresh redraws everything
 * from m_selected and m_priceType, and OnNotify sends the purchase once the question is agreed to.
 * The price type has to be set before opening, because OnOpen draws the price with it.
 */
#include "client/popups/shop/CGuiPopBuyChar.h"

#include "client/config/WebPages.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CPartsStatSum.h"
#include "client/data/items/Product.h"
#include "client/data/items/ProductInfo.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/character/CGuiCtrlCharStats.h"
#include "client/popups/common/PopupChecks.h"
#include "client/popups/common/PopupServices.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopBuyChar::BindingCount] = {
    { 0, "stGold", 0 },    { 1, "stMint", 0 }, { 2, "btMint", 1 },    { 3, "btTavi", 3 },      { 4, "btPemPem", 3 },
    { 5, "btGorvash", 3 }, { 6, "btSefa", 3 }, { 7, "btTeno", 3 },    { 8, "stPriceIcon", 0 }, { 9, "stPrice", 0 },
    { 10, "cStats", 24 },  { 11, "btBuy", 1 }, { 12, "btCancel", 1 },
};
}

// A selection of -1 means that no model is chosen; OnOpen replaces it with 0.
CGuiPopBuyChar::CGuiPopBuyChar() : m_selected(-1), m_stats(nullptr), m_priceType(Product::PriceGold)
{
}

CGuiPopBuyChar::~CGuiPopBuyChar()
{
    Destroy();
}

void CGuiPopBuyChar::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_BuyChar.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_stats = dynamic_cast<CGuiCtrlCharStats*>(GetControl(IdStats));
    // Model t has control id 3 + t, so ids 3 to 7 stand for models 0 to 4. Sale status is read
    // when the dialog is created, not each time it opens.
    for (int type = 0; type < ModelCount; ++type)
        GetControl(IdFirstModel + type)->SetEnabled(ProductInfo::GetInstance()->IsCharacterForSale(type) != 0);
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopBuyChar::OnOpen()
{
    if (GetLayout() == nullptr)
        return false;
    m_selected = 0;
    // kept: the first model is set even when it is not for sale
    if (KepGuiRadioButton* first = GetControl(IdFirstModel)->AsRadioButton())
        first->SetCheckedInGroup(true, true, false);
    Refresh();
    return true;
}

void CGuiPopBuyChar::Refresh()
{
    if (GetLayout() == nullptr)
        return;
    GetStatic(IdMint)->SetTextNumber(g_userInfo.GetCash());
    GetStatic(IdGold)->SetTextNumber(g_userInfo.GetGold());
    // Stats are only looked up for a real model; -1 would be no valid character.
    if (m_stats != nullptr && m_selected >= 0)
    {
        uint8_t stats[CPartsStatSum::StatCount] = {};
        GetCharacterBaseStats(stats, m_selected);
        m_stats->SetBaseStats(CGuiCtrlCharStats::PackStats(stats), StartingPoints);
    }
    SetElementSetChecked(GetControl(IdPriceIcon), m_priceType);
    GetStatic(IdPrice)->SetTextNumber(ProductInfo::GetInstance()->GetCharacterPrice(m_selected, m_priceType));
    // The charge button is of use only when paying with cash.
    GetControl(IdCharge)->Show(m_priceType == Product::PriceCash);
}

void CGuiPopBuyChar::OnCommand(int id)
{
    if (id == IdCharge)
    {
        OpenChargePage();
    }
    else if (id >= IdFirstModel && id < IdFirstModel + ModelCount)
    {
        m_selected = id - IdFirstModel;
    }
    else if (id == IdBuy)
    {
        if (m_selected < 0 || m_selected >= ModelCount)
            ShowPopupMessageKey("MSG_SELECT_CHAR_MODEL", 1);
        else
            ShowPopupMessageKey("MSG_CHAR_BUY_AGREE", 2, NotifyAgree);
    }
    else if (id == IdCancel)
    {
        SetOpen(false);
    }
    // Runs after every command, so a newly chosen model gets its stats and price at once.
    Refresh();
}

void CGuiPopBuyChar::OnNotify(int code, void*, int)
{
    if (code != NotifyAgree)
        return;
    // The product is found from the model and currency together. If the catalogue has none for
    // that pair, nothing is sent and the dialog stays open.
    const Product* product = ProductInfo::GetInstance()->FindCharacterProduct(m_selected, m_priceType);
    if (product == nullptr)
        return;
    CSendPacket packet(GameProtocol::kBuyProducts);
    packet.AddByte(1);
    packet.AddInt(product->m_index);
    packet.AddByte(0);
    SendPopupRequestAndWait(&packet, GameProtocol::kBuyProductsReply);
    SetOpen(false);
}
