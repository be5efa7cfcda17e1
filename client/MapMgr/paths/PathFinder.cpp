/*
 * Finds a path on a grid with A*, searching backwards from the goal to the start so that the
 * parent links read off in walking order. Create sizes the grid, SetBlocked marks cells and
 * BuildGraph turns the marks into links; FindPath follows only the links, so a changed mark has no
 * effect until BuildGraph runs again. A binary heap hands out the node with the lowest cost plus
 * estimate, and each node stores its heap index so its key can be lowered in place. A search
 * number marks the nodes of the running search, which saves resetting the grid.
 */
#include "client/MapMgr/paths/PathFinder.h"

#include <algorithm>
#include <cstdint>

namespace
{

// Column and row offsets of the eight directions.
const int kDirectionCol[8] = { -1, 0, 1, 1, 1, 0, -1, -1 };
// The directions run round the cell, so even numbers are diagonals and the opposite of d is (d +
// 4) % 8: 0 is (-1, -1), 4 is (1, 1). IsDiagonal and Visit rely on this order.
const int kDirectionRow[8] = { -1, -1, -1, 0, 1, 1, 1, 0 };

bool IsDiagonal(int direction)
{
    return (direction & 1) == 0;
}

// |row| without overflow; -1 for a row no grid holds.
int RowMagnitude(int row)
{
    if (row == INT32_MIN)
        return -1;
    return row < 0 ? -row : row;
}

int Distance(int a, int b)
{
    return a > b ? a - b : b - a;
}

}

PathFinder::PathFinder()
    : m_width(0), m_height(0), m_searchCounter(0), m_searchId(0), m_targetCol(0), m_targetRow(0), m_lastTaken(0)
{
}

PathFinder::~PathFinder()
{
}

void PathFinder::Create(int width, int height)
{
    static_assert(sizeof(void*) != 4 || sizeof(Node) == 64, "a 32-bit node is 64 bytes");
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
    // Links and heap entries point into m_nodes, so replacing the array makes old ones invalid;
    // the links start null and the heap is emptied below.
    m_nodes.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), Node());
    for (int row = 0; row < m_height; ++row)
    {
        for (int col = 0; col < m_width; ++col)
        {
            Node* node = NodeAt(col, row);
            for (Node*& neighbour : node->m_neighbours)
                neighbour = nullptr;
            node->m_blocked = 0;
            node->m_open = 0;
            node->m_col = col;
            // Stored negated: row 4 becomes -4, following the map's z axis. FindPath takes either
            // sign, while NodeAt, SetBlocked and IsBlocked take the plain row.
            node->m_zRow = -row;
            node->m_searchId = 0;
            node->m_g = 0.0f;
            node->m_h = 0.0f;
            node->m_parentDirection = NoDirection;
            node->m_heapIndex = -1;
        }
    }
    m_heap.clear();
}

PathFinder::Node* PathFinder::NodeAt(int col, int row)
{
    if (col < 0 || row < 0 || col >= m_width || row >= m_height)
        return nullptr;
    return &m_nodes[static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(col)];
}

void PathFinder::SetBlocked(int col, int row, uint8_t blocked)
{
    Node* node = NodeAt(col, row);
    if (node != nullptr)
        node->m_blocked = blocked;
}

bool PathFinder::IsBlocked(int col, int row) const
{
    if (col < 0 || row < 0 || col >= m_width || row >= m_height)
        return false;
    return m_nodes[static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(col)].m_blocked != 0;
}

void PathFinder::BuildGraph()
{
    for (Node& node : m_nodes)
    {
        for (Node*& neighbour : node.m_neighbours)
            neighbour = nullptr;
    }
    for (int row = 0; row < m_height; ++row)
    {
        for (int col = 0; col < m_width; ++col)
        {
            Node* node = NodeAt(col, row);
            for (int direction = 0; direction < 8; ++direction)
            {
                Node* neighbour = NodeAt(col + kDirectionCol[direction], row + kDirectionRow[direction]);
                // Only the target's mark counts: a blocked cell gets no links in but keeps its
                // links out, and a diagonal ignores the two cells beside it.
                if (neighbour != nullptr && neighbour->m_blocked == 0)
                    node->m_neighbours[direction] = neighbour;
            }
        }
    }
}

