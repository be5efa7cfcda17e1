/*
 * Checks how furniture covers cells, how a set of pieces is edited and drawn, and how it affects
 * walking. A piece gets its footprint type and layer from an item and turns that footprint about
 * its own cell; the set then selects a piece, tests its moves and turns, and finally keeps or
 * undoes the edit. An edit has an order: Select saves the place, MoveSelected and RotateSelected
 * change the piece at once, and FinishEdit ends the selection unless an undo is refused. Pieces
 * are created on a recording engine, so drawing is checked through its log and stored vertices.
 */
#include "client/MapMgr/house/MapFurniture.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/house/MapFurnitureSet.h"
#include "client/MapMgr/house/MapHouseModel.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/platform/ScriptedDirect3D.h"
#include "tests/support/platform/ScriptedDirect3DDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using CellSet = std::set<std::pair<int, int>>;

// Gathers the covered cells in a set, so comparisons do not depend on the order in which the
// footprint lists them.
CellSet Covered(const MapFurniture& piece)
{
    CellSet cells;
    for (const FurnitureCell& cell : piece.GetCoveredCells())
        cells.insert({ cell.m_col, cell.m_row });
    return cells;
}

// Checks the size and cell count of each footprint type in all four rotations. An odd rotation
// swaps the sides: type 2, 3 x 1, spans 1 x 3 when turned once. The directions it reaches are left
// to the next test.
TEST(MapFurniture, FootprintsOfEveryTypeTurnAboutTheOwnCell)
{
    struct Case
    {
        int type;
        int columns;
        int rows;
        size_t cells;
    };
    // Type 8 has 14 cells in a 4 x 4 outline, two short of the full 16, so the cell count cannot
    // be derived from the sides. Types 15 and -1 lie outside the table and fall back to a single
    // cell.
    const Case cases[] = {
        { 0, 1, 1, 1 },   { 1, 2, 1, 2 },   { 2, 3, 1, 3 },   { 3, 2, 2, 4 },  { 4, 3, 2, 6 },   { 5, 3, 3, 9 },
        { 6, 4, 2, 8 },   { 7, 4, 3, 12 },  { 8, 4, 4, 14 },  { 9, 5, 3, 15 }, { 10, 5, 4, 20 }, { 11, 5, 5, 25 },
        { 12, 5, 6, 30 }, { 13, 6, 6, 36 }, { 14, 6, 7, 42 }, { 15, 1, 1, 1 }, { -1, 1, 1, 1 },
    };
    for (const Case& c : cases)
    {
        for (int rotation = 0; rotation < 4; ++rotation)
        {
            const std::vector<FurnitureCell> cells = MapFurniture::GetFootprint(c.type, rotation);
            EXPECT_EQ(c.cells, cells.size()) << "type " << c.type << " rotation " << rotation;
            // Starting the bounds at 0 is right because the own cell (0, 0) belongs to each
            // footprint, which the check on own confirms.
            int minX = 0, maxX = 0, minY = 0, maxY = 0;
            bool own = false;
            for (const FurnitureCell& cell : cells)
            {
                minX = std::min(minX, cell.m_col);
                maxX = std::max(maxX, cell.m_col);
                minY = std::min(minY, cell.m_row);
                maxY = std::max(maxY, cell.m_row);
                own = own || (cell.m_col == 0 && cell.m_row == 0);
            }
            EXPECT_TRUE(own) << "type " << c.type << " rotation " << rotation;
            // Rotations 1 and 3 swap the sides; 1 and 2 reach west or north, 2 and 3 the others.
            const bool swapped = rotation % 2 == 1;
            EXPECT_EQ(swapped ? c.rows : c.columns, maxX - minX + 1) << "type " << c.type << " rotation " << rotation;
            EXPECT_EQ(swapped ? c.columns : c.rows, maxY - minY + 1) << "type " << c.type << " rotation " << rotation;
        }
    }
}

