#pragma once

#include "engine/include/KepPlatform.h"

// A window for tests that need a real one, destroyed on every path out of the test. The
// default is a plain visible captioned window, as a real device's focus window. Under Wine
// without a window manager, destroying a shown or captioned window waits two seconds, so tests
// that only need a handle take a hidden popup.
class TestWindow
{
public:
    TestWindow() : TestWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240) {}
    TestWindow(DWORD style, int x, int y, int width, int height)
    {
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KorvelTestWindow";
        RegisterClassExA(&windowClass);
        m_window = CreateWindowExA(0, "KorvelTestWindow", "test", style, x, y, width, height, nullptr, nullptr,
                                   windowClass.hInstance, nullptr);
    }
    ~TestWindow()
    {
        if (m_window != nullptr)
            DestroyWindow(m_window);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // A shown window of the style at the desktop's corner whose client area has the size.
    static TestWindow WithClientArea(DWORD style, int clientWidth, int clientHeight)
    {
        RECT frame = { 0, 0, clientWidth, clientHeight };
        AdjustWindowRect(&frame, style, FALSE);
        return TestWindow(style | WS_VISIBLE, 0, 0, frame.right - frame.left, frame.bottom - frame.top);
    }

    HWND Handle() const { return m_window; }

private:
    HWND m_window;
};
