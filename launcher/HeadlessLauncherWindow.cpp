/*
 * Opens programs through ShellExecuteA with no owner window and returns its result for the caller
 * to judge.
 */
#include "launcher/HeadlessLauncherWindow.h"

#include <shellapi.h>

INT_PTR HeadlessLauncherWindow::OpenProgram(const char* file, const char* parameters, const char* folder)
{
    return reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", file, parameters, folder, SW_SHOWNORMAL));
}
