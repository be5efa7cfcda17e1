#pragma once

#include <cstdint>

struct SSParam;

// The texture's square cells for sub-texture animation, numbered row by row.
class KepSubTextureTable
{
public:
    enum
    {
        MaxCells = 256,
    };

    struct Cell
    {
        float u[4];
        float v[4];
    };

    KepSubTextureTable();

    // Cells beyond the table's 256 are not made; the frame count is clamped to them.
    void Build(const SSParam* params, int textureWidth, int textureHeight);
    const Cell& GetCell(uint32_t index) const;

    int32_t m_playMode;
    int32_t m_defaultFrame;
    uint32_t m_frameCount;
    uint32_t m_cellSize;
    uint32_t m_width;
    uint32_t m_height;
    float m_columns;
    float m_columnStep;
    float m_rows;
    float m_rowStep;
    Cell m_cells[MaxCells];
};
