/*
 * Shows a notice with the mouse cursor hidden from BringToFront until OK. OnOpen notes the tick
 * count from which FrameMove measures the auto-close delay.
 */
#include "client/popups/options/CGuiPopFullSizeMsg.h"

#include "client/gui/windows/CGuiRoot.h"
#include "client/gui/windows/IGuiSystem.h"

namespace
{

const GuiControlBinding kBindings[] = { { 0, "stTitle", 0 }, { 1, "stMsg", 0 }, { 2, "btOK", 1 } };
const int IdOK = 2;

}

void CGuiPopFullSizeMsg::SetCursorMode(int mode)
{
    if (GetGuiRoot() != nullptr)
        GetGuiRoot()->SetCursorMode(mode);
}

void CGuiPopFullSizeMsg::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    LoadLayout("GuiPop_FullSizeMsg.xml", kBindings, 3, nullptr, false);
    SetCursorMode(CursorNormal);
    SetOpen(false);
}

bool CGuiPopFullSizeMsg::OnOpen()
{
    m_openTick = GetGuiSystem()->TickCount();
    return true;
}

void CGuiPopFullSizeMsg::BringToFront()
{
    SetCursorMode(CursorHidden);
    CGuiDialogWindow::BringToFront();
}

bool CGuiPopFullSizeMsg::FrameMove(float elapsed)
{
    // Unsigned difference, so a tick count that wrapped since opening still measures right.
    const DWORD sinceOpen = GetGuiSystem()->TickCount() - m_openTick;
    // Ticks are milliseconds and the delay is in seconds: with a delay of 3, 3500 ticks give 3.5
    // and close the notice. Going through OnCommand also restores the cursor, which SetOpen(false)
    // alone would not do here.
    if (m_autoCloseDelay > 0.0f && static_cast<float>(sinceOpen) * 0.001f > m_autoCloseDelay)
        OnCommand(IdOK);
    return CGuiDialogWindow::FrameMove(elapsed);
}

void CGuiPopFullSizeMsg::OnCommand(int id)
{
    if (id != IdOK)
        return;
    SetCursorMode(CursorNormal);
    SetOpen(false);
}
