/*
 * Runs TileMap on a recording engine and checks which models it loads, which tiles it draws in
 * what order, and which tile a ray picks. The drawing tests use DrawnMap: they add layers, edit
 * tiles through GetLayer, activate the map and call Draw, which turns the engine's call log and
 * the recorded world matrices into strings like "Ground1@0,0". Models are held only while the map
 * is active, so SetActive(true) has to come before a draw that should show anything. The picking
 * tests need no models and use a plain TestMap.
 */
#include "client/MapMgr/floor/TileMap.h"
#include "tests/MapMgr/MapFixtures.h"
#include "tests/support/match/MatchEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A map of width x height tiles on the recording engine, its layers added by the test with one
// model per value named "<layer><value>.dat".
struct DrawnMap
{
    // Adds one grid without a layer info. The first layer added takes this grid and later layers
    // bring their own, so the two counts match once a layer exists.
    DrawnMap(int width, int height)
    {
        map.Setup(&engine, 0);
        map.SetName("Drawn");
        map.AddLayerGrid(width, height);
    }

    // Numbering starts at 1 because tile value 1 draws the first model and 0 is an empty tile:
    // "Ground" with 2 gives Ground1.dat and Ground2.dat.
    static std::vector<std::string> Models(const std::string& layer, int count)
    {
        std::vector<std::string> names;
        for (int value = 1; value <= count; ++value)
            names.push_back(layer + std::to_string(value) + ".dat");
        return names;
    }

    // A plain layer, filled with `value` everywhere (0 empties it).
    int AddFlat(const std::string& name, int models, int value)
    {
        map.AddLayerInfo(name.c_str(), false, false, 0, 0.0f, true, Models(name, models));
        // Adding a plain layer with models fills it with random pieces, so the fill has to come
        // after it to make the draws predictable.
        return Fill(value);
    }

    // An auto-tile layer of the given height, empty.
    int AddPieces(const std::string& name, float height, bool water = false)
    {
        // Fifteen models, one for each piece value from 1 to 15.
        map.AddLayerInfo(name.c_str(), true, water, 0, height, true, Models(name, 15));
        return Fill(0);
    }

    // Works on the layer added last and returns its index, which tests keep for GetLayer. It
    // relies on infos and grids sharing the same index.
    int Fill(int value)
    {
        const int layer = map.GetLayerInfoCount() - 1;
        TileLayer* grid = map.GetLayer(layer);
        for (int row = 0; row < grid->GetHeight(); ++row)
        {
            for (int col = 0; col < grid->GetWidth(); ++col)
                grid->Set(col, row, value);
        }
        return layer;
    }

    // The draws of one pass as "<model>@<col>,<row>" with the render states between them.
    std::vector<std::string> Draw(int pass)
    {
        // Log and matrices are cleared together, so the first matrix of each model belongs to its
        // first draw in this pass.
        engine.log.clear();
        for (auto& object : engine.objects)
            object->worldsSet.clear();
        map.Render(pass);
        std::vector<std::string> calls;
        for (const std::string& call : engine.log)
        {
            if (call.rfind("SetRenderState", 0) == 0)
            {
                calls.push_back(call);
                continue;
            }
            // This also finds ".RenderTranslucent", which gets the " t" mark below. Other calls on
            // a model, such as setting its texture clamp, are passed over.
            const size_t dot = call.rfind(".Render");
            if (dot == std::string::npos)
                continue;
            const std::string file = call.substr(0, dot);
            // Drops the four characters of ".dat".
            const std::string name = file.substr(0, file.size() - 4);
            RecordingKepObject* object = Find(file);
            // The log holds no positions, so the n-th draw of a model is paired with the n-th
            // world matrix set on it. The pairing needs one matrix per draw; a matrix set without
            // a draw would shift the tiles reported after it.
            const D3DXMATRIX& world = object->worldsSet[m_seen[name]++];
            // Undoes the placing of a tile at its centre, 10 units a tile: x 25 gives (25 - 5) /
            // 10 = column 2, and z -45 gives (45 - 5) / 10 = row 4.
            const int col = static_cast<int>((world._41 - 5.0f) / 10.0f);
            const int row = static_cast<int>((-world._43 - 5.0f) / 10.0f);
            calls.push_back(name + "@" + std::to_string(col) + "," + std::to_string(row) +
                            (call.substr(dot) == ".RenderTranslucent" ? " t" : ""));
        }
        m_seen.clear();
        return calls;
    }

