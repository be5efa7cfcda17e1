/*
 * Runs a dungeon monster's behaviour as a timed state machine whose moves are only requests to the
 * server. Load binds the model, the skills and the shared settings; UpdateAI then advances the
 * current state each frame, and SetAIState does the resetting and the random draws on entry. Two
 * transitions come from MonsterSpawnTimer, which turns a patrol start into a patrol and a patrol
 * into a chase.
 */
#include "client/MapMgr/monsters/MapMonster.h"

#include "client/MapMgr/chars/MapStepPackets.h"
#include "client/MapMgr/chars/MapStepQueue.h"
#include "client/MapMgr/monsters/MonsterAISetTable.h"
#include "client/MapMgr/objects/IMapFloor.h"
#include "client/MapMgr/requests/MapRequest.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/KepExports.h"

#include <cmath>
#include <cstdlib>

namespace
{

// The eight neighbours of rand() % 8, as (column, row) offsets.
const int kNeighbours[8][2] = { { 0, 1 }, { 1, 1 }, { 1, 0 }, { 1, -1 }, { 0, -1 }, { -1, -1 }, { -1, 0 }, { -1, 1 } };

}

MapMonster::MapMonster()
    : m_chaseTarget(kNoTarget), m_infoIndex(-1), m_aiState(StateIdle), m_settings(nullptr), m_aiTimer(0.0f),
      m_chaseTime(0.0f), m_attackDelay(0.0f), m_repathTimer(0.0f)
{
    m_objectId = -1;
}

bool MapMonster::Load(const char* modelFile, int16_t id, int16_t infoIndex, int skillSet, PathFinder* pathFinder)
{
    // Without settings the state machine has nothing to run on.
    const MonsterAISettings* settings = MonsterAISetTable::GetInstance()->GetSettings();
    if (settings == nullptr)
    {
        KepTraceA("Monster %d is not loaded: the monster settings are not loaded.\n", id);
        return false;
    }
    // The old model goes first. From here on a failed load does not bring it back.
    ReleaseModel();
    SetModelFile(modelFile);
    IKepEngine* engine = GetEngine();
    IKepObject* made = nullptr;
    if (engine != nullptr && modelFile != nullptr && engine->CreateKepObject(modelFile, &made))
        m_model = made;
    if (pathFinder != nullptr)
        ResetPathClient(pathFinder);
    if (!BindSkills(skillSet))
    {
        KepTraceA("Monster %d is not loaded: its skill set %d cannot be bound.\n", id, skillSet);
        return false;
    }
    m_objectId = id;
    m_infoIndex = infoIndex;
    m_aiState = StateIdle;
    m_chaseTarget = kNoTarget;
    m_actorType = ActorMonster;
    AddPickSpheres(2);
    // Borrowed from the table, which must not be cleared while this monster can still be updated.
    m_settings = settings;
    m_aiTimer = 0.0f;
    // A missing model shows only in this result; the id, state and settings are already set by
    // then.
    return m_model != nullptr;
}

void MapMonster::SendMove(const D3DXVECTOR3* direction, int col, int row, int motion, int value)
{
    const D3DXVECTOR3& facing = direction != nullptr ? *direction : m_facing;
    int code = MapDirectionCode(facing.x, facing.z);
    if (code == 8)
        code = 1;
    CSendPacket packet(GameProtocol::kMapMonsterMove);
    // The row is sent without its sign: -12 travels as 12.
    WriteMonsterMove(&packet, static_cast<uint16_t>(m_objectId), static_cast<uint8_t>(code), static_cast<uint16_t>(col),
                     static_cast<uint16_t>(std::abs(row)), static_cast<uint8_t>(motion), static_cast<uint8_t>(value));
    SendMapRequest(&packet);
}

float MapMonster::DrawBetween(const float range[2])
{
    // The fraction runs from 0 to 0.99, so the maximum itself is never drawn: 2 to 5 gives 3.5 for
    // a remainder of 50 and at most 4.97.
    const float fraction = static_cast<float>(std::rand() % 100) * 0.01f;
    return range[0] + fraction * (range[1] - range[0]);
}

void MapMonster::SetAIState(int state)
{
    m_aiState = state;
    m_aiTimer = 0.0f;
    // The state still changes without settings, but no times are drawn.
    if (m_settings == nullptr)
        return;
    if (state == StateChasing)
    {
        m_chaseTime = DrawBetween(m_settings->m_chaseTime);
        m_repathTimer = kRepathAtOnce;
    }
    else if (state == StateAttacking)
    {
        m_attackDelay = DrawBetween(m_settings->m_attackDelay);
    }
}

