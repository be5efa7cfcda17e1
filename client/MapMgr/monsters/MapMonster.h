#pragma once

#include "client/MapMgr/chars/MapCharacter.h"

#include <cstdint>

struct MonsterAISettings;
class PathFinder;

// A monster of a random dungeon floor: a character with a small state machine that idles,
// patrols towards a player, chases a player in sight and attacks. Its moves go to the server
// (6311) and come back to every client as steps, so it never queues its own.
class MapMonster : public MapCharacter
{
public:
    enum
    {
        StateIdle = 0,
        StatePatrolStart = 1,
        StatePatrolling = 2,
        StatePushedAside = 3,
        StateChasing = 4,
        StateAttacking = 5,
        StateRecovering = 6
    };
    static constexpr int16_t kNoTarget = -1;
    // Neighbouring cells (a diagonal is about 7.07 units) are close enough to attack.
    static constexpr float kAttackReach = 7.5f;
    // The re-path timer starts here so that a new chase re-aims at once.
    static constexpr float kRepathAtOnce = 32767.0f;

    MapMonster();

    // The model made by the engine from the file, a path client with a path finder, a combat-skill
    // player of the set, then the monster's id, record and settings. False when the skill set
    // cannot be bound, no settings are loaded or no model results.
    bool Load(const char* modelFile, int16_t id, int16_t infoIndex, int skillSet, PathFinder* pathFinder);

    // 6311 with the direction code of direction (null: the facing; none is sent as 1). A monster
    // does not queue the step: the server sends it back to every client.
    void SendMove(const D3DXVECTOR3* direction, int col, int row, int motion, int value) override;

    // One frame of the state machine, run by the floor while it runs its monsters.
    void UpdateAI(float dt);
    // Entering a state restarts the AI timer; chasing draws its length, attacking its delay.
    void SetAIState(int state);
    void SetChaseTarget(int16_t characterId) { m_chaseTarget = characterId; }
    // A run step to one of the eight neighbouring cells, drawn with rand() % 8.
    void StepToRandomNeighbour();

    int GetAIState() const { return m_aiState; }
    int16_t GetChaseTarget() const { return m_chaseTarget; }
    int GetInfoIndex() const { return m_infoIndex; }
    const MonsterAISettings* GetSettings() const { return m_settings; }
    float GetAITimer() const { return m_aiTimer; }
    float GetChaseTime() const { return m_chaseTime; }
    float GetAttackDelay() const { return m_attackDelay; }

private:
    void UpdateChase(float dt);
    static float DrawBetween(const float range[2]);

    int16_t m_chaseTarget;
    int m_infoIndex;
    int m_aiState;
    const MonsterAISettings* m_settings;
    float m_aiTimer;
    float m_chaseTime;
    float m_attackDelay;
    float m_repathTimer;
};
