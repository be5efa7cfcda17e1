/*
 * Moves a character from cell to cell and plays the steps that arrive for it. In each frame
 * UpdateMovement first runs UpdateSteps, which reads the input and advances the step queue through
 * PlaybackStep, then UpdateWalk, which does the turning and walking. The two halves talk through
 * request flags such as m_turnRequest, m_pathRequest, m_jumpRequested and m_stopRequested: the
 * first half raises them, the second serves them when the move state allows. Cells are held as a
 * column and a zRow, the negative of the map's row, so the sign flips wherever a row is passed on.
 * Characters without a path client skip the path search and go one cell at a time through
 * StepDirectly.
 */
#include "client/MapMgr/chars/MapCharacter.h"

#include "client/MapMgr/chars/MapStepQueue.h"
#include "client/MapMgr/combat/CCombatSkillPlayer.h"
#include "client/MapMgr/effects/FloatingNumberMgr.h"
#include "client/MapMgr/effects/MapEffectList.h"
#include "client/MapMgr/objects/IMapEffects.h"
#include "client/MapMgr/objects/IMapFloor.h"
#include "client/MapMgr/objects/IMapFocus.h"
#include "client/MapMgr/paths/MapPathClient.h"
#include "client/sound/CSoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

const int kTurnBlendMs = 34;
const int kWalkBlendMs = 64;
// Radians a character turns per second.
const float kTurnRate = 12.5f;
// Used in two ways: as the distance from the goal cell that counts as reached, and as the walk
// direction component below which an axis is taken as not moving.
const float kArrivalSlack = 0.1f;
const int kSwordHitEffect = 0;
const int kHitSound = 221;
// More waiting run steps than this and the walker skips ahead instead of reaching each cell.
const int kRunStepsBehind = 10;

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// A walk direction's component as a cell offset: beyond half a unit counts as one cell.
int CellComponent(float component)
{
    // A diagonal unit vector has components of about 0.71, so both pass the limit and give a
    // diagonal cell; a straight one gives 1 and 0.
    if (component > 0.5f)
        return 1;
    if (component < -0.5f)
        return -1;
    return 0;
}

// The side steps tried around the path cell for each direction code: the cell's code and the walk
// direction it gives (-1 keeps the walk direction).
struct SideCandidate
{
    int m_cell;
    int m_walk;
};

// Each row starts with the cell straight ahead and widens from there. Code 1 (zRow + 1) tries 1,
// then the diagonals 0 and 2, then the sides 7 and 3. The diagonal codes have three candidates,
// and a cell of -1 closes their list.
const SideCandidate kSideSteps[8][5] = {
    { { 0, -1 }, { 1, 1 }, { 7, 7 }, { -1, -1 }, { -1, -1 } }, { { 1, -1 }, { 0, 0 }, { 2, 2 }, { 7, 7 }, { 3, 3 } },
    { { 2, -1 }, { 1, 1 }, { 3, 3 }, { -1, -1 }, { -1, -1 } }, { { 3, -1 }, { 2, 2 }, { 4, 4 }, { 1, 1 }, { 5, 5 } },
    { { 4, -1 }, { 5, 5 }, { 3, 3 }, { -1, -1 }, { -1, -1 } }, { { 5, -1 }, { 6, 6 }, { 4, 4 }, { 7, 7 }, { 3, 3 } },
    { { 6, -1 }, { 5, 5 }, { 7, 7 }, { -1, -1 }, { -1, -1 } }, { { 7, -1 }, { 0, 0 }, { 6, 6 }, { 1, 1 }, { 5, 5 } },
};
// Column and zRow offset of each direction code: code 0 is one column down and one zRow up, code 3
// is one column up.
const int kCodeCol[8] = { -1, 0, 1, 1, 1, 0, -1, -1 };
const int kCodeZRow[8] = { 1, 1, 1, 0, -1, -1, -1, 0 };

// On the current map, whichever map the character stands on.
bool IsWalkable(const IMapFocus* focus, int col, int zRow)
{
    const IMapFloor* current = focus->GetCurrentFloor();
    // A zRow is zero or negative on the map, so a positive one lies outside: zRow -4 is row 4.
    if (current == nullptr || col < 0 || zRow > 0)
        return false;
    return current->IsCellWalkable(col, -zRow);
}

}

