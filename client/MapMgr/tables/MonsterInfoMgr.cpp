/*
 * Keeps the monster table in memory: a load empties it, the shared XML loader fills it with one
 * record per element through ReadMonster, and the lookups walk the same vector. The records belong
 * to the table, so a pointer from a lookup is dead after the next load or Clear.
 */
#include "client/MapMgr/tables/MonsterInfoMgr.h"

#include "client/MapMgr/tables/MapTableXml.h"
#include "client/config/CClientContext.h"
#include "client/data/items/ItemXmlReader.h"

namespace
{

const char* const kPath = "Res/Script/MonSet/Mon_List.xml";
const char* const kSource = ".\\MapMgr\\MonsterInfoMgr";
const int kTextChars = 1023;

// The reads are chained with &&, so the first one that fails ends the record, and the loader drops
// it half filled.
bool ReadMonster(IKepXmlParser* parser, TiXmlElement* element, MonsterInfo* monster)
{
    const ItemXmlReader reader(parser, kPath, element);
    const std::string name = std::string("Name") + g_clientContext.GetLanguageSuffix(true);
    // Enable is only stored here: a monster with 0 still enters the table and is found.
    return reader.Int(kSource, "Index", &monster->m_index) && reader.Int(kSource, "Enable", &monster->m_enable) &&
           reader.WideText(kSource, name.c_str(), kTextChars, &monster->m_name) &&
           reader.Text(kSource, "ResPath", kTextChars, &monster->m_resPath) &&
           reader.Float(kSource, "Scale", &monster->m_scale) &&
           reader.Ints(kSource, { { "Level", &monster->m_level },
                                  { "AI_Level", &monster->m_aiLevel },
                                  { "HP", &monster->m_hp },
                                  { "Properties", &monster->m_properties },
                                  { "Attack", &monster->m_attack },
                                  { "Defence", &monster->m_defence },
                                  { "FireResistance", &monster->m_fireResistance },
                                  { "WaterResistance", &monster->m_waterResistance },
                                  { "WindResistance", &monster->m_windResistance },
                                  { "EarthResistance", &monster->m_earthResistance } });
}

}

MonsterInfoMgr* MonsterInfoMgr::GetInstance()
{
    static MonsterInfoMgr s_table;
    return &s_table;
}

bool MonsterInfoMgr::LoadMonsterList()
{
    // The loader only appends, so without this a second load would leave the old records in front,
    // where FindByIndex meets them first.
    Clear();
    return LoadMapTableXml(kPath, "MonsterList", "Monster", &m_records, ReadMonster);
}

void MonsterInfoMgr::Clear()
{
    m_records.clear();
}

const MonsterInfo* MonsterInfoMgr::GetRecord(int n) const
{
    return RecordAt(m_records, n);
}

const MonsterInfo* MonsterInfoMgr::FindByIndex(int index) const
{
    return FindRecordByIndex(m_records, index);
}
