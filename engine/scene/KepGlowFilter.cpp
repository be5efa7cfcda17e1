/*
 * Adds a glow to the frame: Render scales the captured scene into a square target, blurs it across
 * and then down between two targets, and adds the result over the back buffer. Setup builds the
 * targets, blur weights, quads and matrix, and leaves m_active on only if the device can do it;
 * Render does nothing while it is off. A device loss tears all this down, and the reset rebuilds
 * it with the default settings if it was running.
 */
#include "engine/scene/KepGlowFilter.h"

#include "engine/include/IKepRender.h"
#include "engine/scene/KepShaderMgr.h"

#include <cmath>
#include <cstring>

namespace
{
struct ScreenVertex
{
    float x, y, z, rhw;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 24, "screen vertices are 24 bytes");

struct BlurVertex
{
    float x, y, z;
    float u, v;
};
static_assert(sizeof(BlurVertex) == 20, "blur vertices are 20 bytes");

const DWORD SCREEN_FVF = D3DFVF_XYZRHW | D3DFVF_TEX1;
const DWORD BLUR_FVF = D3DFVF_XYZ | D3DFVF_TEX1;
// The blur matrix fills four registers, 21 to 24, so the tap offsets start at 25.
const UINT FIRST_OFFSET_REGISTER = 25;
const UINT BLUR_MATRIX_REGISTER = 21;
const DWORD GLOW_STAGES = 4;

template <class Object>
void ReleaseAndNull(Object** object)
{
    if (*object != nullptr)
        (*object)->Release();
    *object = nullptr;
}

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

// Puts one level in all four channels, truncated: 0.7 gives 178, so 0xB2B2B2B2. The level must lie
// in 0 to 1, because the mask wraps larger ones: 1.1 would give 280 and keep 24.
D3DCOLOR Grey(float level)
{
    const DWORD byte = static_cast<DWORD>(level * 255.0f) & 0xFF;
    return (byte << 24) | (byte << 16) | (byte << 8) | byte;
}
}

KepGlowFilter* KepGlowFilter::GetInstance()
{
    static KepGlowFilter instance;
    return &instance;
}

KepGlowFilter::KepGlowFilter()
    : m_render(nullptr), m_active(false), m_wasActive(false), m_screenQuad(nullptr), m_blurQuad(nullptr),
      m_compositeQuad(nullptr), m_weightFactor(0.0f), m_fadeLevel(0.0f), m_blendFactor(0.0f), m_fadeColour(0),
      m_targetSize(0), m_tapCount(0), m_tapBias(-0.1f), m_dropSmallTaps(false), m_texelWidth(0.0f), m_texelHeight(0.0f),
      m_targets(), m_surfaces()
{
    D3DXMatrixIdentity(&m_blurMatrix);
}

void KepGlowFilter::ReleaseTargets()
{
    for (int index = 0; index < 2; ++index)
    {
        ReleaseAndNull(&m_surfaces[index]);
        ReleaseAndNull(&m_targets[index]);
    }
}

void KepGlowFilter::Shutdown()
{
    ReleaseAndNull(&m_screenQuad);
    ReleaseAndNull(&m_blurQuad);
    ReleaseAndNull(&m_compositeQuad);
    ReleaseTargets();
    m_pairs.clear();
    m_firstTaps.clear();
    m_kernel.clear();
    m_active = false;
}

void KepGlowFilter::OnLostDevice()
{
    // Must be read before Shutdown clears it, as OnResetDevice decides from it whether to set up
    // again.
    m_wasActive = m_active;
    Shutdown();
}

void KepGlowFilter::OnResetDevice(IKepRender* render)
{
    if (m_wasActive)
        Setup(render);
    m_wasActive = false;
}

