/*
 * Marks one court zone on the ground with a translucent quad that blinks and then disappears. Show
 * copies the zone's box into four world-space corners and restarts the blink state; Render
 * advances that state once a frame and hands over to Draw, which turns the time left into alpha
 * and submits the quad. Until Show has accepted a zone the blink count is 0 and Render does
 * nothing.
 */
#include "client/Tennis/ai/CAIZoneMarker.h"

#include "engine/include/IKepEngine.h"

static_assert(sizeof(CAIZoneMarker::Vertex) == 36, "the marker is drawn with 36-byte vertices");

namespace
{

// The flags describe Vertex field by field, so a change to the struct needs a matching change
// here.
const DWORD kMarkerFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
const float kHeight = 0.1f;
const int kZonesPerHalf = 9;
const int kZoneCount = 18;
// Two triangles, clockwise seen from above.
const WORD kIndices[6] = { 0, 1, 2, 0, 2, 3 };

}

CAIZoneMarker::CAIZoneMarker(const float (*zones)[4])
    : m_zones(zones), m_vertices(), m_blinkCount(0), m_blinkTimer(kFadeSeconds)
{
    for (Vertex& vertex : m_vertices)
    {
        vertex.position = D3DXVECTOR3(0.0f, kHeight, 0.0f);
        vertex.normal = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        vertex.colour = 0;
        vertex.u = 0.0f;
        vertex.v = 1.0f;
    }
}

void CAIZoneMarker::Show(int zone, int side)
{
    // Zone 4 is row 4 for side 1 and row 13 for any other side. A row outside the table leaves the
    // current marker and its blinking as they were.
    const int row = side == 1 ? zone : zone + kZonesPerHalf;
    if (m_zones == nullptr || row < 0 || row >= kZoneCount)
        return;
    const float* box = m_zones[row];
    m_vertices[0].position = D3DXVECTOR3(box[0], kHeight, box[1]);
    m_vertices[1].position = D3DXVECTOR3(box[0], kHeight, box[3]);
    m_vertices[2].position = D3DXVECTOR3(box[2], kHeight, box[3]);
    m_vertices[3].position = D3DXVECTOR3(box[2], kHeight, box[1]);
    m_blinkCount = kBlinks;
    m_blinkTimer = kFadeSeconds;
}

void CAIZoneMarker::Render(IKepEngine* engine, float seconds)
{
    if (m_blinkCount <= 0)
        return;
    m_blinkTimer -= seconds;
    if (m_blinkTimer < 0.0f)
    {
        // The overshoot is dropped, so one long frame ends at most one blink.
        m_blinkTimer = 0.0f;
        --m_blinkCount;
    }
    if (m_blinkCount <= 0)
        return;
    Draw(engine);
    if (m_blinkTimer == 0.0f)
        m_blinkTimer = kFadeSeconds;
}

void CAIZoneMarker::Draw(IKepEngine* engine)
{
    // Alpha falls from 100 towards 0 on a scale of 255; with 0.15 s left it is about 50.
    const int alpha = static_cast<int>(m_blinkTimer / kFadeSeconds * 100.0f);
    for (Vertex& vertex : m_vertices)
        vertex.colour = D3DCOLOR_ARGB(alpha, 0, 100, 0);
    if (engine == nullptr)
        return;
    IDirect3DDevice9* device = engine->GetDevice();
    if (device == nullptr)
        return;
    engine->BeginCustomState();
    // The corners already hold world coordinates, so the world transform must not move them.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    engine->SetTransform(D3DTS_WORLD, &identity);
    engine->SetTexture(0, nullptr);
    engine->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    engine->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    engine->SetRenderState(D3DRS_LIGHTING, FALSE);
    engine->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    engine->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    engine->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    engine->SetFVF(kMarkerFormat);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kIndices, D3DFMT_INDEX16, m_vertices, sizeof(Vertex));
    engine->EndCustomState();
}
