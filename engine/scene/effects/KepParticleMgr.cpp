/*
 * Collects the textured quads of many particle emitters each frame and draws them blended,
 * farthest first, through one shared vertex and index buffer. Each frame runs in the order Update,
 * FillBuckets, Render: emitters advance and finished ones are deleted, live ones copy their quads
 * into buckets keyed by texture name and blend pair, and Render sorts, uploads and draws those
 * quads. Buckets hold the emitters' texture and name pointers, not copies, so they must be
 * refilled after an Update before they are drawn. The lookup and play calls search the same
 * emitter list by name or id.
 */
#include "engine/scene/effects/KepParticleMgr.h"

#include "engine/include/IKepEngine.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/KepExports.h"

#include <cstdlib>
#include <cstring>

namespace
{
// DrawRuns uses this for a source or destination blend above 6.
const DWORD BlendOne = 2;
// Above every blend value, so the first run sets both blends whatever they are.
const int NoBlend = -1;

// A negative result puts left first, so larger depths lead. Comparing instead of returning a
// difference matters: depths 3.7 and 3.2 differ by 0.5, which would become 0 as an int and count
// as equal.
int CompareFarFirst(const void* left, const void* right)
{
    float a = static_cast<const KepParticleSortEntry*>(left)->m_depth;
    float b = static_cast<const KepParticleSortEntry*>(right)->m_depth;
    return a > b ? -1 : (a < b ? 1 : 0);
}

// Ignores case. A null on either side never matches, not even another null, so an unnamed emitter
// cannot be found by name.
bool SameName(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && _stricmp(a, b) == 0;
}
}

KepParticleMgr* KepParticleMgr::GetInstance()
{
    static KepParticleMgr instance;
    return &instance;
}

// The sort list and the staging array get their full size here, 32000 entries and 6000 vertices,
// and are reused by each Render without growing.
KepParticleMgr::KepParticleMgr()
    : m_engine(nullptr), m_enabled(true), m_buffersCreated(false), m_tracedMissingTexture(false),
      m_vertexBuffer(nullptr), m_indexBuffer(nullptr), m_sortList(SortListSize), m_sortCount(0),
      m_staging(MaxDrawnQuads * 4), m_idCounter(0)
{
}

KepParticleMgr::~KepParticleMgr()
{
    RemoveAllEmitters();
}

// The engine pointer stays, so drawing can go on without another Init. The next emitter added gets
// id 1 again.
void KepParticleMgr::ResetForTests()
{
    RemoveAllEmitters();
    m_idCounter = 0;
    m_tracedMissingTexture = false;
    m_enabled = true;
}

// The old emitters and buffers go before the engine changes. Removing them also clears
// m_buffersCreated; without that, CreateBuffers would return early and keep buffers from the
// former device.
void KepParticleMgr::Init(IKepEngine* engine)
{
    RemoveAllEmitters();
    m_engine = engine;
    CreateBuffers();
}

void KepParticleMgr::CreateBuffers()
{
    // With no device yet this leaves the flag unset, so Render, which calls here again, can still
    // create the buffers later.
    if (m_buffersCreated || m_engine == nullptr || m_engine->GetDevice() == nullptr)
        return;
    IDirect3DDevice9* device = m_engine->GetDevice();
    device->CreateVertexBuffer(MaxDrawnQuads * 4 * sizeof(KepParticleVertex), D3DUSAGE_WRITEONLY, VertexFvf,
                               D3DPOOL_MANAGED, &m_vertexBuffer, nullptr);
    device->CreateIndexBuffer(MaxDrawnQuads * 6 * sizeof(WORD), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                              &m_indexBuffer, nullptr);
    m_buffersCreated = true;
}

// Clearing the pointers and the flag lets CreateBuffers start afresh, and makes a second release
// do nothing.
void KepParticleMgr::ReleaseBuffers()
{
    if (m_vertexBuffer != nullptr)
        m_vertexBuffer->Release();
    if (m_indexBuffer != nullptr)
        m_indexBuffer->Release();
    m_vertexBuffer = nullptr;
    m_indexBuffer = nullptr;
    m_buffersCreated = false;
}

