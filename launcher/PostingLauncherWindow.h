#pragma once

#include "launcher/ILauncherWindow.h"

// The window seam of the real launcher: the worker's calls become messages posted to the
// dialog, handled on its thread; it never waits for the dialog.
class PostingLauncherWindow : public ILauncherWindow
{
public:
    enum Message
    {
        kTotalBar = WM_APP + 1,
        kFileBar,
        kInvalidateTexts,
        kStartTimer,
        kEnableStart,
        kWorkerDone
    };

    explicit PostingLauncherWindow(HWND dialog) : m_dialog(dialog) {}

    void SetTotalBar(int percent) override;
    void SetFileBar(int percent) override;
    void InvalidateTexts() override;
    void StartProgressTimer() override;
    void EnableStartButton() override;
    void Close() override;
    INT_PTR OpenProgram(const char* file, const char* parameters, const char* folder) override;

private:
    HWND m_dialog;
};
