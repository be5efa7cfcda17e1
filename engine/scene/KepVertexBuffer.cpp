/*
 * Holds a mesh's vertices and indices twice, in Direct3D buffers and in memory copies that keep
 * the loaded state. After Create the buffers are filled under a lock, bone numbers are turned into
 * registers while the vertices are still locked, and then vertices are read back before indices,
 * because the collapse table needs both. Palette skinning and level of detail start again from the
 * memory copies on each call and write only the Direct3D buffers, so their results do not build
 * up. The vertex kind decides the record size, the layout and which operations apply.
 */
#include "engine/scene/KepVertexBuffer.h"

#include "engine/include/IKepRender.h"
#include "engine/include/KepExports.h"

#include <cstring>
#include <emmintrin.h>

// The 32-bit build targets processors without SSE2; its skinning loop is compiled for SSE2 alone
// and taken only where the processor has it.
#if defined(__i386__)
#define KEP_SSE2_FUNCTION __attribute__((target("sse2")))
#else
#define KEP_SSE2_FUNCTION
#endif

namespace
{
// Bytes per vertex, indexed by kind. Kind 0 is position 12, normal 12, texture coordinate 8 and a
// 4-byte blend register, 36 in all; kind 2 has 16 bytes of weights and 8 of registers after the
// first 32, which makes 56. A change here must go together with the offsets below.
const unsigned STRIDES[KepVertexBuffer::KindCount] = { 36, 72, 56, 92, 32, 36, 40, 68 };
// Kind 5 carries its colour before the texture coordinate, which only 0x152 describes.
const DWORD FVFS[KepVertexBuffer::KindCount] = { 0x112, 0x112, 0x112, 0x112, 0x112, 0x152, 0x212, 0x112 };

const unsigned NORMAL_OFFSET = 12;
const unsigned UV_OFFSET = 24;
const unsigned COLOURED_UV_OFFSET = 28;
const unsigned RIGID_INDEX_OFFSET = 32;
const unsigned SMOOTH_WEIGHT_OFFSET = 32;
const unsigned SMOOTH_INDEX_OFFSET = 48;
const int MAX_INFLUENCES = 4;

// Copies through memcpy because the records are raw bytes, with no promise about the alignment or
// type of what lies at the address.
D3DXVECTOR3 ReadVector(const BYTE* at)
{
    D3DXVECTOR3 vector;
    memcpy(&vector, at, sizeof(vector));
    return vector;
}

void WriteVector(BYTE* at, const D3DXVECTOR3& vector)
{
    memcpy(at, &vector, sizeof(vector));
}

// Row-vector convention: the point is multiplied from the left, so the translation stands in the
// fourth row and is added last. The fourth column is ignored, with no divide by w.
D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& p, const D3DXMATRIX& m)
{
    return D3DXVECTOR3(p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
                       p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43);
}

// Uses the upper 3x3 part only, so translation does not touch a direction. The result is not
// normalised: a matrix that scales also changes the normal's length.
D3DXVECTOR3 TransformNormal(const D3DXVECTOR3& n, const D3DXMATRIX& m)
{
    return D3DXVECTOR3(n.x * m._11 + n.y * m._21 + n.z * m._31, n.x * m._12 + n.y * m._22 + n.z * m._32,
                       n.x * m._13 + n.y * m._23 + n.z * m._33);
}

