#pragma once

#include "engine/include/KepPlatform.h"

#include "engine/include/SSParam.h"

// A particle emitter. The engine's particle manager owns it; the pointer stays valid until the
// emitter self-destructs or all emitters are removed. Times are milliseconds.
class KEP_INTERFACE_API IKepEffParticleObj
{
public:
    IKepEffParticleObj();
    IKepEffParticleObj(const IKepEffParticleObj& other);
    virtual ~IKepEffParticleObj();
    IKepEffParticleObj& operator=(const IKepEffParticleObj& other);

    // 0 when the texture loaded.
    virtual int LoadTexture(const char* path) = 0;
    virtual void SetParams(const SSParam* params) = 0;
    virtual void SetActive(bool active) = 0;
    virtual bool IsActive() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() = 0;
    virtual void SetSpeed(float timeScale) = 0;
    virtual float GetSpeed() = 0;
    // 0 stops after the current cycle, negative repeats endlessly.
    virtual void SetRepeatCount(int count) = 0;
    virtual void AddRepeat() = 0;
    virtual int GetRepeatCount() = 0;
    // alsoPrevious keeps the jump from passing motion on to new particles.
    virtual void SetPosition(const D3DXVECTOR3* position, bool alsoPrevious) = 0;
    virtual D3DXVECTOR3* GetPosition(D3DXVECTOR3* out) = 0;
    virtual float GetElapsedTime() = 0;
    // -1 for an endless cycle.
    virtual float GetDisplayUntil() = 0;
    virtual const char* GetName() = 0;
    virtual int GetUniqueId() = 0;
    virtual bool IsTextureLoaded() = 0;
    virtual void GetTexturePath(char* out) = 0;
    virtual float GetFrameDuration() = 0;
    virtual bool IsPlaying() = 0;
    virtual void PlayAt(const D3DXVECTOR3* position, bool alsoPrevious) = 0;
    virtual void Play() = 0;
    virtual void SetStopAtCurrentTime(bool stop) = 0;
    // -1 when no stop time is set.
    virtual float GetStopTime() = 0;
    virtual void Stop() = 0;
    virtual void SetScale(float sizeScale, float positionScale) = 0;
    virtual void SetSizeScale(float scale) = 0;
    virtual void SetPositionScale(float scale) = 0;
    // Degrees.
    virtual void SetRotation(float x, float y, float z) = 0;
    virtual void ClearRotation() = 0;
    virtual void AlignToDirection(const D3DXVECTOR3* direction) = 0;
    // Degrees: yaw y, pitch x, roll z.
    virtual void RotateByAngles(float x, float y, float z) = 0;
    virtual void SetBlendModes(int sourceBlend, int destBlend) = 0;
    virtual void SetSrcBlend(int blend) = 0;
    virtual void SetDestBlend(int blend) = 0;
    // Hands the emitter to the manager, which deletes it once it has finished.
    virtual void SetSelfDestruct() = 0;
    virtual bool IsAutoLoaded() = 0;
    virtual int GetParticleCount() = 0;
    virtual int GetObjectSize() = 0;
};
