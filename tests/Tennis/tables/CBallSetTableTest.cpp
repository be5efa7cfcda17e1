/*
 * Feeds ball settings to the loader, from ini files under Res/Script/ETC or from text built in the
 * test, and checks the header values and shot type rows that come back. LoadBallSettings takes a
 * path and ParseBallSettings an open stream; both hand back a table that the test owns through a
 * unique_ptr. The scripted engine stands in for the real one: it records the texture requests and
 * counts the handles still alive, so the tests can see what a table makes and lets go. Since a
 * table releases its textures when it is deleted, the engine has to outlive it, which holds here
 * because the engine belongs to the fixture and the tables are locals.
 */
#include "client/Tennis/tables/CBallSetTable.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "engine/include/KepExports.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/engine/ScriptedGuiEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{

class BallSetTable : public testing::Test
{
protected:
    TennisFixtureTree m_tree;
    ScriptedGuiEngine m_engine;

    void SetUp() override { m_engine.files = { "Res/Object/Ball/Tail01" }; }
};

// Leaves m_shotType out on purpose: an unread row still carries its own type number, as the test
// without a default section checks. Exact float comparison is fine because an untouched value is
// exactly 0.
bool IsZeroed(const BallSetRow& row)
{
    for (int level = 0; level < 3; ++level)
    {
        if (row.m_trailTextures[level] != nullptr || row.m_trailLengths[level] != 0.0f)
            return false;
    }
    for (int segment = 0; segment < 2; ++segment)
    {
        if (row.m_divide[segment] != 0.0f || row.m_bridge0[segment] != 0.0f || row.m_bridge1[segment] != 0.0f ||
            row.m_absHeight[segment] != 0.0f || row.m_height[segment] != 0.0f || row.m_hitHeight[segment] != 0)
            return false;
    }
    return row.m_reduceDist == 0.0f;
}

}

TEST_F(BallSetTable, ReadsTheHeaderFromALaterDefaultAndNeverTheFirstSection)
{
    std::unique_ptr<CBallSetTable> table(LoadBallSettings("Res/Script/ETC/BallDefaultLater.ini", &m_engine.engine));
    ASSERT_NE(nullptr, table);
    EXPECT_FLOAT_EQ(100.0f, table->m_distDivide);
    EXPECT_FLOAT_EQ(20.0f, table->m_startSpeed);
    EXPECT_FLOAT_EQ(10.0f, table->m_endSpeed);
    EXPECT_FLOAT_EQ(22.0f, table->m_startMinSpeed);
    EXPECT_FLOAT_EQ(8.0f, table->m_startAddSpeed);
    ASSERT_EQ(kShotTypeCount, table->m_rowCount);
    // The Lob section is the file's first: never read as a shot type.
    EXPECT_TRUE(IsZeroed(*table->FindRow("HitAct_Lob")));
    // The lower-case name finds the row of HitAct_Stroke, so row lookup ignores case.
    const BallSetRow& stroke = *table->FindRow("hitact_stroke");
    EXPECT_FLOAT_EQ(3.0f, stroke.m_divide[0]);
    EXPECT_FLOAT_EQ(2.0f, stroke.m_bridge1[0]);
    EXPECT_FLOAT_EQ(0.4f, stroke.m_height[1]);
    EXPECT_FLOAT_EQ(0.4f, stroke.m_reduceDist);
    EXPECT_FLOAT_EQ(30.0f, stroke.m_trailLengths[1]);
    // 12.5 is a height; HIT_HEIGHT in lower case is the flag, with -1 stored.
    EXPECT_FLOAT_EQ(12.5f, stroke.m_absHeight[0]);
    EXPECT_EQ(0, stroke.m_hitHeight[0]);
    EXPECT_FLOAT_EQ(-1.0f, stroke.m_absHeight[1]);
    EXPECT_EQ(1, stroke.m_hitHeight[1]);
    // Only the one named texture is made, with one mip level, filtered, in A8R8G8B8.
    ASSERT_EQ(1u, m_engine.requests.size());
    EXPECT_EQ("Res/Object/Ball/Tail01", m_engine.requests[0].name);
    EXPECT_EQ(1, m_engine.requests[0].mipLevels);
    EXPECT_EQ(1, m_engine.requests[0].filter);
    EXPECT_EQ(D3DFMT_A8R8G8B8, m_engine.requests[0].format);
    EXPECT_EQ(nullptr, stroke.m_trailTextures[0]);
    EXPECT_NE(nullptr, stroke.m_trailTextures[1]);
    for (int type = 0; type < kShotTypeCount; ++type)
    {
        // Rows are indexed by shot type, so a value stored under the wrong type shows up here as a
        // row that isn't zeroed.
        if (type != HitAct_Stroke)
        {
            EXPECT_TRUE(IsZeroed(table->m_rows[static_cast<size_t>(type)])) << kShotTypeNames[type];
        }
    }
}

