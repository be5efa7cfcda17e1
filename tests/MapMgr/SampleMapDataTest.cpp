/*
 * Reads the sample installation's lists, projects and maps from disk and checks their contents
 * against literal values. The fixture enters the sample directory, sets its data key, loads both
 * resource lists and then writes a marker into the trace; a test that finds the marker still there
 * knows that nothing was traced in between. Project turns a project file into map paths and
 * LoadProject turns those into maps in the same order, so a test names a map by its position, such
 * as maps[1] for the yard. Paths are relative, so the reads depend on the directory the fixture
 * has entered.
 */
#include "client/MapMgr/MapMgr.h"

#include "engine/include/KepExports.h"
#include "tests/MapMgr/MapFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Compared as a whole string, so the line break at its end has to stay the same in what is written
// and what is expected.
const char* const kMarker = "Sample map data: nothing traced since.\n";

// The sample tree as the data tool installs it (its maps and scripts loose), read with the data
// key of its own Config.ini; every read must leave the trace alone.
class SampleMapData : public testing::Test
{
protected:
    // Members are built in the order they are declared and destroyed in reverse, so the directory
    // is entered before the key is asked for and is left last. Keep this order, since the key
    // comes from the sample's own configuration.
    ScopedCurrentDirectory m_cwd{ MapFixturesPath("Sample") };
    ScopedDataKey m_key{ SampleDataKey().c_str() };
    ScopedMapResources m_lists;

    void SetUp() override
    {
        // The lists have to be loaded before a map is read, because LoadProject expects the model
        // file of each placed object to be known by then.
        MapObjRes::GetInstance()->Load();
        MapHouseRes::GetInstance()->Load();
        // Written last, so the check covers what a test reads after the set-up. It is passed
        // through "%s" and so is never taken as a format itself.
        KepTraceA("%s", kMarker);
    }
    // Works by comparing the current trace message with the marker: a later trace would leave
    // other text there and the strings would differ.
    static void ExpectNoTrace() { EXPECT_STREQ(kMarker, KepGetTraceMsgA()) << "a sample file was traced"; }

    // Gives the map paths without their extension, in the project's order. A file that does not
    // open fails the test but still returns an empty list; the checks are EXPECT because gtest's
    // ASSERT can only be used in functions that return void.
    static std::vector<std::string> Project(const char* path)
    {
        std::vector<std::string> paths;
        std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromFile(path));
        EXPECT_NE(nullptr, stream) << path;
        if (stream)
        {
            EXPECT_TRUE(MapMgr::ReadProjectList(stream.get(), path, &paths));
        }
        return paths;
    }

    // Every map of a project, read; each placed object found in the object list.
    static std::vector<std::unique_ptr<TileMap>> LoadProject(const char* path)
    {
        std::vector<std::unique_ptr<TileMap>> maps;
        for (const std::string& mapPath : Project(path))
        {
            std::unique_ptr<TileMap> map(new TileMap);
            // The project names its maps without an extension, so ".qvm" is added here.
            EXPECT_TRUE(LoadMapFile(mapPath + ".qvm", map.get())) << mapPath;
            // An empty model file means the placed object's id was not matched to an entry of the
            // object list.
            for (const std::unique_ptr<MapPlacedObject>& placed : map->m_placedObjects)
                EXPECT_FALSE(placed->m_object.GetModelFile().empty()) << mapPath << " places an object of no known id";
            // Kept even when the load failed, so that the positions in the result still match
            // those in the project.
            maps.push_back(std::move(map));
        }
        return maps;
    }
};

}

// The object is looked up as "gardener01" although its entry spells the id "Gardener01", so this
// also holds the lookup to ignoring case. The house shells are numbered from 1, unlike GetByIndex
// of the object list, which counts from 0.
TEST_F(SampleMapData, ResourceListsNameEveryObjectAndBothHouseShells)
{
    ExpectNoTrace();
    EXPECT_EQ(6, MapObjRes::GetInstance()->GetCount());
    // ASSERT stops the test here when the id is missing, before the next line would read through a
    // null pointer.
    ASSERT_NE(nullptr, MapObjRes::GetInstance()->FindById("guide01"));
    EXPECT_STREQ("Res/MapRes/Npc/Guide01.dat", MapObjRes::GetInstance()->FindById("guide01")->m_path);
    ASSERT_NE(nullptr, MapObjRes::GetInstance()->FindById("gardener01"));
    EXPECT_STREQ("Res/MapRes/Npc/Gardener01.dat", MapObjRes::GetInstance()->FindById("gardener01")->m_path);
    ASSERT_NE(nullptr, MapObjRes::GetInstance()->FindById("house01"));
    EXPECT_STREQ("Res/MapRes/Object/House01.dat", MapObjRes::GetInstance()->FindById("house01")->m_path);
    ASSERT_EQ(2, MapHouseRes::GetInstance()->GetCount());
    EXPECT_STREQ("Res/MapRes/InHouseRes/Mesh00/L01.dat", MapHouseRes::GetInstance()->FindByIndex(1)->m_path);
    EXPECT_STREQ("Res/MapRes/InHouseRes/Mesh00/L02.dat", MapHouseRes::GetInstance()->FindByIndex(2)->m_path);
}