// The square root is left out because the collapse search only compares distances, and squares
// keep the same order.
float DistanceSquared(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Kinds 1, 3 and 7 answer false, which makes GetVertex and SetTexCoords do nothing for them.
bool HasUv(int kind)
{
    return kind == 0 || kind == 2 || kind == 4 || kind == 5 || kind == 6;
}

// The bone of a rigid vertex's blend register. A vertex whose bone lies outside the palette keeps
// its source position: the file is damaged, and reading past the palette would be worse.
const D3DXMATRIX* RigidBone(const BYTE* record, const D3DXMATRIX* palette, unsigned paletteSize)
{
    int32_t blendRegister;
    memcpy(&blendRegister, record + RIGID_INDEX_OFFSET, sizeof(blendRegister));
    // The test for a register below the first bone comes before the subtraction, so the difference
    // is never negative when it is cast to unsigned.
    if (palette == nullptr || blendRegister < KepVertexBuffer::FirstBoneRegister)
        return nullptr;
    // The division drops the remainder, so whichever of a bone's registers is named, the result is
    // the same palette slot.
    const unsigned slot =
        static_cast<unsigned>(blendRegister - KepVertexBuffer::FirstBoneRegister) / KepVertexBuffer::RegistersPerBone;
    return slot < paletteSize ? &palette[slot] : nullptr;
}

// Rigid vertices (kind 0) from source into out: position and normal by their bone, the rest of
// each vertex as it is.
void SkinRigidPlain(const BYTE* source, BYTE* out, unsigned count, const D3DXMATRIX* palette, unsigned paletteSize)
{
    const unsigned stride = KepVertexBuffer::StrideOfKind(0);
    for (unsigned vertex = 0; vertex < count; ++vertex, source += stride, out += stride)
    {
        const D3DXMATRIX* bone = RigidBone(source, palette, paletteSize);
        if (bone == nullptr)
        {
            memcpy(out, source, stride);
            continue;
        }
        WriteVector(out, TransformPoint(ReadVector(source), *bone));
        WriteVector(out + NORMAL_OFFSET, TransformNormal(ReadVector(source + NORMAL_OFFSET), *bone));
        // Copies the last 12 bytes of the 36, the texture coordinate and the blend register, so
        // the output record is complete.
        memcpy(out + UV_OFFSET, source + UV_OFFSET, stride - UV_OFFSET);
    }
}

// The same, four lanes at a time: a bone's rows are loaded once for a run of vertices on it, and
// each lane sums its products in TransformPoint's order, so the results are the plain loop's.
// Each vertex is written whole in order: the position's fourth lane lands where the normal then
// goes, the normal's where the texture coordinate is then copied.
KEP_SSE2_FUNCTION void SkinRigidSse2(const BYTE* source, BYTE* out, unsigned count, const D3DXMATRIX* palette,
                                     unsigned paletteSize)
{
    // Source and out must be different memory: the four-lane stores below spill into bytes that,
    // in place, would still be needed as source.
    const unsigned stride = KepVertexBuffer::StrideOfKind(0);
    const D3DXMATRIX* loaded = nullptr;
    __m128 row1 = _mm_setzero_ps(), row2 = row1, row3 = row1, row4 = row1;
    for (unsigned vertex = 0; vertex < count; ++vertex, source += stride, out += stride)
    {
        const D3DXMATRIX* bone = RigidBone(source, palette, paletteSize);
        // A vertex without a bone leaves the loaded rows alone, so a run on the same bone can go
        // on after it without a reload.
        if (bone == nullptr)
        {
            memcpy(out, source, stride);
            continue;
        }
        if (bone != loaded)
        {
            row1 = _mm_loadu_ps(&bone->_11);
            row2 = _mm_loadu_ps(&bone->_21);
            row3 = _mm_loadu_ps(&bone->_31);
            row4 = _mm_loadu_ps(&bone->_41);
            loaded = bone;
        }
        // Both loads take 16 bytes where 12 are needed. They end at bytes 16 and 28 of a 36-byte
        // record, so even the last vertex is not read past its end.
        const __m128 p = _mm_loadu_ps(reinterpret_cast<const float*>(source));
        const __m128 n = _mm_loadu_ps(reinterpret_cast<const float*>(source + NORMAL_OFFSET));
        __m128 position = _mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(0, 0, 0, 0)), row1);
        position = _mm_add_ps(position, _mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)), row2));
        position = _mm_add_ps(position, _mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2)), row3));
        // The translation row is added last, and only to the position. Changing the order of the
        // sums could change the rounding and make the results differ from the plain loop's.
        position = _mm_add_ps(position, row4);
        __m128 normal = _mm_mul_ps(_mm_shuffle_ps(n, n, _MM_SHUFFLE(0, 0, 0, 0)), row1);
        normal = _mm_add_ps(normal, _mm_mul_ps(_mm_shuffle_ps(n, n, _MM_SHUFFLE(1, 1, 1, 1)), row2));
        normal = _mm_add_ps(normal, _mm_mul_ps(_mm_shuffle_ps(n, n, _MM_SHUFFLE(2, 2, 2, 2)), row3));
        // The three writes must stay in this order. The position store covers bytes 0 to 15, the
        // normal store 12 to 27, and the copy from 24 on puts back what the normal's fourth lane
        // overwrote.
        _mm_storeu_ps(reinterpret_cast<float*>(out), position);
        _mm_storeu_ps(reinterpret_cast<float*>(out + NORMAL_OFFSET), normal);
        memcpy(out + UV_OFFSET, source + UV_OFFSET, stride - UV_OFFSET);
    }
}
// Only kind 5 has four bytes of colour at 24, which push its texture coordinate to 28. Ask HasUv
// first: kinds without a usable coordinate get an offset here too.
unsigned UvOffset(int kind)
{
    return kind == 5 ? COLOURED_UV_OFFSET : UV_OFFSET;
}