void MapCharacter::UpdateMovement(const MapInputRecord* input, float dt)
{
    // A waiting motion is applied only at rest, and it uses up the whole frame.
    if ((m_moveState == MovementIdle || m_moveState == MovementSeated) && ApplyPendingMotion())
        return;
    if (IsDead())
        return;
    if (IsOneShot())
    {
        // Only the forward jump, the hits and the skills move while they play.
        const int motion = m_playedMotion;
        const bool moves = motion == MotionForwardJump || motion == MotionHit || motion == MotionKnockBack ||
                           (motion >= MotionFirstSkill && motion <= MotionLastSkill);
        if (!moves)
            return;
    }
    // Must run before UpdateWalk, so that a turn, path or jump asked for by a step can be served
    // in the same frame.
    UpdateSteps(input, dt);
    // While busy, this kind still plays its steps, but it does not walk.
    if (m_kind == KindStartPoint && m_busy != 0)
        return;
    if (m_kind != KindStartPoint && m_playedMotion >= MotionThrowLure && m_playedMotion <= MotionShakeTree)
        return;
    UpdateWalk(input, dt);
}

void MapCharacter::UpdateSteps(const MapInputRecord* input, float dt)
{
    bool attack = false;
    // An attack cancels the rest of the path and both pending errands, the walk to a target and
    // the walk to an item box.
    if (m_skills && input != nullptr && input->m_actionC != 0 && m_combatMode != 0)
    {
        StopAtNextCell();
        attack = true;
        m_walkAndFacePending = 0;
        m_pickPending = 0;
    }
    if (m_moveState == MovementIdle)
    {
        // The character has reached the cell it was to walk to and must now face the target before
        // it attacks.
        if (m_walkAndFacePending != 0 && m_walkCol == m_pathCol && m_walkZRow == m_pathZRow)
        {
            D3DXVECTOR3 dir;
            if (m_pathCol == m_faceCol && m_pathZRow == m_faceZRow)
            {
                m_walkAndFacePending = 0;
                attack = true;
            }
            else if (NeedTurnToFace(&dir))
            {
                // The errand stays pending while the turn runs. When the character is idle again
                // this check repeats, finds it facing the target and starts the attack.
                m_turnRequest = 1;
                m_turnDir = dir;
            }
            else
            {
                m_walkAndFacePending = 0;
                attack = true;
            }
        }
        if (m_pickPending != 0 && m_pickCol == m_pathCol && m_pickZRow == m_pathZRow)
        {
            // Cleared first, so that one arrival picks up only once.
            m_pickPending = 0;
            PickUpItemBox();
        }
    }
    if (m_skills)
        m_skills->Update(dt, attack);
    if (input != nullptr && input->m_actionB != 0)
    {
        if (m_moveState == MovementWalking)
        {
            // Only noted: WalkStep starts the jump when the next cell is reached.
            m_jumpRequested = 1;
        }
        else if (m_moveState == MovementIdle)
        {
            m_pathRequest = 0;
            // Served by the idle state of UpdateWalk, which sends a standing jump.
            m_stopRequested = 1;
        }
    }
    // The facing is the default direction, in case the queue hands out a step without writing one.
    D3DXVECTOR3 direction = m_facing;
    if (m_stepQueue->Pop(&direction, &m_step.m_map, &m_step.m_col, &m_step.m_zRow, &m_step.m_motion, &m_step.m_value))
    {
        m_step.m_direction = direction;
        m_pendingMotion = m_step.m_motion;
    }
    PlaybackStep();
}

