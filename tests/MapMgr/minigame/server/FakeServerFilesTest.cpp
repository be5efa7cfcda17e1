/*
 * Loads good and broken settings, spawn, reward and fruit files into the local server and its
 * tables, and checks what was kept, what was refused and how that was reported. A broken settings
 * element shows a message box, while bad spawn files and files that cannot be opened are only
 * traced, so the tests read both the box recorder and the last trace message. The server is a
 * singleton that keeps its state between loads, which matters wherever one test reads several
 * files. The last two tests run the whole Initialize, once with bad settings and once on the
 * sample installation.
 */
#include "tests/MapMgr/MapFixtures.h"
#include "tests/MapMgr/minigame/MiniGameFixtures.h"

#include "engine/include/KepExports.h"
#include "tests/support/engine/EngineMessageBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The local server's settings, spawn file and reward tables: the data tool's fixtures of
// Fixtures/Res/Script/ETC/Cases and Fixtures/Res/MapSet/Spawn, and the sample tree's own files.
namespace
{

// Widens each char on its own. That is right for the ASCII messages compared here but would not
// decode a multibyte text.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

class MiniGameFiles : public testing::Test
{
protected:
    // Members are destroyed in reverse order, so the fixture tree, being first, outlasts the
    // server and the box recorder.
    MapFixtureTree m_fixtures;
    ScopedFakeServer m_server;
    EngineMessageBoxRecorder m_boxes;

