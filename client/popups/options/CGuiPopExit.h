#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

// The exit menu of the main screens: back to character selection, quit or cancel.
class CGuiPopExit : public CGuiDialogWindow
{
public:
    static const int NotifyCharSelect = 62;
    static const int NotifyQuit = 7;

    ~CGuiPopExit() override { Destroy(); }

    void CreateInParent(CGuiWindow* parent) override;
    void OnCommand(int id) override;
};
