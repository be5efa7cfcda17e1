#pragma once

#include "engine/foundation/KepResourceManager.h"
#include "engine/foundation/KepStringPool.h"

// The engine's string pool for the guard's life: made now, as its first use would make it, and
// destroyed on every way out of the test (header only; programs that use it link the engine's
// foundation).
class ScopedStringPool
{
public:
    ScopedStringPool() { KepStringPool::Create(); }
    ~ScopedStringPool() { KepStringPool::Destroy(); }
    ScopedStringPool(const ScopedStringPool&) = delete;
    ScopedStringPool& operator=(const ScopedStringPool&) = delete;
};

// The resource manager over its string pool for the guard's life; the test sets its search
// paths. Destroyed, the pool after the manager, on every way out of the test.
class ScopedResources
{
public:
    ScopedResources() { KepResourceManager::Create(); }
    ~ScopedResources() { KepResourceManager::Destroy(); }
    ScopedResources(const ScopedResources&) = delete;
    ScopedResources& operator=(const ScopedResources&) = delete;

    KepResourceManager* Get() const { return KepResourceManager::GetInstance(); }

private:
    // Made before the manager and destroyed after it.
    ScopedStringPool m_pool;
};
