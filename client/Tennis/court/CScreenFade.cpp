/*
 * Runs a timed full-screen colour fade. Start sets the mode and resets progress; each Update then
 * advances progress towards 1 by the frame time over the duration, turns it into an opacity and
 * has Render draw the quad. SetEngine has to come first for anything to appear, since Render
 * returns at once without an engine.
 */
#include "client/Tennis/court/CScreenFade.h"

#include "engine/include/IKepEngine.h"

namespace
{

struct FadeVertex
{
    float x;
    float y;
    float z;
    float rhw;
    D3DCOLOR colour;
};
static_assert(sizeof(FadeVertex) == 20, "a pre-transformed coloured vertex is 20 bytes");

DWORD ToByte(float unit)
{
    // Expects 0 to 1: 0.5 gives 127. The mask wraps a larger value instead of clamping it, so 1.1
    // becomes 280 and then 24.
    return static_cast<DWORD>(static_cast<int>(unit * 255.0f)) & 0xFF;
}

}

CScreenFade::CScreenFade()
    : m_active(false), m_mode(ModeOut), m_duration(1.0f), m_progress(0.0f), m_red(0.0f), m_green(0.0f), m_blue(0.0f),
      m_engine(nullptr)
{
}

int CScreenFade::Start(int mode)
{
    m_progress = 0.0f;
    m_mode = mode;
    m_active = true;
    return mode;
}

void CScreenFade::Stop()
{
    m_active = false;
    m_progress = 0.0f;
}

void CScreenFade::SetColor(float red, float green, float blue)
{
    m_red = red;
    m_green = green;
    m_blue = blue;
}

void CScreenFade::Update(float milliseconds)
{
    if (!m_active)
        return;
    m_progress += milliseconds * 0.001f / m_duration;
    if (m_progress >= 1.0f)
    {
        m_progress = 1.0f;
        m_active = false;
        // Start resets progress to 0 in ModeIn, so the opacity below is still 1 on this frame and
        // the colour holds without a gap. GetMode reports ModeIn from here on.
        if (m_mode == ModeOutIn)
            Start(ModeIn);
    }
    const float opacity = m_mode == ModeIn ? 1.0f - m_progress : m_progress;
    if (opacity > 0.0f)
        Render(opacity);
}

void CScreenFade::Render(float opacity)
{
    if (m_engine == nullptr)
        return;
    IDirect3DDevice9* device = m_engine->GetDevice();
    if (device != nullptr)
    {
        // Without shaders and with texture stage 0 off, the quad shows its plain vertex colour.
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    }
    m_engine->BeginCustomState();
    int width = 0;
    int height = 0;
    m_engine->GetScreenSize(&width, &height);
    m_engine->SetAlphaBlendMode(true);
    m_engine->SetRenderState(D3DRS_ZENABLE, 0);
    m_engine->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    m_engine->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_engine->SetRenderState(D3DRS_LIGHTING, 0);
    m_engine->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_engine->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const D3DCOLOR colour = (ToByte(opacity) << 24) | (ToByte(m_red) << 16) | (ToByte(m_green) << 8) | ToByte(m_blue);
    // Direct3D 9 puts pixel centres on whole coordinates, so the edges shift by half a pixel: a
    // width of 800 spans -0.5 to 799.5.
    const float right = static_cast<float>(width) - 0.5f;
    const float bottom = static_cast<float>(height) - 0.5f;
    const FadeVertex quad[4] = {
        { -0.5f, -0.5f, 1.0f, 1.0f, colour },
        { right, -0.5f, 1.0f, 1.0f, colour },
        { -0.5f, bottom, 1.0f, 1.0f, colour },
        { right, bottom, 1.0f, 1.0f, colour },
    };
    m_engine->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    m_engine->SetTexture(0, nullptr);
    m_engine->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(FadeVertex));
    m_engine->SetAlphaBlendMode(false);
    m_engine->EndCustomState();
}
