/*
 * Decides which cells can be walked on and fills the path finder's grid from the same map data.
 * Cells are finer than tiles: each tile spans three by three sub-cells and shares its border cells
 * with its neighbours, so a map has twice its tiles plus one cells in each direction.
 * IsCellWalkable combines layers, blocked cells and standing furniture, and the occupancy checks
 * and cell searches build on it. The path grid is a separate copy with slightly different rules,
 * so map changes reach it only when it is filled again.
 */
#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/floor/TileMap.h"

#include "client/MapMgr/house/MapFurniture.h"

namespace
{

// Blocked sub-cells (bit s = 3 x subRow + subCol) of the auto-tile pieces 1-15; the interior
// piece 6 blocks nothing by itself.
const uint16_t kWalkTable[16] = {
    0x000,
    0x1A0, // 1: 000 001 011
    0x1F8, // 2: 000 111 111
    0x0C8, // 3: 000 100 110
    0x0FE, // 4: 011 111 110
    0x1B6, // 5: 011 011 011
    0x000, // 6
    0x0DB, // 7: 110 110 110
    0x1BB, // 8: 110 111 011
    0x026, // 9: 011 001 000
    0x03F, // 10: 111 111 000
    0x00B, // 11: 110 100 000
    0x0FF, // 12: 111 111 110
    0x1BF, // 13: 111 111 011
    0x1FB, // 14: 110 111 111
    0x1FE, // 15: 011 111 111
};

// Values outside 0-15 are no piece and block nothing.
bool IsPieceBlocking(int value, int subCell)
{
    if (value < 1 || value > 15)
        return false;
    // Piece 1 is 0x1A0, bits 5, 7 and 8: sub-cell 5 (row 1, column 2) is blocked, while sub-cell 4
    // in the centre is free.
    return (kWalkTable[value] & (1u << subCell)) != 0;
}

bool ContainsCell(const std::vector<MapCell>& cells, int col, int row)
{
    for (const MapCell& cell : cells)
    {
        if (cell.m_col == col && cell.m_row == row)
            return true;
    }
    return false;
}

}

bool TileMap::IsCellBlockedInLayer(int layer, int col, int row) const
{
    const TileLayerInfo* info = GetLayerInfo(layer);
    const TileLayer* grid = GetLayer(layer);
    if (info == nullptr || grid == nullptr || col < 0 || row < 0)
        return false;
    // A border cell is judged by the tile to its left or above; only column and row 0 use sub-cell 0.
    const int tileCol = (col > 0 ? col - 1 : 0) / 2;
    // Columns work the same way: cell 4 gives tile 3 / 2 = 1 and sub-cell 4 - 2 = 2, the right
    // border of tile 1, while cell 5 gives tile 2 and sub-cell 1.
    const int tileRow = (row > 0 ? row - 1 : 0) / 2;
    const int value = grid->Get(tileCol, tileRow);
    if (value == 0)
        return false;
    // The table has no bits for the interior piece, so the layer decides: water or a height above
    // 0 blocks the cell, whichever sub-cell it is.
    if (value == 6)
        return info->m_water || info->m_height > 0.0f;
    const int subCol = col - 2 * tileCol;
    const int subRow = row - 2 * tileRow;
    if (subCol > 2 || subRow > 2)
        return false;
    return IsPieceBlocking(value, 3 * subRow + subCol);
}

bool TileMap::IsBlockedByLayers(int col, int row) const
{
    for (int layer = 0; layer < GetLayerInfoCount(); ++layer)
    {
        // Flat layers, those with direction 0, never block here, whatever their tiles hold.
        if (m_layerInfos[static_cast<size_t>(layer)]->m_direction != 0 && IsCellBlockedInLayer(layer, col, row))
            return true;
    }
    return false;
}

bool TileMap::IsInBlockedList(int col, int row) const
{
    return ContainsCell(m_blockedCells, col, row);
}

bool TileMap::IsInReservedList(int col, int row) const
{
    return ContainsCell(m_reservedCells, col, row);
}

