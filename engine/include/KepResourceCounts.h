#pragma once

#include "engine/include/KepPlatform.h"

// What the engine holds at this moment, for long runs that look for what only grows: the resource
// manager's files (known by name, with a loaded resource, held by someone), the texture manager's
// records (those ReleaseAll emptied while still held among them), and the engine's own lists of
// texture handles, meshes, objects, effects and fonts, the particle emitters, the effect
// instances playing and the collision meshes.
struct KepResourceCounts
{
    int files;
    int loadedFiles;
    int heldFiles;
    int textureRecords;
    int detachedTextureRecords;
    int textureHandles;
    int meshes;
    int objects;
    int effects;
    int fonts;
    int particleEmitters;
    int effectInstances;
    int collisionMeshes;
};

// All zero before the engine is made; the counts of what exists so far while it is being made or
// torn down.
KEP_ENGINE_API void KepGetResourceCounts(KepResourceCounts* counts);