// Takes ownership: the emitter must come from new and must not be deleted by the caller, since
// Update and RemoveAllEmitters delete it. Ids start at 1, which leaves 0 free for PlayEmitter to
// report that nothing was started.
KepParticleEmit* KepParticleMgr::AddEmitter(KepParticleEmit* emitter)
{
    emitter->SetUniqueId(++m_idCounter);
    m_emitters.push_back(emitter);
    return emitter;
}

// Advances every emitter, then deletes those that ask for it. A pointer obtained earlier from a
// lookup dies here if its emitter is self-destructing.
void KepParticleMgr::Update(float dt)
{
    if (!m_enabled || m_emitters.empty())
        return;
    for (KepParticleEmit* emitter : m_emitters)
        emitter->Update(dt);
    // Survivors move down in place and keep their order: with A, B and C where B ends, C is
    // written to slot 1 and the list shrinks to 2. The write slot never passes the read slot, so
    // no unread pointer is overwritten.
    size_t kept = 0;
    for (KepParticleEmit* emitter : m_emitters)
    {
        if (emitter->IsSelfDestructing())
            delete emitter;
        else
            m_emitters[kept++] = emitter;
    }
    m_emitters.resize(kept);
}

bool KepParticleMgr::HasEmitters() const
{
    for (KepParticleEmit* emitter : m_emitters)
    {
        if (emitter->IsActive())
            return true;
    }
    return false;
}

// Empties the buckets but keeps their vertex arrays, so later frames reuse the memory. The reset
// comes before the HasEmitters test, so that when nothing is active Render finds no used bucket
// and does not redraw the last frame's quads.
void KepParticleMgr::FillBuckets()
{
    if (!m_enabled)
        return;
    for (KepParticleBucket& bucket : m_buckets)
    {
        bucket.m_used = 0;
        bucket.m_texture = nullptr;
        bucket.m_textureName = nullptr;
        bucket.m_quadCount = 0;
        bucket.m_srcBlend = 2;
        bucket.m_destBlend = 2;
    }
    if (!HasEmitters())
        return;
    for (KepParticleEmit* emitter : m_emitters)
    {
        if (emitter->IsActive() && emitter->GetRepeatCount() != 0)
            FillEmitter(emitter);
    }
}

// Looks for a used bucket with the same texture name and blends, then for an idle one, and only
// then adds a new one. An idle or new bucket is returned unmarked; FillEmitter sets its key.
// Adding may move the whole array, so the returned pointer holds only until the next call. Texture
// names are compared with case and must not be null.
KepParticleBucket* KepParticleMgr::BucketFor(KepParticleEmit* emitter)
{
    for (KepParticleBucket& bucket : m_buckets)
    {
        if (bucket.m_used && std::strcmp(bucket.m_textureName, emitter->GetTextureName()) == 0 &&
            bucket.m_srcBlend == emitter->GetSrcBlend() && bucket.m_destBlend == emitter->GetDestBlend())
            return &bucket;
    }
    for (KepParticleBucket& bucket : m_buckets)
    {
        if (!bucket.m_used)
            return &bucket;
    }
    m_buckets.push_back(KepParticleBucket());
    KepParticleBucket& bucket = m_buckets.back();
    bucket.m_used = 0;
    bucket.m_quadCount = 0;
    bucket.m_vertices.resize(KepParticleBucket::MaxQuads * 4);
    return &bucket;
}

