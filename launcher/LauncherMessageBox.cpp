#include "LauncherMessageBox.h"

#include "AfxMessageBox.h"

int LauncherMessageBox::Show(const char* text, UINT type)
{
    return AfxMessageBox(text, type);
}
