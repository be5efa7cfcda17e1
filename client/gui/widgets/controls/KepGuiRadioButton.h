#pragma once

#include "client/gui/widgets/controls/KepGuiCheckBox.h"

// A check box of a group of which one is checked; the user never unchecks it.
class KepGuiRadioButton : public KepGuiCheckBox
{
public:
    explicit KepGuiRadioButton(KepGuiDialog* dialog);

    KepGuiRadioButton* AsRadioButton() override { return this; }
    bool HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) override;

    virtual void SetCheckedInGroup(bool checked, bool clearGroup, bool byUser);

    // The right button works like the left one (and still opens the context menu).
    void SetAnyButton(bool anyButton) { m_anyButton = anyButton; }

protected:
    void OnUserToggle() override { SetCheckedInGroup(true, true, true); }

    bool m_anyButton;
};
