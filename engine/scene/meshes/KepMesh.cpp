/*
 * Keeps a mesh's tree of parts, variants and materials at run time: it answers queries, samples
 * animations into bone matrices and takes the tree apart. Subset queries, the detail ratio and the
 * ray test use only a part's first variant, while TransformPart and the two texture passes walk
 * all of them. Removal has two steps: texture records go back to the texture manager first, then
 * the delete functions free the buffers and skin sets that led to them. Posing also has two, a
 * local pose for each bone and then one pass that chains the matrices from parent to child.
 */
#include "engine/scene/meshes/KepMesh.h"

#include "engine/foundation/KepFileSystem.h"
#include "engine/scene/KepEngine.h"
#include "engine/scene/KepVertexBuffer.h"
#include "engine/scene/textures/KepTextureManager.h"

#include "engine/include/KepText.h"

#include <algorithm>
#include <cstring>

namespace
{
// Names are saved whole with their buffers, so the tail after the text stays zero.
void CopyText(char* out, size_t size, const char* text)
{
    memset(out, 0, size);
    KepCopyText(out, size, text);
}

// Frees the sets but not the records they point to. ReleaseSlotRecords must run before this,
// because it finds the records through the set.
void DeleteSkinSets(std::vector<KepSkinSet*>* slot)
{
    for (KepSkinSet* skins : *slot)
        delete skins;
    slot->clear();
}

// Works on the slot's first skin set. Each pointer is nulled once its record is handed back, so a
// second call, such as the destructor's after an earlier ReleaseTextures, releases nothing twice.
void ReleaseSlotRecords(std::vector<KepSkinSet*>* slot)
{
    if (slot->empty())
        return;
    for (KepTextureRecord*& record : slot->front()->m_textures)
    {
        if (record != nullptr)
            KepTextureManager::GetInstance()->ReleaseRecord(record);
        record = nullptr;
    }
}

// Every buffer of a material, whether it has palette batches or not.
template <class Visit>
bool ForEachBuffer(KepMeshMaterial& material, Visit visit)
{
    // The first visitor call to answer false ends the walk and becomes the result. A visitor that
    // has to reach every buffer must therefore return true, as the deleting one in
    // KepDeleteVariant does.
    if (material.m_buffer != nullptr && !visit(material.m_buffer))
        return false;
    for (KepPaletteBatch& batch : material.m_batches)
        for (KepVertexBuffer* buffer : batch.m_buffers)
            if (buffer != nullptr && !visit(buffer))
                return false;
    return true;
}

void Lerp(const float* a, const float* b, float t, D3DXVECTOR3* out)
{
    const D3DXVECTOR3 from(a[0], a[1], a[2]);
    const D3DXVECTOR3 to(b[0], b[1], b[2]);
    *out = from + t * (to - from);
}

// Callers must make sure there is at least one key, since with none a frame of 0 or more would
// give -1. With 10 keys, frames -3, 4 and 25 become 0, 4 and 9.
int ClampFrame(int frame, unsigned keys)
{
    if (frame < 0)
        return 0;
    return static_cast<unsigned>(frame) < keys ? frame : static_cast<int>(keys) - 1;
}
}

KepMeshMaterial::KepMeshMaterial()
{
    // ReadMaterial fills the flags and light values but not this struct, so a loaded material
    // keeps the defaults set here.
    memset(&m_material, 0, sizeof(m_material));
    m_material.Diffuse = { 1, 1, 1, 1 };
    m_material.Ambient = { 1, 1, 1, 1 };
    m_material.Specular = { 1, 1, 1, 1 };
    m_material.Emissive = { 0, 0, 0, 1 };
    m_material.Power = 20;
}

// Does not hand texture records back; callers run ReleaseSlotRecords or ReleaseTextures first, as
// RemoveVariant and the mesh destructor do. Null is accepted.
void KepDeleteVariant(KepMeshVariant* variant)
{
    if (variant == nullptr)
        return;
    for (KepMeshMaterial& material : variant->m_materials)
    {
        ForEachBuffer(material,
                      [](KepVertexBuffer* buffer)
                      {
                          delete buffer;
                          return true;
                      });
        for (std::vector<KepSkinSet*>& slot : material.m_slots)
            DeleteSkinSets(&slot);
    }
    delete variant;
}

void KepDeletePart(KepMeshPart* part)
{
    if (part == nullptr)
        return;
    for (KepMeshVariant* variant : part->m_variants)
        KepDeleteVariant(variant);
    delete part;
}

