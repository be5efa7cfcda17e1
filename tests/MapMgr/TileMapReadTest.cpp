/*
 * Loads map, template and project files from a fixture tree and checks what reached the TileMap or
 * the path list. The map tests mostly flatten a whole TileMap into one line of text with Summary,
 * which calls Grid and Cells, so that one comparison covers layers, objects, event spots and cell
 * lists. A test that opens files creates a MapFixtureTree first, and one that expects model files
 * to be found also loads the MapObjRes singleton before the map. Refusals are judged by the return
 * value, the last trace message and what is left in the output.
 */
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/files/MapFileBody.h"
#include "client/MapMgr/floor/TileMap.h"

#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/MapMgr/MapFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{

// The label is written even for an empty list, so an unexpected or lost list shows up in the
// comparison. Every part starts with its own space and callers need no separators: cells 7,5 and
// -1,5 give " blocked 7,5 -1,5".
std::string Cells(const char* label, const std::vector<MapCell>& cells)
{
    std::string text = std::string(" ") + label;
    for (const MapCell& cell : cells)
        text += " " + std::to_string(cell.m_col) + "," + std::to_string(cell.m_row);
    return text;
}

// Writes one character per tile and a slash between rows, so "1212/2121/1122" is a grid four tiles
// wide and three high. Hex digits keep the values 0-15 one character wide.
std::string Grid(const TileLayer& layer)
{
    std::string text;
    for (int row = 0; row < layer.GetHeight(); ++row)
    {
        text += row == 0 ? " " : "/";
        for (int col = 0; col < layer.GetWidth(); ++col)
        {
            const int value = layer.Get(col, row);
            // The range test has to come before the index into the literal. A value outside 0-15
            // becomes '?', which spoils the comparison without shifting the tiles after it.
            text += value >= 0 && value < 16 ? "0123456789abcdef"[value] : '?';
        }
    }
    return text;
}

// Everything a map read into, in file order.
std::string Summary(const TileMap& map)
{
    int startCol = 0, startRow = 0;
    map.GetStartCell(&startCol, &startRow);
    // With an empty house entry both strings around the bar vanish, which is why the expected
    // texts contain "town | start" and even "house | start" for a map flagged as a house without
    // an entry.
    std::string text = std::string(map.GetName()) + " v" + std::to_string(map.GetVersion()) +
                       (map.IsHouse() ? " house " : " town ") + map.GetHouseEntry().m_id + "|" +
                       map.GetHouseEntry().m_path + " start " + std::to_string(startCol) + "," +
                       std::to_string(startRow) + " grids " + std::to_string(map.GetLayerCount());
    // Runs over the layer infos, not the grids, and takes each info to have a grid at the same
    // index. The grid count is printed separately above because a map can hold more grids than
    // infos.
    for (int layer = 0; layer < map.GetLayerInfoCount(); ++layer)
    {
        const TileLayerInfo* info = map.GetLayerInfo(layer);
        // The direction follows the kind without a space, then come the number of model names and
        // the tiles. " | Hedge auto1 15 1230/5670/9ab0" is an auto-tile layer with direction 1 and
        // 15 models.
        text += " | " + info->m_name + (info->m_autoTile ? " auto" : " plain") + std::to_string(info->m_direction) +
                (info->m_water ? " water " : " ") + std::to_string(info->m_modelNames.size()) +
                Grid(*map.GetLayer(layer));
    }
    text += " | placed";
    for (const std::unique_ptr<MapPlacedObject>& placed : map.m_placedObjects)
    {
        int col = 0, row = 0;
        placed->m_object.GetCell(&col, &row);
        const std::string model = placed->m_object.GetModelFile();
        // An object without a model shows as "-", so it still counts in the list. For a path
        // without a slash rfind gives npos, and adding 1 wraps to 0, which keeps the whole name.
        text += " " + (model.empty() ? std::string("-") : model.substr(model.rfind('/') + 1)) + "@" +
                std::to_string(col) + "," + std::to_string(row);
    }
    text += " | spots";
    for (const std::unique_ptr<MapEventSpotDef>& spot : map.m_eventDefinitions)
    {
        text += " " + spot->m_name + "@" + std::to_string(spot->m_col) + "," + std::to_string(spot->m_row);
        // Only the first command line of an event is shown; further lines could change without
        // this text noticing.
        for (const MapEventDef& event : spot->m_events)
            text += ":" + event.m_talkFlagName + "/" + std::to_string(event.m_npcIndex) + "/" +
                    std::to_string(event.m_triggerKind) + "/" +
                    (event.m_commandLines.empty() ? "" : event.m_commandLines[0]);
    }
    return text + " |" + Cells("blocked", map.m_blockedCells) + Cells("props", map.m_propPositions) +
           Cells("reserved", map.m_reservedCells);
}

