/*
 * Runs the frame from timing to presenting and brings the device back after a loss or a display
 * switch. RunFrame measures the time, opens the frame, updates and renders the objects, then
 * closes and presents. Present only marks the device lost; the next BeginFrame waits, tests the
 * device and calls ResetDevice, which releases the engine's device objects, resets and restores
 * them. SetFullScreen uses the same release and restore around its own switch. The counters of
 * reset attempts and of time since the last purge are shared by the process and outlast single
 * frames.
 */
#include "engine/scene/KepEngine.h"

#include "engine/foundation/CTimer.h"
#include "engine/foundation/KepFpsCounter.h"
#include "engine/foundation/KepProfiler.h"
#include "engine/foundation/KepResourceManager.h"
#include "engine/include/IKepObject.h"
#include "engine/include/IKepRender.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepMessageBox.h"
#include "engine/scene/KepFont.h"
#include "engine/scene/KepGdiFont.h"
#include "engine/scene/KepGlowFilter.h"
#include "engine/scene/KepLightMgr.h"
#include "engine/scene/KepShaderMgr.h"
#include "engine/scene/collision/KepCollideMgr.h"
#include "engine/scene/meshes/KepShadowMgr.h"
#include "engine/scene/textures/KepTextureManager.h"

#include <cstdint>
#include <cstring>

namespace
{
// A long stall, such as a load, counts as at most this much: after nine samples of 16 ms, a stall
// of 5000 ms gives an average of (144 + 1024) / 10 = 116.8 ms.
const float kMaxFrameSampleMs = 1024.0f;
const float kPurgePeriodMs = 60000.0f;
// Keeps the loop from spinning at full speed while the device cannot be used.
const DWORD kLostDeviceWaitMs = 50;

// Process-wide, as the resets and purges outlive any one frame.
int g_resetAttempts = 0;
// Once set it stays set, apart from the test reset, and ResetDevice then answers at once without
// touching the device.
bool g_gaveUpResetting = false;
float g_purgeAccumulator = 0.0f;
KepFpsCounter g_fpsCounter;

// Sleep uses the Windows calling convention, which on 32-bit builds differs from that of
// SleepFunction, so it needs this wrapper.
void SystemSleep(DWORD milliseconds)
{
    Sleep(milliseconds);
}

KepEngine::SleepFunction g_sleep = &SystemSleep;
}

void KepEngine::SetSleepFunction(SleepFunction sleep)
{
    // Null selects the system sleep, so BeginFrame can call g_sleep without a test.
    g_sleep = sleep != nullptr ? sleep : &SystemSleep;
}

void KepEngine::ResetFrameStateForTests()
{
    g_resetAttempts = 0;
    g_gaveUpResetting = false;
    g_purgeAccumulator = 0.0f;
}

int KepEngine::GetResetAttemptCount()
{
    return g_resetAttempts;
}

// Returns the mean of the last samples, at most ten. With ten samples of 16 ms and a new one of
// 36, the oldest drops out and the result is (9 * 16 + 36) / 10 = 18. Without a timer the sample
// is 0.
float KepEngine::MeasureFrameTime()
{
    float elapsed = 0.0f;
    if (m_timer != nullptr)
    {
        elapsed = m_timer->GetElapsed();
        // Restarted right after the reading, so that the next sample covers exactly the time from
        // this call to the next.
        m_timer->Reset();
    }
    if (elapsed > kMaxFrameSampleMs)
        elapsed = kMaxFrameSampleMs;
    if (m_frameSampleCount <= 0)
    {
        m_frameSamples[0] = elapsed;
        m_frameSampleCount = 1;
        return elapsed;
    }
    if (m_frameSampleCount < FrameHistorySize)
    {
        m_frameSamples[m_frameSampleCount++] = elapsed;
    }
    else
    {
        // The ranges overlap, so this must be memmove; it drops the oldest sample and frees the
        // last place.
        memmove(m_frameSamples, m_frameSamples + 1, (FrameHistorySize - 1) * sizeof(float));
        m_frameSamples[FrameHistorySize - 1] = elapsed;
    }
    float sum = 0.0f;
    for (int index = 0; index < m_frameSampleCount; ++index)
        sum += m_frameSamples[index];
    return sum / m_frameSampleCount;
}

