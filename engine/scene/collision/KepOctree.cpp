/*
 * Builds a tree of cubes over a mesh's triangles, keeps it in a cache file, and tests rays against
 * the mesh. Build copies the triangles first, then tries LoadCache; only when that fails does it
 * create the root, subdivide it, link neighbours and save the result. Nodes refer to each other by
 * their index in m_nodes, so the order of that list is part of both the tree and the file.
 * IntersectRay works on the copied triangles directly and does not walk the tree.
 */
#include "engine/scene/collision/KepOctree.h"

#include "engine/include/KepExports.h"
#include "engine/include/KepWholeFile.h"
#include "engine/scene/collision/KepMeshTriangles.h"
#include "engine/scene/meshes/KepMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace
{
// Octant i's direction from the parent's centre, per axis.
const signed char OctantSigns[8][3] = {
    { -1, -1, 1 }, { 1, -1, 1 }, { -1, -1, -1 }, { 1, -1, -1 }, { -1, 1, 1 }, { 1, 1, 1 }, { -1, 1, -1 }, { 1, 1, -1 },
};

// Starting value of the search for the smallest neighbouring face: 2 to the power 31, so a face
// must be smaller than this to be taken.
const float NoExtent = 2147483648.0f;

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The 26 planes of the trivial rejections, as bits: faces 0-5, edges 6-17, corners 18-25.
uint32_t FaceCode(const D3DXVECTOR3& v)
{
    uint32_t code = 0;
    const float c[3] = { v.x, v.y, v.z };
    // Each axis owns two bits, the positive side first: (0.7, 0, -0.6) sets bits 0 and 5. A
    // coordinate of exactly 0.5 still counts as inside.
    for (int axis = 0; axis < 3; ++axis)
    {
        if (c[axis] > 0.5f)
            code |= 1u << (axis * 2);
        if (c[axis] < -0.5f)
            code |= 1u << (axis * 2 + 1);
    }
    return code;
}

// Tests the twelve planes that each touch one edge of the unit cube at 45 degrees. On such an edge
// two coordinates are 0.5 in size, hence the limit of 1: (0.7, 0.6, 0) gives x + y = 1.3 and sets
// bit 6.
uint32_t EdgeCode(const D3DXVECTOR3& v)
{
    const float pairs[3][2] = { { v.x, v.y }, { v.x, v.z }, { v.y, v.z } };
    uint32_t code = 0;
    for (int pair = 0; pair < 3; ++pair)
    {
        const float a = pairs[pair][0];
        const float b = pairs[pair][1];
        const float sums[4] = { a + b, a - b, -a + b, -a - b };
        for (int k = 0; k < 4; ++k)
        {
            if (sums[k] > 1.0f)
                code |= 1u << (6 + pair * 4 + k);
        }
    }
    return code;
}

// Tests the eight planes that each touch one corner of the unit cube, where the three sizes add up
// to 1.5. The bits of k choose which axes are negated: (0.6, 0.6, -0.6) reaches 1.8 for k = 4 and
// sets bit 22.
uint32_t CornerCode(const D3DXVECTOR3& v)
{
    uint32_t code = 0;
    for (int k = 0; k < 8; ++k)
    {
        const float sum = ((k & 1) ? -v.x : v.x) + ((k & 2) ? -v.y : v.y) + ((k & 4) ? -v.z : v.z);
        if (sum > 1.5f)
            code |= 1u << (18 + k);
    }
    return code;
}

void AppendBytes(std::vector<unsigned char>* bytes, const void* data, size_t size)
{
    const unsigned char* first = static_cast<const unsigned char*>(data);
    if (size != 0)
        bytes->insert(bytes->end(), first, first + size);
}

// Reads at most limit bytes, so an oversized file is refused without being loaded whole. The bytes
// are meaningful only when this returns true. A read error looks like the end of the file, which
// leaves shortened data to the size checks in ParseCache.
bool ReadFile(const std::string& name, size_t limit, std::vector<unsigned char>* bytes)
{
    FILE* file = fopen(name.c_str(), "rb");
    if (file == nullptr)
        return false;
    bytes->clear();
    unsigned char chunk[4096];
    size_t got;
    bool fits = true;
    while (fits && (got = fread(chunk, 1, sizeof(chunk), file)) > 0)
    {
        fits = bytes->size() + got <= limit;
        if (fits)
            bytes->insert(bytes->end(), chunk, chunk + got);
    }
    fclose(file);
    return fits;
}
}

