#pragma once

#include "engine/scene/collision/KepCollideTriangle.h"

// An edge in the ground plane (x, z); its normal is found on first use.
struct KepNavEdge
{
    float m_start[2];
    float m_end[2];
    float m_normal[2];
    bool m_normalValid;

    KepNavEdge();
    void Set(const D3DXVECTOR3& start, const D3DXVECTOR3& end);
    // 2 on the normal's side beyond tolerance, 1 on the other side, 0 on the edge.
    int Side(float x, float z, float tolerance);
};

// A segment in the ground plane.
struct KepNavSegment
{
    float m_start[2];
    float m_end[2];

    // 2 crossing, 3 the line crosses the edge, 4 the segment crosses the edge's line, 1 neither,
    // 0 on one line, 5 parallel; point receives the crossing on the segment's line.
    int IntersectEdge(const KepNavEdge& edge, float* point) const;
};

// One walkable triangle of a navigation mesh; edge k runs from corner k to corner k + 1.
struct KepNavCell
{
    KepCollideTriangle m_triangle;
    D3DXVECTOR3 m_corners[3];
    D3DXVECTOR3 m_centre;
    KepNavCell* m_neighbours[3];
    KepNavEdge m_edges[3];

    KepNavCell(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2);

    bool Contains(float x, float z);
    // 2: leaves through edge (its neighbour and the crossing given), 1: ends strictly inside, 0 otherwise.
    int ClassifySegment(const KepNavSegment& segment, KepNavCell** neighbour, int* edge, float* point);
    // Moves x and z into the cell; true when they moved.
    bool ClampPoint(float* x, float* z);
    // 0 for a vertical cell.
    float Height(float x, float z);
};
