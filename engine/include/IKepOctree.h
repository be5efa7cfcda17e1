#pragma once

#include "engine/include/KepPlatform.h"

// A cube tree over an unskinned mesh, cached in a ".oct" file, with a first-hit ray query.
class KEP_INTERFACE_API IKepOctree
{
public:
    IKepOctree();
    IKepOctree(const IKepOctree& other);
    virtual ~IKepOctree();
    IKepOctree& operator=(const IKepOctree& other);

    virtual void Release() = 0;
    // 0 on a hit, 1 on none. The first hit in triangle order, not the nearest, on either side of
    // the origin: the ray is a line here. Note the direction comes before the origin.
    virtual int IntersectRay(D3DXVECTOR3* hit, const D3DXVECTOR3* direction, const D3DXVECTOR3* origin) = 0;
};
