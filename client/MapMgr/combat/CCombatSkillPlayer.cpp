/*
 * Runs a character's skill sequence as a small state machine over m_current, m_ready and
 * m_waiting. Update moves it on, using the model's looped flag as the sign that the current
 * animation has finished; once a skill is ready the owner takes it with GetCurrentMoves, which
 * opens it for hits. HitEnemies then compares the animation time with the skill's hit windows and
 * sends a reaction to enemies on the tiles reached. m_hitIds spans one taken skill, so overlapping
 * windows or repeated calls do not hit the same enemy twice.
 */
#include "client/MapMgr/combat/CCombatSkillPlayer.h"

#include "client/MapMgr/combat/CCombatSkillTable.h"
#include "client/Tennis/match/IMatchMapCharacter.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

#include <cmath>

namespace
{

const float kHalfTile = kMapCellSize * 0.5f;

bool Within(float value, float centre)
{
    // Both ends are inclusive, so a position exactly on a border belongs to both neighbouring
    // tiles.
    return value >= centre - kHalfTile && value <= centre + kHalfTile;
}

}

void CCombatSkillPlayer::Release()
{
    m_hitIds.clear();
    m_hitIds.shrink_to_fit();
}

void CCombatSkillPlayer::ResetState()
{
    m_ready = false;
    m_waiting = false;
    m_current = -1;
    m_idleTime = 0.0f;
}

bool CCombatSkillPlayer::Bind(IMatchMapCharacter* owner, int setIndex, IKepObject* model)
{
    m_owner = owner;
    m_model = model;
    // An unknown set leaves m_set null, which makes SetSize 0 and so turns the index checks
    // elsewhere into refusals.
    m_set = CCombatSkillTable::GetInstance()->GetSkillSet(setIndex);
    ResetState();
    return m_set != nullptr;
}

int CCombatSkillPlayer::SetSize() const
{
    return m_set != nullptr ? static_cast<int>(m_set->m_skills.size()) : 0;
}

bool CCombatSkillPlayer::IsAnimationLooped() const
{
    bool looped = false;
    if (m_model != nullptr)
        m_model->IsAnimationLooped(&looped);
    return looped;
}

void CCombatSkillPlayer::GetMoveMyself(int n, int* out) const
{
    if (out == nullptr || n < 0 || n >= SetSize())
        return;
    *out = m_set->m_skills[static_cast<size_t>(n)]->m_moveMyself;
}

void CCombatSkillPlayer::Start(int n)
{
    // Also refuses every start of a player bound to no set (its size is 0).
    if (n < 0 || n >= SetSize())
        return;
    m_ready = false;
    // From idle the skill becomes current with no ready phase, so HitEnemies can act on it at
    // once. Otherwise it waits for the running animation to loop.
    if (m_current == -1)
    {
        m_current = n;
        return;
    }
    m_current = n;
    m_idleTime = 0.0f;
    if (!IsAnimationLooped())
        m_waiting = true;
}

// More than a getter: taking the skill clears m_ready, which blocks HitEnemies while set, and
// empties the hit list so that enemies can be hit again.
void CCombatSkillPlayer::GetCurrentMoves(int* animation, int* selfMove)
{
    if (m_current < 0 || m_current >= SetSize())
        return;
    m_ready = false;
    m_hitIds.clear();
    const CombatSkill& skill = *m_set->m_skills[static_cast<size_t>(m_current)];
    if (animation != nullptr)
        *animation = skill.m_attackAnimation;
    if (selfMove != nullptr)
        *selfMove = skill.m_moveMyself;
}

void CCombatSkillPlayer::Advance()
{
    // A skill already queued or waiting is kept, so repeated requests do not skip entries.
    if (m_ready || m_waiting)
        return;
    if (m_current == -1)
    {
        if (SetSize() > 0)
        {
            m_ready = true;
            m_current = 0;
        }
        return;
    }
    m_idleTime = 0.0f;
    // Wraps at the end: a set of three runs 0, 1, 2, 0.
    m_current = m_current + 1 >= SetSize() ? 0 : m_current + 1;
    if (!IsAnimationLooped())
        m_waiting = true;
    else
        m_ready = true;
}

