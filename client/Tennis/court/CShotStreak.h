#pragma once

#include "engine/include/KepPlatform.h"

class IKepEngine;
class IKepTextureHandle;

// One vertex of the streak in the fixed-function layout (position, normal, colour, one set of
// texture coordinates).
struct StreakVertex
{
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    D3DCOLOR colour;
    float u;
    float v;
};
static_assert(sizeof(StreakVertex) == 36, "a streak vertex is 36 bytes");

// A flat textured quad just above the court from where a shot movement started to where its
// player is now; it fades out over two seconds once stopped. Vertices 0 and 2 are the start edge,
// 1 and 3 the moving edge.
class CShotStreak
{
public:
    static const DWORD VertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

    CShotStreak();

    void Reset();
    void Start(const D3DXVECTOR3* position, const D3DXVECTOR3* direction, float halfWidth);
    void Stop();
    // Milliseconds; position is the owner's current position.
    void Update(float milliseconds, const D3DXVECTOR3* position);
    void Render(IKepTextureHandle* texture);

    void SetEngine(IKepEngine* engine) { m_engine = engine; }
    bool IsActive() const { return m_active; }
    bool IsFading() const { return m_fading; }
    float GetFade() const { return m_fade; }
    const StreakVertex* GetVertices() const { return m_vertices; }

private:
    void SetColours(D3DCOLOR colour);

    bool m_active;
    bool m_fading;
    float m_halfWidth;
    StreakVertex m_vertices[4];
    D3DXVECTOR3 m_start;
    D3DXVECTOR3 m_direction;
    D3DXVECTOR3 m_side;
    float m_fade;
    IKepEngine* m_engine;
};
