#pragma once

#include "engine/include/KepPlatform.h"

// A texture made by IKepEngine from a file, a file image in memory or empty (render targets);
// the caller owns it.
class IKepTextureHandle
{
public:
    virtual ~IKepTextureHandle() {}

    virtual void Release() = 0;
    virtual IDirect3DBaseTexture9* GetTexture() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
};
