/*
 * Plays one animation of a skinned mesh and draws its parts through bone palettes. A play call
 * stores the animation and position, refreshes the frames, then may start a fade from the last
 * pose. Drawing goes from parts to the selected variant, its materials and their palette batches;
 * a palette is uploaded before the buffers that use it. Skinning runs either in the vertex shader
 * or on the processor, as the engine's setting decides. Most calls return 0 for success and 1 for
 * a bad index or a missing mesh, and the query calls accept null output pointers.
 */
#include "engine/scene/meshes/KepActorObject.h"

#include "engine/include/IKepRender.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/scene/KepEngine.h"
#include "engine/scene/KepShaderMgr.h"
#include "engine/scene/KepVertexBuffer.h"
#include "engine/scene/meshes/KepMesh.h"
#include "engine/scene/meshes/KepMeshFile.h"
#include "engine/scene/meshes/KepShadowMgr.h"
#include "engine/scene/textures/KepTextureManager.h"

#include <algorithm>
#include <cstring>

namespace
{
// Highest start position of a looping animation: a request for 1.0 or 0.99995 becomes 0.9999,
// while an animation that does not loop may start at 1.0.
const float kLoopEnd = 0.9999f;
// Added only to the third component of the shadow constant in BindMaterialTextures.
const float kActorShadowLift = 0.2f;

// Negative indices are refused before the cast to the unsigned type, and an empty container
// refuses every index.
bool InRange(int index, size_t size)
{
    return index >= 0 && static_cast<size_t>(index) < size;
}
}

bool KepActorObject::Init(KepMesh* mesh)
{
    if (!KepObject::Init(mesh))
        return false;
    m_loaded = true;
    return true;
}

// Null when there is no mesh or the stored index does not fit its animation list; the getters turn
// that into false or zero and still return 0.
const KepAnimation* KepActorObject::CurrentAnimation() const
{
    if (m_mesh == nullptr || !InRange(m_currentAnimation, m_mesh->m_animations.size()))
        return nullptr;
    return m_mesh->m_animations[m_currentAnimation];
}

// Checks against the mesh's bone count only. Code that reads m_boneMatrices must also compare with
// the object's own m_boneCount.
bool KepActorObject::BoneInRange(int bone) const
{
    return m_mesh != nullptr && m_mesh->m_bones != nullptr && bone >= 0 && bone < m_mesh->m_boneCount;
}

// A refused call returns before anything is stored, so the running animation goes on unchanged.
int KepActorObject::SetAnimation(int index, float position)
{
    if (m_mesh == nullptr || !m_mesh->IsSkinned() || !InRange(index, m_mesh->m_animations.size()))
        return 1;
    float start = KepClampF(position, 0.0f, 1.0f);
    if (start > kLoopEnd && m_mesh->m_animations[index]->m_loop)
        start = kLoopEnd;
    m_currentAnimation = index;
    m_position = start;
    // Must follow the two assignments, so that the frames are worked out for the new animation and
    // position.
    ComputeFrames();
    return 0;
}

// The fade weight starts at 0 and the duration is kept in seconds, so a blendMs of 250 gives 0.25.
// Call it after SetAnimation, because it may copy the current frame pair.
void KepActorObject::StartCrossFade(float position, unsigned blendMs)
{
    m_fadeWeight = 0.0f;
    m_crossFading = true;
    m_fadeDuration = static_cast<float>(blendMs) * 0.001f;
    // The fade gets its own copy of the pose, so later writes to m_pose do not alter what it
    // starts from. Both arrays must hold at least m_boneCount entries.
    if (m_pose != nullptr && m_fromPose != nullptr)
        memcpy(static_cast<void*>(m_fromPose), m_pose, sizeof(KepBonePose) * static_cast<size_t>(m_boneCount));
    if (position != 0.0f)
    {
        m_fadeFrameFactor = m_frameFactor;
        m_fadeFrameA = m_frameA;
        m_fadeFrameB = m_frameB;
        return;
    }
    // A start at exactly 0 needs no copied state: the pair is the first two frames with a factor
    // of 0.
    m_fadeFrameFactor = 0.0f;
    m_fadeFrameA = 0;
    m_fadeFrameB = 1;
}

int KepActorObject::PlayAnimation(int index, float position, unsigned blendMs)
{
    if (SetAnimation(index, position) != 0)
        return 1;
    // A new animation ends a fade in progress, so a blendMs of 0 switches at once. A failed
    // SetAnimation returns earlier and leaves the old fade alone.
    m_crossFading = false;
    if (blendMs != 0)
        StartCrossFade(position, blendMs);
    return 0;
}

