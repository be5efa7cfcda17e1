#pragma once

#include "IIconImageRegistry.h"

class KepGuiDialog;

// The item icons' registry on a GUI dialog: start-up hands the shared dialog (Gui_Common.xml) to
// the item tables through it, so every layout finds the icons by name.
class CSharedDialogIcons : public IIconImageRegistry
{
public:
    explicit CSharedDialogIcons(KepGuiDialog* dialog) : m_dialog(dialog) {}

    int AddTexture(const char* file) override;
    bool AddImage(const char* name, int slot, int x, int y, int width, int height) override;

private:
    KepGuiDialog* m_dialog;
};
