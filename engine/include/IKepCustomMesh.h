/*
 * A polymorphic base that adds no operations beyond construction, copying and virtual destruction.
 */
#pragma once

#include "engine/include/KepPlatform.h"

class KEP_INTERFACE_API IKepCustomMesh
{
public:
    IKepCustomMesh();
    IKepCustomMesh(const IKepCustomMesh& other);
    virtual ~IKepCustomMesh();
    IKepCustomMesh& operator=(const IKepCustomMesh& other);
};
