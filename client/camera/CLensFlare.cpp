/*
 * Projects a light position to the screen and draws a row of tinted, additively blended quads
 * along the line from there through the screen centre. Create loads the textures, SetLightPosition
 * moves the light, and Render works out the screen position and a fade before it draws the table
 * of elements one by one. The texture array is owned here and freed by Release, which both Create
 * and the destructor call. One vertex quad is reused for all elements.
 */
#include "client/camera/CLensFlare.h"

#include "engine/include/IKepEngine.h"
#include "engine/include/IKepTextureHandle.h"

#include <cstdio>
#include <initializer_list>
#include <new>

namespace
{
// The positions are already in pixels and bypass the vertex transforms. The flags must agree with
// the field order of Vertex: position with rhw, colour, one texture coordinate pair.
const DWORD FlareFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Expects 0 to 1 and cuts off the fraction; a value outside that range would wrap in the byte.
// Render's intensity never rises above the base 0.6, which for a full channel gives 153.
BYTE Channel(float value)
{
    return static_cast<BYTE>(static_cast<int>(value * 255.0f));
}
}

// The columns are t, texture, size, red, green, blue and intensity. At t = 0 an element sits on
// the light, at 1 on the screen centre, and beyond 1 on the far side. The texture number indexes
// m_textures unchecked and must stay below TextureCount.
const CLensFlare::Element CLensFlare::s_elements[ElementCount] = {
    { 0.0f, 4, 0.6f, 0.7f, 0.4f, 0.4f, 1.0f },     { 0.0f, 0, 0.25f, 1.0f, 1.0f, 1.0f, 1.0f },
    { 0.0f, 1, 0.2f, 0.3f, 0.1f, 0.0f, 1.0f },     { 0.4f, 5, 0.2f, 0.07f, 0.07f, 0.1f, 1.0f },
    { 0.32f, 5, 0.05f, 0.07f, 0.07f, 0.1f, 1.0f }, { 0.46f, 5, 0.1f, 0.07f, 0.07f, 0.1f, 1.0f },
    { 0.8f, 5, 0.06f, 0.3f, 0.2f, 0.13f, 1.0f },   { 0.98f, 6, 0.01f, 0.5f, 1.0f, 0.5f, 1.0f },
    { 1.15f, 4, 0.03f, 0.5f, 1.0f, 0.5f, 1.0f },   { 1.3f, 3, 0.2f, 0.3f, 0.2f, 0.13f, 1.0f },
    { 1.25f, 3, 0.1f, 0.3f, 0.2f, 0.13f, 0.7f },   { 1.32f, 5, 0.05f, 0.3f, 0.2f, 0.13f, 0.7f },
    { 1.38f, 5, 0.05f, 0.1f, 0.2f, 0.1f, 0.5f },   { 1.5f, 2, 0.3f, 0.1f, 0.2f, 0.1f, 0.4f },
    { 1.7f, 2, 0.5f, 0.1f, 0.2f, 0.1f, 0.4f },
};

CLensFlare::CLensFlare(IKepEngine* engine)
    : m_engine(engine), m_textures(nullptr), m_lightPosition(0.0f, 0.0f, 1000.0f), m_screenPosition(0.0f, 0.0f),
      m_baseIntensity(0.6f), m_screenWidth(0.0f), m_screenHeight(0.0f)
{
    const float corners[4][2] = { { 0.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 0.0f }, { 1.0f, 1.0f } };
    // Depth, rhw and texture coordinates are set once here; DrawElement rewrites just x, y and
    // colour.
    for (int index = 0; index < 4; ++index)
        m_quad[index] = { 0.0f, 0.0f, 0.0f, 1.0f, 0, corners[index][0], corners[index][1] };
}

CLensFlare::~CLensFlare()
{
    Release();
}

int CLensFlare::Create(int screenWidth, int screenHeight)
{
    Release();
    m_screenWidth = static_cast<float>(screenWidth);
    m_screenHeight = static_cast<float>(screenHeight);
    // The trailing parentheses null all the pointers, which lets Release tell loaded textures from
    // slots never filled.
    m_textures = new (std::nothrow) IKepTextureHandle*[TextureCount]();
    if (m_textures == nullptr || m_engine == nullptr)
        return 1;
    int result = 0;
    for (int index = 0; index < TextureCount; ++index)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "Res/Effect/Extra/flare%d", index);
        result = m_engine->CreateKepTextureFromFile(name, 1, 0, D3DFMT_A8R8G8B8, &m_textures[index]);
    }
    return result;
}

