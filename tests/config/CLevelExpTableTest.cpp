/*
 * Checks the lookups between total experience and level on a normal, a flat, a short and several
 * unusable files. Levels count from 1, and a level's entry is the total at which it begins: 0, 100
 * and 250 in the three-level file. Each test loads a table of its own after SetUp has set the data
 * key.
 */
#include "client/config/CLevelExpTable.h"
#include "tests/support/handdown/ShellContextFixture.h"

#include <gtest/gtest.h>

namespace
{

class LevelExpTable : public ShellFixtureTreeTest
{
protected:
    void SetUp() override
    {
        ShellFixtureTreeTest::SetUp();
        KepSetDataKey(kShellFixturesKey);
    }
};

}

TEST_F(LevelExpTable, FindsLevelsAndProgressAtTheBounds)
{
    CLevelExpTable table;
    ASSERT_TRUE(table.Load(3, "Res/Script/ETC/Level3.xml"));
    struct Case
    {
        int experience;
        int level;
    };
    for (const Case& c : { Case{ 99, 1 }, Case{ 100, 2 }, Case{ 249, 2 }, Case{ 250, 3 }, Case{ 1000, 3 },
                           Case{ -5, 1 }, Case{ 0, 1 } })
        EXPECT_EQ(c.level, table.GetLevelForExp(c.experience)) << c.experience;
    // Level 1 runs from 0 to 100, so 50 is half of it.
    EXPECT_FLOAT_EQ(0.5f, table.GetLevelProgress(1, 50));
    // The last level has no next one to measure against, so its range is 0 and its progress reads
    // as full.
    EXPECT_FLOAT_EQ(1.0f, table.GetLevelProgress(3, 12345));
    EXPECT_EQ(150, table.GetLevelExpRange(2));
    EXPECT_EQ(0, table.GetLevelExpRange(3));
    EXPECT_EQ(50, table.GetExpInLevel(2, 150));
    // Levels outside 0..count are held to it.
    EXPECT_EQ(250, table.GetExp(3));
    EXPECT_EQ(250, table.GetExp(99));
    EXPECT_EQ(0, table.GetExp(-4));
    EXPECT_EQ(0, table.GetLevelExpRange(99));
    EXPECT_FLOAT_EQ(1.0f, table.GetLevelProgress(99, 0));
    EXPECT_EQ(0, table.GetLevelExpRange(-2));
}

TEST_F(LevelExpTable, ZeroRangesNeverDivideByZero)
{
    CLevelExpTable table;
    ASSERT_TRUE(table.Load(4, "Res/Script/ETC/LevelFlat.xml"));
    // A range of 0 means level 3 begins at the same total as level 2, so the lookup at that total
    // passes level 2 and answers 3.
    EXPECT_EQ(0, table.GetLevelExpRange(2));
    EXPECT_FLOAT_EQ(1.0f, table.GetLevelProgress(2, 100));
    EXPECT_EQ(3, table.GetLevelForExp(100));
}

TEST_F(LevelExpTable, ShortFilesLoadButTheirMissingLevelsAreNeverReached)
{
    CLevelExpTable table;
    ASSERT_TRUE(table.Load(50, "Res/Script/ETC/Level10.xml"));
    EXPECT_EQ(50, table.GetCount());
    EXPECT_EQ(10, table.GetLoadedCount());
    EXPECT_EQ(8100, table.GetExp(10));
    // Level 11 was asked for but not in the file and reads 0. A lookup that went on past the 10
    // loaded levels would find that 0 below any experience, so it has to end at level 10.
    EXPECT_EQ(0, table.GetExp(11));
    EXPECT_EQ(10, table.GetLevelForExp(1000000));
    EXPECT_EQ(9, table.GetLevelForExp(8099));
}

TEST_F(LevelExpTable, MissingFilesFail)
{
    CLevelExpTable table;
    EXPECT_FALSE(table.Load(50, "Res/Script/ETC/Missing.xml"));
    EXPECT_FALSE(table.Load(3, "Res/Script/Help/Help_Good.xml"));
    EXPECT_FALSE(table.Load(-1, "Res/Script/ETC/Level3.xml"));
    EXPECT_EQ(1, table.GetLevelForExp(500));
    EXPECT_FLOAT_EQ(1.0f, CLevelExpTable().GetLevelProgress(1, 0));
    EXPECT_EQ(0, CLevelExpTable().GetExp(1));
}
