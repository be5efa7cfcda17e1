#pragma once

#include "engine/include/KepPlatform.h"

// The four side planes of the view volume, for sphere visibility tests in view space.
class CFrustum
{
public:
    CFrustum();

    static CFrustum* GetInstance();

    void Build(const D3DXMATRIX* view, const D3DXMATRIX* projection);
    // The camera moved but the projection did not: the planes stay.
    void SetViewMatrix(const D3DXMATRIX* view);
    // farLimit 0 means the default limit.
    bool IsSphereVisible(const D3DXVECTOR3* centre, float radius, float farLimit) const;

    const D3DXPLANE& GetPlane(int index) const { return m_planes[index]; }
    const D3DXVECTOR3& GetCorner(int index) const { return m_corners[index]; }

    static const float kDefaultFarLimit;

    enum
    {
        kNear,
        kFar,
        kRight,
        kLeft,
        kTop,
        kBottom,
        kPlaneCount
    };

private:
    void ResetCorners();

    D3DXVECTOR3 m_corners[8];
    D3DXPLANE m_planes[kPlaneCount];
    D3DXMATRIX m_view;
};
