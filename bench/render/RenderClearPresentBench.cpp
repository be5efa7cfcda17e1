// The floor under every engine frame: a 1024x768 windowed device that only clears and presents.
#include "engine/include/IKepRender.h"
#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepExports.h"
#include "tests/support/platform/TestWindow.h"

#include <cstdio>
#include <cstdlib>

namespace
{

// Empties the window's queue without waiting: PeekMessageA returns at once when nothing is
// pending, so an idle queue costs the frame one call.
void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// A frame counts as good only when both BeginScene and Present succeed. A failed BeginScene
// returns early, with no Clear, EndScene or Present for that frame.
bool RunFrame(IKepRender* render, D3DCOLOR colour)
{
    PumpMessages();
    if (FAILED(render->BeginScene()))
        return false;
    render->Clear(colour);
    render->EndScene();
    return SUCCEEDED(render->Present(nullptr, nullptr));
}

}

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? atof(argv[1]) : 5.0;
    TestWindow testWindow = TestWindow::WithClientArea(WS_POPUP | WS_CAPTION, 1024, 768);
    HWND window = testWindow.Handle();
    IKepRender* render = CreateKepRender();
    if (window == nullptr || render == nullptr)
    {
        fprintf(stderr, "no window or no Direct3D 9\n");
        return 1;
    }
    KepEngineInitParams params = {};
    params.m_width = 1024;
    params.m_height = 768;
    params.m_window = window;
    if (render->CreateDevice(&params, false) != 0)
    {
        fprintf(stderr, "no device\n");
        render->Release();
        return 1;
    }
    D3DSURFACE_DESC backBuffer = {};
    // The report takes its size and format from the surface the device really made, not from the
    // numbers requested above.
    render->GetBackBufferSurface()->GetDesc(&backBuffer);

    // Thirty untimed frames let first-use costs pass before the clock starts. Blue climbs from 0
    // to 29 * 8 = 232, so it stays within one byte.
    for (int frame = 0; frame < 30; ++frame)
        RunFrame(render, D3DCOLOR_XRGB(0, 0, frame * 8));

    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    LARGE_INTEGER now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    long frames = 0;
    double elapsed = 0.0;
    do
    {
        // The mask keeps red within a byte: frame 255 gives 255 and frame 256 starts again at 0. A
        // failed frame ends the loop before it is counted.
        if (!RunFrame(render, D3DCOLOR_XRGB(frames & 0xFF, 0x80, 0x40)))
        {
            fprintf(stderr, "frame %ld failed\n", frames);
            break;
        }
        ++frames;
        QueryPerformanceCounter(&now);
        elapsed = static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    } while (elapsed < seconds);

    printf("clear+present %ux%u (format %d): %ld frames in %.2f s = %.1f fps (%.3f ms a frame)\n", backBuffer.Width,
           backBuffer.Height, static_cast<int>(backBuffer.Format), frames, elapsed, frames / elapsed,
           1000.0 * elapsed / frames);
    render->Release();
    return 0;
}
