/*
 * Takes a coupon number, checks only its length and sends it to the server. OK and Enter share one
 * path through OnCommand, as do Cancel and Escape.
 */
#include "client/popups/shop/CGuiPopCouponInput.h"

#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/common/PopupServices.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopCouponInput::BindingCount] = {
    { 0, "btOK", 1 },
    { 1, "btCancel", 1 },
    { 2, "edNumber", 7 },
};
}

CGuiPopCouponInput::CGuiPopCouponInput() : m_number(nullptr)
{
}

CGuiPopCouponInput::~CGuiPopCouponInput()
{
    Destroy();
}

void CGuiPopCouponInput::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_CouponInput.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_number = GetControl(IdNumber)->AsEditBox();
    m_number->SetBorderWidth(1);
    m_number->SetSpacing(1);
    m_number->SetMaxLength(MaxNumberLength);
    SetOpen(false);
}

bool CGuiPopCouponInput::OnOpen()
{
    // The edit box is null until the layout has loaded, and without it the dialog refuses to open.
    if (m_number == nullptr)
        return false;
    m_number->ClearText();
    KepGuiDialog::RequestFocus(m_number);
    return true;
}

void CGuiPopCouponInput::OnCommand(int id)
{
    if (id == IdCancel)
    {
        SetOpen(false);
        return;
    }
    if (id != IdOK || m_number == nullptr)
        return;
    const int length = m_number->GetTextLength();
    // Both limits are allowed: 12 and 16 characters pass, 11 is refused. After a refusal the
    // dialog stays open with its text, so the number can be corrected.
    if (length < MinNumberLength || length > MaxNumberLength)
    {
        ShowPopupMessageKey("MSG_ERR_WRONG_COUPON", 1);
        return;
    }
    CSendPacket packet(GameProtocol::kCouponNumber);
    packet.AddWString(m_number->GetText(), MaxNumberLength);
    SendPopupRequestAndWait(&packet, GameProtocol::kCouponReply);
    SetOpen(false);
}

void CGuiPopCouponInput::OnEditEnter(int)
{
    OnCommand(IdOK);
}

void CGuiPopCouponInput::OnEditEscape(int)
{
    // Takes the focus off the edit box before the dialog closes.
    KepGuiDialog::ClearFocus();
    OnCommand(IdCancel);
}
