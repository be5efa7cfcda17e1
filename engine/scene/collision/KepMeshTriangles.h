#pragma once

#include "engine/include/KepPlatform.h"

#include <vector>

class KepMesh;
class KepVertexBuffer;

// The positions and triangle corners of a mesh's first variants, joined into one list, as the
// collision world, the navigation mesh and the octree read them.
class KepMeshTriangles
{
public:
    enum
    {
        // Corners are 16-bit: a larger mesh would wrap them onto other vertices.
        MaxVertices = 65535,
    };
    // Farther than any world is built; beyond it products of coordinates overflow to infinity.
    static const float MaxCoordinate;

    enum Mode
    {
        // Every material of each part's first variant; strips become triangle lists.
        AllMaterials,
        // Every variant must hold at most one material, stored as a list; the first is read.
        SingleListMaterial,
    };

    // False, with a trace naming caller, when the mesh cannot be read in that mode.
    bool Read(KepMesh* mesh, Mode mode, const char* caller);

    unsigned GetVertexCount() const { return static_cast<unsigned>(m_positions.size()); }
    unsigned GetTriangleCount() const { return static_cast<unsigned>(m_indices.size() / 3); }
    const std::vector<D3DXVECTOR3>& GetPositions() const { return m_positions; }
    const std::vector<WORD>& GetIndices() const { return m_indices; }
    void GetTriangle(unsigned triangle, D3DXVECTOR3* corners) const;

private:
    bool CheckSingleListMaterials(KepMesh* mesh) const;
    void Collect(KepMesh* mesh, Mode mode, std::vector<KepVertexBuffer*>* buffers) const;
    bool Append(KepVertexBuffer* buffer);

    std::vector<D3DXVECTOR3> m_positions;
    std::vector<WORD> m_indices;
};
