#pragma once

#include "client/MapMgr/paths/PathFinder.h"

// A mover's side of path finding: the cell it stands on and the cells of the path it walks.
class MapPathClient
{
public:
    MapPathClient();
    ~MapPathClient();

    void SetCell(int col, int row);
    // The same, used at creation.
    bool Place(int col, int row);
    void GetCell(int* col, int* row) const;
    // Searches from the client's cell to (col, row); nothing without a path finder.
    void FindPathTo(PathFinder* finder, int col, int row);

    bool HasSteps() const { return !m_steps.m_steps.empty(); }
    void ClearSteps() { m_steps.m_steps.clear(); }
    // The first step, taken off the list; the outputs are untouched when there is none.
    void PopStep(int* col, int* zRow);
    void PushStep(int col, int zRow);
    // The last step; the outputs are untouched when there is none.
    void GetLastStep(int* col, int* zRow) const;
    const PathSteps& GetSteps() const { return m_steps; }

private:
    int m_col;
    int m_row;
    PathSteps m_steps;
};
