/*
 * Runs PathFinder over small grids made in each test and compares the steps, the result and the
 * number of nodes taken, then drives the same search through MapPathClient. A grid is created,
 * blocked and linked in that order before a search. Cells are given as column and row, while steps
 * come back with the row negated, so a goal at (3, 2) ends in the step 3,-2. The search works back
 * from the goal, so a walled goal can use up its room and a blocked start is never reached.
 */
#include "client/MapMgr/paths/PathFinder.h"
#include "client/MapMgr/paths/MapPathClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct Cell
{
    int col, row;
};

// Steps as "col,zRow col,zRow ...".
std::string Steps(const PathSteps& steps)
{
    std::string text;
    for (const PathStep& step : steps.m_steps)
        text += (text.empty() ? "" : " ") + std::to_string(step.m_col) + "," + std::to_string(step.m_zRow);
    return text;
}

// The blocked cells are set before BuildGraph, because the links between cells depend on them;
// Create comes first, since it gives the grid its size.
void Build(PathFinder* finder, int width, int height, const std::vector<Cell>& blocked)
{
    finder->Create(width, height);
    for (const Cell& cell : blocked)
        finder->SetBlocked(cell.col, cell.row, 1);
    finder->BuildGraph();
}

// The cells of a square ring round (col, row) at distance reach.
std::vector<Cell> Ring(int col, int row, int reach)
{
    // Each corner is pushed twice: reach 2 gives 20 entries for 16 cells. Build then just sets the
    // same cell to blocked again.
    std::vector<Cell> ring;
    for (int offset = -reach; offset <= reach; ++offset)
    {
        ring.push_back({ col + offset, row - reach });
        ring.push_back({ col + offset, row + reach });
        ring.push_back({ col - reach, row + offset });
        ring.push_back({ col + reach, row + offset });
    }
    return ring;
}

struct PathCase
{
    const char* what;
    int width, height;
    std::vector<Cell> blocked;
    Cell start, goal;
    bool found;
    // "old" when the steps before the search must stay.
    const char* steps;
};

// Steps leave out the start and end on the goal. The wall case needs eight of them: column 2 is
// open at row 4 alone, so four rows down and four back up is the least.
const PathCase kPathCases[] = {
    { "an orthogonal neighbour is one step", 8, 8, {}, { 2, 2 }, { 3, 2 }, true, "3,-2" },
    { "a free diagonal takes the three diagonal cells", 8, 8, {}, { 0, 0 }, { 3, 3 }, true, "1,-1 2,-2 3,-3" },
    { "a diagonal step between two blocked cells is allowed",
      4,
      4,
      { { 1, 0 }, { 0, 1 } },
      { 0, 0 },
      { 1, 1 },
      true,
      "1,-1" },
    { "a wall is walked round",
      5,
      5,
      { { 2, 0 }, { 2, 1 }, { 2, 2 }, { 2, 3 } },
      { 0, 0 },
      { 4, 0 },
      true,
      "1,-1 1,-2 1,-3 2,-4 3,-3 3,-2 3,-1 4,0" },
    { "rows may be given negated", 8, 8, {}, { 0, 0 }, { 2, -2 }, true, "1,-1 2,-2" },
    { "the own cell is searched like any other and gives a step onto it", 8, 8, {}, { 4, 4 }, { 4, 4 }, true, "4,-4" },
    { "equal keys leave the heap by its right child", 4, 3, { { 1, 1 } }, { 0, 1 }, { 3, 1 }, true, "1,-2 2,-1 3,-1" },
    { "a goal outside the grid fails at once", 8, 8, {}, { 0, 0 }, { 8, 0 }, false, "old" },
    { "a start outside the grid fails at once", 8, 8, {}, { 0, -8 }, { 1, 1 }, false, "old" },
    { "a goal walled in a small room fails when the room is spent",
      12,
      12,
      Ring(6, 6, 2),
      { 0, 0 },
      { 6, 6 },
      false,
      "old" },
    { "a goal walled in a room larger than the search fails within its nodes",
      40,
      40,
      Ring(20, 20, 15),
      { 0, 0 },
      { 20, 20 },
      false,
      "old" },
};

