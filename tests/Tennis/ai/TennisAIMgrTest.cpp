/*
 * Checks how the AI level tables are loaded from six encrypted files, how a level is looked up for
 * an AI, and how the manager keeps its registry of AIs. The fixture writes the files into a
 * temporary folder made current; a test then calls LoadScripts on the manager singleton and reads
 * its tables. Loading is done once, so the manager has to be cleared before another load can read
 * files. The last test loads the sample tree's files instead of written ones.
 */
#include "client/Tennis/ai/TennisAIMgr.h"

#include "engine/include/KepMessageBox.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/Tennis/ai/AIFileFixtures.h"
#include "tests/support/files/SetFileWriter.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/MessageBoxRecorder.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/RecordingPlayerAI.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Encrypts the written files and is also handed to ScopedDataKey; the two uses must agree for the
// loader to read them.
const char* const kKey = "Korvel AI level files";

// ScopedReset takes this as a function, and the load test calls it between cases, where a manager
// still loaded would answer true without reading the new files.
void ClearAIManager()
{
    TennisAIMgr::GetInstance()->Clear();
}

// Six AI files in a folder made current, encrypted under the test's key; file n's rows mark their
// serve probability with 10 x n + level. A fixture replaces or leaves out the files it names.
class AILevelFiles : public testing::Test
{
protected:
    // A left-out file is skipped, not deleted: one written earlier into the same folder stays
    // there until the caller removes it. The listed names have their extension replaced by .set,
    // and rows default to 10 x table + level, so table 4 holds 41 to 43.
    void Write(const std::map<int, std::string>& replaced, int leftOut = -1)
    {
        for (int table = 0; table < TennisAIMgr::TableCount; ++table)
        {
            if (table == leftOut)
                continue;
            const auto found = replaced.find(table);
            const std::string plain = found != replaced.end() ? found->second : AILevelFile(10 * table);
            std::string path = TennisAIMgr::kFiles[table];
            path = path.substr(0, path.rfind('.')) + ".set";
            ASSERT_TRUE(folder.WriteFile(path, EncryptSetFile(plain, kKey)));
        }
    }

    std::vector<size_t> TableSizes() const
    {
        std::vector<size_t> sizes;
        for (int table = 0; table < TennisAIMgr::TableCount; ++table)
            sizes.push_back(TennisAIMgr::GetInstance()->GetTable(table).size());
        return sizes;
    }

    // Declared first because cwd needs its path; members are destroyed in reverse order, so the
    // folder outlives the others.
    TempDirectory folder;
    ScopedCurrentDirectory cwd{ folder.Path() };
    ScopedDataKey key{ kKey };
    ScopedReset manager{ &ClearAIManager };
    MessageBoxRecorder boxes;
};

