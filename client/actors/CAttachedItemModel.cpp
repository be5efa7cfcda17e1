/*
 * Places an engine object at a character's bone and, for slot 0, draws trails swept by pairs of
 * points fixed in the racket's space. SetItem builds the object and trails; after that each frame
 * needs SetWorldMatrix before Update, because Update folds the offset into the stored matrix. The
 * object and the trail samples both take that combined result. Trails are sampled and drawn only
 * while SetEffectsShown has them on.
 */
#include "client/actors/CAttachedItemModel.h"

#include "client/data/items/ItemCommon.h"
#include "client/data/items/ItemPartsList.h"
#include "engine/include/IKepEffTrailObj.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"

namespace
{

const int32_t kRacketSlot = 0;
const int kTrailSegments = 15;
const int kTrailSubdivisions = 2;
const float kTrailMaxLength = 20.0f;

// The racket's two edges in its own space: the first trail's, then every later one's.
const D3DXVECTOR3 kFirstEdges[2] = { { 5.364f, 8.572f, 6.889f }, { 6.753f, 7.425f, 3.177f } };
const D3DXVECTOR3 kLaterEdges[2] = { { 7.612f, 7.201f, 6.373f }, { 4.860f, 8.583f, 3.528f } };

}

CAttachedItemModel::CAttachedItemModel(int32_t slot, IKepEngine* engine) : m_engine(engine), m_slot(slot)
{
    D3DXMatrixIdentity(&m_offset);
    D3DXMatrixIdentity(&m_world);
}

CAttachedItemModel::~CAttachedItemModel()
{
    // Only the trails are released here; the base destructor runs afterwards and releases the
    // object.
    for (IKepEffTrailObj* trail : m_trails)
        trail->Release();
    m_trails.clear();
}

bool CAttachedItemModel::SetItem(int32_t charType, int32_t mesh, int32_t skin, int32_t partsItem)
{
    // The old object goes first, so a failed load leaves none, with m_mesh already changed but the
    // parts item and its special values as they were.
    ReleaseObject();
    m_mesh = mesh;
    const char* path = ItemCommon::GetInstance()->FindMeshPath(charType, mesh);
    if (path == nullptr || m_engine == nullptr)
        return false;
    IKepObject* object = nullptr;
    if (!m_engine->CreateKepObject(path, &object) || object == nullptr)
        return false;
    m_object = object;
    m_object->SetPartVariant(0, 0, skin);
    SetPartsItem(partsItem);
    if (m_slot == kRacketSlot)
        CreateTrails();
    return true;
}

void CAttachedItemModel::CreateTrails()
{
    for (int made = 0; made < 2; ++made)
    {
        IKepEffTrailObj* trail = nullptr;
        // Zero means success here, unlike CreateKepObject above; a trail that fails is skipped, so
        // fewer than two may be added.
        if (m_engine->CreateKepTrail(0, &trail) != 0 || trail == nullptr)
            continue;
        trail->Init(kTrailSegments, kTrailSubdivisions);
        trail->SetSampleInterval(0.0f);
        trail->SetMaxLength(kTrailMaxLength);
        trail->SetActive(false);
        m_trails.push_back(trail);
    }
}

void CAttachedItemModel::SetPartsItem(int32_t partsItem)
{
    m_partsItem = partsItem;
    // Other slots keep the index, but their special values stay 0.
    if (m_slot != kRacketSlot)
        return;
    // An index the table does not hold counts as no item rather than keeping a stale value.
    const ItemParts* item = partsItem != 0 ? ItemPartsList::GetInstance()->FindItem(partsItem) : nullptr;
    m_attackSpecial = item != nullptr ? item->m_stat.m_further[0] : 0;
    m_defenceSpecial = item != nullptr ? item->m_stat.m_further[1] : 0;
}

void CAttachedItemModel::SetWorldMatrix(const D3DXMATRIX* world)
{
    if (world != nullptr)
        m_world = *world;
}

void CAttachedItemModel::Update(float elapsedMs)
{
    // The offset applies before the bone's matrix: an offset of 2 along x under an unrotated,
    // unscaled bone at x 10 puts the item at x 12.
    D3DXMatrixMultiply(&m_world, &m_offset, &m_world);
    if (m_object != nullptr)
    {
        m_object->SetWorldMatrix(&m_world);
        // The object takes seconds, so 16 ms goes in as 0.016, while the trails below get
        // milliseconds.
        m_object->Update(elapsedMs * 0.001f);
    }
    if (m_slot != kRacketSlot || !m_effectsShown)
        return;
    for (size_t index = 0; index < m_trails.size(); ++index)
    {
        const D3DXVECTOR3* edges = index == 0 ? kFirstEdges : kLaterEdges;
        D3DXVECTOR3 edgeA;
        D3DXVECTOR3 edgeB;
        D3DXVec3TransformCoord(&edgeA, &edges[0], &m_world);
        D3DXVec3TransformCoord(&edgeB, &edges[1], &m_world);
        m_trails[index]->Update(elapsedMs, &edgeA, &edgeB);
    }
}

void CAttachedItemModel::Render()
{
    if (m_object != nullptr)
        m_object->Render();
}

void CAttachedItemModel::RenderTranslucent()
{
    if (m_object != nullptr)
        m_object->RenderTranslucent();
}

void CAttachedItemModel::RenderUntextured()
{
    if (m_object != nullptr)
        m_object->RenderUntextured();
}

void CAttachedItemModel::ApplySharedTexture(IKepTextureHandle* texture)
{
    if (m_slot != kRacketSlot || !m_effectsShown || texture == nullptr)
        return;
    for (IKepEffTrailObj* trail : m_trails)
        trail->Render(texture);
}

void CAttachedItemModel::SetEffectsShown(bool shown)
{
    // Stopping on an equal value also keeps a repeated true from running the extra Update below.
    if (m_slot != kRacketSlot || shown == m_effectsShown)
        return;
    m_effectsShown = shown;
    for (IKepEffTrailObj* trail : m_trails)
        trail->SetActive(shown);
    // The first edge samples are taken at once.
    if (shown)
        Update(0.0f);
}