int KepActorObject::Update(float seconds)
{
    KepObject::Update(seconds);
    return 0;
}

int KepActorObject::SetAnimationSpeed(float speed)
{
    m_speed = speed;
    return 0;
}

int KepActorObject::GetAnimation(int* index)
{
    if (index != nullptr)
        *index = m_currentAnimation;
    return 0;
}

int KepActorObject::IsAnimationLooped(bool* looped)
{
    const KepAnimation* animation = CurrentAnimation();
    if (looped != nullptr)
        *looped = animation != nullptr && animation->m_loop;
    return 0;
}

// On a bad index the output is still written, as false, unlike GetAnimationLengthAt, which leaves
// its output untouched.
int KepActorObject::IsAnimationLoopedAt(int index, bool* looped)
{
    if (m_mesh == nullptr || !InRange(index, m_mesh->m_animations.size()))
    {
        if (looped != nullptr)
            *looped = false;
        return 1;
    }
    if (looped != nullptr)
        *looped = m_mesh->m_animations[index]->m_loop;
    return 0;
}

int KepActorObject::GetAnimationPosition(float* position)
{
    if (position != nullptr)
        *position = m_position;
    return 0;
}

int KepActorObject::GetAnimationLength(float* seconds)
{
    const KepAnimation* animation = CurrentAnimation();
    if (seconds != nullptr)
        *seconds = animation != nullptr ? animation->m_length : 0.0f;
    return 0;
}

int KepActorObject::GetAnimationFrameCount(int* count)
{
    const KepAnimation* animation = CurrentAnimation();
    if (count != nullptr)
        *count = animation != nullptr ? animation->m_frameCount : 0;
    return 0;
}

int KepActorObject::GetCurrentAnimationLength(float* seconds)
{
    return GetAnimationLength(seconds);
}

int KepActorObject::GetAnimationLengthAt(int index, float* seconds)
{
    if (m_mesh == nullptr || !InRange(index, m_mesh->m_animations.size()))
        return 1;
    if (seconds != nullptr)
        *seconds = m_mesh->m_animations[index]->m_length;
    return 0;
}

// The comparison ignores case and the first match wins. The output is set to -1 up front, so a
// failed search never leaves an old index in it; a null output turns the call into a plain test
// for the name.
int KepActorObject::FindBone(int* bone, const char* name)
{
    if (bone != nullptr)
        *bone = -1;
    if (m_mesh == nullptr || m_mesh->m_bones == nullptr || name == nullptr)
        return 1;
    for (int index = 0; index < m_mesh->m_boneCount; ++index)
    {
        // The extra zero byte ends names that fill all NameSize bytes, which would otherwise run
        // on into the next field.
        char boneName[KepBone::NameSize + 1] = {};
        memcpy(boneName, m_mesh->m_bones[index].m_name, KepBone::NameSize);
        if (_stricmp(boneName, name) != 0)
            continue;
        if (bone != nullptr)
            *bone = index;
        return 0;
    }
    return 1;
}

int KepActorObject::GetBoneMatrix(D3DXMATRIX* out, int bone)
{
    if (!BoneInRange(bone) || m_boneMatrices == nullptr || bone >= m_boneCount)
        return 1;
    // Matrices multiply row vectors, so the bone's transform applies first and the object's world
    // transform second.
    if (out != nullptr)
        *out = m_boneMatrices[bone] * m_world;
    return 0;
}

// Read from the mesh alone, so it works even when the object has no bone matrices.
int KepActorObject::GetBoneOffsetMatrix(D3DXMATRIX* out, int bone)
{
    if (!BoneInRange(bone))
        return 1;
    if (out != nullptr)
        *out = D3DXMATRIX(m_mesh->m_bones[bone].m_offset);
    return 0;
}

int KepActorObject::GetBoneAttachMatrix(D3DXMATRIX* out, int bone)
{
    if (!BoneInRange(bone) || m_boneMatrices == nullptr || bone >= m_boneCount)
        return 1;
    // The same product that UploadPalette builds for an animated bone when it is given m_world.
    if (out != nullptr)
        *out = D3DXMATRIX(m_mesh->m_bones[bone].m_offset) * (m_boneMatrices[bone] * m_world);
    return 0;
}

