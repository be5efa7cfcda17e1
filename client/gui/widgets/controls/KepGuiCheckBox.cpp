/*
 * Draws a box with a label and flips its checked state on Space, a left click or the hotkey. These
 * inputs meet in OnUserToggle, which calls SetChecked unless a subclass replaces it; SetChecked
 * switches the bound groups and then tells the dialog. The group ids come from the control
 * template at load time.
 */
#include "client/gui/widgets/controls/KepGuiCheckBox.h"

#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"

KepGuiCheckBox::KepGuiCheckBox(KepGuiDialog* dialog)
    : KepGuiButton(dialog), m_boxImagesGiven(false), m_checked(false), m_boxRect(), m_textRect()
{
    m_type = KEPGUI_CONTROL_CHECKBOX;
}

void KepGuiCheckBox::UpdateRects()
{
    KepGuiButton::UpdateRects();
    m_boxRect = m_boundingBox;
    m_textRect = m_boundingBox;
    // With images of its own the box picture covers the whole control, and the label is laid over
    // the same area.
    if (m_boxImagesGiven)
        return;
    const int height = m_boxRect.bottom - m_boxRect.top;
    // The box is a square as wide as the control is high, and the label starts a quarter of that
    // height after it: at height 20 the box is 20 wide and the label begins 25 from the left.
    m_boxRect.right = m_boxRect.left + height;
    m_textRect.left += static_cast<int>(height * 1.25);
}

bool KepGuiCheckBox::LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate)
{
    if (!KepGuiStatic::LoadFromXml(name, parser, controlTemplate))
        return false;
    // Must be set before UpdateRects below, which picks the layout by it. The template must not be
    // null here.
    m_boxImagesGiven = controlTemplate->RowHasImage(0);
    for (int index = 0; index < KepGuiControlTemplate::kSubGroups; ++index)
    {
        const int group = controlTemplate->m_subGroupId[index];
        // The first id of zero or less ends the list, so ids after a gap are not bound.
        if (group <= 0)
            break;
        AddBoundGroup(group);
    }
    UpdateRects();
    return true;
}

void KepGuiCheckBox::Render()
{
    int state = UpdateState();
    if (m_checked && m_enabled)
    {
        // The focus state's picture serves as the check mark. It is laid over the normal box,
        // except when the control has its own images, where it stands alone.
        if (!m_boxImagesGiven)
            RenderBackground(KEPGUI_STATE_NORMAL, nullptr, &m_boxRect);
        RenderBackground(KEPGUI_STATE_FOCUS, nullptr, &m_boxRect);
    }
    else
    {
        // The focus picture would read as checked, so an unchecked box that has the focus is drawn
        // as normal.
        if (state == KEPGUI_STATE_FOCUS)
            state = KEPGUI_STATE_NORMAL;
        RenderBackground(state, nullptr, &m_boxRect);
    }
    if (m_text.empty() || m_dialog == nullptr)
        return;
    RECT rect = { m_textRect.left + m_textMargin.left, m_textRect.top + m_textMargin.top,
                  m_textRect.right - m_textMargin.right, m_textRect.bottom - m_textMargin.bottom };
    m_dialog->DrawText(m_text.c_str(), GetElement(0), &rect, true, -1);
}

bool KepGuiCheckBox::ContainsPoint(int x, int y)
{
    const POINT point = { x, y };
    return PtInRect(&m_boundingBox, point) || PtInRect(&m_textRect, point);
}

bool KepGuiCheckBox::HandleKeyboard(UINT message, WPARAM wParam, LPARAM)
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
    if (m_pressed)
    {
        m_pressed = false;
        OnUserToggle();
    }
    return true;
}

bool KepGuiCheckBox::HandleMouse(UINT message, int x, int y, WPARAM, LPARAM)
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
        m_pressed = false;
        ReleaseCapture();
        if (ContainsPoint(x, y))
            OnUserToggle();
        return true;
    default:
        return false;
    }
}

void KepGuiCheckBox::OnMouseLeave()
{
    // Leaving the box while pressed cancels the toggle: with m_pressed cleared, a later release is
    // ignored.
    m_mouseOver = false;
    if (!m_pressed)
        return;
    m_pressed = false;
    ReleaseCapture();
}

void KepGuiCheckBox::OnHotkey()
{
    OnUserToggle();
}

void KepGuiCheckBox::SetChecked(bool checked, bool byUser)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    // The groups switch before the event goes out, so a handler finds them in their new state.
    // Setting the value already held does neither.
    ApplyBoundGroups(checked);
    if (m_dialog != nullptr)
        m_dialog->SendEvent(KEPGUI_EVENT_CHECKBOX_CHANGED, byUser, this);
}

void KepGuiCheckBox::ApplyBoundGroups(bool active)
{
    if (m_dialog == nullptr)
        return;
    for (int group : m_boundGroups)
        m_dialog->SetGroupActive(group, active);
}