    // Skips released objects, as the engine keeps them in its list under the same name. The engine
    // still owns the object returned.
    RecordingKepObject* Find(const std::string& file)
    {
        for (auto& object : engine.objects)
        {
            if (object->name == file && !object->released)
                return object.get();
        }
        return nullptr;
    }

    // Declared before the map so that it is destroyed after it; the map holds models made by this
    // engine.
    RecordingMatchEngine engine;
    TileMap map;

private:
    std::map<std::string, size_t> m_seen;
};

// Spelled as the engine logs them. In Direct3D, state 14 is D3DRS_ZWRITEENABLE and 23 is
// D3DRS_ZFUNC, where 8 always passes and 4 passes on less or equal.
const std::string kDepthWriteOff = "SetRenderState 14 0";
const std::string kDepthWriteOn = "SetRenderState 14 1";
const std::string kDepthAlways = "SetRenderState 23 8";
const std::string kDepthLessEqual = "SetRenderState 23 4";

}

TEST(TileMapActivity, OnlyAnActiveMapHoldsItsModelsAndOnlyDryLayersClampTheirTextures)
{
    DrawnMap drawn(2, 1);
    drawn.AddFlat("Ground", 2, 1);
    drawn.AddPieces("Pond", -3.0f, true);
    EXPECT_TRUE(drawn.engine.objects.empty());

    drawn.map.SetActive(true);
    // Two Ground models and fifteen Pond pieces. Only the Ground pair is clamped, since Pond is a
    // water layer.
    ASSERT_EQ(17u, drawn.engine.objects.size());
    EXPECT_EQ("Ground1.dat.SetTextureClamp 1", drawn.engine.log[0]);
    EXPECT_EQ("Ground2.dat.SetTextureClamp 1", drawn.engine.log[1]);
    EXPECT_EQ(2u, drawn.engine.log.size());
    // Again: no change, no work.
    drawn.map.SetActive(true);
    EXPECT_EQ(17u, drawn.engine.objects.size());

    drawn.map.SetActive(false);
    for (const auto& object : drawn.engine.objects)
        EXPECT_TRUE(object->released) << object->name;
    // An inactive map leaves out even the render state calls.
    EXPECT_TRUE(drawn.Draw(0).empty());
}

TEST(TileMapActivity, ALayerAddedToAnActiveMapLoadsAtOnceAndAMissingModelKeepsItsPlace)
{
    DrawnMap drawn(2, 1);
    // Has to be set before the layer is added, because the active map loads the models inside
    // AddFlat.
    drawn.engine.failingFiles.insert("Ground1.dat");
    drawn.map.SetActive(true);
    drawn.AddFlat("Ground", 2, 0);
    drawn.map.GetLayer(0)->Set(0, 0, 1);
    drawn.map.GetLayer(0)->Set(1, 0, 2);
    // Value 1's model did not load: its tile draws nothing, value 2 still draws model 2.
    EXPECT_EQ((std::vector<std::string>{ "Ground2@1,0" }), drawn.Draw(0));
}

// The expected order is row by row, left to right within a row.
TEST(TileMapDrawing, TheFirstDrawShowsEveryTileBeforeAnyCulling)
{
    DrawnMap drawn(2, 2);
    drawn.AddFlat("Ground", 1, 1);
    drawn.map.SetActive(true);
    EXPECT_EQ((std::vector<std::string>{ "Ground1@0,0", "Ground1@1,0", "Ground1@0,1", "Ground1@1,1" }), drawn.Draw(0));

    // From then on only the tiles marked visible draw.
    drawn.map.SetAllVisible(false);
    drawn.map.MarkTileVisible(1, 1);
    // Column 2 and column -1 lie outside the 2 x 2 grid, so these two marks must change nothing.
    drawn.map.MarkTileVisible(2, 0);
    drawn.map.MarkTileVisible(-1, 0);
    EXPECT_EQ((std::vector<std::string>{ "Ground1@1,1" }), drawn.Draw(0));
}

TEST(TileMapDrawing, TheTranslucentPassDrawsWithoutWritingDepth)
{
    DrawnMap drawn(1, 1);
    drawn.AddFlat("Ground", 1, 1);
    drawn.map.SetActive(true);
    EXPECT_EQ((std::vector<std::string>{ kDepthWriteOff, "Ground1@0,0 t", kDepthWriteOn }), drawn.Draw(1));
    EXPECT_EQ((std::vector<std::string>{ "Ground1@0,0" }), drawn.Draw(0));
}

