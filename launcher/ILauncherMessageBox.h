#pragma once

#include <windows.h>

// Where the launcher's boxes go: the project's message-box function, or a test's answers.
class ILauncherMessageBox
{
public:
    virtual ~ILauncherMessageBox() {}
    // The button pressed (IDOK, IDYES, IDNO...).
    virtual int Show(const char* text, UINT type) = 0;
};