template <class Object>
void ReleaseAndNull(Object** object)
{
    if (*object != nullptr)
        (*object)->Release();
    *object = nullptr;
}
}

// Answers 0 for an unknown kind; Create relies on that to refuse it.
unsigned KepVertexBuffer::StrideOfKind(int kind)
{
    return kind >= 0 && kind < KindCount ? STRIDES[kind] : 0;
}
DWORD KepVertexBuffer::FvfOfKind(int kind)
{
    return kind >= 0 && kind < KindCount ? FVFS[kind] : 0;
}

// Kind -1 matches no vertex kind, so kind-dependent methods do nothing before Create. Level 1
// stands for full detail.
KepVertexBuffer::KepVertexBuffer(IKepRender* render)
    : m_render(render), m_vertexBuffer(nullptr), m_indexBuffer(nullptr), m_kind(-1), m_collapsibleCount(0),
      m_vertexCount(0), m_faceCount(0), m_stride(0), m_fvf(0), m_currentVertexCount(0), m_currentFaceCount(0),
      m_levelOfDetail(false), m_strip(false), m_lockedVertices(nullptr), m_lockedIndices(nullptr), m_level(1.0f)
{
}

KepVertexBuffer::~KepVertexBuffer()
{
    Release();
}

// Can be called repeatedly, as the pointers are nulled and the lists emptied. The kind and the
// counts keep their old values, so the other methods test the buffers or lists, not the counts.
void KepVertexBuffer::Release()
{
    // Open locks are closed first, while the buffers still exist.
    if (m_lockedVertices != nullptr)
        UnlockVertices();
    if (m_lockedIndices != nullptr)
        UnlockIndices();
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<BYTE>().swap(m_source);
    std::vector<WORD>().swap(m_indices);
    std::vector<KepCollapseRecord>().swap(m_collapse);
    ReleaseAndNull(&m_vertexBuffer);
    ReleaseAndNull(&m_indexBuffer);
}

// Each strip face after the first adds one index, while a list needs three per face: 10 faces take
// 12 indices as a strip and 30 as a list. Counts the faces at full detail, whatever the current
// level.
unsigned KepVertexBuffer::GetIndexCount() const
{
    return m_strip ? m_faceCount + 2 : m_faceCount * 3;
}

bool KepVertexBuffer::Create(int kind, unsigned vertexCount, unsigned faceCount, bool strip, bool levelOfDetail,
                             unsigned collapsibleCount)
{
    // The old contents go first, so they are lost even when the arguments are then refused.
    Release();
    if (faceCount == 0 || faceCount > MaxFaces || vertexCount > MaxVertices || StrideOfKind(kind) == 0 ||
        m_render == nullptr)
        return false;
    m_kind = kind;
    m_vertexCount = vertexCount;
    m_faceCount = faceCount;
    m_currentVertexCount = vertexCount;
    m_currentFaceCount = faceCount;
    m_strip = strip;
    m_levelOfDetail = levelOfDetail;
    // A range beyond the vertices would collapse vertices that do not exist.
    m_collapsibleCount = collapsibleCount < vertexCount ? collapsibleCount : vertexCount;
    m_stride = StrideOfKind(kind);
    m_fvf = FvfOfKind(kind);
    m_level = 1.0f;

    const size_t vertexBytes = static_cast<size_t>(vertexCount) * m_stride;
    // Zeroes for now; ReadBackVertices fills the copy once the Direct3D buffer has its contents.
    m_source.assign(vertexBytes, 0);
    // A nonzero answer means failure. The pointer is then nulled so that a later Release does not
    // touch it.
    if (m_render->CreateVertexBuffer(static_cast<UINT>(vertexBytes), 0, m_fvf, &m_vertexBuffer))
    {
        m_vertexBuffer = nullptr;
        return false;
    }
    if (m_render->CreateIndexBuffer(GetIndexCount() * sizeof(WORD), 0, &m_indexBuffer))
    {
        m_indexBuffer = nullptr;
        return false;
    }
    m_indices.assign(GetIndexCount(), 0);
    // The collapse table exists only with level of detail; its being empty is how SetLevelOfDetail
    // knows to refuse.
    if (levelOfDetail)
        m_collapse.assign(vertexCount, KepCollapseRecord());
    return true;
}

