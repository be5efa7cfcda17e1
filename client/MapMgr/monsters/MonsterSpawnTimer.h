#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class MapCharacter;
class MapMonster;
class IMapFloor;

// The monster pass of one random floor: asks for a monster after three empty seconds, pushes
// apart idle monsters that share a cell, sends new patrols towards the nearest player and sets
// patrolling monsters on a player in sight.
class MonsterSpawnTimer
{
public:
    static constexpr float kEmptyFloorSeconds = 3.0f;

    MonsterSpawnTimer();

    // The ready flag, cleared.
    bool TakeReady();
    bool IsReady() const { return m_ready != 0; }
    float GetElapsed() const { return m_elapsed; }
    // Each frame of a floor with at least one character.
    void Update(IMapFloor* floor, float dt, const std::vector<std::unique_ptr<MapCharacter>>& characters,
                const std::vector<std::unique_ptr<MapMonster>>& monsters);

private:
    static void PushApart(const std::vector<std::unique_ptr<MapMonster>>& monsters);
    static void StartPatrols(IMapFloor* floor, const std::vector<std::unique_ptr<MapMonster>>& monsters);
    static void SpotPlayers(IMapFloor* floor, const std::vector<std::unique_ptr<MapMonster>>& monsters);

    float m_elapsed;
    uint8_t m_ready;
};
