/*
 * Shows an item's picture, count and selling price and sends the request to sell it. SetItem only
 * stores the uid and price, and Refresh, run by OnOpen and after each command, draws them, so
 * SetItem belongs before the opening. The popup closes as soon as OK is handled and does not look
 * at the server's answer.
 */
#include "client/popups/pocket/CGuiPopItemSell.h"

#include "client/config/CClientContext.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/ItemBase.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/common/PopupText.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopItemSell::BindingCount] = {
    { 0, "stItemSell_Img", 0 }, { 1, "stItem_Count", 0 }, { 2, "stItemSellGold", 0 },
    { 3, "btOK", 1 },           { 4, "btCancel", 1 },
};
}

CGuiPopItemSell::CGuiPopItemSell() : m_uid(0), m_price(0)
{
}

CGuiPopItemSell::~CGuiPopItemSell()
{
    Destroy();
}

void CGuiPopItemSell::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_ItemSell.xml", kBindings, BindingCount, nullptr, false))
        return;
    // While the uid is still 0, this only blanks the picture, count and price.
    OnOpen();
    SetOpen(false);
}

void CGuiPopItemSell::SetItem(uint32_t uid, int price)
{
    m_uid = uid;
    m_price = price;
}

bool CGuiPopItemSell::OnOpen()
{
    Refresh();
    return true;
}

void CGuiPopItemSell::Refresh()
{
    if (GetLayout() == nullptr)
        return;
    KepGuiStatic* image = GetStatic(IdImage);
    KepGuiStatic* count = GetStatic(IdCount);
    KepGuiStatic* gold = GetStatic(IdGold);
    // Everything is blanked first, so the early returns below leave no trace of an earlier item.
    image->Show(false);
    count->Show(false);
    gold->SetText(L"");
    // The uid is unsigned, so this is true for 0 alone, the value that means no item.
    if (m_uid < 1)
        return;
    const COwnedItem* item = CInventory::GetInstance()->FindByUid(static_cast<int32_t>(m_uid));
    if (item == nullptr || item->m_record == nullptr)
        return;
    image->SetElementImage(item->m_record->m_icon.c_str(), 0);
    image->Show(true);
    // A count of 0 stays hidden, while a count of 1 is shown.
    if (item->m_count > 0)
    {
        count->SetTextNumber(item->m_count);
        count->Show(true);
    }
    wchar_t text[256] = {};
    FormatPopupText(text, 256, L"%s : %d", { g_clientContext.GetText("CPOP_ITEM_SELL_PRICE"), m_price });
    gold->SetText(text);
}

void CGuiPopItemSell::OnCommand(int id)
{
    if (id == IdOK)
    {
        if (m_uid < 1)
        {
            ShowPopupMessageKey("MSG_WRONG_ITEM_INDEX", 1);
        }
        else
        {
            CSendPacket packet(GameProtocol::kSellItem);
            // Only the uid is sent; m_price serves the display.
            packet.AddInt(static_cast<int32_t>(m_uid));
            SendPopupRequest(&packet);
        }
        SetOpen(false);
    }
    else if (id == IdCancel)
    {
        SetOpen(false);
    }
    // Also runs after closing. The uid is kept until the next SetItem, so the controls are drawn
    // again for the same item if the inventory still has it.
    Refresh();
}