void MapMonster::StepToRandomNeighbour()
{
    int col = 0;
    int row = 0;
    GetCell(&col, &row);
    const int* offset = kNeighbours[std::rand() % 8];
    // Only asks for the step; this call does not test whether the cell is walkable.
    SendMove(nullptr, col + offset[0], row + offset[1], MotionAttackRun, 0);
}

void MapMonster::UpdateAI(float dt)
{
    if (m_settings == nullptr)
        return;
    m_aiTimer += dt;
    switch (m_aiState)
    {
    case StateIdle:
        // The patrol start has no case below: the state waits there until
        // MonsterSpawnTimer::StartPatrols finds a player or sends the monster back to idle.
        if (m_aiTimer >= m_settings->m_patrolTime)
            SetAIState(StatePatrolStart);
        break;
    case StatePatrolling:
        if (m_aiTimer >= m_settings->m_patrolRunTime)
            SetAIState(StateIdle);
        break;
    case StatePushedAside:
    {
        int pathCol = 0, pathRow = 0, stepCol = 0, stepRow = 0;
        GetCell(&pathCol, &pathRow);
        GetNextStepCell(&stepCol, &stepRow);
        // The push is over once the monster stands on the cell its step leads to.
        if (pathCol == stepCol && pathRow == stepRow)
            SetAIState(StateIdle);
        break;
    }
    case StateChasing:
        UpdateChase(dt);
        break;
    case StateAttacking:
        // The attack lasts as long as its skill plays. Dropping the target means that the next
        // chase needs a newly spotted player.
        if (!IsSkillPlaying())
        {
            m_chaseTarget = kNoTarget;
            SetAIState(StateRecovering);
        }
        break;
    case StateRecovering:
        // Uses up the delay drawn on entering the attack, then goes idle on the first frame that
        // finds it below zero.
        if (m_attackDelay >= 0.0f)
            m_attackDelay -= dt;
        else
            SetAIState(StateIdle);
        break;
    default:
        break;
    }
}

void MapMonster::UpdateChase(float dt)
{
    // Neither check ends the frame: a chase given up still re-aims once.
    if (m_aiTimer >= m_chaseTime)
        SetAIState(StateIdle);
    if (m_chaseTarget == kNoTarget)
        SetAIState(StateIdle);
    // A new chase starts with the timer far above the interval, so it passes at once; later passes
    // wait the full interval.
    if (m_repathTimer < m_settings->m_chaseUpdateTime)
    {
        m_repathTimer += dt;
        return;
    }
    m_repathTimer = 0.0f;
    const MapCharacter* target = m_map != nullptr ? m_map->FindCharacter(m_chaseTarget) : nullptr;
    // The player is no longer on this floor.
    if (target == nullptr)
    {
        SetAIState(StateIdle);
        m_chaseTarget = kNoTarget;
        return;
    }
    int col = 0, row = 0, targetCol = 0, targetRow = 0;
    GetCell(&col, &row);
    target->GetCell(&targetCol, &targetRow);
    // Sharing the player's cell leaves no side to approach from, so the monster steps off and
    // re-aims at the next interval.
    if (col == targetCol && row == targetRow)
    {
        StepToRandomNeighbour();
        return;
    }
    // A step is still running. The timer was already reset, so the next try comes a full interval
    // later.
    if (GetMovementState() != MovementIdle)
        return;
    const float distance =
        std::hypot(kCellSize * static_cast<float>(targetCol - col), kCellSize * static_cast<float>(targetRow - row));
    // A straight neighbour at 5 units and a diagonal one at about 7.07 are in reach; two cells
    // away, at 10, is not.
    if (distance <= kAttackReach)
    {
        if (!HasWalkAndFacePending())
            SetWalkAndFace(targetCol, targetRow, col, row);
        SetAIState(StateAttacking);
        return;
    }
    int stepCol = targetCol, stepRow = targetRow;
    // The cell beside the player on the monster's side (forced, or the player's own cell would do).
    m_map->StepToward(targetCol, targetRow, col, row, &stepCol, &stepRow, true);
    SendMove(nullptr, stepCol, stepRow, MotionAttackRun, 0);
}