// The address is kept in m_lockedVertices, which RewriteBlendIndices and SetTexCoords write
// through. They do nothing unless this has succeeded.
HRESULT KepVertexBuffer::LockVertices()
{
    if (m_vertexBuffer == nullptr)
        return D3DERR_INVALIDCALL;
    void* data = nullptr;
    const HRESULT result = m_vertexBuffer->Lock(0, 0, &data, 0);
    m_lockedVertices = SUCCEEDED(result) ? static_cast<BYTE*>(data) : nullptr;
    return result;
}

HRESULT KepVertexBuffer::UnlockVertices()
{
    if (m_vertexBuffer == nullptr)
        return D3DERR_INVALIDCALL;
    // Forgotten before the unlock, as the address is not valid afterwards.
    m_lockedVertices = nullptr;
    return m_vertexBuffer->Unlock();
}

HRESULT KepVertexBuffer::LockIndices()
{
    if (m_indexBuffer == nullptr)
        return D3DERR_INVALIDCALL;
    void* data = nullptr;
    const HRESULT result = m_indexBuffer->Lock(0, 0, &data, 0);
    m_lockedIndices = SUCCEEDED(result) ? static_cast<WORD*>(data) : nullptr;
    return result;
}

HRESULT KepVertexBuffer::UnlockIndices()
{
    if (m_indexBuffer == nullptr)
        return D3DERR_INVALIDCALL;
    m_lockedIndices = nullptr;
    return m_indexBuffer->Unlock();
}

// Makes the buffer's present contents the source for later skinning, picking and GetVertex. Call
// it after the blend indices have become registers and before any skinning, or the skinned pose
// would become the source.
bool KepVertexBuffer::ReadBackVertices()
{
    if (m_vertexBuffer == nullptr || m_source.empty())
        return false;
    void* data = nullptr;
    if (FAILED(m_vertexBuffer->Lock(0, 0, &data, 0)))
        return false;
    memcpy(m_source.data(), data, m_source.size());
    m_vertexBuffer->Unlock();
    return true;
}

bool KepVertexBuffer::ReadBackIndices()
{
    if (m_indexBuffer == nullptr || m_indices.empty())
        return false;
    void* data = nullptr;
    if (FAILED(m_indexBuffer->Lock(0, 0, &data, 0)))
        return false;
    memcpy(m_indices.data(), data, m_indices.size() * sizeof(WORD));
    m_indexBuffer->Unlock();
    // The table measures distances in m_source, so ReadBackVertices must have run before. Strips
    // get no table because SetLevelOfDetail refuses them.
    if (m_levelOfDetail && !m_strip)
        BuildCollapseTable();
    return true;
}

