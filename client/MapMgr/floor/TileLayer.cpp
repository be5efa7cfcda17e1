/*
 * Stores one layer's tile values row by row and paints corners on them. To change a corner code,
 * it is turned into a bit mask of filled corners, altered there and turned back. Tiles that touch
 * share their corners, so PaintCorner changes the painted tile first and then has UpdatePartners
 * adjust the two side partners and the diagonal one. Get gives 0 and Set does nothing outside the
 * grid, which lets the painting run along the borders without tests for each partner.
 */
#include "client/MapMgr/floor/TileLayer.h"

namespace
{

// Filled corners of each code, bit k = corner k.
const int kCodeMask[16] = { 0x0, 0x8, 0xC, 0x4, 0x6, 0xA, 0xF, 0x5, 0x9, 0x2, 0x3, 0x1, 0x7, 0xB, 0xD, 0xE };

// Where the partners of corner k lie and which of their corners is the shared one.
struct CornerPartners
{
    int verticalDx, verticalDy, verticalCorner;
    int horizontalDx, horizontalDy, horizontalCorner;
    int diagonalDx, diagonalDy, diagonalCorner;
    // The diagonal partner's own outer partners, and the two corners of each that decide its code.
    int outerVerticalDx, outerVerticalDy, outerVerticalFirst, outerVerticalSecond;
    int outerHorizontalDx, outerHorizontalDy, outerHorizontalFirst, outerHorizontalSecond;
};

// Indexed by corner. For corner 0 the tile above shares its corner 2, the left one its corner 1
// and the upper left one its corner 3. The two outer tiles lie above and left of that diagonal
// tile, and the corners named for them are the ones on the edge they share with it.
const CornerPartners kPartners[TileLayer::CornerCount] = {
    { 0, -1, 2, -1, 0, 1, -1, -1, 3, -1, -2, 3, 2, -2, -1, 1, 3 },
    { 0, -1, 3, 1, 0, 0, 1, -1, 2, 1, -2, 3, 2, 2, -1, 0, 2 },
    { 0, 1, 0, -1, 0, 3, -1, 1, 1, -1, 2, 1, 0, -2, 1, 1, 3 },
    { 0, 1, 1, 1, 0, 2, 1, 1, 0, 1, 2, 1, 0, 2, 1, 0, 2 },
};

// The diagonal partner's new code, by corner: rows say which of its two named corners the outer
// vertical partner holds (first only, second only, both or neither), columns the same of the outer
// horizontal partner (neither, second only, first only, both).
const int kFillDiagonal[TileLayer::CornerCount][3][4] = {
    { { 5, 15, 5, 5 }, { 14, 2, 8, 14 }, { 1, 2, 13, 6 } },
    { { 15, 2, 4, 15 }, { 7, 14, 7, 7 }, { 3, 2, 12, 6 } },
    { { 5, 5, 13, 5 }, { 12, 4, 10, 12 }, { 9, 15, 10, 6 } },
    { { 13, 8, 10, 13 }, { 7, 7, 12, 7 }, { 11, 14, 10, 6 } },
};
const int kClearDiagonal[TileLayer::CornerCount][3][4] = {
    { { 9, 4, 9, 9 }, { 7, 3, 11, 7 }, { 0, 3, 10, 12 } },
    { { 5, 1, 9, 5 }, { 11, 8, 11, 11 }, { 0, 1, 10, 13 } },
    { { 1, 1, 8, 1 }, { 7, 3, 11, 7 }, { 0, 2, 11, 14 } },
    { { 5, 1, 9, 5 }, { 3, 3, 4, 3 }, { 0, 2, 9, 15 } },
};

// A value that is no corner code counts as no corners.
int MaskOf(int value)
{
    const int mask = TileLayer::CornerMask(value);
    return mask < 0 ? 0 : mask;
}

bool Holds(int value, int corner)
{
    return (MaskOf(value) & (1 << corner)) != 0;
}

int OneCorner(int corner)
{
    return TileLayer::CodeOfMask(1 << corner);
}

int RowOf(int value, int first, int second)
{
    const bool holdsFirst = Holds(value, first);
    const bool holdsSecond = Holds(value, second);
    if (holdsFirst && !holdsSecond)
        return 0;
    if (holdsSecond && !holdsFirst)
        return 1;
    return 2;
}

// The first corner counts 2 and the second 1, so both together give column 3.
int ColumnOf(int value, int first, int second)
{
    const bool holdsFirst = Holds(value, first);
    const bool holdsSecond = Holds(value, second);
    if (holdsFirst && holdsSecond)
        return 3;
    if (holdsFirst)
        return 2;
    return holdsSecond ? 1 : 0;
}

}

TileLayer::TileLayer() : m_layerIndex(-1), m_width(0), m_height(0)
{
}

void TileLayer::Allocate(int width, int height)
{
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
    // Old values are dropped even when the size stays the same, so a caller has to fill the grid
    // again.
    m_values.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0);
}

void TileLayer::FreeRows()
{
    m_values.clear();
    m_values.shrink_to_fit();
    m_width = 0;
    m_height = 0;
}

int TileLayer::Get(int col, int row) const
{
    if (!Contains(col, row))
        return 0;
    return m_values[static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(col)];
}

void TileLayer::Set(int col, int row, int value)
{
    if (!Contains(col, row))
        return;
    m_values[static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(col)] = value;
}

