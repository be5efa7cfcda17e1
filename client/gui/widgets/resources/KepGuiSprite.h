#pragma once

#include "engine/include/KepPlatform.h"

#include <vector>

// The GUI's sprite: every quad the layouts and fonts hand it is drawn in screen space, one
// texel to one pixel at identity, with pre-transformed vertices half a pixel up and left, as
// Direct3D 9 maps texels to pixels. It keeps the D3DX sprite's contract, and honours
// D3DXSPRITE_DONOTMODIFY_RENDERSTATE for sampler and texture-stage states as well: Wine's D3DX
// sprite sets anisotropic filtering in Begin whatever the flags say, and the software
// rasteriser's anisotropic filter smears one-texel glyph stems over their neighbours (an 'l'
// keeps a third of its ink), while a stretched cell takes in the next cell's edge.
class KepGuiSprite : public ID3DXSprite
{
public:
    explicit KepGuiSprite(IDirect3DDevice9* device);
    virtual ~KepGuiSprite();

    KepGuiSprite(const KepGuiSprite&) = delete;
    KepGuiSprite& operator=(const KepGuiSprite&) = delete;

    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(GetDevice)(IDirect3DDevice9** device) override;
    STDMETHOD(GetTransform)(D3DXMATRIX* transform) override;
    STDMETHOD(SetTransform)(const D3DXMATRIX* transform) override;
    // World and view apply to sprites in object space, which the GUI never draws.
    STDMETHOD(SetWorldViewRH)(const D3DXMATRIX* world, const D3DXMATRIX* view) override;
    STDMETHOD(SetWorldViewLH)(const D3DXMATRIX* world, const D3DXMATRIX* view) override;
    STDMETHOD(Begin)(DWORD flags) override;
    STDMETHOD(Draw)
    (IDirect3DTexture9* texture, const RECT* rect, const D3DXVECTOR3* center, const D3DXVECTOR3* position,
     D3DCOLOR colour) override;
    STDMETHOD(Flush)() override;
    STDMETHOD(End)() override;
    STDMETHOD(OnLostDevice)() override;
    STDMETHOD(OnResetDevice)() override;

    static constexpr DWORD VertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    struct Vertex
    {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float u, v;
    };

private:
    struct Quad
    {
        IDirect3DTexture9* texture;
        Vertex corners[4];
    };

    void SetDrawingStates();
    void ReleaseQueuedTextures();
    IDirect3DStateBlock9* SavedStates();

    ULONG m_references;
    IDirect3DDevice9* m_device;
    D3DXMATRIX m_transform;
    DWORD m_flags;
    bool m_ready;
    IDirect3DStateBlock9* m_saved;
    bool m_savingFailed;
    std::vector<Quad> m_quads;
    std::vector<Vertex> m_batch;
};