// Each removable vertex collapses into the nearest lower-numbered vertex; its face count is the
// number of faces that become degenerate when it does, with every higher vertex already gone
// (the order in which SetLevelOfDetail removes them).
void KepVertexBuffer::BuildCollapseTable()
{
    // The removable vertices are the highest-numbered ones: with 10 vertices and 4 collapsible, 6
    // to 9. Vertex 0 has no lower neighbour and gets no target, hence the start at 1 at the
    // earliest.
    const unsigned firstRemovable = m_vertexCount - m_collapsibleCount;
    for (unsigned vertex = firstRemovable > 0 ? firstRemovable : 1; vertex < m_vertexCount; ++vertex)
    {
        const D3DXVECTOR3 position = ReadVector(&m_source[static_cast<size_t>(vertex) * m_stride]);
        unsigned nearest = vertex - 1;
        float best = DistanceSquared(position, ReadVector(&m_source[static_cast<size_t>(nearest) * m_stride]));
        for (unsigned other = vertex - 1; other-- > 0;)
        {
            const float distance =
                DistanceSquared(position, ReadVector(&m_source[static_cast<size_t>(other) * m_stride]));
            // Strictly less, and searched downwards, so among equally near vertices the highest
            // number wins.
            if (distance < best)
            {
                best = distance;
                nearest = other;
            }
        }
        m_collapse[vertex].m_target = static_cast<uint16_t>(nearest);
    }

    // The collapses are played through on a copy; m_indices keeps the full-detail faces.
    std::vector<WORD> corners(m_indices);
    std::vector<bool> gone(m_faceCount, false);
    std::vector<std::vector<unsigned>> facesOf(m_vertexCount);
    for (unsigned face = 0; face < m_faceCount; ++face)
    {
        for (unsigned corner = 0; corner < 3; ++corner)
        {
            // An index beyond the vertices is passed over here, as it would reach outside facesOf.
            if (corners[face * 3 + corner] < m_vertexCount)
                facesOf[corners[face * 3 + corner]].push_back(face);
        }
    }
    // Runs from the last vertex down to firstRemovable. The comparison sees the value before the
    // decrement, so the loop also ends correctly at firstRemovable 0.
    for (unsigned vertex = m_vertexCount; vertex-- > firstRemovable && vertex > 0;)
    {
        const WORD target = m_collapse[vertex].m_target;
        uint32_t disappearing = 0;
        for (unsigned face : facesOf[vertex])
        {
            if (gone[face])
                continue;
            WORD* three = &corners[face * 3];
            for (unsigned corner = 0; corner < 3; ++corner)
                three[corner] = three[corner] == vertex ? target : three[corner];
            // With 9 collapsing into 7, face (9, 7, 4) becomes (7, 7, 4) and counts as gone, while
            // (9, 5, 4) becomes (7, 5, 4) and lives on.
            if (three[0] == three[1] || three[1] == three[2] || three[0] == three[2])
            {
                gone[face] = true;
                ++disappearing;
            }
            else
            {
                // The face now hangs on the target and must be seen again when that vertex
                // collapses. The target is always lower than the vertex, so this never grows the
                // list being walked.
                facesOf[target].push_back(face);
            }
        }
        m_collapse[vertex].m_faces = disappearing;
    }
}

bool KepVertexBuffer::SetLevelOfDetail(float level)
{
    // Compared before clamping. m_level changes only after the indices were written, so a failed
    // call can be repeated with the same level.
    if (level == m_level)
        return true;
    // Kept: a strip's indices cannot drop single faces, and writing them as a list would need
    // faces x 3 indices, past the end of a strip's faces + 2.
    if (m_strip || m_collapse.empty() || m_indexBuffer == nullptr)
        return false;
    level = level < 0.0f ? 0.0f : level > 1.0f ? 1.0f : level;

    void* data = nullptr;
    if (FAILED(m_indexBuffer->Lock(0, 0, &data, 0)))
        return false;
    WORD* out = static_cast<WORD*>(data);
    if (level == 1.0f)
    {
        // Going back to full detail needs no table, as m_indices was never reduced.
        memcpy(out, m_indices.data(), m_indices.size() * sizeof(WORD));
        m_currentVertexCount = m_vertexCount;
        m_currentFaceCount = m_faceCount;
    }
    else
    {
        // Rounded down: level 0.25 with 10 collapsible vertices gives 7.5, so 7 are removed.
        const unsigned removed = static_cast<unsigned>((1.0f - level) * static_cast<float>(m_collapsibleCount));
        m_currentVertexCount = m_vertexCount - removed;
        unsigned faces = m_faceCount;
        // Takes off the faces each removed vertex costs, stopping at 0. The result is an upper
        // limit for the loop below, which counts what it really writes.
        for (unsigned vertex = m_vertexCount; vertex-- > m_currentVertexCount;)
            faces -= m_collapse[vertex].m_faces < faces ? m_collapse[vertex].m_faces : faces;
        // Faces that became degenerate are left out wherever they stand, so the kept ones are
        // the right ones even when the file's faces are not ordered by collapse.
        unsigned written = 0;
        for (unsigned face = 0; face < m_faceCount && written < faces; ++face)
        {
            WORD three[3];
            for (unsigned corner = 0; corner < 3; ++corner)
            {
                WORD index = m_indices[face * 3 + corner];
                // Follows the targets until a kept vertex is reached: with 6 vertices left, 9 may
                // lead to 7 and 7 to 4. Each step goes strictly down, so the walk ends, and an
                // index outside the table is never looked up; its face is dropped below.
                while (index >= m_currentVertexCount && index < m_vertexCount && m_collapse[index].m_target < index)
                    index = m_collapse[index].m_target;
                three[corner] = index;
            }
            if (three[0] == three[1] || three[1] == three[2] || three[0] == three[2] ||
                three[0] >= m_currentVertexCount || three[1] >= m_currentVertexCount ||
                three[2] >= m_currentVertexCount)
                continue;
            memcpy(out + written * 3, three, sizeof(three));
            ++written;
        }
        // The number really written, since faces that were degenerate from the start are left out
        // as well.
        m_currentFaceCount = written;
    }
    m_indexBuffer->Unlock();
    m_level = level;
    return true;
}

