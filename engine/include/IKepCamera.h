#pragma once

#include "engine/include/KepPlatform.h"

struct KepCameraInput;

// An eye / look-at / up camera with a free-flight and an orbit mode, giving a left-handed view
// matrix and a perspective projection. Declared here and implemented by the client.
class IKepCamera
{
public:
    virtual ~IKepCamera() {}

    virtual void ClearModes() = 0;
    virtual const D3DXMATRIX* SetView(const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt, const D3DXVECTOR3* up) = 0;
    // 0 free flight, 1 orbit.
    virtual int SetMode(int type) = 0;
    // Rewrites the record's elapsed time: milliseconds in, seconds (at most 1) out.
    virtual int Update(KepCameraInput* input, int unused1, int unused2, int unused3) = 0;
    virtual int ReservedQuery(int value) = 0;
    virtual void GetDirection(D3DXVECTOR3* direction) = 0;
    virtual void GetEye(D3DXVECTOR3* eye) = 0;
    virtual void GetLookAt(D3DXVECTOR3* lookAt) = 0;
    virtual void MoveTo(const D3DXVECTOR3* position) = 0;
    virtual const D3DXMATRIX* GetViewMatrix() = 0;
    virtual const D3DXMATRIX* GetProjectionMatrix() = 0;
    virtual int ReservedQuery2(int value) = 0;
};
