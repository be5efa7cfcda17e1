#pragma once

#include "engine/include/KepPlatform.h"

// A loaded ".eft" effect, shared by every IKepEngine::CreateKepEffect of the same file and
// played any number of times with IKepEngine::PlayEffect.
class KEP_INTERFACE_API IKepEffect
{
public:
    IKepEffect();
    IKepEffect(const IKepEffect& other);
    virtual ~IKepEffect();
    IKepEffect& operator=(const IKepEffect& other);

    // Also stops the oldest playing instance of this effect.
    virtual void Release() = 0;
    // Seconds.
    virtual float GetDuration() = 0;
    virtual void SetUserFlag(bool flag) = 0;
};
