#pragma once

#include "engine/include/KepPlatform.h"

// An axis-aligned box. Corner and face numbering take m_max as the first corner, so face
// normals point outwards only for boxes stored maximum first (collision and octree do).
struct KEP_ENGINE_API KepBoundingBox
{
    D3DXVECTOR3 m_max;
    D3DXVECTOR3 m_min;

    void GetCenter(D3DXVECTOR3* out) const;
    void GetDiagonal(D3DXVECTOR3* out) const;
    void GetCorner(D3DXVECTOR3* out, int index) const;
};

// One face of a KepBoundingBox; the octree finds neighbouring cells by shared faces.
struct KEP_ENGINE_API KepBoxFace
{
    D3DXVECTOR3 m_normal;
    D3DXVECTOR3 m_corners[4];
    float m_planeDistance; // d of n . p + d = 0
    float m_extent;        // the box's size along x, whichever face this is
    int m_faceIndex;

    // A face above 5 leaves the record untouched.
    void Build(const KepBoundingBox& box, unsigned face);
    bool IsCoplanar(const KepBoxFace& other) const;
    bool LiesWithin(const KepBoxFace& other) const;
    bool IsSharedWith(const KepBoxFace& other) const;
    float GetExtent() const;
};

// A ray whose unit direction and length are computed on first use and then cached.
struct KEP_ENGINE_API KepRay
{
    D3DXVECTOR3 m_origin;
    D3DXVECTOR3 m_direction; // any length
    D3DXVECTOR3 m_unitDirection;
    float m_length;
    bool m_unitDirectionValid;
    bool m_lengthValid;

    KepRay();
    KepRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);

    // Whoever changes m_origin or m_direction in place must call this, or stale caches are read.
    void ClearCache();
    // Along the stored direction, not the unit one.
    void GetPoint(D3DXVECTOR3* out, float t) const;
    const D3DXVECTOR3& GetUnitDirection();
    float GetLength();
};
