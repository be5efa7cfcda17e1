/*
 * Asks for a room password in a small dialog that is built once and starts closed. OK and Enter
 * share one path, which closes the dialog and notifies the parent, and the parent then fetches the
 * text through GetPassword. Cancel and Escape close it without any notification.
 */
#include "client/popups/room/CGuiPopPassword.h"

#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopPassword::BindingCount] = {
    { 0, "btOK", 1 },
    { 1, "btCancel", 1 },
    { 2, "edPassword", 7 },
};
}

CGuiPopPassword::CGuiPopPassword() : m_password(nullptr)
{
}

CGuiPopPassword::~CGuiPopPassword()
{
    Destroy();
}

void CGuiPopPassword::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_Password.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_password = GetControl(IdPassword)->AsEditBox();
    m_password->SetPasswordMode(true);
    m_password->SetMaxLength(MaxPasswordLength);
    m_password->SetBorderWidth(1);
    m_password->SetSpacing(1);
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopPassword::OnOpen()
{
    if (m_password == nullptr)
        return false;
    // The old text goes here and not on closing, because the parent reads it after OK has already
    // closed the dialog.
    m_password->ClearText();
    KepGuiDialog::RequestFocus(m_password);
    return true;
}

std::wstring CGuiPopPassword::GetPassword() const
{
    return m_password != nullptr ? m_password->GetText() : L"";
}

void CGuiPopPassword::OnCommand(int id)
{
    if (id == IdOk)
    {
        SetOpen(false);
        if (m_parent != nullptr)
            m_parent->OnNotify(NotifyJoin, nullptr, 0);
    }
    else if (id == IdCancel)
        SetOpen(false);
}

void CGuiPopPassword::OnEditEnter(int)
{
    // Enter takes the OK branch, so both give the parent the same notification.
    OnCommand(IdOk);
}

void CGuiPopPassword::OnEditEscape(int)
{
    KepGuiDialog::ClearFocus();
    OnCommand(IdCancel);
}
