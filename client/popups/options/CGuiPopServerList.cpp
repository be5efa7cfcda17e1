/*
 * Lists the session's channels the character may use and lets the user page through them five at a
 * time. OnOpen filters the session's list into m_channels as indices, not pointers, and resets the
 * page; Refresh and OnCommand look each index up again, so a channel that has gone yields null
 * instead of a stale pointer. A chosen channel goes to the parent through OnNotify and the window
 * closes.
 */
#include "client/popups/options/CGuiPopServerList.h"

#include "client/config/CClientContext.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/net/CChannelInfo.h"
#include "client/net/sessions/CGameNet.h"

namespace
{

// Ids 0 to 4 are the channel buttons, so a button's id doubles as its position on the page.
enum
{
    IdPrevPage = 5,
    IdNextPage = 6,
    IdCancel = 7,
};

const GuiControlBinding kBindings[] = {
    { 0, "btServer00", 1 }, { 1, "btServer01", 1 }, { 2, "btServer02", 1 }, { 3, "btServer03", 1 },
    { 4, "btServer04", 1 }, { 5, "btPrevPage", 1 }, { 6, "btNextPage", 1 }, { 7, "btCancel", 1 },
};

// The main session's channel list: none without a session.
int ChannelCount()
{
    const CGameNet* session = GetGameNet();
    return session != nullptr ? session->GetChannelCount() : 0;
}

const CChannelInfo* Channel(int index)
{
    const CGameNet* session = GetGameNet();
    return session != nullptr ? session->GetChannel(index) : nullptr;
}

}

CGuiPopServerList::CGuiPopServerList() : m_page(0), m_pageCount(1), m_entryCount(0), m_filter(-1)
{
    for (KepGuiButton*& button : m_buttons)
        button = nullptr;
}

void CGuiPopServerList::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (LoadLayout("GuiPop_ServerList.xml", kBindings, 8, nullptr, false))
    {
        for (int i = 0; i < ButtonCount; ++i)
            m_buttons[i] = GetButton(i);
    }
    SetOpen(false);
}

// A filter set while the list is open takes effect at the next opening, because only this method
// applies it.
bool CGuiPopServerList::OnOpen()
{
    m_channels.clear();
    const int count = ChannelCount();
    for (int i = 0; i < count; ++i)
    {
        const CChannelInfo* channel = Channel(i);
        if (channel == nullptr || !g_clientContext.CanUseFeature(channel->m_type))
            continue;
        if (m_filter == -1 || m_filter == channel->m_type)
            m_channels.push_back(i);
    }
    m_entryCount = static_cast<int>(m_channels.size());
    // Rounds up: 5 entries give (5 - 1) / 5 + 1 = 1 page and 6 give 2. An empty list still counts
    // as one page, which leaves both paging buttons inactive.
    m_pageCount = m_entryCount > 0 ? (m_entryCount - 1) / ButtonCount + 1 : 1;
    m_page = 0;
    Refresh();
    return true;
}

void CGuiPopServerList::Refresh()
{
    if (m_layout == nullptr)
        return;
    for (int i = 0; i < ButtonCount; ++i)
    {
        // Each button is blanked first, so the unused ones on a short last page keep no text from
        // the page before.
        m_buttons[i]->SetText(L"");
        m_buttons[i]->SetActive(false);
        const int entry = m_page * ButtonCount + i;
        if (entry >= m_entryCount)
            continue;
        const CChannelInfo* channel = Channel(m_channels[entry]);
        if (channel == nullptr)
            continue;
        wchar_t text[CChannelInfo::NameUnits + 64];
        FormatChannelState(text, sizeof(text) / sizeof(text[0]), channel->m_name, channel->m_load);
        m_buttons[i]->SetText(text);
        m_buttons[i]->SetActive(true);
    }
    GetControl(IdPrevPage)->SetActive(m_page > 0);
    GetControl(IdNextPage)->SetActive(m_page + 1 < m_pageCount);
}

void CGuiPopServerList::OnCommand(int id)
{
    if (id >= 0 && id < ButtonCount)
    {
        // Page 2 (the third), button 1 is entry 2 * 5 + 1 = 11. An entry past the end tells the
        // parent nothing, yet the window still closes.
        const int entry = m_page * ButtonCount + id;
        const CChannelInfo* channel = entry < m_entryCount ? Channel(m_channels[entry]) : nullptr;
        if (channel != nullptr && m_parent != nullptr)
            m_parent->OnNotify(NotifyChannelChosen, const_cast<CChannelInfo*>(channel), 0);
        SetOpen(false);
        return;
    }
    switch (id)
    {
    case IdPrevPage:
        if (m_page > 0)
            --m_page;
        Refresh();
        break;
    case IdNextPage:
        if (m_page + 1 < m_pageCount)
            ++m_page;
        Refresh();
        break;
    case IdCancel:
        SetOpen(false);
        break;
    default:
        break;
    }
}
