#pragma once

#include "client/gui/windows/CGuiCtrlFrame.h"

#include <cstdint>
#include <string>

class KepGuiGauge;

// A labelled gauge: the label is the control's own layout text, the gauge shows the value above
// the minimum out of the range, the value text the value itself. Types 22 and 23 differ only in
// the width of the value text.
class CGuiCtrlStatBar : public CGuiCtrlFrame
{
public:
    enum
    {
        IdName = 0,
        IdGauge = 1,
        IdValue = 2,
        BindingCount = 3,
        TypeNarrow = 22,
        NarrowValueWidth = 24,
        WideValueWidth = 54,
    };

    CGuiCtrlStatBar(KepGuiDialog* owningLayout, int typeId);

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;

    void SetValue(int32_t value);
    void SetRange(int32_t minimum, int32_t maximum);

    int32_t GetValue() const { return m_value; }
    int32_t GetMinimum() const { return m_minimum; }
    int32_t GetMaximum() const { return m_maximum; }

protected:
    bool CacheChildren() override;

private:
    void Redraw();

    std::wstring m_label;
    int32_t m_value;
    int32_t m_minimum;
    int32_t m_maximum;
    KepGuiStatic* m_name;
    KepGuiGauge* m_gauge;
    KepGuiStatic* m_valueText;
};