const char* const kLayers = " | Ground plain0 2 1212/2121/1122 | Hedge auto1 15 1230/5670/9ab0";
const char* const kContent =
    " | placed Tree.dat@3,1 Rock.dat@6,5 | spots Gate@4,4:Quest/1/1/TALK 0 Hello there | blocked 7,5 -1,5";

struct VersionCase
{
    const char* file;
    // Between the name and the layers, and after the content.
    const char* head;
    const char* tail;
};

// Each version reads the blocks it has and no others; the house flag comes from the header
// (inverted in version 100) until the house block replaces it.
const VersionCase kVersionCases[] = {
    { "V100", " v100 town | start 2,3 grids 2", " props reserved" },
    { "V101", " v101 house | start 2,3 grids 2", " props reserved" },
    { "V102", " v102 town | start 2,3 grids 2", " props reserved" },
    { "V103", " v103 town | start 2,3 grids 2", " props reserved" },
    { "V104", " v104 house House_L01|Res/MapRes/InHouseRes/Mesh00/L01.dat start 2,3 grids 2", " props reserved" },
    { "V105", " v105 town | start 2,3 grids 3", " props reserved" },
    { "V106", " v106 town | start 2,3 grids 2", " props reserved" },
    { "V107", " v107 town | start 2,3 grids 2", " props 2,2 6,2 reserved" },
    { "V108", " v108 house House_L02|Res/MapRes/InHouseRes/Mesh00/L02.dat start 2,3 grids 2",
      " props 2,2 6,2 reserved 1,1" },
};

// The expected text is put together as file name, head, shared layers, shared content and tail, so
// only the differences between versions stand in the table. The file name doubles as the map name
// that Summary prints first.
TEST(MapFile, EveryVersionReadsItsOwnBlocks)
{
    MapFixtureTree tree;
    MapObjRes::GetInstance()->Load();
    MapHouseRes::GetInstance()->Load();
    for (const VersionCase& version : kVersionCases)
    {
        SCOPED_TRACE(version.file);
        // Plain layers are filled from rand() before their grid is read, so the fixed seed makes a
        // tile that was wrongly left unread give the same failure on each run.
        std::srand(1);
        TileMap map;
        ASSERT_TRUE(LoadMapFile(std::string("Res/MapSet/Versions/") + version.file + ".qvm", &map));
        std::string layers = kLayers;
        // This is the third layer announced by "grids 3" in the V105 head; the other versions have
        // just the two in kLayers.
        if (std::strcmp(version.file, "V105") == 0)
            layers += " | Water plain0 water 14 6600/6600/0000";
        EXPECT_EQ(version.file + std::string(version.head) + layers + kContent + version.tail, Summary(map));
    }
}

// Covers fields that Summary leaves out, such as thresholds, scales, facing and templates, using
// the newest version in the table above.
TEST(MapFile, AnEventKeepsEveryFieldOfItsRecord)
{
    MapFixtureTree tree;
    TileMap map;
    ASSERT_TRUE(LoadMapFile("Res/MapSet/Versions/V108.qvm", &map));
    // The size checks are fatal because the lines below index element 0.
    ASSERT_EQ(1u, map.m_eventDefinitions.size());
    ASSERT_EQ(1u, map.m_eventDefinitions[0]->m_events.size());
    const MapEventDef& event = map.m_eventDefinitions[0]->m_events[0];
    EXPECT_TRUE(event.m_conditionEnabled);
    EXPECT_TRUE(event.m_slotEnabled[0]);
    EXPECT_FALSE(event.m_slotEnabled[1]);
    EXPECT_EQ(2, event.m_threshold[0]);
    EXPECT_FLOAT_EQ(0.8f, event.m_npcScale);
    EXPECT_FALSE(event.m_walkOn);
    const MapPlacedObject& tree01 = *map.m_placedObjects[0];
    EXPECT_FLOAT_EQ(1.5f, tree01.m_object.m_scale);
    EXPECT_FLOAT_EQ(1.0f, tree01.m_object.m_facing[2]);
    // The tree stands on cell 3,1 and a cell is 5 units wide: x is 3 * 5 = 15, and z is -5 because
    // rows run toward negative z.
    EXPECT_FLOAT_EQ(15.0f, tree01.m_object.m_position[0]);
    EXPECT_FLOAT_EQ(-5.0f, tree01.m_object.m_position[2]);
    ASSERT_EQ(2u, map.m_templates.size());
    EXPECT_EQ("Rock", map.m_templates[1].m_objectId);
    EXPECT_EQ(1, map.m_templates[1].m_flagA);
}

