// The renderer on the real Direct3D 9 of the test machine (Wine's, in Xvfb): one device, one
// cleared frame, and its screenshot read back from the PNG file beside what the display shows.
#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepExports.h"
#include "render/KepRender.h"
#include "tests/support/platform/ScreenCapture.h"
#include "tests/support/platform/SurfacePixels.h"
#include "tests/support/platform/TestWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{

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

}

// A 1024x768 windowed device on a real window, rebuilt the way the engine does before its first
// frame, that has presented two frames of one colour.
class KepRenderDeviceSmoke : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_window.Handle());
        m_render = CreateKepRender();
        ASSERT_NE(nullptr, m_render);
        KepEngineInitParams params = {};
        params.m_width = 1024;
        params.m_height = 768;
        params.m_fullScreen = false;
        params.m_window = m_window.Handle();
        ASSERT_EQ(0, m_render->CreateDevice(&params, false));
        ASSERT_TRUE(m_render->IsCreated());
        ASSERT_EQ(D3D_OK, m_render->GetBackBufferSurface()->GetDesc(&m_backBuffer));

        m_render->OnLostDevice();
        ASSERT_EQ(D3D_OK, m_render->Reset());
        m_render->OnResetDevice();
        m_render->InitDeviceStates();
        for (int frame = 0; frame < 2; ++frame)
        {
            ASSERT_EQ(D3D_OK, m_render->BeginScene());
            ASSERT_EQ(D3D_OK, m_render->Clear(ClearColour()));
            ASSERT_EQ(D3D_OK, m_render->EndScene());
            ASSERT_EQ(D3D_OK, m_render->Present(nullptr, nullptr));
        }
    }

    void TearDown() override
    {
        if (m_render != nullptr)
            m_render->Release();
    }

    D3DCOLOR ClearColour() const { return D3DCOLOR_XRGB(m_colour.red, m_colour.green, m_colour.blue); }

    // A copy of the surface in system memory, read whole.
    std::vector<D3DCOLOR> ReadCopy(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                   HRESULT (*fill)(IDirect3DDevice9*, IDirect3DSurface9*, void*), void* context)
    {
        IDirect3DSurface9* copy = nullptr;
        IDirect3DDevice9* device = m_render->GetDevice();
        if (FAILED(device->CreateOffscreenPlainSurface(width, height, format, pool, &copy, nullptr)))
            return {};
        std::vector<D3DCOLOR> pixels;
        if (SUCCEEDED(fill(device, copy, context)))
            pixels = ReadSurface(copy);
        copy->Release();
        return pixels;
    }

    TestWindow m_window = TestWindow::WithClientArea(WS_POPUP | WS_CAPTION, 1024, 768);
    IKepRender* m_render = nullptr;
    D3DSURFACE_DESC m_backBuffer = {};
    const Colour m_colour = { 0x20, 0x80, 0xC0 };
};

TEST_F(KepRenderDeviceSmoke, ClearsTheBackBufferOfAWindowedDevice)
{
    EXPECT_EQ(1024u, m_backBuffer.Width);
    EXPECT_EQ(768u, m_backBuffer.Height);
    ASSERT_EQ(D3D_OK, m_render->Clear(ClearColour()));
    IDirect3DSurface9* backBuffer = m_render->GetBackBufferSurface();
    const std::vector<D3DCOLOR> frame = ReadCopy(
        1024, 768, m_backBuffer.Format, D3DPOOL_SYSTEMMEM,
        [](IDirect3DDevice9* device, IDirect3DSurface9* copy, void* source)
        { return device->GetRenderTargetData(static_cast<IDirect3DSurface9*>(source), copy); },
        backBuffer);
    ASSERT_EQ(1024u * 768u, frame.size());
    EXPECT_TRUE(Near(frame[0], m_colour)) << std::hex << frame[0];
    EXPECT_TRUE(Near(frame[384 * 1024 + 512], m_colour)) << std::hex << frame[384 * 1024 + 512];
}

TEST_F(KepRenderDeviceSmoke, SavesWhatTheDisplayShowsOfTheWindowAsPng)
{
    // What the display shows of the window, read back from the X server as the picture tests do,
    // is what the file must hold. Frames are presented until the cleared colour has reached the
    // display, for a bounded number of tries.
    const POINT probes[] = { { 0, 0 }, { 512, 384 }, { 1023, 767 }, { 100, 700 } };
    ScreenCapture screen;
    bool shown = false;
    for (int attempt = 0; attempt < 20 && !shown; ++attempt)
    {
        ASSERT_EQ(D3D_OK, m_render->BeginScene());
        ASSERT_EQ(D3D_OK, m_render->Clear(ClearColour()));
        ASSERT_EQ(D3D_OK, m_render->EndScene());
        ASSERT_EQ(D3D_OK, m_render->Present(nullptr, nullptr));
        shown = screen.CaptureClientArea(m_window.Handle()) && screen.IsNear(512, 384, ClearColour() & 0xFFFFFF, 8);
    }
    ASSERT_TRUE(shown) << "the display never showed the cleared colour: " << std::hex << screen.Pixel(512, 384);

    const char* path = "render_smoke.png";
    DeleteFileA(path);
    ASSERT_EQ(D3D_OK, m_render->SaveScreenshot(path));
    D3DXIMAGE_INFO info;
    ASSERT_EQ(D3D_OK, D3DXGetImageInfoFromFileA(path, &info));
    EXPECT_EQ(D3DXIFF_PNG, info.ImageFileFormat);
    EXPECT_EQ(1024u, info.Width);
    EXPECT_EQ(768u, info.Height);
    const std::vector<D3DCOLOR> shot = ReadCopy(
        info.Width, info.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
        [](IDirect3DDevice9*, IDirect3DSurface9* copy, void* file)
        {
            return D3DXLoadSurfaceFromFileA(copy, nullptr, nullptr, static_cast<const char*>(file), nullptr,
                                            D3DX_FILTER_NONE, 0, nullptr);
        },
        const_cast<char*>(path));
    DeleteFileA(path);
    ASSERT_EQ(size_t(info.Width) * info.Height, shot.size());

    // Only the part of the window that lies on the display can be compared.
    POINT origin = { 0, 0 };
    ClientToScreen(m_window.Handle(), &origin);
    int compared = 0;
    for (const POINT& probe : probes)
    {
        if (origin.x + probe.x >= GetSystemMetrics(SM_CXSCREEN) || origin.y + probe.y >= GetSystemMetrics(SM_CYSCREEN))
            continue;
        const uint32_t onScreen = screen.Pixel(probe.x, probe.y);
        const D3DCOLOR inFile = shot[probe.y * info.Width + probe.x];
        EXPECT_EQ(onScreen, inFile & 0xFFFFFF) << probe.x << "," << probe.y;
        EXPECT_TRUE(Near(inFile, m_colour)) << probe.x << "," << probe.y << " is " << std::hex << inFile;
        ++compared;
    }
    EXPECT_GE(compared, 2);
}