// Fills one palette entry per slot, where a slot names a mesh bone. Depending on the engine's
// setting the entries go to the processor palette or to shader constants.
void KepActorObject::UploadPalette(const KepPaletteBatch& batch, const D3DXMATRIX& world)
{
    KepEngine* engine = KepEngine::GetInstance();
    D3DXMATRIX* cpuPalette =
        engine != nullptr && engine->IsSoftwareSkinning() ? engine->GetWritableSkinningPalette() : nullptr;
    const bool cpu = engine != nullptr && engine->IsSoftwareSkinning();
    // Slots past the shader constants (or the processor palette) would overwrite other registers.
    const size_t limit =
        cpu ? static_cast<size_t>(KepEngine::SkinningPaletteMatrices) : static_cast<size_t>(KepMaxPaletteSize);
    const size_t slots = std::min(batch.m_palette.size(), limit);
    for (size_t slot = 0; slot < slots; ++slot)
    {
        const int bone = batch.m_palette[slot];
        // Without animation, or for a bone outside either count, the slot holds the plain world
        // matrix, so its vertices move rigidly with the object.
        D3DXMATRIX matrix = world;
        if (m_animating && m_boneMatrices != nullptr && BoneInRange(bone) && bone < m_boneCount)
            matrix = D3DXMATRIX(m_mesh->m_bones[bone].m_offset) * m_boneMatrices[bone] * world;
        if (cpu)
        {
            if (cpuPalette != nullptr)
                cpuPalette[slot] = matrix;
            continue;
        }
        // Transposing moves the translation from the fourth row to the fourth column. Three
        // registers then carry the whole affine matrix, and the constant row 0, 0, 0, 1 is not
        // sent.
        D3DXMATRIX transposed;
        D3DXMatrixTranspose(&transposed, &matrix);
        Render3D()->SetVertexShaderConstantF(
            static_cast<UINT>(KepVertexBuffer::FirstBoneRegister + KepVertexBuffer::RegistersPerBone * slot),
            transposed, 3);
    }
}

// Clears the request first, so an early return leaves a plain untextured one. Slot 0 supplies the
// base skin and slot 1 an optional specular texture; a shadow receiver then adds one of two shadow
// stages.
void KepActorObject::BindMaterialTextures(int part, KepMeshMaterial& material, KepShaderRequest* request)
{
    KepTextureManager* textures = KepTextureManager::GetInstance();
    memset(request, 0, sizeof(*request));
    if (!HasSkinSet(material, 0) || material.m_slots[0].front()->m_textures.empty())
    {
        textures->BindStage(KepTextureManager::KindNone, nullptr, false, 0, nullptr, false);
        return;
    }
    const std::vector<KepTextureRecord*>& skins = material.m_slots[0].front()->m_textures;
    const int selected = InRange(part, m_selections.size()) ? m_selections[part].m_skin : 0;
    // A selection that does not fit this material's skins falls back to the first one.
    KepTextureRecord* base = InRange(selected, skins.size()) ? skins[selected] : skins.front();
    textures->BindStage(KepTextureManager::KindBase, base, true, 0, m_mesh->GetFolder(), false);
    if (HasSkinSet(material, 1) && !material.m_slots[1].front()->m_textures.empty())
    {
        textures->BindStage(KepTextureManager::KindSpecular, material.m_slots[1].front()->m_textures.front(), true, 0,
                            m_mesh->GetFolder(), false);
        request->m_specular = 1;
    }
    if (!m_shadowReceiver || base == nullptr)
        return;
    KepShadowMgr* shadows = KepShadowMgr::GetInstance();
    // BindStage takes a texture record, so the shadow manager's raw texture is wrapped in a local
    // one; it stays null when there is no such texture.
    KepTextureRecord temporary = {};
    if (shadows->GetMode() == 3)
    {
        temporary.ownTexture = shadows->GetColourTexture() != nullptr
                                   ? static_cast<IDirect3DTexture9*>(shadows->GetColourTexture()->GetTexture())
                                   : nullptr;
        textures->BindStage(KepTextureManager::KindProjectedShadow, &temporary, false, 0, nullptr, false);
        request->m_passMode = 1;
        return;
    }
    temporary.ownTexture = shadows->GetDepthTexture() != nullptr
                               ? static_cast<IDirect3DTexture9*>(shadows->GetDepthTexture()->GetTexture())
                               : nullptr;
    textures->BindStage(KepTextureManager::KindShadow, &temporary, true, 0, nullptr, false);
    request->m_passMode = 2;
    const float v = ShadowValue(part);
    // With a shadow value of 0.5 the constant is 0.5, 0.5, 0.7, 0.5.
    const float constant[4] = { v, v, v + kActorShadowLift, v };
    Render3D()->SetPixelShaderConstantF(0, constant, 1);
}

