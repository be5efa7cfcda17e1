#include "IKepFont.h"
#include "IKepState.h"
#include "KepEngine.h"
#include "KepExports.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Pixels of the back buffer's rectangle that are not black, read before Present (the front
// buffer reads back black under Wine's software renderer).
int LitPixels(IDirect3DDevice9* device, const RECT& area)
{
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)))
        return -1;
    D3DSURFACE_DESC description;
    backBuffer->GetDesc(&description);
    IDirect3DSurface9* copy = nullptr;
    int lit = -1;
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(description.Width, description.Height, description.Format, D3DPOOL_SYSTEMMEM,
                                                      &copy, nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(backBuffer, copy)))
    {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, &area, D3DLOCK_READONLY)))
        {
            lit = 0;
            for (LONG y = 0; y < area.bottom - area.top; ++y)
            {
                const DWORD* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
                for (LONG x = 0; x < area.right - area.left; ++x)
                    lit += (row[x] & 0x00FFFFFF) != 0 ? 1 : 0;
            }
            copy->UnlockRect();
        }
    }
    if (copy != nullptr)
        copy->Release();
    backBuffer->Release();
    return lit;
}
}

TEST(KepEngineSmoke, DrawsDebugTextThroughARealDevice)
{
    KepEngine::SetRenderFactory(nullptr);
    IKepEngine* engine = CreateKepEngine();
    ASSERT_NE(nullptr, engine);
    KepEngineInitParams params = {};
    params.m_width = 640;
    params.m_height = 480;
    wcscpy(params.m_title, L"Korvel smoke");
    IKepState status(IKepState::KepStatusFailure);
    ASSERT_EQ(0, engine->Create(&status, &params, true));
    EXPECT_TRUE(status == IKepState::KepStatusSuccess);
    ASSERT_NE(nullptr, params.m_window);

    IKepFont* font = nullptr;
    ASSERT_EQ(0, engine->CreateKepFont(16, 0, FW_NORMAL, 1, false, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                       DEFAULT_PITCH | FF_DONTCARE, L"Arial", &font));
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(1u, static_cast<KepEngine*>(engine)->GetFonts().size());

    const RECT textArea = { 10, 10, 210, 40 };
    const RECT emptyArea = { 300, 300, 500, 330 };
    int textPixels = 0, emptyPixels = 0;
    for (int frame = 0; frame < 3; ++frame)
    {
        engine->UpdateFrameTime();
        ASSERT_EQ(0, engine->BeginFrame());
        engine->Clear(0xFF000000);
        EXPECT_EQ(0, engine->DrawTextA(12.0f, 12.0f, 0xFFFFFFFF, "KORVEL DEBUG TEXT 0123"));
        RECT fontRect = { 10, 100, 300, 140 };
        font->DrawTextA(nullptr, "D3DX font", -1, &fontRect, DT_LEFT | DT_TOP, 0xFFFFFFFF);
        const D3DXVECTOR3 centre(0.0f, 0.0f, 10.0f);
        engine->DrawDebugSphere(&centre, 1.0f);
        textPixels = LitPixels(engine->GetDevice(), textArea);
        emptyPixels = LitPixels(engine->GetDevice(), emptyArea);
        engine->EndFrame();
        EXPECT_EQ(0, engine->Present(nullptr, nullptr));
    }
    EXPECT_GT(textPixels, 20);
    EXPECT_EQ(0, emptyPixels);

    font->Release();
    EXPECT_TRUE(static_cast<KepEngine*>(engine)->GetFonts().empty());
    engine->Release();
    EXPECT_EQ(nullptr, GetKepEngine());
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
    }
}
