/*
 * Checks how TileMap decides where something may stand, through two separate judges:
 * IsCellWalkable, and the path grid that exists only after RebuildPathFinder. The later tests
 * cover the searches for a free cell, for the nearest free cell and for a step toward a target.
 * Blocking is set up by placing pieces on an auto-tile layer or by writing m_blockedCells
 * directly. Positions are cells, two to a tile side with the border cells shared by neighbours, so
 * a map 4 tiles wide has columns 0 to 8.
 */
#include "client/MapMgr/floor/TileMap.h"

#include "tests/MapMgr/MapFixtures.h"
#include "tests/support/match/MatchEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Given in tiles, unlike the cells of a case. Tile 3,4 covers cells 6-8 by 8-10, so its interior
// cell is 7,9, the one the first cases ask about.
struct Tile
{
    int col, row, value;
};

struct WalkCase
{
    const char* what;
    int width, height;
    // The one auto-tile layer: its height, water flag and tiles.
    float layerHeight;
    bool water;
    std::vector<Tile> tiles;
    std::vector<MapCell> blocked;
    int col, row;
    bool walkable;
    // The opposite sense of walkable: a cell that is free for both judges reads true, false.
    bool pathBlocked;
};

// The walk test judges a border cell by the tile to its left or above and lets raised interiors
// block; the path grid takes the right tile for columns, either tile for rows, and every layer
// with a height.
const WalkCase kWalkCases[] = {
    { "a raised interior blocks walking but not the path grid",
      8,
      8,
      2.0f,
      false,
      { { 3, 4, 6 } },
      {},
      7,
      9,
      false,
      false },
    { "an interior a little raised is flat and blocks nothing",
      8,
      8,
      0.5f,
      false,
      { { 3, 4, 6 } },
      {},
      7,
      9,
      true,
      false },
    { "a sunken interior without water blocks nothing", 8, 8, -2.0f, false, { { 3, 4, 6 } }, {}, 7, 9, true, false },
    { "a sunken water interior blocks both", 8, 8, -2.0f, true, { { 3, 4, 6 } }, {}, 7, 9, false, true },
    { "a water interior a little raised blocks only the path grid",
      8,
      8,
      0.5f,
      true,
      { { 3, 4, 6 } },
      {},
      7,
      9,
      true,
      true },
    { "piece 1 blocks its right sub-cell in the walk test only",
      4,
      4,
      2.0f,
      false,
      { { 0, 0, 1 } },
      {},
      2,
      1,
      false,
      false },
    { "piece 1 blocks its bottom sub-cell in both", 4, 4, 2.0f, false, { { 0, 0, 1 } }, {}, 1, 2, false, true },
    { "piece 1 blocks its corner sub-cell in the walk test only",
      4,
      4,
      2.0f,
      false,
      { { 0, 0, 1 } },
      {},
      2,
      2,
      false,
      false },
    { "on a map one tile wide the right sub-cells join the path grid",
      1,
      4,
      2.0f,
      false,
      { { 0, 0, 1 } },
      {},
      2,
      1,
      false,
      true },
    { "piece 1 leaves its top-left sub-cell free", 4, 4, 2.0f, false, { { 0, 0, 1 } }, {}, 0, 0, true, false },
    { "a shared row is the upper tile's to walk but either tile's to path",
      4,
      4,
      2.0f,
      false,
      { { 1, 2, 10 } },
      {},
      3,
      4,
      true,
      true },
    { "a shared column is the left tile's to walk", 4, 4, 2.0f, false, { { 0, 1, 5 } }, {}, 2, 3, false, false },
    { "a shared column is the right tile's to path", 4, 4, 2.0f, false, { { 1, 1, 7 } }, {}, 2, 3, true, true },
    { "a value above 15 blocks nothing", 4, 4, 2.0f, true, { { 1, 1, 16 } }, {}, 3, 3, true, false },
    { "a negative value blocks nothing", 4, 4, 2.0f, true, { { 1, 1, -3 } }, {}, 3, 3, true, false },
    { "a flat layer never blocks", 4, 4, 0.0f, true, { { 1, 1, 15 } }, {}, 3, 3, true, false },
    { "the far corner cell is on the map", 4, 3, 2.0f, false, {}, {}, 8, 6, true, false },
    { "a cell one past the far column is off the map", 4, 3, 2.0f, false, {}, {}, 9, 0, false, false },
    { "a negative cell is off the map", 4, 3, 2.0f, false, {}, {}, -1, 0, false, false },
    { "a listed cell is blocked", 4, 4, 2.0f, false, {}, { { 5, 6 } }, 5, 6, false, true },
    { "an entry with column -1 matches no cell", 4, 4, 2.0f, false, {}, { { -1, 5 } }, 0, 5, true, false },
};

