// The renderer on the real Direct3D 9 of the test machine (Wine's, in Xvfb): one device, one
// cleared frame and its screenshot read back from the PNG file.
#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepExports.h"
#include "render/KepRender.h"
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
    const Colour m_colour = {0x20, 0x80, 0xC0};
};

TEST_F(KepRenderDeviceSmoke, ClearsTheBackBufferOfAWindowedDevice)
{
    EXPECT_EQ(1024u, m_backBuffer.Width);
    EXPECT_EQ(768u, m_backBuffer.Height);
    ASSERT_EQ(D3D_OK, m_render->Clear(ClearColour()));
    IDirect3DSurface9* backBuffer = m_render->GetBackBufferSurface();
    const std::vector<D3DCOLOR> frame = ReadCopy(
        1024, 768, m_backBuffer.Format, D3DPOOL_SYSTEMMEM,
        [](IDirect3DDevice9* device, IDirect3DSurface9* copy, void* source) {
            return device->GetRenderTargetData(static_cast<IDirect3DSurface9*>(source), copy);
        },
        backBuffer);
    ASSERT_EQ(1024u * 768u, frame.size());
    EXPECT_TRUE(Near(frame[0], m_colour)) << std::hex << frame[0];
    EXPECT_TRUE(Near(frame[384 * 1024 + 512], m_colour)) << std::hex << frame[384 * 1024 + 512];
}

TEST_F(KepRenderDeviceSmoke, SavesTheWindowsPartOfTheFrontBufferAsPng)
{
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
        [](IDirect3DDevice9*, IDirect3DSurface9* copy, void* file) {
            return D3DXLoadSurfaceFromFileA(copy, nullptr, nullptr, static_cast<const char*>(file), nullptr,
                                            D3DX_FILTER_NONE, 0, nullptr);
        },
        const_cast<char*>(path));
    DeleteFileA(path);
    ASSERT_EQ(size_t(info.Width) * info.Height, shot.size());

    D3DDISPLAYMODE desktop;
    ASSERT_EQ(D3D_OK, m_render->GetDirect3D()->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop));
    const std::vector<D3DCOLOR> front = ReadCopy(
        desktop.Width, desktop.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
        [](IDirect3DDevice9* device, IDirect3DSurface9* copy, void*) { return device->GetFrontBufferData(0, copy); },
        nullptr);
    ASSERT_EQ(size_t(desktop.Width) * desktop.Height, front.size());

    POINT origin = {0, 0};
    ClientToScreen(m_window.Handle(), &origin);
    const POINT probes[] = {{0, 0}, {512, 384}, {1023, 767}, {100, 700}};
    int compared = 0;
    for (const POINT& probe : probes)
    {
        const LONG frontX = origin.x + probe.x;
        const LONG frontY = origin.y + probe.y;
        if (frontX >= static_cast<LONG>(desktop.Width) || frontY >= static_cast<LONG>(desktop.Height))
            continue;
        const D3DCOLOR onScreen = front[frontY * desktop.Width + frontX] & 0xFFFFFF;
        if (onScreen == 0)
            continue;
        const D3DCOLOR inFile = shot[probe.y * info.Width + probe.x];
        EXPECT_EQ(onScreen, inFile & 0xFFFFFF) << probe.x << "," << probe.y;
        EXPECT_TRUE(Near(inFile, m_colour)) << probe.x << "," << probe.y << " is " << std::hex << inFile;
        ++compared;
    }
    // Wine with software OpenGL on a virtual X server reads the front buffer black.
    if (compared == 0)
        GTEST_SKIP() << "the front buffer reads black here: the file's colours were not checked";
}