TEST_F(BallSetTable, FreeReleasesTheTrailTexturesAndEmptiesTheTable)
{
    std::unique_ptr<CBallSetTable> table(LoadBallSettings("Res/Script/ETC/BallDefaultLater.ini", &m_engine.engine));
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(1, m_engine.LiveHandles());
    table->Free();
    EXPECT_EQ(0, m_engine.LiveHandles());
    EXPECT_EQ(0, table->m_rowCount);
    // The rows are gone after Free, so a name that was found before now gives null.
    EXPECT_EQ(nullptr, table->FindRow("HitAct_Stroke"));
    // A table deleted without Free lets go of its textures too.
    table.reset(LoadBallSettings("Res/Script/ETC/BallDefaultLater.ini", &m_engine.engine));
    // Nothing calls Free on this second table, so the count can reach 0 only through its
    // destructor.
    table.reset();
    EXPECT_EQ(0, m_engine.LiveHandles());
}

TEST_F(BallSetTable, RefusesMissingAndDuplicatedFilesAndTracesTheirPath)
{
    for (const char* path : { "Res/Script/ETC/BallDuplicate.ini", "Res/Script/ETC/BallMissing.ini" })
    {
        EXPECT_EQ(nullptr, LoadBallSettings(path, &m_engine.engine)) << path;
        // The two paths differ, so a message left over from the first round can't satisfy the
        // second.
        EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), path)) << KepGetTraceMsgA();
    }
}

TEST_F(BallSetTable, WithoutADefaultSectionKeepsZeroedRows)
{
    std::unique_ptr<CBallSetTable> table(LoadBallSettings("Res/Script/ETC/BallNoDefault.ini", &m_engine.engine));
    ASSERT_NE(nullptr, table);
    EXPECT_FLOAT_EQ(0.0f, table->m_distDivide);
    for (int type = 0; type < kShotTypeCount; ++type)
    {
        // A row exists for every shot type even when nothing was read, so lookups by a valid type
        // needn't expect null.
        EXPECT_TRUE(IsZeroed(*table->FindRowByType(type)));
        EXPECT_EQ(type, table->FindRowByType(type)->m_shotType);
    }
    // Valid types run from 0 to kShotTypeCount - 1; the count itself is the first one outside.
    EXPECT_EQ(nullptr, table->FindRowByType(kShotTypeCount));
    EXPECT_EQ(nullptr, table->FindRow("Default"));
}

TEST_F(BallSetTable, ReadsWithoutAnEngineAndMakesNoTextures)
{
    std::string text = "[Default]\nBallDistDivide = 50\n[HitAct_Serve]\nTrailPower0_Tex = Res/Object/Ball/Tail01\n"
                       "Bound0AbsHeight = HIT_HEIGHT\n";
    // The parser gets a plain pointer and the test keeps ownership of the stream.
    std::unique_ptr<IKepStream> stream = TextStream(text);
    std::unique_ptr<CBallSetTable> table(ParseBallSettings(stream.get(), nullptr));
    ASSERT_NE(nullptr, table);
    EXPECT_FLOAT_EQ(50.0f, table->m_distDivide);
    // The section names a texture, but with a null engine the slot stays null while the other keys
    // are still read.
    EXPECT_EQ(nullptr, table->FindRow("HitAct_Serve")->m_trailTextures[0]);
    EXPECT_EQ(1, table->FindRow("HitAct_Serve")->m_hitHeight[0]);
    table->Clear();
    EXPECT_FLOAT_EQ(0.0f, table->m_distDivide);
    EXPECT_EQ(0, table->m_rowCount);
}

TEST_F(BallSetTable, HoldsValuesWithinAFlightsReachAndReadsNonNumbersAsZero)
{
    // 1e39 and 1e50 are beyond the largest float, about 3.4e38, and read as 0 just as nan does.
    // Finite values are held to 100000 either way: -1e9 becomes -100000 and 250000 becomes 100000.
    // ReduceDist shows that an ordinary value after them is untouched.
    std::string text = "[Default]\nBallDistDivide = 1e39\nBallStartSpeed = -1e9\n[HitAct_Lob]\nBound0Height = 250000\n"
                       "Bound1Divide = nan\nBound0AbsHeight = 1e50\nReduceDist = 0.5\n";
    std::unique_ptr<IKepStream> stream = TextStream(text);
    std::unique_ptr<CBallSetTable> table(ParseBallSettings(stream.get(), nullptr));
    ASSERT_NE(nullptr, table);
    EXPECT_FLOAT_EQ(0.0f, table->m_distDivide);
    EXPECT_FLOAT_EQ(-100000.0f, table->m_startSpeed);
    const BallSetRow& lob = *table->FindRow("HitAct_Lob");
    EXPECT_FLOAT_EQ(100000.0f, lob.m_height[0]);
    EXPECT_FLOAT_EQ(0.0f, lob.m_divide[1]);
    EXPECT_FLOAT_EQ(0.0f, lob.m_absHeight[0]);
    EXPECT_FLOAT_EQ(0.5f, lob.m_reduceDist);
}
