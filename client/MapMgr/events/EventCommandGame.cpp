/*
 * Prepares a match by writing into the shared CMatchSetup. ReadArgument picks up to two enemy
 * indices from the lines; Execute looks them up in the enemy table, fills a side from each record
 * found and then sets the match request. The commands that do this complete in one call and leave
 * the start of the match to whoever reads the setup.
 */
#include "client/MapMgr/events/EventCommandGame.h"
#include "client/MapMgr/tables/QVMEnemyInfo.h"

#include "client/data/CMatchSetup.h"

#include <cstdlib>

namespace
{

// Kept: a value beginning with "0" is 0 whatever follows.
int32_t EnemyIndex(const char* value)
{
    // An index of 0 counts as no enemy, just like the initial -1, since Execute acts only on
    // indices above 0.
    return value[0] == '0' ? 0 : std::atoi(value);
}

// Side slot from the enemy of that index, when the table knows it.
void SetSideFromEnemy(int slot, int32_t index)
{
    const QVMEnemyRecord* record = QVMEnemyInfo::GetInstance()->FindByIndex(index);
    // An index the table does not know leaves that slot of the setup unchanged.
    if (record == nullptr)
        return;
    EventEnemyRecord enemy;
    enemy.m_type = record->m_type;
    enemy.m_model = record->m_model;
    enemy.m_gameLevel = record->m_gameLevel;
    enemy.m_aiLevel = record->m_aiLevel;
    enemy.m_str = record->m_str;
    enemy.m_sta = record->m_sta;
    enemy.m_dex = record->m_dex;
    enemy.m_wil = record->m_wil;
    CMatchSide side;
    FillMatchSideFromEnemy(enemy, &side);
    CMatchSetup::GetInstance()->SetSide(slot, side);
}

}

void FillMatchSideFromEnemy(const EventEnemyRecord& enemy, CMatchSide* side)
{
    *side = CMatchSide();
    // The kind must be in place before the setters below, which choose the pet's or the
    // character's record by it.
    side->m_kind = enemy.m_type;
    side->m_aiLevel = enemy.m_aiLevel;
    side->SetCharacterModel(enemy.m_model);
    side->SetLevel(static_cast<uint8_t>(enemy.m_gameLevel));
    side->SetStats(static_cast<uint8_t>(enemy.m_str), static_cast<uint8_t>(enemy.m_sta),
                   static_cast<uint8_t>(enemy.m_dex), static_cast<uint8_t>(enemy.m_wil));
}

bool EventCommandPractice::Execute()
{
    CMatchSetup::GetInstance()->m_matchRequest = 0;
    return true;
}

void EventCommandWithEnemies::ReadArgument(const char* line)
{
    if (EventLineBeginsWith(line, "MONSTER_INFO_FST_"))
        m_firstEnemy = EnemyIndex(EventArgumentValue(line, 17));
    else if (EventLineBeginsWith(line, "MONSTER_INFO_SND_"))
        m_secondEnemy = EnemyIndex(EventArgumentValue(line, 17));
}

bool EventCommandMatchGame::Execute()
{
    bool single = true;
    if (m_firstEnemy > 0)
        SetSideFromEnemy(0, m_firstEnemy);
    if (m_secondEnemy > 0)
    {
        // Naming a second enemy is what turns singles off.
        single = false;
        SetSideFromEnemy(1, m_secondEnemy);
    }
    CMatchSetup* setup = CMatchSetup::GetInstance();
    setup->m_singles = single ? 1 : 0;
    setup->m_matchRequest = m_requestedGame;
    return true;
}
