/*
 * Loads skill texts into the shared table and reads the resulting sets back by index. Text reaches
 * the table three ways: the table's own load of a fixture tree, a single in-memory text, and the
 * start-up of a match. A set is addressed by its place in load order, so the tests pin down what
 * takes a place and what does not. The table is a singleton that outlives a test, so each test
 * clears it on the way out through a ScopedReset.
 */
#include "client/MapMgr/combat/CCombatSkillTable.h"

#include "client/MapMgr/MapMatchMaps.h"
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/files/MapHouseRes.h"
#include "client/MapMgr/files/MapObjRes.h"
#include "client/Tennis/TennisGameMgr.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Members are destroyed in reverse order, so the table is emptied before the fixture tree goes.
struct CombatSkillFixtures : testing::Test
{
    TennisFixtureTree tree;
    ScopedReset table{ [] { CCombatSkillTable::GetInstance()->Clear(); } };
};

// The fixture tree holds CombatSkillA, C, D, E and MonA, each told apart by its first skill's
// attack animation; B is missing.
TEST_F(CombatSkillFixtures, SkipsAMissingFileSoTheLaterSetsMoveDown)
{
    CCombatSkillTable* skills = CCombatSkillTable::GetInstance();
    // A missing file does not make the whole load fail: the result is still true with B absent.
    ASSERT_TRUE(skills->LoadAll());
    ASSERT_EQ(5, skills->GetSetCount());
    struct Case
    {
        int index;
        const char* file;
        int skills;
        int firstAnimation;
    };
    // B would have been index 1. C takes that index instead and D, E and MonA follow at 2, 3 and
    // 4, so five sets are reached by 0 to 4.
    const Case cases[] = {
        { 0, "A", 1, 8 }, { 1, "C", 3, 8 }, { 2, "D", 1, 11 }, { 3, "E", 1, 12 }, { 4, "MonA", 1, 13 }
    };
    for (const Case& c : cases)
    {
        const CombatSkillSet* set = skills->GetSkillSet(c.index);
        ASSERT_NE(nullptr, set) << c.file;
        // Asserted rather than expected, because the next line reads the first skill and needs the
        // set to have one.
        ASSERT_EQ(static_cast<size_t>(c.skills), set->m_skills.size()) << c.file;
        EXPECT_EQ(c.firstAnimation, set->m_skills[0]->m_attackAnimation) << c.file;
    }
    EXPECT_EQ(nullptr, skills->GetSkillSet(5)) << "the count itself";
    EXPECT_EQ(nullptr, skills->GetSkillSet(-1));
}

TEST_F(CombatSkillFixtures, KeepsASkillsPlaceAndStopsItsHitsAtTheFirstMissingKey)
{
    ASSERT_TRUE(CCombatSkillTable::GetInstance()->LoadAll());
    // Index 1 is C, the set with three skills.
    const CombatSkillSet* set = CCombatSkillTable::GetInstance()->GetSkillSet(1);
    ASSERT_NE(nullptr, set);
    ASSERT_EQ(3u, set->m_skills.size());
    const CombatSkill& third = *set->m_skills[2];
    // The id is the skill's position in its set; the Index key written in the text does not decide
    // it.
    EXPECT_EQ(2, third.m_id) << "Index 7 at position 2";
    EXPECT_EQ(10, third.m_attackAnimation);
    EXPECT_EQ(2, third.m_moveMyself);
    EXPECT_EQ(0, third.m_moveEnemy);
    ASSERT_EQ(2u, third.m_hits.size()) << "HitInfo3 lies past the missing HitInfo2";
    EXPECT_EQ(1, third.m_hits[1].m_column);
    EXPECT_EQ(1, third.m_hits[1].m_row);
    // The window is held in seconds, while the texts write thousandths: 200 becomes 0.2 and 400
    // becomes 0.4.
    EXPECT_FLOAT_EQ(0.2f, third.m_hits[1].m_start);
    EXPECT_FLOAT_EQ(0.4f, third.m_hits[1].m_end);
    ASSERT_EQ(1u, third.m_serials.size());
    EXPECT_EQ((std::vector<int32_t>{ 1, 2, 3 }), third.m_serials[0]);
    EXPECT_EQ(1, set->m_skills[1]->m_moveEnemy);
}

TEST(CombatSkillTable, LeavesOutTextsWithoutDefaultAndEmptiesOnClear)
{
    ScopedReset reset{ [] { CCombatSkillTable::GetInstance()->Clear(); } };
    CCombatSkillTable* skills = CCombatSkillTable::GetInstance();
    std::string noDefault = "[Jab]\r\nAttAni = 8\r\n";
    skills->LoadFile(TextStream(noDefault).get());
    EXPECT_EQ(0, skills->GetSetCount());
    // The section alone is enough to add a set. That set has no skills, so code that takes an
    // index from the set count must still check for an empty list.
    std::string onlyDefault = "[Default]\r\n";
    skills->LoadFile(TextStream(onlyDefault).get());
    ASSERT_EQ(1, skills->GetSetCount());
    EXPECT_TRUE(skills->GetSkillSet(0)->m_skills.empty());
    // A null file is ignored: no set is added and the one already loaded stays.
    skills->LoadFile(nullptr);
    EXPECT_EQ(1, skills->GetSetCount());
    skills->Clear();
    EXPECT_EQ(0, skills->GetSetCount());
}

// The sample tree's six files load with the match scripts, which ask the maps for their resources,
// and go with them.
TEST(CombatSkillTable, LoadsTheSixSampleFilesWithTheMatchScripts)
{
    SampleFixtureTree tree;
    MatchTestBed bed;
    ScopedReset reset{ []
                       {
                           CCombatSkillTable::GetInstance()->Clear();
                           MapObjRes::GetInstance()->Clear();
                           MapHouseRes::GetInstance()->Clear();
                       } };
    // Declared after the bed, so the map manager is reset while the engine it was handed still
    // exists.
    ScopedReset mapsReset{ [] { MapMgr::GetInstance()->ResetForTests(); } };
    MapMgr::GetInstance()->SetEngine(&bed.engine);
    MapMatchMaps maps(MapMgr::GetInstance());
    ScopedHandDown<IMatchMaps, SetMatchMaps> mapsHanded{ &maps };
    CCombatSkillTable* skills = CCombatSkillTable::GetInstance();
    {
        // The match lives in its own block because its destruction is under test: the sets must be
        // gone at the closing brace, before the ScopedReset above could clear them.
        TennisGameMgr match(&bed.engine);
        ASSERT_TRUE(match.Init());
        ASSERT_EQ(6, skills->GetSetCount());
        for (int index = 0; index < 6; ++index)
        {
            const CombatSkillSet* set = skills->GetSkillSet(index);
            ASSERT_NE(nullptr, set);
            EXPECT_GE(set->m_skills.size(), 2u) << index;
            for (const auto& skill : set->m_skills)
                EXPECT_FALSE(skill->m_hits.empty()) << index;
        }
    }
    EXPECT_EQ(0, skills->GetSetCount()) << "freed when the match unloads its scripts";
}

}
