/*
 * Shows a named value as a gauge, a "value/range" text on it and a separate number. The value and
 * its limits are kept in the control, so they can be set before the child controls exist;
 * CacheChildren then applies them. Later changes go through SetValue and SetRange, which end in
 * Redraw.
 */
#include "client/popups/character/CGuiCtrlStatBar.h"

#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/controls/KepGuiElement.h"
#include "client/gui/widgets/controls/KepGuiGauge.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"

#include <new>

namespace
{
const GuiControlBinding kBindings[CGuiCtrlStatBar::BindingCount] = {
    { 0, "stName", 0 },
    { 1, "cGauge", 6 },
    { 2, "stValue", 0 },
};
}

KepGuiControl* CreateGuiCtrlStatBar(KepGuiDialog* owningLayout, int typeId)
{
    return new (std::nothrow) CGuiCtrlStatBar(owningLayout, typeId);
}

CGuiCtrlStatBar::CGuiCtrlStatBar(KepGuiDialog* owningLayout, int typeId)
    : CGuiCtrlFrame(owningLayout, typeId, "GuiCtrl_StatBar.xml", kBindings, BindingCount), m_value(80), m_minimum(0),
      m_maximum(100), m_name(nullptr), m_gauge(nullptr), m_valueText(nullptr)
{
}

bool CGuiCtrlStatBar::LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate)
{
    // The label must be stored before CacheChildren runs, since that is where it is put into the
    // name control.
    m_label = controlTemplate != nullptr ? controlTemplate->m_text : L"";
    return CGuiCtrlFrame::LoadFromXml(name, parser, controlTemplate);
}

bool CGuiCtrlStatBar::CacheChildren()
{
    m_name = GetChildStatic(IdName);
    m_gauge = GetChild(IdGauge)->AsGauge();
    m_valueText = GetChildStatic(IdValue);
    if (m_name == nullptr || m_gauge == nullptr || m_valueText == nullptr)
        return false;
    m_name->SetText(m_label.c_str());
    KepGuiElement* first = GetElement(0);
    // D3DCOLOR(-1) is 0xFFFFFFFF and stands for no colour given, so opaque white in the element
    // also leaves the children's own colours in place.
    const D3DCOLOR colour = first != nullptr ? first->State(KEPGUI_STATE_NORMAL).m_textColor : D3DCOLOR(-1);
    if (colour != D3DCOLOR(-1))
    {
        for (int state = 0; state < KEPGUI_STATE_COUNT; ++state)
        {
            m_name->SetTextColor(colour, state);
            m_gauge->SetTextColor(colour, state);
        }
    }
    m_valueText->SetSize(GetType() == TypeNarrow ? NarrowValueWidth : WideValueWidth, m_valueText->GetHeight());
    m_gauge->SetRange(m_maximum - m_minimum);
    Redraw();
    return true;
}

void CGuiCtrlStatBar::SetValue(int32_t value)
{
    m_value = value;
    Redraw();
}

void CGuiCtrlStatBar::SetRange(int32_t minimum, int32_t maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    // Before the gauge is found the limits are just remembered.
    if (m_gauge != nullptr)
        m_gauge->SetRange(maximum - minimum);
    Redraw();
}

// The gauge counts from the minimum, the number beside it does not: with value 80 and limits 50 to
// 150, the gauge shows 30/100 and the number 80.
void CGuiCtrlStatBar::Redraw()
{
    if (m_gauge == nullptr)
        return;
    m_gauge->SetValue(m_value - m_minimum);
    m_gauge->SetTextFormat(L"%d/%d", m_value - m_minimum, m_maximum - m_minimum);
    m_valueText->SetTextNumber(m_value);
}