// All four objects stay in the list at their own cells; the three without a model show as "-"
// instead of being dropped or failing the load.
TEST(MapFile, APlacedObjectWhoseModelCannotBeFoundStaysWithoutOne)
{
    MapFixtureTree tree;
    MapObjRes::GetInstance()->Load();
    TileMap map;
    ASSERT_TRUE(LoadMapFile("Res/MapSet/Objects.qvm", &map));
    EXPECT_EQ("Objects v108 town | start 0,0 grids 1 | placed Tree.dat@1,1 -@2,2 -@3,3 -@4,4 | spots | blocked props "
              "reserved",
              Summary(map));
}

TEST(MapFile, PlainLayersAreFilledWithRandomPiecesUntilTheirGridIsRead)
{
    std::srand(5);
    const int first = std::rand() % 3 + 1;
    const int second = std::rand() % 3 + 1;
    // Seeding again replays the two numbers drawn above. This holds only while building TestMap
    // takes nothing from rand() before the layer is added.
    std::srand(5);
    TestMap test(2, 1);
    // The layer is asked for as an auto-tile layer, but with these three model names it comes out
    // plain, and so gets a random piece from 1 to 3 in each tile, left to right.
    test.map.AddLayerInfo("Ground", true, false, 0, 3.0f, true, { "A.dat", "B.dat", "C.dat" });
    EXPECT_FALSE(test.map.GetLayerInfo(0)->m_autoTile);
    EXPECT_EQ(0, test.map.GetLayerInfo(0)->m_direction);
    EXPECT_EQ(first, test.map.GetLayer(0)->Get(0, 0));
    EXPECT_EQ(second, test.map.GetLayer(0)->Get(1, 0));
    // A layer without model names keeps its zeros; each layer past the first gets a grid.
    test.map.AddLayerInfo("Empty", false, false, 0, 0.0f, true, {});
    EXPECT_EQ(2, test.map.GetLayerCount());
    EXPECT_EQ(0, test.map.GetLayer(1)->Get(0, 0));
}

// A side must be 1-256, and a refused size adds no grid. After a 3 x 2 and then a 5 x 1 grid the
// visibility grid reads 5 x 1, the size of the newest grid and not the larger of each side.
TEST(MapFile, AGridAddedLaterTakesTheSizeAndGrowsTheVisibilityGridHidden)
{
    TileMap map;
    EXPECT_FALSE(map.AddLayerGrid(257, 4));
    EXPECT_FALSE(map.AddLayerGrid(4, 0));
    EXPECT_EQ(0, map.GetLayerCount());
    ASSERT_TRUE(map.AddLayerGrid(3, 2));
    ASSERT_TRUE(map.AddLayerGrid(5, 1));
    int width = 0, height = 0;
    map.GetGridSize(1, &width, &height);
    EXPECT_EQ(5, width);
    EXPECT_EQ(1, height);
    map.GetVisibleGridSize(&width, &height);
    EXPECT_EQ(5, width);
    EXPECT_EQ(1, height);
    EXPECT_FALSE(map.IsTileVisible(0, 0));
    EXPECT_EQ(1, map.GetLayer(1)->m_layerIndex);
}

struct DamagedCase
{
    const char* file;
    // Searched for as a part of the trace message, so the wording around it may change but this
    // phrase may not.
    const char* reason;
};

const DamagedCase kDamagedCases[] = {
    { "WideMap", "a map size outside 1-256 tiles a side" },
    { "EmptyMap", "a map size outside 1-256 tiles a side" },
    { "GridUnlike", "a grid unlike the map's size" },
    { "GridHuge", "a grid size outside 1-256 tiles a side" },
    { "LayersNegative", "a count below 0" },
    { "TemplatesHuge", "a count larger than the rest of the file could hold" },
    { "PlacementsHuge", "a count larger than the rest of the file could hold" },
    { "SpotsNegative", "a count below 0" },
    { "BlockedHuge", "a count larger than the rest of the file could hold" },
    { "ReservedHuge", "a count larger than the rest of the file could hold" },
    { "CutAfterHeader", "the file ends early" },
    { "CutAfterLayers", "the file ends early" },
    { "CutAfterSpots", "the file ends early" },
    { "CutAfterProps", "the file ends early" },
    { "FutureVersion", "a version this client does not read" },
};

