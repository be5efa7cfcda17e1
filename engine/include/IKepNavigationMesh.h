#pragma once

#include "engine/include/KepPlatform.h"

// Walkable cells built from the triangles of an unskinned mesh, linked to their neighbours.
// Every IKepNavigator made on it must be destroyed first.
class KEP_INTERFACE_API IKepNavigationMesh
{
public:
    IKepNavigationMesh();
    IKepNavigationMesh(const IKepNavigationMesh& other);
    virtual ~IKepNavigationMesh();
    IKepNavigationMesh& operator=(const IKepNavigationMesh& other);

    virtual void Release() = 0;
};
