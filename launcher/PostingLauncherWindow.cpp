/*
 * Hands the worker's progress and state to the dialog as posted messages, with a percentage in
 * wParam where there is one; OpenProgram alone acts at once, on the calling thread.
 */
#include "launcher/PostingLauncherWindow.h"

#include <shellapi.h>

void PostingLauncherWindow::SetTotalBar(int percent)
{
    PostMessageA(m_dialog, kTotalBar, static_cast<WPARAM>(percent), 0);
}

void PostingLauncherWindow::SetFileBar(int percent)
{
    PostMessageA(m_dialog, kFileBar, static_cast<WPARAM>(percent), 0);
}

void PostingLauncherWindow::InvalidateTexts()
{
    PostMessageA(m_dialog, kInvalidateTexts, 0, 0);
}

void PostingLauncherWindow::StartProgressTimer()
{
    PostMessageA(m_dialog, kStartTimer, 0, 0);
}

void PostingLauncherWindow::EnableStartButton()
{
    PostMessageA(m_dialog, kEnableStart, 0, 0);
}

// Queued behind this thread's earlier posts, so the dialog handles those first.
void PostingLauncherWindow::Close()
{
    PostMessageA(m_dialog, kWorkerDone, 0, 0);
}

// A result above 32 means the program was started; lower values are error codes.
INT_PTR PostingLauncherWindow::OpenProgram(const char* file, const char* parameters, const char* folder)
{
    return reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", file, parameters, folder, SW_SHOWNORMAL));
}