// Each case needs the trace to name both the file and the reason, and the map to hold no layer
// infos, objects, templates, spots or cells afterwards.
TEST(MapFile, ADamagedFileIsRefusedTracedAndLeavesNothingHalfRead)
{
    MapFixtureTree tree;
    MapObjRes::GetInstance()->Load();
    for (const DamagedCase& damaged : kDamagedCases)
    {
        SCOPED_TRACE(damaged.file);
        const std::string path = std::string("Res/MapSet/Damaged/") + damaged.file + ".qvm";
        TileMap map;
        // Puts a known message in the trace first, so the path and reason found below must come
        // from this load.
        KepTraceA("before\n");
        EXPECT_FALSE(LoadMapFile(path, &map));
        EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), path.c_str())) << KepGetTraceMsgA();
        EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), damaged.reason)) << KepGetTraceMsgA();
        EXPECT_EQ(0, map.GetLayerInfoCount());
        // One grid may remain, because ReadBody needs a grid on the map before it can start.
        EXPECT_LE(map.GetLayerCount(), 1);
        EXPECT_TRUE(map.m_placedObjects.empty());
        EXPECT_TRUE(map.m_templates.empty());
        EXPECT_TRUE(map.m_eventDefinitions.empty());
        EXPECT_TRUE(map.m_blockedCells.empty() && map.m_propPositions.empty() && map.m_reservedCells.empty());
    }
}

// The same file loads through LoadMapFile; here ReadBody is called directly on a fresh map, which
// shows that adding the first grid is the caller's job.
TEST(MapFile, ABodyReadOntoAMapWithoutAGridIsRefused)
{
    MapFixtureTree tree;
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromFile("Res/MapSet/Versions/V108.qvm"));
    ASSERT_NE(nullptr, stream);
    TileMap map;
    EXPECT_FALSE(map.ReadBody(stream.get(), "Res/MapSet/Versions/V108.qvm"));
    EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), "no grid")) << KepGetTraceMsgA();
}

// The template's summary starts with a space because the map name is empty. Unequal grids leave no
// grid at all behind, and a file that does not exist is a plain false.
TEST(MapFile, ATemplateTakesTheSizeOfItsGridsAndRefusesUnequalOnes)
{
    MapFixtureTree tree;
    TileMap room;
    ASSERT_TRUE(room.LoadTemplate("Res/MapSet/Templates/Room.qvm"));
    EXPECT_EQ(" v108 town | start 1,1 grids 2 | Floor plain0 1 111/111 | Wall auto1 15 667/667 | placed | spots | "
              "blocked 1,3 props reserved",
              Summary(room));
    TileMap uneven;
    EXPECT_FALSE(uneven.LoadTemplate("Res/MapSet/Templates/Uneven.qvm"));
    EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), "layers of unequal size")) << KepGetTraceMsgA();
    EXPECT_EQ(0, uneven.GetLayerCount());
    TileMap missing;
    EXPECT_FALSE(missing.LoadTemplate("Res/MapSet/Templates/Missing.qvm"));
}

struct ProjectCase
{
    const char* file;
    bool read;
    // Joined by single spaces. Where read is false this text is not compared: the list must then
    // be empty.
    const char* paths;
};

// A negative count reads as an empty list and succeeds, unlike the counts in a map file, where it
// is refused.
const ProjectCase kProjectCases[] = {
    { "Two", true, "Res/MapSet/Versions/V107 Res/MapSet/Versions/V108" },
    { "Empty", true, "" },
    { "Negative", true, "" },
    { "Huge", false, "kept" },
    { "Short", false, "kept" },
};

TEST(MapProject, ReadsItsPathsInOrderOrRefusesADamagedList)
{
    MapFixtureTree tree;
    for (const ProjectCase& project : kProjectCases)
    {
        SCOPED_TRACE(project.file);
        const std::string path = std::string("Res/MapSet/Projects/") + project.file + ".prj";
        std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromFile(path.c_str()));
        ASSERT_NE(nullptr, stream);
        std::vector<std::string> paths;
        EXPECT_EQ(project.read, MapMgr::ReadProjectList(stream.get(), path.c_str(), &paths));
        std::string text;
        for (const std::string& map : paths)
            text += (text.empty() ? "" : " ") + map;
        EXPECT_EQ(project.read ? project.paths : "", text);
        if (!project.read)
        {
            EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), path.c_str())) << KepGetTraceMsgA();
        }
    }
}

}
