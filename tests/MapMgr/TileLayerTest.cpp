/*
 * Checks how a tile layer is painted, by writing small grids as text, painting one corner and
 * comparing the whole grid as text again. Fill and Rows convert between the two forms, so a case
 * shows the painted tile, its three partners and the untouched rest at once. Further tests cover
 * which tiles share a corner, how a layer without joined tiles counts through its models, and what
 * reads and writes outside the grid do.
 */
#include "client/MapMgr/floor/TileLayer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{

// A grid written as its rows, one hex digit a tile ("13000 9b000 ...").
void Fill(TileLayer* layer, const std::string& rows)
{
    // Rows are split at white space, so each word of the text is one row of tiles.
    std::istringstream in(rows);
    std::string line;
    int row = 0;
    while (in >> line)
    {
        // The width comes from the first row, while the height is fixed at 5 whatever the text
        // holds. The cases therefore spell out all five rows, and an empty text allocates nothing.
        if (row == 0)
            layer->Allocate(static_cast<int>(line.size()), 5);
        // Each character is read alone in base 16, so "b" becomes 11. A character that is no hex
        // digit makes std::stoi throw.
        for (size_t col = 0; col < line.size(); ++col)
            layer->Set(static_cast<int>(col), row, std::stoi(line.substr(col, 1), nullptr, 16));
        ++row;
    }
}

// The inverse of Fill for tiles from 0 to 15, with one space between rows and none at the end, so
// the result can be compared with the text of a case directly.
std::string Rows(const TileLayer& layer)
{
    std::string rows;
    for (int row = 0; row < layer.GetHeight(); ++row)
    {
        if (row > 0)
            rows += " ";
        for (int col = 0; col < layer.GetWidth(); ++col)
        {
            const int value = layer.Get(col, row);
            // A value outside 0 to 15 has no single digit; it becomes a question mark, which
            // differs from every expected grid and keeps the index inside the digit string.
            rows += value >= 0 && value < 16 ? "0123456789abcdef"[value] : '?';
        }
    }
    return rows;
}

// One stroke on one corner. In the first case the top-left corner of tile (1, 1) is filled on an
// empty grid: that point is shared with (0, 0), (1, 0) and (0, 1), so these become 1, 3 and 9 and
// the tile itself b.
struct PaintCase
{
    const char* what;
    const char* before;
    // May lie outside the grid on purpose: on the grids five wide, column 5 still shares its left
    // corners with column 4, while column 6 and column -1 are ignored.
    int col;
    int row;
    int corner;
    // True fills the corner, false clears it.
    bool fill;
    // The whole grid after the stroke, so a change to a tile that should have been left alone
    // fails the case too.
    const char* after;
};

// Corners: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right. Each fill and clear case names
// which of the diagonal partner's tables (by corner) it reads and where its outer partners lie.
const PaintCase kPaintCases[] = {
    { "fresh corner on an empty grid sets the four tiles round it", "00000 00000 00000 00000 00000", 1, 1, 0, true,
      "13000 9b000 00000 00000 00000" },
    { "fill corner 0: outer partners holding their second corners", "03000 90000 00100 00000 00000", 2, 2, 0, true,
      "03000 98300 09800 00000 00000" },
    { "fill corner 0: outer vertical holding its first corner only", "00000 01000 00000 00000 00000", 2, 2, 0, true,
      "00000 01300 09b00 00000 00000" },
    { "fill corner 1: outer horizontal holding both its corners", "00000 00007 00300 00000 00000", 2, 2, 1, true,
      "00000 00167 004b0 00000 00000" },
    { "fill corner 1: outer vertical holding its second corner only", "00030 00000 00100 00000 00000", 2, 2, 1, true,
      "00030 00170 005b0 00000 00000" },
    { "fill corner 2: outer horizontal holding its first corner only", "00000 00000 00900 90000 00000", 2, 2, 2, true,
      "00000 00000 01400 9ab00 00000" },
    { "fill corner 2: outer vertical holding its first corner only", "00000 00000 00100 00000 09000", 2, 2, 2, true,
      "00000 00000 01200 05b00 09000" },
    { "fill corner 3: outer partners holding their second corners", "00000 00000 00b00 00003 000b0", 2, 2, 3, true,
      "00000 00000 00830 00973 000b0" },
    { "fill corner 3: neither outer partner holding anything", "00000 00000 00300 00000 00000", 2, 2, 3, true,
      "00000 00000 00230 009b0 00000" },
    { "a partner that already holds the shared corner when a fill reaches it becomes 0",
      "00000 00300 09900 00000 00000", 2, 2, 0, true, "00000 01000 00a00 00000 00000" },
    { "clear corner 0 of a full tile among full tiles", "66666 66666 66666 66666 66666", 2, 2, 0, false,
      "66666 6cd66 6ef66 66666 66666" },
    { "clear corner 0 turns a horizontal partner of code 8 into 7", "00000 00600 08600 00000 00000", 2, 2, 0, false,
      "00000 00d00 07f00 00000 00000" },
    { "clear corner 1: outer vertical holding its first corner only", "00010 00000 00900 00000 00000", 2, 2, 1, false,
      "00010 00050 00000 00000 00000" },
    { "clear corner 2: outer horizontal holding both its corners", "00000 00000 00300 a0000 00000", 2, 2, 2, false,
      "00000 00000 00000 ab000 00000" },
    { "clear corner 3: outer vertical holding its first corner only", "00000 00000 00100 00000 00090", 2, 2, 3, false,
      "00000 00000 00000 00050 00090" },
    { "filling a corner the tile holds changes nothing, at its partners neither", "00000 01300 09b00 00000 00000", 2, 2,
      0, true, "00000 01300 09b00 00000 00000" },
    { "clearing a corner the tile lacks changes nothing", "00000 00000 00100 00000 00000", 2, 2, 0, false,
      "00000 00000 00100 00000 00000" },
    { "clearing on a tile one past the edge changes nothing", "00000 00000 00000 00000 00000", 5, 2, 0, false,
      "00000 00000 00000 00000 00000" },
    { "fill corner 0 of the tile one column past the right edge sets the partners inside",
      "00000 00000 00000 00000 00000", 5, 2, 0, true, "00000 00001 00009 00000 00000" },
    { "fill corner 3 of the tile one column past the right edge has no partner inside", "00000 00000 00000 00000 00000",
      5, 2, 3, true, "00000 00000 00000 00000 00000" },
    { "two columns past the edge is ignored", "00000 00000 00000 00000 00000", 6, 0, 2, true,
      "00000 00000 00000 00000 00000" },
    { "a negative column is ignored", "00000 00000 00000 00000 00000", -1, 0, 1, true,
      "00000 00000 00000 00000 00000" },
};