KepMesh::KepMesh() : m_typeTag(TypeTag), m_skinned(false), m_boneCount(0), m_bones(nullptr), m_partCount(0)
{
    m_name[0] = 0;
    m_folder[0] = 0;
}

KepMesh::~KepMesh()
{
    // Has to come before the parts are deleted, because the records are reached through skin sets
    // that KepDeletePart frees.
    ReleaseTextures();
    delete[] m_bones;
    m_bones = nullptr;
    RemoveAllAnimations();
    for (KepMeshPart* part : m_parts)
        KepDeletePart(part);
    m_parts.clear();
    m_partCount = 0;
}

void KepMesh::Release()
{
    if (KepEngine::GetInstance() != nullptr)
        KepEngine::GetInstance()->RemoveMesh(this);
    // A mesh the resource manager owns is deleted by its purge; deleting it here would leave the
    // entry pointing at freed memory.
    if (m_entry != nullptr)
        return;
    delete this;
}

void KepMesh::SetName(const char* name)
{
    CopyText(m_name, sizeof(m_name), name);
}

void KepMesh::SetFolder(const char* folder)
{
    CopyText(m_folder, sizeof(m_folder), folder);
}

KepMeshPart* KepMesh::GetPart(int part) const
{
    // The bound is the vector's size and not m_partCount, which during a load already holds the
    // file's count while m_parts is still filling.
    if (part < 0 || static_cast<size_t>(part) >= m_parts.size())
        return nullptr;
    return m_parts[part];
}

// Null both for a part out of range and for one without variants, so callers need a single test.
KepMeshVariant* KepMesh::FirstVariant(unsigned part) const
{
    if (part >= m_parts.size() || m_parts[part]->m_variants.empty())
        return nullptr;
    return m_parts[part]->m_variants.front();
}

// Clamps the ratio to 0..1 and applies it to every buffer of each part's first variant. It stops
// at the first part without level of detail or the first buffer that refuses; buffers already
// changed keep the new ratio, so false does not mean that nothing changed.
bool KepMesh::SetLodRatio(float ratio)
{
    ratio = std::min(1.0f, std::max(0.0f, ratio));
    for (size_t part = 0; part < m_parts.size(); ++part)
    {
        KepMeshVariant* variant = FirstVariant(static_cast<unsigned>(part));
        if (variant == nullptr || !variant->m_levelOfDetail)
            return false;
        for (KepMeshMaterial& material : variant->m_materials)
            if (!ForEachBuffer(material, [ratio](KepVertexBuffer* buffer) { return buffer->SetLevelOfDetail(ratio); }))
                return false;
    }
    return true;
}

int KepMesh::GetPartEntryCount(int part)
{
    const KepMeshPart* found = GetPart(part);
    return found != nullptr ? static_cast<int>(found->m_levels.size()) : -1;
}

int KepMesh::GetSubsetCount(int part, int)
{
    if (part < 0)
        return -1;
    const KepMeshVariant* variant = FirstVariant(static_cast<unsigned>(part));
    // A variant without materials answers 0; -1 is kept for a part that does not exist or has no
    // variants.
    return variant != nullptr ? static_cast<int>(variant->m_materials.size()) : -1;
}

int KepMesh::GetVariantCount(unsigned part)
{
    return part < m_parts.size() ? m_parts[part]->GetVariantCount() : -1;
}

IKepBuffer* KepMesh::GetSubsetBuffer(unsigned part, int, int subset)
{
    const KepMeshVariant* variant = FirstVariant(part);
    if (variant == nullptr || subset < 0 || static_cast<size_t>(subset) >= variant->m_materials.size())
        return nullptr;
    // When a variant uses palettes its buffers sit in m_batches and ReadMaterial leaves m_buffer
    // null, so null can also be the answer for a valid subset.
    return variant->m_materials[subset].m_buffer;
}

