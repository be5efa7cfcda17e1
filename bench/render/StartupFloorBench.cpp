// What any Direct3D program pays before its first picture on this machine: the process start up to
// main, a 1024x768 window and the renderer's windowed device, and a first clear + present. The road
// bench starts it beside the client and puts its marks next to the client's start-up steps; it
// writes them as "startup-ms <performance counter in ms> <step>", as the client does.
//   tools/wine-run build/x86_64/bin/StartupFloorBench.exe
#include "engine/include/IKepRender.h"
#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepExports.h"
#include "tests/support/platform/TestWindow.h"

#include <cstdio>

namespace
{

void Mark(const char* step)
{
    LARGE_INTEGER now;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    std::printf("startup-ms %.3f %s\n", double(now.QuadPart) * 1000.0 / double(frequency.QuadPart), step);
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}

int main()
{
    Mark("entered");
    TestWindow testWindow = TestWindow::WithClientArea(WS_POPUP | WS_CAPTION, 1024, 768);
    PumpMessages();
    Mark("window");
    IKepRender* render = CreateKepRender();
    KepEngineInitParams params = {};
    params.m_width = 1024;
    params.m_height = 768;
    params.m_window = testWindow.Handle();
    if (testWindow.Handle() == nullptr || render == nullptr || render->CreateDevice(&params, false) != 0)
    {
        std::fprintf(stderr, "no window or no device\n");
        if (render != nullptr)
            render->Release();
        return 1;
    }
    Mark("device");
    if (SUCCEEDED(render->BeginScene()))
    {
        render->Clear(D3DCOLOR_XRGB(0, 0, 0));
        render->EndScene();
    }
    render->Present(nullptr, nullptr);
    Mark("first present");
    std::fflush(stdout);
    render->Release();
    return 0;
}
