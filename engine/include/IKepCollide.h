#pragma once

#include "engine/include/KepPlatform.h"

// An ellipsoid body that slides against the current collision mesh and the boxes of the other
// bodies. Release every body before the engine. Operations answer 0 unless noted.
class KEP_INTERFACE_API IKepCollide
{
public:
    IKepCollide();
    IKepCollide(const IKepCollide& other);
    virtual ~IKepCollide();
    IKepCollide& operator=(const IKepCollide& other);

    virtual int Release() = 0;
    // centre is in and out: it receives the reached position.
    virtual int Move(const D3DXVECTOR3* velocity, D3DXVECTOR3* centre) = 0;
    virtual int Query(void* unused) = 0;
    // position is the body's foot point, not its centre.
    virtual int SetPosition(const D3DXVECTOR3* position) = 0;
    // Must come right after creation: until then the body has no box and is not enabled.
    virtual int SetBox(const D3DXVECTOR3* position, const D3DXVECTOR3* maxCorner, const D3DXVECTOR3* minCorner) = 0;
    virtual int SetEnabled(int enabled) = 0;
    virtual void SetFixedOrientation(bool fixed) = 0;
    virtual int DebugDraw() = 0;
};
