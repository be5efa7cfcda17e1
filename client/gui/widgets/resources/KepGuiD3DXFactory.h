#pragma once

#include "engine/include/KepPlatform.h"

// The one place the GUI makes its sprite (its own KepGuiSprite) and its D3DX fonts, so tests can
// hand out recording ones.
class KepGuiD3DXFactory
{
public:
    virtual ~KepGuiD3DXFactory() {}

    virtual HRESULT CreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);
    virtual HRESULT CreateFontW(IDirect3DDevice9* device, int height, UINT width, UINT weight, UINT mipLevels,
                                BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily,
                                const wchar_t* faceName, ID3DXFont** font);

    // The factory in use: the real D3DX one unless a test installed another.
    static KepGuiD3DXFactory* Get();
    // Null puts the real one back. The caller keeps ownership.
    static void Set(KepGuiD3DXFactory* factory);
};
