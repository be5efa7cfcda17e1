/*
 * Loads shot info files into the shared table and checks the rows, the fallback for a bad index
 * and what a second load does to rows already there. Load reports no result here, so the tests
 * judge it by the row count and the trace message. Because the table is a single instance, rows
 * would carry over between tests unless the fixture emptied it.
 */
#include "client/Tennis/tables/CShotInfoTable.h"
#include "engine/include/KepExports.h"
#include "tests/Tennis/TennisFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// A free function, since ScopedReset is given a plain function to call and Clear needs the
// instance.
void EmptyShotInfo()
{
    CShotInfoTable::GetInstance()->Clear();
}

class ShotInfoTable : public testing::Test
{
protected:
    TennisFixtureTree m_tree;
    ScopedReset m_table{ &EmptyShotInfo };
    CShotInfoTable* table = CShotInfoTable::GetInstance();
};

}

TEST_F(ShotInfoTable, ReadsEverySectionAfterDefaultInFileOrder)
{
    table->Load("Res/Script/ETC/ShotInfoThree.ini");
    // Stops the test on a wrong count, before the rows are dereferenced.
    ASSERT_EQ(3, table->GetRowCount());
    const char* names[] = { "Cobra", "Eagle", "Dragon" };
    const int types[] = { 12, 13, 17 };
    for (int index = 0; index < 3; ++index)
    {
        EXPECT_STREQ(names[index], table->GetRow(index)->m_name);
        EXPECT_EQ(types[index], table->GetRow(index)->m_shotType);
    }
    const ShotInfoRow& cobra = *table->GetRow(0);
    EXPECT_FLOAT_EQ(3.5f, cobra.m_addedSpeed);
    EXPECT_FLOAT_EQ(8.0f, cobra.m_curve);
    EXPECT_TRUE(cobra.m_aimAtCentre);
    EXPECT_FLOAT_EQ(90.0f, cobra.m_targetDepth);
    EXPECT_EQ(2, cobra.m_unstableEffect);
    // Without UnStable there is no unstable effect: the planner's effect + 1 is then 0.
    EXPECT_EQ(-1, table->GetRow(1)->m_unstableEffect);
    EXPECT_FALSE(table->GetRow(1)->m_aimAtCentre);
}

TEST_F(ShotInfoTable, AnIndexOutsideTheTableGivesTheFirstRowAndAnEmptyTableNone)
{
    table->Load("Res/Script/ETC/ShotInfoThree.ini");
    struct Case
    {
        int index;
        const char* name;
    };
    // With three rows, 2 is the last valid index; 3 and the negative ones fall back to row 0.
    for (const Case& c :
         { Case{ 2, "Dragon" }, Case{ 3, "Cobra" }, Case{ 7, "Cobra" }, Case{ -1, "Cobra" }, Case{ -100000, "Cobra" } })
    {
        ASSERT_NE(nullptr, table->GetRow(c.index));
        EXPECT_STREQ(c.name, table->GetRow(c.index)->m_name) << c.index;
    }
    table->Clear();
    // With no first row to fall back on, even index 0 gives null, so callers must check for it.
    EXPECT_EQ(nullptr, table->GetRow(0));
    EXPECT_EQ(nullptr, table->GetRow(-1));
}

TEST_F(ShotInfoTable, AMissingFileKeepsTheRowsAndAFileWithoutDefaultEmptiesThem)
{
    table->Load("Res/Script/ETC/ShotInfoThree.ini");
    table->Load("Res/Script/ETC/ShotInfoMissing.ini");
    EXPECT_EQ(3, table->GetRowCount());
    EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), "Res/Script/ETC/ShotInfoMissing.ini")) << KepGetTraceMsgA();
    table->Load("Res/Script/ETC/ShotInfoNoDefault.ini");
    EXPECT_EQ(0, table->GetRowCount());
    // Fills the table again so that Release has rows to drop.
    table->Load("Res/Script/ETC/ShotInfoThree.ini");
    table->Release();
    EXPECT_EQ(0, table->GetRowCount());
}
