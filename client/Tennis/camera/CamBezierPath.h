#pragma once

#include "engine/include/KepPlatform.h"

#include <vector>

// A chain of cubic Bezier segments sharing their end points (segment i uses points 3i to 3i + 3),
// walked by the share of the chain's length each segment holds.
class CamBezierPath
{
public:
    // Points 4, 7, 10 ... each complete one more segment.
    void AddControlPoint(const D3DXVECTOR3& point);
    // Pads an incomplete last segment with copies of the last point, then measures every segment.
    void Build();
    // t from 0 to 1 over the whole chain. A path without a complete segment answers its last
    // point (none: the origin).
    D3DXVECTOR3 Evaluate(float t) const;

    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    int GetSegmentCount() const { return m_segmentCount; }
    const std::vector<float>& GetFractions() const { return m_fractions; }
    float GetTotalLength() const { return m_totalLength; }

private:
    D3DXVECTOR3 SegmentPoint(int segment, float u) const;

    std::vector<D3DXVECTOR3> m_points;
    int m_segmentCount = 0;
    std::vector<float> m_lengths;
    std::vector<float> m_fractions;
    float m_totalLength = 0.0f;
};
