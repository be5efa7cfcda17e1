#pragma once

#include "engine/include/KepPlatform.h"

class IKepEffParticleObj;
class IKepEngine;
class IKepObject;

// One decoration of a court: an animated engine object with its own rotation, position and
// scale, an optional blob shadow, a culling switch, and an optional emitter that follows a bone.
class CStageObject
{
public:
    // The engine the mesh and the emitter come from; without one nothing loads.
    explicit CStageObject(IKepEngine* engine);
    ~CStageObject();

    bool LoadMesh(const char* file);
    void SetPosition(const D3DXVECTOR3& position) { m_position = position; }
    D3DXVECTOR3 GetPosition() const { return m_position; }
    // Degrees about the vertical axis; the translation row takes the position set before.
    void SetRotationY(float degrees);
    void PlayAnimation(int index, float startPosition);
    // Advances the animation and moves the emitter to its bone.
    void Update(float seconds);
    // Places and draws the object; restarts a finished bone emitter, so it loops.
    void UpdateTransform();
    // The shadow pass: the stored rotation and position, without the scale.
    void RenderShadowCaster();
    // Releases the object and hands the emitter to the particle manager to end.
    void Release();
    // -1 when the object has no such bone (or no object).
    int FindBone(const char* name);
    // Made only for an object with a bone; a file that cannot be made leaves none.
    bool CreateEmitter(const char* particleFile);

    void SetShadow(bool shadow) { m_shadow = shadow; }
    void SetScale(float scale) { m_scale = scale; }
    void SetCulling(bool culling) { m_culling = culling; }
    void SetBone(int bone) { m_bone = bone; }
    bool HasShadow() const { return m_shadow; }
    bool IsCulled() const { return m_culling; }
    float GetScale() const { return m_scale; }
    int GetBone() const { return m_bone; }
    IKepObject* GetObject() const { return m_object; }
    IKepEffParticleObj* GetEmitter() const { return m_emitter; }

private:
    CStageObject(const CStageObject&) = delete;
    CStageObject& operator=(const CStageObject&) = delete;

    IKepEngine* m_engine;
    D3DXMATRIX m_rotation;
    D3DXVECTOR3 m_position{ 0, 0, 0 };
    IKepObject* m_object = nullptr;
    bool m_shadow = false;
    bool m_culling = true;
    float m_scale = 1.0f;
    int m_bone = -1;
    IKepEffParticleObj* m_emitter = nullptr;
};
