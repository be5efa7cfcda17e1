/*
 * Draws a textured ribbon behind a moving edge given by two points. Update records the edge at
 * intervals, shortens the trail from its oldest end, lays a smooth triangle strip over the
 * remaining samples and uploads it; Render draws the last uploaded strip while the trail is
 * active. Samples run from oldest at index 0 to newest, and segment n joins samples n and n+1.
 * Init sets the array sizes and also resets the length, shrink time and interval, so those setters
 * belong after it; Update calls it when needed.
 */
#include "engine/scene/effects/KepTrailEffObj.h"

#include "engine/include/IKepRender.h"
#include "engine/include/IKepTextureHandle.h"

#include <algorithm>
#include <cstring>

namespace
{
// Both ends of the edge must lie closer than this to the newest sample for the trail to count as
// motionless.
const float kMovementThreshold = 0.1f;
const float kEmptyThreshold = 0.01f;
const float kTrimThreshold = 0.0001f;
const float kFractionThreshold = 0.001f;
const float kStripThreshold = 0.00001f;
const float kScrollStopThreshold = 0.01f;
const float kDefaultShrinkTime = 0.2f;
const float kDefaultMaxLength = 60.0f;
const float kCreatedMaxLength = 30.0f;
const float kDefaultSampleInterval = 20.0f;

D3DXVECTOR3 Midpoint(const KepTrailSample& sample)
{
    return (sample.m_a + sample.m_b) * 0.5f;
}

float Distance(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    const D3DXVECTOR3 difference = to - from;
    return D3DXVec3Length(&difference);
}

// Clears the pointer as well, so Free can run again, as it does when the destructor follows an
// earlier Free.
template <class T>
void ReleaseCom(T** object)
{
    if (*object != nullptr)
        (*object)->Release();
    *object = nullptr;
}
}

KepTrailEffObj::KepTrailEffObj(IKepRender* render)
    : m_render(render), m_initialised(0), m_sampleCapacity(0), m_subdivisions(0), m_pointCount(0), m_visible(0),
      m_additive(1), m_active(0), m_shrinkTime(kDefaultShrinkTime), m_maxLength(kCreatedMaxLength), m_started(0),
      m_sampleInterval(kDefaultSampleInterval), m_timeSinceSample(0.0f), m_sampleCount(0), m_vertexCount(0),
      m_primitiveCount(0), m_vertexBuffer(nullptr), m_indexBuffer(nullptr), m_samplesTaken(0), m_previousHead()
{
    memset(&m_material, 0, sizeof(m_material));
}

KepTrailEffObj::~KepTrailEffObj()
{
    Free();
}

// The object must have been created with new, and the pointer is dead after this call.
void KepTrailEffObj::Release()
{
    delete this;
}

void KepTrailEffObj::Free()
{
    ReleaseCom(&m_vertexBuffer);
    ReleaseCom(&m_indexBuffer);
    m_samples.clear();
    m_segments.clear();
    m_vertices.clear();
    m_indices.clear();
    m_edgeLengths.clear();
    m_initialised = 0;
    m_visible = 0;
}

// Needs m_vertexCount and m_indices to be set already. The indices never change, so they are
// written once here, while Upload rewrites the vertices. After a failure one buffer may exist;
// Init then calls Free.
bool KepTrailEffObj::CreateBuffers()
{
    if (m_render == nullptr)
        return false;
    const UINT vertexBytes = static_cast<UINT>(m_vertexCount * sizeof(KepTrailVertex));
    const UINT indexBytes = static_cast<UINT>(m_vertexCount * sizeof(WORD));
    // The renderer answers true when the device refused.
    if (m_render->CreateVertexBuffer(vertexBytes, 0, Fvf, &m_vertexBuffer) || m_vertexBuffer == nullptr)
        return false;
    if (m_render->CreateIndexBuffer(indexBytes, 0, &m_indexBuffer) || m_indexBuffer == nullptr)
        return false;
    void* data = nullptr;
    if (FAILED(m_indexBuffer->Lock(0, 0, &data, 0)) || data == nullptr)
        return false;
    memcpy(data, m_indices.data(), indexBytes);
    m_indexBuffer->Unlock();
    return true;
}

