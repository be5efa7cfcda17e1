/*
 * Routes window messages into a dialog and tracks which control has the mouse. The focused control
 * gets the first try at a message; keys then go on to the hotkeys, and mouse messages to the
 * topmost usable control at the point. A true result means the message was consumed, which ends
 * the routing. The focus pointer s_focusControl can belong to another dialog, so most paths check
 * IsInDialog before using it.
 */
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"

#include <windowsx.h>

bool KepGuiDialog::FocusIsUsableHere() const
{
    return s_focusControl != nullptr && s_focusControl->IsInDialog(this) && s_focusControl->IsUsable();
}

bool KepGuiDialog::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsVisible())
        return false;
    if (FocusIsUsableHere() && s_focusControl->MsgProc(message, wParam, lParam))
        return true;
    switch (message)
    {
    case WM_MOVE:
    case WM_SIZE:
        // After a move or resize the last mouse position no longer fits the controls, so the hover
        // is looked up again at -1,-1, which clears it unless a control covers that point.
        UpdateMouseOver(-1, -1);
        return false;
    case WM_ACTIVATEAPP:
        if (FocusIsUsableHere())
        {
            if (wParam != 0)
                s_focusControl->OnFocusIn();
            else
                s_focusControl->OnFocusOut();
        }
        return false;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return HandleKeyMessage(message, wParam, lParam);
    default:
        break;
    }
    // WM_MOUSEWHEEL lies inside this range of message numbers, so it takes the mouse path too.
    if (message == WM_MOUSEMOVE || (message >= WM_LBUTTONDOWN && message <= WM_XBUTTONDBLCLK))
        return HandleMouseMessage(window, message, wParam, lParam);
    return false;
}

bool KepGuiDialog::HandleKeyMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (FocusIsUsableHere() && s_focusControl->HandleKeyboard(message, wParam, lParam))
        return true;
    if (message != WM_KEYDOWN)
        return false;
    // Typing must not fire hotkeys. This test has no IsInDialog check, so an edit box focused in
    // another dialog holds them back as well.
    if (s_focusControl != nullptr &&
        (s_focusControl->AsEditBox() != nullptr || s_focusControl->AsIMEEditBox() != nullptr))
        return false;
    for (int index = 0; index < m_controls.GetSize(); ++index)
    {
        KepGuiControl* control = m_controls[index];
        if (control->IsUsable() && control->GetHotkey() != 0 && static_cast<WPARAM>(control->GetHotkey()) == wParam)
        {
            control->OnHotkey();
            return true;
        }
    }
    return false;
}

bool KepGuiDialog::HandleMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_MOUSEMOVE)
    {
        // A click or wheel turn restarts the wait for a tooltip.
        m_tooltipCandidate = false;
        m_hoverTime = 0.0f;
    }
    POINT point = { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    // Wheel messages carry screen coordinates, while the other mouse messages carry client ones.
    if (message == WM_MOUSEWHEEL)
        ScreenToClient(window, &point);
    const int x = point.x - (m_x + m_originX);
    const int y = point.y - (m_y + m_originY);
    if (FocusIsUsableHere() && s_focusControl->HandleMouse(message, x, y, wParam, lParam))
        return true;
    KepGuiControl* control = GetControlAtPoint(x, y);
    if (control != nullptr && control->HandleMouse(message, x, y, wParam, lParam))
        return true;
    // A left press on empty dialog space drops the focus.
    if (control == nullptr && message == WM_LBUTTONDOWN && s_focusControl != nullptr &&
        s_focusControl->IsInDialog(this))
    {
        s_focusControl->OnFocusOut();
        s_focusControl = nullptr;
    }
    if (message == WM_MOUSEMOVE)
        UpdateMouseOver(x, y);
    else if (message == WM_MOUSEWHEEL)
        ScrollByWheel(static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA, x, y);
    return false;
}

KepGuiControl* KepGuiDialog::GetControlAtPoint(int x, int y)
{
    // Runs backwards so that, where controls overlap, the one added last wins.
    for (int index = m_controls.GetSize() - 1; index >= 0; --index)
    {
        KepGuiControl* control = m_controls[index];
        if (control->ContainsPoint(x, y) && control->IsUsable())
            return control;
    }
    return nullptr;
}

void KepGuiDialog::UpdateMouseOver(int x, int y)
{
    m_mouseX = x;
    m_mouseY = y;
    KepGuiControl* control = GetControlAtPoint(x, y);
    // Moving within the same control returns here, so its hover time keeps running.
    if (control == m_mouseOverControl)
        return;
    m_hoverTime = 0.0f;
    m_tooltipCandidate = false;
    if (m_mouseOverControl != nullptr)
        m_mouseOverControl->OnMouseLeave();
    m_mouseOverControl = control;
    if (control == nullptr)
        return;
    control->OnMouseEnter();
    if (control->UpdateState() == KEPGUI_STATE_OVER && m_callback != nullptr)
        m_callback(KEPGUI_EVENT_CONTROL_HOVER, control->GetID(), control, m_userContext);
    if (control->GetTooltip()[0] != L'\0')
        m_tooltipCandidate = true;
}

void KepGuiDialog::ScrollByWheel(int delta, int x, int y)
{
    for (int index = m_controls.GetSize() - 1; index >= 0; --index)
    {
        KepGuiScrollBar* bar = m_controls[index]->AsScrollBar();
        if (bar == nullptr || !bar->HitAreaContainsPoint(x, y) || !bar->IsUsable())
            continue;
        // One step per message, whatever the wheel amount.
        bar->Scroll(delta > 0 ? -1 : (delta < 0 ? 1 : 0));
        return;
    }
}

// Clears the hover even when the focus is elsewhere; focus and mouse capture are given up only if
// this dialog holds the focus.
void KepGuiDialog::ResetMouseState()
{
    UpdateMouseOver(-1, -1);
    if (s_focusControl == nullptr || !s_focusControl->IsInDialog(this))
        return;
    s_focusControl->OnFocusOut();
    s_focusControl = nullptr;
    ReleaseCapture();
}
