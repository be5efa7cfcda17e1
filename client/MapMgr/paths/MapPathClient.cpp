/*
 * Keeps a mover's cell and a first-in, first-out list of path cells: FindPathTo fills the list
 * from the current cell, PopStep takes from the front and PushStep adds at the back. Popping a
 * step does not move the stored cell; SetCell does that.
 */
#include "client/MapMgr/paths/MapPathClient.h"

MapPathClient::MapPathClient() : m_col(0), m_row(0)
{
}

MapPathClient::~MapPathClient()
{
}

void MapPathClient::SetCell(int col, int row)
{
    m_col = col;
    m_row = row;
}

bool MapPathClient::Place(int col, int row)
{
    SetCell(col, row);
    return true;
}

void MapPathClient::GetCell(int* col, int* row) const
{
    *col = m_col;
    *row = m_row;
}

void MapPathClient::FindPathTo(PathFinder* finder, int col, int row)
{
    // The search result is dropped, and a search that never reaches the start leaves the old
    // steps, so HasSteps proves a new path only after ClearSteps.
    if (finder != nullptr)
        finder->FindPath(&m_steps, m_col, m_row, col, row);
}

void MapPathClient::PopStep(int* col, int* zRow)
{
    if (m_steps.m_steps.empty())
        return;
    *col = m_steps.m_steps.front().m_col;
    *zRow = m_steps.m_steps.front().m_zRow;
    m_steps.m_steps.pop_front();
}

void MapPathClient::PushStep(int col, int zRow)
{
    m_steps.m_steps.push_back({ col, zRow });
}

void MapPathClient::GetLastStep(int* col, int* zRow) const
{
    if (m_steps.m_steps.empty())
        return;
    *col = m_steps.m_steps.back().m_col;
    *zRow = m_steps.m_steps.back().m_zRow;
}
