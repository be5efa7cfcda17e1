/*
 * Reads the monsters' tuning from an encrypted settings file into records the table owns, and
 * hands out the first one. Load goes through LoadFile to LoadFromStream, and a record joins the
 * table only when every key was found. The monsters keep plain pointers to it, so the table has to
 * outlast their use of it.
 */
#include "client/MapMgr/monsters/MonsterAISetTable.h"

#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <cstdlib>
#include <cstring>

namespace
{

const char* const kPath = "Res/Script/MonSet/MonAISetA.ini";

// "min,max": a single number leaves the maximum 0, as the settings' authors expect.
bool ReadRange(IKepIniParser* ini, const char* key, float* out)
{
    const char* text = ini->FindValue(key);
    if (text == nullptr)
        return false;
    // The conversion stops at the comma, so "3,6" gives 3 here and 6 below.
    out[0] = static_cast<float>(std::atof(text));
    const char* comma = std::strchr(text, ',');
    out[1] = comma != nullptr ? static_cast<float>(std::atof(comma + 1)) : 0.0f;
    return true;
}

}

MonsterAISetTable* MonsterAISetTable::GetInstance()
{
    static MonsterAISetTable s_table;
    return &s_table;
}

bool MonsterAISetTable::Load()
{
    return LoadFile(kPath);
}

bool MonsterAISetTable::LoadFile(const char* path)
{
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
    if (!stream)
    {
        KepTraceA("The monster settings %s could not be opened.\n", path);
        return false;
    }
    return LoadFromStream(stream.get(), path);
}

bool MonsterAISetTable::LoadFromStream(IKepStream* stream, const char* sourceName)
{
    std::unique_ptr<IKepIniParser> ini(IKepIniParserFactory::OpenFromStream(stream, 0));
    if (!ini)
    {
        KepTraceA("The monster settings %s could not be parsed.\n", sourceName);
        return false;
    }
    // Filled apart from the table, so an incomplete section leaves the table as it was.
    std::unique_ptr<MonsterAISettings> record(new MonsterAISettings);
    unsigned counterAttack = 0;
    // Stops at the first missing key; the keys after it are not read.
    const bool complete = ini->SelectSection("Default") && ini->GetFloat("Sight", 0.0f, &record->m_sight) &&
                          ini->GetFloat("PatrolTime", 0.0f, &record->m_patrolTime) &&
                          ini->GetFloat("PatrolRunTime", 0.0f, &record->m_patrolRunTime) &&
                          ini->GetUInt("CounterAttackPersent", 0, &counterAttack) &&
                          ReadRange(ini.get(), "ChaseTime", record->m_chaseTime) &&
                          ini->GetFloat("ChaseUpdateTime", 0.0f, &record->m_chaseUpdateTime) &&
                          ReadRange(ini.get(), "AttackDelay", record->m_attackDelay);
    if (!complete)
    {
        KepTraceA("The monster settings %s miss a key of [Default]; no settings are added.\n", sourceName);
        return true;
    }
    record->m_counterAttackPersent = counterAttack;
    // Loading again appends, and GetSettings goes on answering the older record until the table is
    // cleared.
    m_records.push_back(std::move(record));
    return true;
}

const MonsterAISettings* MonsterAISetTable::GetSettings() const
{
    // Each record is allocated on its own, so the pointer survives later additions but not
    // ClearOwnedPtrVector.
    return m_records.empty() ? nullptr : m_records.front().get();
}
