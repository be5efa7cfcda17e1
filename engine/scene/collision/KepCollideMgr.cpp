/*
 * Keeps the bodies and collision meshes and picks the triangles a moving body might hit.
 * CollideBody gathers nearby triangles of the current mesh and of the other bodies' boxes as plain
 * numbers in m_candidates, then leaves the movement to SlideBody; GetTriangle turns a number back
 * into corners. The numbers depend on the current mesh and on the order of the bodies, so adding
 * or removing either goes through Reserve, which empties the lists and sizes them for the new
 * total. Debug drawing also needs a renderer from Init.
 */
#include "engine/scene/collision/KepCollideMgr.h"

#include "engine/include/IKepRender.h"
#include "engine/include/KepExports.h"
#include "engine/scene/collision/KepMeshTriangles.h"
#include "engine/scene/meshes/KepMesh.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
const DWORD White = 0xFFFFFFFF;
const DWORD CandidateColour = 0x7FFF0000;
const DWORD TextureStages = 8;

// Compares the triangle's bounding box with the query box, axis by axis. Touching counts as
// overlap, and a slanted triangle may pass although it misses the box, so a candidate is only a
// possible hit.
bool Overlaps(const D3DXVECTOR3* corners, const KepBoundingBox& box)
{
    const float* lo = &box.m_min.x;
    const float* hi = &box.m_max.x;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float a = (&corners[0].x)[axis];
        const float b = (&corners[1].x)[axis];
        const float c = (&corners[2].x)[axis];
        if (std::max(a, std::max(b, c)) < lo[axis] || std::min(a, std::min(b, c)) > hi[axis])
            return false;
    }
    return true;
}

// A texture left bound by earlier drawing could otherwise tint the debug shapes.
void ClearTextures(IKepRender* render)
{
    for (DWORD stage = 0; stage < TextureStages; ++stage)
        render->SetTexture(stage, nullptr);
}
}

KepCollideMgr* KepCollideMgr::GetInstance()
{
    static KepCollideMgr instance;
    return &instance;
}

KepCollideMgr::KepCollideMgr()
    : m_currentMesh(-1), m_capacity(0), m_meshTriangleCount(0), m_debugSphere(nullptr), m_render(nullptr)
{
}

KepCollideMgr::~KepCollideMgr()
{
    Clear();
}

bool KepCollideMgr::Init(IKepRender* render)
{
    ReleaseSphere();
    m_render = render;
    IDirect3DDevice9* device = render != nullptr ? render->GetDevice() : nullptr;
    // A missing sphere is no error: Init still answers true and DrawBody then draws nothing.
    if (device == nullptr || FAILED(D3DXCreateSphere(device, 1.0f, 20, 20, &m_debugSphere, nullptr)))
        m_debugSphere = nullptr;
    return true;
}

void KepCollideMgr::ReleaseSphere()
{
    if (m_debugSphere != nullptr)
        m_debugSphere->Release();
    m_debugSphere = nullptr;
}

void KepCollideMgr::Clear()
{
    m_currentMesh = -1;
    m_meshTriangleCount = 0;
    for (KepCollisionMesh* mesh : m_meshes)
        delete mesh;
    m_meshes.clear();
    // Kept alive for their holders, whose Release then finds them unregistered.
    m_bodies.clear();
    Reserve(0);
    ReleaseSphere();
    m_render = nullptr;
}

// Swapping with empty vectors drops contents and memory together, so no candidate number outlives
// the layout it was made for. The capacity is ten for each body plus the triangles of every mesh,
// current or not: one mesh of 500 and two bodies give 520.
void KepCollideMgr::Reserve(unsigned size)
{
    std::vector<int>().swap(m_candidates);
    std::vector<int>().swap(m_excluded);
    std::vector<KepCollideTriangle>().swap(m_triangles);
    m_capacity = 0;
    if (size == 0)
        return;
    m_candidates.reserve(size);
    m_excluded.reserve(size);
    m_triangles.resize(size);
    m_capacity = size;
}

KepCollide* KepCollideMgr::AddBody(const D3DXVECTOR3& radii, const D3DXVECTOR3& centre)
{
    KepCollide* body = new (std::nothrow) KepCollide(radii, centre);
    if (body == nullptr)
        return nullptr;
    Reserve(m_capacity + KepCollide::BoxTriangleCount);
    m_bodies.push_back(body);
    return body;
}

void KepCollideMgr::RemoveBody(KepCollide* body)
{
    const std::vector<KepCollide*>::iterator found = std::find(m_bodies.begin(), m_bodies.end(), body);
    // An unknown body must not lower the capacity. After Clear it is 0, and subtracting ten from
    // that unsigned value would ask Reserve for a huge size.
    if (found == m_bodies.end())
        return;
    m_bodies.erase(found);
    Reserve(m_capacity - KepCollide::BoxTriangleCount);
}

