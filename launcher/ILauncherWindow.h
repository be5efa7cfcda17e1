#pragma once

#include <windows.h>

// What the patch steps show and start: the launcher window's bars, texts, timer and buttons,
// and the shell that opens the client.
class ILauncherWindow
{
public:
    virtual ~ILauncherWindow() {}
    virtual void SetTotalBar(int percent) = 0;
    virtual void SetFileBar(int percent) = 0;
    virtual void InvalidateTexts() = 0;
    // Timer 1, 1000 ms: the remaining-time estimate.
    virtual void StartProgressTimer() = 0;
    virtual void EnableStartButton() = 0;
    // Asks the window to close; called by the worker when the run has stopped. It never waits
    // for the window, whose thread may be waiting for the worker.
    virtual void Close() = 0;
    // ShellExecuteA's "open" of file; its result (above 32 on success).
    virtual INT_PTR OpenProgram(const char* file, const char* parameters, const char* folder) = 0;
};