// Position and rotation frames are clamped separately because their key counts may differ. With 1
// position key and 30 rotation keys, frames 7 and 8 both read position key 0 but rotation keys 7
// and 8.
void KepMesh::LocalPose(const KepBoneTrack& track, int frameA, int frameB, float t, KepBonePose* pose) const
{
    pose->m_position = D3DXVECTOR3(0, 0, 0);
    D3DXQuaternionIdentity(&pose->m_rotation);
    const unsigned positionKeys = track.PositionKeys();
    if (positionKeys != 0)
    {
        const float* a = &track.m_positions[ClampFrame(frameA, positionKeys) * 3];
        const float* b = &track.m_positions[ClampFrame(frameB, positionKeys) * 3];
        Lerp(a, b, t, &pose->m_position);
    }
    const unsigned rotationKeys = track.RotationKeys();
    if (rotationKeys != 0)
    {
        // Keys lie end to end, four floats each, so key 5 starts at float 20; positions take
        // three, so theirs starts at 15.
        const float* a = &track.m_rotations[ClampFrame(frameA, rotationKeys) * 4];
        const float* b = &track.m_rotations[ClampFrame(frameB, rotationKeys) * 4];
        const D3DXQUATERNION from(a[0], a[1], a[2], a[3]);
        const D3DXQUATERNION to(b[0], b[1], b[2], b[3]);
        // Exactly frame a at t = 0, whatever the interpolation's rounding.
        if (t == 0)
            pose->m_rotation = from;
        else
            D3DXQuaternionSlerp(&pose->m_rotation, &from, &to, t);
    }
}

// One forward pass is enough because a parent's index is lower than its child's, which ReadBones
// enforces. With any other order, matrices[parent] would be read before it was set.
void KepMesh::BuildMatrices(const KepBonePose* poses, D3DXMATRIX* matrices) const
{
    for (int bone = 0; bone < m_boneCount; ++bone)
    {
        D3DXMATRIX local;
        D3DXMatrixRotationQuaternion(&local, &poses[bone].m_rotation);
        // D3DX matrices act on row vectors: translation belongs in the fourth row, and local times
        // parent applies the bone's own transform first.
        local._41 = poses[bone].m_position.x;
        local._42 = poses[bone].m_position.y;
        local._43 = poses[bone].m_position.z;
        const int parent = m_bones[bone].m_parent;
        if (parent < 0)
            matrices[bone] = local;
        else
            D3DXMatrixMultiply(&matrices[bone], &local, &matrices[parent]);
    }
}

// The animation must hold at least m_boneCount tracks, which ReadAnimation ensures. Without an
// animation or bones, poses and matrices are left untouched.
void KepMesh::Sample(const KepAnimation* animation, int frameA, int frameB, float t, KepBonePose* poses,
                     D3DXMATRIX* matrices) const
{
    if (animation == nullptr || m_bones == nullptr)
        return;
    for (int bone = 0; bone < m_boneCount; ++bone)
        LocalPose(animation->m_tracks[bone], frameA, frameB, t, &poses[bone]);
    BuildMatrices(poses, matrices);
}

// Blends in local space and builds the hierarchy afterwards, so children follow their blended
// parents. Here t moves between the two frames, and weight moves from the given pose to the
// sampled one.
void KepMesh::SampleBlend(const KepAnimation* animation, int frameA, int frameB, float weight, float t,
                          const KepBonePose* from, KepBonePose* poses, D3DXMATRIX* matrices) const
{
    if (animation == nullptr || m_bones == nullptr)
        return;
    for (int bone = 0; bone < m_boneCount; ++bone)
    {
        KepBonePose target;
        LocalPose(animation->m_tracks[bone], frameA, frameB, t, &target);
        // From 2 towards 6 at weight 0.25 gives 2 + 0.25 * 4 = 3.
        poses[bone].m_position = from[bone].m_position + weight * (target.m_position - from[bone].m_position);
        // Copied rather than interpolated, so that weight 0 gives exactly the starting rotation.
        if (weight == 0)
            poses[bone].m_rotation = from[bone].m_rotation;
        else
            D3DXQuaternionSlerp(&poses[bone].m_rotation, &from[bone].m_rotation, &target.m_rotation, weight);
    }
    BuildMatrices(poses, matrices);
}

// Passes the matrix to m_buffer of each material in all variants; buffers inside palette batches
// are not touched.
void KepMesh::TransformPart(int part, const D3DXMATRIX* matrix)
{
    KepMeshPart* found = GetPart(part);
    if (found == nullptr)
        return;
    for (KepMeshVariant* variant : found->m_variants)
        for (KepMeshMaterial& material : variant->m_materials)
            if (material.m_buffer != nullptr)
                material.m_buffer->SkinOnCpu(matrix, nullptr, 0, 0);
}

void KepMesh::ResolveTextures(const char* folder)
{
    KepTextureManager* textures = KepTextureManager::GetInstance();
    for (KepMeshPart* part : m_parts)
        for (KepMeshVariant* variant : part->m_variants)
            for (KepMeshMaterial& material : variant->m_materials)
                for (std::vector<KepSkinSet*>& slot : material.m_slots)
                {
                    // Takes only slots with exactly one skin set, the same form that WriteSlot can
                    // save.
                    if (slot.size() != 1)
                        continue;
                    // Records that already have a resource are skipped, so a second call with
                    // another folder only tries those still unresolved.
                    for (KepTextureRecord* record : slot.front()->m_textures)
                        if (record != nullptr && record->resource == nullptr)
                            record->resource = textures->FindTexture(folder, record->name);
                }
}