// Column 0 has a raised hedge, column 1 the path value 6 and column 2 the path value 2, all over
// the same ground. Only column 2 draws its ground. The second flat layer comes after the raised
// one with the depth test always passing, so ground drawn earlier cannot hide it, and the test is
// put back afterwards.
TEST(TileMapDrawing, AFlatTileUnderARaisedOneIsNotDrawnAndTheSecondFlatLayerWinsOverTheFirst)
{
    DrawnMap drawn(3, 1);
    drawn.AddFlat("Ground", 1, 1);
    const int hedge = drawn.AddPieces("Hedge", 4.0f);
    const int path = drawn.AddFlat("Path", 6, 0);
    drawn.map.GetLayer(hedge)->Set(0, 0, 3);
    // Path value 6 hides the ground below it; any other path value lets the ground draw too.
    drawn.map.GetLayer(path)->Set(1, 0, 6);
    drawn.map.GetLayer(path)->Set(2, 0, 2);
    drawn.map.SetActive(true);

    EXPECT_EQ((std::vector<std::string>{ "Ground1@2,0", "Hedge3@0,0", kDepthAlways, "Path6@1,0", "Path2@2,0",
                                         kDepthLessEqual }),
              drawn.Draw(0));
    // The depth test is set only in the opaque pass.
    EXPECT_EQ((std::vector<std::string>{ kDepthWriteOff, "Ground1@2,0 t", "Hedge3@0,0 t", "Path6@1,0 t", "Path2@2,0 t",
                                         kDepthWriteOn }),
              drawn.Draw(1));

    // A raised tile also hides the second flat layer's tile.
    drawn.map.GetLayer(hedge)->Set(2, 0, 5);
    // Column 2 now has a raised tile too, so its ground and its path both drop out and no Ground1
    // draw is left.
    EXPECT_EQ((std::vector<std::string>{ "Hedge3@0,0", "Hedge5@2,0", kDepthAlways, "Path6@1,0", kDepthLessEqual }),
              drawn.Draw(0));
}

// With two models the drawable values are 1 and 2, so 3, -1 and 1000 draw nothing and must not
// index past the model list.
TEST(TileMapDrawing, ATileValuePastTheModelsOrAnInvisibleLayerDrawsNothing)
{
    DrawnMap drawn(4, 1);
    drawn.AddFlat("Ground", 2, 0);
    TileLayer* grid = drawn.map.GetLayer(0);
    grid->Set(0, 0, 2);
    grid->Set(1, 0, 3);
    grid->Set(2, 0, -1);
    grid->Set(3, 0, 1000);
    drawn.map.SetActive(true);
    EXPECT_EQ((std::vector<std::string>{ "Ground2@0,0" }), drawn.Draw(0));

    // One model name means the random fill can only give 1, so the layer does hold drawable tiles
    // and it is the visibility flag, the sixth argument, that keeps them out.
    drawn.map.AddLayerInfo("Hidden", false, false, 0, 0.0f, false, DrawnMap::Models("Hidden", 1));
    EXPECT_EQ((std::vector<std::string>{ "Ground2@0,0" }), drawn.Draw(0));
}

TEST(TileMapDrawing, AMapWhoseLayerCountsDifferDrawsNoTiles)
{
    DrawnMap drawn(2, 1);
    drawn.AddFlat("Ground", 1, 1);
    // Leaves two grids but one layer info.
    drawn.map.AddLayerGrid(2, 1);
    drawn.map.SetActive(true);
    EXPECT_TRUE(drawn.Draw(0).empty());
}

TEST(TileMapUpdate, EveryLoadedTileModelRunsItsTextureAnimation)
{
    DrawnMap drawn(1, 1);
    drawn.AddFlat("Water", 2, 1);
    drawn.map.Update(0.25f);
    EXPECT_TRUE(drawn.engine.log.empty());
    drawn.map.SetActive(true);
    // Removes the texture clamp calls made on activation. Afterwards both models are updated,
    // though the tile shows only the first.
    drawn.engine.log.clear();
    drawn.map.Update(0.25f);
    EXPECT_EQ((std::vector<std::string>{ "Water1.dat.Update 0.25", "Water2.dat.Update 0.25" }), drawn.engine.log);
}