// Converts in place between bone numbers and blend registers, for kinds 0 to 3 and only while the
// vertices are locked. It does not notice values already converted, so each direction must be
// applied once. The source copy is not changed; skinning reads registers from there, so convert
// before ReadBackVertices.
void KepVertexBuffer::RewriteBlendIndices(bool toRegisters)
{
    if (m_lockedVertices == nullptr || m_kind < 0 || m_kind > 3)
        return;
    const bool rigid = m_kind <= 1;
    for (unsigned vertex = 0; vertex < m_vertexCount; ++vertex)
    {
        BYTE* record = m_lockedVertices + static_cast<size_t>(vertex) * m_stride;
        // Kinds 0 and 1 hold one 32-bit value, kinds 2 and 3 four 16-bit values.
        if (rigid)
        {
            int32_t value;
            memcpy(&value, record + RIGID_INDEX_OFFSET, sizeof(value));
            value = toRegisters ? value * RegistersPerBone + FirstBoneRegister
                                : (value - FirstBoneRegister) / RegistersPerBone;
            memcpy(record + RIGID_INDEX_OFFSET, &value, sizeof(value));
            continue;
        }
        uint16_t values[MAX_INFLUENCES];
        memcpy(values, record + SMOOTH_INDEX_OFFSET, sizeof(values));
        for (uint16_t& value : values)
            value = static_cast<uint16_t>(toRegisters ? value * RegistersPerBone + FirstBoneRegister
                                                      : (value - FirstBoneRegister) / RegistersPerBone);
        memcpy(record + SMOOTH_INDEX_OFFSET, values, sizeof(values));
    }
}

void KepVertexBuffer::IndicesToRegisters()
{
    RewriteBlendIndices(true);
}
void KepVertexBuffer::RegistersToBones()
{
    RewriteBlendIndices(false);
}

void KepVertexBuffer::SetTexCoords(float u, float v)
{
    if (m_lockedVertices == nullptr || m_source.empty() || !HasUv(m_kind))
        return;
    const unsigned offset = UvOffset(m_kind);
    for (unsigned vertex = 0; vertex < m_vertexCount; ++vertex)
    {
        const size_t at = static_cast<size_t>(vertex) * m_stride + offset;
        float uv[2] = { u, v };
        // Kind 4 is shifted from its source coordinates, so repeated calls do not add up: source
        // 0.25 with u 0.5 gives 0.75 every time. The other kinds get u and v themselves in each
        // vertex.
        if (m_kind == 4)
        {
            float source[2];
            memcpy(source, &m_source[at], sizeof(source));
            uv[0] += source[0];
            uv[1] += source[1];
        }
        memcpy(m_lockedVertices + at, uv, sizeof(uv));
    }
}

