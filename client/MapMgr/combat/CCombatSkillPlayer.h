#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <vector>

class IKepObject;
class IMatchMapCharacter;
struct CombatHitInfo;
struct CombatSkillSet;

// Plays the combat skills of one set for one map character: which skill runs, when the next one
// is ready to be taken, and which enemies the running skill hits on the tiles around the attacker.
// One lives inside each map character; a player bound to no set does nothing.
class CCombatSkillPlayer
{
public:
    static constexpr int kActiveEntries = 8;
    // The hit reactions sent to an enemy: motion and value, the strong one for a skill that moves
    // the enemy.
    static constexpr int kHitMotion = 5;
    static constexpr int kHitValue = -8;
    static constexpr int kStrongHitMotion = 6;
    static constexpr int kStrongHitValue = -14;

    CCombatSkillPlayer() = default;

    void Release();
    // False when the table holds no such set; the player is then unbound.
    bool Bind(IMatchMapCharacter* owner, int setIndex, IKepObject* model);
    bool IsBound() const { return m_set != nullptr; }
    bool IsPlaying() const { return m_current != -1; }
    // The self move of skill n; out untouched outside the set.
    void GetMoveMyself(int n, int* out) const;
    void Start(int n);
    // The running skill's animation and self move, taken by the owner once the player is ready.
    void GetCurrentMoves(int* animation, int* selfMove);
    // Seconds; advance asks for the next skill of the sequence.
    void Update(float dt, bool advance);
    // False when the enemy was already hit by the running skill.
    bool AddHitEnemy(int id);
    void HitEnemies(const std::vector<IMatchMapCharacter*>& enemies);

    bool IsReady() const { return m_ready; }
    bool IsWaiting() const { return m_waiting; }
    int GetCurrentSkill() const { return m_current; }
    float GetIdleTime() const { return m_idleTime; }
    const std::vector<int>& GetHitIds() const { return m_hitIds; }

private:
    CCombatSkillPlayer(const CCombatSkillPlayer&) = delete;
    CCombatSkillPlayer& operator=(const CCombatSkillPlayer&) = delete;

    int SetSize() const;
    bool IsAnimationLooped() const;
    void Advance();
    void ResetState();
    void HitTile(const CombatHitInfo& hit, int column, int row, const D3DXVECTOR3& facing, bool strong,
                 const std::vector<IMatchMapCharacter*>& enemies);

    IMatchMapCharacter* m_owner = nullptr;
    IKepObject* m_model = nullptr;
    const CombatSkillSet* m_set = nullptr;
    bool m_ready = false;
    int m_current = -1;
    float m_idleTime = 0.0f;
    bool m_waiting = false;
    std::vector<int> m_hitIds;
    const CombatHitInfo* m_active[kActiveEntries] = {};
};
