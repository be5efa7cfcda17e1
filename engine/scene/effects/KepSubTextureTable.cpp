/*
 * Divides a texture into square cells and stores the texture coordinates of each cell's four
 * corners. Build derives the grid from the definition and the texture size, and GetCell reads the
 * result.
 */
#include "engine/scene/effects/KepSubTextureTable.h"

#include "engine/include/SSParam.h"

#include <cstring>

namespace
{
// Rounding can leave the last edge just short of 1, so 0.99 and above become exactly 1.
float SnapToOne(float value)
{
    return value >= 0.99f ? 1.0f : value;
}
}

KepSubTextureTable::KepSubTextureTable()
    : m_playMode(0), m_defaultFrame(0), m_frameCount(0), m_cellSize(0), m_width(0), m_height(0), m_columns(0.0f),
      m_columnStep(0.0f), m_rows(0.0f), m_rowStep(0.0f)
{
    std::memset(m_cells, 0, sizeof(m_cells));
}

void KepSubTextureTable::Build(const SSParam* params, int textureWidth, int textureHeight)
{
    m_playMode = params->m_subPlayBack;
    m_defaultFrame = params->m_defaultSub;
    m_frameCount = params->m_subTexCount > MaxCells ? MaxCells : params->m_subTexCount;
    m_width = textureWidth > 0 ? static_cast<uint32_t>(textureWidth) : 0;
    m_height = textureHeight > 0 ? static_cast<uint32_t>(textureHeight) : 0;
    // Without a cell size the shorter side is used: a 256 by 128 texture gets cells of 128, so 2
    // columns, 1 row and a column step of 0.5.
    m_cellSize = params->m_subTexSize != 0 ? params->m_subTexSize : (m_width < m_height ? m_width : m_height);
    std::memset(m_cells, 0, sizeof(m_cells));
    if (m_cellSize == 0)
    {
        m_columns = m_rows = m_columnStep = m_rowStep = 0.0f;
        return;
    }
    m_columns = static_cast<float>(m_width) / static_cast<float>(m_cellSize);
    m_rows = static_cast<float>(m_height) / static_cast<float>(m_cellSize);
    m_columnStep = m_columns > 0.0f ? 1.0f / m_columns : 0.0f;
    m_rowStep = m_rows > 0.0f ? 1.0f / m_rows : 0.0f;
    if (m_width * m_height / (m_cellSize * m_cellSize) == 1)
    {
        m_cells[0] = { { 0.0f, 1.0f, 0.0f, 1.0f }, { 1.0f, 1.0f, 0.0f, 0.0f } };
        return;
    }
    if (m_rows <= 0.0f || m_columns <= 0.0f)
        return;
    int index = 0;
    for (int row = 0; static_cast<float>(row) < m_rows && index < MaxCells; ++row)
    {
        for (int column = 0; static_cast<float>(column) < m_columns && index < MaxCells; ++column)
        {
            // Corners run bottom left, bottom right, top left, top right. In a grid of 2 columns
            // and 1 row, cell 1 has u 0.5, 1, 0.5, 1 and v 1, 1, 0, 0.
            float left = static_cast<float>(column) / m_columns;
            float right = SnapToOne(left + 1.0f / m_columns);
            float top = static_cast<float>(row) / m_rows;
            float bottom = SnapToOne(top + 1.0f / m_rows);
            m_cells[index++] = { { left, right, left, right }, { bottom, bottom, top, top } };
        }
    }
}

// An index outside the table gives cell 0.
const KepSubTextureTable::Cell& KepSubTextureTable::GetCell(uint32_t index) const
{
    return m_cells[index < MaxCells ? index : 0];
}