KepOctreeNode::KepOctreeNode()
{
    m_box.m_max = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_box.m_min = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // Index 0 is the root, so a missing link has to be -1 rather than zero.
    for (int32_t& child : m_children)
        child = -1;
    for (int32_t& neighbour : m_neighbours)
        neighbour = -1;
}

KepOctree::KepOctree() : m_vertexCount(0), m_triangleCount(0), m_fromCache(false)
{
}

KepOctree::~KepOctree()
{
    FreeNodes();
}

void KepOctree::FreeNodes()
{
    for (KepOctreeNode* node : m_nodes)
        delete node;
    m_nodes.clear();
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<D3DXVECTOR3>().swap(m_positions);
    std::vector<WORD>().swap(m_triangles);
}

std::string KepOctree::CacheName(const char* meshName)
{
    std::string name = meshName != nullptr ? meshName : "";
    // Only the file-name part: the cache stays in the current folder.
    const size_t slash = name.find_last_of("/\\:");
    // The folders go first, so that a dot in a folder name is not taken for the extension. Only
    // the last dot cuts: "models/hall.v2.mesh" becomes "hall.v2.oct".
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name + ".oct";
}

int KepOctree::Build(KepMesh* mesh)
{
    if (mesh == nullptr || mesh->IsSkinned())
        return 1;
    KepMeshTriangles triangles;
    if (!triangles.Read(mesh, KepMeshTriangles::SingleListMaterial, "KepOctree::Build") ||
        triangles.GetTriangleCount() == 0)
        return 1;
    // The old tree is dropped only after the new mesh has been accepted; a refused mesh leaves it
    // as it was.
    FreeNodes();
    m_positions = triangles.GetPositions();
    m_triangles = triangles.GetIndices();
    m_vertexCount = triangles.GetVertexCount();
    m_triangleCount = triangles.GetTriangleCount();
    // The positions and counts above must be set by now, because the cache is checked against
    // them.
    m_fromCache = LoadCache(mesh);
    if (m_fromCache)
        return 0;
    if (!CreateRoot())
    {
        FreeNodes();
        return 1;
    }
    int counter = 0;
    Subdivide(0, LeafSize, &counter);
    LinkNeighbours();
    // The result is ignored: without a cache file the tree in memory is still complete.
    SaveCache(mesh);
    return 0;
}

// Makes a cube around the origin, not around the mesh: its half size is the largest absolute
// coordinate. Vertices (2, 0, 1) and (10, 3, -4) give a cube from -10 to 10 on each axis. The same
// positions give the same bits again, which ParseCache relies on.
void KepOctree::RootCube(KepBoundingBox* box) const
{
    float h = 0.0f;
    for (const D3DXVECTOR3& position : m_positions)
    {
        h = std::max(h, std::fabs(position.x));
        h = std::max(h, std::fabs(position.y));
        h = std::max(h, std::fabs(position.z));
    }
    box->m_max = D3DXVECTOR3(h, h, h);
    box->m_min = D3DXVECTOR3(-h, -h, -h);
}

bool KepOctree::CreateRoot()
{
    KepOctreeNode* root = new (std::nothrow) KepOctreeNode;
    if (root == nullptr)
        return false;
    RootCube(&root->m_box);
    root->m_triangles.reserve(m_triangleCount);
    for (unsigned triangle = 0; triangle < m_triangleCount; ++triangle)
        root->m_triangles.push_back(static_cast<int32_t>(triangle));
    m_nodes.push_back(root);
    return true;
}

void KepOctree::GetTriangle(unsigned triangle, D3DXVECTOR3* corners) const
{
    for (unsigned corner = 0; corner < 3; ++corner)
        corners[corner] = m_positions[m_triangles[triangle * 3 + corner]];
}