// Takes the current step through its states, one per call: taken, walking, arrived, turning, act,
// number, idle. Some motions skip states. UpdateSteps calls it each time, whether or not a new
// step was popped.
void MapCharacter::PlaybackStep()
{
    switch (m_stepQueue->GetState())
    {
    case MapStepQueue::StateTaken:
        if (IsTurnOnTheSpot(m_step))
        {
            // Asking to move onto its own cell would drop a walk asked for before the turn was
            // taken: a house room's answer to a click can come before the click's own turn plays.
            m_goalCol = m_pathCol;
            m_goalZRow = m_pathZRow;
        }
        else if (MoveTo(m_step.m_map, m_step.m_col, -m_step.m_zRow))
        {
            m_goalCol = m_step.m_col;
            m_goalZRow = m_step.m_zRow;
        }
        else
        {
            m_goalCol = m_pathCol;
            m_goalZRow = m_pathZRow;
        }
        // A dying step falls where it stands.
        m_stepQueue->SetState(m_step.m_motion == MotionDeath ? MapStepQueue::StateAct : MapStepQueue::StateWalking);
        break;
    case MapStepQueue::StateWalking:
        // With 11 or more run steps waiting, the current one is given up at once, so that the next
        // can be taken.
        if (m_stepQueue->CountRunSteps() > kRunStepsBehind)
        {
            m_stepQueue->SetState(MapStepQueue::StateIdle);
            break;
        }
        // Measured against the goal, not the next cell: RequestPath and StopAtNextCell move the
        // goal when the path changes, and this test follows them.
        if (std::fabs(m_position.x - static_cast<float>(m_goalCol) * kCellSize) <= kArrivalSlack &&
            std::fabs(m_position.z - static_cast<float>(m_goalZRow) * kCellSize) <= kArrivalSlack)
            m_stepQueue->SetState(MapStepQueue::StateArrived);
        break;
    case MapStepQueue::StateArrived:
        // These act without turning to the step's direction first; a knock back sets its own
        // facing in ActOnStep.
        if (m_step.m_motion == MotionAttackRun || m_step.m_motion == MotionHit || m_step.m_motion == MotionKnockBack)
        {
            m_stepQueue->SetState(MapStepQueue::StateAct);
            break;
        }
        // No turn is needed. The turning state passes straight on to the act at the next call,
        // unless a turn is running.
        if (MatchesDirection(&m_facing, &m_step.m_direction))
        {
            m_stepQueue->SetState(MapStepQueue::StateTurning);
            break;
        }
        // A turn request is served only when idle, so a character still in motion takes the
        // direction at once instead.
        if (m_moveState == MovementWalking || m_moveState == MovementTurning)
        {
            m_facing = m_step.m_direction;
            m_walkDir = m_step.m_direction;
            m_turnRequest = 0;
            m_turnWhileWalking = 0;
            m_stepQueue->SetState(MapStepQueue::StateAct);
            break;
        }
        // UpdateWalk turns this request into MovementTurning when the character is idle, so the
        // next call finds the turn running and waits for its end.
        m_turnRequest = 1;
        m_turnDir = m_step.m_direction;
        m_stepQueue->SetState(MapStepQueue::StateTurning);
        break;
    case MapStepQueue::StateTurning:
        if (m_moveState != MovementTurning)
            m_stepQueue->SetState(MapStepQueue::StateAct);
        break;
    case MapStepQueue::StateAct:
        ActOnStep();
        m_stepQueue->SetState(MapStepQueue::StateNumber);
        break;
    case MapStepQueue::StateNumber:
        ShowStepNumber();
        break;
    default:
        break;
    }
}

bool MapCharacter::IsTurnOnTheSpot(const CurrentStep& step) const
{
    return step.m_motion == MotionTurnOnly && step.m_map == GetMapIndex() && step.m_col == m_pathCol &&
           step.m_zRow == m_pathZRow;
}

