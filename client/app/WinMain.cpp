/*
 * Runs the client's whole life: process-wide settings first, then a check for an instance already
 * running, then the message loop, then the undo steps. Once the hotkeys and the timer period have
 * been changed, each return below puts both back and closes the mutex if one was made.
 */
#include "client/app/AccessibilityKeys.h"
#include "client/app/CClientApp.h"
#include "client/app/CrashDump.h"

#include <mmsystem.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int)
{
    if (previousInstance != nullptr)
        return 0;
    InstallCrashHandler();
    DisableAccessibilityHotkeys();
    timeBeginPeriod(1);

    wchar_t systemFolder[MAX_PATH];
    if (GetSystemDirectoryW(systemFolder, MAX_PATH) == 0)
    {
        RestoreAccessibilityHotkeys();
        timeEndPeriod(1);
        return 0;
    }

    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"Korvel");
    // The error is read before another call can overwrite it: opening an existing mutex also
    // yields a valid handle. If no window of the first instance is found, start-up carries on.
    if (GetLastError() != ERROR_SUCCESS)
    {
        HWND running = FindWindowW(L"KEP_APP", L"Korvel");
        if (running != nullptr)
        {
            ShowWindow(running, SW_SHOWNORMAL);
            SetFocus(running);
            SetForegroundWindow(running);
            SetActiveWindow(running);
            if (mutex != nullptr)
                CloseHandle(mutex);
            RestoreAccessibilityHotkeys();
            timeEndPeriod(1);
            return -1;
        }
    }

    int result = 0;
    if (g_clientApp.Create(instance, commandLine))
    {
        // Zeroed so that an empty queue leaves something other than WM_QUIT here and the loop is
        // entered.
        MSG message = {};
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        while (message.message != WM_QUIT)
        {
            if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            else
            {
                // A frame runs only when no message is waiting, so a burst of input is worked off
                // before the next one.
                g_clientApp.Frame();
            }
        }
        g_clientApp.Shutdown();
    }
    else
    {
        result = -1;
    }

    if (mutex != nullptr)
        CloseHandle(mutex);
    RestoreAccessibilityHotkeys();
    timeEndPeriod(1);
    return result;
}
