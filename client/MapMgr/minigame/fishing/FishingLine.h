#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>

class IKepEngine;

// One drawn line vertex: position and diffuse colour, 16 bytes as the device reads them.
struct FishingLineVertex
{
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(FishingLineVertex) == 16, "the line's vertex stride is 16 bytes");

// A fishing line from the rod tip to the float: a cubic Bezier curve through two control points,
// sampled 31 times into 30 line segments. A tension below 1 samples only the first part of the
// curve, 0 collapses every vertex onto the rod tip.
class FishingLine
{
public:
    static constexpr int kSegments = 30;
    static constexpr uint32_t kColour = 0x88CCCCCC;
    // Where the slack line's control points hang when the caller gives none: on the water and below.
    static constexpr float kSagHeight1 = 0.0f;
    static constexpr float kSagHeight2 = -3.0f;

    FishingLine();

    // Every point at point, no samples.
    void Reset(const D3DXVECTOR3& point);
    // Start and end are kept when given; a control point not given is the 0.33 (0.66) point from
    // start to end, hung at the sag heights when sag is asked for.
    void SetEnds(const D3DXVECTOR3* start, const D3DXVECTOR3* control1, const D3DXVECTOR3* control2,
                 const D3DXVECTOR3* end, bool sag);
    void Build(float tension);
    // One draw of the 30 segments in the engine's custom-state bracket; nothing without samples.
    void Draw(IKepEngine* engine) const;

    int GetSampleCount() const { return m_sampleCount; }
    const FishingLineVertex* GetVertices() const { return m_vertices; }
    float GetParameter(int sample) const { return m_parameters[sample]; }
    const D3DXVECTOR3& GetStart() const { return m_start; }
    const D3DXVECTOR3& GetControl1() const { return m_control1; }
    const D3DXVECTOR3& GetControl2() const { return m_control2; }
    const D3DXVECTOR3& GetEnd() const { return m_end; }

private:
    void AddSample(const D3DXVECTOR3& point, float t);

    D3DXVECTOR3 m_start;
    D3DXVECTOR3 m_control1;
    D3DXVECTOR3 m_control2;
    D3DXVECTOR3 m_end;
    FishingLineVertex m_vertices[kSegments * 2];
    int m_sampleCount;
    float m_parameters[kSegments + 1];
};