// Copies one emitter's current quads to the end of its bucket. An emitter whose FillVertices
// answers false, or that has no texture, adds nothing this frame.
void KepParticleMgr::FillEmitter(KepParticleEmit* emitter)
{
    if (!emitter->FillVertices())
        return;
    if (emitter->GetTexture() == nullptr)
    {
        // The flag is shared by all emitters, so only the first missing texture is traced, not one
        // per emitter and frame.
        if (!m_tracedMissingTexture)
            KepTraceA("No texture was loaded for emitter unqiueID: %d named '%s'. It will not be filled into render "
                      "bucket.\n",
                      emitter->GetUniqueId(), emitter->GetName());
        m_tracedMissingTexture = true;
        return;
    }
    KepParticleBucket* bucket = BucketFor(emitter);
    if (!bucket->m_used)
    {
        bucket->m_used = 1;
        bucket->m_texture = emitter->GetTexture();
        bucket->m_textureName = emitter->GetTextureName();
        bucket->m_srcBlend = emitter->GetSrcBlend();
        bucket->m_destBlend = emitter->GetDestBlend();
        bucket->m_quadCount = 0;
    }
    int count = emitter->GetQuadCount();
    // Quads beyond the bucket's room are dropped: with 1400 already stored, an emitter with 200
    // adds its first 100. A full bucket is not followed by a second one with the same key.
    if (bucket->m_quadCount + count > KepParticleBucket::MaxQuads)
        count = KepParticleBucket::MaxQuads - bucket->m_quadCount;
    std::memcpy(&bucket->m_vertices[bucket->m_quadCount * 4], emitter->GetVertices(),
                sizeof(KepParticleVertex) * 4 * static_cast<size_t>(count));
    bucket->m_quadCount += count;
}

// Fills m_sortList from all used buckets and returns how many entries to draw. The entries point
// into m_buckets, so the buckets must not change until DrawRuns is done. The cap is applied after
// the sort, so of 1600 quads the 1500 farthest are drawn.
int KepParticleMgr::SortQuads()
{
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    m_engine->GetTransform(D3DTS_VIEW, &view);
    m_sortCount = 0;
    for (KepParticleBucket& bucket : m_buckets)
    {
        for (int quad = 0; bucket.m_used && quad < bucket.m_quadCount; ++quad)
        {
            // The list keeps the first entries; later quads have no place.
            if (m_sortCount >= SortListSize)
                break;
            const D3DXVECTOR3& corner = bucket.m_vertices[quad * 4].m_position;
            // This is the z of the quad's first corner in view space, the third column of the
            // row-vector product. One corner stands for the whole quad. With an identity rotation
            // and _43 = 10, a corner at z = 5 gets depth 15.
            float depth = corner.x * view._13 + corner.y * view._23 + corner.z * view._33 + view._43;
            m_sortList[m_sortCount++] = { &bucket, quad, depth };
        }
    }
    std::qsort(m_sortList.data(), static_cast<size_t>(m_sortCount), sizeof(KepParticleSortEntry), CompareFarFirst);
    return m_sortCount < MaxDrawnQuads ? m_sortCount : MaxDrawnQuads;
}

// Writes the vertices in sorted order, so that entry n of the sort list owns vertices 4n to 4n+3.
// DrawRuns relies on this to draw neighbouring entries with one call. The count must not exceed
// MaxDrawnQuads, the size of the staging array and both buffers.
void KepParticleMgr::UploadQuads(int count)
{
    for (int entry = 0; entry < count; ++entry)
    {
        const KepParticleSortEntry& sorted = m_sortList[entry];
        std::memcpy(&m_staging[entry * 4], &sorted.m_bucket->m_vertices[sorted.m_quad * 4],
                    sizeof(KepParticleVertex) * 4);
    }
    void* data = nullptr;
    if (m_vertexBuffer != nullptr && SUCCEEDED(m_vertexBuffer->Lock(0, 0, &data, 0)) && data != nullptr)
    {
        std::memcpy(data, m_staging.data(), sizeof(KepParticleVertex) * 4 * static_cast<size_t>(count));
        m_vertexBuffer->Unlock();
    }
    data = nullptr;
    if (m_indexBuffer != nullptr && SUCCEEDED(m_indexBuffer->Lock(0, 0, &data, 0)) && data != nullptr)
    {
        WORD* index = static_cast<WORD*>(data);
        for (int quad = 0; quad < count; ++quad)
        {
            // Two triangles share the diagonal between the second and third corners: quad 1 gives
            // 4, 6, 5 and 6, 7, 5. The highest index is 5999, which fits a WORD.
            WORD first = static_cast<WORD>(quad * 4);
            const WORD six[6] = { first,           WORD(first + 2), WORD(first + 1),
                                  WORD(first + 2), WORD(first + 3), WORD(first + 1) };
            std::memcpy(index + quad * 6, six, sizeof(six));
        }
        m_indexBuffer->Unlock();
    }
}

