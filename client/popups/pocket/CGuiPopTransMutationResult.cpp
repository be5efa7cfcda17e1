/*
 * Pages through a list of gained items held as uid and amount only. The owner calls ClearResults,
 * then AddResult for each entry, then opens the popup; OnOpen works out the page count and Refresh
 * draws the current page. Names and icons are looked up in the inventory at each draw, so the
 * items must already be there by then. The page buttons only move the index, and OnCommand redraws
 * after every command.
 */
#include "client/popups/pocket/CGuiPopTransMutationResult.h"

#include "client/config/CClientContext.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/ItemBase.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/PopupText.h"
#include "client/popups/pocket/PocketImages.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopTransMutationResult::BindingCount] = {
    { 0, "stResultItemImg00", 0 },
    { 1, "stResultItemImg01", 0 },
    { 2, "stResultItemImg02", 0 },
    { 3, "stItem00_Count", 0 },
    { 4, "stItem01_Count", 0 },
    { 5, "stItem02_Count", 0 },
    { 6, "stPage", 0 },
    { 7, "btPrevPage", 1 },
    { 8, "btNextPage", 1 },
    { 9, "btOK", 1 },
};
}

CGuiPopTransMutationResult::CGuiPopTransMutationResult() : m_images(), m_page(0), m_pageCount(0)
{
}

CGuiPopTransMutationResult::~CGuiPopTransMutationResult()
{
    Destroy();
}

void CGuiPopTransMutationResult::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_TransMutationResult.xml", kBindings, BindingCount, nullptr, false))
        return;
    for (int slot = 0; slot < SlotCount; ++slot)
        m_images[slot] = GetStatic(IdFirstImage + slot);
    // With no results yet this draws one blank page labelled 01/01.
    OnOpen();
    SetOpen(false);
}

void CGuiPopTransMutationResult::ClearResults()
{
    m_page = 0;
    m_pageCount = 0;
    m_results.clear();
}

void CGuiPopTransMutationResult::AddResult(uint32_t uid, int32_t gained)
{
    m_results.push_back(LotteryPrize{ uid, gained });
}

bool CGuiPopTransMutationResult::OnOpen()
{
    const int entries = static_cast<int>(m_results.size());
    // Rounds up: 3 entries give (3 - 1) / 3 + 1 = 1 page and 4 give 2. An empty list still counts
    // as one page, so the wrapping in OnCommand has a page to land on.
    m_pageCount = entries >= 1 ? (entries - 1) / SlotCount + 1 : 1;
    Refresh();
    return true;
}

void CGuiPopTransMutationResult::Refresh()
{
    if (GetLayout() == nullptr)
        return;
    wchar_t text[256] = {};
    FormatPopupText(text, 256, L"%02d/%02d", { m_page + 1, m_pageCount });
    GetStatic(IdPage)->SetText(text);
    for (int slot = 0; slot < SlotCount; ++slot)
    {
        m_images[slot]->SetElementImage(EmptySlotImage, 0);
        m_images[slot]->SetTooltip(L"");
        KepGuiStatic* count = GetStatic(IdFirstCount + slot);
        count->Show(false);
        count->SetText(L"");
        // Page index 1, slot 2 is entry 1 * 3 + 2 = 5; a slot past the end of the list stays
        // empty.
        const size_t entry = static_cast<size_t>(m_page) * SlotCount + static_cast<size_t>(slot);
        if (m_page < 0 || entry >= m_results.size())
            continue;
        const COwnedItem* item = CInventory::GetInstance()->FindByUid(static_cast<int32_t>(m_results[entry].m_uid));
        // An entry whose item is no longer in the inventory keeps its slot but shows as empty,
        // without its count.
        if (item == nullptr || item->m_record == nullptr)
            continue;
        FormatPopupText(text, 256, L"%s : %s\n",
                        { g_clientContext.GetText("GUI_NAME"), item->m_record->m_name.c_str() });
        m_images[slot]->SetTooltip(text);
        m_images[slot]->SetElementImage(item->m_record->m_icon.c_str(), 0);
        // A gain of 0 or less shows the item without a number.
        if (m_results[entry].m_gained > 0)
        {
            count->SetTextNumber(m_results[entry].m_gained);
            count->Show(true);
        }
    }
}

void CGuiPopTransMutationResult::OnCommand(int id)
{
    switch (id)
    {
    case IdPrevPage:
        // Wraps round: back from the first page lands on the last, and forward from the last on
        // the first.
        if (--m_page < 0)
            m_page = m_pageCount - 1;
        break;
    case IdNextPage:
        if (++m_page >= m_pageCount)
            m_page = 0;
        break;
    case IdOK:
        if (m_parent != nullptr)
            m_parent->OnNotify(NotifyClosed, nullptr, 0);
        SetOpen(false);
        break;
    default:
        break;
    }
    Refresh();
}
