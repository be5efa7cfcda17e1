/*
 * Lets a room's password, level range and guardian mode be edited and sends them when OK is
 * pressed. SetRoomOption loads the current room into the controls, and Refresh then derives what
 * is enabled from m_public and the controls themselves. CreateInParent has to succeed first; a
 * null m_password marks a dialog without a layout, and SetRoomOption, OnOpen and Refresh give up
 * in that case.
 */
#include "client/popups/room/CGuiPopChangeRoomOption.h"

#include "client/data/CRoomInfo.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiComboBox.h"
#include "client/gui/widgets/controls/KepGuiSlider.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/room/RoomSlotRules.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopChangeRoomOption::BindingCount] = {
    { 0, "btOK", 1 },      { 1, "btCancel", 1 }, { 2, "edPassword", 7 },    { 3, "chkPrivate", 2 },
    { 4, "stModeTXT", 0 }, { 5, "cmMode", 4 },   { 6, "chkLevelRange", 2 }, { 7, "sldLevelRange", 5 },
};

const UINT kSliderChanged = 0x501;
const UINT kEditChange = 0x602;
}

CGuiPopChangeRoomOption::CGuiPopChangeRoomOption()
    : m_public(1), m_mode(1), m_levelRange(-1), m_modeVisible(1), m_password(nullptr), m_private(nullptr),
      m_modeCombo(nullptr), m_levelRangeCheck(nullptr), m_levelRangeSlider(nullptr)
{
}

CGuiPopChangeRoomOption::~CGuiPopChangeRoomOption()
{
    Destroy();
}

void CGuiPopChangeRoomOption::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_ChangeRoomOption.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_password = GetControl(IdPassword)->AsEditBox();
    m_private = GetControl(IdPrivate)->AsCheckBox();
    m_modeCombo = GetControl(IdMode)->AsComboBox();
    m_levelRangeCheck = GetControl(IdLevelRangeCheck)->AsCheckBox();
    m_levelRangeSlider = GetControl(IdLevelRange)->AsSlider();
    m_password->SetPasswordMode(true);
    m_password->SetMaxLength(MaxPasswordLength);
    m_password->SetBorderWidth(1);
    m_password->SetSpacing(1);
    m_levelRangeSlider->SetRange(0, LevelRangeMaximum);
    // The slider gets a usable value before any room is loaded, as Refresh writes it into the
    // level range text.
    m_levelRangeSlider->SetValue(LevelRangeDefault, false);
    CenterInParent();
    SetOpen(false);
}

void CGuiPopChangeRoomOption::SetRoomOption(const CRoomInfo* room)
{
    if (room == nullptr || m_password == nullptr)
        return;
    m_modeVisible = room->m_settings[0] != PetRoom ? 1 : 0;
    GetControl(IdModeText)->SetVisible(m_modeVisible != 0);
    m_modeCombo->SetVisible(m_modeVisible != 0);
    // Entry 0 of the combo stands for guardian mode and entry 1 for the normal game; SendOptions
    // relies on the same order.
    if (m_modeVisible)
        m_modeCombo->SetSelectedByIndex(IsGuardianRoom() ? 0 : 1);
    m_public = room->m_flag == 0 ? 1 : 0;
    m_mode = room->m_mode;
    m_levelRange = room->m_levelRange;
    // A negative range means no limit: -1 clears the box and parks the slider at 5, while 3 ticks
    // the box and sets the slider to 3.
    m_levelRangeCheck->SetChecked(room->m_levelRange >= 0, false);
    m_levelRangeSlider->SetValue(room->m_levelRange >= 0 ? room->m_levelRange : LevelRangeDefault, false);
    Refresh();
}

bool CGuiPopChangeRoomOption::OnOpen()
{
    if (m_password == nullptr)
        return false;
    // The old password is never shown, so for a private room OK stays disabled until a password is
    // typed again.
    m_password->ClearText();
    Refresh();
    return true;
}

void CGuiPopChangeRoomOption::Refresh()
{
    if (m_password == nullptr)
        return;
    m_private->SetChecked(m_public == 0, false);
    m_password->SetEnabled(m_public == 0);
    // Clearing the field for a public room also makes SendOptions send an empty password.
    if (m_public)
        m_password->ClearText();
    // A private room needs at least one character, while a public one can be confirmed at once.
    GetControl(IdOk)->SetEnabled(m_public != 0 || m_password->GetTextLength() > 0);
    m_levelRangeSlider->SetEnabled(m_levelRangeCheck->GetChecked());
    // The label is the plus-minus sign and the slider value, such as ±5, so it has to be rewritten
    // whenever the slider moves.
    m_levelRangeCheck->SetTextFormat(L"\x00B1%d", m_levelRangeSlider->GetValue());
}

void CGuiPopChangeRoomOption::OnGuiEvent(UINT event, int controlId, KepGuiControl* control)
{
    if (event == kSliderChanged || event == kEditChange)
        Refresh();
    CGuiDialogWindow::OnGuiEvent(event, controlId, control);
}

void CGuiPopChangeRoomOption::OnCommand(int id)
{
    if (id == IdOk)
    {
        SetOpen(false);
        SendOptions();
    }
    else if (id == IdCancel)
        SetOpen(false);
    else if (id == IdPrivate)
        m_public = m_private->GetChecked() ? 0 : 1;
    Refresh();
}

// Sends two requests, or three if the mode combo is shown. The values are read from the controls,
// not from the members loaded by SetRoomOption.
void CGuiPopChangeRoomOption::SendOptions()
{
    CSendPacket password(GameProtocol::kRoomPassword);
    password.AddWString(m_password->GetText(), MaxPasswordLength);
    SendPopupRequest(&password);
    CSendPacket levelRange(GameProtocol::kRoomLevelRange);
    // With the box ticked and the slider at 5 the byte is 5; without the tick it is 255, whatever
    // the slider shows.
    levelRange.AddByte(uint8_t(m_levelRangeCheck->GetChecked() ? m_levelRangeSlider->GetValue() : NoLevelRange));
    SendPopupRequest(&levelRange);
    if (!m_modeVisible)
        return;
    CSendPacket guardian(GameProtocol::kRoomGuardianMode);
    guardian.AddByte(m_modeCombo->GetSelectedIndex() == 0 ? 1 : 0);
    SendPopupRequest(&guardian);
}