TEST_F(SampleMapData, TheQuestProjectReadsItsTownAndShore)
{
    std::vector<std::unique_ptr<TileMap>> maps = LoadProject("Res/MapSet/Test.prj");
    ExpectNoTrace();
    // The count is asserted before maps[0] and maps[1] are used, as a shorter project would make
    // those reads run past the end.
    ASSERT_EQ(2u, maps.size());
    const TileMap& town = *maps[0];
    EXPECT_STREQ("Town", town.GetName());
    EXPECT_EQ(108u, town.GetVersion());
    int width = 0, height = 0;
    town.GetGridSize(0, &width, &height);
    EXPECT_EQ(24, width);
    EXPECT_EQ(20, height);
    ASSERT_EQ(4, town.GetLayerInfoCount());
    EXPECT_EQ(4, town.GetLayerCount());
    // Expected direction by layer: the first two have 0, the third 1 and the fourth, which is the
    // water layer, -1.
    const int directions[4] = { 0, 0, 1, -1 };
    for (int layer = 0; layer < 4; ++layer)
    {
        EXPECT_EQ(layer > 0, town.GetLayerInfo(layer)->m_autoTile) << layer;
        EXPECT_EQ(directions[layer], town.GetLayerInfo(layer)->m_direction) << layer;
    }
    EXPECT_TRUE(town.GetLayerInfo(3)->m_water);
    EXPECT_FALSE(town.IsHouse());
    EXPECT_EQ(8u, town.m_placedObjects.size());
    EXPECT_EQ(2u, town.m_propPositions.size());
    EXPECT_EQ(3u, town.m_reservedCells.size());
    int col = 0, row = 0;
    // The start cell is taken from the map and not written here, so it may be moved in the sample
    // as long as it stays walkable.
    town.GetStartCell(&col, &row);
    EXPECT_TRUE(town.IsCellWalkable(col, row));
    // The pond's middle and the hedge are not walked on; the garden is reached through the gap.
    EXPECT_FALSE(town.IsCellWalkable(11, 30));
    // Cells are finer than the grid's tiles, two to a tile each way: cell (30, 4) lies in tile
    // (15, 2), inside the 24 by 20 grid though 30 is past its width.
    EXPECT_FALSE(town.IsCellWalkable(30, 4));
    const TileMap& shore = *maps[1];
    EXPECT_EQ(107u, shore.GetVersion());
    EXPECT_EQ(2u, shore.m_propPositions.size());
    EXPECT_FALSE(shore.IsCellWalkable(10, 18));
}

TEST_F(SampleMapData, ThePathFinderWalksTheTownIntoTheGardenThroughItsGap)
{
    std::vector<std::unique_ptr<TileMap>> maps = LoadProject("Res/MapSet/Test.prj");
    ASSERT_EQ(2u, maps.size());
    TileMap& town = *maps[0];
    // Builds the path finder from the map as loaded; it comes before the first use of
    // GetPathFinder.
    town.RebuildPathFinder();
    PathSteps steps;
    ASSERT_TRUE(town.GetPathFinder()->FindPath(&steps, 36, 18, 36, 10));
    bool throughGap = false;
    // A step holds its row negated, so row 14 of the gap is looked for as -14, and the goal's row
    // 10 is expected as -10 below.
    for (const PathStep& step : steps.m_steps)
        throughGap = throughGap || (step.m_col == 36 && step.m_zRow == -14);
    EXPECT_TRUE(throughGap);
    EXPECT_EQ(36, steps.m_steps.back().m_col);
    EXPECT_EQ(-10, steps.m_steps.back().m_zRow);
    // The hedge's wall beside the gap is blocked.
    EXPECT_TRUE(town.GetPathFinder()->IsBlocked(34, 14));
    ExpectNoTrace();
}

// The project's order is interior, yard, pet house. The interior and the pet house are houses with
// an entry of their own, and the pet house uses the shell that the house list has as number 2.
TEST_F(SampleMapData, TheHutReadsItsInteriorYardAndPetHouse)
{
    std::vector<std::unique_ptr<TileMap>> maps = LoadProject("Res/House/Level01.prj");
    ExpectNoTrace();
    ASSERT_EQ(3u, maps.size());
    EXPECT_TRUE(maps[0]->IsHouse());
    EXPECT_STREQ("House_L01", maps[0]->GetHouseEntry().m_id);
    EXPECT_FALSE(maps[1]->IsHouse());
    EXPECT_EQ(2u, maps[1]->m_placedObjects.size());
    EXPECT_TRUE(maps[2]->IsHouse());
    EXPECT_STREQ("Res/MapRes/InHouseRes/Mesh00/L02.dat", maps[2]->GetHouseEntry().m_path);
}

