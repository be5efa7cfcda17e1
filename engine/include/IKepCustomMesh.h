#pragma once

#include "KepPlatform.h"

class IKepCustomMesh
{
public:
    virtual ~IKepCustomMesh() {}
};