void KepActorObject::DrawBatches(KepMeshMaterial& material, const KepMeshVariant* variant, KepShaderRequest* request)
{
    IKepRender* render = Render3D();
    KepEngine* engine = KepEngine::GetInstance();
    const bool cpu = engine != nullptr && engine->IsSoftwareSkinning();
    const D3DPRIMITIVETYPE type = variant->m_strip ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST;
    for (const KepPaletteBatch& batch : material.m_batches)
    {
        // Once per batch, since its buffers share the palette; the next batch overwrites it.
        UploadPalette(batch, m_world);
        for (size_t index = 0; index < batch.m_buffers.size(); ++index)
        {
            KepVertexBuffer* buffer = batch.m_buffers[index];
            if (buffer == nullptr)
                continue;
            // A buffer without a matching influence entry uses 0. The position in the list links
            // the two, so null buffers are skipped but still counted.
            request->m_blend = index < batch.m_influences.size() ? batch.m_influences[index] : 0;
            if (cpu)
            {
                const D3DXMATRIX* palette = engine->GetSkinningPalette();
                const unsigned paletteSize =
                    static_cast<unsigned>(std::min<size_t>(batch.m_palette.size(), KepEngine::SkinningPaletteMatrices));
                if (palette != nullptr)
                    buffer->SkinOnCpu(&m_world, palette, paletteSize, static_cast<int>(index));
                // The vertices were skinned on the processor, so the fixed-function vertex stage
                // takes over from the shader.
                render->SetVertexShader(nullptr);
                render->SetFVF(buffer->GetFvf());
            }
            else
            {
                KepShaderMgr::GetInstance()->SetShaderForKind(static_cast<unsigned>(buffer->GetKind()), request);
            }
            render->SetStreamSource(0, buffer->GetVertexBuffer(), 0, buffer->GetStride());
            render->SetIndices(buffer->GetIndexBuffer());
            render->DrawIndexedPrimitive(type, 0, 0, buffer->GetVertexCount(), 0, buffer->GetFaceCount());
        }
    }
}

void KepActorObject::DrawParts(bool translucent)
{
    // Must come before the loop, which indexes m_partVisible and m_selections by part without a
    // range check.
    SyncPartArrays();
    for (size_t part = 0; part < m_mesh->m_parts.size(); ++part)
    {
        const KepMeshPart* found = m_mesh->m_parts[part];
        if (m_partVisible[part] == 0 || found == nullptr || found->m_variants.empty())
            continue;
        const int selected = m_selections[part].m_variant;
        KepMeshVariant* variant =
            InRange(selected, found->m_variants.size()) ? found->m_variants[selected] : found->m_variants.front();
        for (KepMeshMaterial& material : variant->m_materials)
        {
            // Render and RenderTranslucent pass opposite values, so a material is drawn in exactly
            // one of the two passes.
            if (material.IsTranslucent() != translucent)
                continue;
            KepShaderRequest request;
            BindMaterialTextures(static_cast<int>(part), material, &request);
            SetLightingConstants(true, &material.m_material);
            DrawBatches(material, variant, &request);
        }
    }
}

int KepActorObject::Render()
{
    IKepRender* render = Render3D();
    if (m_mesh == nullptr || render == nullptr)
        return 0;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The palette matrices already contain m_world, so the device's own world transform is set to
    // identity.
    render->SetTransform(D3DTS_WORLD, &identity);
    if (m_shadowReceiver)
        UploadShadowMatrix();
    DrawParts(false);
    return 0;
}

// Sets neither the world transform nor the shadow matrix, so it relies on what Render left in
// place.
int KepActorObject::RenderTranslucent()
{
    if (m_mesh == nullptr || Render3D() == nullptr)
        return 0;
    DrawParts(true);
    return 0;
}

// Draws opaque and translucent materials in a single pass, with no texture bound and the tint
// uploaded once for the whole object.
int KepActorObject::RenderUntextured()
{
    IKepRender* render = Render3D();
    if (m_mesh == nullptr || render == nullptr)
        return 0;
    SyncPartArrays();
    KepTextureManager::GetInstance()->BindStage(KepTextureManager::KindNone, nullptr, false, 0, nullptr, false);
    UploadTint();
    for (size_t part = 0; part < m_mesh->m_parts.size(); ++part)
    {
        const KepMeshPart* found = m_mesh->m_parts[part];
        if (m_partVisible[part] == 0 || found == nullptr || found->m_variants.empty())
            continue;
        const int selected = m_selections[part].m_variant;
        KepMeshVariant* variant =
            InRange(selected, found->m_variants.size()) ? found->m_variants[selected] : found->m_variants.front();
        for (KepMeshMaterial& material : variant->m_materials)
        {
            KepShaderRequest request = {};
            request.m_passMode = 1;
            DrawBatches(material, variant, &request);
        }
    }
    // Leaves later draws taking their diffuse colour from the vertices, which is Direct3D 9's
    // default for this state.
    render->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    return 0;
}
