/*
 * Places an agent on a navigation mesh by finding the cell for a requested position and snapping
 * to it; SetMesh must come first.
 */
#include "engine/scene/collision/KepNavigator.h"

#include "engine/scene/collision/KepNavigationMesh.h"

KepNavigator::KepNavigator() : m_mesh(nullptr), m_cell(nullptr), m_position(0.0f, 0.0f, 0.0f)
{
}

KepNavigator::~KepNavigator()
{
    m_mesh = nullptr;
    m_cell = nullptr;
}

int KepNavigator::SetPosition(const D3DXVECTOR3* position)
{
    if (position == nullptr || m_mesh == nullptr)
        return 1;
    m_position = *position;
    // When no cell is found, the position stays as requested, unsnapped.
    m_cell = m_mesh->FindCell(*position);
    if (m_cell == nullptr)
        return 1;
    KepNavigationMesh::SnapToCell(&m_position, m_cell, *position);
    return 0;
}
