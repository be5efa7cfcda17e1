/*
 * Draws textured rectangles in screen coordinates, each as a strip of two triangles. Position,
 * size and colour go into the four stored vertices at once, while texture coordinates wait for
 * Render because they need the texture's size. Render scales and turns a copy of the vertices, so
 * nothing builds up from draw to draw. It sets no blending or filtering itself, so draws belong
 * between Sprite2DBegin, which sets those states, and Sprite2DEnd.
 */
#include "client/gui/windows/CSprite2D.h"

#include "client/gui/windows/IGuiSystem.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepTextureHandle.h"

#include <cmath>

namespace
{

const float DegreesToRadians = 0.017453292f;

// Truncates instead of rounding, so 0.5 gives 127. The mask keeps only the low byte, so values
// beyond 1 wrap: 1.5 gives 382, of which 126 is left.
DWORD AlphaByte(float value)
{
    return static_cast<DWORD>(static_cast<int>(value * 255.0f)) & 0xFF;
}

}

CSprite2D::CSprite2D()
    : m_vertices(), m_sourceLeft(0), m_sourceTop(0), m_sourceRight(64), m_sourceBottom(64), m_x(0.0f), m_y(0.0f),
      m_width(64.0f), m_height(64.0f), m_scale(1.0f), m_alpha(1.0f), m_rotation(0.0f), m_scalePending(false),
      m_rotationPending(false), m_texCoordsPending(true)
{
    for (GuiVertex& vertex : m_vertices)
    {
        vertex.colour = 0xFFFFFFFF;
        vertex.z = 0.0f;
        // Pre-transformed vertices skip the world, view and projection matrices; with rhw 1, x and
        // y are plain pixels.
        vertex.rhw = 1.0f;
    }
    UpdateVertices();
}

void CSprite2D::SetPosition(float x, float y)
{
    m_x = x;
    m_y = y;
    UpdateVertices();
}

void CSprite2D::SetSize(float width, float height)
{
    m_width = width;
    m_height = height;
    UpdateVertices();
}

void CSprite2D::SetSourceRect(RECT source)
{
    m_sourceLeft = source.left;
    m_sourceTop = source.top;
    m_sourceRight = source.right;
    m_sourceBottom = source.bottom;
    m_texCoordsPending = true;
}

void CSprite2D::SetSourceRectXYWH(int left, int top, int rightEnd, int bottomEnd)
{
    m_sourceLeft = left;
    m_sourceTop = top;
    // The ends drop by 1 because UpdateTexCoords aims at texel centres: 0 to 64 is stored as 0 to
    // 63, which on a texture 64 wide gives u from 0.5/64 to 63.5/64.
    m_sourceRight = rightEnd - 1;
    m_sourceBottom = bottomEnd - 1;
}

void CSprite2D::SetScale(float scale)
{
    m_scale = scale;
    m_scalePending = true;
}

void CSprite2D::SetRotation(float degrees)
{
    m_rotation = degrees;
    m_rotationPending = true;
}

void CSprite2D::SetAlpha(float alpha)
{
    if (alpha < 0.0f)
        alpha = 0.0f;
    if (alpha > 1.0f)
        alpha = 1.0f;
    m_alpha = alpha;
    // The colour bits are set to white, so this also removes a tint given by SetColor.
    const D3DCOLOR colour = (AlphaByte(alpha) << 24) | 0xFFFFFF;
    for (GuiVertex& vertex : m_vertices)
        vertex.colour = colour;
}

// Sets the vertex colour only: m_alpha stays, so GetAlpha keeps answering the last SetAlpha. The
// four values are not clamped and need to lie in 0..1.
void CSprite2D::SetColor(float alpha, float red, float green, float blue)
{
    const D3DCOLOR colour =
        (AlphaByte(alpha) << 24) | (AlphaByte(red) << 16) | (AlphaByte(green) << 8) | AlphaByte(blue);
    for (GuiVertex& vertex : m_vertices)
        vertex.colour = colour;
}

void CSprite2D::UpdateVertices()
{
    // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift lines texels up
    // with pixels. An x of 10 with a width of 64 runs from 9.5 to 73.5.
    const float left = m_x - 0.5f;
    const float top = m_y - 0.5f;
    const float right = m_x + m_width - 0.5f;
    const float bottom = m_y + m_height - 0.5f;
    // The corners go top left, top right, bottom left, bottom right, as a triangle strip needs
    // them. UpdateTexCoords and the centre in Render rely on the same order.
    m_vertices[0].x = left;
    m_vertices[0].y = top;
    m_vertices[1].x = right;
    m_vertices[1].y = top;
    m_vertices[2].x = left;
    m_vertices[2].y = bottom;
    m_vertices[3].x = right;
    m_vertices[3].y = bottom;
}