bool TileMap::IsEventSpotCell(int col, int row) const
{
    for (const std::unique_ptr<MapEventSpotDef>& spot : m_eventDefinitions)
    {
        if (spot->m_col == col && spot->m_row == row)
            return true;
    }
    return false;
}

bool TileMap::IsCellInGrid(int col, int row) const
{
    int width = 0;
    int height = 0;
    GetGridSize(0, &width, &height);
    // The upper limits are included because of the closing border: 30 tiles have cells 0 to 60.
    return col >= 0 && row >= 0 && col <= 2 * width && row <= 2 * height;
}

bool TileMap::IsCellWalkable(int col, int row) const
{
    if (!IsCellInGrid(col, row))
        return false;
    return !IsBlockedByLayers(col, row) && !IsInBlockedList(col, row) &&
           !m_furniture.IsCellCovered(MapFurniture::LayerStanding, col, row, nullptr);
}

// Succeeds when the cell is walkable and no other blocking object stands on it; the asking object
// does not block itself. Characters are not looked at, and the outputs are written only on
// success.
bool TileMap::IsCellFreeFor(const MapObject* object, int col, int row, int* outCol, int* outRow) const
{
    if (!IsCellWalkable(col, row))
        return false;
    for (const std::unique_ptr<MapObject>& other : m_objects)
    {
        if (other.get() == object || !other->m_blocks)
            continue;
        int otherCol = 0;
        int otherRow = 0;
        other->GetCell(&otherCol, &otherRow);
        if (otherCol == col && otherRow == row)
            return false;
    }
    *outCol = col;
    *outRow = row;
    return true;
}

bool TileMap::CanCharacterEnterCell(const MapCharacter* character, int col, int row) const
{
    const bool walkable = IsCellWalkable(col, row);
    int ownCol = 0;
    int ownRow = 0;
    int nextCol = 0;
    int nextRow = 0;
    // Without an asking character every character on the cell stands in the way.
    if (character != nullptr)
    {
        character->GetCell(&ownCol, &ownRow);
        character->GetNextCell(&nextCol, &nextRow);
    }
    // Without a character both pairs stay 0, so this is false and the special case in the loop
    // cannot apply.
    const bool betweenCells = ownCol != nextCol || ownRow != nextRow;
    for (const std::unique_ptr<MapCharacter>& other : m_characters)
    {
        if (other.get() == character)
            continue;
        int otherCol = 0;
        int otherRow = 0;
        other->GetCell(&otherCol, &otherRow);
        // One stepping off a cell another has just taken lets the walk decide alone.
        if (betweenCells && otherCol == ownCol && otherRow == ownRow)
            return walkable;
        // Characters are checked in list order, so one found here first refuses the step even if a
        // later one shares the asker's own cell.
        if (otherCol == col && otherRow == row)
            return false;
    }
    return walkable;
}

// The start cell itself is not tested. If nothing within 15 steps is walkable, the outputs keep
// the start cell, and no return value tells the caller so.
void TileMap::FindNearestFreeCell(int col, int row, int* outCol, int* outRow) const
{
    *outCol = col;
    *outRow = row;
    // South first, then round by west, north and east; only the eight directions are tried.
    static const int kOrder[8][2] = { { 0, 1 },  { -1, 1 }, { -1, 0 }, { -1, -1 },
                                      { 0, -1 }, { 1, 1 },  { 1, 0 },  { 1, -1 } };
    for (int ring = 1; ring <= 15; ++ring)
    {
        for (const int* step : kOrder)
        {
            const int candidateCol = col + step[0] * ring;
            const int candidateRow = row + step[1] * ring;
            if (IsCellWalkable(candidateCol, candidateRow))
            {
                *outCol = candidateCol;
                *outRow = candidateRow;
                return;
            }
        }
    }
}

