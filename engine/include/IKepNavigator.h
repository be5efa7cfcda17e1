#pragma once

#include "engine/include/KepPlatform.h"

// An agent on an IKepNavigationMesh whose position snaps onto the cell below it; no path finding.
class KEP_INTERFACE_API IKepNavigator
{
public:
    IKepNavigator();
    IKepNavigator(const IKepNavigator& other);
    virtual ~IKepNavigator();
    IKepNavigator& operator=(const IKepNavigator& other);

    // Does nothing: navigators are freed only by deleting them.
    virtual void Reset() = 0;
    // 0 when snapped onto a cell, 1 when no cell lies below (the position is kept unsnapped).
    virtual int SetPosition(const D3DXVECTOR3* position) = 0;
    virtual int Query(void* unused) = 0;
};