TEST_F(AILevelFiles, LoadsTheSixTablesOrStopsAtTheFirstBadFile)
{
    struct Case
    {
        const char* why;
        std::map<int, std::string> replaced;
        int leftOut;
        bool loaded;
        // Rows in each table after the load. Tables before the failing file keep theirs, later
        // ones stay empty, and the failing one keeps the rows read before the error: noLob fails
        // in its third level and leaves 2.
        std::vector<size_t> sizes;
        std::string box;
    };
    const std::string noLob =
        AIDefaultSection() + AILevelSection(1, 1) + AILevelSection(2, 2) + AILevelSection(3, 3, false);
    const std::string duplicated = AIDefaultSection() + AILevelSection(2, 61) + AILevelSection(2, 62);
    const std::string noDefault = AILevelSection(1, 1) + AILevelSection(2, 2);
    // Ends after the first cell count, so the next label the loader looks for is the one named in
    // the box.
    const std::string noCells = "[Default]\nMaxCells_X = 10\n" + AILevelSection(1, 1);
    const std::vector<size_t> full(6, 3);
    const Case cases[] = {
        { "six good files", {}, -1, true, full, "" },
        { "Level3 of the default file without Lob",
          { { 0, noLob } },
          -1,
          false,
          { 2, 0, 0, 0, 0, 0 },
          ".\\Tennis\\TennisAIMgr.cpp (86) : [ERROR] Could not find label. \"Lob\"" },
        { "a level twice in AI_PetE", { { 5, duplicated } }, -1, true, { 3, 3, 3, 3, 3, 2 }, "" },
        { "AI_PetB without Default", { { 2, noDefault } }, -1, false, { 3, 3, 0, 0, 0, 0 }, "" },
        { "AI_PetA's Default without MaxCells_X_Doubles",
          { { 1, noCells } },
          -1,
          false,
          { 3, 0, 0, 0, 0, 0 },
          ".\\Tennis\\TennisAIMgr.cpp (61) : [ERROR] Could not find label. \"MaxCells_X_Doubles\"" },
        { "AI_PetC missing", {}, 3, false, { 3, 3, 3, 0, 0, 0 }, "" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        ClearAIManager();
        ASSERT_NO_FATAL_FAILURE(Write(c.replaced, c.leftOut));
        // The folder is shared by all cases, so the earlier cases' copy of the left-out file has
        // to go.
        if (c.leftOut >= 0)
        {
            std::string path = folder.Join(TennisAIMgr::kFiles[c.leftOut]);
            std::remove((path.substr(0, path.rfind('.')) + ".set").c_str());
        }
        // Boxes pile up over the cases, so only the growth in their number tells about this one.
        const size_t boxesBefore = boxes.Boxes().size();
        EXPECT_EQ(c.loaded, TennisAIMgr::GetInstance()->LoadScripts());
        EXPECT_EQ(c.loaded, TennisAIMgr::GetInstance()->IsLoaded());
        EXPECT_EQ(c.sizes, TableSizes());
        if (c.box.empty())
        {
            EXPECT_EQ(boxesBefore, boxes.Boxes().size());
        }
        else
        {
            ASSERT_EQ(boxesBefore + 1, boxes.Boxes().size());
            const std::wstring text = boxes.Boxes().back().text;
            EXPECT_EQ(c.box, std::string(text.begin(), text.end()));
        }
    }
}

TEST_F(AILevelFiles, ReadsEveryKeyOfARowAndRepeatsDefaultInEachRow)
{
    Write({});
    ASSERT_TRUE(TennisAIMgr::GetInstance()->LoadScripts());
    // Index 1 is the second section, level 2, whose serve probability is 10 x 0 + 2.
    const AILevelParams& row = TennisAIMgr::GetInstance()->GetTable(0)[1];
    EXPECT_EQ(2, row.m_level);
    EXPECT_EQ(10u, row.m_cellsX);
    EXPECT_EQ(14u, row.m_cellsXDoubles);
    EXPECT_EQ(20u, row.m_cellsZ);
    EXPECT_EQ(6u, row.m_netPlayDistance);
    EXPECT_EQ(2u, row.m_receiveDistance);
    EXPECT_TRUE(row.m_tackle && row.m_charge && row.m_predictMovement && row.m_hitDirection && row.m_lob &&
                row.m_skillShot);
    EXPECT_FALSE(row.m_smash || row.m_slice || row.m_netPlay || row.m_pickupCrystal);
    EXPECT_EQ(2u, row.m_serveProbability);
    EXPECT_EQ(40u, row.m_attackSkillShotChance);
    EXPECT_EQ(30u, row.m_defendSkillShotChance);
    EXPECT_FLOAT_EQ(35.5f, row.m_crystalRadius);
    EXPECT_FLOAT_EQ(0.2f, row.m_ballSpeedFactor);
    EXPECT_FALSE(TennisAIMgr::GetInstance()->GetTraceSwitch())
        << "DebugMode_AITrace_Output is kept, and changes nothing";
}

TEST_F(AILevelFiles, ASecondLoadReadsNothingAndAnswersTrue)
{
    Write({});
    ASSERT_TRUE(TennisAIMgr::GetInstance()->LoadScripts());
    // The files go: a second load that read them would fail.
    for (int table = 0; table < TennisAIMgr::TableCount; ++table)
    {
        std::string path = folder.Join(TennisAIMgr::kFiles[table]);
        std::remove((path.substr(0, path.rfind('.')) + ".set").c_str());
    }
    EXPECT_TRUE(TennisAIMgr::GetInstance()->LoadScripts());
    EXPECT_EQ(3u, TennisAIMgr::GetInstance()->GetTable(5).size()) << "nothing read twice";
}

TEST_F(AILevelFiles, FindsALevelInThePetModelsTableAndKeepsTheParametersWhenNoneMatches)
{
    Write({ { 5, AIDefaultSection() + AILevelSection(2, 61) + AILevelSection(2, 62) } });
    std::vector<std::string> log;
    RecordingPlayerAI ai(&log);
    EXPECT_FALSE(TennisAIMgr::GetInstance()->GetLevelParams(2, &ai, -1)) << "not loaded yet";
    ASSERT_TRUE(TennisAIMgr::GetInstance()->LoadScripts());
    struct Case
    {
        int level;
        // A model of -1 picks table 0 and model n picks table n + 1, so model 3 with level 1 gives
        // 10 x 4 + 1 = 41. Models 5 and -2 have no table.
        int petModel;
        bool found;
        // One AI serves all cases; a failed lookup leaves it the 61 from the last one that
        // succeeded.
        uint32_t serveProbability;
    };
    // Each file's rows carry 10 x table + level; the doubled level 2 of AI_PetE is found at its first row.
    const Case cases[] = {
        { 2, -1, true, 2 },   { 3, 0, true, 13 },  { 1, 3, true, 41 },   { 2, 4, true, 61 },
        { 9, -1, false, 61 }, { 1, 5, false, 61 }, { 1, -2, false, 61 },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.found, TennisAIMgr::GetInstance()->GetLevelParams(c.level, &ai, c.petModel))
            << c.level << " " << c.petModel;
        EXPECT_EQ(c.serveProbability, ai.GetLevelParams().m_serveProbability) << c.level << " " << c.petModel;
    }
}

