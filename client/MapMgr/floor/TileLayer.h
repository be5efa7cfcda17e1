#pragma once

#include <cstdint>
#include <vector>

// The grid of one map layer: one value per 10-unit tile. On auto-tile layers the value is a corner
// code (which of the tile's four corners are filled, and so which of its pieces is drawn and
// walked); on other layers it is a model number.
class TileLayer
{
public:
    // Corners of a tile: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right (rows grow down).
    enum
    {
        CornerCount = 4
    };

    TileLayer();

    // height rows of width zeros; the owner checks the size first.
    void Allocate(int width, int height);
    void FreeRows();

    // 0 outside the grid.
    int Get(int col, int row) const;
    // Ignored outside the grid.
    void Set(int col, int row, int value);
    // The values of the three tiles that share corner k of (col, row): vertical, horizontal and
    // diagonal partner, 0 outside the grid.
    void GetCornerPartners(int col, int row, int corner, int* vertical, int* horizontal, int* diagonal) const;
    // Fills or clears corner k of (col, row) and keeps the tiles around it joined; a tile one past
    // the last column or row is accepted, so only its partners inside change. A layer that is not
    // auto-tile cycles the tile's model number 1..modelCount instead.
    void PaintCorner(int col, int row, int corner, bool fill, bool autoTile, int modelCount);

    bool Contains(int col, int row) const { return col >= 0 && row >= 0 && col < m_width && row < m_height; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Row-major values, for the map reader, which fills a row at a time.
    int32_t* GetRow(int row) { return &m_values[static_cast<size_t>(row) * static_cast<size_t>(m_width)]; }

    // The set of filled corners (bit k = corner k) of a corner code, and back; -1 for a value that
    // is no corner code.
    static int CornerMask(int code);
    static int CodeOfMask(int mask);

    int m_layerIndex;

private:
    void UpdatePartners(int col, int row, int corner, bool fill);

    int m_width;
    int m_height;
    std::vector<int32_t> m_values;
};
