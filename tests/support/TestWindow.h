/*
 * Registers a window class whose messages go to DefWindowProcA and opens one 320 by 240 window of
 * it, which lives as long as the object.
 */
#pragma once

#include "KepPlatform.h"

// A plain visible top-level window for tests that need a real device's focus window.
class TestWindow
{
public:
    TestWindow()
    {
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KorvelTestWindow";
        // The class stays registered after the window is gone, so a later TestWindow fails here
        // and still gets its window from the first registration.
        RegisterClassExA(&windowClass);
        m_window = CreateWindowExA(0, "KorvelTestWindow", "test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240,
                                   nullptr, nullptr, windowClass.hInstance, nullptr);
    }
    ~TestWindow()
    {
        if (m_window != nullptr)
            DestroyWindow(m_window);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return m_window; }

private:
    HWND m_window;
};
