/*
 * Flattens a mesh's vertex buffers into one position list and one list of 16-bit corners, three
 * per triangle. Read drives the work: it checks the materials if the mode asks for it, lets
 * Collect choose the buffers, tests their combined size and has Append copy them one by one.
 * Corners are shifted as buffers are joined, so they index the joined list. A failed Read leaves
 * both lists empty.
 */
#include "engine/scene/collision/KepMeshTriangles.h"

#include "engine/include/KepExports.h"
#include "engine/scene/KepVertexBuffer.h"
#include "engine/scene/meshes/KepMesh.h"

#include <cmath>
#include <cstring>

const float KepMeshTriangles::MaxCoordinate = 1.0e7f;

namespace
{
// False for NaN and infinity too.
bool IsUsable(const D3DXVECTOR3& position)
{
    const float limit = KepMeshTriangles::MaxCoordinate;
    return std::fabs(position.x) <= limit && std::fabs(position.y) <= limit && std::fabs(position.z) <= limit;
}
}

// There is no range check: triangle must be below GetTriangleCount.
void KepMeshTriangles::GetTriangle(unsigned triangle, D3DXVECTOR3* corners) const
{
    for (unsigned corner = 0; corner < 3; ++corner)
        corners[corner] = m_positions[m_indices[triangle * 3 + corner]];
}

// Earlier contents are dropped first, so an object can be read again. A mesh with nothing to
// collect succeeds with zero triangles.
bool KepMeshTriangles::Read(KepMesh* mesh, Mode mode, const char* caller)
{
    m_positions.clear();
    m_indices.clear();
    if (mesh == nullptr)
        return false;
    if (mode == SingleListMaterial && !CheckSingleListMaterials(mesh))
    {
        KepTraceA("%s: every variant needs one material stored as a triangle list\n", caller);
        return false;
    }
    std::vector<KepVertexBuffer*> buffers;
    Collect(mesh, mode, &buffers);
    unsigned vertexTotal = 0;
    for (KepVertexBuffer* buffer : buffers)
        vertexTotal += buffer->GetVertexCount();
    // The test has to come before joining. Buffers of 40000 and 30000 vertices would turn corner
    // 30000 of the second into 70000, which wraps to 4464 in a WORD.
    if (vertexTotal > MaxVertices)
    {
        KepTraceA("%s: %u vertices do not fit 16-bit corners\n", caller, vertexTotal);
        return false;
    }
    for (KepVertexBuffer* buffer : buffers)
    {
        if (!Append(buffer))
        {
            KepTraceA("%s: a triangle names a vertex its buffer does not hold, or a position lies past %g\n", caller,
                      static_cast<double>(MaxCoordinate));
            // Earlier buffers, and part of the failing one, may already be in the lists.
            m_positions.clear();
            m_indices.clear();
            return false;
        }
    }
    return true;
}

// Looks at all variants although Collect reads the first of each part. Null parts and null or
// empty variants pass, since they hold nothing that breaks the rule.
bool KepMeshTriangles::CheckSingleListMaterials(KepMesh* mesh) const
{
    for (const KepMeshPart* part : mesh->m_parts)
    {
        if (part == nullptr)
            continue;
        for (const KepMeshVariant* variant : part->m_variants)
        {
            if (variant == nullptr || variant->m_materials.empty())
                continue;
            if (variant->m_materials.size() != 1)
                return false;
            const KepVertexBuffer* buffer = variant->m_materials[0].m_buffer;
            if (buffer == nullptr || buffer->IsStrip())
                return false;
        }
    }
    return true;
}

void KepMeshTriangles::Collect(KepMesh* mesh, Mode mode, std::vector<KepVertexBuffer*>* buffers) const
{
    // A part without variants, or a first variant without materials, has nothing to give.
    for (const KepMeshPart* part : mesh->m_parts)
    {
        if (part == nullptr || part->m_variants.empty() || part->m_variants[0] == nullptr)
            continue;
        const std::vector<KepMeshMaterial>& materials = part->m_variants[0]->m_materials;
        // Outside AllMaterials the count is 1, or 0 for a variant without materials, which keeps
        // the index below in range.
        const size_t count = mode == AllMaterials ? materials.size() : (materials.empty() ? 0 : 1);
        for (size_t material = 0; material < count; ++material)
        {
            if (materials[material].m_buffer != nullptr)
                buffers->push_back(materials[material].m_buffer);
        }
    }
}

bool KepMeshTriangles::Append(KepVertexBuffer* buffer)
{
    const unsigned vertexCount = buffer->GetVertexCount();
    const unsigned stride = buffer->GetStride();
    const std::vector<BYTE>& source = buffer->GetSourceVertices();
    // Widened to size_t so the product is not cut to 32 bits before the comparison.
    if (static_cast<size_t>(vertexCount) * stride > source.size())
        return false;
    // Taken before the positions are added: it is the joined index of this buffer's vertex 0.
    const unsigned base = static_cast<unsigned>(m_positions.size());
    // Every vertex layout starts with its position.
    for (unsigned vertex = 0; vertex < vertexCount; ++vertex)
    {
        D3DXVECTOR3 position;
        // Copied as bytes because the source is a plain byte array, with no promise of alignment
        // for floats.
        memcpy(&position, &source[static_cast<size_t>(vertex) * stride], sizeof(position));
        if (!IsUsable(position))
            return false;
        m_positions.push_back(position);
    }
    const std::vector<WORD>& indices = buffer->GetSystemIndices();
    const unsigned faceCount = buffer->GetFaceCount();
    const bool strip = buffer->IsStrip();
    // A strip shares corners between faces: 4 faces need 6 indices, against 12 in a list.
    const size_t needed = strip ? static_cast<size_t>(faceCount) + 2 : static_cast<size_t>(faceCount) * 3;
    if (needed > indices.size())
        return false;
    for (unsigned face = 0; face < faceCount; ++face)
    {
        WORD corners[3];
        if (strip)
        {
            // Every second strip face runs the other way round; collisions are one-sided.
            const bool odd = (face & 1) != 0;
            // Indices 0, 1, 2, 3 give the faces (0, 1, 2) and (1, 3, 2), which share one winding.
            corners[0] = indices[face];
            corners[1] = indices[face + (odd ? 2 : 1)];
            corners[2] = indices[face + (odd ? 1 : 2)];
        }
        else
        {
            memcpy(corners, &indices[static_cast<size_t>(face) * 3], sizeof(corners));
        }
        for (WORD corner : corners)
        {
            // Checked against this buffer's own count before the shift; afterwards a bad corner
            // could pass for a vertex of another buffer.
            if (corner >= vertexCount)
                return false;
            m_indices.push_back(static_cast<WORD>(base + corner));
        }
    }
    return true;
}
