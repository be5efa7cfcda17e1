/*
 * Holds the form logic that the room-creation dialogs build on. A derived dialog calls
 * CreateLayout first to bind the shared controls, and may then call SetUpLevelRange with its own
 * control ids. Opening resets the form and ends in the virtual Refresh, and OnCommand validates
 * the input before it closes and notifies the parent. Without SetUpLevelRange the level range
 * pointers stay null, which the level range helpers accept.
 */
#include "client/popups/room/CGuiPopRoomCreation.h"

#include "client/config/CClientContext.h"
#include "client/config/CWordFilter.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiSlider.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/popups/common/PopupServices.h"

CGuiPopRoomCreation::CGuiPopRoomCreation()
    : m_roomName(nullptr), m_password(nullptr), m_private(nullptr), m_levelRangeCheck(nullptr), m_levelRange(nullptr)
{
}

CGuiPopRoomCreation::~CGuiPopRoomCreation()
{
}

bool CGuiPopRoomCreation::CreateLayout(CGuiWindow* parent, const char* xmlName, const GuiControlBinding* table,
                                       int count)
{
    CGuiDialogWindow::CreateInParent(parent);
    SetName("MakeRoom");
    if (!LoadLayout(xmlName, table, count, nullptr, false))
        return false;
    m_roomName = GetControl(IdRoomName)->AsIMEEditBox();
    m_password = GetControl(IdPassword)->AsEditBox();
    m_private = GetControl(IdPrivate)->AsCheckBox();
    // All three shared controls are required: one null conversion tears the window down again, and
    // the caller gets false.
    if (m_roomName == nullptr || m_password == nullptr || m_private == nullptr)
    {
        Destroy();
        return false;
    }
    m_roomName->SetMaxLength(MaxRoomNameLength);
    m_password->SetPasswordMode(true);
    m_password->SetMaxLength(MaxPasswordLength);
    return true;
}

void CGuiPopRoomCreation::SetUpLevelRange(int checkId, int sliderId)
{
    m_levelRangeCheck = GetControl(checkId)->AsCheckBox();
    m_levelRange = GetControl(sliderId)->AsSlider();
    if (m_levelRange == nullptr)
        return;
    m_levelRange->SetRange(0, LevelRangeMaximum);
    m_levelRange->SetValue(LevelRangeDefault, false);
}

void CGuiPopRoomCreation::BringToFront()
{
    // Coming to the front counts as a new showing, so whatever was typed before is replaced by the
    // defaults of OnOpen.
    CGuiDialogWindow::BringToFront();
    OnOpen();
}

bool CGuiPopRoomCreation::OnOpen()
{
    if (m_roomName == nullptr)
        return false;
    m_roomName->SetText(GetRandomRoomName(), false);
    m_password->ClearText();
    m_private->SetChecked(false, false);
    Refresh();
    return true;
}

bool CGuiPopRoomCreation::IsPrivate() const
{
    return m_private != nullptr && m_private->GetChecked();
}

std::wstring CGuiPopRoomCreation::GetRoomName() const
{
    return m_roomName != nullptr ? m_roomName->GetText() : L"";
}

std::wstring CGuiPopRoomCreation::GetPassword() const
{
    return m_password != nullptr ? m_password->GetText() : L"";
}

int CGuiPopRoomCreation::ReadLevelRange() const
{
    // The slider yields 0 to 15, so 255 cannot be mistaken for a chosen range. A range of 0 is a
    // real choice and differs from an unchecked box.
    if (m_levelRangeCheck == nullptr || m_levelRange == nullptr || !m_levelRangeCheck->GetChecked())
        return NoLevelRange;
    return m_levelRange->GetValue();
}

void CGuiPopRoomCreation::RedrawLevelRange()
{
    if (m_levelRangeCheck == nullptr || m_levelRange == nullptr)
        return;
    m_levelRange->SetEnabled(m_levelRangeCheck->GetChecked());
    // The check box caption carries the slider value, so the default reads ±5. The hex escape ends
    // at the percent sign, which is not a hex digit.
    m_levelRangeCheck->SetTextFormat(L"\x00B1%d", m_levelRange->GetValue());
}

void CGuiPopRoomCreation::RedrawPassword()
{
    if (m_password != nullptr)
        m_password->SetEnabled(IsPrivate());
}

void CGuiPopRoomCreation::OnCommand(int id)
{
    if (id == IdOk)
    {
        // The name is tested before the password, so when both are bad only the name message
        // appears. Either failure returns with the dialog still open and the input kept.
        if (!CWordFilter::GetInstance()->IsRoomNameValid(GetRoomName()))
        {
            ShowPopupMessageKey("MSG_INVAILD_ROOM_NAME", 1);
            return;
        }
        if (IsPrivate() && GetPassword().empty())
        {
            ShowPopupMessageKey("MSG_ENTER_PASSWORD", 1);
            return;
        }
        SetOpen(false);
        if (m_parent != nullptr)
            m_parent->OnNotify(NotifyCreate, nullptr, GetCreateValue());
    }
    else if (id == IdCancel)
        SetOpen(false);
    else if (id == IdPrivate && m_password != nullptr)
        m_password->ClearText();
    // Reached after every id except a rejected OK, so the derived view follows each click.
    Refresh();
}

void CGuiPopRoomCreation::OnEditEnter(int)
{
    OnCommand(IdOk);
}

void CGuiPopRoomCreation::OnEditEscape(int)
{
    KepGuiDialog::ClearFocus();
    OnCommand(IdCancel);
}