// Null for a register below the first bone or beyond the palette; SkinSmooth then leaves that link
// out.
const D3DXMATRIX* KepVertexBuffer::PaletteMatrix(unsigned blendRegister, const D3DXMATRIX* palette,
                                                 unsigned paletteSize) const
{
    if (palette == nullptr || blendRegister < FirstBoneRegister)
        return nullptr;
    const unsigned slot = (blendRegister - FirstBoneRegister) / RegistersPerBone;
    return slot < paletteSize ? &palette[slot] : nullptr;
}

bool KepVertexBuffer::HasSse2()
{
#if defined(__x86_64__)
    // SSE2 belongs to the basic x86-64 instruction set, so there is nothing to ask.
    return true;
#else
    // Static, so the processor is asked only once.
    static const bool has = __builtin_cpu_supports("sse2") != 0;
    return has;
#endif
}

// The caller picks the loop; pass sse2 as true only where HasSse2 answers true.
void KepVertexBuffer::SkinRigidVertices(const BYTE* source, BYTE* out, unsigned count, const D3DXMATRIX* palette,
                                        unsigned paletteSize, bool sse2)
{
    if (sse2)
        SkinRigidSse2(source, out, count, palette, paletteSize);
    else
        SkinRigidPlain(source, out, count, palette, paletteSize);
}

void KepVertexBuffer::SkinRigid(BYTE* out, const D3DXMATRIX* palette, unsigned paletteSize)
{
    SkinRigidVertices(m_source.data(), out, m_vertexCount, palette, paletteSize, HasSse2());
}

void KepVertexBuffer::SkinSmooth(BYTE* out, const D3DXMATRIX* palette, unsigned paletteSize, int influence)
{
    // The influence is the number of links less one, held between 1 and 4 links: 0 gives one, 2
    // gives three, 7 gives four.
    const int influences = influence < 0 ? 1 : influence >= MAX_INFLUENCES ? MAX_INFLUENCES : influence + 1;
    for (unsigned vertex = 0; vertex < m_vertexCount; ++vertex)
    {
        const size_t at = static_cast<size_t>(vertex) * m_stride;
        float weights[MAX_INFLUENCES];
        uint16_t registers[MAX_INFLUENCES];
        memcpy(weights, &m_source[at + SMOOTH_WEIGHT_OFFSET], sizeof(weights));
        memcpy(registers, &m_source[at + SMOOTH_INDEX_OFFSET], sizeof(registers));
        const D3DXVECTOR3 position = ReadVector(&m_source[at]);
        const D3DXVECTOR3 normal = ReadVector(&m_source[at + NORMAL_OFFSET]);
        D3DXVECTOR3 positionSum(0.0f, 0.0f, 0.0f);
        D3DXVECTOR3 normalSum(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < influences; ++i)
        {
            const D3DXMATRIX* bone = PaletteMatrix(registers[i], palette, paletteSize);
            if (bone == nullptr)
                continue;
            // The weights are used as stored, without rescaling, so those of the links in use must
            // add up to 1 to keep the mesh's size. A vertex with no usable link ends at zero,
            // unlike a rigid one, which keeps its source position.
            positionSum += TransformPoint(position, *bone) * weights[i];
            normalSum += TransformNormal(normal, *bone) * weights[i];
        }
        WriteVector(out + at, positionSum);
        WriteVector(out + at + NORMAL_OFFSET, normalSum);
        memcpy(out + at + UV_OFFSET, &m_source[at + UV_OFFSET], m_stride - UV_OFFSET);
    }
}

// Works on the positions in the Direct3D buffer, not on the source copy, so successive calls
// compound unless the buffer is refilled. Normals stay as they are.
void KepVertexBuffer::TransformLockedPositions(const D3DXMATRIX* matrix)
{
    const bool lockedHere = m_lockedVertices == nullptr;
    if (matrix == nullptr || (lockedHere && FAILED(LockVertices())))
        return;
    for (unsigned vertex = 0; vertex < m_vertexCount; ++vertex)
    {
        BYTE* at = m_lockedVertices + static_cast<size_t>(vertex) * m_stride;
        WriteVector(at, TransformPoint(ReadVector(at), *matrix));
    }
    // Undoes only its own lock; one the caller already held stays open.
    if (lockedHere)
        UnlockVertices();
}