// Returns 1 without a renderer or render-to-surface support, an error if a resource fails, and 0
// otherwise. The 0 also covers hardware without the needed shaders or texture stages, where
// m_active stays false. A full run puts the fade level and blend factor back to 0.7 and 0.4.
int KepGlowFilter::Setup(IKepRender* render)
{
    Shutdown();
    m_render = render;
    if (render == nullptr || !render->IsRenderToSurfaceSupported())
        return 1;
    // The blur binds its source to GLOW_STAGES (4) stages, so three are too few.
    if (render->GetVertexShaderLevel() == 0 || render->GetPixelShaderLevel() == 0 ||
        render->GetMaxSimultaneousTextures() <= 3 || render->GetMaxTextureBlendStages() <= 3)
        return 0;
    m_active = true;
    m_weightFactor = 0.9f;
    m_fadeLevel = 0.7f;
    m_fadeColour = Grey(m_fadeLevel);
    m_blendFactor = 0.4f;

    // The order matters: the preset sets a size of 128 and a weight factor of 1.6, the doubling
    // makes 256, and the targets and the screen quad are both built from that.
    SetPreset(1);
    m_targetSize *= 2;
    // Without targets there is nothing to capture into: the capture must not count.
    if (CreateTargets(m_targetSize, m_targetSize) != 0)
    {
        Shutdown();
        return E_FAIL;
    }
    BuildKernel();
    const HRESULT quads = CreateQuads();
    if (FAILED(quads))
    {
        Shutdown();
        return quads;
    }
    BuildBlurMatrix();
    return 0;
}

void KepGlowFilter::SetPreset(int)
{
    m_pairs = { { 2.0f, 0.06f }, { 2.0f, 0.06f } };
    m_tapCount = 8;
    m_targetSize = 128;
    m_weightFactor = 1.6f;
}

// Makes two targets, because a pass cannot sample the texture it draws into. On a result of 1,
// Setup's Shutdown releases what was made so far.
int KepGlowFilter::CreateTargets(UINT width, UINT height)
{
    ReleaseTargets();
    m_texelWidth = 1.0f / static_cast<float>(width);
    m_texelHeight = 1.0f / static_cast<float>(height);
    for (int index = 0; index < 2; ++index)
    {
        if (FAILED(m_render->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, true,
                                           &m_targets[index])))
        {
            m_targets[index] = nullptr;
            return 1;
        }
        if (FAILED(m_targets[index]->GetSurfaceLevel(0, &m_surfaces[index])))
        {
            m_surfaces[index] = nullptr;
            return 1;
        }
        // Bound once as a trial, so a target the device refuses fails here and not in the middle
        // of a frame.
        if (FAILED(m_render->SetRenderTarget(m_surfaces[index], nullptr)))
            return 1;
    }
    return FAILED(m_render->RestoreRenderTarget()) ? 1 : 0;
}

void KepGlowFilter::BuildKernel()
{
    m_firstTaps.clear();
    m_kernel.clear();
    const float centre = (m_tapCount - 1) * 0.5f;
    for (int k = 0; k < m_tapCount; ++k)
    {
        const float x = k - centre + m_tapBias;
        // Without the bias, d is 1 at the outermost taps. A single tap has centre 0, and the test
        // avoids dividing by it.
        const float d = centre > 0.0f ? x * x / (centre * centre) : 0.0f;
        float weight = 0.0f;
        for (const Pair& pair : m_pairs)
            weight += pair.b * expf(-pair.a * d);
        if (weight > 0.01f || !m_dropSmallTaps)
            m_kernel.push_back({ x, 0.0f, weight });
    }
    // DrawBlurPass reads whole groups, so the list is filled up with taps of weight 0, which add
    // nothing.
    while (m_kernel.size() % TapsPerGroup != 0)
        m_kernel.push_back({ 0.0f, 0.0f, 0.0f });
}

HRESULT KepGlowFilter::WriteQuad(IDirect3DVertexBuffer9** buffer, DWORD fvf, const void* vertices, UINT bytes)
{
    if (m_render->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, buffer))
    {
        *buffer = nullptr;
        return E_FAIL;
    }
    void* data = nullptr;
    // If the lock fails, the buffer stays in the member and Setup's Shutdown releases it.
    const HRESULT locked = (*buffer)->Lock(0, 0, &data, 0);
    if (FAILED(locked))
        return locked;
    memcpy(data, vertices, bytes);
    (*buffer)->Unlock();
    return D3D_OK;
}

