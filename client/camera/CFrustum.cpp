/*
 * Turns a projection matrix into the planes of its view volume and tests spheres against them.
 * Build carries the corners of the clip volume back through the inverse projection, so corners and
 * planes are in view space, and the separately kept view matrix brings each sphere's centre there.
 * A moving camera therefore needs only SetViewMatrix, while a new projection needs Build.
 */
#include "client/camera/CFrustum.h"

const float CFrustum::kDefaultFarLimit = 3000.0f;

namespace
{
// Corners 0-3 lie on the near plane, 4-7 on the far plane of Direct3D's clip volume.
const D3DXVECTOR3 kUnitCorners[8] = {
    D3DXVECTOR3(1.0f, 1.0f, 0.0f),  D3DXVECTOR3(-1.0f, 1.0f, 0.0f),  D3DXVECTOR3(-1.0f, -1.0f, 0.0f),
    D3DXVECTOR3(1.0f, -1.0f, 0.0f), D3DXVECTOR3(-1.0f, 1.0f, 1.0f),  D3DXVECTOR3(1.0f, 1.0f, 1.0f),
    D3DXVECTOR3(1.0f, -1.0f, 1.0f), D3DXVECTOR3(-1.0f, -1.0f, 1.0f),
};

// The corners each plane passes through, ordered so the normal points out of the volume.
const int kPlaneCorners[CFrustum::kPlaneCount][3] = {
    { 2, 1, 0 }, { 6, 5, 4 }, { 3, 0, 5 }, { 7, 4, 1 }, { 4, 5, 0 }, { 3, 6, 7 },
};

// The order of the corners decides which side the normal points to. The fourth term is the dot
// product of normal and a, so a point p on the plane satisfies normal . p = d.
D3DXPLANE PlaneThrough(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c)
{
    D3DXVECTOR3 first = b - a;
    D3DXVECTOR3 second = c - b;
    D3DXVec3Normalize(&first, &first);
    D3DXVec3Normalize(&second, &second);
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &first, &second);
    D3DXVec3Normalize(&normal, &normal);
    return D3DXPLANE(normal.x, normal.y, normal.z, D3DXVec3Dot(&normal, &a));
}
}

CFrustum::CFrustum()
{
    ResetCorners();
    // With all-zero planes the side tests compare 0 with the radius, so until Build succeeds only
    // the distance can reject a sphere of non-negative radius.
    for (D3DXPLANE& plane : m_planes)
        plane = D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f);
    D3DXMatrixIdentity(&m_view);
}

CFrustum* CFrustum::GetInstance()
{
    static CFrustum instance;
    return &instance;
}

void CFrustum::ResetCorners()
{
    for (int index = 0; index < 8; ++index)
        m_corners[index] = kUnitCorners[index];
}

void CFrustum::Build(const D3DXMATRIX* view, const D3DXMATRIX* projection)
{
    // The corners are transformed in place below, so each build has to start from the clip volume
    // again.
    ResetCorners();
    if (projection == nullptr)
        return;
    D3DXMATRIX inverse;
    // A singular projection has no view volume; keep the previous planes.
    if (D3DXMatrixInverse(&inverse, nullptr, projection) == nullptr)
        return;
    for (D3DXVECTOR3& corner : m_corners)
        D3DXVec3TransformCoord(&corner, &corner, &inverse);
    for (int plane = 0; plane < kPlaneCount; ++plane)
    {
        const int* corners = kPlaneCorners[plane];
        m_planes[plane] = PlaneThrough(m_corners[corners[0]], m_corners[corners[1]], m_corners[corners[2]]);
    }
    if (view != nullptr)
        m_view = *view;
}

void CFrustum::SetViewMatrix(const D3DXMATRIX* view)
{
    if (view != nullptr)
        m_view = *view;
}

bool CFrustum::IsSphereVisible(const D3DXVECTOR3* centre, float radius, float farLimit) const
{
    if (centre == nullptr)
        return false;
    D3DXVECTOR3 inView;
    D3DXVec3TransformCoord(&inView, centre, &m_view);
    // The limit is measured from the eye in all directions, not along z. With farLimit 0 and
    // radius 50, a centre 3040 away passes (2990) and one 3060 away is rejected (3010).
    float distance = D3DXVec3Length(&inView);
    float limit = farLimit == 0.0f ? kDefaultFarLimit : farLimit;
    if (distance - radius > limit)
        return false;
    // The side planes pass through the eye, so only their normals matter.
    const D3DXPLANE& right = m_planes[kRight];
    const D3DXPLANE& left = m_planes[kLeft];
    const D3DXPLANE& top = m_planes[kTop];
    const D3DXPLANE& bottom = m_planes[kBottom];
    // The normals point outwards, so a sum above the radius means the sphere is wholly outside. In
    // a 90-degree volume a centre at (0, 0, -100) gives about 70.7, so a sphere of radius 10
    // behind the eye is rejected too.
    if (right.a * inView.x + right.c * inView.z > radius || left.a * inView.x + left.c * inView.z > radius)
        return false;
    if (top.b * inView.y + top.c * inView.z > radius || bottom.b * inView.y + bottom.c * inView.z > radius)
        return false;
    return true;
}
