/*
 * Runs the chat input line and its target button. CacheChildren finds the edit box and ties it to
 * the host dialog, and OnInit sets the button's text from the shared team chat flag. A click on
 * the button toggles the mode and renews the text, while Enter is passed up to the owner window.
 */
#include "client/popups/chat/CGuiCtrlChatBox.h"

#include "client/config/CClientContext.h"
#include "client/data/CRoomUserList.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"

#include <new>

namespace
{
const GuiControlBinding kBindings[CGuiCtrlChatBox::BindingCount] = {
    { 0, "imeChat", 8 },
    { 1, "btChatTo", 1 },
};
}

KepGuiControl* CreateGuiCtrlChatBox(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlChatBox(owningLayout);
}

CGuiCtrlChatBox::CGuiCtrlChatBox(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, 34, "GuiCtrl_ChatBox.xml", kBindings, BindingCount), m_chat(nullptr)
{
}

bool CGuiCtrlChatBox::CacheChildren()
{
    m_chat = GetChild(IdChat)->AsIMEEditBox();
    if (m_chat == nullptr)
        return false;
    m_chat->SetShowIndicator(true);
    m_chat->SetHostDialog(m_dialog);
    return true;
}

bool CGuiCtrlChatBox::OnInit()
{
    UpdateChatModeLabel();
    return true;
}

void CGuiCtrlChatBox::UpdateChatModeLabel()
{
    KepGuiButton* chatTo = GetChildButton(IdChatTo);
    if (chatTo != nullptr)
        chatTo->SetText(g_clientContext.GetText(GetChatBlockList().m_teamChat ? "GUI_CHAT_TEAM" : "GUI_CHAT_ALL"));
}

void CGuiCtrlChatBox::SetFocus()
{
    if (m_chat != nullptr)
        KepGuiDialog::RequestFocus(m_chat);
}

void CGuiCtrlChatBox::OnCommand(int id)
{
    if (id != IdChatTo)
        return;
    ToggleTeamChat();
    // Comes after the toggle, since the label is chosen from the flag's current value.
    UpdateChatModeLabel();
}

void CGuiCtrlChatBox::OnEditEnter(int)
{
    CGuiDialogWindow* owner = dynamic_cast<CGuiDialogWindow*>(m_ownerWindow);
    // Passes this control's own id, not the edit box's, so the owner can tell which of its
    // children Enter came from.
    if (owner != nullptr)
        owner->OnEditEnter(GetID());
}
