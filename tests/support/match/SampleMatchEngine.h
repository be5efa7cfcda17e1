#pragma once

#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepState.h"
#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/camera/CFrustum.h"
#include "client/camera/KepCamera.h"

#include <cwchar>
#include <memory>
#include <string>

// The viewer's place: behind the near baseline and above it, looking over the net.
const D3DXVECTOR3 kMatchViewerEye(0.0f, 45.0f, -110.0f);
const D3DXVECTOR3 kMatchViewerAt(0.0f, 0.0f, 10.0f);
const D3DXVECTOR3 kMatchViewerUp(0.0f, 1.0f, 0.0f);

// The viewer's fixed view: from behind the near baseline and above it, looking over the net at
// the far court (the viewers' own, not the match camera's).
inline void GetMatchViewerView(TennisGameMgr* match, D3DXMATRIX* view, D3DXMATRIX* projection)
{
    const float fogFar = match->GetStage().GetInfo().m_fogFar;
    D3DXMatrixLookAtLH(view, &kMatchViewerEye, &kMatchViewerAt, &kMatchViewerUp);
    D3DXMatrixPerspectiveFovLH(projection, D3DX_PI / 3.0f, 4.0f / 3.0f, 5.0f, fogFar > 5.0f ? fogFar : 9000.0f);
}

// Where a world point lies on a width x height screen of the viewer's view.
inline POINT ProjectMatchPoint(TennisGameMgr* match, const D3DXVECTOR3& point, int width, int height)
{
    D3DXMATRIX view;
    D3DXMATRIX projection;
    GetMatchViewerView(match, &view, &projection);
    D3DXMATRIX both = view * projection;
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, &point, &both);
    POINT screen = { static_cast<LONG>((clip.x + 1.0f) * 0.5f * width),
                     static_cast<LONG>((1.0f - clip.y) * 0.5f * height) };
    return screen;
}

// A match frame as the viewer draws it, from its fixed view, through the match's own frame of
// elapsedMs, into the back buffer (not presented).
inline bool DrawMatchFrame(IKepEngine* engine, TennisGameMgr* match, float elapsedMs)
{
    D3DXMATRIX view;
    D3DXMATRIX projection;
    GetMatchViewerView(match, &view, &projection);
    engine->UpdateFrameTime();
    if (engine->BeginFrame() != 0)
        return false;
    engine->Clear(0xFF000000);
    engine->SetTransform(2, &view);
    engine->SetTransform(3, &projection);
    CFrustum::GetInstance()->Build(&view, &projection);
    // While no match camera follows a player the frame hands the free camera's view on: it looks
    // from the same place (its field of view is the match's 60 degrees).
    KepCamera* freeCamera = GetKepCamera();
    if (freeCamera->GetSelectedMode() == nullptr)
        freeCamera->SetMode(KEP_CAMERA_FREE);
    freeCamera->SetView(&kMatchViewerEye, &kMatchViewerAt, &kMatchViewerUp);
    match->Update(elapsedMs);
    engine->EndFrame();
    return true;
}

// The engine library over the sample installation, from its folder (bin/), as the game makes it:
// the data key of Save/Config.ini for the encrypted stage and script files, the resource root
// Res and a window of its own (header only; link the match and KepEngineDll). For the match's
// viewer, its screen test and its load bench; released when it goes.
class SampleMatchEngine
{
public:
    SampleMatchEngine(int width, int height, const wchar_t* title)
    {
        std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
        if (!config || !config->SelectSection("Default") || config->FindValue("DataKey") == nullptr)
        {
            m_error = "Save/Config.ini gives no DataKey for the encrypted stage files";
            return;
        }
        KepSetDataKey(config->FindValue("DataKey"));
        m_engine = CreateKepEngine();
        if (m_engine == nullptr)
        {
            m_error = "no engine";
            return;
        }
        KepEngineInitParams params = {};
        params.m_width = width;
        params.m_height = height;
        wcsncpy(params.m_title, title, sizeof(params.m_title) / sizeof(params.m_title[0]) - 1);
        IKepState status(IKepState::KepStatusFailure);
        if (m_engine->InitResources() != 0 || !m_engine->SetResourcePaths("Res"))
            m_error = "the sample installation's Res folder cannot be read";
        else if (m_engine->Create(&status, &params, false) != 0)
            m_error = "the engine cannot be created";
    }
    ~SampleMatchEngine()
    {
        if (m_engine != nullptr)
            m_engine->Release();
        KepSetDataKey(nullptr);
    }
    SampleMatchEngine(const SampleMatchEngine&) = delete;
    SampleMatchEngine& operator=(const SampleMatchEngine&) = delete;

    // Null until made.
    IKepEngine* Get() const { return m_error.empty() ? m_engine : nullptr; }
    const std::string& Error() const { return m_error; }

private:
    IKepEngine* m_engine = nullptr;
    std::string m_error;
};