// Returns 1 on success and 0 when the strip would be too large or a buffer cannot be made. For 10
// segments and 4 subdivisions there are 40 points, 80 vertices, 78 triangles and 9 segments
// between samples.
int KepTrailEffObj::Init(int segments, int subdivisions)
{
    if (m_initialised != 0 || m_vertexBuffer != nullptr || m_indexBuffer != nullptr)
        Free();
    // At least two samples are needed to span a segment. This also keeps m_pointCount at 2 or
    // more, so the divisions by m_pointCount - 1 are never by zero.
    const int capacity = std::max(segments, 2);
    const int steps = subdivisions < 1 ? 1 : subdivisions;
    // The product is computed in 64 bits so that large arguments cannot overflow before the
    // comparison.
    if (2LL * capacity * steps > MaxStripVertices)
        return 0;
    m_sampleCapacity = capacity;
    m_subdivisions = steps;
    m_pointCount = capacity * steps;
    m_vertexCount = 2 * m_pointCount;
    m_primitiveCount = m_vertexCount - 2;
    m_samples.assign(capacity, KepTrailSample());
    m_segments.assign(capacity - 1, KepTrailSegment());
    m_vertices.assign(m_vertexCount, KepTrailVertex());
    for (int vertex = 0; vertex < m_vertexCount; ++vertex)
    {
        m_vertices[vertex].m_normal[0] = 1.0f;
        // Even vertices lie on edge A with v = 0, odd ones on edge B with v = 1. Only position and
        // u change afterwards.
        m_vertices[vertex].m_v = (vertex & 1) != 0 ? 1.0f : 0.0f;
    }
    m_indices.resize(m_vertexCount);
    for (int index = 0; index < m_vertexCount; ++index)
        m_indices[index] = static_cast<WORD>(index);
    m_edgeLengths.assign(2 * (m_pointCount - 1), 0.0f);
    m_sampleCount = 0;
    m_samplesTaken = 0;
    m_started = 0;
    m_timeSinceSample = 0.0f;
    m_shrinkTime = kDefaultShrinkTime;
    m_maxLength = kDefaultMaxLength;
    m_sampleInterval = kDefaultSampleInterval;
    m_material.Diffuse = { 1.0f, 1.0f, 1.0f, 1.0f };
    m_material.Ambient = { 1.0f, 1.0f, 1.0f, 1.0f };
    m_material.Specular = { 1.0f, 1.0f, 1.0f, 1.0f };
    m_material.Emissive = { 0.0f, 0.0f, 0.0f, 1.0f };
    m_material.Power = 16.0f;
    if (!CreateBuffers())
    {
        Free();
        return 0;
    }
    m_visible = 0;
    m_initialised = 1;
    return 1;
}

int KepTrailEffObj::SetMaxLength(float length)
{
    m_maxLength = length;
    return 1;
}

int KepTrailEffObj::SetShrinkTime(float seconds)
{
    m_shrinkTime = seconds;
    return 1;
}

int KepTrailEffObj::SetSampleInterval(float interval)
{
    m_sampleInterval = interval;
    return 1;
}

int KepTrailEffObj::SetAdditive(bool additive)
{
    m_additive = additive ? 1 : 0;
    return 1;
}

// Repeating the current state leaves the trail alone. A real change drops all samples, so a trail
// switched on again does not stretch from where it was last seen.
int KepTrailEffObj::SetActive(bool active)
{
    if ((m_active != 0) == active)
        return 1;
    m_timeSinceSample = 0.0f;
    m_sampleCount = 0;
    m_samplesTaken = 0;
    m_started = 0;
    m_active = active ? 1 : 0;
    m_visible = active ? 1 : 0;
    if (!active)
        std::fill(m_samples.begin(), m_samples.end(), KepTrailSample());
    return 1;
}

// Measures along the middle of the ribbon, directly from the samples, so it does not depend on
// when the segments were last computed.
float KepTrailEffObj::GetTotalLength() const
{
    float total = 0.0f;
    for (int segment = 0; segment + 1 < m_sampleCount; ++segment)
        total += Distance(Midpoint(m_samples[segment]), Midpoint(m_samples[segment + 1]));
    return total;
}

