/*
 * Stretches a textured quad from a fixed start edge to a moving edge, then fades it out. Reset
 * fills in the normals and texture coordinates, which Start leaves alone, so it has to run before
 * the first streak is drawn. Start places the four corners, Update drags the moving edge until
 * Stop switches it to fading, and Render draws the strip and ends a streak whose fade is complete.
 */
#include "client/Tennis/court/CShotStreak.h"

#include "engine/include/IKepEngine.h"
#include "engine/include/IKepTextureHandle.h"

namespace
{

const float StreakHeight = 2.0f;
// Two seconds from stop to gone.
const float FadePerMillisecond = 0.001f * 0.5f;
const D3DCOLOR OpaqueWhite = 0xFFFFFFFF;
const D3DCOLOR OpaqueBlack = 0xFF000000;

}

CShotStreak::CShotStreak()
    : m_active(false), m_fading(false), m_halfWidth(5.0f), m_vertices(), m_start(0.0f, 0.0f, 0.0f),
      m_direction(0.0f, 0.0f, 0.0f), m_side(0.0f, 0.0f, 0.0f), m_fade(0.0f), m_engine(nullptr)
{
}

void CShotStreak::Reset()
{
    // u is 0 at the start edge and 1 at the moving edge, so the texture stretches as the streak
    // grows.
    static const float texCoords[4][2] = { { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 0.0f, 0.0f }, { 1.0f, 0.0f } };
    for (int corner = 0; corner < 4; ++corner)
    {
        m_vertices[corner].normal = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        m_vertices[corner].u = texCoords[corner][0];
        m_vertices[corner].v = texCoords[corner][1];
    }
    SetColours(OpaqueWhite);
}

void CShotStreak::Start(const D3DXVECTOR3* position, const D3DXVECTOR3* direction, float halfWidth)
{
    m_fade = 0.0f;
    m_active = true;
    m_fading = false;
    m_halfWidth = halfWidth;
    m_start = *position;
    m_direction = *direction;
    // cross(direction, up), deliberately not normalised: the width follows the direction's length.
    m_side = D3DXVECTOR3(-direction->z, 0.0f, direction->x);
    // For direction (0, 0, 10) and half width 5, m_side is (-10, 0, 0) and the start edge spans 50
    // units either side of the start point.
    m_vertices[0].position = m_start + m_halfWidth * m_side;
    m_vertices[2].position = m_start - m_halfWidth * m_side;
    m_vertices[1].position = m_vertices[0].position + m_direction;
    m_vertices[3].position = m_vertices[2].position + m_direction;
    for (StreakVertex& vertex : m_vertices)
        vertex.position.y = StreakHeight;
    SetColours(OpaqueBlack);
}

void CShotStreak::Stop()
{
    if (m_active)
        m_fading = true;
}

void CShotStreak::Update(float milliseconds, const D3DXVECTOR3* position)
{
    if (!m_active)
        return;
    if (m_fading)
    {
        // 500 ms adds 0.25, which leaves an alpha of 191 (0.75 * 255, truncated).
        m_fade += milliseconds * FadePerMillisecond;
        if (m_fade > 1.0f)
            m_fade = 1.0f;
        const DWORD alpha = static_cast<DWORD>(static_cast<int>((1.0f - m_fade) * 255.0f)) & 0xFF;
        SetColours(alpha << 24);
        return;
    }
    m_vertices[1].position = *position + m_halfWidth * m_side;
    m_vertices[3].position = *position - m_halfWidth * m_side;
}

void CShotStreak::Render(IKepTextureHandle* texture)
{
    if (!m_active || m_engine == nullptr)
        return;
    m_engine->SetTexture(0, texture != nullptr ? texture->GetTexture() : nullptr);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_engine->SetTransform(D3DTS_WORLD, &identity);
    m_engine->SetFVF(VertexFvf);
    m_engine->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, m_vertices, sizeof(StreakVertex));
    // The streak ends here, not in Update, so the fully transparent state is drawn once before
    // IsActive turns false.
    if (m_fade >= 1.0f)
        m_active = false;
}

void CShotStreak::SetColours(D3DCOLOR colour)
{
    for (StreakVertex& vertex : m_vertices)
        vertex.colour = colour;
}