// Starts what the step's motion stands for. Attack runs and pure turns are finished by now, since
// walking and turning were done in the earlier states.
void MapCharacter::ActOnStep()
{
    const int motion = m_step.m_motion;
    int col = 0;
    int zRow = 0;
    switch (motion)
    {
    case MotionAttackRun:
    case MotionTurnOnly:
        break;
    case MotionForwardJump:
        // The walking state makes WalkStep run, and on reaching its cell it turns the request into
        // a jump.
        m_moveState = MovementWalking;
        m_jumpRequested = 1;
        break;
    case MotionFirstSkill:
    case MotionFirstSkill + 1:
    case MotionLastSkill:
    {
        if (!m_skills)
            break;
        // The skill number counts from the first skill motion, which is skill 0.
        const int skill = motion - MotionFirstSkill;
        m_skills->Start(skill);
        int cells = 0;
        m_skills->GetMoveMyself(skill, &cells);
        PlayMotion(motion, 0.0f, kTurnBlendMs);
        // Sets the next cell directly, without the path client. A skill that moves 0 cells, or
        // finds no free cell, plays on the spot.
        if (cells != 0 && SideStep(cells, &col, &zRow))
        {
            m_stepCol = col;
            m_stepZRow = zRow;
            m_moveState = MovementWalking;
        }
        break;
    }
    case MotionHit:
    case MotionDeath:
        PlayHitEffect();
        PlayMotion(motion, 0.0f, kTurnBlendMs);
        break;
    case MotionKnockBack:
        PlayHitEffect();
        PlayMotion(motion, 0.0f, kTurnBlendMs);
        // Pushed along the step's direction, facing the push.
        m_walkDir = m_step.m_direction;
        m_facing = -m_step.m_direction;
        // SideStep reads m_walkDir, so the push direction has to be set before it. With no free
        // cell the character is hit but stays where it is.
        if (SideStep(1, &col, &zRow))
        {
            m_stepCol = col;
            m_stepZRow = zRow;
            m_moveState = MovementWalking;
        }
        break;
    case MotionSitDown:
        // Arms the stand-up message again, which the seated state sends only once per sitting.
        m_standUpSent = 0;
        m_moveState = MovementSeated;
        PlayMotion(motion, 0.0f, kTurnBlendMs);
        break;
    case MotionStandUp:
        m_moveState = MovementIdle;
        PlayMotion(motion, 0.0f, kTurnBlendMs);
        break;
    default:
        // PlayMotion plays nothing outside the motion table.
        PlayMotion(motion, 0.0f, kTurnBlendMs);
        break;
    }
}

void MapCharacter::ShowStepNumber()
{
    if (m_step.m_value == 0)
    {
        // Without a number to show, the step ends only when its one-shot motion is over, which
        // holds the queue until then.
        if (!IsOneShot())
            m_stepQueue->SetState(MapStepQueue::StateIdle);
        return;
    }
    if (IsOnCurrentMap())
    {
        D3DXVECTOR3 tag;
        GetNameTagScreenPos(&tag);
        if (tag.z > 0.0f)
            FloatingNumberMgr::GetInstance()->Add(m_objectId, tag.x, tag.y, m_step.m_value,
                                                  m_actorType == ActorMonster);
    }
    // A step with a number ends at once, even while its motion still plays.
    m_step.m_value = 0;
    m_stepQueue->SetState(MapStepQueue::StateIdle);
}

// Heard and seen only on the current map. The effect is placed at height 0 under the character.
void MapCharacter::PlayHitEffect()
{
    if (!IsOnCurrentMap())
        return;
    const D3DXVECTOR3 at(m_position.x, 0.0f, m_position.z);
    MapEffectList::GetInstance()->Play(kSwordHitEffect, 0.3f, &at, &m_facing, nullptr, nullptr);
    CSoundManager::GetInstance()->PlaySound(kHitSound, FALSE);
}