// Joins neighbouring entries of the same bucket into one draw call, since they share texture and
// blends. Runs may not be merged across other buckets, as that would break the far to near order.
void KepParticleMgr::DrawRuns(int count)
{
    IDirect3DDevice9* device = m_engine->GetDevice();
    IDirect3DBaseTexture9* lastTexture = nullptr;
    int lastSrc = NoBlend;
    int lastDest = NoBlend;
    int start = 0;
    while (start < count)
    {
        KepParticleBucket* bucket = m_sortList[start].m_bucket;
        int length = 1;
        while (start + length < count && m_sortList[start + length].m_bucket == bucket)
            ++length;
        IDirect3DBaseTexture9* texture = bucket->m_texture != nullptr ? bucket->m_texture->GetTexture() : nullptr;
        if (texture != lastTexture)
        {
            m_engine->SetTexture(0, texture);
            lastTexture = texture;
        }
        if (bucket->m_srcBlend != lastSrc)
        {
            lastSrc = bucket->m_srcBlend;
            m_engine->SetRenderState(D3DRS_SRCBLEND, lastSrc > 6 ? BlendOne : static_cast<DWORD>(lastSrc));
        }
        if (bucket->m_destBlend != lastDest)
        {
            lastDest = bucket->m_destBlend;
            m_engine->SetRenderState(D3DRS_DESTBLEND, lastDest > 6 ? BlendOne : static_cast<DWORD>(lastDest));
        }
        // Offsets follow from 4 vertices, 6 indices and 2 triangles per quad: a run of 2 quads
        // starting at entry 3 uses 8 vertices from 12 and draws 4 triangles from index 18.
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(4 * start), static_cast<UINT>(4 * length),
                                     static_cast<UINT>(6 * start), static_cast<UINT>(2 * length));
        start += length;
    }
}

void KepParticleMgr::Render()
{
    if (!m_enabled || m_engine == nullptr || m_engine->GetDevice() == nullptr)
        return;
    bool used = false;
    for (const KepParticleBucket& bucket : m_buckets)
        used = used || bucket.m_used;
    if (!used)
        return;
    // RemoveAllEmitters releases the buffers, so they may have to be made again here.
    CreateBuffers();
    IDirect3DDevice9* device = m_engine->GetDevice();
    m_engine->BeginCustomState();
    m_engine->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_engine->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    m_engine->SetRenderState(D3DRS_ALPHAREF, 0);
    m_engine->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Blended quads must not write depth, or a quad could hide others that are drawn after it.
    m_engine->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    m_engine->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // SortQuads applies only the view matrix to the vertices, so they are already in world space
    // and the world transform has to be the identity.
    m_engine->SetTransform(D3DTS_WORLD, &identity);
    // The sort must come first, as both the upload and the runs read its list.
    int count = SortQuads();
    UploadQuads(count);
    m_engine->SetFVF(VertexFvf);
    device->SetStreamSource(0, m_vertexBuffer, 0, sizeof(KepParticleVertex));
    device->SetIndices(m_indexBuffer);
    DrawRuns(count);
    m_engine->EndCustomState();
}

// Deletes the emitters, so every pointer handed out by the lookups becomes invalid. The buckets go
// too, because they still point at the emitters' texture names. The buffers are released even when
// the list was empty.
void KepParticleMgr::RemoveAllEmitters()
{
    if (!m_emitters.empty())
    {
        for (KepParticleEmit* emitter : m_emitters)
            delete emitter;
        m_emitters.clear();
        KepTraceA("All emitters have been removed. \n");
    }
    ReleaseBuffers();
    m_buckets.clear();
}