int KepEngine::UpdateFrameTime()
{
    m_frameTime = MeasureFrameTime();
    return 0;
}

float KepEngine::GetFrameTime()
{
    return m_frameTime;
}

// Call after long work outside the frame loop, so that its duration does not enter the average as
// a frame.
int KepEngine::ResetFrameTimer()
{
    memset(m_frameSamples, 0, sizeof(m_frameSamples));
    if (m_timer != nullptr)
        m_timer->Reset();
    // Kept: the empty sample counts, so the next average is (0 + t) / 2.
    m_frameSampleCount = 1;
    return 0;
}

// Returns 0 with the scene open and the default states set. A lost device costs one wait and one
// test per call, so the caller's loop keeps running until the device can be reset.
int KepEngine::BeginFrame()
{
    if (m_deviceLost)
    {
        g_sleep(kLostDeviceWaitMs);
        IDirect3DDevice9* device = m_render != nullptr ? m_render->GetDevice() : nullptr;
        if (device == nullptr)
            return 1;
        if (device->TestCooperativeLevel() == D3DERR_DEVICELOST)
            return D3DERR_DEVICELOST;
        // Also when the device reports itself usable: the engine's objects were released
        // (a failed display switch) and must be restored before anything is drawn.
        const HRESULT reset = ResetDevice();
        if (FAILED(reset))
            return reset;
        m_deviceLost = false;
    }
    if (!m_created || m_render == nullptr)
        return 1;

    KepTextureManager::GetInstance()->ResetStages();
    const bool renderToSurface = m_render->IsRenderToSurface();
    // Direct3D 9 scenes cannot nest. With render-to-surface the shadow pass therefore gets a scene
    // of its own, closed before the main one opens; otherwise it runs inside the main scene below.
    if (renderToSurface && KepShadowMgr::GetInstance()->GetMode() != 0)
    {
        IDirect3DDevice9* device = m_render->GetDevice();
        if (SUCCEEDED(device->BeginScene()))
        {
            RenderShadowPass();
            device->EndScene();
        }
    }
    const HRESULT begun = m_render->BeginScene();
    if (begun != 0)
        return begun;
    KepTextureManager::GetInstance()->ResetStages();
    if (!renderToSurface && KepShadowMgr::GetInstance()->GetMode() != 0)
        RenderShadowPass();

    // Stage 0 multiplies texture by vertex colour and alpha: a texel of 0.5 under a diffuse of 0.5
    // gives 0.25.
    m_render->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_render->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_render->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_render->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_render->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    m_render->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_render->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

    // Set anew in each frame, so a state that a drawing call left changed does not leak into the
    // next one. LESSEQUAL lets a second pass over the same geometry through at equal depth.
    m_render->SetRenderState(D3DRS_ZENABLE, TRUE);
    m_render->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    m_render->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    m_render->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    m_render->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    m_render->SetRenderState(D3DRS_LIGHTING, TRUE);
    m_render->SetRenderState(D3DRS_AMBIENT, 0);
    m_render->SetAlphaBlendMode(false);
    m_render->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    m_render->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    m_render->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_render->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    return 0;
}

void KepEngine::RenderShadowPass()
{
    m_render->BeginCustomState();
    KepShadowMgr* shadows = KepShadowMgr::GetInstance();
    if (shadows->BeginPass() == 0)
    {
        // EndPass belongs to a pass that did begin, while the custom state around it is closed in
        // either case.
        if (m_shadowCasterCallback != nullptr)
            m_shadowCasterCallback();
        shadows->EndPass();
    }
    m_render->EndCustomState();
}

void KepEngine::DrawFpsText()
{
    if (m_render->BeginCustomState() != 0)
        return;
    g_fpsCounter.Update();
    // Opaque yellow. DrawTextA opens a custom state of its own inside the one opened here.
    DrawTextA(50.0f, 30.0f, 0xFFFFFF00, g_fpsCounter.GetText());
    m_render->EndCustomState();
}

