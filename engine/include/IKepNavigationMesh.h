#pragma once

#include "engine/include/KepPlatform.h"

// Walkable cells built from the triangles of an unskinned mesh, linked to their neighbours.
// Every IKepNavigator made on it must be destroyed first.
class IKepNavigationMesh
{
public:
    virtual ~IKepNavigationMesh() {}

    virtual void Release() = 0;
};
