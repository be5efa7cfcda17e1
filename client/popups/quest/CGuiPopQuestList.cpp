/*
 * Pages through the quests of an IQuestListSource in six row controls. OnOpen goes back to the
 * first page and counts the pages, OnCommand moves between them, and Refresh hands each row its
 * quest and its look. SetSource and SetCharacter only store or pass on their values, so a Refresh
 * or a reopening must follow for them to show.
 */
#include "client/popups/quest/CGuiPopQuestList.h"

#include "client/data/CCharInfo.h"
#include "client/gui/widgets/controls/KepGuiElement.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/PopupText.h"
#include "client/popups/quest/CGuiCtrlQuestInfo.h"
#include "client/popups/quest/IQuestListSource.h"

namespace
{

enum
{
    IdPage = 6,
    IdPrevPage = 7,
    IdNextPage = 8,
    IdCancel = 9,
};

const GuiControlBinding kBindings[CGuiPopQuestList::RowCount] = {
    { 0, "cQuestInfo00", 43 }, { 1, "cQuestInfo01", 43 }, { 2, "cQuestInfo02", 43 }, { 3, "cQuestInfo03", 43 },
    { 4, "cQuestInfo04", 43 }, { 5, "cQuestInfo05", 43 }, { 6, "stPage", 0 },        { 7, "btPrevPage", 1 },
    { 8, "btNextPage", 1 },    { 9, "btCancel", 1 },
};

}

CGuiPopQuestList::CGuiPopQuestList() : m_source(nullptr), m_character(nullptr), m_page(0), m_pageCount(0)
{
    for (CGuiCtrlQuestInfo*& row : m_rows)
        row = nullptr;
}

void CGuiPopQuestList::SetSource(IQuestListSource* source)
{
    m_source = source;
    // Rows are null until the layout has loaded; CreateInParent then gives them the source stored
    // here, so the two calls may come in either order.
    for (CGuiCtrlQuestInfo* row : m_rows)
    {
        if (row != nullptr)
            row->SetSource(m_source);
    }
}

void CGuiPopQuestList::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    SetName("QuestList");
    if (LoadLayout("GuiPop_QuestList.xml", kBindings, RowCount, nullptr, false))
    {
        for (int i = 0; i < QuestRows; ++i)
        {
            // The cast relies on the first six bindings, ids 0 to 5, being the quest rows.
            m_rows[i] = static_cast<CGuiCtrlQuestInfo*>(GetControl(i));
            m_rows[i]->SetSource(m_source);
        }
    }
    OnOpen();
    SetOpen(false);
}

bool CGuiPopQuestList::OnOpen()
{
    m_page = 0;
    const int count = Source()->GetQuestCount();
    // An empty list still has one page, so the label reads 01/01; 13 quests give 12 / 6 + 1 = 3.
    // The count is taken only here, so a list that grows while open gets no further pages until it
    // is opened again.
    m_pageCount = count <= 0 ? 1 : (count - 1) / QuestRows + 1;
    Refresh();
    return true;
}

void CGuiPopQuestList::OnCommand(int id)
{
    switch (id)
    {
    case IdPrevPage:
        // Paging wraps around: back from the first page leads to the last, and forward from the
        // last to the first.
        m_page = m_page > 0 ? m_page - 1 : m_pageCount - 1;
        break;
    case IdNextPage:
        m_page = m_page + 1 < m_pageCount ? m_page + 1 : 0;
        break;
    case IdCancel:
        SetOpen(false);
        break;
    default:
        break;
    }
    Refresh();
}

void CGuiPopQuestList::Refresh()
{
    if (m_layout == nullptr)
        return;
    wchar_t page[32];
    FormatPopupText(page, 32, L"%02d/%02d", { m_page + 1, m_pageCount });
    GetStatic(IdPage)->SetText(page);
    for (int i = 0; i < QuestRows; ++i)
    {
        // Quest indexes start at 1: the first row of the second page asks for 1 * 6 + 0 + 1 = 7.
        const QuestListRecord* quest = Source()->FindQuestByIndex(m_page * QuestRows + i + 1);
        CGuiCtrlQuestInfo* row = m_rows[i];
        // Without a character there is no level to compare with, so every row stays inactive.
        const bool shown = m_character != nullptr && quest != nullptr;
        row->SetActive(shown);
        if (shown)
        {
            const bool tooHigh = m_character->m_level < quest->m_requireLevel;
            row->SetEnabled(!tooHigh);
            for (int state = 0; state < KEPGUI_STATE_COUNT; ++state)
                row->SetTextColor(tooHigh ? TooHighColour : NormalColour, state);
        }
        row->SetQuest(quest);
        row->Redraw();
    }
}