void KepMesh::ReleaseTextures()
{
    for (KepMeshPart* part : m_parts)
        for (KepMeshVariant* variant : part->m_variants)
            for (KepMeshMaterial& material : variant->m_materials)
                for (std::vector<KepSkinSet*>& slot : material.m_slots)
                    ReleaseSlotRecords(&slot);
}

int KepMesh::IntersectRay(const D3DXVECTOR3* origin, const D3DXVECTOR3* direction, const D3DXMATRIX* world, bool* hit,
                          int)
{
    // For a skinned mesh nothing is tested and *hit is not written, so a caller has to look at the
    // return value before it reads hit.
    if (m_skinned)
        return 1;
    if (hit != nullptr)
        *hit = false;
    for (size_t part = 0; part < m_parts.size(); ++part)
    {
        KepMeshVariant* variant = FirstVariant(static_cast<unsigned>(part));
        if (variant == nullptr)
            continue;
        for (KepMeshMaterial& material : variant->m_materials)
        {
            if (material.m_buffer == nullptr)
                continue;
            material.m_buffer->Pick(origin, direction, world, hit);
            // Returns at the first buffer hit, which need not be the nearest one. The result is 0
            // with or without a hit; only *hit tells them apart.
            if (hit != nullptr && *hit)
                return 0;
        }
    }
    return 0;
}

void KepMesh::RemovePart(int part)
{
    if (GetPart(part) == nullptr)
        return;
    KepMeshPart* removed = m_parts[part];
    // The records must go back before KepDeletePart frees the skin sets that hold them.
    for (KepMeshVariant* variant : removed->m_variants)
        for (KepMeshMaterial& material : variant->m_materials)
            for (std::vector<KepSkinSet*>& slot : material.m_slots)
                ReleaseSlotRecords(&slot);
    KepDeletePart(removed);
    // Later parts move down by one, so indices a caller has kept for them no longer match.
    m_parts.erase(m_parts.begin() + part);
    m_partCount = static_cast<int>(m_parts.size());
}

void KepMesh::RemoveVariant(int part, int variant)
{
    KepMeshPart* found = GetPart(part);
    if (found == nullptr || variant < 0 || variant >= found->GetVariantCount())
        return;
    // The pointer is kept aside because the variant is taken apart and deleted before its place in
    // the vector is erased; erase then only moves pointers.
    KepMeshVariant* removed = found->m_variants[variant];
    for (KepMeshMaterial& material : removed->m_materials)
        for (std::vector<KepSkinSet*>& slot : material.m_slots)
            ReleaseSlotRecords(&slot);
    KepDeleteVariant(removed);
    found->m_variants.erase(found->m_variants.begin() + variant);
}

void KepMesh::RemoveAnimation(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_animations.size())
        return;
    delete m_animations[index];
    m_animations.erase(m_animations.begin() + index);
}

void KepMesh::RemoveAllAnimations()
{
    for (KepAnimation* animation : m_animations)
        delete animation;
    m_animations.clear();
}

// Adds one more texture to slot 0 of the variant's first material, making the skin set if the slot
// is empty. Only a name is stored here; ResolveTextures is what looks textures up.
bool KepAddVariantSkin(KepMesh* mesh, int part, int variant, int, const char* path)
{
    if (mesh == nullptr || path == nullptr || path[0] == 0)
        return false;
    KepMeshPart* found = mesh->GetPart(part);
    if (found == nullptr || part >= mesh->m_partCount || variant < 0 || variant >= found->GetVariantCount())
        return false;
    KepMeshVariant* target = found->m_variants[variant];
    if (target->m_materials.empty())
        return false;
    std::vector<KepSkinSet*>& slot = target->m_materials.front().m_slots[0];
    if (slot.empty())
        slot.push_back(new KepSkinSet());
    const char* name = nullptr;
    KepSplitPath(path, nullptr, &name);
    KepTextureRecord* record = KepTextureManager::GetInstance()->NewRecord();
    if (record == nullptr)
        return false;
    // The folder is dropped because ResolveTextures supplies its own; if the split yields no name,
    // the whole path is used.
    CopyText(record->name, sizeof(record->name), name != nullptr ? name : path);
    slot.front()->m_textures.push_back(record);
    return true;
}