int KepCollideMgr::AddMesh(KepMesh* mesh)
{
    KepMeshTriangles triangles;
    if (!triangles.Read(mesh, KepMeshTriangles::AllMaterials, "KepCollideMgr::AddMesh"))
        return -1;
    return AddTriangles(triangles.GetPositions(), triangles.GetIndices());
}

int KepCollideMgr::AddTriangles(const std::vector<D3DXVECTOR3>& positions, const std::vector<WORD>& indices)
{
    // Checking each index once here lets the gathering loop and GetTriangle look up vertices
    // without a test of their own.
    for (WORD index : indices)
    {
        if (index >= positions.size())
            return -1;
    }
    KepCollisionMesh* made = new (std::nothrow) KepCollisionMesh;
    if (made == nullptr)
        return -1;
    made->m_vertexCount = static_cast<unsigned>(positions.size());
    // Indices that do not fill a triangle are dropped: 8 indices make 2 triangles and the last two
    // are left out.
    made->m_triangleCount = static_cast<unsigned>(indices.size() / 3);
    made->m_indices.assign(indices.begin(), indices.begin() + made->m_triangleCount * 3);
    made->m_vertices.reserve(made->m_vertexCount);
    for (const D3DXVECTOR3& position : positions)
        made->m_vertices.push_back(KepColourVertex{ position, White });
    m_meshes.push_back(made);
    m_currentMesh = static_cast<int>(m_meshes.size()) - 1;
    m_meshTriangleCount = made->m_triangleCount;
    Reserve(m_capacity + made->m_triangleCount);
    return m_currentMesh;
}

// Answers 0 when the mesh is removed and 1 for a bad index. Meshes behind the removed one move
// down a place, so the numbers AddMesh gave for them are then one too high.
int KepCollideMgr::RemoveMesh(int index)
{
    if (index < 0 || index >= GetMeshCount())
        return 1;
    KepCollisionMesh* removed = m_meshes[index];
    const unsigned removedTriangles = removed->m_triangleCount;
    delete removed;
    m_meshes.erase(m_meshes.begin() + index);
    // The current mesh stays current at its new place; when it goes, the newest left takes over.
    if (index < m_currentMesh)
        --m_currentMesh;
    else if (index == m_currentMesh)
        m_currentMesh = GetMeshCount() - 1;
    // With the last mesh gone m_currentMesh is -1, and the count must be 0 because body triangle
    // numbers start at it.
    m_meshTriangleCount = m_currentMesh >= 0 ? m_meshes[m_currentMesh]->m_triangleCount : 0;
    Reserve(m_capacity - removedTriangles);
    return 0;
}

const KepCollisionMesh* KepCollideMgr::GetMesh(int index) const
{
    return index >= 0 && index < GetMeshCount() ? m_meshes[index] : nullptr;
}

void KepCollideMgr::CollideBody(KepCollide* body)
{
    // Without a current mesh the body takes its whole velocity, and the boxes of other bodies do
    // not stop it either.
    if (m_currentMesh < 0)
    {
        body->m_centre += body->m_velocity;
        return;
    }
    m_candidates.clear();
    m_excluded.clear();
    // The query box extends twice the move's length plus the radius on each axis: a move of length
    // 3 with a radius of 1 searches 7 units either way. Triangles outside it never reach
    // SlideBody, so a smaller reach could let the body pass through something.
    const float reach = 2.0f * KepCollideMath::Length(body->m_velocity);
    const D3DXVECTOR3 grow(reach + body->m_radii.x, reach + body->m_radii.y, reach + body->m_radii.z);
    KepBoundingBox query;
    query.m_max = body->m_centre + grow;
    query.m_min = body->m_centre - grow;
    GatherMeshTriangles(query);
    GatherBodyTriangles(body, query);
    SlideBody(body);
}

void KepCollideMgr::AddCandidate(int identifier, const D3DXVECTOR3* corners, const KepBoundingBox& query)
{
    // The capacity test keeps push_back inside the reserved memory, so the list does not
    // reallocate during a move.
    if (Overlaps(corners, query) && m_candidates.size() < m_capacity)
        m_candidates.push_back(identifier);
}

void KepCollideMgr::GatherMeshTriangles(const KepBoundingBox& query)
{
    const KepCollisionMesh* mesh = m_meshes[m_currentMesh];
    for (unsigned triangle = 0; triangle < mesh->m_triangleCount; ++triangle)
    {
        D3DXVECTOR3 corners[3];
        for (int corner = 0; corner < 3; ++corner)
            corners[corner] = mesh->m_vertices[mesh->m_indices[triangle * 3 + corner]].m_position;
        AddCandidate(static_cast<int>(triangle), corners, query);
    }
}

