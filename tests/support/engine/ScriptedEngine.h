#pragma once

#include "engine/include/IKepState.h"
#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepExports.h"
#include "engine/scene/KepEngine.h"
#include "engine/scene/KepLightMgr.h"
#include "engine/scene/KepShaderMgr.h"
#include "render/KepRender.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/files/DataFixtures.h"
#include "tests/support/platform/ScriptedDirect3D.h"
#include "tests/support/platform/ScriptedRender.h"

#include <vector>

// The engine over the real renderer over the scripted Direct3D doubles, with a manual clock, a
// recorded lost-device wait and the sample tree's shader programs. One at a time: the engine is
// one per process.
class ScriptedEngine
{
public:
    ScriptedEngine() : m_clockScope(&clock)
    {
        direct3d.adapters.push_back(ScriptedDirect3D::Adapter({
            ScriptedDirect3D::Mode(800, 600, D3DFMT_X8R8G8B8),
            ScriptedDirect3D::Mode(1024, 768, D3DFMT_X8R8G8B8),
        }));
        params.m_width = 1024;
        params.m_height = 768;
        s_current = this;
        KepEngine::SetRenderFactory(&MakeRender);
        KepEngine::SetSleepFunction(&RecordSleep);
        KepEngine::ResetFrameStateForTests();
        KepLightMgr::GetInstance()->Clear();
        KepShaderMgr::SetProgramFolder(ShaderProgramsPath().c_str());
        s_sleeps.clear();
    }

    ~ScriptedEngine()
    {
        if (GetKepEngine() != nullptr)
            GetKepEngine()->Release();
        KepEngine::SetRenderFactory(nullptr);
        KepEngine::SetSleepFunction(nullptr);
        KepEngine::ResetFrameStateForTests();
        KepShaderMgr::SetProgramFolder(nullptr);
        if (m_callerWindow != nullptr)
            DestroyWindow(m_callerWindow);
        // The window's close posts a quit; later tests must not see it.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
        }
        s_current = nullptr;
    }

    // CreateKepEngine, then Create with the params (and the resource set-up). Unless ownWindow
    // is set, the engine draws into a plain window of the test: under Wine without a window
    // manager, destroying a captioned window waits two seconds.
    int Create()
    {
        if (!ownWindow && params.m_window == nullptr)
        {
            m_callerWindow = CreateWindowExA(0, "STATIC", "scripted", WS_POPUP, 0, 0, params.m_width, params.m_height,
                                             nullptr, nullptr, nullptr, nullptr);
            params.m_window = m_callerWindow;
        }
        engine = static_cast<KepEngine*>(CreateKepEngine());
        return engine->Create(&status, &params, true);
    }

    ScriptedDirect3DDevice& Device() { return direct3d.Device(); }
    static const std::vector<DWORD>& Sleeps() { return s_sleeps; }

    ManualClock clock;
    ScriptedDirect3D direct3d;
    KepEngineInitParams params = {};
    IKepState status;
    KepEngine* engine = nullptr;
    // Set to make the renderer factory fail.
    bool failRender = false;
    // Set to let the engine make its own window.
    bool ownWindow = false;
    // Answers of the renderer that Create makes.
    bool fixedFunctionOnly = false;
    bool renderToSurfaceSupported = false;
    // The renderer of the engine; null before Create.
    ScriptedRender* render = nullptr;

private:
    static IKepRender* MakeRender()
    {
        if (s_current == nullptr || s_current->failRender)
            return nullptr;
        ScriptedRender* render = new ScriptedRender();
        render->fixedFunctionOnly = s_current->fixedFunctionOnly;
        render->renderToSurfaceSupported = s_current->renderToSurfaceSupported;
        s_current->direct3d.AddRef();
        if (!render->InitDirect3D(&s_current->direct3d))
        {
            render->Release();
            return nullptr;
        }
        s_current->render = render;
        return render;
    }

    static void RecordSleep(DWORD milliseconds) { s_sleeps.push_back(milliseconds); }

    ScopedClock m_clockScope;
    HWND m_callerWindow = nullptr;
    static inline ScriptedEngine* s_current = nullptr;
    static inline std::vector<DWORD> s_sleeps;
};
