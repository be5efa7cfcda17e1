#pragma once

#include "client/gui/widgets/controls/KepGuiControl.h"

// A horizontal track with a button that picks an integer between a minimum and a maximum.
class KepGuiSlider : public KepGuiControl
{
public:
    explicit KepGuiSlider(KepGuiDialog* dialog);

    void Render() override;
    void UpdateRects() override;
    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    KepGuiSlider* AsSlider() override { return this; }
    bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) override;
    bool CanHaveFocus() override { return IsVisible() && m_enabled; }
    bool ContainsPoint(int x, int y) override;

    void SetValue(int value, bool byUser);
    void SetRange(int minimum, int maximum);
    // The value a click at x picks; the minimum when the range or the box is empty.
    int ValueFromPosition(int x) const;

    int GetValue() const { return m_value; }
    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }
    const RECT& GetButtonRect() const { return m_button; }

protected:
    int m_value;
    int m_minimum;
    int m_maximum;
    RECT m_button;
};
