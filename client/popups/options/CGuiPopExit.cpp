/*
 * Offers three buttons and sends each choice its own way. Character selection closes the menu and
 * then notifies the parent, quitting goes to the stage manager instead, and cancel only closes.
 */
#include "client/popups/options/CGuiPopExit.h"

#include "client/popups/common/PopupServices.h"

namespace
{

// The ids here are the case values in OnCommand, so both have to change together.
const GuiControlBinding kBindings[] = { { 0, "btCharSelect", 1 }, { 1, "btQuitGame", 1 }, { 2, "btCancel", 1 } };

}

void CGuiPopExit::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    LoadLayout("GuiPop_Exit.xml", kBindings, 3, nullptr, false);
    SetOpen(false);
}

void CGuiPopExit::OnCommand(int id)
{
    switch (id)
    {
    case 0:
        SetOpen(false);
        if (m_parent != nullptr)
            m_parent->OnNotify(NotifyCharSelect, nullptr, 0);
        break;
    case 1:
        // The stage manager logs out and closes the window; the menu stays open meanwhile.
        NotifyStageManager(NotifyQuit, nullptr, 0);
        break;
    case 2:
        SetOpen(false);
        break;
    default:
        break;
    }
}
