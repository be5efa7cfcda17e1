#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <vector>

class IKepEngine;
class IKepRender;
class KepEffect;
class KepResourceEntry;
struct KepMeshMaterial;

// One playing copy of an effect.
struct KepEffectInstance
{
    KepEffect* m_effect = nullptr;
    float m_phase = 0.0f;
    float m_blend = 0.0f;
    int m_renderCount = 0;
    int m_id = 0;
    int m_frame = 0;
    int m_nextFrame = 0;
    float m_sizeScale = 1.0f;
    int m_group = 0;
    uint8_t m_running = 1;
    D3DXMATRIX m_placement;
    const D3DXMATRIX* m_follow = nullptr;
    int m_texFrame = 0;
    uint8_t m_texAnimated = 0;
    float m_texPeriod = 0.0f;
    float m_texPhase = 0.0f;
    std::vector<int> m_texFrameNumbers;
    int m_texFrameSum = 0;
    // The reference on the effect's resource entry this instance holds until it ends; null for
    // an effect without entry.
    KepResourceEntry* m_heldEntry = nullptr;
};

// The engine's playing effect instances, oldest first: advanced and drawn once a frame.
class KepEffectManager
{
public:
    static KepEffectManager* GetInstance();

    // At engine creation: no instances, group 0 running; draws through render and reads the
    // engine's view for billboards.
    void Init(IKepEngine* engine, IKepRender* render);
    // At engine teardown, before the resource manager goes.
    void ReleaseAll();

    void Play(KepEffect* effect, float sizeScale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
              const D3DXMATRIX* follow, int* outId, int group);
    // The first instance with the id; nothing when none has it.
    void Stop(int id);
    // Every instance, and every group.
    void StopAll();
    void StopFirstOf(const KepEffect* effect);
    void StopAllOf(const KepEffect* effect);
    // A group one past the registered ones is registered running; a farther one answers false.
    bool IsGroupRunning(int group);
    void SetGroupRunning(int group, bool running);
    void UpdateAll(float seconds);
    void RenderAll();

    // frame, nextFrame and blend from the phase.
    static void ComputeFrames(const KepEffect& effect, KepEffectInstance* instance);

    const std::vector<KepEffectInstance*>& GetInstances() const { return m_instances; }
    int GetGroupCount() const { return static_cast<int>(m_groupRunning.size()); }
    const D3DXMATRIX& GetBillboard() const { return m_billboard; }
    // For tests: no instances, no engine, group 0 running, ids from 1.
    void ResetForTests();

private:
    KepEffectManager();
    ~KepEffectManager();
    KepEffectManager(const KepEffectManager&) = delete;
    KepEffectManager& operator=(const KepEffectManager&) = delete;

    void Remove(size_t index);
    void Advance(KepEffectInstance* instance, float seconds);
    void SetStates();
    void Transform(const KepEffectInstance& instance);
    void ApplyTextureOffsets(const KepEffectInstance& instance, int part, int mode);
    void Draw(KepEffectInstance* instance, int pass);
    void BindTexture(KepEffectInstance* instance, const KepMeshMaterial& material);

    std::vector<KepEffectInstance*> m_instances;
    D3DXMATRIX m_billboard;
    std::vector<bool> m_groupRunning;
    int m_nextId;
    IKepEngine* m_engine;
    IKepRender* m_render;
};
