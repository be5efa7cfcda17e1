#include "client/MapMgr/objects/MapObject.h"

#include "engine/include/IKepStream.h"

MapObject::MapObject()
    : m_kind(KindPlain), m_blocks(false), m_position{0, 0, 0}, m_facing{0, 0, -1}, m_scale(1.0f), m_cellCol(0), m_cellRow(0)
{
}

MapObject::~MapObject()
{
}

void MapObject::SetCell(int col, int row)
{
    m_cellCol = col;
    m_cellRow = row;
    m_position[0] = static_cast<float>(col) * 5.0f;
    m_position[2] = static_cast<float>(row) * -5.0f;
}

void MapObject::GetCell(int* col, int* row) const
{
    *col = m_cellCol;
    *row = m_cellRow;
}

bool MapObject::ReadPlacement(IKepStream* stream)
{
    int col = 0;
    int row = 0;
    float scale = 0.0f;
    float facing[3] = {0, 0, 0};
    if (!stream->ReadInt32(&col) || !stream->ReadInt32(&row) || !stream->ReadFloat(&scale) || !stream->ReadFloat(&facing[0]) ||
        !stream->ReadFloat(&facing[1]) || !stream->ReadFloat(&facing[2]))
        return false;
    m_scale = scale;
    for (int axis = 0; axis < 3; ++axis)
        m_facing[axis] = facing[axis];
    SetCell(col, row);
    return true;
}
