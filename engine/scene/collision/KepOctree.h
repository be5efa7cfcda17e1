#pragma once

#include "engine/include/IKepOctree.h"
#include "engine/include/KepGeometry.h"

#include <cstdint>
#include <string>
#include <vector>

class KepMesh;

// One cube of the tree; links are node indices, -1 for none.
struct KepOctreeNode
{
    KepBoundingBox m_box;
    int32_t m_children[8];
    int32_t m_neighbours[6];
    std::vector<int32_t> m_triangles;

    KepOctreeNode();
};

// The cache's fixed part of a node record; the triangle indices follow it.
struct KepOctreeNodeRecord
{
    float m_max[3];
    float m_min[3];
    int32_t m_children[8];
    int32_t m_neighbours[6];
    int32_t m_triangleCount;
};
static_assert(sizeof(KepOctreeNodeRecord) == 84, "node records start with 84 bytes");

// A cube tree over an unskinned mesh's triangles, kept in "<mesh name>.oct" in the current folder.
class KepOctree : public IKepOctree
{
public:
    enum
    {
        LeafSize = 25,
        MaxSubdivided = 8,
        MaxNodes = 1 + 8 * MaxSubdivided,
    };

    KepOctree();
    ~KepOctree() override;

    // 0 on success, 1 when the mesh cannot hold a tree.
    int Build(KepMesh* mesh);
    // False when the file is missing or does not belong to this mesh's tree.
    bool LoadCache(KepMesh* mesh);
    bool SaveCache(KepMesh* mesh);
    static std::string CacheName(const char* meshName);
    static bool TriangleOverlapsBox(const KepBoundingBox& box, const D3DXVECTOR3* corners);

    const std::vector<KepOctreeNode*>& GetNodes() const { return m_nodes; }
    unsigned GetTriangleCount() const { return m_triangleCount; }
    bool IsFromCache() const { return m_fromCache; }

    // --- IKepOctree
    void Release() override { delete this; }
    int IntersectRay(D3DXVECTOR3* hit, const D3DXVECTOR3* direction, const D3DXVECTOR3* origin) override;

private:
    KepOctree(const KepOctree&) = delete;
    KepOctree& operator=(const KepOctree&) = delete;

    bool CreateRoot();
    void RootCube(KepBoundingBox* box) const;
    void Subdivide(int node, unsigned leafSize, int* counter);
    void LinkNeighbours();
    void FindNeighbour(int node, const KepBoxFace& face, int faceIndex, int* best, float* bestExtent) const;
    bool ParseCache(const std::vector<unsigned char>& bytes, std::vector<KepOctreeNode*>* nodes) const;
    void GetTriangle(unsigned triangle, D3DXVECTOR3* corners) const;
    void FreeNodes();

    std::vector<KepOctreeNode*> m_nodes;
    unsigned m_vertexCount;
    unsigned m_triangleCount;
    std::vector<D3DXVECTOR3> m_positions;
    std::vector<WORD> m_triangles;
    bool m_fromCache;
};
