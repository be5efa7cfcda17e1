/*
 * Makes the decisions that need a view of the whole floor: when a monster is due, and which
 * monsters step aside, patrol or give chase. Update counts the empty time and then runs three
 * passes over the monsters, each acting on the states the one before left. The resulting states
 * are carried on by MapMonster::UpdateAI.
 */
#include "client/MapMgr/monsters/MonsterSpawnTimer.h"

#include "client/MapMgr/monsters/MapMonster.h"
#include "client/MapMgr/monsters/MonsterAISetTable.h"
#include "client/MapMgr/objects/IMapFloor.h"

MonsterSpawnTimer::MonsterSpawnTimer() : m_elapsed(0.0f), m_ready(0)
{
}

bool MonsterSpawnTimer::TakeReady()
{
    const bool ready = m_ready != 0;
    // Taking the flag also lets the empty time count again, as Update stops counting while it is
    // set.
    m_ready = 0;
    return ready;
}

void MonsterSpawnTimer::Update(IMapFloor* floor, float dt, const std::vector<std::unique_ptr<MapCharacter>>&,
                               const std::vector<std::unique_ptr<MapMonster>>& monsters)
{
    // The time is kept, not reset, while monsters are present: after 2 empty seconds, a monster
    // and its removal, 1 more second is enough.
    if (m_ready == 0 && monsters.empty())
    {
        m_elapsed += dt;
        if (m_elapsed >= kEmptyFloorSeconds)
        {
            m_ready = 1;
            m_elapsed = 0.0f;
        }
    }
    // The order lets a monster that begins its patrol in the second pass spot a player in the
    // third, within the same frame.
    PushApart(monsters);
    StartPatrols(floor, monsters);
    SpotPlayers(floor, monsters);
}

void MonsterSpawnTimer::PushApart(const std::vector<std::unique_ptr<MapMonster>>& monsters)
{
    for (const std::unique_ptr<MapMonster>& mover : monsters)
    {
        int col = 0, row = 0;
        mover->GetCell(&col, &row);
        for (const std::unique_ptr<MapMonster>& other : monsters)
        {
            // Only the other one has to be idle; the mover may be in any state, and it steps once
            // for each idle monster on its cell.
            if (other == mover || other->GetAIState() != MapMonster::StateIdle)
                continue;
            int otherCol = 0, otherRow = 0;
            other->GetCell(&otherCol, &otherRow);
            if (otherCol != col || otherRow != row)
                continue;
            // Kept: both of two idle monsters on one cell step away, each still idle when the
            // other is looked at.
            mover->StepToRandomNeighbour();
            other->SetAIState(MapMonster::StatePushedAside);
        }
    }
}

void MonsterSpawnTimer::StartPatrols(IMapFloor* floor, const std::vector<std::unique_ptr<MapMonster>>& monsters)
{
    for (const std::unique_ptr<MapMonster>& monster : monsters)
    {
        if (monster->GetAIState() != MapMonster::StatePatrolStart)
            continue;
        int col = 0, row = 0;
        monster->GetCell(&col, &row);
        const int id = floor->FindNearestCharacterId(col, row);
        const MapCharacter* player = id != -1 ? floor->FindCharacter(static_cast<int16_t>(id)) : nullptr;
        // Nobody to walk to: back to idle, which waits the whole patrol time again.
        if (id == -1)
        {
            monster->SetAIState(MapMonster::StateIdle);
            continue;
        }
        // The state stays at patrol start, so the search is repeated on the next update.
        if (player == nullptr)
            continue;
        int playerCol = 0, playerRow = 0;
        player->GetCell(&playerCol, &playerRow);
        int stepCol = playerCol, stepRow = playerRow;
        // Asked from the player's cell toward the monster, so the goal lies beside the player on
        // the monster's side.
        floor->StepToward(playerCol, playerRow, col, row, &stepCol, &stepRow, true);
        monster->SendMove(nullptr, stepCol, stepRow, MapCharacter::MotionAttackRun, 0);
        monster->SetAIState(MapMonster::StatePatrolling);
    }
}

void MonsterSpawnTimer::SpotPlayers(IMapFloor* floor, const std::vector<std::unique_ptr<MapMonster>>& monsters)
{
    for (const std::unique_ptr<MapMonster>& monster : monsters)
    {
        if (monster->GetAIState() != MapMonster::StatePatrolling || monster->GetSettings() == nullptr)
            continue;
        int col = 0, row = 0;
        monster->GetCell(&col, &row);
        const int id = floor->FindCharacterWithin(monster->GetSettings()->m_sight, col, row);
        if (id == -1)
            continue;
        // The target has to be in place before the next UpdateAI, since a chase without one falls
        // back to idle.
        monster->SetChaseTarget(static_cast<int16_t>(id));
        monster->SetAIState(MapMonster::StateChasing);
    }
}