// Rotation 1 runs from the own cell toward smaller rows and faces -x; rotation 3 runs toward
// larger rows and faces +x. The own cell (10, 10) stays covered in both, so a turn does not move
// the piece's position.
TEST(MapFurniture, AThreeCellPieceTurnedOnceReachesNorthAndThriceSouth)
{
    MapFurniture piece;
    piece.m_footprintType = 2;
    piece.SetCell(10, 10);
    piece.SetRotation(1);
    EXPECT_EQ((CellSet{ { 10, 10 }, { 10, 9 }, { 10, 8 } }), Covered(piece));
    EXPECT_FLOAT_EQ(-1.0f, piece.m_facing.x);
    piece.SetRotation(3);
    EXPECT_EQ((CellSet{ { 10, 10 }, { 10, 11 }, { 10, 12 } }), Covered(piece));
    EXPECT_FLOAT_EQ(1.0f, piece.m_facing.x);
    EXPECT_FALSE(piece.IsOutsideFootprint(10, 12));
    EXPECT_TRUE(piece.IsOutsideFootprint(10, 8));
    // The steps wrap round: false goes forward from 3 to 0, and true goes back from 0 to 3.
    piece.RotateStep(false);
    EXPECT_EQ(0, piece.GetRotation());
    EXPECT_FLOAT_EQ(1.0f, piece.m_facing.z);
    piece.RotateStep(true);
    EXPECT_EQ(3, piece.GetRotation());
}

// Furniture items of the sample decoration records' kinds: a 2 x 2 table, a carpet of 3 x 3,
// an outdoor bench and a part of the house shell.
ItemHouseDeco MakeItem(int inHouse, int kind, int layer, int colType, const char* path)
{
    // Fields not set here keep the item's defaults. colType becomes the piece's footprint type, so
    // the table's 3 means 2 x 2 cells and the carpet's 5 means 3 x 3.
    ItemHouseDeco item;
    item.m_inHouse = inHouse;
    item.m_kind = kind;
    item.m_layer = layer;
    item.m_colType = colType;
    item.m_path = path;
    return item;
}

// A 10 x 10 house map with its furniture set on the recording engine.
struct FurnitureRoom
{
    // Declared first, so the engine is built before the map, the house and the furniture and is
    // destroyed after them.
    MatchTestBed bed;
    TileMap map;
    MapHouseModel house;
    MapFurnitureSet furniture;
    ItemHouseDeco table = MakeItem(1, 2, MapFurniture::LayerStanding, 3, "Res/MapRes/Deco/Table.dat");
    ItemHouseDeco carpet = MakeItem(1, 2, MapFurniture::LayerCovering, 5, "Res/MapRes/Deco/Carpet.dat");
    ItemHouseDeco bench = MakeItem(0, 2, MapFurniture::LayerStanding, 1, "Res/MapRes/Deco/Bench.dat");

    FurnitureRoom() { map.AddLayerGrid(10, 10); }

    // Adds a piece and puts it on the cell without testing the placement, so tests can set up
    // overlaps that MoveSelected would mark invalid. The result is null when the set refuses the
    // item, and then no cell is set.
    MapFurniture* Place(const ItemHouseDeco& item, int col, int row, int keyA = 5, int keyB = -1, int keyC = 1)
    {
        MapFurniture* piece = furniture.Add(&map, true, &house, &item, keyA, keyB, keyC);
        if (piece != nullptr)
            piece->SetCell(col, row);
        return piece;
    }
};

// An item is accepted when its m_inHouse agrees with the kind of map it is added to: the bench is
// refused in the house, the table outside it. A refused item answers null and leaves no piece
// behind, so the count ends at 2 after four attempts.
TEST(MapFurnitureSet, ItemsMakeFurnitureOnlyWhereTheyBelong)
{
    FurnitureRoom room;
    EXPECT_EQ(nullptr, room.furniture.Add(&room.map, true, &room.house, &room.bench, 1, -1, 1))
        << "outdoor item in a house";
    EXPECT_EQ(nullptr, room.furniture.Add(&room.map, false, nullptr, &room.table, 1, -1, 1)) << "house item outside";
    EXPECT_NE(nullptr, room.furniture.Add(&room.map, false, nullptr, &room.bench, 1, -1, 1));
    MapFurniture* table = room.furniture.Add(&room.map, true, &room.house, &room.table, 7, 8, 0);
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(7, table->m_keyA);
    EXPECT_EQ(8, table->m_keyB);
    EXPECT_EQ(MapFurniture::LayerStanding, table->m_layer);
    EXPECT_EQ(3, table->m_footprintType);
    EXPECT_NE(nullptr, room.bed.engine.FindObject("Res/MapRes/Deco/Table.dat"));
    EXPECT_EQ(2, room.furniture.GetCount());
}