// Cell 2,3 shows how the judges part: column 2 is the right border of tile 0,1 and the left border
// of tile 1,1. The walk test looks at tile 0,1, so piece 5 there blocks it, while the path grid
// looks at tile 1,1 and ignores that piece.
TEST(TileMapWalk, WalkTestAndPathGridJudgeEachCellByTheirOwnRules)
{
    for (const WalkCase& walk : kWalkCases)
    {
        SCOPED_TRACE(walk.what);
        TestMap test(walk.width, walk.height);
        const int layer = test.AddPieceLayer(walk.layerHeight, walk.water);
        for (const Tile& tile : walk.tiles)
            test.map.GetLayer(layer)->Set(tile.col, tile.row, tile.value);
        test.map.m_blockedCells = walk.blocked;
        EXPECT_EQ(walk.walkable, test.map.IsCellWalkable(walk.col, walk.row));
        // Comes after the tiles and the blocked list are in place, as the path grid is built from
        // both. The walk test above already has to answer without a path grid.
        test.map.RebuildPathFinder();
        EXPECT_EQ(walk.pathBlocked, test.map.GetPathFinder()->IsBlocked(walk.col, walk.row));
    }
}

// The height of 5 is dropped to 0 for a plain layer. Its single model makes the random fill put
// piece 1 in every tile, so the cells are free because of the layer's kind and not because it is
// empty.
TEST(TileMapWalk, APlainLayerBlocksNothingWhateverItsHeight)
{
    TestMap test(4, 4);
    test.map.AddLayerInfo("Hedge", false, true, 0, 5.0f, true, { "Hedge.dat" });
    EXPECT_EQ(0.0f, test.map.GetLayerInfo(0)->m_height);
    test.map.RebuildPathFinder();
    for (int cell = 0; cell <= 8; ++cell)
    {
        EXPECT_TRUE(test.map.IsCellWalkable(cell, cell));
        EXPECT_FALSE(test.map.GetPathFinder()->IsBlocked(cell, cell));
    }
}

// Two cells a tile plus one for the far border: 24 * 2 + 1 = 49 and 20 * 2 + 1 = 41. Until the
// first rebuild GetPathFinder returns null, so callers have to rebuild before using it.
TEST(TileMapWalk, ThePathGridHasACellForEveryTileCorner)
{
    TestMap test(24, 20);
    EXPECT_EQ(nullptr, test.map.GetPathFinder());
    test.map.RebuildPathFinder();
    ASSERT_NE(nullptr, test.map.GetPathFinder());
    EXPECT_EQ(49, test.map.GetPathFinder()->GetWidth());
    EXPECT_EQ(41, test.map.GetPathFinder()->GetHeight());
}