// Each early return leaves the mark set, so the next draw tries again. After a success the
// coordinates stay the same, whatever texture is drawn next, until SetSourceRect marks them again.
void CSprite2D::UpdateTexCoords(IKepTextureHandle* texture)
{
    if (texture == nullptr)
        return;
    int texelsWide = texture->GetWidth();
    int texelsHigh = texture->GetHeight();
    // Handles of textures loaded from files may not know their size; their surface does.
    if ((texelsWide <= 0 || texelsHigh <= 0) && !GetGuiTextureSize(texture, &texelsWide, &texelsHigh))
        return;
    if (texelsWide <= 0 || texelsHigh <= 0)
        return;
    const float width = static_cast<float>(texelsWide);
    const float height = static_cast<float>(texelsHigh);
    const float uLeft = m_sourceLeft / width + 0.5f / width;
    const float vTop = m_sourceTop / height + 0.5f / height;
    const float uRight = m_sourceRight / width + 0.5f / width;
    const float vBottom = m_sourceBottom / height + 0.5f / height;
    m_vertices[0].u = uLeft;
    m_vertices[0].v = vTop;
    m_vertices[1].u = uRight;
    m_vertices[1].v = vTop;
    m_vertices[2].u = uLeft;
    m_vertices[2].v = vBottom;
    m_vertices[3].u = uRight;
    m_vertices[3].v = vBottom;
    m_texCoordsPending = false;
}

void CSprite2D::Render(IKepTextureHandle* texture)
{
    if (m_texCoordsPending)
        UpdateTexCoords(texture);
    GuiVertex quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = m_vertices[i];
    // Corners 0 and 1 give the centre's x, corners 0 and 2 its y. With x from 9.5 to 73.5 the
    // centre is 41.5, and a scale of 2 moves the left edge to -22.5.
    const float centreX = m_vertices[0].x + (m_vertices[1].x - m_vertices[0].x) * 0.5f;
    const float centreY = m_vertices[0].y + (m_vertices[2].y - m_vertices[0].y) * 0.5f;
    // Within 0.001 of 1 counts as unscaled.
    if (m_scale + 0.001f < 1.0f || m_scale - 0.001f >= 1.0f)
    {
        for (GuiVertex& corner : quad)
        {
            corner.x = (corner.x - centreX) * m_scale + centreX;
            corner.y = (corner.y - centreY) * m_scale + centreY;
        }
        m_scalePending = false;
    }
    // The scale is tested by its value and holds for later draws, but the rotation depends on its
    // mark and lasts for one draw.
    if (m_rotationPending)
    {
        const float radians = m_rotation * DegreesToRadians;
        const float cosine = std::cos(radians);
        const float sine = std::sin(radians);
        for (GuiVertex& corner : quad)
        {
            const float dx = corner.x - centreX;
            const float dy = corner.y - centreY;
            // Screen y grows downward, so positive degrees turn the quad clockwise.
            corner.x = dx * cosine - dy * sine + centreX;
            corner.y = dx * sine + dy * cosine + centreY;
        }
        m_rotationPending = false;
    }
    IKepEngine* engine = GetGuiEngine();
    // The rotation mark is already cleared here, so a draw without an engine still uses the
    // rotation up.
    if (engine == nullptr)
        return;
    engine->SetTexture(0, texture != nullptr ? texture->GetTexture() : nullptr);
    engine->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(GuiVertex));
}

// Both sizes are 0 whenever the answer is false. The resource type is checked before the cast
// because cube and volume textures are not IDirect3DTexture9.
bool GetGuiTextureSize(IKepTextureHandle* texture, int* width, int* height)
{
    *width = 0;
    *height = 0;
    if (texture == nullptr)
        return false;
    IDirect3DBaseTexture9* base = texture->GetTexture();
    if (base == nullptr || base->GetType() != D3DRTYPE_TEXTURE)
        return false;
    D3DSURFACE_DESC description = {};
    if (FAILED(static_cast<IDirect3DTexture9*>(base)->GetLevelDesc(0, &description)))
        return false;
    *width = static_cast<int>(description.Width);
    *height = static_cast<int>(description.Height);
    return true;
}

void Sprite2DBegin()
{
    IKepEngine* engine = GetGuiEngine();
    if (engine == nullptr)
        return;
    engine->BeginCustomState();
    engine->SetFVF(GuiVertexFvf);
    engine->EnableFog(false);
    engine->SetRenderState(D3DRS_ALPHAREF, 0);
    engine->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    engine->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    engine->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    engine->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Stage and sampler states go straight to the device and are skipped without one; the render
    // states go through the engine either way.
    IDirect3DDevice9* device = engine->GetDevice();
    if (device != nullptr)
    {
        // Texture and vertex colour are multiplied, which is how SetAlpha fades a sprite: an
        // opaque texel with vertex alpha 127 blends at about half.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    }
    engine->SetRenderState(D3DRS_ZENABLE, FALSE);
    engine->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    engine->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    engine->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    engine->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    engine->SetRenderState(D3DRS_LIGHTING, FALSE);
    engine->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    engine->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    engine->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    if (device == nullptr)
        return;
    // Unbinds what earlier drawing left on the stages; Render then binds its own texture to stage
    // 0.
    const unsigned stages = engine->GetMaxSimultaneousTextures();
    for (unsigned stage = 0; stage < stages; ++stage)
        device->SetTexture(stage, nullptr);
}

void Sprite2DEnd()
{
    IKepEngine* engine = GetGuiEngine();
    if (engine != nullptr)
        engine->EndCustomState();
}
