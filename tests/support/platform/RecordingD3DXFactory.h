#pragma once

#include "client/gui/widgets/resources/KepGuiD3DXFactory.h"
#include "tests/support/platform/DrawLog.h"
#include "tests/support/platform/RecordingD3DX.h"

// Installs recording D3DX objects as the GUI's sprite and fonts while it lives, all writing into
// one draw log; give the scripted device the same log (its drawLog) to see its draws among them.
// Programs that use it link the GUI library.
class RecordingD3DXFactory : public KepGuiD3DXFactory
{
public:
    RecordingD3DXFactory() : d3dx(&log) { KepGuiD3DXFactory::Set(this); }
    ~RecordingD3DXFactory() override { KepGuiD3DXFactory::Set(nullptr); }
    RecordingD3DXFactory(const RecordingD3DXFactory&) = delete;
    RecordingD3DXFactory& operator=(const RecordingD3DXFactory&) = delete;

    HRESULT CreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) override
    {
        return d3dx.CreateSprite(device, sprite);
    }
    HRESULT CreateFontW(IDirect3DDevice9* device, int height, UINT width, UINT weight, UINT mipLevels, BOOL italic,
                        DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily,
                        const wchar_t* faceName, ID3DXFont** font) override
    {
        return d3dx.CreateFontW(device, height, width, weight, mipLevels, italic, charSet, outputPrecision, quality,
                                pitchAndFamily, faceName, font);
    }

    DrawLog log;
    RecordingD3DX d3dx;
};