TEST(PathFinder, FindsTheWayFromTheStartOrLeavesTheStepsAlone)
{
    for (const PathCase& path : kPathCases)
    {
        SCOPED_TRACE(path.what);
        PathFinder finder;
        Build(&finder, path.width, path.height, path.blocked);
        PathSteps steps;
        // This leftover step tells the two outcomes apart: a search that finds a way must replace
        // it, a failed one must leave it as it is.
        steps.m_steps.push_back({ 9, -9 });
        EXPECT_EQ(path.found, finder.FindPath(&steps, path.start.col, path.start.row, path.goal.col, path.goal.row));
        EXPECT_EQ(std::string(path.steps) == "old" ? "9,-9" : path.steps, Steps(steps));
        EXPECT_LE(finder.GetLastTakenCount(), static_cast<int>(PathFinder::MaxTakenNodes));
    }
}

TEST(PathFinder, AnEnclosedGoalTakesTheWholeNodeAllowance)
{
    PathFinder finder;
    // The ring spans 5 to 35, which leaves 29 by 29 = 841 free cells inside, so the search stops
    // at its allowance and not for want of cells.
    Build(&finder, 40, 40, Ring(20, 20, 15));
    PathSteps steps;
    EXPECT_FALSE(finder.FindPath(&steps, 0, 0, 20, 20));
    EXPECT_EQ(511, finder.GetLastTakenCount());
}

TEST(PathFinder, RecordsTheStartAndGoalOfASearchThatFoundAWay)
{
    PathFinder finder;
    Build(&finder, 8, 8, {});
    PathSteps steps;
    ASSERT_TRUE(finder.FindPath(&steps, 1, -2, 5, 6));
    EXPECT_EQ(1, steps.m_startCol);
    // The row is recorded as it was passed, negated or not, unlike the rows in the steps.
    EXPECT_EQ(-2, steps.m_startRow);
    EXPECT_EQ(5, steps.m_goalCol);
    EXPECT_EQ(6, steps.m_goalRow);
    // A second search on the same finder starts afresh.
    ASSERT_TRUE(finder.FindPath(&steps, 5, 6, 5, 4));
    EXPECT_EQ("5,-5 5,-4", Steps(steps));
}

TEST(PathFinder, ABlockedCellLinksToItsFreeNeighboursButNoneToIt)
{
    PathFinder finder;
    Build(&finder, 3, 3, { { 1, 1 } });
    PathSteps steps;
    // Nothing leads into the blocked cell, so a start there is never reached.
    EXPECT_FALSE(finder.FindPath(&steps, 1, 1, 0, 0));
    EXPECT_TRUE(finder.FindPath(&steps, 0, 0, 2, 2));
    EXPECT_EQ("1,0 2,-1 2,-2", Steps(steps));
}

TEST(MapPathClient, SearchesFromItsCellAndHandsTheStepsOutInOrder)
{
    PathFinder finder;
    Build(&finder, 8, 8, {});
    MapPathClient client;
    EXPECT_TRUE(client.Place(1, 1));
    client.FindPathTo(nullptr, 3, 3);
    EXPECT_FALSE(client.HasSteps());
    client.FindPathTo(&finder, 3, 3);
    ASSERT_TRUE(client.HasSteps());
    int col = -1, zRow = -1;
    // The path is 2,-2 then 3,-3: GetLastStep reads the goal end and removes nothing, while
    // PopStep takes from the start end.
    client.GetLastStep(&col, &zRow);
    EXPECT_EQ(3, col);
    EXPECT_EQ(-3, zRow);
    client.PopStep(&col, &zRow);
    EXPECT_EQ(2, col);
    EXPECT_EQ(-2, zRow);
    client.PushStep(4, -4);
    EXPECT_EQ("3,-3 4,-4", Steps(client.GetSteps()));
    client.ClearSteps();
    // With no steps left both calls must leave the outputs alone, which the 7s show.
    col = zRow = 7;
    client.PopStep(&col, &zRow);
    client.GetLastStep(&col, &zRow);
    EXPECT_EQ(7, col);
    EXPECT_EQ(7, zRow);
}

}
