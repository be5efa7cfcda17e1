/*
 * Draws the static control's background clipped to a width proportional to a value that the
 * setters keep between 0 and the range.
 */
#include "client/gui/widgets/controls/KepGuiGauge.h"

#include "engine/include/IKepXmlParser.h"

KepGuiGauge::KepGuiGauge(KepGuiDialog* dialog) : KepGuiStatic(dialog), m_range(100), m_value(50)
{
    m_type = KEPGUI_CONTROL_GAUGE;
}

bool KepGuiGauge::LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate)
{
    if (!KepGuiStatic::LoadFromXml(name, parser, controlTemplate))
        return false;
    if (parser == nullptr)
        return true;
    int number = 0;
    // Range comes before Value because SetValue cuts to it: Value 150 with Range 200 would
    // otherwise stop at the default 100.
    if (parser->QueryInt("Range", &number))
        SetRange(number);
    if (parser->QueryInt("Value", &number))
        SetValue(number);
    return true;
}

void KepGuiGauge::SetRange(int range)
{
    m_range = range < 0 ? 0 : range;
    // Applies the value again so it cannot stay above a smaller range.
    SetValue(m_value);
}

void KepGuiGauge::SetValue(int value)
{
    m_value = value < 0 ? 0 : value;
    if (m_value > m_range)
        m_value = m_range;
}

void KepGuiGauge::Render()
{
    const int state = UpdateState();
    const int width = m_boundingBox.right - m_boundingBox.left;
    // Value 50 of range 200 at width 120 fills 30 pixels; a range of 0 fills nothing.
    const int fillWidth = m_range > 0 ? static_cast<int>(static_cast<double>(m_value) / m_range * width) : 0;
    const RECT clip = { 0, 0, fillWidth, m_boundingBox.bottom - m_boundingBox.top };
    RenderBackground(state, &clip, nullptr);
    RenderText(state);
}
