#pragma once

#include "engine/include/IKepCollide.h"

class IKepRender;

// A box corner, or a collision-mesh vertex: position and drawing colour (16 bytes).
struct KepColourVertex
{
    D3DXVECTOR3 m_position;
    DWORD m_colour;
};
static_assert(sizeof(KepColourVertex) == 16, "drawn with a 16-byte stride");

// An ellipsoid body of the collision world, registered with KepCollideMgr while it lives.
class KepCollide : public IKepCollide
{
public:
    enum
    {
        CornerCount = 8,
        BoxTriangleCount = 10,
    };

    KepCollide(const D3DXVECTOR3& radii, const D3DXVECTOR3& centre);
    ~KepCollide() override;

    void UpdateCorners();
    // Only an enabled body with a box shows or blocks anything.
    bool IsObstacle() const { return m_enabled != 0 && m_worldCorners != nullptr; }
    // The three corners of box triangle k (0-9) in world space.
    void GetBoxTriangle(int k, D3DXVECTOR3* corners) const;
    void DrawBox(IKepRender* render) const;

    // --- IKepCollide
    int Release() override;
    int Move(const D3DXVECTOR3* velocity, D3DXVECTOR3* centre) override;
    int Query(void*) override { return 0; }
    int SetPosition(const D3DXVECTOR3* position) override;
    int SetBox(const D3DXVECTOR3* position, const D3DXVECTOR3* maxCorner, const D3DXVECTOR3* minCorner) override;
    int SetEnabled(int enabled) override;
    void SetFixedOrientation(bool fixed) override { m_fixedOrientation = fixed ? 1 : 0; }
    int DebugDraw() override;

    D3DXVECTOR3 m_radii;
    D3DXVECTOR3 m_centre;
    D3DXVECTOR3 m_velocity;
    D3DXVECTOR3 m_facing;
    BYTE m_enabled;
    KepColourVertex* m_localCorners;
    KepColourVertex* m_worldCorners;
    BYTE m_fixedOrientation;

    // Four sides and the top, wound outwards.
    static const WORD s_boxTriangles[BoxTriangleCount][3];

private:
    KepCollide(const KepCollide&) = delete;
    KepCollide& operator=(const KepCollide&) = delete;

    void FreeCorners();
};