// Looks for a walkable cell a few steps towards the target. Unless force is set, a walkable start
// cell is itself the answer. On failure the outputs hold the start cell. The distance to the
// target is not checked, so a candidate can lie beyond it.
bool TileMap::StepToward(int col, int row, int targetCol, int targetRow, int* outCol, int* outRow, bool force) const
{
    *outCol = col;
    *outRow = row;
    if (!force && IsCellWalkable(col, row))
        return true;
    const int dx = (targetCol > col) - (targetCol < col);
    const int dy = (targetRow > row) - (targetRow < row);
    const bool diagonal = dx != 0 && dy != 0;
    // From (10, 10) towards (20, 4) the steps are dx = 1 and dy = -1, so the candidates are (11,
    // 9), (12, 8), (13, 8), (12, 7) and (13, 7). On a straight line only one and two cells ahead
    // are tried.
    const int tries[5][2] = { { 1, 1 }, { 2, 2 }, { 3, 2 }, { 2, 3 }, { 3, 3 } };
    const int tryCount = diagonal ? 5 : 2;
    for (int index = 0; index < tryCount; ++index)
    {
        const int candidateCol = col + tries[index][0] * dx;
        const int candidateRow = row + tries[index][1] * dy;
        if (IsCellWalkable(candidateCol, candidateRow))
        {
            *outCol = candidateCol;
            *outRow = candidateRow;
            return true;
        }
    }
    return false;
}

void TileMap::RebuildPathFinder()
{
    int width = 0;
    int height = 0;
    GetGridSize(0, &width, &height);
    m_pathFinder.reset(new PathFinder);
    m_pathFinder->Create(2 * width + 1, 2 * height + 1);
    FillPathGrid();
    // Resetting the pointer destroyed the previous path finder, so every character has to be given
    // the new one, and only once its grid is filled.
    for (const std::unique_ptr<MapCharacter>& character : m_characters)
        character->ResetPathClient(m_pathFinder.get());
}

// Blocks are only added here, never removed, so a cell that has become free again needs the new
// grid that RebuildPathFinder creates first.
void TileMap::FillPathGrid()
{
    if (!m_pathFinder)
        return;
    int width = 0;
    int height = 0;
    GetGridSize(0, &width, &height);
    // Unlike the walk test: every layer with a height, the right tile decides a shared column and
    // either tile a shared row, and raised interiors do not block.
    for (int layer = 0; layer < GetLayerInfoCount() && layer < GetLayerCount(); ++layer)
    {
        const TileLayerInfo& info = *m_layerInfos[static_cast<size_t>(layer)];
        if (info.m_height == 0.0f)
            continue;
        const TileLayer& grid = *m_layers[static_cast<size_t>(layer)];
        for (int tileRow = 0; tileRow < grid.GetHeight(); ++tileRow)
        {
            for (int tileCol = 0; tileCol < grid.GetWidth(); ++tileCol)
            {
                const int value = grid.Get(tileCol, tileRow);
                if (value == 0)
                    continue;
                const bool force = info.m_water && value == 6;
                for (int subCell = 0; subCell < 9; ++subCell)
                {
                    // Cell column 4 is sub-column 2 of tile 1 and sub-column 0 of tile 2; skipping
                    // the former leaves it to tile 2. The last tile has no right neighbour and
                    // sets its own border. Rows have no such test, so both tiles can block a
                    // shared row.
                    if (subCell % 3 == 2 && tileCol != width - 1)
                        continue;
                    if (force || IsPieceBlocking(value, subCell))
                        m_pathFinder->SetBlocked(2 * tileCol + subCell % 3, 2 * tileRow + subCell / 3, 1);
                }
            }
        }
    }
    for (const MapCell& cell : m_blockedCells)
    {
        // An entry with -1 in either coordinate names no cell and is passed over.
        if (cell.m_col != -1 && cell.m_row != -1)
            m_pathFinder->SetBlocked(cell.m_col, cell.m_row, 1);
    }
    // Cells of a footprint off the grid are ignored by SetBlocked.
    for (int index = 0; index < m_furniture.GetCount(); ++index)
    {
        const MapFurniture* piece = m_furniture.GetByIndex(index);
        if (piece->m_layer != MapFurniture::LayerStanding)
            continue;
        for (const FurnitureCell& cell : piece->GetCoveredCells())
            m_pathFinder->SetBlocked(cell.m_col, cell.m_row, 1);
    }
    // Comes last, so the graph is built from a grid that already holds layers, blocked cells and
    // furniture.
    m_pathFinder->BuildGraph();
}