// True when this update records in overflow: every sample in use and more taken than there are.
bool KepTrailEffObj::Record(const D3DXVECTOR3& edgeA, const D3DXVECTOR3& edgeB)
{
    // The counter stops at one above the capacity. With room for 3 samples, the fourth call finds
    // them all in use, raises the counter to 4 and reports overflow.
    if (m_samplesTaken <= m_sampleCapacity)
        ++m_samplesTaken;
    bool overflow = false;
    if (m_sampleCount < m_sampleCapacity)
        ++m_sampleCount;
    else
        overflow = m_samplesTaken > m_sampleCapacity;
    // In overflow this overwrites the newest sample. Scroll then puts the overwritten one back a
    // slot lower, from m_previousHead.
    m_samples[m_sampleCount - 1].m_a = edgeA;
    m_samples[m_sampleCount - 1].m_b = edgeB;
    return overflow;
}

void KepTrailEffObj::ComputeSegment(int index)
{
    const KepTrailSample& from = m_samples[index];
    const KepTrailSample& to = m_samples[index + 1];
    KepTrailSegment& segment = m_segments[index];
    segment.m_deltaA = to.m_a - from.m_a;
    segment.m_deltaB = to.m_b - from.m_b;
    segment.m_length = Distance(Midpoint(from), Midpoint(to));
}

float KepTrailEffObj::ComputeSegments()
{
    float total = 0.0f;
    for (int index = 0; index + 1 < m_sampleCount; ++index)
    {
        ComputeSegment(index);
        total += m_segments[index].m_length;
    }
    return total;
}

// Cuts the given length off the oldest end and needs fresh segments. Consumed samples are not
// removed but collapsed onto the new end, so the sample count stays. With lengths 2, 5, 5 and
// amount 4, the first segment drops to 0, the remaining 2 takes 0.4 of the second, samples 0 and 1
// both move to that point and the second keeps length 3. The deltas are stale afterwards, so
// Update computes the segments again.
void KepTrailEffObj::Trim(float amount)
{
    for (int index = 0; index + 1 < m_sampleCount && amount >= kTrimThreshold; ++index)
    {
        KepTrailSegment& segment = m_segments[index];
        // Segments collapsed by an earlier trim have nothing left to give.
        if (segment.m_length < kTrimThreshold)
            continue;
        if (segment.m_length <= amount)
        {
            for (int sample = 0; sample <= index; ++sample)
                m_samples[sample] = m_samples[index + 1];
            amount -= segment.m_length;
            segment.m_length = 0.0f;
            continue;
        }
        const float fraction = segment.m_length < kFractionThreshold ? 0.0f : amount / segment.m_length;
        if (fraction >= kTrimThreshold)
        {
            KepTrailSample cut = m_samples[index];
            cut.m_a += fraction * segment.m_deltaA;
            cut.m_b += fraction * segment.m_deltaB;
            // The collapsed samples before the cut move with it, or the cut length would come back.
            for (int sample = 0; sample <= index; ++sample)
                m_samples[sample] = cut;
        }
        segment.m_length -= amount;
        return;
    }
}

// Makes room after an overflow by moving samples one slot towards the old end, starting with the
// head from before this update. Sample 0 is not replaced here; it marks the end of the trail,
// which Trim moves.
void KepTrailEffObj::Scroll()
{
    KepTrailSample carried = m_previousHead;
    for (int index = m_sampleCount - 2; index >= 1; --index)
    {
        const KepTrailSample former = m_samples[index];
        m_samples[index] = carried;
        carried = former;
        ComputeSegment(index);
        // Below this slot the trail is collapsed, so the sample being carried lies almost on its
        // neighbour and can be dropped without changing the shape.
        if (m_segments[index - 1].m_length < kScrollStopThreshold)
            return;
    }
}

void KepTrailEffObj::PlacePoint(int point, const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    KepTrailVertex& onA = m_vertices[2 * point];
    KepTrailVertex& onB = m_vertices[2 * point + 1];
    memcpy(onA.m_position, &a, sizeof(onA.m_position));
    memcpy(onB.m_position, &b, sizeof(onB.m_position));
}

