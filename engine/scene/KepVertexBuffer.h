#pragma once

#include "engine/include/IKepBuffer.h"

#include <cstdint>
#include <vector>

class IKepRender;

// One vertex of the level-of-detail collapse table.
struct KepCollapseRecord
{
    uint16_t m_target; // always a lower vertex, so redirecting ends
    uint16_t m_unused;
    uint32_t m_faces; // faces that disappear with this vertex
};
static_assert(sizeof(KepCollapseRecord) == 8, "collapse records are 8 bytes");

// The geometry of one mesh subset: a managed vertex and 16-bit index buffer with system copies
// of both, read back for picking, CPU skinning, texture-coordinate changes and level of detail.
// CPU skinning writes from the system copy straight into the Direct3D buffer.
class KepVertexBuffer : public IKepBuffer
{
public:
    enum
    {
        KindCount = 8,
        // Bounds on counts from mesh files, far above any mesh of the game; they keep every size
        // product inside 32 bits.
        MaxVertices = 1 << 20,
        MaxFaces = 1 << 22,
        // Blend index register of bone 0: bone b's 4x3 matrix is in c(20 + 3b)..c(22 + 3b).
        FirstBoneRegister = 20,
        RegistersPerBone = 3,
    };

    // Stride and FVF of a vertex kind; 0 for a kind without storage.
    static unsigned StrideOfKind(int kind);
    static DWORD FvfOfKind(int kind);
    // count rigid (kind 0) vertices from source into out, a buffer of the same layout: by the
    // SSE2 loop, which only a processor with SSE2 may run, or by the plain one the others run.
    static void SkinRigidVertices(const BYTE* source, BYTE* out, unsigned count, const D3DXMATRIX* palette,
                                  unsigned paletteSize, bool sse2);
    static bool HasSse2();

    explicit KepVertexBuffer(IKepRender* render);
    ~KepVertexBuffer() override;

    // False for no faces, a kind without storage, counts beyond the bounds or a buffer the
    // renderer cannot make.
    bool Create(int kind, unsigned vertexCount, unsigned faceCount, bool strip, bool levelOfDetail,
                unsigned collapsibleCount);
    void Release();
    // Copy the Direct3D buffers into the system copies after the mesh reader filled them; the
    // indices of a level-of-detail buffer also build its collapse table.
    bool ReadBackVertices();
    bool ReadBackIndices();
    // Rewrite the blend indices of the locked vertices of kinds 0-3 (bone <-> register).
    void IndicesToRegisters();
    void RegistersToBones();
    // False for strips and buffers without a collapse table (level 1 included), true otherwise.
    bool SetLevelOfDetail(float level);
    void SetTexCoords(float u, float v);
    // Kinds 0 and 2 by the palette (blend index r selects matrix (r - 20) / 3, k + 1 influences
    // for kind 2), kinds 4 and 5 by the matrix; the palette has paletteSize matrices.
    void SkinOnCpu(const D3DXMATRIX* matrix, const D3DXMATRIX* palette, unsigned paletteSize, int influence);
    // Kind 4 only; sets *hit on the first face the ray hits and leaves it otherwise. Answers 0.
    int Pick(const D3DXVECTOR3* origin, const D3DXVECTOR3* direction, const D3DXMATRIX* world, bool* hit);

    int GetKind() const { return m_kind; }
    unsigned GetStride() const { return m_stride; }
    DWORD GetFvf() const { return m_fvf; }
    bool IsStrip() const { return m_strip; }
    unsigned GetIndexCount() const;
    unsigned GetFullVertexCount() const { return m_vertexCount; }
    unsigned GetCollapsibleCount() const { return m_collapsibleCount; }
    unsigned GetFullFaceCount() const { return m_faceCount; }
    float GetLevelOfDetail() const { return m_level; }
    IDirect3DVertexBuffer9* GetVertexBuffer() const { return m_vertexBuffer; }
    IDirect3DIndexBuffer9* GetIndexBuffer() const { return m_indexBuffer; }
    BYTE* GetLockedVertices() const { return m_lockedVertices; }
    const std::vector<BYTE>& GetSourceVertices() const { return m_source; }
    const std::vector<WORD>& GetSystemIndices() const { return m_indices; }
    const std::vector<KepCollapseRecord>& GetCollapseTable() const { return m_collapse; }

    // --- IKepBuffer
    unsigned GetVertexCount() override { return m_currentVertexCount; }
    unsigned GetFaceCount() override { return m_currentFaceCount; }
    HRESULT LockVertices() override;
    HRESULT UnlockVertices() override;
    HRESULT LockIndices() override;
    HRESULT UnlockIndices() override;
    void GetVertex(unsigned index, D3DXVECTOR3* position, D3DXVECTOR3* normal, float* uv, void* reserved1,
                   void* reserved2, void* reserved3) override;
    void GetFace(unsigned face, WORD* index0, WORD* index1, WORD* index2) override;

private:
    KepVertexBuffer(const KepVertexBuffer&) = delete;
    KepVertexBuffer& operator=(const KepVertexBuffer&) = delete;

    // Index position of a face's first corner (a strip's faces share corners); false when its
    // three corners do not lie inside the indices.
    bool FaceCorners(unsigned face, unsigned* first) const;
    void BuildCollapseTable();
    void RewriteBlendIndices(bool toRegisters);
    const D3DXMATRIX* PaletteMatrix(unsigned blendRegister, const D3DXMATRIX* palette, unsigned paletteSize) const;
    // Every vertex into out, a buffer of the same layout.
    void SkinRigid(BYTE* out, const D3DXMATRIX* palette, unsigned paletteSize);
    void SkinSmooth(BYTE* out, const D3DXMATRIX* palette, unsigned paletteSize, int influence);
    void TransformLockedPositions(const D3DXMATRIX* matrix);

    IKepRender* m_render;
    std::vector<BYTE> m_source;
    std::vector<WORD> m_indices;
    IDirect3DVertexBuffer9* m_vertexBuffer;
    IDirect3DIndexBuffer9* m_indexBuffer;
    std::vector<KepCollapseRecord> m_collapse;
    int m_kind;
    unsigned m_collapsibleCount;
    unsigned m_vertexCount;
    unsigned m_faceCount;
    unsigned m_stride;
    DWORD m_fvf;
    unsigned m_currentVertexCount;
    unsigned m_currentFaceCount;
    bool m_levelOfDetail;
    bool m_strip;
    BYTE* m_lockedVertices;
    WORD* m_lockedIndices;
    float m_level;
};