void CCombatSkillPlayer::Update(float dt, bool advance)
{
    if (m_set == nullptr)
        return;
    if (m_current == -1)
        m_idleTime += dt;
    const bool looped = IsAnimationLooped();
    // A waiting skill is promoted before advance is looked at, so this call cannot step past it.
    if (m_waiting && looped)
    {
        m_waiting = false;
        m_ready = true;
        return;
    }
    if (advance)
        Advance();
    // The taken skill has finished and no follow-up was asked for, so the sequence ends and the
    // next one begins at skill 0. This must come after Advance, which sets m_ready or m_waiting
    // when it picks a skill.
    if (looped && !m_ready && !m_waiting && m_current != -1)
        ResetState();
}

bool CCombatSkillPlayer::AddHitEnemy(int id)
{
    for (int hit : m_hitIds)
    {
        if (hit == id)
            return false;
    }
    m_hitIds.push_back(id);
    return true;
}

void CCombatSkillPlayer::HitEnemies(const std::vector<IMatchMapCharacter*>& enemies)
{
    if (m_current < 0 || m_current >= SetSize() || m_ready || enemies.empty() || m_owner == nullptr)
        return;
    int column = 0;
    int row = 0;
    m_owner->GetCell(&column, &row);
    const D3DXVECTOR3 facing = m_owner->GetFacing();
    float position = 0.0f;
    float length = 0.0f;
    if (m_model != nullptr)
    {
        m_model->GetAnimationPosition(&position);
        m_model->GetAnimationLength(&length);
    }
    // Position scaled by length gives the time in the unit of m_start and m_end. With no model it
    // is 0, so just windows containing 0 are active.
    const float time = position * length;
    const CombatSkill& skill = *m_set->m_skills[static_cast<size_t>(m_current)];
    int activeCount = 0;
    // Looking at no more than kActiveEntries hits keeps activeCount within m_active.
    for (size_t entry = 0; entry < skill.m_hits.size() && entry < static_cast<size_t>(kActiveEntries); ++entry)
    {
        const CombatHitInfo& hit = skill.m_hits[entry];
        if (hit.m_start <= time && time <= hit.m_end)
            m_active[activeCount++] = &hit;
    }
    for (int entry = 0; entry < activeCount; ++entry)
        HitTile(*m_active[entry], column, row, facing, skill.m_moveEnemy != 0, enemies);
}

void CCombatSkillPlayer::HitTile(const CombatHitInfo& hit, int column, int row, const D3DXVECTOR3& facing, bool strong,
                                 const std::vector<IMatchMapCharacter*>& enemies)
{
    // Hit offsets are stored relative to the attacker; this rotation turns them to the facing
    // before they are rounded to whole cells.
    D3DXMATRIX rotation;
    KepMatrixRotByVector1(&rotation, &facing);
    const float offsetX =
        static_cast<float>(hit.m_column) * rotation._11 + static_cast<float>(hit.m_row) * rotation._31;
    const float offsetZ =
        static_cast<float>(hit.m_column) * rotation._13 + static_cast<float>(hit.m_row) * rotation._33;
    // std::lround takes halves away from zero.
    const int tileColumn = column + static_cast<int>(std::lround(offsetX));
    // World z is the negated row, so the z offset is subtracted: from row 5, an offset of 0.71
    // rounds to 1 and gives row 4, centred at z = -4 * kMapCellSize.
    const int tileRow = row - static_cast<int>(std::lround(offsetZ));
    const float centreX = kMapCellSize * static_cast<float>(tileColumn);
    const float centreZ = -kMapCellSize * static_cast<float>(tileRow);
    for (IMatchMapCharacter* enemy : enemies)
    {
        if (enemy == nullptr || enemy->IsDead())
            continue;
        const D3DXVECTOR3 at = enemy->GetPosition();
        // AddHitEnemy has to stay last: it records the id, and an enemy off this tile must remain
        // free to be hit by another entry.
        if (!Within(at.x, centreX) || !Within(at.z, centreZ) || !AddHitEnemy(enemy->GetId()))
            continue;
        int enemyColumn = 0;
        int enemyRow = 0;
        enemy->GetCell(&enemyColumn, &enemyRow);
        enemy->SendMove(&at, enemyColumn, enemyRow, strong ? kStrongHitMotion : kHitMotion,
                        strong ? kStrongHitValue : kHitValue);
    }
}
