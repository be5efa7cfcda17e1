/*
 * Presses on button down and, when the button comes up over the control, checks itself in its
 * group; SetCheckedInGroup has the dialog uncheck the group first and then reports the change.
 */
#include "client/gui/widgets/controls/KepGuiRadioButton.h"

#include "client/gui/widgets/dialog/KepGuiDialog.h"

KepGuiRadioButton::KepGuiRadioButton(KepGuiDialog* dialog) : KepGuiCheckBox(dialog), m_anyButton(false)
{
    m_type = KEPGUI_CONTROL_RADIOBUTTON;
}

bool KepGuiRadioButton::HandleMouse(UINT message, int x, int y, WPARAM, LPARAM)
{
    if (!m_enabled || !IsVisible())
        return false;
    const bool press = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
                       (m_anyButton && (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK));
    const bool release = message == WM_LBUTTONUP || (m_anyButton && message == WM_RBUTTONUP);
    if (press)
    {
        if (!ContainsPoint(x, y))
            return false;
        Press();
        return true;
    }
    if (!release)
        return false;
    // Reached only with m_anyButton set, and before the m_pressed test, so the menu opens even
    // when the press began elsewhere.
    if (message == WM_RBUTTONUP)
        OpenContextMenu(x, y);
    if (!m_pressed)
        return false;
    m_pressed = false;
    ReleaseCapture();
    if (ContainsPoint(x, y))
        SetCheckedInGroup(true, true, true);
    return true;
}

void KepGuiRadioButton::SetCheckedInGroup(bool checked, bool clearGroup, bool byUser)
{
    // The group is cleared before m_checked is set, because ClearRadioGroup unchecks this button
    // as well.
    if (checked && clearGroup && m_dialog != nullptr)
        m_dialog->ClearRadioGroup(m_groupId);
    m_checked = checked;
    ApplyBoundGroups(checked);
    if (m_dialog != nullptr)
        m_dialog->SendEvent(KEPGUI_EVENT_RADIOBUTTON_CHANGED, byUser, this);
}
