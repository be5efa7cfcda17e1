/*
 * Holds one ellipsoid body and the optional box that blocks other bodies. Move hands the wanted
 * velocity to the manager, takes the resulting centre back from m_centre, then turns the box to
 * the direction of travel. The box exists twice, as local corners around the foot point and as
 * world corners derived from them, so a change of centre or facing shows only after UpdateCorners.
 * Until SetBox succeeds the body has no corners and blocks nothing.
 */
#include "engine/scene/collision/KepCollide.h"

#include "engine/include/IKepRender.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepGeometry.h"
#include "engine/scene/collision/KepCollideMgr.h"

#include <cmath>
#include <new>

namespace
{
const DWORD White = 0xFFFFFFFF;
const float MinimumMove = 0.01f;
}

// The entries rely on the corner order of KepBoundingBox::GetCorner, because SetBox stores its
// corner n in slot n.
const WORD KepCollide::s_boxTriangles[BoxTriangleCount][3] = {
    { 0, 4, 5 }, { 0, 5, 1 }, { 1, 5, 6 }, { 1, 6, 2 }, { 2, 6, 7 },
    { 2, 7, 3 }, { 3, 7, 4 }, { 3, 4, 0 }, { 4, 7, 6 }, { 4, 6, 5 },
};

KepCollide::KepCollide(const D3DXVECTOR3& radii, const D3DXVECTOR3& centre)
    : m_radii(radii), m_centre(centre), m_velocity(0.0f, 0.0f, 0.0f), m_facing(0.0f, 0.0f, 1.0f), m_enabled(0),
      m_localCorners(nullptr), m_worldCorners(nullptr), m_fixedOrientation(0)
{
}

KepCollide::~KepCollide()
{
    FreeCorners();
}

void KepCollide::FreeCorners()
{
    delete[] m_localCorners;
    delete[] m_worldCorners;
    m_localCorners = nullptr;
    m_worldCorners = nullptr;
}

int KepCollide::Release()
{
    KepCollideMgr::GetInstance()->RemoveBody(this);
    delete this;
    return 0;
}

void KepCollide::UpdateCorners()
{
    if (m_localCorners == nullptr || m_worldCorners == nullptr)
        return;
    D3DXMATRIX placing;
    if (m_fixedOrientation != 0)
        D3DXMatrixIdentity(&placing);
    else
        KepMatrixRotByVector1(&placing, &m_facing);
    // The box hangs from the foot of the ellipsoid, not its centre: with a centre height of 7 and
    // a vertical radius of 2 its origin lies at 5, the height SetPosition was given.
    placing._41 = m_centre.x;
    placing._42 = m_centre.y - m_radii.y;
    placing._43 = m_centre.z;
    for (int corner = 0; corner < CornerCount; ++corner)
    {
        D3DXVec3TransformCoord(&m_worldCorners[corner].m_position, &m_localCorners[corner].m_position, &placing);
        m_worldCorners[corner].m_colour = White;
    }
}

// Reads the world corners unchecked, so callers test IsObstacle first and keep k below
// BoxTriangleCount.
void KepCollide::GetBoxTriangle(int k, D3DXVECTOR3* corners) const
{
    for (int corner = 0; corner < 3; ++corner)
        corners[corner] = m_worldCorners[s_boxTriangles[k][corner]].m_position;
}

void KepCollide::DrawBox(IKepRender* render) const
{
    if (!IsObstacle() || render == nullptr)
        return;
    render->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, CornerCount, BoxTriangleCount, s_boxTriangles, D3DFMT_INDEX16,
                                   m_worldCorners, sizeof(KepColourVertex));
}

int KepCollide::Move(const D3DXVECTOR3* velocity, D3DXVECTOR3* centre)
{
    if (velocity == nullptr || centre == nullptr)
        return 0;
    const float length = std::sqrt(velocity->x * velocity->x + velocity->y * velocity->y + velocity->z * velocity->z);
    m_centre = *centre;
    // A move shorter than 0.01 only places the body at the given centre; velocity and facing keep
    // their last values and no collision is tested.
    if (length < MinimumMove)
    {
        UpdateCorners();
        return 0;
    }
    m_velocity = *velocity;
    KepCollideMgr::GetInstance()->CollideBody(this);
    *centre = m_centre;
    // A purely vertical move has no heading and would divide by zero here, so the body keeps its
    // old facing.
    if (velocity->x != 0.0f || velocity->z != 0.0f)
    {
        const float flat = std::sqrt(velocity->x * velocity->x + velocity->z * velocity->z);
        m_facing = D3DXVECTOR3(velocity->x / flat, 0.0f, velocity->z / flat);
    }
    UpdateCorners();
    return 0;
}

int KepCollide::SetPosition(const D3DXVECTOR3* position)
{
    if (position == nullptr)
        return 0;
    m_centre = D3DXVECTOR3(position->x, position->y + m_radii.y, position->z);
    UpdateCorners();
    return 0;
}

int KepCollide::SetBox(const D3DXVECTOR3* position, const D3DXVECTOR3* maxCorner, const D3DXVECTOR3* minCorner)
{
    if (maxCorner == nullptr || minCorner == nullptr)
        return 0;
    FreeCorners();
    m_localCorners = new (std::nothrow) KepColourVertex[CornerCount];
    m_worldCorners = new (std::nothrow) KepColourVertex[CornerCount];
    if (m_localCorners == nullptr || m_worldCorners == nullptr)
    {
        // Both arrays go together, so a body never has half a box. After this failure IsObstacle
        // answers false whatever m_enabled says.
        FreeCorners();
        return 0;
    }
    KepBoundingBox box;
    box.m_max = *maxCorner;
    box.m_min = *minCorner;
    for (int corner = 0; corner < CornerCount; ++corner)
    {
        box.GetCorner(&m_localCorners[corner].m_position, corner);
        m_localCorners[corner].m_colour = White;
        // Starts the world corners as a copy, so they hold defined values even when a null
        // position makes SetPosition return early.
        m_worldCorners[corner] = m_localCorners[corner];
    }
    SetPosition(position);
    m_enabled = 1;
    return 0;
}

int KepCollide::SetEnabled(int enabled)
{
    m_enabled = static_cast<BYTE>(enabled & 0xFF);
    return 0;
}

int KepCollide::DebugDraw()
{
    KepCollideMgr::GetInstance()->DrawBody(this);
    return 0;
}
