#include "client/Tennis/camera/CamBezierPath.h"

#include "client/actors/CurveMath.h"

namespace
{
// Samples of a segment's polyline when it is measured.
const int kLengthSamples = 29;
// Below this the path has no length to share out and stays at its first point.
const float kShortestPath = 0.01f;
const float kSmallestFraction = 0.01f;
// The last segment takes every t up to a little past 1, so rounding never leaves the walk.
const float kLastSegmentEnd = 1.001f;
}

void CamBezierPath::AddControlPoint(const D3DXVECTOR3& point)
{
    m_points.push_back(point);
    const int count = static_cast<int>(m_points.size());
    if (count > 1 && (count - 4) % 3 == 0)
        ++m_segmentCount;
}

void CamBezierPath::Build()
{
    const int count = static_cast<int>(m_points.size());
    if (count > 0 && count != 3 * m_segmentCount + 1)
    {
        const int padding = count % (2 * m_segmentCount + 1);
        const D3DXVECTOR3 last = m_points.back();
        for (int copy = 0; copy < padding; ++copy)
            AddControlPoint(last);
    }
    m_lengths.assign(static_cast<size_t>(m_segmentCount), 0.0f);
    m_fractions.assign(static_cast<size_t>(m_segmentCount), 0.0f);
    m_totalLength = 0.0f;
    for (int segment = 0; segment < m_segmentCount; ++segment)
    {
        D3DXVECTOR3 previous = m_points[static_cast<size_t>(3 * segment)];
        float length = 0.0f;
        for (int sample = 1; sample <= kLengthSamples; ++sample)
        {
            const D3DXVECTOR3 point = SegmentPoint(segment, static_cast<float>(sample) / kLengthSamples);
            const D3DXVECTOR3 step = point - previous;
            length += D3DXVec3Length(&step);
            previous = point;
        }
        m_lengths[static_cast<size_t>(segment)] = length;
        m_totalLength += length;
    }
    if (m_totalLength <= kShortestPath)
        return;
    for (int segment = 0; segment < m_segmentCount; ++segment)
        m_fractions[static_cast<size_t>(segment)] = m_lengths[static_cast<size_t>(segment)] / m_totalLength;
}

D3DXVECTOR3 CamBezierPath::Evaluate(float t) const
{
    // Also a path read but never built: its measures do not cover its segments.
    if (m_segmentCount == 0 || m_fractions.size() != static_cast<size_t>(m_segmentCount))
        return m_points.empty() ? D3DXVECTOR3(0, 0, 0) : m_points.back();
    float before = 0.0f;
    for (int segment = 0; segment < m_segmentCount; ++segment)
    {
        const float fraction = m_fractions[static_cast<size_t>(segment)];
        if (fraction < kSmallestFraction)
            return SegmentPoint(segment, 0.0f);
        const float end = segment == m_segmentCount - 1 ? kLastSegmentEnd : before + fraction;
        if (t <= end)
            return SegmentPoint(segment, (t - before) / fraction);
        before += fraction;
    }
    return SegmentPoint(m_segmentCount - 1, 1.0f);
}

D3DXVECTOR3 CamBezierPath::SegmentPoint(int segment, float u) const
{
    const size_t first = static_cast<size_t>(3 * segment);
    D3DXVECTOR3 point;
    CubicBezierPoint(&point, m_points[first], m_points[first + 1], m_points[first + 2], m_points[first + 3], u);
    return point;
}
