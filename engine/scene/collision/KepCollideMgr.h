#pragma once

#include "engine/include/KepGeometry.h"
#include "engine/scene/collision/KepCollide.h"
#include "engine/scene/collision/KepCollideTriangle.h"

#include <vector>

class IKepRender;
class KepMesh;

// One static triangle mesh of the collision world.
struct KepCollisionMesh
{
    unsigned m_vertexCount = 0;
    unsigned m_triangleCount = 0;
    std::vector<KepColourVertex> m_vertices;
    std::vector<WORD> m_indices;
};

struct KepCollideContact
{
    enum Kind
    {
        Face = 1,
        Edge = 2,
        Corner = 3,
        Embedded = 4,
    };

    int m_triangle;
    float m_distance;
    int m_kind;
    KepCollideTriangle m_plane;
};

// The collision world: the registered bodies, the meshes (the newest is current) and the working
// arrays indexed by triangle identifier (mesh triangles first, then ten per body).
class KepCollideMgr
{
public:
    enum
    {
        MaxSweeps = 30,
    };

    static KepCollideMgr* GetInstance();

    bool Init(IKepRender* render);
    // Meshes go; bodies still registered are only unregistered, since their holders release them.
    void Clear();

    KepCollide* AddBody(const D3DXVECTOR3& radii, const D3DXVECTOR3& centre);
    void RemoveBody(KepCollide* body);
    // The new mesh's index, or -1 when the mesh cannot be read.
    int AddMesh(KepMesh* mesh);
    // As AddMesh, from positions and three corners a triangle (each below the position count).
    int AddTriangles(const std::vector<D3DXVECTOR3>& positions, const std::vector<WORD>& indices);
    // 1 when there is no mesh at index.
    int RemoveMesh(int index);
    int GetMeshCount() const { return static_cast<int>(m_meshes.size()); }
    int GetBodyCount() const { return static_cast<int>(m_bodies.size()); }
    int GetCurrentMesh() const { return m_currentMesh; }
    const KepCollisionMesh* GetMesh(int index) const;
    unsigned GetCapacity() const { return m_capacity; }

    void CollideBody(KepCollide* body);
    void GetTriangle(int identifier, const D3DXVECTOR3& scale, D3DXVECTOR3* corners) const;
    const std::vector<int>& GetCandidates() const { return m_candidates; }
    const std::vector<int>& GetExcluded() const { return m_excluded; }

    void DrawBody(const KepCollide* body);
    void DrawWorld();

    // Sweep and slide, for the body whose candidates were gathered last.
    void SlideBody(KepCollide* body);
    std::vector<KepCollideContact> Sweep(KepRay* ray);
    bool EmbeddedContact(KepCollideTriangle* triangle, const D3DXVECTOR3& centre, D3DXVECTOR3* contactPoint);

private:
    KepCollideMgr();
    ~KepCollideMgr();
    KepCollideMgr(const KepCollideMgr&) = delete;
    KepCollideMgr& operator=(const KepCollideMgr&) = delete;

    void Reserve(unsigned size);
    void GatherMeshTriangles(const KepBoundingBox& query);
    void GatherBodyTriangles(const KepCollide* body, const KepBoundingBox& query);
    void AddCandidate(int identifier, const D3DXVECTOR3* corners, const KepBoundingBox& query);
    bool IsExcluded(int identifier) const;
    void Exclude(int identifier);
    bool SweepTriangle(int identifier, KepRay* ray, KepCollideContact* contact);
    bool EdgeOrCorner(KepCollideTriangle* triangle, KepRay* ray, const D3DXVECTOR3& onPlane,
                      KepCollideContact* contact);
    static void KeepContact(std::vector<KepCollideContact>* contacts, KepCollideContact* contact);
    void ReleaseSphere();

    std::vector<KepCollide*> m_bodies;
    std::vector<KepCollisionMesh*> m_meshes;
    int m_currentMesh;
    unsigned m_capacity;
    unsigned m_meshTriangleCount;
    // Sized to the capacity up front; the counts are the vectors' sizes.
    std::vector<int> m_candidates;
    std::vector<int> m_excluded;
    std::vector<KepCollideTriangle> m_triangles;
    ID3DXMesh* m_debugSphere;
    IKepRender* m_render;
};
