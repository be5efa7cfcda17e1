#pragma once

#include "engine/include/KepPlatform.h"

#include <vector>

class IKepRender;

// One tap of the blur kernel: its position in texels and its weight.
struct KepGlowTap
{
    float m_offset;
    float m_secondOffset;
    float m_weight;
};

// The full-screen glow: blurs the scene the renderer captured into its render-target texture
// through two square targets and adds the result over the back buffer. It sets itself up only
// on a renderer with render-to-surface.
class KepGlowFilter
{
public:
    enum
    {
        TapsPerGroup = 4,
    };

    static KepGlowFilter* GetInstance();

    // 0 when set up (or when the device lacks the shader levels or stages: then inactive), 1
    // without render-to-surface, else the failure's HRESULT with the filter inactive.
    int Setup(IKepRender* render);
    void Shutdown();
    // The default-pool targets go with a lost device and come back with the reset.
    void OnLostDevice();
    void OnResetDevice(IKepRender* render);
    void AdjustFade(float delta);
    int AdjustGlow(float weightDelta, float fadeDelta);
    int SetBlendFactor(float factor);
    void Render();

    // Level 1, the only one used: the kernel's pairs, taps and target size.
    void SetPreset(int level);
    int CreateTargets(UINT width, UINT height);
    void BuildKernel();

    bool IsActive() const { return m_active; }
    float GetWeightFactor() const { return m_weightFactor; }
    float GetFadeLevel() const { return m_fadeLevel; }
    D3DCOLOR GetFadeColour() const { return m_fadeColour; }
    float GetBlendFactor() const { return m_blendFactor; }
    unsigned GetTargetSize() const { return m_targetSize; }
    const std::vector<KepGlowTap>& GetKernel() const { return m_kernel; }

private:
    struct Pair
    {
        float a;
        float b;
    };

    KepGlowFilter();
    KepGlowFilter(const KepGlowFilter&) = delete;
    KepGlowFilter& operator=(const KepGlowFilter&) = delete;

    void ReleaseTargets();
    HRESULT CreateQuads();
    HRESULT WriteQuad(IDirect3DVertexBuffer9** buffer, DWORD fvf, const void* vertices, UINT bytes);
    void BuildBlurMatrix();
    void DrawBlurPass(IDirect3DTexture9* source, IDirect3DSurface9* target, bool horizontal);

    IKepRender* m_render;
    bool m_active;
    bool m_wasActive;
    IDirect3DVertexBuffer9* m_screenQuad;
    IDirect3DVertexBuffer9* m_blurQuad;
    // The composite covers the back buffer, whose size differs from the targets'.
    IDirect3DVertexBuffer9* m_compositeQuad;
    float m_weightFactor;
    float m_fadeLevel;
    float m_blendFactor;
    D3DCOLOR m_fadeColour;
    unsigned m_targetSize;
    std::vector<KepGlowTap> m_firstTaps;
    std::vector<KepGlowTap> m_kernel;
    std::vector<Pair> m_pairs;
    int m_tapCount;
    float m_tapBias;
    bool m_dropSmallTaps;
    float m_texelWidth;
    float m_texelHeight;
    IDirect3DTexture9* m_targets[2];
    IDirect3DSurface9* m_surfaces[2];
    D3DXMATRIX m_blurMatrix;
};