// Spreads m_pointCount points evenly along the trail by length, on Catmull-Rom curves through the
// samples. The total must be above zero. With lengths 6 and 4 and 11 points the step is 1: the
// first segment takes 7 points at 0 to 6, the second the other 4 at 1 to 4 along its own length.
void KepTrailEffObj::BuildStrip(float total)
{
    const int segmentCount = m_sampleCount - 1;
    const float step = total / (m_pointCount - 1);
    // The last segment with real length takes all points that are left, so it has to be known
    // before the loop; otherwise rounding in the counts could leave points unplaced.
    int last = -1;
    for (int index = 0; index < segmentCount; ++index)
        if (m_segments[index].m_length >= kStripThreshold)
            last = index;
    int remaining = m_pointCount;
    int placed = 0;
    float earlierLength = 0.0f;
    bool first = true;
    for (int index = 0; index <= last && remaining > 0; ++index)
    {
        const float length = m_segments[index].m_length;
        if (length < kStripThreshold)
            continue;
        int count = static_cast<int>(length / step) + 1;
        // The joint already has a point from the segment before, so later segments do not count
        // their own start.
        if (!first && count > 1)
            --count;
        if (index == last)
            count = remaining;
        count = std::min(count, remaining);
        // At either end of the trail the missing neighbour is replaced by the end sample itself.
        const KepTrailSample& s0 = m_samples[std::max(index - 1, 0)];
        const KepTrailSample& s1 = m_samples[index];
        const KepTrailSample& s2 = m_samples[index + 1];
        const KepTrailSample& s3 = m_samples[std::min(index + 2, m_sampleCount - 1)];
        // The distance from this segment's start to its first point, which carries the even
        // spacing over the joint.
        const float start = placed * step - earlierLength;
        for (int point = 0; point < count; ++point)
        {
            const float s = std::min(1.0f, std::max(0.0f, (start + point * step) / length));
            D3DXVECTOR3 a, b;
            D3DXVec3CatmullRom(&a, &s0.m_a, &s1.m_a, &s2.m_a, &s3.m_a, s);
            D3DXVec3CatmullRom(&b, &s0.m_b, &s1.m_b, &s2.m_b, &s3.m_b, s);
            PlacePoint(placed + point, a, b);
        }
        placed += count;
        remaining -= count;
        earlierLength += length;
        first = false;
    }
}

// Sets u from the distance travelled, separately for each edge, so the texture is not squeezed
// where points lie close. Steps of 1, 1 and 2 give u 0, 0.25, 0.5 and 1. The lengths are stored
// with edge A in even and edge B in odd places.
void KepTrailEffObj::ComputeTexCoords()
{
    float wholeA = 0.0f, wholeB = 0.0f;
    for (int point = 1; point < m_pointCount; ++point)
    {
        const float* a0 = m_vertices[2 * point - 2].m_position;
        const float* a1 = m_vertices[2 * point].m_position;
        const float* b0 = m_vertices[2 * point - 1].m_position;
        const float* b1 = m_vertices[2 * point + 1].m_position;
        m_edgeLengths[2 * (point - 1)] = Distance(D3DXVECTOR3(a0), D3DXVECTOR3(a1));
        m_edgeLengths[2 * (point - 1) + 1] = Distance(D3DXVECTOR3(b0), D3DXVECTOR3(b1));
        wholeA += m_edgeLengths[2 * (point - 1)];
        wholeB += m_edgeLengths[2 * (point - 1) + 1];
    }
    float alongA = 0.0f, alongB = 0.0f;
    m_vertices[0].m_u = m_vertices[1].m_u = 0.0f;
    for (int point = 1; point < m_pointCount; ++point)
    {
        alongA += m_edgeLengths[2 * (point - 1)];
        alongB += m_edgeLengths[2 * (point - 1) + 1];
        // An edge that did not move at all spreads its texture evenly.
        const float even = static_cast<float>(point) / (m_pointCount - 1);
        m_vertices[2 * point].m_u = wholeA > 0.0f ? alongA / wholeA : even;
        m_vertices[2 * point + 1].m_u = wholeB > 0.0f ? alongB / wholeB : even;
    }
}

void KepTrailEffObj::Upload()
{
    void* data = nullptr;
    if (m_vertexBuffer == nullptr || FAILED(m_vertexBuffer->Lock(0, 0, &data, 0)) || data == nullptr)
        return;
    memcpy(data, m_vertices.data(), m_vertices.size() * sizeof(KepTrailVertex));
    m_vertexBuffer->Unlock();
}