// An item of kind 1 changes the house model and does not become a piece. Null from Add therefore
// does not always mean that nothing happened: here the part variant has been set, and the count
// stays 0.
TEST(MapFurnitureSet, AShellPartSelectsTheHousesVariantAndMakesNoFurniture)
{
    FurnitureRoom room;
    ASSERT_TRUE(room.house.LoadModel("L01.dat"));
    ItemHouseDeco roof = MakeItem(1, 1, 0, 0, "");
    // Element, mesh and texture are passed on in this order, which gives the call "SetPartVariant
    // 2 1 3".
    roof.m_element = 2;
    roof.m_mesh = 1;
    roof.m_tex = 3;
    EXPECT_EQ(nullptr, room.furniture.Add(&room.map, true, &room.house, &roof, 1, -1, 1));
    EXPECT_EQ(std::vector<std::string>{ "L01.dat.SetPartVariant 2 1 3" },
              room.bed.engine.Calls("L01.dat.SetPartVariant"));
    EXPECT_EQ(0, room.furniture.GetCount());
}

// Which keys count depends on the stored piece. The first, with keys (-1, 40, 0), is found by key
// B alone; the second, with keys (9, -1, 1), needs both A and C to match.
TEST(MapFurnitureSet, RemovesTheFirstPieceByItsKeys)
{
    FurnitureRoom room;
    room.Place(room.table, 1, 1, -1, 40, 0);
    room.Place(room.table, 4, 4, 9, -1, 1);
    // Keys A and C equal those of the first piece, but B is 41 and not 40, so nothing is removed.
    room.furniture.Remove(-1, 41, 0);
    EXPECT_EQ(2, room.furniture.GetCount()) << "no piece has key B 41";
    // Key A fits the second piece, but C is 0 and not 1.
    room.furniture.Remove(9, 41, 0);
    EXPECT_EQ(2, room.furniture.GetCount()) << "an inventory piece matches keys A and C";
    room.furniture.Remove(9, -1, 1);
    EXPECT_EQ(1, room.furniture.GetCount());
    // A and C match no piece here; B 40 is enough to find the first one.
    room.furniture.Remove(3, 40, 7);
    EXPECT_EQ(0, room.furniture.GetCount()) << "a placed piece matches key B";
}

// A pick prefers the standing layer over the covering one, and within the layer the piece added
// last. Picking a cell with no furniture, or (-1, -1) for no cell, keeps the current selection.
TEST(MapFurnitureSet, TheLastStandingPieceOnTheCellIsSelectedBeforeAnyCovering)
{
    FurnitureRoom room;
    MapFurniture* carpet = room.Place(room.carpet, 2, 2);
    MapFurniture* firstTable = room.Place(room.table, 3, 3);
    MapFurniture* secondTable = room.Place(room.table, 3, 2);
    room.Place(room.carpet, 3, 3);
    // All four pieces cover (3, 3). The second table wins over the first as the later one, and
    // over the carpet added after it because that is a covering.
    room.furniture.SelectAtPickedCell(3, 3);
    EXPECT_EQ(secondTable, room.furniture.GetSelected());
    // True directly after the pick, before any move. Together with the move tests this shows that
    // IsMoved follows whether the present place is acceptable, not whether the piece has changed
    // its cell.
    EXPECT_TRUE(room.furniture.IsMoved());
    EXPECT_EQ(1, secondTable->m_selected);
    room.furniture.SelectAtPickedCell(2, 2);
    EXPECT_EQ(carpet, room.furniture.GetSelected()) << "only a covering on that cell";
    room.furniture.SelectAtPickedCell(9, 9);
    EXPECT_EQ(carpet, room.furniture.GetSelected()) << "nothing there: the selection stays";
    room.furniture.SelectAtPickedCell(-1, -1);
    EXPECT_EQ(carpet, room.furniture.GetSelected()) << "no picked cell: no search";
    room.furniture.Select(firstTable);
    EXPECT_EQ(firstTable, room.furniture.GetSelected());
    // A piece that does not belong to the set is ignored by Select, and the earlier selection
    // remains.
    MapFurniture stranger;
    room.furniture.Select(&stranger);
    EXPECT_EQ(firstTable, room.furniture.GetSelected());
}

