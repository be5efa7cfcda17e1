/*
 * Turns key, mouse and wheel input into an integer held between a minimum and a maximum, and keeps
 * a button rectangle in step with it. Input goes through SetValue, which clamps, moves the button
 * through UpdateRects and tells the dialog. UpdateRects and ValueFromPosition are the two
 * directions of one mapping between values and pixels.
 */
#include "client/gui/widgets/controls/KepGuiSlider.h"

#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "engine/include/IKepXmlParser.h"

#include <algorithm>

KepGuiSlider::KepGuiSlider(KepGuiDialog* dialog)
    : KepGuiControl(dialog), m_value(50), m_minimum(0), m_maximum(100), m_button()
{
    m_type = KEPGUI_CONTROL_SLIDER;
}

bool KepGuiSlider::LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate)
{
    if (!KepGuiControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    if (parser == nullptr)
        return true;
    int number = 0;
    // Range is read first because SetValue clamps to it: a Value of 150 with a Range of 200 would
    // otherwise end at the default maximum of 100.
    if (parser->QueryInt("Range", &number))
        SetRange(0, number);
    if (parser->QueryInt("Value", &number))
        SetValue(number, false);
    return true;
}

void KepGuiSlider::UpdateRects()
{
    KepGuiControl::UpdateRects();
    const RECT& box = m_boundingBox;
    const int height = box.bottom - box.top;
    const long long width = box.right - box.left;
    SetRect(&m_button, box.left, box.top, box.left + height, box.bottom);
    // An empty range or box would divide by zero: the button stays at the left edge.
    const long long span = static_cast<long long>(m_maximum) - m_minimum;
    const int offset =
        span > 0 && width > 0 ? static_cast<int>((static_cast<long long>(m_value) - m_minimum) * width / span) : 0;
    // The button is a square centred on the value's pixel: in a box 200 wide and 20 high, 50 of 0
    // to 100 gives offset 100 and a button from 90 to 110.
    OffsetRect(&m_button, offset - height / 2, 0);
}

int KepGuiSlider::ValueFromPosition(int x) const
{
    const int width = m_boundingBox.right - m_boundingBox.left;
    if (m_maximum <= m_minimum || width <= 0)
        return m_minimum;
    const float perPixel = static_cast<float>(m_maximum - m_minimum) / width;
    // Rounds to the nearest value: at 0.5 per pixel, 101 pixels in is 50.5 and becomes 51. A point
    // outside the box can give a value out of range, which SetValue clamps.
    return static_cast<int>(perPixel * (x - m_boundingBox.left) + m_minimum + 0.5f);
}

void KepGuiSlider::SetValue(int value, bool byUser)
{
    value = std::max(m_minimum, std::min(value, m_maximum));
    if (value == m_value)
        return;
    m_value = value;
    UpdateRects();
    if (m_dialog != nullptr)
        m_dialog->SendEvent(KEPGUI_EVENT_SLIDER_VALUE_CHANGED, byUser, this);
}

void KepGuiSlider::SetRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    const int value = std::max(m_minimum, std::min(m_value, m_maximum));
    const bool changed = value != m_value;
    m_value = value;
    // The button follows a new range even when the value stays.
    UpdateRects();
    if (changed && m_dialog != nullptr)
        m_dialog->SendEvent(KEPGUI_EVENT_SLIDER_VALUE_CHANGED, false, this);
}

bool KepGuiSlider::ContainsPoint(int x, int y)
{
    const POINT point = { x, y };
    // At either end half the button hangs over the box, and that half can be grabbed too.
    return PtInRect(&m_boundingBox, point) || PtInRect(&m_button, point);
}

bool KepGuiSlider::HandleKeyboard(UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_KEYDOWN || !IsVisible() || !m_enabled)
        return false;
    // A tenth of the range but at least 10: 0 to 500 pages by 50, 0 to 30 by 10.
    const int step = std::max((m_maximum - m_minimum) / 10, 10);
    switch (wParam)
    {
    case VK_PRIOR:
        SetValue(m_value + step, true);
        return true;
    case VK_NEXT:
        SetValue(m_value - step, true);
        return true;
    case VK_END:
        SetValue(m_maximum, true);
        return true;
    case VK_HOME:
        SetValue(m_minimum, true);
        return true;
    case VK_LEFT:
    case VK_DOWN:
        SetValue(m_value - 1, true);
        return true;
    case VK_UP:
    case VK_RIGHT:
        SetValue(m_value + 1, true);
        return true;
    default:
        return false;
    }
}

bool KepGuiSlider::HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM)
{
    if (!IsVisible() || !m_enabled)
        return false;
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!ContainsPoint(x, y))
            return false;
        // The capture keeps mouse messages coming after the pointer leaves the window, so a drag
        // goes on until the button is up.
        SetCapture(GetEngineWindow());
        m_pressed = true;
        if (!m_hasFocus)
            KepGuiDialog::RequestFocus(this);
        SetValue(ValueFromPosition(x), true);
        return false;
    case WM_MOUSEMOVE:
        if (!m_pressed)
            return false;
        SetValue(ValueFromPosition(x), true);
        return true;
    case WM_LBUTTONUP:
        if (!m_pressed)
            return false;
        m_pressed = false;
        ReleaseCapture();
        // Sent on release even if the value did not move, so listeners also learn that the drag is
        // over.
        if (m_dialog != nullptr)
            m_dialog->SendEvent(KEPGUI_EVENT_SLIDER_VALUE_CHANGED, true, this);
        return true;
    case WM_MOUSEWHEEL:
        // The high word is a signed distance, 120 a notch: one notch away from the user lowers the
        // value by 1, and one towards raises it.
        SetValue(m_value - static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA, true);
        return true;
    default:
        return false;
    }
}

void KepGuiSlider::Render()
{
    if (m_dialog == nullptr)
        return;
    const int state = UpdateState();
    KepGuiElement* track = GetElement(0);
    KepGuiElement* button = GetElement(1);
    if (track != nullptr)
    {
        track->m_currentState = state;
        m_dialog->DrawElement(track, &m_boundingBox, nullptr);
    }
    if (button != nullptr)
    {
        button->m_currentState = state;
        m_dialog->DrawElement(button, &m_button, nullptr);
    }
}