int KepEngine::EndFrame()
{
    if (m_render == nullptr)
        return 1;
    const bool renderToSurface = m_render->IsRenderToSurface();
    // With render-to-surface the text waits until the back buffer scene below, so that the glow
    // does not work on it.
    if (!renderToSurface && m_showFps)
        DrawFpsText();
    if (m_showCollision)
        KepCollideMgr::GetInstance()->DrawWorld();
    if (m_profilerOn)
        KepProfiler::GetInstance()->Draw();
    const HRESULT result = m_render->EndScene();

    if (renderToSurface && m_render->BeginBackBufferScene() == 0)
    {
        if (KepGlowFilter::GetInstance()->IsActive())
            KepGlowFilter::GetInstance()->Render();
        if (m_postRenderCallback != nullptr)
            m_postRenderCallback();
        if (m_showFps)
            DrawFpsText();
        m_render->EndBackBufferScene();
    }

    // Adds up milliseconds: at a steady 16 ms, 3750 frames make exactly 60000, and the purge comes
    // with frame 3751.
    g_purgeAccumulator += m_frameTime;
    if (g_purgeAccumulator > kPurgePeriodMs)
    {
        g_purgeAccumulator = 0.0f;
        if (KepResourceManager::GetInstance() != nullptr)
            KepResourceManager::GetInstance()->PurgeUnused();
    }
    return result;
}

int KepEngine::Clear(D3DCOLOR colour)
{
    return m_render != nullptr ? m_render->Clear(colour) : E_FAIL;
}

HRESULT KepEngine::Present(const RECT* destRect, HWND overrideWindow)
{
    // Answers 0, as the loss is already known and BeginFrame deals with it.
    if (m_deviceLost)
        return 0;
    if (m_render == nullptr)
        return E_FAIL;
    const HRESULT result = m_render->Present(destRect, overrideWindow);
    if (result == D3DERR_DEVICELOST || result == D3DERR_DRIVERINTERNALERROR)
        m_deviceLost = true;
    if (result != 0)
        m_render->ReportError(result, "Present");
    return result;
}

// Returns 0 even when BeginFrame opened no scene, so a lost device does not end the caller's loop.
int KepEngine::RunFrame()
{
    UpdateFrameTime();
    if (BeginFrame() != 0)
        return 0;
    Clear(0xFF0000FF);
    // Objects take seconds: a frame of 16 ms passes 0.016.
    const float seconds = m_frameTime * 0.001f;
    // A copy: an object may release itself (and leave the list) while it updates.
    const std::vector<IKepObject*> objects = m_objects;
    for (IKepObject* object : objects)
    {
        object->Update(seconds);
        object->Render();
    }
    EndFrame();
    Present(nullptr, nullptr);
    return 0;
}

HRESULT KepEngine::ResetDevice()
{
    if (g_gaveUpResetting)
        return D3DERR_DEVICELOST;
    // The first 512 attempts go through to the renderer and the 513th gives up. At 50 ms of
    // waiting per frame that is at least 25.6 seconds of failed resets.
    ++g_resetAttempts;
    if (g_resetAttempts > MaxResetAttempts)
    {
        // Shown once: the loop ends on the posted quit, not on a box every frame.
        g_gaveUpResetting = true;
        SetFullScreen(false);
        KepMessageBoxA(m_params.m_window, "Dx9 not support H/W", "Check your video", MB_OK);
        PostQuitMessage(0);
        return D3DERR_DEVICELOST;
    }
    // Direct3D 9 refuses a reset while default-pool resources exist, so the release has to come
    // first. On a repeated attempt it finds the work done and returns.
    OnDeviceLost();
    const HRESULT result = m_render->Reset();
    if (SUCCEEDED(result))
    {
        // Only failures in a row count: a long session may lose the device any number of times.
        g_resetAttempts = 0;
        OnDeviceReset();
        SetForegroundWindow(m_params.m_window);
        SetFocus(m_params.m_window);
    }
    return result;
}

void KepEngine::OnDeviceLost()
{
    if (m_deviceObjectsReleased)
        return;
    m_deviceObjectsReleased = true;
    // The client lets go of its own device objects first.
    if (m_deviceLostCallback != nullptr)
        m_deviceLostCallback();
    KepLightMgr::GetInstance()->Clear();
    KepShaderMgr::GetInstance()->ReleaseAll();
    KepGlowFilter::GetInstance()->OnLostDevice();
    DestroyDebugFont();
    m_render->OnLostDevice();
    OnTexturesLost();
    for (KepFont* font : m_fonts)
        font->OnLostDevice();
}