// Pieces collide within their own layer, so tables and carpets may share cells. Blocked cells and
// event spots are tried with a table, and a reserved cell stops a table but not a carpet.
TEST(MapFurnitureSet, MovesAreTestedAgainstTheLayerBlockedAndReservedCellsAndEventSpots)
{
    struct Case
    {
        const char* what;
        bool table;
        int col;
        int row;
        bool valid;
    };
    // Cells reach east and south from the given one. A table at (16, 2) covers columns 16 to 17
    // and rows 2 to 3, and so touches the reserved (17, 3); a carpet at (4, 4) meets the other
    // carpet in just its last cell, (4, 4).
    const Case cases[] = {
        { "a table onto free floor", true, 12, 12, true },
        { "a table onto the carpet", true, 3, 3, true },
        { "a table overlapping the other table", true, 7, 6, false },
        { "a table onto a blocked cell", true, 14, 15, false },
        { "a table onto a reserved cell", true, 16, 2, false },
        { "a carpet onto a reserved cell", false, 16, 2, true },
        { "a carpet onto the other carpet", false, 4, 4, false },
        { "a carpet under the table", false, 7, 7, true },
        { "a table onto an event spot", true, 11, 1, false },
    };
    for (const Case& c : cases)
    {
        // A new room for each case, so a piece moved in one case cannot stand in the way in the
        // next.
        FurnitureRoom room;
        room.map.m_blockedCells.push_back(MapCell{ 15, 15 });
        room.map.m_reservedCells.push_back(MapCell{ 17, 3 });
        // The spot exists just as a definition and is not built into the map, so the placement
        // test has to read m_eventDefinitions. Clearing the definitions beforehand would make this
        // spot invisible to it.
        room.map.m_eventDefinitions.emplace_back(new MapEventSpotDef);
        room.map.m_eventDefinitions.back()->m_col = 12;
        room.map.m_eventDefinitions.back()->m_row = 2;
        room.Place(room.carpet, 2, 2);
        room.Place(room.table, 7, 7);
        MapFurniture* piece = room.Place(c.table ? room.table : room.carpet, 0, 0);
        room.furniture.Select(piece);
        // The move is carried out even when the place is invalid; just the flag records the
        // result. Callers have to look at it before they keep the piece.
        room.furniture.MoveSelected(room.map, c.col, c.row);
        EXPECT_EQ(c.valid, piece->m_placementValid != 0) << c.what;
        EXPECT_EQ(c.valid, room.furniture.IsMoved()) << c.what;
        int col = 0;
        int row = 0;
        piece->GetCell(&col, &row);
        EXPECT_EQ(c.col, col) << c.what << ": the piece stays where it was put";
    }
}

// Turning and moving apply different rules. A turn does not look at event spots, while a move
// does, even one to the cell where the piece already stands.
TEST(MapFurnitureSet, TurningOntoAnEventSpotIsAcceptedMovingThereIsNot)
{
    FurnitureRoom room;
    room.map.m_eventDefinitions.emplace_back(new MapEventSpotDef);
    room.map.m_eventDefinitions.back()->m_col = 5;
    room.map.m_eventDefinitions.back()->m_row = 4;
    // A 3 x 1 piece at (5, 5), turned back three steps, reaches north over (5, 4).
    ItemHouseDeco shelf = MakeItem(1, 2, MapFurniture::LayerStanding, 2, "Shelf.dat");
    MapFurniture* piece = room.Place(shelf, 5, 5);
    room.furniture.Select(piece);
    // RotateSelected steps backward, so three turns go from 0 through 3 and 2 to 1. The piece then
    // covers (5, 5), (5, 4) and (5, 3), with the event spot in the middle.
    for (int turn = 0; turn < 3; ++turn)
        room.furniture.RotateSelected(room.map, 5, 5);
    EXPECT_EQ(1, piece->GetRotation());
    EXPECT_FALSE(piece->IsOutsideFootprint(5, 4));
    EXPECT_EQ(1, piece->m_placementValid);
    room.furniture.RotateSelected(room.map, -1, -1);
    EXPECT_EQ(1, piece->GetRotation()) << "no picked cell: no turn";
    // The cell and rotation stay the same, but now the event spot under (5, 4) counts and the
    // place becomes invalid.
    room.furniture.MoveSelected(room.map, 5, 5);
    EXPECT_EQ(0, piece->m_placementValid);
}