// Kinds 0 and 2 are skinned by the palette and ignore the matrix; kinds 4 and 5 take the matrix
// and ignore the palette. The influence matters for kind 2 only, and other kinds are left alone.
void KepVertexBuffer::SkinOnCpu(const D3DXMATRIX* matrix, const D3DXMATRIX* palette, unsigned paletteSize,
                                int influence)
{
    if (m_source.empty())
        return;
    switch (m_kind)
    {
    case 0:
    case 2:
    {
        // Skinned straight into the Direct3D buffer, every byte of every vertex written.
        void* data = nullptr;
        if (m_vertexBuffer == nullptr || FAILED(m_vertexBuffer->Lock(0, 0, &data, 0)))
            return;
        if (m_kind == 0)
            SkinRigid(static_cast<BYTE*>(data), palette, paletteSize);
        else
            SkinSmooth(static_cast<BYTE*>(data), palette, paletteSize, influence);
        m_vertexBuffer->Unlock();
        break;
    }
    case 4:
    case 5:
        TransformLockedPositions(matrix);
        break;
    default:
        break;
    }
}

bool KepVertexBuffer::FaceCorners(unsigned face, unsigned* first) const
{
    *first = m_strip ? face : face * 3;
    // Checks the last of the three corners: a strip of 10 faces has 12 indices, and its face 9
    // uses 9 to 11. Strip corners come in stored order, without swapping for the alternating
    // winding.
    return static_cast<size_t>(*first) + 2 < GetIndexCount();
}

// Reads the source copy, so a skinned mesh answers with its unskinned vertex. Null outputs are
// skipped, and on a refused index none is written, so the caller should set them beforehand.
void KepVertexBuffer::GetVertex(unsigned index, D3DXVECTOR3* position, D3DXVECTOR3* normal, float* uv, void*, void*,
                                void*)
{
    if (index >= m_currentVertexCount || m_source.empty() || !HasUv(m_kind))
        return;
    const BYTE* record = &m_source[static_cast<size_t>(index) * m_stride];
    if (position != nullptr)
        *position = ReadVector(record);
    if (normal != nullptr)
        *normal = ReadVector(record + NORMAL_OFFSET);
    if (uv != nullptr)
        memcpy(uv, record + UvOffset(m_kind), 2 * sizeof(float));
}

// Reads the locked Direct3D indices and so sees the faces of the current level of detail. Needs
// LockIndices first; otherwise the outputs stay untouched.
void KepVertexBuffer::GetFace(unsigned face, WORD* index0, WORD* index1, WORD* index2)
{
    unsigned first;
    if (face >= m_currentFaceCount || m_lockedIndices == nullptr || !FaceCorners(face, &first))
        return;
    if (index0 != nullptr)
        *index0 = m_lockedIndices[first];
    if (index1 != nullptr)
        *index1 = m_lockedIndices[first + 1];
    if (index2 != nullptr)
        *index2 = m_lockedIndices[first + 2];
}

// The result is in hit alone; the return value is 0 in every case. Hit is only ever set to true,
// so the caller must clear it first. Stops at the first face struck in index order, which need not
// be the nearest.
int KepVertexBuffer::Pick(const D3DXVECTOR3* origin, const D3DXVECTOR3* direction, const D3DXMATRIX* world, bool* hit)
{
    if (m_kind != 4 || m_source.empty() || origin == nullptr || direction == nullptr || world == nullptr ||
        hit == nullptr)
        return 0;
    for (unsigned face = 0; face < m_currentFaceCount; ++face)
    {
        unsigned first;
        if (!FaceCorners(face, &first))
            break;
        D3DXVECTOR3 corners[3];
        bool inside = true;
        for (unsigned corner = 0; corner < 3 && inside; ++corner)
        {
            const WORD index = m_indices[first + corner];
            // A face with an index beyond the vertices is passed over, and its unfilled corners
            // never reach the ray test.
            inside = index < m_vertexCount;
            if (inside)
                corners[corner] = TransformPoint(ReadVector(&m_source[static_cast<size_t>(index) * m_stride]), *world);
        }
        float t, u, v;
        // Kept: a face behind the ray's origin is not picked, though the ray test reports it.
        if (inside && KepTriangleIntersectRay(*origin, *direction, corners[0], corners[1], corners[2], &t, &u, &v) &&
            t >= 0.0f)
        {
            *hit = true;
            break;
        }
    }
    return 0;
}