void CLensFlare::SetLightPosition(const D3DXVECTOR3* position)
{
    if (position != nullptr)
        m_lightPosition = *position;
}

void CLensFlare::Release()
{
    if (m_textures == nullptr)
        return;
    for (int index = 0; index < TextureCount; ++index)
    {
        if (m_textures[index] != nullptr)
            m_textures[index]->Release();
    }
    delete[] m_textures;
    m_textures = nullptr;
}

void CLensFlare::Render(const D3DXMATRIX* view, const D3DXMATRIX* projection)
{
    if (m_engine == nullptr || view == nullptr || projection == nullptr)
        return;
    D3DXVECTOR3 inView;
    D3DXVec3TransformCoord(&inView, &m_lightPosition, view);
    // A light behind the camera would project to a mirrored point in front of it, so it is dropped
    // before the projection.
    if (inView.z < 0.0f)
        return;
    D3DXVECTOR3 projected;
    D3DXVec3TransformCoord(&projected, &inView, projection);
    // The y axis is flipped because it runs up in clip space but down in screen pixels.
    m_screenPosition = D3DXVECTOR2(projected.x, -projected.y);
    float intensity = m_baseIntensity;
    // Past the screen edge each axis takes off twice its overshoot. A light at (1.1, -1.15) goes
    // from 0.6 by 0.2 and 0.3 to 0.1; at 1.2 on both axes the result is negative and nothing is
    // drawn.
    for (float value : { m_screenPosition.x, m_screenPosition.y })
    {
        if (value < -1.2f || value > 1.2f)
            return;
        if (value < -1.0f)
            intensity += 2.0f * (1.0f + value);
        else if (value > 1.0f)
            intensity -= 2.0f * (value - 1.0f);
    }
    if (intensity < 0.0f)
        return;
    // SetStates opens the custom state that EndCustomState closes below. All early returns come
    // before it, so the two calls stay paired.
    SetStates();
    for (const Element& element : s_elements)
        DrawElement(element, intensity);
    m_engine->EndCustomState();
}

void CLensFlare::SetStates()
{
    m_engine->SetFVF(FlareFvf);
    m_engine->BeginCustomState();
    m_engine->SetRenderState(D3DRS_FOGENABLE, FALSE);
    m_engine->SetAlphaBlendMode(true);
    m_engine->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_engine->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    m_engine->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    // One plus one adds the quad to the picture: black texels change nothing, and alpha has no say
    // in the colour.
    m_engine->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    m_engine->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    IDirect3DDevice9* device = m_engine->GetDevice();
    if (device == nullptr)
        return;
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

void CLensFlare::DrawElement(const Element& element, float intensity)
{
    // This is the screen position times (1 - t): with x = 0.5 and t = 1.5 the centre lands at
    // -0.25, across the middle.
    float centreX = m_screenPosition.x - m_screenPosition.x * element.t;
    float centreY = m_screenPosition.y - m_screenPosition.y * element.t;
    // The size is half the width, in units where the screen spans -1 to 1. The factor 4/3 makes
    // quads square on a 4:3 screen: at 800x600, size 0.3 gives 120 pixels each way from the
    // centre.
    float height = element.size * 4.0f / 3.0f;
    float left = (centreX - element.size + 1.0f) / 2.0f * m_screenWidth;
    float right = (centreX + element.size + 1.0f) / 2.0f * m_screenWidth;
    float top = (centreY - height + 1.0f) / 2.0f * m_screenHeight;
    float bottom = (centreY + height + 1.0f) / 2.0f * m_screenHeight;
    float k = element.intensity * intensity;
    D3DCOLOR colour =
        D3DCOLOR_ARGB(255, Channel(element.red * k), Channel(element.green * k), Channel(element.blue * k));
    const float xs[4] = { left, right, left, right };
    const float ys[4] = { top, top, bottom, bottom };
    for (int index = 0; index < 4; ++index)
    {
        m_quad[index].x = xs[index];
        m_quad[index].y = ys[index];
        m_quad[index].colour = colour;
    }
    IKepTextureHandle* texture = m_textures != nullptr ? m_textures[element.texture] : nullptr;
    m_engine->SetTexture(0, texture != nullptr ? texture->GetTexture() : nullptr);
    m_engine->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, m_quad, sizeof(Vertex));
}