// FinishEdit with false restores the cell and rotation saved by Select; with true it leaves the
// piece where it is. Both answer the piece and clear the selection, while a call with nothing
// selected answers null.
TEST(MapFurnitureSet, UndoReturnsThePieceToItsSavedPlaceAndCommitHandsItOver)
{
    FurnitureRoom room;
    MapFurniture* piece = room.Place(room.table, 2, 2);
    // Turned before Select, so that rotation 1 is part of the saved place. The later turn takes it
    // to 0, and the undo has to bring back 1.
    piece->SetRotation(1);
    room.furniture.Select(piece);
    room.furniture.MoveSelected(room.map, 8, 8);
    room.furniture.RotateSelected(room.map, 8, 8);
    EXPECT_EQ(piece, room.furniture.FinishEdit(room.map, false));
    int col = 0;
    int row = 0;
    piece->GetCell(&col, &row);
    EXPECT_EQ(2, col);
    EXPECT_EQ(2, row);
    EXPECT_EQ(1, piece->GetRotation());
    EXPECT_FALSE(room.furniture.HasSelected());
    EXPECT_EQ(0, piece->m_selected);

    room.furniture.Select(piece);
    room.furniture.MoveSelected(room.map, 9, 9);
    EXPECT_EQ(piece, room.furniture.FinishEdit(room.map, true));
    piece->GetCell(&col, &row);
    EXPECT_EQ(9, col);
    EXPECT_FALSE(room.furniture.HasSelected());
    EXPECT_EQ(nullptr, room.furniture.FinishEdit(room.map, true)) << "nothing selected";
}

// An undo is tested like a placement. The saved table covers (2, 2) to (3, 3) and the new one
// starts at (3, 3), so they share a cell. Null here means that the edit is still open: the piece
// stays at column 8 and remains selected.
TEST(MapFurnitureSet, UndoOntoAPlaceTakenMeanwhileIsRefusedAndKeepsTheSelection)
{
    FurnitureRoom room;
    MapFurniture* piece = room.Place(room.table, 2, 2);
    room.furniture.Select(piece);
    room.furniture.MoveSelected(room.map, 8, 8);
    // Another table put down on the saved place after the selection.
    room.Place(room.table, 3, 3);
    EXPECT_EQ(nullptr, room.furniture.FinishEdit(room.map, false));
    int col = 0;
    int row = 0;
    piece->GetCell(&col, &row);
    EXPECT_EQ(8, col);
    EXPECT_EQ(piece, room.furniture.GetSelected());
}

// The recording engine over a scripted Direct3D device, for the states a selected piece sets.
struct FurnitureDevice : FurnitureRoom
{
    ScriptedDirect3D direct3d;
    ScriptedDirect3DDevice& device = direct3d.Device();

    // Routes GetDevice to the scripted device, whose texture stage states can be read back. Those
    // settings do not show up in the engine's log.
    FurnitureDevice() { ON_CALL(bed.engine, GetDevice()).WillByDefault(testing::Return(&device)); }
};

// Compares the same piece drawn plain and drawn selected. The selected drawing sets its states
// before the world matrix and the model, and closes them with EndCustomState after it, so the next
// object is not drawn with them.
TEST(MapFurniture, ASelectedPieceIsDrawnByTheTextureFactorsAlphaThenTheStatesGoBack)
{
    FurnitureDevice test;
    MapFurniture* piece = test.Place(test.table, 2, 2);
    // Drops the calls made while the piece was being created, so the log holds just the drawing.
    test.bed.engine.log.clear();
    piece->Render();
    EXPECT_EQ(
        (std::vector<std::string>{ "Res/MapRes/Deco/Table.dat.SetWorldMatrix", "Res/MapRes/Deco/Table.dat.Render" }),
        test.bed.engine.log);
    test.bed.engine.log.clear();
    test.furniture.Select(piece);
    piece->Render();
    EXPECT_EQ((std::vector<std::string>{ "SetRenderState 27 1", "SetRenderState 60 1342177280",
                                         "Res/MapRes/Deco/Table.dat.SetWorldMatrix", "Res/MapRes/Deco/Table.dat.Render",
                                         "EndCustomState" }),
              test.bed.engine.log);
    EXPECT_EQ(static_cast<DWORD>(D3DTA_CURRENT), test.device.TextureStageState(0, D3DTSS_ALPHAARG1));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_BLENDFACTORALPHA), test.device.TextureStageState(0, D3DTSS_ALPHAOP));
    EXPECT_EQ(static_cast<DWORD>(D3DTA_TFACTOR), test.device.TextureStageState(0, D3DTSS_ALPHAARG2));
}