// A tile is 10 units and a cell 5. The tile is rounded down but the cell goes to the nearest one:
// x 23 and z -47 give tile 2,4, and 4.6 and 9.4 round to cell 5,9.
TEST(TileMapPicking, ARayOnTheGroundPicksItsTileAndCell)
{
    struct Case
    {
        float x;
        float z;
        float down;
        bool hit;
        int tileCol;
        int tileRow;
        int cellCol;
        int cellRow;
    };
    // A 6 x 6 map: x 0..60, z 0..-60. The far edge gives one past the grid (callers treat it
    // as outside the map).
    const Case cases[] = {
        { 23.0f, -47.0f, 2.0f, true, 2, 4, 5, 9 },
        { 0.5f, -0.5f, 2.0f, true, 0, 0, 0, 0 },
        { 60.0f, -60.0f, 2.0f, true, 6, 6, 12, 12 },
        { 59.9f, -12.4f, 2.0f, true, 5, 1, 12, 2 },
        { 61.0f, -10.0f, 2.0f, false, 77, 88, -1, -1 },
        { -1.0f, -10.0f, 2.0f, false, 77, 88, -1, -1 },
        { 10.0f, 3.0f, 2.0f, false, 77, 88, -1, -1 },
        // Pointing away: the ray test reports the ground behind the origin, a pick does not take it.
        { 23.0f, -47.0f, -2.0f, false, 77, 88, -1, -1 },
    };
    TestMap test(6, 6);
    for (const Case& c : cases)
    {
        const D3DXVECTOR3 origin(c.x, 50.0f, c.z);
        SCOPED_TRACE(c.down > 0.0f ? "down" : "up");
        const D3DXVECTOR3 direction(0.0f, -c.down, 0.0f);
        // Odd starting values show that a miss leaves the caller's variables untouched, while the
        // cell remembered in the map is reset to -1,-1. The map is shared by the cases, so the
        // first miss also has to clear the hit before it.
        int tileCol = 77, tileRow = 88;
        EXPECT_EQ(c.hit, test.map.PickTile(&direction, &origin, &tileCol, &tileRow)) << c.x << "," << c.z;
        EXPECT_EQ(c.tileCol, tileCol) << c.x << "," << c.z;
        EXPECT_EQ(c.tileRow, tileRow) << c.x << "," << c.z;
        int cellCol = 0, cellRow = 0;
        test.map.GetPickedCell(&cellCol, &cellRow);
        EXPECT_EQ(c.cellCol, cellCol) << c.x << "," << c.z;
        EXPECT_EQ(c.cellRow, cellRow) << c.x << "," << c.z;
    }
}

TEST(TileMapPicking, ASlantedRayPicksWhereItMeetsTheGround)
{
    TestMap test(6, 6);
    // From (3, 10, -7) down toward (23, 0, -47).
    const D3DXVECTOR3 origin(3.0f, 10.0f, -7.0f);
    // Not of unit length: one full step along it ends at (23, 0, -47), which lies in tile 2,4.
    const D3DXVECTOR3 direction(20.0f, -10.0f, -40.0f);
    int tileCol = 0, tileRow = 0;
    ASSERT_TRUE(test.map.PickTile(&direction, &origin, &tileCol, &tileRow));
    EXPECT_EQ(2, tileCol);
    EXPECT_EQ(4, tileRow);
    int pickedCol = 0, pickedRow = 0;
    test.map.GetPickedTile(&pickedCol, &pickedRow);
    EXPECT_EQ(2, pickedCol);
    EXPECT_EQ(4, pickedRow);
}

// The floor number is -1 until a random floor is set. Two tiles of 10 units give 20 along x and
// -20 along z, as rows run toward negative z.
TEST(TileMapKinds, ARandomFloorIsNoTownAndCarriesItsFloorNumber)
{
    TestMap test(2, 2);
    EXPECT_TRUE(test.map.IsTown());
    EXPECT_EQ(-1, test.map.GetFloorNumber());
    test.map.SetRandomFloor(true, 3);
    EXPECT_FALSE(test.map.IsTown());
    EXPECT_TRUE(test.map.IsRandomFloor());
    EXPECT_EQ(3, test.map.GetFloorNumber());
    int x = 0, z = 0;
    test.map.GetWorldSize(&x, &z);
    EXPECT_EQ(20, x);
    EXPECT_EQ(-20, z);
}
