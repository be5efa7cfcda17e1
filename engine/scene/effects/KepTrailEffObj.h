#pragma once

#include "engine/include/IKepEffTrailObj.h"

#include <cstdint>
#include <vector>

class IKepRender;

struct KepTrailVertex
{
    float m_position[3];
    float m_normal[3];
    float m_u;
    float m_v;
};
static_assert(sizeof(KepTrailVertex) == 32, "trail vertices are FVF 0x112 records of 32 bytes");

// One recorded edge: its two end points.
struct KepTrailSample
{
    D3DXVECTOR3 m_a;
    D3DXVECTOR3 m_b;
};

struct KepTrailSegment
{
    D3DXVECTOR3 m_deltaA;
    D3DXVECTOR3 m_deltaB;
    // Between the midpoints of the two samples' edges.
    float m_length;
};

// A ribbon behind a moving edge: samples of the edge at an interval, kept below a length and
// shrinking when the edge stops, drawn as a Catmull-Rom strip of segments x subdivisions points.
class KepTrailEffObj : public IKepEffTrailObj
{
public:
    enum
    {
        Fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1,
        DefaultSegments = 20,
        DefaultSubdivisions = 2,
        // Strip indices are 16-bit: 2 x points must stay within 65536.
        MaxStripVertices = 65536,
    };

    explicit KepTrailEffObj(IKepRender* render);
    ~KepTrailEffObj() override;

    void Release() override;
    int Init(int segments, int subdivisions) override;
    int SetMaxLength(float length) override;
    int SetShrinkTime(float seconds) override;
    int SetSampleInterval(float interval) override;
    int SetAdditive(bool additive) override;
    int SetActive(bool active) override;
    int Update(float elapsedMs, const D3DXVECTOR3* edgeA, const D3DXVECTOR3* edgeB) override;
    int Render(IKepTextureHandle* texture) override;

    bool IsInitialised() const { return m_initialised != 0; }
    bool IsVisible() const { return m_visible != 0; }
    bool IsActive() const { return m_active != 0; }
    bool IsAdditive() const { return m_additive != 0; }
    int GetSampleCapacity() const { return m_sampleCapacity; }
    int GetSubdivisions() const { return m_subdivisions; }
    int GetPointCount() const { return m_pointCount; }
    int GetSampleCount() const { return m_sampleCount; }
    float GetMaxLength() const { return m_maxLength; }
    float GetShrinkTime() const { return m_shrinkTime; }
    float GetSampleInterval() const { return m_sampleInterval; }
    const std::vector<KepTrailSample>& GetSamples() const { return m_samples; }
    const std::vector<KepTrailVertex>& GetVertices() const { return m_vertices; }
    // Sum of the segments between the samples in use.
    float GetTotalLength() const;

private:
    KepTrailEffObj(const KepTrailEffObj&) = delete;
    KepTrailEffObj& operator=(const KepTrailEffObj&) = delete;

    void Free();
    bool CreateBuffers();
    bool Record(const D3DXVECTOR3& edgeA, const D3DXVECTOR3& edgeB);
    float ComputeSegments();
    void ComputeSegment(int index);
    void Trim(float amount);
    void Scroll();
    void BuildStrip(float total);
    void PlacePoint(int point, const D3DXVECTOR3& a, const D3DXVECTOR3& b);
    void ComputeTexCoords();
    void Upload();

    IKepRender* m_render;
    uint8_t m_initialised;
    int m_sampleCapacity;
    int m_subdivisions;
    int m_pointCount;
    uint8_t m_visible;
    uint8_t m_additive;
    uint8_t m_active;
    float m_shrinkTime;
    float m_maxLength;
    uint8_t m_started;
    float m_sampleInterval;
    float m_timeSinceSample;
    int m_sampleCount;
    std::vector<KepTrailSample> m_samples;
    std::vector<KepTrailSegment> m_segments;
    int m_vertexCount;
    int m_primitiveCount;
    std::vector<KepTrailVertex> m_vertices;
    std::vector<WORD> m_indices;
    IDirect3DVertexBuffer9* m_vertexBuffer;
    IDirect3DIndexBuffer9* m_indexBuffer;
    std::vector<float> m_edgeLengths; // 2 a strip step: along edge A, along edge B
    int m_samplesTaken;
    KepTrailSample m_previousHead;
    D3DMATERIAL9 m_material;
};
