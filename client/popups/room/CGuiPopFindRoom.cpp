/*
 * Asks for a room number and a password and notifies the parent window when they are confirmed. OK
 * stores the room index first and then notifies, so the parent can read GetRoomIndex and
 * GetPassword from inside its handler. Enter and Escape in a field take the same path as the two
 * buttons.
 */
#include "client/popups/room/CGuiPopFindRoom.h"

#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopFindRoom::BindingCount] = {
    { 0, "btOK", 1 },
    { 1, "btCancel", 1 },
    { 2, "edNumber", 7 },
    { 3, "edPassword", 7 },
};

void SetFieldFrame(KepGuiEditBox* field)
{
    field->SetBorderWidth(1);
    field->SetSpacing(1);
}
}

CGuiPopFindRoom::CGuiPopFindRoom() : m_roomIndex(-1), m_number(nullptr), m_password(nullptr)
{
}

CGuiPopFindRoom::~CGuiPopFindRoom()
{
    Destroy();
}

void CGuiPopFindRoom::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_FindRoom.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_number = GetControl(IdNumber)->AsEditBox();
    m_password = GetControl(IdPassword)->AsEditBox();
    m_number->SetNumbersOnly(true);
    m_number->SetMaxLength(MaxNumberLength);
    m_password->SetPasswordMode(true);
    m_password->SetMaxLength(MaxPasswordLength);
    SetFieldFrame(m_number);
    SetFieldFrame(m_password);
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopFindRoom::OnOpen()
{
    // A null field means that the layout didn't load, so the dialog refuses to open.
    if (m_number == nullptr)
        return false;
    KepGuiDialog::RequestFocus(m_number);
    // The fields are cleared on opening and not on closing, which keeps the password readable
    // after OK has closed the dialog.
    m_number->ClearText();
    m_password->ClearText();
    return true;
}

std::wstring CGuiPopFindRoom::GetPassword() const
{
    return m_password != nullptr ? m_password->GetText() : L"";
}

void CGuiPopFindRoom::OnCommand(int id)
{
    if (id == IdOk)
    {
        SetOpen(false);
        // Players count rooms from 1 and the index counts from 0, so typing 12 stores 11.
        m_roomIndex = m_number->GetTextAsInt() - 1;
        if (m_parent != nullptr)
            m_parent->OnNotify(NotifyJoin, nullptr, 1);
    }
    else if (id == IdCancel)
        SetOpen(false);
}

void CGuiPopFindRoom::OnEditEnter(int)
{
    OnCommand(IdOk);
}

void CGuiPopFindRoom::OnEditTab(int id)
{
    KepGuiDialog::RequestFocus(id == IdNumber ? m_password : m_number);
}

void CGuiPopFindRoom::OnEditEscape(int)
{
    KepGuiDialog::ClearFocus();
    OnCommand(IdCancel);
}