// Serves the requests according to the move state. The idle state takes them in a fixed order:
// skill, standing jump, turn, path, then the first step of the path.
void MapCharacter::UpdateWalk(const MapInputRecord*, float dt)
{
    switch (m_moveState)
    {
    case MovementIdle:
    {
        if (m_skills && m_skills->IsReady())
        {
            // Must come before PushStep below: it empties the path, so the skill's own cell is the
            // only step left.
            StopAtNextCell();
            int motion = MotionChatIdle;
            int cells = 0;
            m_skills->GetCurrentMoves(&motion, &cells);
            // MotionChatIdle stands for no motion here, and then nothing is played or sent.
            if (motion != MotionChatIdle)
            {
                PlayMotion(motion, 0.0f, kTurnBlendMs);
                SendMove(&m_facing, m_pathCol, -m_pathZRow, motion, 0);
            }
            int col = 0;
            int zRow = 0;
            if (cells != 0 && SideStep(cells, &col, &zRow))
                m_pathClient->PushStep(col, zRow);
            m_targetCol = m_pathCol;
            m_targetRow = -m_pathZRow;
            // The skill wins over whatever else was asked for in this frame.
            m_stopRequested = 0;
            m_turnRequest = 0;
            m_pathRequest = 0;
        }
        // Set by the jump key at rest, and by WalkStep when a running jump has no free cell ahead.
        if (m_stopRequested != 0)
        {
            m_stopRequested = 0;
            StopAtNextCell();
            SetEndEffect(true, 0.35f);
            SendMove(&m_facing, m_pathCol, -m_pathZRow, MotionStandingJump, 0);
            m_targetCol = m_pathCol;
            m_targetRow = -m_pathZRow;
        }
        if (m_turnRequest != 0)
        {
            m_turnRequest = 0;
            m_walkDir = m_turnDir;
            m_moveState = MovementTurning;
        }
        // May fill the path, and its first step is then taken just below in the same frame.
        if (m_pathRequest != 0)
            RequestPath();
        if (m_pathClient->HasSteps())
        {
            m_pathClient->PopStep(&m_stepCol, &m_stepZRow);
            // A step onto the character's own cell has no direction and is dropped.
            if (m_stepCol != m_pathCol || m_stepZRow != m_pathZRow)
            {
                m_walking = 1;
                D3DXVECTOR3 dir = m_walkDir;
                // The direction is written for small angles too, so m_walkDir points at the new
                // cell even when no turn is needed. From rest, a larger turn is finished on the
                // spot before walking starts.
                m_turnWhileWalking = NeedTurnTowardStep(&dir) ? 1 : 0;
                m_walkDir = dir;
                m_moveState = m_turnWhileWalking != 0 ? MovementTurning : MovementWalking;
            }
        }
        if (!IsOneShot())
            PlayMotionIfNew(MotionChatIdle, kTurnBlendMs);
        break;
    }
    case MovementTurning:
        if (TurnStep(dt))
        {
            m_turnWhileWalking = 0;
            // The same state serves a turn before a walk and a turn on the spot; m_walking tells
            // which of them it was.
            m_moveState = m_walking != 0 ? MovementWalking : MovementIdle;
        }
        break;
    case MovementWalking:
        WalkStep(dt);
        break;
    case MovementSeated:
        // A seated character cannot walk off. The request is dropped and a stand-up sent once; it
        // leaves the seat when that motion comes back as a step.
        if (m_pathRequest != 0 && m_standUpSent == 0 && m_kind == KindStartPoint)
        {
            m_standUpSent = 1;
            m_pathRequest = 0;
            StopAtNextCell();
            SendMove(&m_facing, m_pathCol, -m_pathZRow, MotionStandUp, 0);
        }
        if (!IsOneShot())
            PlayMotionIfNew(MotionSit, kTurnBlendMs);
        break;
    default:
        break;
    }
}

