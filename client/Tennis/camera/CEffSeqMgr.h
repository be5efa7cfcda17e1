#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <memory>
#include <vector>

// One timed entry of an effect sequence (an AddEffSeq section).
struct EffSeqEntry
{
    static const int kPathSize = 260;

    // Milliseconds after the sequence's start.
    uint32_t m_time = 0;
    // Effects go onto the player instead of the place below.
    bool m_attach = false;
    D3DXVECTOR3 m_position{ 0, 0, 0 };
    D3DXVECTOR3 m_heading{ 0, 0, 0 };
    float m_scale = 1.0f;
    // Indices into the match's global (0..47) and guardian (0..29) effect tables; -1 none.
    int32_t m_effect1 = -1;
    int32_t m_effect2 = -1;
    // Read and kept; playing does not use them.
    bool m_hasParticle = false;
    char m_particlePath[kPathSize] = {};
    char m_particleBone[kPathSize] = {};
    // Sound-list index; -1 none.
    int32_t m_sound = -1;
};

struct EffSeq
{
    // Milliseconds.
    uint32_t m_totalTime = 0;
    std::vector<EffSeqEntry> m_entries;
};

// The timed scripts of effects and sounds played on match players (Res/Script/EffSeq/): loaded
// once at start-up, started by the match, moved on by its frame and stopped with its objects.
class CEffSeqMgr
{
public:
    static CEffSeqMgr& GetInstance();

    // "Res/Script/EffSeq/EffSeqList.ini" and the EffSeqCnt files it counts; false fails start-up.
    // A second load replaces the first.
    bool LoadList(const char* listPath);
    bool LoadSequences();
    bool LoadSequence(const char* path);

    // False for an index that is negative or not loaded.
    bool Play(int playerId, int index);
    // Milliseconds.
    void Update(float t);
    void StopAll();
    void Release();

    int GetSequenceCount() const { return static_cast<int>(m_sequences.size()); }
    const EffSeq* GetSequence(int index) const;
    int GetRunningCount() const { return static_cast<int>(m_running.size()); }

private:
    struct Instance
    {
        float m_elapsed = 0.0f;
        int32_t m_player = -1;
        int32_t m_sequence = 0;
        bool m_done = false;
        std::vector<int> m_fired;
        std::vector<int> m_effectHandles;
    };

    CEffSeqMgr() = default;
    CEffSeqMgr(const CEffSeqMgr&) = delete;
    CEffSeqMgr& operator=(const CEffSeqMgr&) = delete;

    void Fire(Instance* instance, const EffSeqEntry& entry);
    static void EndInstance(const Instance& instance);

    int32_t m_count = 0;
    std::vector<std::unique_ptr<EffSeq>> m_sequences;
    std::vector<std::unique_ptr<Instance>> m_running;
};
