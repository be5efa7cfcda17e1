#pragma once

#include "client/gui/widgets/controls/KepGuiStatic.h"

// A bar drawn as wide as its value is a part of its range.
class KepGuiGauge : public KepGuiStatic
{
public:
    explicit KepGuiGauge(KepGuiDialog* dialog);

    void Render() override;
    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    KepGuiGauge* AsGauge() override { return this; }
    bool ContainsPoint(int x, int y) override { return KepGuiControl::ContainsPoint(x, y); }

    virtual int GetRange() { return m_range; }
    virtual int GetValue() { return m_value; }
    // A negative range counts as 0.
    virtual void SetRange(int range);
    virtual void SetValue(int value);

protected:
    int m_range;
    int m_value;
};
