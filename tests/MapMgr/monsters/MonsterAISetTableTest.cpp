/*
 * Checks how the monster settings table turns an ini text into records. Most tests write a text
 * built by Settings() into a file tree, load it through the table's singleton and compare the
 * record that GetSettings() returns; the last one reads the sample tree. The singleton is shared
 * between tests, so a ScopedSettings surrounds the loads, and the file has to be written before
 * Load() is called.
 */
#include "client/MapMgr/monsters/MonsterAISetTable.h"
#include "tests/MapMgr/tables/MapTableFixtures.h"

#include <gtest/gtest.h>

#include <string>

// The monsters' settings file: its keys, the ranges written as one number, and a file missing a
// key, which reads but adds no settings.
namespace
{

const char* const kSettingsPath = "Res/Script/MonSet/MonAISetA.ini";

// Passing a key's name as without drops that line: with "Sight" the text goes from [Default]
// straight to PatrolTime = 4.
std::string Settings(const std::string& chaseTime = "6,10", const std::string& without = "")
{
    const std::pair<std::string, std::string> keys[] = { { "Sight", "30" },          { "PatrolTime", "4" },
                                                         { "PatrolRunTime", "3.5" }, { "CounterAttackPersent", "20" },
                                                         { "ChaseTime", chaseTime }, { "ChaseUpdateTime", "0.5" },
                                                         { "AttackDelay", "1,2.5" } };
    std::string text = "[Default]\n";
    for (const auto& key : keys)
    {
        if (key.first != without)
            text += key.first + " = " + key.second + "\n";
    }
    return text;
}

struct ScopedSettings
{
    // Emptied on entry as well as on exit, because a record left in the singleton would break the
    // counts and the null checks.
    ScopedSettings() { MonsterAISetTable::GetInstance()->ClearOwnedPtrVector(); }
    ~ScopedSettings() { MonsterAISetTable::GetInstance()->ClearOwnedPtrVector(); }
};

}

TEST(MonsterAISetTable, ReadsEverySettingAndEveryMonsterUsesTheFirstRecord)
{
    MapTableTree tree;
    ScopedSettings settings;
    tree.Write(kSettingsPath, Settings());
    MonsterAISetTable* table = MonsterAISetTable::GetInstance();
    ASSERT_TRUE(table->Load());
    ASSERT_TRUE(table->LoadFile(kSettingsPath)) << "a second load adds a second record";
    EXPECT_EQ(2, table->GetCount());
    const MonsterAISettings* first = table->GetSettings();
    ASSERT_NE(nullptr, first);
    // Each range fills two floats: "6,10" becomes 6 and 10, "1,2.5" becomes 1 and 2.5.
    EXPECT_EQ(std::vector<float>({ 30.0f, 4.0f, 3.5f, 6.0f, 10.0f, 0.5f, 1.0f, 2.5f }),
              std::vector<float>({ first->m_sight, first->m_patrolTime, first->m_patrolRunTime, first->m_chaseTime[0],
                                   first->m_chaseTime[1], first->m_chaseUpdateTime, first->m_attackDelay[0],
                                   first->m_attackDelay[1] }));
    EXPECT_EQ(20u, first->m_counterAttackPersent);
}

TEST(MonsterAISetTable, ARangeGivenAsOneNumberLeavesItsMaximumZero)
{
    MapTableTree tree;
    ScopedSettings settings;
    tree.Write(kSettingsPath, Settings("7"));
    ASSERT_TRUE(MonsterAISetTable::GetInstance()->Load());
    const MonsterAISettings* read = MonsterAISetTable::GetInstance()->GetSettings();
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(7.0f, read->m_chaseTime[0]);
    // The single number is not copied to the maximum, so code using the range meets a maximum
    // below its minimum, here 0 under 7.
    EXPECT_EQ(0.0f, read->m_chaseTime[1]);
}

TEST(MonsterAISetTable, AFileMissingAKeyReadsButAddsNoSettingsAndAMissingFileFails)
{
    // The keys cover a plain number, the unsigned percentage and both ranges.
    for (const char* key : { "Sight", "CounterAttackPersent", "ChaseTime", "AttackDelay" })
    {
        MapTableTree tree;
        ScopedSettings settings;
        tree.Write(kSettingsPath, Settings("6,10", key));
        // Success here means the file was read, not that settings exist, so GetSettings() still
        // has to be checked for null.
        EXPECT_TRUE(MonsterAISetTable::GetInstance()->Load()) << key;
        EXPECT_EQ(nullptr, MonsterAISetTable::GetInstance()->GetSettings()) << key;
    }
    MapTableTree empty;
    ScopedSettings settings;
    EXPECT_FALSE(MonsterAISetTable::GetInstance()->Load());
    EXPECT_EQ(0, MonsterAISetTable::GetInstance()->GetCount());
}

TEST(MonsterAISetTable, TheSampleTreesSettingsLoad)
{
    SampleTree sample;
    ScopedSettings settings;
    ASSERT_TRUE(MonsterAISetTable::GetInstance()->Load());
    const MonsterAISettings* read = MonsterAISetTable::GetInstance()->GetSettings();
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(30.0f, read->m_sight);
    EXPECT_EQ(10.0f, read->m_chaseTime[1]);
}
