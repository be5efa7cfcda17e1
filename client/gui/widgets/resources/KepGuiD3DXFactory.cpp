/*
 * Hands out the GUI's sprites and D3DX fonts through one replaceable object. Callers fetch the
 * current factory with Get and use its virtual methods, so a factory given to Set serves every
 * later Get.
 */
#include "client/gui/widgets/resources/KepGuiD3DXFactory.h"

#include "client/gui/widgets/resources/KepGuiSprite.h"

#include <d3dx9.h>
#include <new>

namespace
{

KepGuiD3DXFactory g_realFactory;
KepGuiD3DXFactory* g_factory = &g_realFactory;

}

HRESULT KepGuiD3DXFactory::CreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite)
{
    if (sprite == nullptr)
        return D3DERR_INVALIDCALL;
    *sprite = nullptr;
    // The result is already null here, so a failed call leaves no stale sprite pointer behind.
    if (device == nullptr)
        return D3DERR_INVALIDCALL;
    *sprite = new (std::nothrow) KepGuiSprite(device);
    return *sprite != nullptr ? D3D_OK : E_OUTOFMEMORY;
}

HRESULT KepGuiD3DXFactory::CreateFontW(IDirect3DDevice9* device, int height, UINT width, UINT weight, UINT mipLevels,
                                       BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality,
                                       DWORD pitchAndFamily, const wchar_t* faceName, ID3DXFont** font)
{
    return D3DXCreateFontW(device, height, width, weight, mipLevels, italic, charSet, outputPrecision, quality,
                           pitchAndFamily, faceName, font);
}

KepGuiD3DXFactory* KepGuiD3DXFactory::Get()
{
    return g_factory;
}

void KepGuiD3DXFactory::Set(KepGuiD3DXFactory* factory)
{
    // The pointer is only borrowed, so an installed factory must live until another Set replaces
    // it.
    g_factory = factory != nullptr ? factory : &g_realFactory;
}
