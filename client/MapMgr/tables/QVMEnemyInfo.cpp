/*
 * Keeps the enemy table of the maps: a load empties it and reads the file again through ReadEnemy,
 * and the lookups hand out pointers into it that last until the next load or Clear.
 */
#include "client/MapMgr/tables/QVMEnemyInfo.h"

#include "client/MapMgr/tables/MapTableXml.h"
#include "client/data/items/ItemXmlReader.h"

namespace
{

const char* const kPath = "Res/MapSet/Script/MapEnemyInfo.xml";
const char* const kSource = ".\\MapMgr\\QVMEnemyInfo";
const int kTextChars = 1023;

bool ReadEnemy(IKepXmlParser* parser, TiXmlElement* element, QVMEnemyRecord* enemy)
{
    const ItemXmlReader reader(parser, kPath, element);
    // INDEX is not checked for duplicates; of two equal ones, FindByIndex reaches only the first.
    return reader.Int(kSource, "INDEX", &enemy->m_index) &&
           reader.Text(kSource, "ENEMY_ID", kTextChars, &enemy->m_enemyId) &&
           reader.Ints(kSource, { { "TYPE", &enemy->m_type },
                                  { "MODEL", &enemy->m_model },
                                  { "GAME_LEVEL", &enemy->m_gameLevel },
                                  { "AI_LEVEL", &enemy->m_aiLevel },
                                  { "STR", &enemy->m_str },
                                  { "STA", &enemy->m_sta },
                                  { "DEX", &enemy->m_dex },
                                  { "WIL", &enemy->m_wil } });
}

}

QVMEnemyInfo* QVMEnemyInfo::GetInstance()
{
    static QVMEnemyInfo s_table;
    return &s_table;
}

bool QVMEnemyInfo::LoadEnemyList()
{
    Clear();
    return LoadMapTableXml(kPath, "EnemyList", "Enemy", &m_records, ReadEnemy);
}

void QVMEnemyInfo::Clear()
{
    m_records.clear();
}

const QVMEnemyRecord* QVMEnemyInfo::GetRecord(int n) const
{
    // Here n is a place in the file, not an INDEX: with enemies 10 and 20, GetRecord(1) and
    // FindByIndex(20) give the same record.
    return RecordAt(m_records, n);
}

const QVMEnemyRecord* QVMEnemyInfo::FindByIndex(int index) const
{
    return FindRecordByIndex(m_records, index);
}