TEST_F(AILevelFiles, KeepsEachAIOnceAndRefusesToUnregisterAStranger)
{
    // Declared before both AIs, so it outlives them; they share it, so a single Reset at the end
    // shows that just one of them was called.
    std::vector<std::string> log;
    TennisAIMgr* manager = TennisAIMgr::GetInstance();
    std::unique_ptr<RecordingPlayerAI> first(new RecordingPlayerAI(&log));
    RecordingPlayerAI second(&log);
    EXPECT_FALSE(manager->Register(first.get())) << "an AI registers itself when made";
    EXPECT_FALSE(manager->Register(nullptr));
    EXPECT_EQ((std::vector<TennisAIBase*>{ first.get(), &second }), manager->GetRegistry());
    EXPECT_TRUE(manager->Unregister(first.get()));
    EXPECT_FALSE(manager->Unregister(first.get())) << "no longer registered";
    EXPECT_FALSE(manager->Unregister(nullptr));
    EXPECT_EQ(std::vector<TennisAIBase*>{ &second }, manager->GetRegistry());
    // Destroyed after it was unregistered by hand, so its destructor finds no entry left to
    // remove.
    first.reset();
    manager->ResetAll();
    manager->SignalEndOfRound();
    EXPECT_EQ(std::vector<std::string>{ "Reset" }, log) << "only the registered AI";
}

}

namespace
{

// The installation's own files: every level a match can ask, 1 to 13, in all six tables, with
// crystal pick-up from a middle level on; read without a box.
TEST(SampleAILevelFiles, HoldLevelsOneToThirteenInEveryTableAndLoadWithoutABox)
{
    SampleFixtureTree tree;
    ScopedReset manager{ &ClearAIManager };
    MessageBoxRecorder boxes;
    ASSERT_TRUE(TennisAIMgr::GetInstance()->LoadScripts());
    EXPECT_TRUE(boxes.Boxes().empty());
    for (int table = 0; table < TennisAIMgr::TableCount; ++table)
    {
        const std::vector<AILevelParams>& rows = TennisAIMgr::GetInstance()->GetTable(table);
        ASSERT_EQ(13u, rows.size()) << TennisAIMgr::kFiles[table];
        for (int level = 1; level <= 13; ++level)
        {
            // The rows are expected in level order, so level n sits at index n - 1.
            const AILevelParams& row = rows[static_cast<size_t>(level - 1)];
            EXPECT_EQ(level, row.m_level) << TennisAIMgr::kFiles[table];
            EXPECT_GE(row.m_cellsX, 1u);
            EXPECT_GE(row.m_cellsZ, 1u);
            EXPECT_LE(row.m_serveProbability, 100u);
        }
        EXPECT_FALSE(rows[0].m_pickupCrystal);
        EXPECT_TRUE(rows[12].m_pickupCrystal);
    }
}

}
