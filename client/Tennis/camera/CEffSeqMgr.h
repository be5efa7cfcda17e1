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

// What a sequence plays on: the match's players and its global and guardian effect tables.
// The match manager answers it and hands itself to every Update.
class IEffSeqHost
{
public:
    virtual ~IEffSeqHost() = default;

    // Effect of the global table (or the guardian table) attached to the player of this id;
    // nothing when that player has left the match.
    virtual void PlayOnPlayer(int playerId, int effect, bool guardian, float scale) = 0;
    // Effect of the global table (or the guardian table) at a place; the engine's handle, 0 none.
    virtual int PlayPlaced(int effect, bool guardian, float scale, const D3DXVECTOR3& position,
                           const D3DXVECTOR3& heading) = 0;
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
    // Milliseconds; the sequences' effects go to host (null: only their sounds play).
    void Update(float t, IEffSeqHost* host);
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

    void Fire(Instance* instance, const EffSeqEntry& entry, IEffSeqHost* host);
    static void EndInstance(const Instance& instance);

    int32_t m_count = 0;
    std::vector<std::unique_ptr<EffSeq>> m_sequences;
    std::vector<std::unique_ptr<Instance>> m_running;
};
