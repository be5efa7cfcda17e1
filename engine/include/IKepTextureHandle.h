#pragma once

#include "engine/include/KepPlatform.h"

// A texture made by IKepEngine from a file, a file image in memory or empty (render targets);
// the caller owns it.
class KEP_INTERFACE_API IKepTextureHandle
{
public:
    IKepTextureHandle();
    IKepTextureHandle(const IKepTextureHandle& other);
    virtual ~IKepTextureHandle();
    IKepTextureHandle& operator=(const IKepTextureHandle& other);

    virtual void Release() = 0;
    virtual IDirect3DBaseTexture9* GetTexture() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
};