IKepEffParticleObj* KepParticleMgr::GetEmitterById(int id)
{
    if (m_emitters.empty())
    {
        KepTraceA("There's no emitters currently in the manager! Cannot retrieve. \n");
        return nullptr;
    }
    for (KepParticleEmit* emitter : m_emitters)
    {
        if (emitter->GetUniqueId() == id)
            return emitter;
    }
    KepTraceA("Emitter with uniqueID: %d not found. Returning NULL. \n", id);
    return nullptr;
}

// Returns the first match, whether or not it is playing; GetFreeEmitter is the one that looks at
// use.
IKepEffParticleObj* KepParticleMgr::GetEmitter(const char* name, bool autoLoaded)
{
    if (m_emitters.empty())
    {
        KepTraceA("There's no emitters currently in the manager! Cannot retrieve. \n");
        return nullptr;
    }
    for (KepParticleEmit* emitter : m_emitters)
    {
        if (emitter->IsAutoLoaded() == autoLoaded && SameName(emitter->GetName(), name))
            return emitter;
    }
    KepTraceA("Emitter named '%s' not found. Returning NULL. \n", name);
    return nullptr;
}

IKepEffParticleObj* KepParticleMgr::GetFreeEmitter(const char* name, bool autoLoaded)
{
    if (m_emitters.empty())
    {
        KepTraceA("There's no emitters currently in the manager! Cannot retrieve. \n");
        return nullptr;
    }
    bool seen = false;
    for (KepParticleEmit* emitter : m_emitters)
    {
        if (emitter->IsAutoLoaded() != autoLoaded || !SameName(emitter->GetName(), name))
            continue;
        seen = true;
        KepTraceA("Emitter with uniqueID: %d and name '%s' found, ", emitter->GetUniqueId(), emitter->GetName());
        // Only auto-loaded emitters can count as in use. One that was not auto-loaded is returned
        // even while it plays.
        if (!emitter->IsAutoLoaded() || !emitter->IsPlaying())
        {
            KepTraceA("returning this pointer...\n");
            return emitter;
        }
        KepTraceA("but is currently in use. \n");
    }
    if (seen)
        KepTraceA("Emitter named '%s' was found but all are in-use. Use GetEmitter(\"%s\") instead. \n", name, name);
    else
        KepTraceA("Emitter named '%s' not found. Returning NULL. \n", name);
    return nullptr;
}

// Starts an idle auto-loaded emitter of that name and returns its id, or 0 when none is idle. No
// emitter is created here, so the number loaded under a name limits how many can play at once.
int KepParticleMgr::PlayEmitter(const char* name, const D3DXVECTOR3* position, int repeat)
{
    if (m_emitters.empty())
    {
        KepTraceA("There are no emitters currently in the manager! Nothing to show! \n");
        return 0;
    }
    bool seen = false;
    KepParticleEmit* taken = nullptr;
    for (KepParticleEmit* emitter : m_emitters)
    {
        if (!emitter->IsAutoLoaded() || !SameName(emitter->GetName(), name))
            continue;
        seen = true;
        KepTraceA("Emitter with uniqueID: %d and name '%s' found, ", emitter->GetUniqueId(), emitter->GetName());
        // A taken emitter has cycles left until it ends, so a second play in the same frame starts another.
        if (!emitter->IsPlaying() && emitter->GetRepeatCount() == 0)
        {
            taken = emitter;
            break;
        }
        KepTraceA(" but is currently in-use. \n");
    }
    if (taken == nullptr)
    {
        if (seen)
            KepTraceA("Emitter named '%s' was found but all are in-use. Try again later. \n", name);
        else
            KepTraceA("Emitter named '%s' not found. Returning '0'.\n", name);
        return 0;
    }
    KepTraceA(" using this emitter...\n");
    if (repeat == 0 || repeat == 1)
    {
        taken->PlayAt(position, true);
        return taken->GetUniqueId();
    }
    taken->SetPosition(position, true);
    taken->Reset();
    // Every negative repeat becomes -1, so -5 and -1 ask for the same thing; 2 and above pass
    // unchanged.
    taken->SetRepeatCount(repeat < 0 ? -1 : repeat);
    return taken->GetUniqueId();
}
