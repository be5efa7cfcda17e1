/*
 * Turns a mesh's triangles into walkable cells, links cells that share an edge, and finds the cell
 * for a point. Build frees the old cells, checks the indices, makes one cell per triangle and
 * links them once all exist. FindCell then picks a cell and SnapToCell moves a point onto it. The
 * mesh owns its cells, so a cell pointer is dead after a rebuild or the mesh's destruction.
 */
#include "engine/scene/collision/KepNavigationMesh.h"

#include "engine/scene/collision/KepMeshTriangles.h"

#include <cmath>
#include <new>

namespace
{
const float FarAway = 3.4e38f;

// Both directions count, because neighbouring triangles with the same winding run along their
// shared edge in opposite directions.
bool SameCorners(const D3DXVECTOR3& a0, const D3DXVECTOR3& a1, const D3DXVECTOR3& b0, const D3DXVECTOR3& b1)
{
    return (a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0);
}
}

KepNavigationMesh::~KepNavigationMesh()
{
    FreeCells();
}

void KepNavigationMesh::FreeCells()
{
    for (KepNavCell* cell : m_cells)
        delete cell;
    m_cells.clear();
}

int KepNavigationMesh::Build(KepMesh* mesh)
{
    KepMeshTriangles triangles;
    if (!triangles.Read(mesh, KepMeshTriangles::SingleListMaterial, "KepNavigationMesh::Build"))
        return 1;
    return Build(triangles.GetPositions(), triangles.GetIndices());
}

int KepNavigationMesh::Build(const std::vector<D3DXVECTOR3>& positions, const std::vector<WORD>& indices)
{
    FreeCells();
    // Left-over indices make no cell: 8 indices give 2 triangles.
    const size_t triangleCount = indices.size() / 3;
    if (triangleCount == 0)
        return 1;
    // The whole list is checked before the first cell is made, so the loop below cannot read past
    // positions.
    for (WORD index : indices)
    {
        if (index >= positions.size())
            return 1;
    }
    for (size_t triangle = 0; triangle < triangleCount; ++triangle)
    {
        if (!AddCell(positions[indices[triangle * 3]], positions[indices[triangle * 3 + 1]],
                     positions[indices[triangle * 3 + 2]]))
        {
            FreeCells();
            return 1;
        }
    }
    LinkNeighbours();
    return 0;
}

bool KepNavigationMesh::AddCell(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2)
{
    KepNavCell* cell = new (std::nothrow) KepNavCell(p0, p1, p2);
    if (cell == nullptr)
        return false;
    m_cells.push_back(cell);
    return true;
}

int KepNavigationMesh::SharesEdge(const KepNavCell* cell, int edge, const KepNavCell* other)
{
    const D3DXVECTOR3& a = cell->m_corners[edge];
    const D3DXVECTOR3& b = cell->m_corners[(edge + 1) % 3];
    for (int otherEdge = 0; otherEdge < 3; ++otherEdge)
    {
        if (SameCorners(a, b, other->m_corners[otherEdge], other->m_corners[(otherEdge + 1) % 3]))
            return otherEdge;
    }
    return -1;
}

void KepNavigationMesh::LinkNeighbours()
{
    // Corners must match exactly: edges equal only up to rounding stay unlinked.
    for (KepNavCell* cell : m_cells)
    {
        for (KepNavCell* other : m_cells)
        {
            if (other == cell)
                continue;
            for (int edge = 0; edge < 3; ++edge)
            {
                if (cell->m_neighbours[edge] != nullptr)
                    continue;
                const int otherEdge = SharesEdge(cell, edge, other);
                if (otherEdge < 0)
                    continue;
                // Linking both sides at once lets the later visit from the other cell skip this
                // edge.
                cell->m_neighbours[edge] = other;
                other->m_neighbours[otherEdge] = cell;
                break;
            }
        }
    }
}

// Cells that contain the point in x and z beat all others, and among them the nearest in height
// wins: with floors at 0 and 3, a point at height 2.5 gets the upper one. Failing that, the cell
// whose border crossing, on the line from its centre to the point, lies nearest is taken. Null
// when no cell qualifies.
KepNavCell* KepNavigationMesh::FindCell(const D3DXVECTOR3& point)
{
    float bestInside = FarAway;
    float bestOutside = FarAway;
    KepNavCell* chosen = nullptr;
    bool containing = false;
    for (KepNavCell* cell : m_cells)
    {
        if (cell->Contains(point.x, point.z))
        {
            const float difference = std::fabs(cell->Height(point.x, point.z) - point.y);
            if (!containing || difference < bestInside)
            {
                chosen = cell;
                bestInside = difference;
            }
            containing = true;
            continue;
        }
        if (containing)
            continue;
        const KepNavSegment segment = { { cell->m_centre.x, cell->m_centre.z }, { point.x, point.z } };
        KepNavCell* neighbour = nullptr;
        int edge = 0;
        float crossing[2] = { 0.0f, 0.0f };
        if (cell->ClassifySegment(segment, &neighbour, &edge, crossing) != 2)
            continue;
        // The crossing is raised to the cell's own height, so the distance also tells storeys
        // apart.
        const D3DXVECTOR3 lifted(crossing[0], cell->Height(crossing[0], crossing[1]), crossing[1]);
        const D3DXVECTOR3 apart = lifted - point;
        const float distance = std::sqrt(apart.x * apart.x + apart.y * apart.y + apart.z * apart.z);
        if (distance < bestOutside)
        {
            chosen = cell;
            bestOutside = distance;
        }
    }
    return chosen;
}

void KepNavigationMesh::SnapToCell(D3DXVECTOR3* out, KepNavCell* cell, const D3DXVECTOR3& point)
{
    *out = point;
    if (!cell->Contains(point.x, point.z))
        cell->ClampPoint(&out->x, &out->z);
    // The height is read last, at the clamped x and z; the point's own y is discarded.
    out->y = cell->Height(out->x, out->z);
}
