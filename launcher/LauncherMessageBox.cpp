/*
 * Forwards to AfxMessageBox and returns its answer unchanged.
 */
#include "launcher/LauncherMessageBox.h"

#include "launcher/controls/AfxMessageBox.h"

int LauncherMessageBox::Show(const char* text, UINT type)
{
    return AfxMessageBox(text, type);
}