    static FakeServer* Server() { return FakeServer::GetInstance(); }
    // Returns the boxes of the whole test so far, so a test with several cases has to leave out
    // the earlier ones itself.
    std::vector<std::wstring> BoxTexts() const
    {
        std::vector<std::wstring> texts;
        for (const MessageBoxRecorder::Box& box : m_boxes.Boxes())
            texts.push_back(box.text);
        return texts;
    }
};

TEST_F(MiniGameFiles, ASettingsElementMissingOrMisnamingAnAttributeStopsTheReadingWithABox)
{
    struct Case
    {
        const char* file;
        bool loads;
        const char* box;
    };
    // A null box means that no box may appear, whether the file loads or not.
    const Case cases[] = {
        { "NoSettings", false, ".\\MapMgr\\FakeServer (361) : Failed to find attribute. \"Settings\".\n" },
        { "NoType", false, ".\\MapMgr\\FakeServer (376) : Failed to find attribute. \"Type\".\n" },
        { "NoIntValue", false, ".\\MapMgr\\FakeServer (365) : Failed to find attribute. \"Value\".\n" },
        { "NoFloatValue", false, ".\\MapMgr\\FakeServer (381) : Failed to find attribute. \"Value\".\n" },
        { "UnknownKey", false, ".\\MapMgr\\FakeServer (361) : Error unknown Settings. \"Fish_Colour\".\n" },
        { "UnknownType", false, ".\\MapMgr\\FakeServer (376) : Error unknown Type. \"DOUBLE\".\n" },
        // Neither refuses with a box: no Tables element, no file.
        { "NoTables", false, nullptr },
        { "Missing", false, nullptr },
        { "Overwritten", true, nullptr },
    };
    for (const Case& c : cases)
    {
        // The recorder is shared by the cases, and only the boxes after this count belong to the
        // current file. Comparing all of them, not just the first, also catches a second box for
        // the same fault.
        const size_t boxesBefore = m_boxes.Boxes().size();
        const std::string path = std::string("Res/Script/ETC/Cases/") + c.file + ".xml";
        EXPECT_EQ(c.loads, Server()->LoadSettingFile(path.c_str())) << c.file;
        const std::vector<std::wstring> texts = BoxTexts();
        const std::vector<std::wstring> shown(texts.begin() + long(boxesBefore), texts.end());
        EXPECT_EQ(c.box != nullptr ? std::vector<std::wstring>{ Wide(c.box) } : std::vector<std::wstring>{}, shown)
            << c.file;
    }
    // The Overwritten file was read after the missing one, so this also shows that a successful
    // load leaves the last trace message alone.
    EXPECT_STREQ("[FakeServer::LoadSettingFile] Failed to open XML file (Res/Script/ETC/Cases/Missing.xml).\n",
                 KepGetTraceMsgA())
        << "the missing file is traced";
}

TEST_F(MiniGameFiles, EverySlotIsUsedAsItsKeyIsReadAndALaterElementWins)
{
    ASSERT_TRUE(Server()->LoadSettingFile("Res/Script/ETC/Cases/Overwritten.xml"));
    // FishType01 elements are read after every Global, whatever their place in the file.
    EXPECT_EQ(2.5f, Server()->SettingFloat(FakeServer::kIdleTime));
    EXPECT_EQ(5, Server()->SettingInt(FakeServer::kMaximumFishCount));
    // An INT given for a float key keeps its integer bits.
    EXPECT_EQ(2, Server()->SettingInt(FakeServer::kAttackRadius));
    // The bits of the integer 2 read as a float are about 2.8e-45, so the value is not 2.0.
    EXPECT_NE(2.0f, Server()->SettingFloat(FakeServer::kAttackRadius));
    // Valid keys run from 0 to kSettingCount - 1. A refused key must leave the caller's variable
    // untouched, so it still holds 7 after both calls.
    int outside = 7;
    EXPECT_FALSE(Server()->GetSettingInt(FakeServer::kSettingCount, &outside));
    EXPECT_FALSE(Server()->GetSettingInt(-1, &outside));
    EXPECT_EQ(7, outside);
}

TEST_F(MiniGameFiles, ASpawnFileSetsUpItsSectionsUntilTheFirstBadOne)
{
    ASSERT_TRUE(Server()->LoadSettingFile("Res/Script/ETC/Cases/Spawning.xml"));
    struct Case
    {
        const char* file;
        bool loads;
        std::vector<int> fishColumns;
        std::vector<int> treeColumns;
        const char* trace;
    };
    std::vector<int> sixteen;
    // The Seventeen file is expected to give columns 0 to 15 in slot order and still to load:
    // running out of spawners is not an error.
    for (int column = 0; column < 16; ++column)
        sixteen.push_back(column);
    // A bad section does not undo the ones before it: TreeNoPosY and UnknownSection fail but keep
    // the fish spawner on column 10. Without the [Default] section nothing is set up at all.
    const Case cases[] = {
        { "TwoKinds", true, { 10, 13 }, { 40 }, nullptr },
        { "Seventeen", true, sixteen, { 40 }, nullptr },
        { "TreeNoPosY", false, { 10 }, {}, nullptr },
        { "UnknownSection",
          false,
          { 10 },
          {},
          "(Res/MapSet/Spawn/UnknownSection.ini) ERROR: Unknown section name (Bush_Spawn). Aborting!\n" },
        { "NoDefault", false, {}, {}, "(Res/MapSet/Spawn/NoDefault.ini) ERROR : Failed to find section [Default]\n" },
        { "Missing", false, {}, {}, "(Res/MapSet/Spawn/Missing.ini) could not be opened. Crash!\n" },
    };
    for (const Case& c : cases)
    {
        // Clears the spawners and trees of the case before, which would otherwise be counted for
        // this file too.
        Server()->Stop();
        const std::string path = std::string("Res/MapSet/Spawn/") + c.file + ".ini";
        EXPECT_EQ(c.loads, Server()->LoadSpawnFile(path.c_str())) << c.file;
        // Collected by rising slot, so the comparison also checks the order in which the sections
        // took their slots.
        std::vector<int> fishColumns, treeColumns;
        for (int slot = 0; slot < FakeServer::kSpawnerCount; ++slot)
        {
            if (Server()->GetSpawner(slot)->IsActive())
                fishColumns.push_back(Server()->GetSpawner(slot)->GetColumn());
        }
        for (int slot = 0; slot < FakeServer::kTreeCount; ++slot)
        {
            if (Server()->GetTree(slot)->IsActive())
                treeColumns.push_back(Server()->GetTree(slot)->GetColumn());
        }
        EXPECT_EQ(c.fishColumns, fishColumns) << c.file;
        EXPECT_EQ(c.treeColumns, treeColumns) << c.file;
        if (c.trace != nullptr)
        {
            EXPECT_STREQ(c.trace, KepGetTraceMsgA()) << c.file;
        }
    }
    // Unlike a broken settings element, a bad spawn file never shows a box.
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(MiniGameFiles, PickItemTakesTheFirstLevelAtOrAboveAndSumsItsRowsToTheRoll)
{
    ItemTable table;
    ASSERT_TRUE(table.LoadItemTable("Res/Script/ETC/Cases/Rewards.xml"));
    // The trace gives the number of rows read for each level, not its threshold.
    EXPECT_STREQ("Level A: 1, Level B: 4, Level C: 0, Level D: 0, Level E: 0\n", KepGetTraceMsgA());
    struct Case
    {
        int level;
        int roll;
        int group;
    };
    // For level 1 the sums are 0 after A, 30 after B, 40 after "AB" and 60 after C. Roll 30 is
    // still B, 31 falls on "AB", which is no group and gives -1, 41 is C, and 61 lies past the
    // last row. Roll 100 at level 0 still finds a group, as A's single row serves it and not B.
    // Level 5 equals B's threshold and is served by it, while level 6 is past it and finds no
    // rows.
    const Case cases[] = {
        // Level 1 is served by B (threshold 5): rows A 0, B 30, "AB" 10, C 20.
        { 1, 0, 0 },   { 1, 1, 1 },   { 1, 30, 1 }, { 1, 31, -1 }, { 1, 41, 2 },  { 1, 60, 2 },
        { 1, 61, -1 }, { 0, 100, 2 }, { 5, 0, 0 },  { 6, 0, -1 },  { 31, 0, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.group, table.PickItem(c.level, c.roll)) << "level " << c.level << " roll " << c.roll;
}

TEST_F(MiniGameFiles, ARewardTableWithoutAllFiveThresholdsIsRefused)
{
    ItemTable table;
    EXPECT_FALSE(table.LoadItemTable("Res/Script/ETC/Cases/NoLevelE.xml"));
    // The refusal does not empty the table: the missing threshold of level E, index 4, reads as
    // -1, while the row read for level B, index 1, is still there.
    EXPECT_EQ(-1, table.GetThreshold(4));
    EXPECT_EQ(1u, table.GetRows(1).size());
    EXPECT_FALSE(table.LoadItemTable("Res/Script/ETC/Cases/Missing.xml"));
    EXPECT_STREQ("[ItemTable::LoadItemTable] Failed to open XML file (Res/Script/ETC/Cases/Missing.xml).\n",
                 KepGetTraceMsgA());
    // With no table loaded successfully there is nothing to pick, even at a roll of 0.
    EXPECT_EQ(-1, table.PickItem(1, 0));
}

TEST_F(MiniGameFiles, TheFruitTableKeepsRowsOfSongsZeroToFour)
{
    FruitItemTable table;
    EXPECT_TRUE(table.LoadItemTable("Res/Script/ETC/Cases/Fruits.xml"));
    EXPECT_STREQ("Item Probability Table - Song Entry[0]: 0 | Song Entry[1]: 0 | Song Entry[2]: 0 | Song Entry[3]: 0 | "
                 "Song Entry[4]: 1 | \n",
                 KepGetTraceMsgA());
    // Counts and probabilities are kept apart: song 0 has two counts although the trace shows no
    // entry for it. A pair past the count reads as -1, as pairs[2] does here.
    EXPECT_EQ(2, table.GetItemCounts(0).count);
    EXPECT_EQ(30, table.GetItemCounts(0).pairs[1].probability);
    EXPECT_EQ(2, table.GetItemCounts(0).pairs[1].value);
    EXPECT_EQ(-1, table.GetItemCounts(0).pairs[2].value);
    EXPECT_EQ(9002, table.GetItemProbabilities(4).pairs[0].value);
}

// A settings file the server cannot use leaves it off; the reward tables are read all the same.
TEST(FakeServerInitialize, BadSettingsLeaveTheServerOffWithItsBox)
{
    MiniGameTree tree;
    ScopedFakeServer server;
    EngineMessageBoxRecorder boxes;
    // The element has no Type, which is enough for the file to be refused. The spawn file and the
    // reward table written next are usable, so whatever stays off is due to the settings.
    tree.Write("Res/Script/ETC/FishingSettings.set", "<Tables><Global Settings=\"Idle_Time\" Value=\"1\"/></Tables>");
    tree.WriteSpawns({ "Fish_Spawn 10 30" });
    tree.WriteItemTable();
    FakeServer::GetInstance()->Initialize();
    EXPECT_FALSE(FakeServer::GetInstance()->IsActive());
    EXPECT_EQ(1u, boxes.Boxes().size());
    // The spawn written above is not set up once the settings have failed, while the reward table
    // still gives group 1 for level 1 at a roll of 50.
    EXPECT_FALSE(FakeServer::GetInstance()->GetSpawner(0)->IsActive());
    EXPECT_EQ(1, FakeServer::GetInstance()->GetItemTable().PickItem(1, 50));
}

// The sample installation's files, as the quest map reads them.
TEST(SampleMiniGameData, LoadsWithNoReportInTheQuestMap)
{
    // The directory, the key and the game type have to be in place before Initialize runs, since
    // it reads all its files in that one call.
    ScopedCurrentDirectory cwd(MapFixturesPath("Sample"));
    ScopedDataKey key(SampleDataKey().c_str());
    ScopedGameType questMap(FakeServer::kQuestMapGameType);
    ScopedFakeServer server;
    EngineMessageBoxRecorder boxes;
    FakeServer* fake = FakeServer::GetInstance();
    fake->Initialize();
    EXPECT_TRUE(fake->IsActive());
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(6, fake->SettingInt(FakeServer::kMaximumFishCount));
    EXPECT_EQ(1.5f, fake->SettingFloat(FakeServer::kIdleTime));
    EXPECT_EQ(30, fake->SettingInt(FakeServer::kBiteSuccessProbability));
    EXPECT_EQ(1, fake->SettingInt(FakeServer::kMaximumFruitsPerTree));
    ASSERT_TRUE(fake->GetSpawner(0)->IsActive());
    ASSERT_TRUE(fake->GetSpawner(1)->IsActive());
    EXPECT_FALSE(fake->GetSpawner(2)->IsActive());
    // At 5 units a cell, x = 50 and z = -150 are column 10 and row 30.
    EXPECT_EQ(50.0f, fake->GetSpawner(0)->GetPosition().x);
    EXPECT_EQ(-150.0f, fake->GetSpawner(0)->GetPosition().z);
    EXPECT_EQ(13, fake->GetSpawner(1)->GetColumn());
    ASSERT_TRUE(fake->GetTree(0)->IsActive());
    EXPECT_EQ(40, fake->GetTree(0)->GetColumn());
    EXPECT_EQ(30, fake->GetTree(0)->GetRow());
    EXPECT_FALSE(fake->GetTree(1)->IsActive());
    // A threshold missing from the file reads as -1, so a value of 0 or more means that the file
    // gave one for this level.
    for (int level = 0; level < ItemTable::kLevelCount; ++level)
        EXPECT_LE(0, fake->GetItemTable().GetThreshold(level)) << level;
    EXPECT_EQ(2, fake->GetFruitItemTable().GetItemCounts(0).count);
}

}