// Call once per frame with the current edge. Every path returns 1, even when Init fails or an edge
// is null, so the result does not tell whether a strip was built.
int KepTrailEffObj::Update(float elapsedMs, const D3DXVECTOR3* edgeA, const D3DXVECTOR3* edgeB)
{
    if (m_initialised == 0 && Init(DefaultSegments, DefaultSubdivisions) == 0)
        return 1;
    if (edgeA == nullptr || edgeB == nullptr)
        return 1;
    bool due = false;
    if (m_started != 0)
    {
        m_timeSinceSample += elapsedMs;
        // The excess is dropped: with 16 per call and an interval of 20, every second call
        // records.
        if (m_timeSinceSample >= m_sampleInterval)
        {
            m_timeSinceSample = 0.0f;
            due = true;
        }
    }
    bool moving = true;
    if (m_sampleCount > 0)
    {
        // This test must come before Record, which may overwrite the newest sample with the
        // current edge and make the distance zero.
        const KepTrailSample& newest = m_samples[m_sampleCount - 1];
        moving =
            !(Distance(*edgeA, newest.m_a) < kMovementThreshold && Distance(*edgeB, newest.m_b) < kMovementThreshold);
    }
    bool overflow = false;
    if (due || m_started == 0)
        overflow = Record(*edgeA, *edgeB);
    if (m_sampleCount == 1)
    {
        // Scroll and the interval clock need a first sample to start from. m_started stays set
        // when the trail empties, so after that a new sample waits for the interval.
        m_previousHead = m_samples[0];
        m_started = 1;
    }
    if (m_sampleCount < 2)
        return 1;

    float total = ComputeSegments();
    // Too short to draw. Dropping the samples lets the trail begin anew at the next recorded edge.
    if (total < kEmptyThreshold)
    {
        m_visible = 0;
        m_sampleCount = 0;
        return 1;
    }
    m_visible = 1;
    float amount = 0.0f;
    if (total > m_maxLength)
    {
        amount = total - m_maxLength;
        // Counting as moving lets Scroll run in an overflow even if the edge itself stood still.
        moving = true;
    }
    else if (!moving)
    {
        // Without a shrink time the motionless trail goes at once.
        amount = m_shrinkTime > 0.0f ? std::max(total * (elapsedMs * 0.001f) / m_shrinkTime, 1.0f) : total;
    }
    if (amount > 0.0f)
        Trim(amount);
    if (overflow && moving && m_sampleCount >= 3)
        Scroll();
    // Trim and Scroll have moved samples, so lengths and total must be taken again before the
    // strip is built.
    total = ComputeSegments();
    // Trimming may leave nothing to stretch a strip over; the next update empties the trail.
    if (total >= kEmptyThreshold)
        BuildStrip(total);
    const KepTrailSample& newest = m_samples[m_sampleCount - 1];
    // Pins the final point exactly to the newest sample, whatever rounding did in BuildStrip.
    PlacePoint(m_pointCount - 1, newest.m_a, newest.m_b);
    // Kept for the next overflow, when Record overwrites this sample and Scroll needs it.
    m_previousHead = newest;
    ComputeTexCoords();
    Upload();
    return 1;
}

// Draws nothing until the trail is active and Update has made it visible with at least two
// samples. It returns 1 either way.
int KepTrailEffObj::Render(IKepTextureHandle* texture)
{
    if (m_initialised == 0 || m_visible == 0 || m_active == 0 || m_sampleCount < 2 || m_render == nullptr)
        return 1;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_render->SetTransform(D3DTS_WORLD, &identity);
    m_render->BeginCustomState();
    m_render->SetRenderState(D3DRS_AMBIENT, 0);
    m_render->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // The ribbon can twist and be seen from both sides, so neither face may be culled.
    m_render->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_render->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_render->SetRenderState(D3DRS_ALPHAREF, 0);
    m_render->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    m_render->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    m_render->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    // Additive trails only brighten what is behind them; the others cover it according to their
    // alpha.
    m_render->SetRenderState(D3DRS_DESTBLEND, m_additive != 0 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
    m_render->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_render->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_render->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_render->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_render->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_render->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    m_render->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    IDirect3DBaseTexture9* picture = texture != nullptr ? texture->GetTexture() : nullptr;
    if (picture != nullptr)
    {
        const unsigned stages = m_render->GetMaxSimultaneousTextures();
        for (unsigned stage = 1; stage < stages; ++stage)
            m_render->SetTexture(stage, nullptr);
    }
    m_render->SetTexture(0, picture);
    m_render->SetMaterial(&m_material);
    m_render->SetFVF(Fvf);
    m_render->SetStreamSource(0, m_vertexBuffer, 0, sizeof(KepTrailVertex));
    m_render->SetIndices(m_indexBuffer);
    m_render->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, m_vertexCount, 0, m_primitiveCount);
    m_render->EndCustomState();
    return 1;
}