TEST(TileLayer, PaintsCornersAndKeepsTheTilesAroundThemJoined)
{
    for (const PaintCase& paint : kPaintCases)
    {
        // Adds the case's description to a failure, which would otherwise name the same line for
        // all cases.
        SCOPED_TRACE(paint.what);
        // A new layer for each case, so no stroke builds on an earlier one.
        TileLayer layer;
        Fill(&layer, paint.before);
        // The true before the last argument selects the joined painting; the plain layer's test
        // below passes false there.
        layer.PaintCorner(paint.col, paint.row, paint.corner, paint.fill, true, 15);
        EXPECT_EQ(paint.after, Rows(layer));
    }
}

TEST(TileLayer, PartnersOfACornerAreTheThreeTilesSharingIt)
{
    TileLayer layer;
    // Different digits in the upper left three by three tiles let each answer name its tile. Round
    // the 5 at (1, 1), corner 0 meets the 2 above, the 4 to the left and the 1 between them.
    Fill(&layer, "12300 45600 78900 00000 00000");
    struct Case
    {
        int col, row, corner, vertical, horizontal, diagonal;
    };
    const Case cases[] = {
        { 1, 1, 0, 2, 4, 1 },
        { 1, 1, 1, 2, 6, 3 },
        { 1, 1, 2, 8, 4, 7 },
        { 1, 1, 3, 8, 6, 9 },
        // Outside the grid counts as 0.
        { 0, 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.corner);
        // Starting from -1 shows that the 0 expected outside the grid was really written and not
        // just left over.
        int vertical = -1, horizontal = -1, diagonal = -1;
        layer.GetCornerPartners(c.col, c.row, c.corner, &vertical, &horizontal, &diagonal);
        EXPECT_EQ(c.vertical, vertical);
        EXPECT_EQ(c.horizontal, horizontal);
        EXPECT_EQ(c.diagonal, diagonal);
    }
}

// With three models the number runs 0, 1, 2, 3 and then back to 1: 0 is where a new tile starts,
// and painting does not return to it.
TEST(TileLayer, APlainLayerCyclesItsModelNumber)
{
    TileLayer layer;
    layer.Allocate(2, 2);
    std::string seen = std::to_string(layer.Get(1, 1));
    for (int paint = 0; paint < 4; ++paint)
    {
        // Corner and fill differ from stroke to stroke, to show that a plain layer steps on by one
        // whichever is passed.
        layer.PaintCorner(1, 1, paint % 4, paint % 2 == 0, false, 3);
        seen += " " + std::to_string(layer.Get(1, 1));
    }
    EXPECT_EQ("0 1 2 3 1", seen);
    // A plain stroke changes its own tile alone, though corner 0 of (1, 1) touches (0, 0).
    EXPECT_EQ(0, layer.Get(0, 0));
}

TEST(TileLayer, AnswersZeroOutsideAndIgnoresWritesThere)
{
    TileLayer layer;
    EXPECT_EQ(-1, layer.m_layerIndex);
    // Asked before Allocate, when the layer has no tiles yet; it has to answer 0 here as well.
    EXPECT_EQ(0, layer.Get(0, 0));
    layer.Allocate(3, 2);
    // Column 3 is the first past a width of 3 and row 2 the first past a height of 2, so these
    // writes test the exact edges. The expected "000 005" shows that none of them landed in
    // another tile.
    layer.Set(3, 0, 9);
    layer.Set(0, 2, 9);
    layer.Set(-1, 0, 9);
    layer.Set(2, 1, 5);
    EXPECT_EQ("000 005", Rows(layer));
    EXPECT_EQ(0, layer.Get(3, 0));
    EXPECT_EQ(0, layer.Get(0, -1));
}

}