void MapCharacter::WalkStep(float dt)
{
    int toPlay = MotionChatRun;
    // Turning goes on while walking, and TurnStep is called only as long as a turn is open.
    if (m_turnWhileWalking != 0 && TurnStep(dt))
        m_turnWhileWalking = 0;
    float speed = m_walkSpeed;
    const int stepMotion = m_step.m_motion;
    if (m_kind == KindRemote &&
        (stepMotion == MotionForwardJump || stepMotion == MotionHit || stepMotion == MotionKnockBack))
        speed *= 1.5f;
    // Moves along the walk direction, not the facing, so the path stays straight while the body is
    // still turning.
    m_position.x += m_walkDir.x * speed * dt;
    m_position.z += m_walkDir.z * speed * dt;
    const float targetX = static_cast<float>(m_stepCol) * kCellSize;
    const float targetZ = static_cast<float>(m_stepZRow) * kCellSize;
    // Each axis is done once the position has passed the target in the direction of travel, so a
    // long frame that overshoots still arrives. Walking along (-1, 0, 0), x must fall to targetX
    // or below, and z counts as done from the start.
    const bool arrivedX = std::fabs(m_walkDir.x) <= kArrivalSlack ||
                          (m_walkDir.x < 0.0f ? m_position.x <= targetX : m_position.x >= targetX);
    const bool arrivedZ = std::fabs(m_walkDir.z) <= kArrivalSlack ||
                          (m_walkDir.z < 0.0f ? m_position.z <= targetZ : m_position.z >= targetZ);
    if (arrivedX && arrivedZ)
    {
        // A jump waits for the end of an open turn; its request then stays set until a later cell.
        if (m_jumpRequested != 0 && m_turnWhileWalking == 0)
        {
            m_pathRequest = 0;
            int col = 0;
            int zRow = 0;
            if (LookAheadForJump(&col, &zRow))
            {
                StopAtNextCell();
                // Queued as the only step, and popped further down in this same call.
                m_pathClient->PushStep(col, zRow);
                m_goalCol = col;
                m_goalZRow = zRow;
                toPlay = MotionForwardJump;
                // Sent while m_stepCol and m_stepZRow still name the cell of the take-off; PopStep
                // overwrites them below.
                if (m_kind == KindStartPoint)
                    SendMove(&m_walkDir, m_stepCol, -m_stepZRow, MotionForwardJump, 0);
                SetEndEffect(true, 0.5f);
                m_targetCol = m_pathCol;
                m_targetRow = -m_pathZRow;
            }
            else
            {
                StopAtNextCell();
                // No room ahead: with the path empty, the character comes to rest below and the
                // idle state makes it a standing jump.
                m_stopRequested = 1;
            }
        }
        bool newPath = false;
        // A new path is taken up only on reaching a cell, so a walker does not leave the grid
        // between two cells.
        if (m_pathRequest != 0)
        {
            RequestPath();
            newPath = true;
        }
        if (m_pathClient->HasSteps())
        {
            m_pathClient->PopStep(&m_stepCol, &m_stepZRow);
            m_walking = 1;
            D3DXVECTOR3 dir = m_walkDir;
            m_turnWhileWalking = NeedTurnTowardStep(&dir) ? 1 : 0;
            m_walkDir = dir;
            // A new path that leads 90 degrees or more away from the facing plays the delay motion
            // instead of the run.
            if (newPath && m_turnWhileWalking != 0 && IsFacingAway())
            {
                toPlay = MotionDelay;
                IMapEffects* effects = GetMapEffects();
                if (IsOnCurrentMap() && effects != nullptr)
                {
                    const D3DXVECTOR3 at = m_position + m_facing * 2.0f;
                    effects->PlayEffect(kEndEffect, 0.3f, &at, &m_walkDir);
                }
            }
            m_moveState = MovementWalking;
        }
        else
        {
            // Snapped to the cell only at the end of the path. Between cells the overshoot is
            // kept, so the speed stays even.
            m_position.x = targetX;
            m_position.z = targetZ;
            m_walking = 0;
            // A turn still open is finished on the spot, and m_walking at 0 then leads to idle.
            m_moveState = m_turnWhileWalking != 0 ? MovementTurning : MovementIdle;
        }
    }
    if (!IsOneShot())
        PlayMotionIfNew(toPlay, kWalkBlendMs);
}

// Turns the facing toward the walk direction by at most one frame's share. Returns true once both
// are the same.
bool MapCharacter::TurnStep(float dt)
{
    // Rounding can push the product slightly past 1, where acos has no result.
    const float d = std::max(-1.0f, std::min(1.0f, D3DXVec3Dot(&m_facing, &m_walkDir)));
    // A frame of 0.016 seconds allows 0.2 radians, about 11 degrees.
    const float largest = dt * kTurnRate;
    if (std::acos(d) <= largest)
    {
        m_facing = m_walkDir;
        return true;
    }
    // Height component of the cross product of facing and walk direction; its sign gives the
    // shorter side. Facing +z and walking +x gives 1, a positive angle.
    const float sense = m_facing.z * m_walkDir.x - m_walkDir.z * m_facing.x;
    float angle = largest;
    if (sense < 0.0f)
        angle = -largest;
    else if (sense == 0.0f && (std::rand() & 1) != 0)
        angle = -largest;
    TurnBy(angle);
    return false;
}

// Callers rule out the character's own cell first, as it gives a zero vector with no direction.
void MapCharacter::DirectionToward(int col, int zRow, D3DXVECTOR3* dir) const
{
    D3DXVECTOR3 apart(static_cast<float>(col - m_pathCol), 0.0f, static_cast<float>(zRow - m_pathZRow));
    D3DXVec3Normalize(dir, &apart);
}

