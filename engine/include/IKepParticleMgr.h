#pragma once

#include "engine/include/KepPlatform.h"

class IKepEffParticleObj;

// The engine's one particle manager, through which the client finds emitters by name or id and
// plays particle-scene emitters.
class KEP_INTERFACE_API IKepParticleMgr
{
public:
    IKepParticleMgr();
    IKepParticleMgr(const IKepParticleMgr& other);
    virtual ~IKepParticleMgr();
    IKepParticleMgr& operator=(const IKepParticleMgr& other);

    // The common release of engine objects. The engine's own manager is static: never release it.
    virtual void Release();
    virtual void SetEnabled(bool enabled) = 0;
    // Names compare without case; only emitters whose auto-loaded flag equals autoLoaded match.
    virtual IKepEffParticleObj* GetEmitter(const char* name, bool autoLoaded) = 0;
    virtual IKepEffParticleObj* GetEmitterById(int id) = 0;
    // As GetEmitter, passing over auto-loaded emitters that are playing.
    virtual IKepEffParticleObj* GetFreeEmitter(const char* name, bool autoLoaded) = 0;
    // The started emitter's unique id, or 0.
    virtual int PlayEmitter(const char* name, const D3DXVECTOR3* position, int repeat) = 0;
    virtual void RemoveAllEmitters() = 0;
};