// The hut's way out (two cells south of the interior's middle, where the house room's members
// start) leads to the yard's fishing stand; there the pond's edge is in front, the fruit tree two
// cells east and the gardener beside: what the house room's walk steps on and faces.
TEST_F(SampleMapData, TheHutsWayOutLeadsToTheYardsStandBesideThePondTheFruitTreeAndTheGardener)
{
    std::vector<std::unique_ptr<TileMap>> maps = LoadProject("Res/House/Level01.prj");
    ExpectNoTrace();
    ASSERT_EQ(3u, maps.size());
    TileMap& interior = *maps[0];
    ASSERT_EQ(1u, interior.m_eventDefinitions.size());
    const MapEventSpotDef& wayOut = *interior.m_eventDefinitions[0];
    EXPECT_EQ(8, wayOut.m_col);
    EXPECT_EQ(12, wayOut.m_row);
    ASSERT_EQ(1u, wayOut.m_events.size());
    EXPECT_TRUE(wayOut.m_events[0].m_walkOn);
    EXPECT_EQ(1, wayOut.m_events[0].m_triggerKind);
    // The command's name comes first, then one line for each argument: the map's name, the column
    // and the row. Column 12 and row 10 are the stand checked in the yard below.
    const std::vector<std::string> toYard = { "EVENT_COMMAND_CHANGE_QVM", "CHANGE_QVM Yard", "CHANGE_QVM 12",
                                              "CHANGE_QVM 10" };
    EXPECT_EQ(toYard, wayOut.m_events[0].m_commandLines);
    interior.RebuildPathFinder();
    PathSteps out;
    // From the start cell (8, 10) two rows south to the way out at (8, 12), whose row the last
    // step holds as -12.
    ASSERT_TRUE(interior.GetPathFinder()->FindPath(&out, 8, 10, 8, 12));
    EXPECT_EQ(-12, out.m_steps.back().m_zRow);

    TileMap& yard = *maps[1];
    EXPECT_STREQ("Yard", yard.GetName());
    ASSERT_EQ(3, yard.GetLayerInfoCount());
    EXPECT_TRUE(yard.GetLayerInfo(2)->m_water);
    // The stand and the cell east of it are walked on; the float's cell, four south of the stand,
    // is the pond's water.
    EXPECT_TRUE(yard.IsCellWalkable(12, 10));
    EXPECT_TRUE(yard.IsCellWalkable(13, 10));
    EXPECT_FALSE(yard.IsCellWalkable(12, 14));
    struct Spot
    {
        const char* name;
        int col;
        int row;
        // Position in the object list of the object the event belongs to, or -1 for a spot without
        // one.
        int npc;
        const char* command;
    };
    // In the order the yard stores them, since the loop compares by position. Seen from the stand
    // at (12, 10), the pond's spot is one cell south, the tree two east and the gardener one west.
    const Spot spots[] = {
        { "Pond", 12, 11, -1, "EVENT_COMMAND_FISHING" },
        { "FruitTree", 14, 10, -1, "EVENT_COMMAND_FRUITTREE" },
        { "Gardener", 11, 10, 5, "EVENT_COMMAND_TALK" },
    };
    ASSERT_EQ(3u, yard.m_eventDefinitions.size());
    for (size_t index = 0; index < 3; ++index)
    {
        const MapEventSpotDef& spot = *yard.m_eventDefinitions[index];
        const Spot& expected = spots[index];
        EXPECT_EQ(expected.name, spot.m_name);
        EXPECT_EQ(expected.col, spot.m_col) << expected.name;
        EXPECT_EQ(expected.row, spot.m_row) << expected.name;
        ASSERT_EQ(1u, spot.m_events.size()) << expected.name;
        const MapEventDef& event = spot.m_events[0];
        EXPECT_EQ(0, event.m_triggerKind) << expected.name;
        EXPECT_EQ(expected.npc, event.m_npcIndex) << expected.name;
        ASSERT_FALSE(event.m_commandLines.empty()) << expected.name;
        EXPECT_EQ(expected.command, event.m_commandLines[0]);
    }
    // Ties the number 5 in the table to its object: it is the last of the list's six entries, so
    // reordering that list would break the yard's event.
    EXPECT_STREQ("Gardener01", MapObjRes::GetInstance()->GetByIndex(5)->m_id);
    const std::vector<std::string> talk = { "EVENT_COMMAND_TALK", "QST_Gardener_0", "QST_Gardener_1" };
    EXPECT_EQ(talk, yard.m_eventDefinitions[2]->m_events[0].m_commandLines);
}