bool MapCharacter::NeedTurnTowardStep(D3DXVECTOR3* dir) const
{
    // The output stays untouched here, so callers fill it with the current walk direction
    // beforehand.
    if (m_stepCol == m_pathCol && m_stepZRow == m_pathZRow)
        return false;
    DirectionToward(m_stepCol, m_stepZRow, dir);
    // 0.9 is the cosine of about 26 degrees; smaller differences need no gradual turn.
    return D3DXVec3Dot(&m_facing, dir) < 0.9f;
}

bool MapCharacter::NeedTurnToFace(D3DXVECTOR3* dir) const
{
    // As with the next step, the own cell leaves the output unwritten; UpdateSteps tests for that
    // cell before it calls.
    if (m_faceCol == m_pathCol && m_faceZRow == m_pathZRow)
        return false;
    DirectionToward(m_faceCol, m_faceZRow, dir);
    return D3DXVec3Dot(&m_facing, dir) < 0.9f;
}

bool MapCharacter::IsFacingAway() const
{
    return D3DXVec3Dot(&m_facing, &m_walkDir) <= 0.0f;
}

// Drops the rest of the path but leaves the cell being walked to, so a walker still ends on a cell
// and not between two.
void MapCharacter::StopAtNextCell()
{
    if (m_pathClient)
        m_pathClient->ClearSteps();
    m_goalCol = m_stepCol;
    m_goalZRow = m_stepZRow;
}

void MapCharacter::RequestPath()
{
    m_pathRequest = 0;
    // Brings the character's cell up to date before the search, since the fallback goal below uses
    // it.
    UpdateCellFromPosition();
    PathFinder* finder = m_map != nullptr ? m_map->GetPathFinder() : nullptr;
    m_pathClient->FindPathTo(finder, m_requestCol, m_requestRow);
    if (m_pathClient->HasSteps())
    {
        m_pathClient->GetLastStep(&m_goalCol, &m_goalZRow);
        return;
    }
    // Without a path the goal is the character's own cell, so a step waiting for arrival does not
    // hang.
    m_goalCol = m_pathCol;
    m_goalZRow = m_pathZRow;
}

bool MapCharacter::LookAheadForJump(int* col, int* zRow)
{
    // Used up whatever the outcome, so one key press gives one jump.
    m_jumpRequested = 0;
    const int dCol = CellComponent(m_walkDir.x);
    const int dZRow = CellComponent(m_walkDir.z);
    bool found = false;
    for (int ahead = 1; ahead <= 3; ++ahead)
    {
        const int candidateCol = m_stepCol + dCol * ahead;
        const int candidateZRow = m_stepZRow + dZRow * ahead;
        // Stops at the first blocked cell and keeps the last free one: from column 5 walking up,
        // with 6 and 7 free and 8 blocked, the jump lands on 7.
        if (!IsWalkable(GetFocus(), candidateCol, candidateZRow))
            break;
        *col = candidateCol;
        *zRow = candidateZRow;
        found = true;
    }
    return found;
}

// Finds the cell for a skill's move or a push. First choice is the full distance along the walk
// direction, then a neighbour cell from the table. May change m_walkDir.
bool MapCharacter::SideStep(int cells, int* col, int* zRow)
{
    const int farCol = m_pathCol + CellComponent(m_walkDir.x) * cells;
    const int farZRow = m_pathZRow + CellComponent(m_walkDir.z) * cells;
    if (IsWalkable(GetFocus(), farCol, farZRow))
    {
        *col = farCol;
        *zRow = farZRow;
        return true;
    }
    const int code = MapDirectionCode(m_walkDir.x, m_walkDir.z);
    // The table has rows for codes 0 to 7 only; anything above names no direction.
    if (code > 7)
        return false;
    for (const SideCandidate& candidate : kSideSteps[code])
    {
        if (candidate.m_cell < 0)
            break;
        const int candidateCol = m_pathCol + kCodeCol[candidate.m_cell];
        const int candidateZRow = m_pathZRow + kCodeZRow[candidate.m_cell];
        if (!IsWalkable(GetFocus(), candidateCol, candidateZRow))
            continue;
        *col = candidateCol;
        *zRow = candidateZRow;
        // A cell off to the side needs a new walk direction, or WalkStep would move past it.
        if (candidate.m_walk >= 0)
            MapDirectionVector(candidate.m_walk, &m_walkDir);
        return true;
    }
    return false;
}