TEST(TileMapWalk, AFreeCellIsWalkableAndHoldsNoOtherBlockingObject)
{
    // Objects are made only with their models.
    RecordingMatchEngine engine;
    TestMap test(4, 4);
    test.map.m_blockedCells = { { 6, 6 } };
    // The third argument says whether the object blocks: Rock does and Flower does not. The asking
    // object blocks as well, so its own cell is free only because it is left out of the check.
    MapObject* asking = test.map.CreateObject(2, "Me.dat", true);
    asking->SetCell(1, 1);
    test.map.CreateObject(2, "Rock.dat", true)->SetCell(2, 2);
    test.map.CreateObject(2, "Flower.dat", false)->SetCell(3, 3);
    struct Case
    {
        const char* what;
        int col, row;
        bool free;
    } const cases[] = {
        { "an empty cell", 4, 4, true },
        { "the asking object's own cell", 1, 1, true },
        { "a blocking object's cell", 2, 2, false },
        { "a cell under an object that does not block", 3, 3, true },
        { "a listed cell", 6, 6, false },
        { "a cell off the map", 9, 0, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The outputs are written only when the cell is free; -7 must survive a refusal.
        int col = -7, row = -7;
        EXPECT_EQ(c.free, test.map.IsCellFreeFor(asking, c.col, c.row, &col, &row));
        EXPECT_EQ(c.free ? c.col : -7, col);
        EXPECT_EQ(c.free ? c.row : -7, row);
    }
    // No characters stand on the map, so entering asks the walk test alone.
    EXPECT_TRUE(test.map.CanCharacterEnterCell(nullptr, 2, 2));
    EXPECT_FALSE(test.map.CanCharacterEnterCell(nullptr, 6, 6));
}

// Cells blocked by the map's list, so each case shows which direction wins.
struct NearestCase
{
    const char* what;
    std::vector<MapCell> blocked;
    int col, row;
    int expectCol, expectRow;
};

// Directions are tried in the order south, south-west, west, north-west, north, south-east, east,
// north-east, where south is row + 1. In the last case the 1 x 1 map has cells 0 to 2, and 2,1 and
// 1,2 are free, but neither lies in one of the eight directions from 0,0, so the search ends where
// it began.
const NearestCase kNearestCases[] = {
    { "south comes first even when north is free too", {}, 5, 5, 5, 6 },
    { "then south-west", { { 5, 6 } }, 5, 5, 4, 6 },
    { "then west, north-west and north", { { 5, 6 }, { 4, 6 }, { 4, 5 }, { 4, 4 } }, 5, 5, 5, 4 },
    { "then south-east, east and north-east",
      { { 5, 6 }, { 4, 6 }, { 4, 5 }, { 4, 4 }, { 5, 4 }, { 6, 6 } },
      5,
      5,
      6,
      5 },
    { "a ring further out when the first is blocked",
      { { 5, 6 }, { 4, 6 }, { 4, 5 }, { 4, 4 }, { 5, 4 }, { 6, 6 }, { 6, 5 }, { 6, 4 } },
      5,
      5,
      5,
      7 },
    { "the cell itself when nothing in the eight directions is free",
      { { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 2 }, { 2, 0 }, { 2, 2 } },
      0,
      0,
      0,
      0 },
};

// The starting cell is only the last resort: in the first case 5,5 is free, yet the answer is 5,6.
TEST(TileMapWalk, TheNearestFreeCellIsSoughtRingByRingInTheEightDirections)
{
    for (const NearestCase& nearest : kNearestCases)
    {
        SCOPED_TRACE(nearest.what);
        // A start in column or row 0 picks a side of one tile, so the list can block every cell
        // the search would reach; the other cases get 8 tiles a side, with cells 0 to 16.
        TestMap test(nearest.col == 0 ? 1 : 8, nearest.row == 0 ? 1 : 8);
        test.map.m_blockedCells = nearest.blocked;
        int col = -1, row = -1;
        test.map.FindNearestFreeCell(nearest.col, nearest.row, &col, &row);
        EXPECT_EQ(nearest.expectCol, col);
        EXPECT_EQ(nearest.expectRow, row);
    }
}

struct StepCase
{
    const char* what;
    std::vector<MapCell> blocked;
    int col, row, targetCol, targetRow;
    // Skips the test of the starting cell itself, so a step is sought even where that cell is
    // walkable.
    bool force;
    bool found;
    // On failure the starting cell is still written to the outputs, so callers have to look at the
    // return value.
    int expectCol, expectRow;
};

// Toward 20,20 from a blocked 10,10 the tries are 11,11, then 12,12, then 13,12, 12,13 and 13,13.
// Along a row or column there are only two, so with 11,10 and 12,10 blocked the step fails.
const StepCase kStepCases[] = {
    { "a walkable cell is its own answer", { { 11, 10 } }, 10, 10, 20, 10, false, true, 10, 10 },
    { "forced, a blocked first step is jumped", { { 11, 10 } }, 10, 10, 20, 10, true, true, 12, 10 },
    { "forced toward its own cell", {}, 10, 10, 10, 10, true, true, 10, 10 },
    { "a blocked cell steps toward the target", { { 10, 10 } }, 10, 10, 10, 0, false, true, 10, 9 },
    { "diagonally, three across and two down after the second step",
      { { 10, 10 }, { 11, 11 }, { 12, 12 } },
      10,
      10,
      20,
      20,
      false,
      true,
      13,
      12 },
    { "diagonally, then two across and three down",
      { { 10, 10 }, { 11, 11 }, { 12, 12 }, { 13, 12 } },
      10,
      10,
      20,
      20,
      false,
      true,
      12,
      13 },
    { "diagonally, then three and three",
      { { 10, 10 }, { 11, 11 }, { 12, 12 }, { 13, 12 }, { 12, 13 } },
      10,
      10,
      20,
      20,
      false,
      true,
      13,
      13 },
    { "straight on there is no third try",
      { { 10, 10 }, { 11, 10 }, { 12, 10 } },
      10,
      10,
      20,
      10,
      false,
      false,
      10,
      10 },
};

TEST(TileMapWalk, AStepTowardATargetTriesOneTwoOrThreeCellsAhead)
{
    for (const StepCase& step : kStepCases)
    {
        SCOPED_TRACE(step.what);
        // Sixteen tiles give cells 0 to 32, so starts, steps and targets all lie on the map and
        // only the blocked list can refuse a cell.
        TestMap test(16, 16);
        test.map.m_blockedCells = step.blocked;
        int col = -1, row = -1;
        EXPECT_EQ(step.found,
                  test.map.StepToward(step.col, step.row, step.targetCol, step.targetRow, &col, &row, step.force));
        EXPECT_EQ(step.expectCol, col);
        EXPECT_EQ(step.expectRow, row);
    }
}

}