void KepCollideMgr::GatherBodyTriangles(const KepCollide* body, const KepBoundingBox& query)
{
    for (size_t position = 0; position < m_bodies.size(); ++position)
    {
        const KepCollide* other = m_bodies[position];
        if (other == body || !other->IsObstacle())
            continue;
        // Numbers follow the position in m_bodies, and skipped bodies still use up their ten, so
        // that GetTriangle can find the body by division alone. With 500 mesh triangles, box
        // triangle 3 of body 1 is 500 + 10 + 3 = 513.
        const int first = static_cast<int>(m_meshTriangleCount + KepCollide::BoxTriangleCount * position);
        for (int k = 0; k < KepCollide::BoxTriangleCount; ++k)
        {
            D3DXVECTOR3 corners[3];
            other->GetBoxTriangle(k, corners);
            AddCandidate(first + k, corners, query);
        }
    }
}

// Reverses the numbering of the gathering functions: with 500 mesh triangles, 513 leaves 13, which
// is body 1, triangle 3. It checks no range, so pass only numbers from the current candidate list.
void KepCollideMgr::GetTriangle(int identifier, const D3DXVECTOR3& scale, D3DXVECTOR3* corners) const
{
    const unsigned id = static_cast<unsigned>(identifier);
    if (id < m_meshTriangleCount)
    {
        const KepCollisionMesh* mesh = m_meshes[m_currentMesh];
        for (int corner = 0; corner < 3; ++corner)
            corners[corner] = mesh->m_vertices[mesh->m_indices[id * 3 + corner]].m_position;
    }
    else
    {
        const unsigned boxTriangle = id - m_meshTriangleCount;
        m_bodies[boxTriangle / KepCollide::BoxTriangleCount]->GetBoxTriangle(boxTriangle % KepCollide::BoxTriangleCount,
                                                                             corners);
    }
    for (int corner = 0; corner < 3; ++corner)
        corners[corner] = KepCollideMath::Scale(corners[corner], scale);
}

void KepCollideMgr::DrawBody(const KepCollide* body)
{
    if (m_debugSphere == nullptr || m_render == nullptr || body == nullptr)
        return;
    if (m_render->BeginCustomState() != 0)
        return;
    D3DXMATRIX world;
    // The debug sphere has radius 1, so scaling it by the radii gives the body's ellipsoid. The
    // centre can be written straight into the translation row because a scaling matrix leaves it
    // zero.
    D3DXMatrixScaling(&world, body->m_radii.x, body->m_radii.y, body->m_radii.z);
    world._41 = body->m_centre.x;
    world._42 = body->m_centre.y;
    world._43 = body->m_centre.z;
    m_render->SetTransform(D3DTS_WORLD, &world);
    m_render->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    m_render->SetRenderState(D3DRS_LIGHTING, FALSE);
    ClearTextures(m_render);
    m_render->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    m_debugSphere->DrawSubset(0);
    m_render->EndCustomState();
}

void KepCollideMgr::DrawWorld()
{
    if (m_currentMesh < 0 || m_render == nullptr)
        return;
    if (m_render->BeginCustomState() != 0)
        return;
    D3DXMATRIX world;
    // Everything below is drawn 0.1 higher than it collides, which keeps the lines from coinciding
    // with visible surfaces in the same place.
    D3DXMatrixTranslation(&world, 0.0f, 0.1f, 0.0f);
    m_render->SetTransform(D3DTS_WORLD, &world);
    m_render->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    m_render->SetRenderState(D3DRS_LIGHTING, FALSE);
    ClearTextures(m_render);
    m_render->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    const KepCollisionMesh* mesh = m_meshes[m_currentMesh];
    // An empty mesh is skipped, as Direct3D does not accept a draw call with no primitives.
    if (mesh->m_triangleCount > 0)
        m_render->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, mesh->m_vertexCount, mesh->m_triangleCount,
                                         mesh->m_indices.data(), D3DFMT_INDEX16, mesh->m_vertices.data(),
                                         sizeof(KepColourVertex));
    for (const KepCollide* body : m_bodies)
        body->DrawBox(m_render);

    // The candidates follow as filled, blended triangles; without depth writes they do not hide
    // one another.
    m_render->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    m_render->SetRenderState(D3DRS_LIGHTING, TRUE);
    m_render->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    m_render->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    m_render->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_render->SetRenderState(D3DRS_ALPHAREF, 0);
    const D3DXVECTOR3 unit(1.0f, 1.0f, 1.0f);
    // These are the candidates of the last body that went through CollideBody, and the list is
    // empty after a mesh or body was added or removed. The unit scale leaves their corners in
    // world space.
    for (int identifier : m_candidates)
    {
        D3DXVECTOR3 corners[3];
        GetTriangle(identifier, unit, corners);
        KepColourVertex vertices[3];
        for (int corner = 0; corner < 3; ++corner)
            vertices[corner] = KepColourVertex{ corners[corner], CandidateColour };
        m_render->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, sizeof(KepColourVertex));
    }
    m_render->EndCustomState();
}
