/*
 * Pages through one help topic. SetTopic looks the keyword up and goes to the first page, and the
 * buttons move m_page within the page count. Each of these steps ends in Refresh, which finds the
 * item again by keyword, so no pointer to it is kept.
 */
#include "client/popups/options/CGuiPopHelp.h"

#include "client/config/CClientContext.h"
#include "client/config/CHelpService.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"

namespace
{

enum
{
    IdTitle = 0,
    IdContent = 1,
    IdPrev = 2,
    IdNext = 3,
    IdClose = 4,
};

const GuiControlBinding kBindings[] = {
    { 0, "stTitle", 0 }, { 1, "stContent", 0 }, { 2, "btPrev", 1 }, { 3, "btNext", 1 }, { 4, "btClose", 1 },
};

}

void CGuiPopHelp::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    LoadLayout("GuiPop_Help.xml", kBindings, 5, nullptr, false);
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopHelp::OnOpen()
{
    m_keyword.clear();
    m_page = 0;
    m_pageCount = 1;
    Refresh();
    return true;
}

void CGuiPopHelp::SetTopic(const char* keyword)
{
    // A std::string cannot be assigned a null pointer, so null becomes the empty keyword, which
    // Refresh shows as blank.
    m_keyword = keyword != nullptr ? keyword : "";
    m_page = 0;
    const CHelpItem* item = CHelpService::GetInstance()->FindItem(m_keyword.c_str());
    // An unknown keyword counts as one page, so the next button has nowhere to go.
    m_pageCount = item != nullptr ? item->m_pageCount : 1;
    Refresh();
}

void CGuiPopHelp::Refresh()
{
    // The controls below are used without null checks, which needs a loaded layout.
    if (m_layout == nullptr)
        return;
    const CHelpItem* item = m_keyword.empty() ? nullptr : CHelpService::GetInstance()->FindItem(m_keyword.c_str());
    if (item == nullptr)
    {
        GetStatic(IdTitle)->SetText(L"");
        GetStatic(IdContent)->SetText(L"");
        return;
    }
    GetStatic(IdTitle)->SetText(g_clientContext.GetText(item->m_titleKey.c_str()));
    const wchar_t* page = item->GetPageText(m_page);
    GetStatic(IdContent)->SetText(page != nullptr ? page : L"");
    GetControl(IdPrev)->SetActive(m_page > 0);
    // Pages count from 0: of 3 pages, page 2 is the last, as 2 + 1 < 3 fails.
    GetControl(IdNext)->SetActive(m_page + 1 < m_pageCount);
}

void CGuiPopHelp::OnCommand(int id)
{
    switch (id)
    {
    case IdPrev:
        if (m_page > 0)
            --m_page;
        Refresh();
        break;
    case IdNext:
        if (m_page + 1 < m_pageCount)
            ++m_page;
        Refresh();
        break;
    case IdClose:
        SetOpen(false);
        break;
    default:
        break;
    }
}
