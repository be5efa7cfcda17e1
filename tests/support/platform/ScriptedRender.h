#pragma once

#include "render/KepRender.h"

#include <string>
#include <vector>

// The real renderer over the scripted Direct3D doubles, with the answers this renderer cannot
// give scripted: fixed-function only, render-to-surface support and its target texture. It
// records the errors reported to it.
class ScriptedRender : public KepRender
{
public:
    struct Report
    {
        HRESULT result;
        std::string context;
    };

    bool IsFixedFunctionOnly() override { return fixedFunctionOnly; }
    void ReportError(HRESULT result, const char* context) override
    {
        reports.push_back({ result, context != nullptr ? context : "" });
        KepRender::ReportError(result, context);
    }
    bool IsRenderToSurfaceSupported() override { return renderToSurfaceSupported; }
    IDirect3DTexture9* GetRenderTargetTexture() override
    {
        return renderTarget != nullptr ? renderTarget : KepRender::GetRenderTargetTexture();
    }

    bool fixedFunctionOnly = false;
    bool renderToSurfaceSupported = false;
    IDirect3DTexture9* renderTarget = nullptr;
    std::vector<Report> reports;
};