int TileLayer::CornerMask(int code)
{
    return code >= 0 && code < 16 ? kCodeMask[code] : -1;
}

int TileLayer::CodeOfMask(int mask)
{
    // The table holds each mask from 0 to 15 once, so at most one code can match: mask 0xC gives
    // code 2.
    for (int code = 0; code < 16; ++code)
    {
        if (kCodeMask[code] == mask)
            return code;
    }
    return -1;
}

void TileLayer::GetCornerPartners(int col, int row, int corner, int* vertical, int* horizontal, int* diagonal) const
{
    if (corner < 0 || corner >= CornerCount)
    {
        *vertical = *horizontal = *diagonal = 0;
        return;
    }
    const CornerPartners& at = kPartners[corner];
    *vertical = Get(col + at.verticalDx, row + at.verticalDy);
    *horizontal = Get(col + at.horizontalDx, row + at.horizontalDy);
    *diagonal = Get(col + at.diagonalDx, row + at.diagonalDy);
}

void TileLayer::PaintCorner(int col, int row, int corner, bool fill, bool autoTile, int modelCount)
{
    // A col equal to m_width or a row equal to m_height passes: that tile is not stored, but its
    // partners to the left or above can be.
    if (col < 0 || row < 0 || col > m_width || row > m_height)
        return;
    if (!autoTile)
    {
        const int next = Get(col, row) + 1;
        // With 3 models a tile goes 1, 2, 3 and then back to 1; an empty tile starts at 1.
        Set(col, row, next > modelCount ? 1 : next);
        return;
    }
    if (corner < 0 || corner >= CornerCount)
        return;
    const bool inside = Contains(col, row);
    const int code = Get(col, row);
    const int bit = 1 << corner;
    if (!fill)
    {
        // Clearing needs a stored tile that holds the corner, so a tile one past the edge can fill
        // its partners but not clear them.
        if (!inside || (MaskOf(code) & bit) == 0)
            return;
        // Code 6 is mask 0xF; without corner 0 that leaves 0xE, which is code 15.
        Set(col, row, CodeOfMask(MaskOf(code) & ~bit));
        UpdatePartners(col, row, corner, false);
        return;
    }
    if (inside && code != 0)
    {
        if ((MaskOf(code) & bit) != 0)
            return;
        // Code 1 is mask 0x8; with corner 2 added it is 0xC, which is code 2.
        Set(col, row, CodeOfMask(MaskOf(code) | bit));
        UpdatePartners(col, row, corner, true);
        return;
    }
    // A fresh corner.
    Set(col, row, OneCorner(corner));
    int vertical, horizontal, diagonal;
    GetCornerPartners(col, row, corner, &vertical, &horizontal, &diagonal);
    // One filled partner is enough to treat the corner as part of an existing shape, whose
    // neighbours then have to be worked out again.
    if (vertical != 0 || horizontal != 0 || diagonal != 0)
    {
        UpdatePartners(col, row, corner, true);
        return;
    }
    const CornerPartners& at = kPartners[corner];
    // Nothing around is filled, so each of the four tiles gets just the shared corner. For corner
    // 0 the tile itself has code 11, the one above gets 3, the left one 9 and the upper left one
    // 1.
    Set(col + at.verticalDx, row + at.verticalDy, OneCorner(at.verticalCorner));
    Set(col + at.horizontalDx, row + at.horizontalDy, OneCorner(at.horizontalCorner));
    Set(col + at.diagonalDx, row + at.diagonalDy, OneCorner(at.diagonalCorner));
}

// The corner indexes the tables here without a check; PaintCorner has already limited it to 0-3.
void TileLayer::UpdatePartners(int col, int row, int corner, bool fill)
{
    const CornerPartners& at = kPartners[corner];
    const struct
    {
        int col, row, corner;
    } sides[2] = { { col + at.verticalDx, row + at.verticalDy, at.verticalCorner },
                   { col + at.horizontalDx, row + at.horizontalDy, at.horizontalCorner } };
    for (int side = 0; side < 2; ++side)
    {
        const int value = Get(sides[side].col, sides[side].row);
        const int mask = MaskOf(value);
        const int bit = 1 << sides[side].corner;
        int next;
        if (fill)
            next = (mask & bit) == 0 ? CodeOfMask(mask | bit) : 0;
        else if (side == 1 && corner == 0 && value == 8)
            next = 7; // kept: clearing corner 0 turns a horizontal partner of code 8 into 7
        else
            next = (mask & bit) != 0 ? CodeOfMask(mask & ~bit) : 0;
        Set(sides[side].col, sides[side].row, next);
    }
    const int outerVertical = Get(col + at.outerVerticalDx, row + at.outerVerticalDy);
    const int outerHorizontal = Get(col + at.outerHorizontalDx, row + at.outerHorizontalDy);
    const int tableRow = RowOf(outerVertical, at.outerVerticalFirst, at.outerVerticalSecond);
    const int tableColumn = ColumnOf(outerHorizontal, at.outerHorizontalFirst, at.outerHorizontalSecond);
    // The diagonal tile's old value is not read; the outer tiles alone decide. Filling corner 0
    // with both outer tiles empty gives row 2, column 0 and so code 1, which is just the shared
    // corner 3; clearing gives 0 there.
    const int diagonal =
        fill ? kFillDiagonal[corner][tableRow][tableColumn] : kClearDiagonal[corner][tableRow][tableColumn];
    Set(col + at.diagonalDx, row + at.diagonalDy, diagonal);
}
