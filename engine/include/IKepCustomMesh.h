#pragma once

#include "engine/include/KepPlatform.h"

class IKepCustomMesh
{
public:
    virtual ~IKepCustomMesh() {}
};