// Divides a node with more than leafSize triangles into eight children, depth first. The parent
// keeps its list, and a triangle goes into every child it may overlap, so the lists of siblings
// can share triangles. The counter is shared by the whole recursion.
void KepOctree::Subdivide(int nodeIndex, unsigned leafSize, int* counter)
{
    if (m_nodes[nodeIndex]->m_triangles.size() <= leafSize)
        return;
    // At most eight cells divide in a whole build, the first met depth first.
    if (*counter > MaxSubdivided - 1)
        return;
    ++*counter;
    const KepBoundingBox parentBox = m_nodes[nodeIndex]->m_box;
    D3DXVECTOR3 centre;
    parentBox.GetCenter(&centre);
    // A quarter of the parent's size is half of a child's. For a parent from -10 to 10 it is 5, so
    // octant 1 has its centre at (5, -5, 5) and spans (0, -10, 0) to (10, 0, 10).
    const D3DXVECTOR3 quarter = (parentBox.m_max - parentBox.m_min) * 0.25f;
    for (int octant = 0; octant < 8; ++octant)
    {
        KepOctreeNode* child = new (std::nothrow) KepOctreeNode;
        if (child == nullptr)
            return;
        const D3DXVECTOR3 childCentre(centre.x + OctantSigns[octant][0] * quarter.x,
                                      centre.y + OctantSigns[octant][1] * quarter.y,
                                      centre.z + OctantSigns[octant][2] * quarter.z);
        child->m_box.m_max = childCentre + quarter;
        child->m_box.m_min = childCentre - quarter;
        // This is the slot the child gets when it is pushed below; nothing may be added to m_nodes
        // in between. The push must also come before the recursion, which looks the child up by
        // this index.
        const int childIndex = static_cast<int>(m_nodes.size());
        m_nodes[nodeIndex]->m_children[octant] = childIndex;
        for (int32_t triangle : m_nodes[nodeIndex]->m_triangles)
        {
            D3DXVECTOR3 corners[3];
            GetTriangle(static_cast<unsigned>(triangle), corners);
            if (TriangleOverlapsBox(child->m_box, corners))
                child->m_triangles.push_back(triangle);
        }
        m_nodes.push_back(child);
        Subdivide(childIndex, leafSize, counter);
    }
}

// Scales the box to a unit cube and rejects the triangle when all three corners lie beyond one of
// the 26 planes. True can also mean a near miss: a triangle may pass outside the cube without any
// one of these planes separating it, which costs only an extra list entry.
bool KepOctree::TriangleOverlapsBox(const KepBoundingBox& box, const D3DXVECTOR3* corners)
{
    D3DXVECTOR3 centre;
    box.GetCenter(&centre);
    const D3DXVECTOR3 half = (box.m_max - box.m_min) * 0.5f;
    // Maps the box to -0.5 to 0.5 on each axis: with a half size of 5 the factor is 0.1, and an
    // offset of 4 becomes 0.4. A flat axis gets 0 to avoid dividing by zero, so it rejects
    // nothing.
    const D3DXVECTOR3 factor(half.x != 0.0f ? 0.5f / half.x : 0.0f, half.y != 0.0f ? 0.5f / half.y : 0.0f,
                             half.z != 0.0f ? 0.5f / half.z : 0.0f);
    D3DXVECTOR3 unit[3];
    for (int corner = 0; corner < 3; ++corner)
    {
        const D3DXVECTOR3 offset = corners[corner] - centre;
        unit[corner] = D3DXVECTOR3(offset.x * factor.x, offset.y * factor.y, offset.z * factor.z);
        if (std::fabs(unit[corner].x) <= 0.5f && std::fabs(unit[corner].y) <= 0.5f && std::fabs(unit[corner].z) <= 0.5f)
            return true;
    }
    uint32_t (*const stages[3])(const D3DXVECTOR3&) = { FaceCode, EdgeCode, CornerCode };
    uint32_t codes[3] = { 0, 0, 0 };
    for (uint32_t (*stage)(const D3DXVECTOR3&) : stages)
    {
        // The codes pile up over the stages; this is harmless because the three functions use
        // separate bits.
        for (int corner = 0; corner < 3; ++corner)
            codes[corner] |= stage(unit[corner]);
        if ((codes[0] & codes[1] & codes[2]) != 0)
            return false;
    }
    return true;
}

// Needs the finished tree, since the search for each face starts at the root. A face for which
// nothing is found keeps -1.
void KepOctree::LinkNeighbours()
{
    for (KepOctreeNode* node : m_nodes)
    {
        for (int faceIndex = 0; faceIndex < 6; ++faceIndex)
        {
            KepBoxFace face;
            face.Build(node->m_box, static_cast<unsigned>(faceIndex));
            int best = -1;
            float bestExtent = NoExtent;
            FindNeighbour(0, face, faceIndex, &best, &bestExtent);
            node->m_neighbours[faceIndex] = best;
        }
    }
}

