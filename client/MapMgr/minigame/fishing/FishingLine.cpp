/*
 * Holds a cubic curve from start to end and turns it into a list of separate line segments for the
 * device. SetEnds places the four curve points, Build samples them, and Draw sends the vertices
 * made by the last Build, so moved ends show only after another Build. Reset drops the samples,
 * which makes Draw do nothing until then.
 */
#include "client/MapMgr/minigame/fishing/FishingLine.h"

#include "client/actors/CurveMath.h"
#include "engine/include/IKepEngine.h"

namespace
{

const int kWorldTransform = 256;
const float kControlShare1 = 0.33f;
const float kControlShare2 = 0.66f;

FishingLineVertex VertexAt(const D3DXVECTOR3& point)
{
    return FishingLineVertex{ point.x, point.y, point.z, FishingLine::kColour };
}

}

FishingLine::FishingLine() : m_sampleCount(0)
{
    Reset(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

void FishingLine::Reset(const D3DXVECTOR3& point)
{
    m_start = m_control1 = m_control2 = m_end = point;
    for (FishingLineVertex& vertex : m_vertices)
        vertex = VertexAt(point);
    for (float& parameter : m_parameters)
        parameter = 0.0f;
    m_sampleCount = 0;
}

void FishingLine::SetEnds(const D3DXVECTOR3* start, const D3DXVECTOR3* control1, const D3DXVECTOR3* control2,
                          const D3DXVECTOR3* end, bool sag)
{
    if (start != nullptr)
        m_start = *start;
    if (end != nullptr)
        m_end = *end;
    // Taken after both ends are updated, as the default control points are shares of the new span.
    // With start x 0 and end x 100 they lie at x 33 and 66; sag replaces only their height.
    const D3DXVECTOR3 span = m_end - m_start;
    if (control1 != nullptr)
    {
        m_control1 = *control1;
    }
    else
    {
        m_control1 = m_start + span * kControlShare1;
        if (sag)
            m_control1.y = kSagHeight1;
    }
    if (control2 != nullptr)
    {
        m_control2 = *control2;
    }
    else
    {
        m_control2 = m_start + span * kControlShare2;
        if (sag)
            m_control2.y = kSagHeight2;
    }
}

// A line list needs both ends of each segment, so inner samples are stored twice. Sample 0 fills
// vertex 0, sample 1 vertex 1, sample 2 copies vertex 1 to 2 and fills 3, and sample 30 fills 58
// and 59, the last of the 60.
void FishingLine::AddSample(const D3DXVECTOR3& point, float t)
{
    if (m_sampleCount > kSegments)
        return;
    m_parameters[m_sampleCount] = t;
    if (m_sampleCount == 0)
    {
        m_vertices[0] = VertexAt(point);
    }
    else
    {
        // Each later sample closes a segment that opens on the sample before it.
        const int segment = m_sampleCount - 1;
        m_vertices[segment * 2] = segment == 0 ? m_vertices[0] : m_vertices[segment * 2 - 1];
        m_vertices[segment * 2 + 1] = VertexAt(point);
    }
    ++m_sampleCount;
}

void FishingLine::Build(float tension)
{
    m_sampleCount = 0;
    for (int sample = 0; sample <= kSegments; ++sample)
    {
        // The number of samples stays 31 at any tension; only their spacing shrinks. At tension
        // 0.5 sample 15 has t 0.25 and sample 30 has t 0.5.
        const float t = static_cast<float>(sample) / static_cast<float>(kSegments) * tension;
        D3DXVECTOR3 point;
        CubicBezierPoint(&point, m_start, m_control1, m_control2, m_end, t);
        AddSample(point, t);
    }
}

void FishingLine::Draw(IKepEngine* engine) const
{
    if (engine == nullptr || m_sampleCount < 2)
        return;
    // The vertices are already in world space, so the world transform must be the identity.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    engine->BeginCustomState();
    engine->SetTransform(kWorldTransform, &identity);
    engine->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    engine->SetRenderState(D3DRS_LIGHTING, FALSE);
    engine->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    engine->SetTexture(0, nullptr);
    engine->DrawPrimitiveUP(D3DPT_LINELIST, kSegments, m_vertices, sizeof(FishingLineVertex));
    engine->EndCustomState();
}
