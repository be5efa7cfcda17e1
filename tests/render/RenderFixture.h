/*
 * Builds a renderer on top of a scripted Direct3D object, so that tests can run device creation
 * against a known list of display modes. The constructor only fills in the adapter and the
 * request; a test then calls Init, or Create, which runs Init first and stops if it fails, and
 * looks at the outcome through Device.
 */
#pragma once

#include "engine/include/KepEngineInitParams.h"
#include "render/KepRender.h"
#include "tests/support/platform/ScriptedDirect3D.h"

#include <memory>
#include <vector>

// A renderer over the scripted Direct3D object, with the usual 1024x768 windowed request.
struct RenderFixture
{
    ScriptedDirect3D direct3d;
    // Declared after direct3d, so it is destroyed first, while the object it was given still
    // exists.
    std::unique_ptr<KepRender> render;
    KepEngineInitParams params = {};

    RenderFixture()
    {
        direct3d.adapters.push_back(ScriptedDirect3D::Adapter({
            ScriptedDirect3D::Mode(800, 600, D3DFMT_X8R8G8B8),
            ScriptedDirect3D::Mode(1024, 768, D3DFMT_X8R8G8B8),
            ScriptedDirect3D::Mode(1024, 768, D3DFMT_R5G6B5),
            ScriptedDirect3D::Mode(1280, 1024, D3DFMT_X8R8G8B8),
        }));
        params.m_width = 1024;
        params.m_height = 768;
        params.m_colourBits = 0;
        params.m_fullScreen = false;
    }

    // The renderer takes over one reference, as it would from Direct3DCreate9.
    bool Init()
    {
        render.reset(new KepRender());
        direct3d.AddRef();
        return render->InitDirect3D(&direct3d);
    }

    bool Create(bool callerWindow = false) { return Init() && render->CreateDevice(&params, callerWindow) == 0; }

    ScriptedDirect3DDevice& Device() { return direct3d.Device(); }
};

inline std::vector<KepModeInfo> ModesOf(const KepAdapterInfo& adapter)
{
    // The two pointers form a half-open range, so a mode count of 0 gives an empty vector.
    return std::vector<KepModeInfo>(adapter.m_modes, adapter.m_modes + adapter.m_modeCount);
}
