/*
 * Loads the combat skill files into sets that callers look up by index. LoadAll empties the table,
 * opens the listed files in order and lends each stream to LoadFile, which turns the sections
 * after the first into skills and appends them as one set. The table owns sets and skills alike,
 * so a pointer from GetSkillSet lasts only until the next Clear or LoadAll.
 */
#include "client/MapMgr/combat/CCombatSkillTable.h"

#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <cstdio>

namespace
{

// Reads the keys "<prefix>0", "<prefix>1", ... of the selected section as comma-separated
// integers until the first key that yields none; at most CombatSkill::kMaxEntries.
template <int Count, typename Store>
void ReadNumberedKeys(IKepIniParser* ini, const char* prefix, Store store)
{
    for (int index = 0; index < CombatSkill::kMaxEntries; ++index)
    {
        char key[32];
        std::snprintf(key, sizeof(key), "%s%d", prefix, index);
        // Fresh zeros on each pass keep one key's numbers from leaking into the next.
        int values[Count] = {};
        // A gap ends the list: when HitInfo1 yields nothing, HitInfo2 is not looked at even if it
        // is there.
        if (ini->GetIntArrayFill(key, 0, values, Count, ',') <= 0)
            return;
        store(values);
    }
}

int32_t ReadUnsigned(IKepIniParser* ini, const char* key)
{
    unsigned value = 0;
    ini->GetUInt(key, 0, &value);
    // The cast keeps the bits, so 4294967295 comes back as -1.
    return static_cast<int32_t>(value);
}

std::unique_ptr<CombatSkill> ReadSkill(IKepIniParser* ini, int32_t position)
{
    std::unique_ptr<CombatSkill> skill(new CombatSkill);
    const int32_t index = ReadUnsigned(ini, "Index");
    // The player addresses skills by their place in the file; a differing Index gives way.
    if (index != position)
        KepTraceA("Combat skill %d carries Index %d; its position is taken.\n", position, index);
    skill->m_id = position;
    skill->m_attackAnimation = ReadUnsigned(ini, "AttAni");
    skill->m_moveMyself = ReadUnsigned(ini, "MoveMyself");
    skill->m_moveEnemy = ReadUnsigned(ini, "MoveEnemy");
    ReadNumberedKeys<4>(ini, "HitInfo",
                        [&](const int* values)
                        {
                            CombatHitInfo hit;
                            hit.m_column = values[0];
                            hit.m_row = values[1];
                            // The file gives the window in thousandths of a second: 250 becomes
                            // 0.25.
                            hit.m_start = static_cast<float>(values[2]) / 1000.0f;
                            hit.m_end = static_cast<float>(values[3]) / 1000.0f;
                            skill->m_hits.push_back(hit);
                        });
    ReadNumberedKeys<3>(ini, "Serial",
                        [&](const int* values)
                        { skill->m_serials.push_back(std::vector<int32_t>(values, values + 3)); });
    return skill;
}

}

const char* const CCombatSkillTable::kFiles[kFileCount] = {
    "Res/Script/ETC/CombatSkillA.ini", "Res/Script/ETC/CombatSkillB.ini", "Res/Script/ETC/CombatSkillC.ini",
    "Res/Script/ETC/CombatSkillD.ini", "Res/Script/ETC/CombatSkillE.ini", "Res/Script/ETC/CombatSkillMonA.ini",
};

CCombatSkillTable* CCombatSkillTable::GetInstance()
{
    static CCombatSkillTable table;
    return &table;
}

bool CCombatSkillTable::LoadAll()
{
    Clear();
    for (const char* file : kFiles)
    {
        std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(file, "set", nullptr));
        if (!stream)
        {
            KepTraceA("The combat skills of %s are left out: the file does not open.\n", file);
            continue;
        }
        LoadFile(stream.get());
    }
    return true;
}

void CCombatSkillTable::LoadFile(IKepStream* stream)
{
    if (stream == nullptr)
        return;
    // The parser goes before the stream it reads.
    std::unique_ptr<IKepIniParser> ini(IKepIniParserFactory::OpenFromStream(stream, 1));
    // Without a Default section the file adds no set at all, rather than an empty one.
    if (!ini || ini->FindSection("Default") == nullptr)
        return;
    std::unique_ptr<CombatSkillSet> set(new CombatSkillSet);
    const int sectionCount = ini->GetSectionCount();
    // Section 0 is passed over, so four sections give at most three skills.
    for (int section = 1; section < sectionCount; ++section)
    {
        if (!ini->SelectSectionByIndex(section))
            continue;
        // The size before the push is the new skill's number, so ids stay equal to vector
        // positions even when a section is skipped: if section 2 cannot be selected, section 3
        // becomes skill 1.
        set->m_skills.push_back(ReadSkill(ini.get(), static_cast<int32_t>(set->m_skills.size())));
    }
    m_sets.push_back(std::move(set));
}

void CCombatSkillTable::Clear()
{
    m_sets.clear();
}

const CombatSkillSet* CCombatSkillTable::GetSkillSet(int index) const
{
    // Map files name the index: a negative one is refused like one past the end.
    if (index < 0 || index >= GetSetCount())
        return nullptr;
    return m_sets[static_cast<size_t>(index)].get();
}
