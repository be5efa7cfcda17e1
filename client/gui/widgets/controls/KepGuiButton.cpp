/*
 * Turns mouse, Space and hotkey input into a clicked event for the owning dialog. A press only
 * sets m_pressed and the matching release sends the event, so a release without a press sends
 * none. Between a mouse press and its release the mouse stays captured, so the release arrives
 * even from outside the box. The hotkey skips the pressed state.
 */
#include "client/gui/widgets/controls/KepGuiButton.h"

#include "client/gui/widgets/dialog/KepGuiDialog.h"

KepGuiButton::KepGuiButton(KepGuiDialog* dialog) : KepGuiStatic(dialog)
{
    m_type = KEPGUI_CONTROL_BUTTON;
}

void KepGuiButton::Render()
{
    RenderInState(UpdateState());
}

bool KepGuiButton::HandleKeyboard(UINT message, WPARAM wParam, LPARAM)
{
    if (!m_enabled || !IsVisible() || wParam != VK_SPACE)
        return false;
    if (message == WM_KEYDOWN)
    {
        m_pressed = true;
        return true;
    }
    if (message != WM_KEYUP)
        return false;
    // A held Space repeats WM_KEYDOWN but ends in one WM_KEYUP, so it gives one click.
    if (m_pressed)
    {
        m_pressed = false;
        if (m_dialog != nullptr)
            m_dialog->SendEvent(KEPGUI_EVENT_BUTTON_CLICKED, true, this);
    }
    return true;
}

void KepGuiButton::Press()
{
    m_pressed = true;
    SetCapture(GetEngineWindow());
    if (!m_hasFocus)
        KepGuiDialog::RequestFocus(this);
}

bool KepGuiButton::HandleMouse(UINT message, int x, int y, WPARAM, LPARAM)
{
    if (!m_enabled || !IsVisible())
        return false;
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!ContainsPoint(x, y))
            return false;
        Press();
        return true;
    case WM_LBUTTONUP:
        if (!m_pressed)
            return false;
        // Runs for a release outside too, which cancels the click but must still end the press and
        // the capture.
        m_pressed = false;
        ReleaseCapture();
        KepGuiDialog::ClearFocus();
        if (ContainsPoint(x, y) && m_dialog != nullptr)
            m_dialog->SendEvent(KEPGUI_EVENT_BUTTON_CLICKED, true, this);
        return true;
    case WM_RBUTTONUP:
        if (!ContainsPoint(x, y))
            return false;
        SetCapture(GetEngineWindow());
        if (!m_hasFocus)
            KepGuiDialog::RequestFocus(this);
        OpenContextMenu(x, y);
        return false;
    default:
        return false;
    }
}

void KepGuiButton::OnHotkey()
{
    if (m_dialog != nullptr)
        m_dialog->SendEvent(KEPGUI_EVENT_BUTTON_CLICKED, true, this);
}
