#pragma once

#include "engine/include/IKepNavigationMesh.h"
#include "engine/scene/collision/KepNavCell.h"

#include <vector>

class KepMesh;

// Walkable cells made from a mesh's triangles, linked to the cells they share an edge with.
class KepNavigationMesh : public IKepNavigationMesh
{
public:
    KepNavigationMesh() {}
    ~KepNavigationMesh() override;

    // 0 on success, 1 when the mesh cannot be walked on.
    int Build(KepMesh* mesh);
    int Build(const std::vector<D3DXVECTOR3>& positions, const std::vector<WORD>& indices);
    KepNavCell* FindCell(const D3DXVECTOR3& point);
    static void SnapToCell(D3DXVECTOR3* out, KepNavCell* cell, const D3DXVECTOR3& point);
    const std::vector<KepNavCell*>& GetCells() const { return m_cells; }

    // --- IKepNavigationMesh
    void Release() override { delete this; }

private:
    KepNavigationMesh(const KepNavigationMesh&) = delete;
    KepNavigationMesh& operator=(const KepNavigationMesh&) = delete;

    bool AddCell(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2);
    void LinkNeighbours();
    // The edge of other that has both corners of edge of cell, or -1.
    static int SharesEdge(const KepNavCell* cell, int edge, const KepNavCell* other);
    void FreeCells();

    std::vector<KepNavCell*> m_cells;
};
