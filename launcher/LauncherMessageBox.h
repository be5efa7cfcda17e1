#pragma once

#include "launcher/ILauncherMessageBox.h"

// The boxes of the project's message-box function, titled "Korvel Launcher".
class LauncherMessageBox : public ILauncherMessageBox
{
public:
    int Show(const char* text, UINT type) override;
};
