#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class IKepStream;

// The tuning of the dungeon monsters' behaviour: times in seconds, distances in world units.
struct MonsterAISettings
{
    // How far a patrolling monster notices a player.
    float m_sight = 0.0f;
    // Idle before patrolling, and how long a patrol lasts.
    float m_patrolTime = 0.0f;
    float m_patrolRunTime = 0.0f;
    // Read and kept; nothing of the client acts on it.
    uint32_t m_counterAttackPersent = 0;
    // Minimum and maximum of a chase.
    float m_chaseTime[2] = { 0.0f, 0.0f };
    // Between two re-aims at the chased player.
    float m_chaseUpdateTime = 0.0f;
    // Minimum and maximum of the recovery after an attack.
    float m_attackDelay[2] = { 0.0f, 0.0f };
};
static_assert(sizeof(MonsterAISettings) == 36, "the monster settings record keeps its 36 bytes");

// The monsters' settings ("Res/Script/MonSet/MonAISetA.ini"); every monster uses the first record.
// The house room loads it when it opens and empties it when it closes.
class MonsterAISetTable
{
public:
    static MonsterAISetTable* GetInstance();

    bool Load();
    // False when the file does not open or parse. A section "Default" missing a key adds no
    // record, yet the file counts as read (true).
    bool LoadFile(const char* path);
    bool LoadFromStream(IKepStream* stream, const char* sourceName);
    // The first record; null while the table is empty.
    const MonsterAISettings* GetSettings() const;
    int GetCount() const { return static_cast<int>(m_records.size()); }
    void ClearOwnedPtrVector() { m_records.clear(); }

private:
    MonsterAISetTable() = default;

    std::vector<std::unique_ptr<MonsterAISettings>> m_records;
};
