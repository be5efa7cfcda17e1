#pragma once

#include "launcher/ILauncherWindow.h"

// No window: bars, texts and buttons go nowhere; programs open through the shell.
class HeadlessLauncherWindow : public ILauncherWindow
{
public:
    void SetTotalBar(int) override {}
    void SetFileBar(int) override {}
    void InvalidateTexts() override {}
    void StartProgressTimer() override {}
    void EnableStartButton() override {}
    void Close() override {}
    INT_PTR OpenProgram(const char* file, const char* parameters, const char* folder) override;
};
