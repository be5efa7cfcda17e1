/*
 * Holds back a deletion until the player has typed the confirming word. Each edit event tests the
 * field again and switches Yes accordingly, and Yes only closes the popup and passes NotifyDelete
 * to the parent, so nothing is deleted here.
 */
#include "client/popups/character/CGuiPopCharDelete.h"

#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"

#include <cwchar>

namespace
{
const GuiControlBinding kBindings[CGuiPopCharDelete::BindingCount] = {
    { 0, "btYes", 1 },
    { 1, "btNo", 1 },
    { 2, "edOK", 7 },
};

const UINT kEditChange = 0x602;
}

CGuiPopCharDelete::CGuiPopCharDelete() : m_confirm(nullptr)
{
}

CGuiPopCharDelete::~CGuiPopCharDelete()
{
    Destroy();
}

void CGuiPopCharDelete::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_CharDelete.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_confirm = GetControl(IdConfirm)->AsEditBox();
    m_confirm->SetBorderWidth(1);
    m_confirm->SetSpacing(1);
    m_confirm->SetMaxLength(MaxConfirmLength);
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopCharDelete::OnOpen()
{
    // A null field means the layout never loaded, so there is nothing to type into.
    if (m_confirm == nullptr)
        return false;
    m_confirm->ClearText();
    // The field has just been emptied, so Yes must start disabled until the next edit event.
    GetControl(IdYes)->SetEnabled(false);
    return true;
}

void CGuiPopCharDelete::OnGuiEvent(UINT event, int controlId, KepGuiControl* control)
{
    if (event == kEditChange)
    {
        KepGuiControl* yes = GetControl(IdYes);
        // The comparison is exact, so "ok" or "OK " leaves Yes disabled.
        yes->SetEnabled(controlId == IdConfirm && m_confirm != nullptr &&
                        std::wcscmp(m_confirm->GetText(), L"OK") == 0);
    }
    CGuiDialogWindow::OnGuiEvent(event, controlId, control);
}

void CGuiPopCharDelete::OnCommand(int id)
{
    if (id == IdYes)
    {
        SetOpen(false);
        if (m_parent != nullptr)
            m_parent->OnNotify(NotifyDelete, nullptr, 0);
        return;
    }
    if (id == IdNo)
        SetOpen(false);
}
