#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class IKepStream;

// One tile hit by a combat skill, relative to the attacker (columns to its right, rows ahead as
// it faces), during a window of the attack animation (seconds).
struct CombatHitInfo
{
    int32_t m_column = 0;
    int32_t m_row = 0;
    float m_start = 0.0f;
    float m_end = 0.0f;
};

// One attack of a map character: the animation it plays, the tiles it moves the attacker, the
// strong hit reaction when the enemy moves, and the tiles it hits.
struct CombatSkill
{
    static constexpr int kMaxEntries = 64;

    // The skill's position in its file.
    int32_t m_id = 0;
    int32_t m_attackAnimation = 0;
    int32_t m_moveMyself = 0;
    int32_t m_moveEnemy = 0;
    std::vector<CombatHitInfo> m_hits;
    // Three values each; kept for the files, not used by the player.
    std::vector<std::vector<int32_t>> m_serials;
};

// The skills of one file, in file order.
struct CombatSkillSet
{
    std::vector<std::unique_ptr<CombatSkill>> m_skills;
};

// The skill sets of the map characters and monsters (CombatSkillA to E.ini and CombatSkillMonA.ini),
// loaded and freed with the match scripts. A file that does not open is skipped, so the later sets
// move down one index.
class CCombatSkillTable
{
public:
    static constexpr int kFileCount = 6;
    static const char* const kFiles[kFileCount];

    static CCombatSkillTable* GetInstance();

    // Always true: a missing or broken file only leaves its set out.
    bool LoadAll();
    void LoadFile(IKepStream* stream);
    void Clear();
    // Null outside the sets.
    const CombatSkillSet* GetSkillSet(int index) const;
    int GetSetCount() const { return static_cast<int>(m_sets.size()); }

private:
    CCombatSkillTable() = default;
    CCombatSkillTable(const CCombatSkillTable&) = delete;
    CCombatSkillTable& operator=(const CCombatSkillTable&) = delete;

    std::vector<std::unique_ptr<CombatSkillSet>> m_sets;
};