void KepEngine::OnDeviceReset()
{
    // The shaders must exist again before SetShaderForKind selects one below.
    KepShaderMgr::GetInstance()->CreateShaders(m_render);
    KepGlowFilter::GetInstance()->OnResetDevice(m_render);
    CreateDebugFont();
    m_render->OnResetDevice();
    OnTexturesReset();
    for (KepFont* font : m_fonts)
        font->OnResetDevice();
    m_render->InitDeviceStates();
    KepLightMgr::GetInstance()->InitDefaultLights(m_render);
    if (!m_render->IsFixedFunctionOnly())
        KepShaderMgr::GetInstance()->SetShaderForKind(0, nullptr);
    const float cameraW[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    m_render->SetVertexShaderConstantF(4, cameraW, 1);
    // SetTransform writes m_view and m_projection itself, so it gets copies. The calls also send
    // the matrix and camera constants again, which the reset discarded.
    const D3DXMATRIX view = m_view;
    const D3DXMATRIX projection = m_projection;
    SetTransform(D3DTS_VIEW, &view);
    SetTransform(D3DTS_PROJECTION, &projection);
    // Cleared before the callback, so that a loss noticed inside it releases the restored objects
    // again.
    m_deviceObjectsReleased = false;
    // The client restores its objects last, over a complete engine.
    if (m_deviceResetCallback != nullptr)
        m_deviceResetCallback();
}

int KepEngine::SetFullScreen(bool fullScreen)
{
    if (m_externalWindow || m_render == nullptr)
        return 1;
    if (fullScreen == m_params.m_fullScreen)
        return 0;
    OnDeviceLost();
    KepEngineInitParams requested = m_params;
    requested.m_fullScreen = fullScreen;
    if (ApplyDisplayMode(&requested) != 0)
    {
        // The objects are released: the next frame must reset before anything is drawn.
        m_deviceLost = true;
        return 1;
    }
    OnDeviceReset();
    return 0;
}

int KepEngine::ApplyDisplayMode(const KepEngineInitParams* params)
{
    // The first seven words: size, colour bits, the unread value and the full-screen flag block.
    memcpy(&m_params, params, 7 * sizeof(uint32_t));
    // Set before the device reset. The new style carries no WS_VISIBLE, so the window can count as
    // hidden afterwards, which the visibility test at the end makes good.
    SetWindowLongA(m_params.m_window, GWL_STYLE,
                   static_cast<LONG>(m_params.m_fullScreen ? WS_POPUP : WS_POPUP | WS_CAPTION));
    // Reads the new mode from m_params, which is why the values are copied in first.
    if (m_render->ResetDevice(&m_params) != 0)
        return 1;
    RECT rect;
    GetWindowRectFor(m_params.m_width, m_params.m_height, &rect);
    SetWindowPos(m_params.m_window, HWND_NOTOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 0);
    if (!IsWindowVisible(m_params.m_window))
        ShowWindow(m_params.m_window, SW_SHOW);
    return 0;
}

int KepEngine::SetDeviceLostCallback(KepEngineCallback callback)
{
    // One callback at a time: a new one replaces the last, and null turns the notice off, as the
    // call sites test for it. The setters below work alike.
    m_deviceLostCallback = callback;
    return 0;
}

int KepEngine::SetDeviceResetCallback(KepEngineCallback callback)
{
    m_deviceResetCallback = callback;
    return 0;
}

int KepEngine::SetPostRenderCallback(KepEngineCallback callback)
{
    m_postRenderCallback = callback;
    return 0;
}

int KepEngine::SetShadowCasterCallback(KepEngineCallback callback)
{
    m_shadowCasterCallback = callback;
    return 0;
}

void KepEngine::ShowFps(bool show)
{
    m_showFps = show;
}

void KepEngine::EnableProfiler(bool enable)
{
    m_profilerOn = enable;
    // The flag gates this engine's own calls, and the profiler is told separately; both have to
    // change together.
    KepProfiler::GetInstance()->Enable(enable);
}

int KepEngine::ShowCollisionMesh(bool show)
{
    m_showCollision = show;
    return 0;
}