// A 2 x 2 table gives four separate draws, one per covered cell. Each square has the same vertices
// around the origin, and the world matrix places it on its cell.
TEST(MapFurniture, TheFootprintIsOneLiftedSquarePerCellInThePlacementsColour)
{
    FurnitureRoom room;
    MapFurniture* piece = room.Place(room.table, 4, 7);
    piece->m_placementValid = 1;
    piece->DrawFootprint();
    EXPECT_EQ(4u, room.bed.engine.Calls("DrawPrimitiveUP 5 2 36").size());
    EXPECT_EQ(4u, room.bed.engine.Calls("SetFVF 338").size());
    EXPECT_EQ(4u, room.bed.engine.Calls("SetTexture 0").size());
    ASSERT_EQ(4u, room.bed.engine.drawnVertices.size());
    // Must match the layout of the drawn vertices, since the recorded bytes are read through it:
    // nine fields of four bytes make the 36 in the expected draw call.
    struct Vertex
    {
        float x, y, z, nx, ny, nz;
        D3DCOLOR colour;
        float u, v;
    };
    // Every square is 5 across around its cell's point, which the world transform carries.
    const Vertex* first = reinterpret_cast<const Vertex*>(room.bed.engine.drawnVertices[0].data());
    EXPECT_FLOAT_EQ(5.0f, first[1].x - first[0].x);
    EXPECT_FLOAT_EQ(5.0f, first[0].z - first[2].z);
    EXPECT_FLOAT_EQ(0.0f, first[0].x + first[1].x);
    EXPECT_EQ(MapFurniture::kValidColour, first[0].colour);
    // The matrix is that of the last square. A cell is 5 units wide and rows grow toward -z, so
    // (5, 8) lies at x = 5 * 5 = 25 and z = -8 * 5 = -40, lifted by 0.25.
    EXPECT_FLOAT_EQ(25.0f, room.bed.engine.world._41) << "the last cell, (5, 8)";
    EXPECT_FLOAT_EQ(0.25f, room.bed.engine.world._42);
    EXPECT_FLOAT_EQ(-40.0f, room.bed.engine.world._43);
    // Emptied so that index 0 below is the first square of the second drawing and not one in the
    // valid colour.
    room.bed.engine.drawnVertices.clear();
    piece->m_placementValid = 0;
    piece->DrawFootprint();
    EXPECT_EQ(MapFurniture::kInvalidColour,
              reinterpret_cast<const Vertex*>(room.bed.engine.drawnVertices[0].data())[3].colour);
}

}

namespace
{

// Three queries have to agree on each cell: IsCellWalkable, IsCellFreeFor and the path finder's
// grid. A standing piece closes its whole footprint, a covering leaves its cells open.
TEST(MapFurnitureWalk, StandingFurnitureBlocksWalkingAndThePathGridOverItsFootprint)
{
    MatchTestBed bed;
    TileMap map;
    map.Setup(nullptr, 0);
    map.AddLayerGrid(4, 4);
    ItemHouseDeco table = MakeItem(0, 0, MapFurniture::LayerStanding, 3, "Table.dat");
    ItemHouseDeco rug = MakeItem(0, 0, MapFurniture::LayerCovering, 5, "Rug.dat");
    MapFurniture* standing = map.AddFurniture(&table, 1, -1, 1);
    ASSERT_NE(nullptr, standing);
    standing->SetCell(2, 2);
    MapFurniture* covering = map.AddFurniture(&rug, 2, -1, 1);
    ASSERT_NE(nullptr, covering);
    covering->SetCell(5, 5);
    // Comes after both SetCell calls, so the path finder's grid is built from the places where the
    // pieces finally stand.
    map.RebuildPathFinder();
    struct Case
    {
        int col;
        int row;
        bool walkable;
    };
    // The table closes (2, 2) to (3, 3), so (4, 3) and (1, 2) are the open cells right beside it.
    // The rug covers (5, 5) to (7, 7), and both of those corners stay walkable.
    const Case cases[] = { { 2, 2, false }, { 3, 3, false }, { 3, 2, false }, { 4, 3, true },
                           { 1, 2, true },  { 5, 5, true },  { 7, 7, true } };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.walkable, map.IsCellWalkable(c.col, c.row)) << c.col << "," << c.row;
        int outCol = -1;
        int outRow = -1;
        EXPECT_EQ(c.walkable, map.IsCellFreeFor(nullptr, c.col, c.row, &outCol, &outRow)) << c.col << "," << c.row;
        ASSERT_NE(nullptr, map.GetPathFinder());
        EXPECT_EQ(!c.walkable, map.GetPathFinder()->IsBlocked(c.col, c.row)) << c.col << "," << c.row;
    }
}

}