// Looks for the smallest face that is shared with the given one and not clearly smaller than it.
// The result gathers in best and bestExtent across the recursion, so both must be set before the
// first call.
void KepOctree::FindNeighbour(int nodeIndex, const KepBoxFace& face, int faceIndex, int* best, float* bestExtent) const
{
    const KepOctreeNode* node = m_nodes[nodeIndex];
    if (node->m_children[0] == -1)
        return;
    // The faces are numbered in opposite pairs: 0 with 1, 2 with 3, 4 with 5.
    const unsigned opposite = static_cast<unsigned>(faceIndex ^ 1);
    for (int32_t child : node->m_children)
    {
        KepBoxFace childFace;
        childFace.Build(m_nodes[child]->m_box, opposite);
        // The extra 1 absorbs rounding: against an extent of 10, a child of 9.5 stays and one of 8
        // is skipped. Its whole subtree goes with it, as the cubes inside are smaller still.
        if (childFace.GetExtent() + 1.0f < face.GetExtent())
            continue;
        if (face.IsSharedWith(childFace) && childFace.GetExtent() < *bestExtent)
        {
            *best = child;
            *bestExtent = childFace.GetExtent();
        }
        // Once a face of equal extent is found, going deeper could only give smaller ones.
        if (face.GetExtent() != *bestExtent)
            FindNeighbour(child, face, faceIndex, best, bestExtent);
    }
}

// Writes the node count, then for each node its fixed record and its triangle indices: a node with
// 3 triangles takes 84 + 12 = 96 bytes. The values are raw memory in list order, and ParseCache
// must read exactly this layout.
bool KepOctree::SaveCache(KepMesh* mesh)
{
    std::vector<unsigned char> bytes;
    const int32_t count = static_cast<int32_t>(m_nodes.size());
    AppendBytes(&bytes, &count, sizeof(count));
    for (const KepOctreeNode* node : m_nodes)
    {
        KepOctreeNodeRecord record;
        memcpy(record.m_max, &node->m_box.m_max, sizeof(record.m_max));
        memcpy(record.m_min, &node->m_box.m_min, sizeof(record.m_min));
        memcpy(record.m_children, node->m_children, sizeof(record.m_children));
        memcpy(record.m_neighbours, node->m_neighbours, sizeof(record.m_neighbours));
        record.m_triangleCount = static_cast<int32_t>(node->m_triangles.size());
        AppendBytes(&bytes, &record, sizeof(record));
        AppendBytes(&bytes, node->m_triangles.data(), node->m_triangles.size() * sizeof(int32_t));
    }
    // Whole or not at all: a cache cut by a kill costs the next run a refused read and a rebuild.
    return KepWriteWholeFile(CacheName(mesh->GetName()).c_str(), bytes.data(), bytes.size());
}

bool KepOctree::LoadCache(KepMesh* mesh)
{
    // Our own trees never hold more than MaxNodes nodes listing every triangle.
    const size_t limit = sizeof(int32_t) + MaxNodes * (sizeof(KepOctreeNodeRecord) +
                                                       sizeof(int32_t) * static_cast<size_t>(m_triangleCount));
    // For 100 triangles the limit is 4 + 65 * (84 + 400) = 31464 bytes.
    std::vector<unsigned char> bytes;
    if (!ReadFile(CacheName(mesh->GetName()), limit, &bytes))
        return false;
    // Parsing goes into a separate list, so a refused cache leaves m_nodes untouched. Nodes made
    // before the refusal are in that list and are freed here.
    std::vector<KepOctreeNode*> nodes;
    if (!ParseCache(bytes, &nodes))
    {
        for (KepOctreeNode* node : nodes)
            delete node;
        KepTraceA("KepOctree::LoadCache: %s does not hold this mesh's tree; building it again\n",
                  CacheName(mesh->GetName()).c_str());
        return false;
    }
    for (KepOctreeNode* node : m_nodes)
        delete node;
    m_nodes.swap(nodes);
    return true;
}

