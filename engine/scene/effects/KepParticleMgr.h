#pragma once

#include "engine/include/IKepParticleMgr.h"
#include "engine/scene/effects/KepParticleEmit.h"

#include <vector>

class IKepEngine;

// The quads of the emitters that share one texture name and blend pair this frame.
struct KepParticleBucket
{
    enum
    {
        MaxQuads = 1500,
    };

    BYTE m_used;
    IKepTextureHandle* m_texture;
    const char* m_textureName;
    int32_t m_srcBlend;
    int32_t m_destBlend;
    std::vector<KepParticleVertex> m_vertices;
    int32_t m_quadCount;
};

struct KepParticleSortEntry
{
    KepParticleBucket* m_bucket;
    int32_t m_quad;
    float m_depth;
};

// The engine's one particle manager: owns every emitter, advances them, and draws all of their
// quads far to near from one shared vertex buffer.
class KepParticleMgr : public IKepParticleMgr
{
public:
    enum
    {
        MaxDrawnQuads = 1500,
        SortListSize = 32000,
        VertexFvf = 0x152,
    };

    static KepParticleMgr* GetInstance();

    KepParticleMgr();
    ~KepParticleMgr() override;

    void Release() override {}
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    IKepEffParticleObj* GetEmitter(const char* name, bool autoLoaded) override;
    IKepEffParticleObj* GetEmitterById(int id) override;
    IKepEffParticleObj* GetFreeEmitter(const char* name, bool autoLoaded) override;
    int PlayEmitter(const char* name, const D3DXVECTOR3* position, int repeat) override;
    void RemoveAllEmitters() override;

    // The engine the manager draws through and its emitters load textures from.
    void Init(IKepEngine* engine);
    KepParticleEmit* AddEmitter(KepParticleEmit* emitter);
    void Update(float dt);
    void FillBuckets();
    void Render();

    IKepEngine* GetEngine() const { return m_engine; }
    int GetEmitterCount() const { return static_cast<int>(m_emitters.size()); }
    const std::vector<KepParticleBucket>& GetBuckets() const { return m_buckets; }
    // For tests: forget the id counter and the once-only trace.
    void ResetForTests();

private:
    KepParticleMgr(const KepParticleMgr&) = delete;
    KepParticleMgr& operator=(const KepParticleMgr&) = delete;

    void CreateBuffers();
    void ReleaseBuffers();
    void FillEmitter(KepParticleEmit* emitter);
    KepParticleBucket* BucketFor(KepParticleEmit* emitter);
    int SortQuads();
    void UploadQuads(int count);
    void DrawRuns(int count);
    bool HasEmitters() const;

    IKepEngine* m_engine;
    bool m_enabled;
    bool m_buffersCreated;
    bool m_tracedMissingTexture;
    std::vector<KepParticleEmit*> m_emitters;
    std::vector<KepParticleBucket> m_buckets;
    IDirect3DVertexBuffer9* m_vertexBuffer;
    IDirect3DIndexBuffer9* m_indexBuffer;
    std::vector<KepParticleSortEntry> m_sortList;
    int m_sortCount;
    std::vector<KepParticleVertex> m_staging;
    int32_t m_idCounter;
};
