#include "LauncherMessageBox.h"

#include "KepMessageBox.h"

int LauncherMessageBox::Show(const char* text, UINT type)
{
    return KepMessageBoxA(nullptr, text, "Korvel Launcher", type);
}
