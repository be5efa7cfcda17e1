/*
 * Shows a memo's names and text from buffers of its own, which SetMemo fills and Refresh pushes to
 * the controls. Since opening blanks those buffers, SetMemo has to follow it. Only box 0 counts as
 * received: it puts the current character on the receiver side and shows the reply button.
 */
#include "client/popups/messenger/CGuiPopShowMemo.h"

#include "client/popups/messenger/MessengerTexts.h"

#include <cwchar>

namespace
{
const GuiControlBinding kBindings[CGuiPopShowMemo::BindingCount] = {
    { 0, "stSender", 0 }, { 1, "stReceiver", 0 }, { 2, "stContent", 0 }, { 3, "btReply", 1 }, { 4, "btOK", 1 },
};
}

CGuiPopShowMemo::CGuiPopShowMemo() : m_box(0), m_sender(), m_receiver(), m_text()
{
}

CGuiPopShowMemo::~CGuiPopShowMemo()
{
    Destroy();
}

void CGuiPopShowMemo::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_ShowMemo.xml", kBindings, BindingCount, nullptr, false))
        return;
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopShowMemo::OnOpen()
{
    m_sender[0] = m_receiver[0] = m_text[0] = L'\0';
    Refresh();
    return true;
}

void CGuiPopShowMemo::SetMemo(int box, const CMemoInfo* memo)
{
    if (memo == nullptr)
        return;
    m_box = box;
    const bool received = box == 0;
    std::wcsncpy(m_sender, received ? memo->m_name : CurrentCharName(), CFriendInfo::NameUnits - 1);
    std::wcsncpy(m_receiver, received ? CurrentCharName() : memo->m_name, CFriendInfo::NameUnits - 1);
    // wcsncpy adds no terminator when it reaches its limit; the last unit, zeroed by the
    // constructor and not written since, ends a cut text.
    std::wcsncpy(m_text, memo->m_text, CMemoInfo::TextUnits - 1);
    Refresh();
}

void CGuiPopShowMemo::Refresh()
{
    SetStaticText(GetStatic(IdSender), m_sender);
    SetStaticText(GetStatic(IdReceiver), m_receiver);
    SetStaticText(GetStatic(IdContent), m_text);
    ShowControl(GetControl(IdReply), m_box == 0);
}

void CGuiPopShowMemo::OnCommand(int id)
{
    if (id == IdReply)
    {
        SetOpen(false);
        // Closing leaves m_sender filled, so the name is still there for the parent.
        if (m_parent != nullptr)
            m_parent->OnNotify(NotifyReply, m_sender, 0);
        return;
    }
    if (id == IdOK)
        SetOpen(false);
}
