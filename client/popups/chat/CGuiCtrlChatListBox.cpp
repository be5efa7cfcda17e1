/*
 * Shows chat messages in six labels with a scroll bar. AddLine wraps the text and hands it to the
 * message store, then the scroll range and the labels are brought up to date. m_firstLine is the
 * display index shown in the first label; the scroll bar's change event sets it and redraws. Since
 * the store lists the newest line first, index 0 is the newest.
 */
#include "client/popups/chat/CGuiCtrlChatListBox.h"

#include "client/gui/widgets/controls/KepGuiElement.h"
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"

#include <new>
#include <string>
#include <vector>

namespace
{
const GuiControlBinding kBindings[CGuiCtrlChatListBox::BindingCount] = {
    { 0, "sbScrollBar", 10 }, { 1, "stLine01", 0 }, { 2, "stLine02", 0 }, { 3, "stLine03", 0 },
    { 4, "stLine04", 0 },     { 5, "stLine05", 0 }, { 6, "stLine06", 0 },
};

const UINT kScrollBarChanged = 0x901;
// Wrapping inserts line feeds; six lines of a full message fit well inside this.
const int kWrapUnits = 4096;
}

KepGuiControl* CreateGuiCtrlChatListBox(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlChatListBox(owningLayout);
}

CGuiCtrlChatListBox::CGuiCtrlChatListBox(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, 35, "GuiCtrl_ChatListBox.xml", kBindings, BindingCount), m_firstLine(0),
      m_scrollBar(nullptr), m_lines()
{
}

bool CGuiCtrlChatListBox::CacheChildren()
{
    m_scrollBar = GetChild(IdScrollBar)->AsScrollBar();
    for (int line = 0; line < ShownLines; ++line)
        m_lines[line] = GetChildStatic(IdFirstLine + line);
    if (m_scrollBar == nullptr || m_lines[ShownLines - 1] == nullptr)
        return false;
    m_scrollBar->SetVisibleCount(ShownLines);
    m_scrollBar->SetAutoHideThumb(false);
    return true;
}

bool CGuiCtrlChatListBox::OnInit()
{
    // The store is emptied before the refresh, so the scroll range becomes 0 to 0 and the labels
    // are blanked.
    m_messages.Clear();
    m_firstLine = 0;
    UpdateScrollBar();
    Redraw();
    return true;
}

void CGuiCtrlChatListBox::AddLine(const wchar_t* name, const wchar_t* text, uint32_t colour)
{
    std::wstring full = name != nullptr && name[0] != L'\0' ? std::wstring(name) + L" : " : std::wstring();
    full += text != nullptr ? text : L"";
    // The limit covers the name and the separator too, so a long name leaves less room for the
    // text.
    if (full.size() > MaxTextUnits)
        full.resize(MaxTextUnits);
    std::wstring wrapped = full;
    // The first label does the wrapping, so its layout decides the breaks for all six. Without it,
    // or when wrapping fails, the unwrapped text is stored, split only at line feeds it already
    // contains.
    if (m_lines[0] != nullptr)
    {
        std::vector<wchar_t> buffer(kWrapUnits, L'\0');
        if (m_lines[0]->WrapText(buffer.data(), kWrapUnits, full.c_str(), true))
            wrapped = buffer.data();
    }
    m_messages.Add(wrapped, colour);
    UpdateScrollBar();
    Redraw();
}

void CGuiCtrlChatListBox::ScrollToTop()
{
    // Index 0 is the last line of the newest message, so this returns the view to the latest chat.
    m_firstLine = 0;
    UpdateScrollBar();
    Redraw();
}

void CGuiCtrlChatListBox::UpdateScrollBar()
{
    if (m_scrollBar == nullptr)
        return;
    m_scrollBar->SetTrackRange(0, m_messages.GetLineCount());
    m_scrollBar->SetTrackPos(m_firstLine, true, false);
}

void CGuiCtrlChatListBox::Redraw()
{
    if (m_lines[0] == nullptr)
        return;
    // With 10 lines and m_firstLine 7, three labels get text and the other three are blanked. If
    // m_firstLine lies past the end, the count is zero or negative and all six are blanked.
    const int available = m_messages.GetLineCount() - m_firstLine;
    const int count = available < ShownLines ? available : ShownLines;
    for (int line = 0; line < ShownLines; ++line)
    {
        uint32_t colour = 0;
        const std::wstring* text = line < count ? m_messages.GetLine(m_firstLine + line, &colour) : nullptr;
        m_lines[line]->SetText(text != nullptr ? text->c_str() : L"");
        if (text == nullptr)
            continue;
        // The colour is set for each control state, so a line keeps its message's colour whichever
        // state the label is in.
        for (int state = 0; state < KEPGUI_STATE_COUNT; ++state)
            m_lines[line]->SetTextColor(colour, state);
    }
}

void CGuiCtrlChatListBox::OnGuiEvent(UINT event, int childId, KepGuiControl* child)
{
    if (event == kScrollBarChanged && childId == IdScrollBar && m_scrollBar != nullptr)
    {
        m_firstLine = m_scrollBar->GetTrackPos();
        Redraw();
    }
    // The base class receives the event as well, including the scroll changes handled above.
    CGuiCtrlFrame::OnGuiEvent(event, childId, child);
}