// Returns true only when the move is taken up. A blocked cell gives false, but may still leave a
// request to turn toward it.
bool MapCharacter::MoveTo(int map, int col, int row)
{
    if (m_busy != 0)
        return false;
    if (map != GetMapIndex())
    {
        m_pathRequest = 0;
        return false;
    }
    if (!m_pathClient || m_map->IsCellWalkable(col, row))
    {
        if (m_pathClient)
        {
            m_pathRequest = 1;
            // Only noted here; the search runs in RequestPath when the walk state gets to it.
            m_requestCol = col;
            m_requestRow = row;
            return true;
        }
        m_destinationCol = col;
        m_destinationRow = row;
        StepDirectly();
        return true;
    }
    StopAtNextCell();
    m_pathRequest = 0;
    // Reduced to one of eight directions: three columns up and one zRow down becomes (1, 0, -1).
    D3DXVECTOR3 apart(static_cast<float>(Sign(col - m_pathCol)), 0.0f, static_cast<float>(Sign(-row - m_pathZRow)));
    // The character's own cell gives no direction to turn to.
    if (apart.x == 0.0f && apart.z == 0.0f)
        return false;
    D3DXVECTOR3 dir;
    D3DXVec3Normalize(&dir, &apart);
    // Within about 18 degrees the character already faces the cell, and no turn is asked for.
    if (D3DXVec3Dot(&dir, &m_facing) > 0.95f)
        return false;
    m_turnRequest = 1;
    m_turnDir = dir;
    return false;
}

// Picks the next cell toward the destination by looking only at the neighbours. It moves at most
// one cell per call and does not search a way around larger obstacles.
void MapCharacter::StepDirectly()
{
    const IMapFocus* focus = GetFocus();
    const int col = m_directCol;
    const int row = m_directRow;
    const int dx = Sign(m_destinationCol - col);
    const int dy = Sign(m_destinationRow - row);
    auto enterable = [&](int c, int r) { return focus->CanCharacterEnterCell(this, c, r); };
    int nextCol = col;
    int nextRow = row;
    if (dx != 0 && dy != 0)
    {
        if (enterable(col + dx, row + dy))
        {
            // A diagonal step also needs one of the two cells beside it, so the character does not
            // slip between two blocked corners.
            if (enterable(col + dx, row) || enterable(col, row + dy))
            {
                nextCol = col + dx;
                nextRow = row + dy;
            }
        }
        else if (enterable(col + dx, row))
        {
            nextCol = col + dx;
        }
        else if (enterable(col, row + dy))
        {
            nextRow = row + dy;
        }
    }
    else if (dy == 0 && dx != 0)
    {
        if (enterable(col + dx, row))
            nextCol = col + dx;
        else if (enterable(col + dx, row + 1))
        {
            if (enterable(col, row + 1))
                nextCol = col + dx, nextRow = row + 1;
        }
        else if (enterable(col + dx, row - 1))
        {
            if (enterable(col, row - 1))
                nextCol = col + dx, nextRow = row - 1;
        }
    }
    else if (dx == 0 && dy != 0)
    {
        if (enterable(col, row + dy))
            nextRow = row + dy;
        else if (enterable(col + 1, row + dy))
        {
            if (enterable(col + 1, row))
                nextCol = col + 1, nextRow = row + dy;
        }
        else if (enterable(col - 1, row + dy))
        {
            if (enterable(col - 1, row))
                nextCol = col - 1, nextRow = row + dy;
        }
    }
    // Going back to the cell it just left counts as stuck, which keeps it from pacing between two
    // cells in front of an obstacle.
    const bool stuck = (nextCol == m_previousCol && nextRow == m_previousRow) || (nextCol == col && nextRow == row);
    if (stuck)
    {
        m_moving = 0;
        m_pendingMotion = MotionChatIdle;
        // Takes the cells from the object again, so that both the current and the next one match
        // where it stands.
        MapObject::GetCell(&m_directCol, &m_directRow);
        MapObject::GetCell(&m_nextCol, &m_nextRow);
    }
    else
    {
        m_moving = 1;
        m_nextCol = nextCol;
        m_nextRow = nextRow;
    }
    // Uses the cell read at the start, since the stuck branch may have changed m_directCol and
    // m_directRow.
    m_previousCol = col;
    m_previousRow = row;
}
