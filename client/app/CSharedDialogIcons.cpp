#include "client/app/CSharedDialogIcons.h"

#include "client/gui/widgets/dialog/KepGuiDialog.h"

int CSharedDialogIcons::AddTexture(const char* file)
{
    return m_dialog != nullptr ? m_dialog->AddTexture(file, false) : -1;
}

bool CSharedDialogIcons::AddImage(const char* name, int slot, int x, int y, int width, int height)
{
    if (m_dialog == nullptr)
        return false;
    // The dialog takes the cell as x, y, width, height in a RECT's four fields.
    const RECT cell = { x, y, width, height };
    return m_dialog->AddImage(name, slot, &cell, nullptr);
}
