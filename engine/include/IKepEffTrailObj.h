#pragma once

#include "engine/include/KepPlatform.h"

class IKepTextureHandle;

// A ribbon drawn behind a moving edge; the caller feeds the edge's two end points every frame.
// Every operation but Init answers 1.
class KEP_INTERFACE_API IKepEffTrailObj
{
public:
    IKepEffTrailObj();
    IKepEffTrailObj(const IKepEffTrailObj& other);
    virtual ~IKepEffTrailObj();
    IKepEffTrailObj& operator=(const IKepEffTrailObj& other);

    virtual void Release() = 0;
    // 1 on success, 0 when a device buffer cannot be made.
    virtual int Init(int segments, int subdivisions) = 0;
    virtual int SetMaxLength(float length) = 0;
    // Seconds in which a motionless trail disappears.
    virtual int SetShrinkTime(float seconds) = 0;
    // In the units of Update's time step (milliseconds).
    virtual int SetSampleInterval(float interval) = 0;
    virtual int SetAdditive(bool additive) = 0;
    // A change of state clears the recorded samples.
    virtual int SetActive(bool active) = 0;
    virtual int Update(float elapsedMs, const D3DXVECTOR3* edgeA, const D3DXVECTOR3* edgeB) = 0;
    virtual int Render(IKepTextureHandle* texture) = 0;
};
