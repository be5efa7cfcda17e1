#pragma once

#include "client/gui/widgets/controls/KepGuiStatic.h"

// A label that reports clicks: a left press and release inside, Space, or its hotkey.
class KepGuiButton : public KepGuiStatic
{
public:
    explicit KepGuiButton(KepGuiDialog* dialog);

    void Render() override;
    KepGuiButton* AsButton() override { return this; }
    bool CanHaveFocus() override { return IsVisible() && m_enabled; }
    bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) override;
    void OnHotkey() override;
    // A button takes the mouse wherever its box is, unlike a plain label.
    bool ContainsPoint(int x, int y) override { return KepGuiControl::ContainsPoint(x, y); }

protected:
    // Pressed, the mouse captured to the engine window and the focus taken.
    void Press();
};
