#pragma once

#include <cstdint>
#include <deque>
#include <vector>

// One cell to walk: its column and its row negated (z grows north).
struct PathStep
{
    int32_t m_col;
    int32_t m_zRow;
};

// What a search leaves for its mover: the cells still to walk, first to last, and the start and
// goal cells of the last search that found a way.
struct PathSteps
{
    std::deque<PathStep> m_steps;
    int32_t m_startCol = 0;
    int32_t m_startRow = 0;
    int32_t m_goalCol = 0;
    int32_t m_goalRow = 0;
};

// The cells of one map linked to their walkable neighbours, searched best first over a binary
// heap from the goal back to the start, so that the parents followed from the start lead to the
// goal. Neighbour and parent directions are the movers' codes: 0 north-west, 1 north,
// 2 north-east, 3 east, 4 south-east, 5 south, 6 south-west, 7 west, 8 none.
class PathFinder
{
public:
    // Nodes a search may take from the heap, and cells a path may hold.
    enum
    {
        MaxTakenNodes = 511,
        NoDirection = 8
    };

    PathFinder();
    ~PathFinder();

    // width x height cells, none blocked, no links yet.
    void Create(int width, int height);
    // Ignored outside the grid.
    void SetBlocked(int col, int row, uint8_t blocked);
    bool IsBlocked(int col, int row) const;
    // Every cell, blocked or not, is linked to each neighbour inside the grid that is not blocked;
    // a diagonal link does not care about the two cells beside it.
    void BuildGraph();
    // Rows may be given negated. False, with the steps unchanged, when either cell lies outside or
    // the start is not reached within MaxTakenNodes; false with the steps emptied when the parents
    // do not lead from the start to the goal.
    bool FindPath(PathSteps* steps, int startCol, int startRow, int goalCol, int goalRow);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Nodes taken from the heap by the last search.
    int GetLastTakenCount() const { return m_lastTaken; }

private:
    // Laid out to stay 64 bytes in the 32-bit client, with the heap position beside it.
    struct Node
    {
        Node* m_neighbours[8];
        uint8_t m_blocked;
        uint8_t m_open;
        int32_t m_col;
        int32_t m_zRow;
        int32_t m_searchId;
        float m_g;
        float m_h;
        int32_t m_parentDirection;
        // Where the node waits in the heap while open.
        int32_t m_heapIndex;
    };
    struct HeapEntry
    {
        Node* m_node;
        float m_key;
    };

    Node* NodeAt(int col, int row);
    // node is parent's neighbour in direction.
    void Visit(Node* node, Node* parent, int direction, float cost);
    void Push(Node* node, float key);
    Node* Pop();
    void SiftUp(size_t index);
    void Place(size_t index, const HeapEntry& entry);

    std::vector<Node> m_nodes;
    int m_width;
    int m_height;
    int m_searchCounter;
    int m_searchId;
    int m_targetCol;
    int m_targetRow;
    int m_lastTaken;
    std::vector<HeapEntry> m_heap;
};