// Checks each count and index before using it. On false, nodes may hold part of the tree, which
// the caller must free.
bool KepOctree::ParseCache(const std::vector<unsigned char>& bytes, std::vector<KepOctreeNode*>* nodes) const
{
    size_t at = 0;
    int32_t count = 0;
    if (bytes.size() < sizeof(count))
        return false;
    memcpy(&count, bytes.data(), sizeof(count));
    at += sizeof(count);
    if (count <= 0 || count > MaxNodes)
        return false;
    for (int32_t index = 0; index < count; ++index)
    {
        KepOctreeNodeRecord record;
        // The offset never passes the size, so this subtraction cannot wrap around.
        if (bytes.size() - at < sizeof(record))
            return false;
        memcpy(&record, &bytes[at], sizeof(record));
        at += sizeof(record);
        // Dividing the remaining bytes avoids an overflowing product: 10 bytes hold 2 whole
        // indices, so a count of 3 is refused.
        if (record.m_triangleCount < 0 || static_cast<uint32_t>(record.m_triangleCount) > m_triangleCount ||
            (bytes.size() - at) / sizeof(int32_t) < static_cast<size_t>(record.m_triangleCount))
            return false;
        // Owns the node until it joins the list, so the early returns below do not leak it.
        std::unique_ptr<KepOctreeNode> node(new (std::nothrow) KepOctreeNode);
        if (node == nullptr)
            return false;
        memcpy(&node->m_box.m_max, record.m_max, sizeof(record.m_max));
        memcpy(&node->m_box.m_min, record.m_min, sizeof(record.m_min));
        memcpy(node->m_children, record.m_children, sizeof(record.m_children));
        memcpy(node->m_neighbours, record.m_neighbours, sizeof(record.m_neighbours));
        node->m_triangles.resize(static_cast<size_t>(record.m_triangleCount));
        // With no triangles in the last node, the offset is already at the end and must not be
        // used as an index.
        if (record.m_triangleCount > 0)
            memcpy(node->m_triangles.data(), &bytes[at], sizeof(int32_t) * node->m_triangles.size());
        at += sizeof(int32_t) * node->m_triangles.size();
        for (int32_t triangle : node->m_triangles)
        {
            if (triangle < 0 || static_cast<uint32_t>(triangle) >= m_triangleCount)
                return false;
        }
        // Links may point forward to nodes not read yet, as children come after their parent;
        // hence the check against count.
        for (int32_t link : node->m_children)
        {
            if (link < -1 || link >= count)
                return false;
        }
        for (int32_t link : node->m_neighbours)
        {
            if (link < -1 || link >= count)
                return false;
        }
        nodes->push_back(node.release());
    }
    if (at != bytes.size())
        return false;
    // Ties the file to this mesh: the stored root must equal, bit for bit, the cube computed from
    // the current positions.
    KepBoundingBox root;
    RootCube(&root);
    const KepBoundingBox& stored = (*nodes)[0]->m_box;
    return memcmp(&stored.m_max, &root.m_max, sizeof(root.m_max)) == 0 &&
           memcmp(&stored.m_min, &root.m_min, sizeof(root.m_min)) == 0;
}

// Goes through the triangles in index order and stops at the first one struck. Returns 0 with the
// point in hit, or 1 on a miss with hit set to zero. A null argument also gives 1, but nothing is
// written.
int KepOctree::IntersectRay(D3DXVECTOR3* hit, const D3DXVECTOR3* direction, const D3DXVECTOR3* origin)
{
    if (hit == nullptr || direction == nullptr || origin == nullptr)
        return 1;
    for (unsigned triangle = 0; triangle < m_triangleCount; ++triangle)
    {
        D3DXVECTOR3 corners[3];
        GetTriangle(triangle, corners);
        D3DXVECTOR3 normal = Cross(corners[1] - corners[0], corners[2] - corners[0]);
        const float length = std::sqrt(Dot(normal, normal));
        // A triangle without area keeps its zero normal instead of being divided by zero.
        if (length > 0.0f)
            normal /= length;
        if (Dot(normal, *direction) > 1.0f)
            continue;
        float t, u, v;
        if (KepTriangleIntersectRay(*origin, *direction, corners[0], corners[1], corners[2], &t, &u, &v))
        {
            *hit = *origin + *direction * t;
            return 0;
        }
    }
    *hit = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return 1;
}
