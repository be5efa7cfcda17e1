// The renderer on the real Direct3D 9 of the test machine (Wine's, in Xvfb): one device, one
// cleared frame and its screenshot read back from the PNG file.
#include "KepEngineInitParams.h"
#include "KepExports.h"
#include "KepRender.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{

class SmokeWindow
{
public:
    SmokeWindow(int clientWidth, int clientHeight)
    {
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KorvelRenderSmoke";
        RegisterClassExA(&windowClass);
        RECT frame = { 0, 0, clientWidth, clientHeight };
        AdjustWindowRect(&frame, WS_POPUP | WS_CAPTION, FALSE);
        m_window = CreateWindowExA(0, "KorvelRenderSmoke", "render smoke", WS_POPUP | WS_CAPTION, 0, 0,
                                   frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, windowClass.hInstance, nullptr);
        if (m_window != nullptr)
            ShowWindow(m_window, SW_SHOW);
    }
    ~SmokeWindow()
    {
        if (m_window != nullptr)
            DestroyWindow(m_window);
    }
    HWND Handle() const { return m_window; }

private:
    HWND m_window;
};

struct Colour
{
    int red;
    int green;
    int blue;
};

// Allows for back buffers of fewer bits a channel.
bool Near(D3DCOLOR pixel, const Colour& expected)
{
    const int red = (pixel >> 16) & 0xFF;
    const int green = (pixel >> 8) & 0xFF;
    const int blue = pixel & 0xFF;
    return abs(red - expected.red) <= 8 && abs(green - expected.green) <= 8 && abs(blue - expected.blue) <= 8;
}

// A whole surface of four bytes a pixel, row after row.
std::vector<D3DCOLOR> ReadSurface(IDirect3DSurface9* surface)
{
    D3DSURFACE_DESC description;
    surface->GetDesc(&description);
    std::vector<D3DCOLOR> pixels;
    D3DLOCKED_RECT locked;
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return pixels;
    for (UINT y = 0; y < description.Height; ++y)
    {
        const D3DCOLOR* row = reinterpret_cast<const D3DCOLOR*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
        pixels.insert(pixels.end(), row, row + description.Width);
    }
    surface->UnlockRect();
    return pixels;
}

}

TEST(KepRenderDeviceSmoke, ClearsAWindowedDeviceAndSavesItAsPng)
{
    SmokeWindow window(1024, 768);
    ASSERT_NE(nullptr, window.Handle());

    IKepRender* render = CreateKepRender();
    ASSERT_NE(nullptr, render);
    KepEngineInitParams params = {};
    params.m_width = 1024;
    params.m_height = 768;
    params.m_fullScreen = false;
    params.m_window = window.Handle();
    ASSERT_EQ(0, render->CreateDevice(&params, false));
    EXPECT_TRUE(render->IsCreated());
    IDirect3DDevice9* device = render->GetDevice();

    D3DSURFACE_DESC backBuffer;
    ASSERT_EQ(D3D_OK, render->GetBackBufferSurface()->GetDesc(&backBuffer));
    EXPECT_EQ(1024u, backBuffer.Width);
    EXPECT_EQ(768u, backBuffer.Height);

    // The engine rebuilds its device objects before the first frame the same way.
    render->OnLostDevice();
    ASSERT_EQ(D3D_OK, render->Reset());
    render->OnResetDevice();
    render->InitDeviceStates();

    const Colour colour = { 0x20, 0x80, 0xC0 };
    for (int frame = 0; frame < 2; ++frame)
    {
        ASSERT_EQ(D3D_OK, render->BeginScene());
        ASSERT_EQ(D3D_OK, render->Clear(D3DCOLOR_XRGB(colour.red, colour.green, colour.blue)));
        ASSERT_EQ(D3D_OK, render->EndScene());
        ASSERT_EQ(D3D_OK, render->Present(nullptr, nullptr));
    }

    // The frame itself, read back from the device.
    ASSERT_EQ(D3D_OK, render->Clear(D3DCOLOR_XRGB(colour.red, colour.green, colour.blue)));
    IDirect3DSurface9* frameCopy = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateOffscreenPlainSurface(1024, 768, backBuffer.Format, D3DPOOL_SYSTEMMEM, &frameCopy, nullptr));
    ASSERT_EQ(D3D_OK, device->GetRenderTargetData(render->GetBackBufferSurface(), frameCopy));
    const std::vector<D3DCOLOR> frame = ReadSurface(frameCopy);
    frameCopy->Release();
    ASSERT_EQ(1024u * 768u, frame.size());
    EXPECT_TRUE(Near(frame[0], colour)) << std::hex << frame[0];
    EXPECT_TRUE(Near(frame[384 * 1024 + 512], colour)) << std::hex << frame[384 * 1024 + 512];

    const char* path = "render_smoke.png";
    DeleteFileA(path);
    ASSERT_EQ(D3D_OK, render->SaveScreenshot(path));

    D3DXIMAGE_INFO info;
    ASSERT_EQ(D3D_OK, D3DXGetImageInfoFromFileA(path, &info));
    EXPECT_EQ(D3DXIFF_PNG, info.ImageFileFormat);
    EXPECT_EQ(1024u, info.Width);
    EXPECT_EQ(768u, info.Height);

    IDirect3DSurface9* saved = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateOffscreenPlainSurface(info.Width, info.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &saved, nullptr));
    ASSERT_EQ(D3D_OK, D3DXLoadSurfaceFromFileA(saved, nullptr, nullptr, path, nullptr, D3DX_FILTER_NONE, 0, nullptr));
    const std::vector<D3DCOLOR> shot = ReadSurface(saved);
    saved->Release();
    DeleteFileA(path);

    // The file holds the window's part of the front buffer. (Wine's front-buffer read on a
    // virtual X server may come back black, so the file is compared with the front buffer.)
    D3DDISPLAYMODE desktop;
    ASSERT_EQ(D3D_OK, render->GetDirect3D()->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop));
    IDirect3DSurface9* front = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateOffscreenPlainSurface(desktop.Width, desktop.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &front, nullptr));
    ASSERT_EQ(D3D_OK, device->GetFrontBufferData(0, front));
    const std::vector<D3DCOLOR> frontPixels = ReadSurface(front);
    front->Release();
    POINT origin = { 0, 0 };
    ClientToScreen(window.Handle(), &origin);
    const POINT probes[] = { { 0, 0 }, { 512, 384 }, { 1023, 767 }, { 100, 700 } };
    for (const POINT& probe : probes)
    {
        const LONG frontX = origin.x + probe.x;
        const LONG frontY = origin.y + probe.y;
        if (frontX >= static_cast<LONG>(desktop.Width) || frontY >= static_cast<LONG>(desktop.Height))
            continue;
        const D3DCOLOR inFile = shot[probe.y * info.Width + probe.x];
        const D3DCOLOR onScreen = frontPixels[frontY * desktop.Width + frontX];
        EXPECT_EQ(onScreen & 0xFFFFFF, inFile & 0xFFFFFF) << probe.x << "," << probe.y;
        if ((onScreen & 0xFFFFFF) != 0)
        {
            EXPECT_TRUE(Near(inFile, colour)) << probe.x << "," << probe.y << " is " << std::hex << inFile;
        }
    }

    render->Release();
}
