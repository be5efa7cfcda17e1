/*
 * Drives a dialog around one edit box, whose text is the only place the chosen count is kept: each
 * command reads it back as a number, and the buttons write a new one. The owner sets the uid first
 * and then opens the popup, which puts the count back to 1. OK looks the item up again, so the
 * limit follows the stack as it is at the click.
 */
#include "client/popups/pocket/CGuiPopSplitItemCount.h"

#include "client/data/items/CInventory.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/common/PopupServices.h"

#include <algorithm>
#include <cstdio>

namespace
{
const GuiControlBinding kBindings[CGuiPopSplitItemCount::BindingCount] = {
    { 0, "btOK", 1 }, { 1, "btCancel", 1 }, { 2, "edSplitCount", 7 }, { 3, "btCountMinus", 1 }, { 4, "btCountPlus", 1 },
};
}

CGuiPopSplitItemCount::CGuiPopSplitItemCount() : m_uid(0), m_count(nullptr)
{
}

CGuiPopSplitItemCount::~CGuiPopSplitItemCount()
{
    Destroy();
}

void CGuiPopSplitItemCount::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_SplitItemCount.xml", kBindings, BindingCount, nullptr, false))
        return;
    // Stays null when the layout fails to load or the control is no edit box; SetCount and
    // OnCommand test for that and do nothing.
    m_count = GetControl(IdCount)->AsEditBox();
    if (m_count != nullptr)
    {
        m_count->SetNumbersOnly(true);
        m_count->SetMaxLength(MaxDigits);
    }
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopSplitItemCount::OnOpen()
{
    SetCount(1);
    return true;
}

void CGuiPopSplitItemCount::SetCount(int count)
{
    if (m_count == nullptr)
        return;
    wchar_t text[16] = {};
    std::swprintf(text, 16, L"%d", count);
    m_count->SetText(text, false);
}

void CGuiPopSplitItemCount::OnCommand(int id)
{
    if (m_count == nullptr)
        return;
    const int count = m_count->GetTextAsInt();
    const COwnedItem* item = CInventory::GetInstance()->FindByUid(static_cast<int32_t>(m_uid));
    switch (id)
    {
    case IdOK:
        if (item == nullptr)
        {
            ShowPopupMessageKey("MSG_SELL_NO_ITEM_AT_ITEM_LIST", 1);
        }
        else if (count > 0 && count < item->m_count)
        {
            // The split must leave at least one piece behind: from a stack of 5, counts 1 to 4
            // pass, while 0 or 5 gets the message below.
            CSendPacket packet(GameProtocol::kSplitItem);
            packet.AddInt(static_cast<int32_t>(m_uid));
            packet.AddInt(count);
            SendPopupRequest(&packet);
            SetOpen(false);
        }
        else
        {
            ShowPopupMessageKey("MSG_NO_SPLIT_ITEM_COUNT", 1);
        }
        break;
    case IdCancel:
        SetOpen(false);
        break;
    case IdMinus:
        // Stops at 1: a box holding 1 or 0 shows 1.
        SetCount(std::max(count - 1, 1));
        break;
    case IdPlus:
        if (m_uid > 0)
            SetCount(std::min(count + 1, (item != nullptr ? item->m_count : 0) - 1));
        break;
    default:
        break;
    }
}