HRESULT KepGlowFilter::CreateQuads()
{
    const BlurVertex blur[4] = {
        { -1.0f, -1.0f, 0.0f, 0.0f, 1.0f },
        { 1.0f, -1.0f, 0.0f, 1.0f, 1.0f },
        { 1.0f, 1.0f, 0.0f, 1.0f, 0.0f },
        { -1.0f, 1.0f, 0.0f, 0.0f, 0.0f },
    };
    HRESULT result = WriteQuad(&m_blurQuad, BLUR_FVF, blur, sizeof(blur));
    if (FAILED(result))
        return result;
    const float size = static_cast<float>(m_targetSize);
    // Covers the target from corner to corner while u and v span the whole source, so the scene is
    // scaled to m_targetSize.
    const ScreenVertex screen[4] = {
        { 0.0f, size, 1.0f, 1.0f, 0.0f, 1.0f },
        { size, size, 1.0f, 1.0f, 1.0f, 1.0f },
        { size, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
        { 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f },
    };
    result = WriteQuad(&m_screenQuad, SCREEN_FVF, screen, sizeof(screen));
    if (FAILED(result))
        return result;

    // Strip order, so the two triangles cover the whole back buffer.
    D3DSURFACE_DESC backBuffer = {};
    // The composite quad is fixed to the back buffer's present size; a new size needs another
    // Setup.
    IDirect3DSurface9* surface = m_render->GetBackBufferSurface();
    if (surface == nullptr || FAILED(surface->GetDesc(&backBuffer)))
        return E_FAIL;
    const float width = static_cast<float>(backBuffer.Width);
    const float height = static_cast<float>(backBuffer.Height);
    const ScreenVertex composite[4] = {
        { 0.0f, height, 1.0f, 1.0f, 0.0f, 1.0f },
        { 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f },
        { width, height, 1.0f, 1.0f, 1.0f, 1.0f },
        { width, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    };
    return WriteQuad(&m_compositeQuad, SCREEN_FVF, composite, sizeof(composite));
}

void KepGlowFilter::BuildBlurMatrix()
{
    // The scaling takes the quad's corners from 1 to 2, and the view, 4 units wide, maps 2 to the
    // edge at 1, so the quad fills the target exactly. Its distance of 5 from the eye lies within
    // the 0.2 to 20 range.
    const D3DXVECTOR3 eye(0.0f, 0.0f, -5.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view, projection, scaling, product;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixOrthoLH(&projection, 4.0f, 4.0f, 0.2f, 20.0f);
    D3DXMatrixScaling(&scaling, 2.0f, 2.0f, 1.0f);
    product = scaling * view * projection;
    // Constants load one row per register, so the transpose puts a column in each, the form that
    // dot products with a row vector need.
    D3DXMatrixTranspose(&m_blurMatrix, &product);
}

void KepGlowFilter::AdjustFade(float delta)
{
    m_fadeLevel = Clamp01(m_fadeLevel + delta);
    m_fadeColour = Grey(m_fadeLevel);
}

int KepGlowFilter::AdjustGlow(float weightDelta, float fadeDelta)
{
    // No rebuild is needed: DrawBlurPass multiplies the factor in at draw time. Unlike the fade
    // level, it is not clamped.
    m_weightFactor += weightDelta;
    AdjustFade(fadeDelta);
    return 0;
}

int KepGlowFilter::SetBlendFactor(float factor)
{
    m_blendFactor = Clamp01(factor);
    return 0;
}

// Blurs source into target along one axis. The kernel may hold more taps than one draw can take,
// so the same quad is drawn once per group of TapsPerGroup taps and the results add up in the
// target.
void KepGlowFilter::DrawBlurPass(IDirect3DTexture9* source, IDirect3DSurface9* target, bool horizontal)
{
    IKepRender* render = m_render;
    if (FAILED(render->SetRenderTarget(target, nullptr)))
        render->RestoreRenderTarget();
    for (DWORD stage = 0; stage < GLOW_STAGES; ++stage)
        render->SetTexture(stage, source);
    render->SetVertexShaderConstantF(BLUR_MATRIX_REGISTER, static_cast<const float*>(m_blurMatrix), 4);
    KepShaderMgr::GetInstance()->SetGlowShaders(2);
    render->SetStreamSource(0, m_blurQuad, 0, sizeof(BlurVertex));
    // The first group must replace what the target held, and an earlier pass may have left
    // blending on.
    render->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    render->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    render->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    for (size_t group = 0; group * TapsPerGroup < m_kernel.size(); ++group)
    {
        float offsets[TapsPerGroup][4] = {};
        float weights[TapsPerGroup][4];
        for (int tap = 0; tap < TapsPerGroup; ++tap)
        {
            const KepGlowTap& entry = m_kernel[group * TapsPerGroup + tap];
            // Just one component is set and the other stays 0, which keeps the blur on one axis.
            // The last tap across gives 3.4 / 256 = 0.0133.
            offsets[tap][horizontal ? 0 : 1] = entry.m_offset * (horizontal ? m_texelWidth : m_texelHeight);
            // The factor scales all four channels alike. The eight preset weights add up to about
            // 0.52, or 0.82 after the factor of 1.6.
            for (float& weight : weights[tap])
                weight = entry.m_weight * m_weightFactor;
        }
        render->SetVertexShaderConstantF(FIRST_OFFSET_REGISTER, offsets[0], TapsPerGroup);
        render->SetPixelShaderConstantF(0, weights[0], TapsPerGroup);
        // Later groups add onto the first.
        if (group > 0)
            render->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        render->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    }
}

void KepGlowFilter::Render()
{
    IKepRender* render = m_render;
    if (!m_active || render == nullptr)
        return;
    render->BeginCustomState();
    render->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    render->SetRenderState(D3DRS_ZENABLE, FALSE);
    render->SetRenderState(D3DRS_FOGENABLE, FALSE);
    render->SetRenderState(D3DRS_LIGHTING, FALSE);
    render->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    // The fan quads run counter-clockwise on screen and the composite strip clockwise, so culling
    // must be off to show both.
    render->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    render->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);

    // Pass 1: the captured scene into target 0.
    if (FAILED(render->SetRenderTarget(m_surfaces[0], nullptr)))
        render->RestoreRenderTarget();
    // The targets have no depth surface, so only the colour is cleared.
    if (render->GetDevice() != nullptr)
        render->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    render->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    render->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    render->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    render->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    render->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    render->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    render->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    render->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    render->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    render->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    render->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    render->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    render->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    render->SetFVF(SCREEN_FVF);
    KepShaderMgr::GetInstance()->SetGlowShaders(1);
    render->SetTexture(0, render->GetRenderTargetTexture());
    render->SetStreamSource(0, m_screenQuad, 0, sizeof(ScreenVertex));
    render->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);

    // Passes 2 and 3: horizontal into target 1, vertical back into target 0.
    for (DWORD stage = 0; stage < GLOW_STAGES; ++stage)
    {
        render->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        render->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        render->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        render->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        render->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
    }
    // Target 0 is the source first and the destination second, so the result ends up where the
    // composite reads it.
    DrawBlurPass(m_targets[0], m_surfaces[1], true);
    DrawBlurPass(m_targets[1], m_surfaces[0], false);
    // DrawBlurPass leaves its source bound to several stages; they are cleared before the
    // composite, which binds stage 0 alone.
    for (DWORD stage = 0; stage < render->GetMaxSimultaneousTextures(); ++stage)
        render->SetTexture(stage, nullptr);
    render->RestoreRenderTarget();

    // Composite: target 0 added over the back buffer, scaled by the blend factor.
    render->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    render->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    render->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    render->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    render->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    render->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    render->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    render->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    render->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    render->SetRenderState(D3DRS_ZENABLE, FALSE);
    render->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    // MODULATE2X scales the blurred colour by twice the factor: 0.4 gives 102 of 255, doubled to
    // 0.8, and 0.5 adds it at about full strength.
    render->SetRenderState(D3DRS_TEXTUREFACTOR, Grey(m_blendFactor));
    render->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    render->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    render->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    render->SetFVF(SCREEN_FVF);
    render->SetTexture(0, m_targets[0]);
    render->SetStreamSource(0, m_compositeQuad, 0, sizeof(ScreenVertex));
    render->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    render->EndCustomState();
}
