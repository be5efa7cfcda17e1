#pragma once

#include "engine/include/KepPlatform.h"

// An engine vertex buffer with its system copies, handed out per mesh subset; read back for
// picking, collision, navigation and the octree.
class KEP_INTERFACE_API IKepBuffer
{
public:
    IKepBuffer();
    IKepBuffer(const IKepBuffer& other);
    virtual ~IKepBuffer();
    IKepBuffer& operator=(const IKepBuffer& other);

    virtual unsigned GetVertexCount() = 0;
    virtual unsigned GetFaceCount() = 0;
    // The locked pointer stays inside the buffer; GetFace reads through it.
    virtual HRESULT LockVertices() = 0;
    virtual HRESULT UnlockVertices() = 0;
    virtual HRESULT LockIndices() = 0;
    virtual HRESULT UnlockIndices() = 0;
    // Null outputs are skipped; the three reserved outputs are never written.
    virtual void GetVertex(unsigned index, D3DXVECTOR3* position, D3DXVECTOR3* normal, float* uv, void* reserved1,
                           void* reserved2, void* reserved3) = 0;
    virtual void GetFace(unsigned face, WORD* index0, WORD* index1, WORD* index2) = 0;
};