bool PathFinder::FindPath(PathSteps* steps, int startCol, int startRow, int goalCol, int goalRow)
{
    Node* start = NodeAt(startCol, RowMagnitude(startRow));
    Node* goal = NodeAt(goalCol, RowMagnitude(goalRow));
    m_lastTaken = 0;
    if (start == nullptr || goal == nullptr)
        return false;
    m_searchId = ++m_searchCounter;
    m_targetCol = start->m_col;
    m_targetRow = start->m_zRow;
    for (const HeapEntry& entry : m_heap)
        entry.m_node->m_heapIndex = -1;
    m_heap.clear();

    goal->m_searchId = m_searchId;
    // Not open, so Visit can never give the goal a parent when a neighbour links back to it.
    goal->m_open = 0;
    goal->m_g = 0.0f;
    goal->m_h = 0.0f;
    goal->m_parentDirection = NoDirection;
    Push(goal, 0.0f);

    bool found = false;
    while (!m_heap.empty() && !found && m_lastTaken < MaxTakenNodes)
    {
        Node* node = Pop();
        ++m_lastTaken;
        if (node == start)
        {
            found = true;
            break;
        }
        node->m_open = 0;
        for (int direction = 0; direction < 8; ++direction)
        {
            Node* neighbour = node->m_neighbours[direction];
            if (neighbour != nullptr)
                Visit(neighbour, node, direction, node->m_g + (IsDiagonal(direction) ? 1.4f : 1.0f));
        }
    }
    if (!found)
        return false;

    // Up to this point a failed search leaves the caller's old steps in place. The start cell is
    // left out of the new list, but a start equal to the goal still gives one step, the goal.
    steps->m_steps.clear();
    steps->m_startCol = startCol;
    steps->m_startRow = startRow;
    steps->m_goalCol = goalCol;
    steps->m_goalRow = goalRow;
    Node* node = start;
    for (int walked = 0; walked < MaxTakenNodes; ++walked)
    {
        if (node == goal)
        {
            steps->m_steps.push_back({ goal->m_col, goal->m_zRow });
            return true;
        }
        const int direction = node->m_parentDirection;
        Node* next = direction >= 0 && direction < NoDirection ? node->m_neighbours[direction] : nullptr;
        if (next == nullptr)
            break;
        node = next;
        if (node != goal)
            steps->m_steps.push_back({ node->m_col, node->m_zRow });
    }
    steps->m_steps.clear();
    return false;
}

void PathFinder::Visit(Node* node, Node* parent, int direction, float cost)
{
    // The only neighbour that can be the parent lies the opposite way; without a link back (the
    // parent is blocked) there is none.
    const int back = (direction + 4) % 8;
    const int parentDirection = node->m_neighbours[back] == parent ? back : -1;
    if (node->m_searchId == m_searchId)
    {
        if (node->m_open == 0 || !(cost < node->m_g))
            return;
        node->m_g = cost;
        if (parentDirection >= 0)
            node->m_parentDirection = parentDirection;
        const size_t index = static_cast<size_t>(node->m_heapIndex);
        m_heap[index].m_key = node->m_g + node->m_h;
        // A lower cost only lowers the key, so the entry can only move towards the root.
        SiftUp(index);
        return;
    }
    node->m_searchId = m_searchId;
    node->m_open = 1;
    // The larger of the two distances never exceeds the true cost, as a step costs at least 1 and
    // covers at most one cell on each axis: 3 columns and 1 row off gives 3, against 1.4 + 1 + 1 =
    // 3.4.
    node->m_h = static_cast<float>(std::max(Distance(node->m_col, m_targetCol), Distance(node->m_zRow, m_targetRow)));
    node->m_g = cost;
    // Kept: without a link back to the parent the direction of an earlier search stays.
    if (parentDirection >= 0)
        node->m_parentDirection = parentDirection;
    Push(node, node->m_g + node->m_h);
}

void PathFinder::Place(size_t index, const HeapEntry& entry)
{
    m_heap[index] = entry;
    entry.m_node->m_heapIndex = static_cast<int32_t>(index);
}

void PathFinder::Push(Node* node, float key)
{
    m_heap.push_back({ node, key });
    node->m_heapIndex = static_cast<int32_t>(m_heap.size() - 1);
    SiftUp(m_heap.size() - 1);
}

void PathFinder::SiftUp(size_t index)
{
    const HeapEntry entry = m_heap[index];
    while (index > 0)
    {
        const size_t parent = (index - 1) / 2;
        if (!(entry.m_key < m_heap[parent].m_key))
            break;
        Place(index, m_heap[parent]);
        index = parent;
    }
    Place(index, entry);
}

PathFinder::Node* PathFinder::Pop()
{
    Node* root = m_heap.front().m_node;
    root->m_heapIndex = -1;
    const HeapEntry last = m_heap.back();
    m_heap.pop_back();
    const size_t count = m_heap.size();
    if (count == 0)
        return root;
    // The hole left by the root runs down to the smaller child, the right one on equal keys; the
    // last entry then rises from where the hole ended.
    size_t hole = 0;
    for (;;)
    {
        const size_t left = 2 * hole + 1;
        if (left >= count)
            break;
        size_t child = left;
        if (left + 1 < count && !(m_heap[left].m_key < m_heap[left + 1].m_key))
            child = left + 1;
        Place(hole, m_heap[child]);
        hole = child;
    }
    Place(hole, last);
    // Needed when the last entry came from another branch: keys 1 2 3 9 8 4 5 lose the 1, 2 and 8
    // move up into the hole, and 5 lands under 8, so it must rise to give 2 5 3 9 8 4.
    SiftUp(hole);
    return root;
}
