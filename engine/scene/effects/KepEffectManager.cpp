/*
 * Keeps the list of playing effect instances, moves each one's phase on with time and draws them
 * all in an opaque and a translucent pass. Play adds an instance, UpdateAll turns elapsed seconds
 * into a phase and from it a pair of key frames with a blend, and RenderAll poses, draws and
 * finally removes the instances that have ended. Part matrices, opacities and texture coordinates
 * are written into the effect, which its instances share, so an instance has to be posed again
 * right before each of its draws. Groups let a set of instances be paused; they are registered in
 * order from 0.
 */
#include "engine/scene/effects/KepEffectManager.h"

#include "engine/foundation/KepResourceEntry.h"
#include "engine/foundation/KepResourceManager.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepRender.h"
#include "engine/include/KepExports.h"
#include "engine/scene/KepVertexBuffer.h"
#include "engine/scene/effects/KepEffect.h"
#include "engine/scene/textures/KepTextureManager.h"
#include "engine/scene/textures/TextureData.h"

#include <algorithm>
#include <cmath>

namespace
{
// A part at or below this opacity is not drawn at all.
const float kVisibleOpacity = 0.001f;
// Image-list frame numbers count thirtieths of a second.
const float kImageListRate = 30.0f;

enum
{
    // Texture offsets slide from one key to the next.
    OffsetsBlended = 1,
    // Texture offsets stay on the current key and jump when the frame changes.
    OffsetsHeld = 2,
};

float Lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

D3DXVECTOR3 LerpVector(const float* from, const float* to, float t)
{
    return D3DXVECTOR3(Lerp(from[0], to[0], t), Lerp(from[1], to[1], t), Lerp(from[2], to[2], t));
}

// Keys are stored x, y, z, w, the order the D3DXQUATERNION constructor takes.
D3DXQUATERNION Slerp(const float* from, const float* to, float t)
{
    const D3DXQUATERNION a(from[0], from[1], from[2], from[3]);
    const D3DXQUATERNION b(to[0], to[1], to[2], to[3]);
    D3DXQUATERNION out;
    D3DXQuaternionSlerp(&out, &a, &b, t);
    return out;
}

// Into 0..1 whatever the step: a long frame may carry a value several periods on.
float Wrap(float value)
{
    // Rounding down also brings negative values into range: 2.25 gives 0.25 and -0.25 gives 0.75.
    return value - std::floor(value);
}

// Null when the part is not found or has no variants; Transform and Draw both skip such a part, so
// its matrix and opacity are never used.
KepMeshVariant* FirstVariant(KepMesh& mesh, int part)
{
    KepMeshPart* found = mesh.GetPart(part);
    return found != nullptr && !found->m_variants.empty() ? found->m_variants.front() : nullptr;
}
}

KepEffectManager* KepEffectManager::GetInstance()
{
    static KepEffectManager instance;
    return &instance;
}

KepEffectManager::KepEffectManager() : m_nextId(1), m_engine(nullptr), m_render(nullptr)
{
    D3DXMatrixIdentity(&m_billboard);
    m_groupRunning.push_back(true);
}

KepEffectManager::~KepEffectManager()
{
    // At exit the resource manager may be gone: only the memory goes back.
    for (KepEffectInstance* instance : m_instances)
        delete instance;
}

void KepEffectManager::Init(IKepEngine* engine, IKepRender* render)
{
    StopAll();
    m_engine = engine;
    m_render = render;
    // StopAll has emptied the group list, so asking for group 0 registers it again as running.
    IsGroupRunning(0);
}

void KepEffectManager::ReleaseAll()
{
    // This forgets the groups as well, but m_nextId goes on counting, so ids given out earlier are
    // not used again.
    StopAll();
    m_engine = nullptr;
    m_render = nullptr;
}

void KepEffectManager::ResetForTests()
{
    ReleaseAll();
    m_nextId = 1;
    m_groupRunning.assign(1, true);
    D3DXMatrixIdentity(&m_billboard);
}

// Later instances move down one place, which loops that call this must allow for. The release may
// give back the last reference on the effect, so m_effect must not be read after it.
void KepEffectManager::Remove(size_t index)
{
    KepEffectInstance* instance = m_instances[index];
    m_instances.erase(m_instances.begin() + index);
    KepResourceManager* manager = KepResourceManager::GetInstance();
    if (instance->m_heldEntry != nullptr && manager != nullptr)
        manager->ReleaseEntry(instance->m_heldEntry);
    delete instance;
}

void KepEffectManager::Play(KepEffect* effect, float sizeScale, const D3DXVECTOR3* position,
                            const D3DXVECTOR3* direction, const D3DXMATRIX* follow, int* outId, int group)
{
    if (effect == nullptr)
        return;
    KepEffectInstance* instance = new KepEffectInstance();
    instance->m_effect = effect;
    // Only the pointer is kept and it is read at every draw, so the caller's matrix has to outlive
    // the instance. While it is set, it is used instead of m_placement.
    instance->m_follow = follow;
    ComputeFrames(*effect, instance);
    instance->m_sizeScale = sizeScale;
    // The question also registers a group that is one past the last. A group farther out answers
    // false, so its instance starts paused and stands on its first frame until SetGroupRunning
    // starts the group.
    instance->m_running = IsGroupRunning(group) ? 1 : 0;
    instance->m_group = group;
    m_instances.push_back(instance);
    // An id is used up only when the caller asks for one; other instances keep id 0, which is
    // never given out because counting starts at 1.
    if (outId != nullptr)
    {
        *outId = m_nextId;
        instance->m_id = m_nextId++;
    }
    D3DXMatrixIdentity(&instance->m_placement);
    if (direction != nullptr)
    {
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        // This is up cross direction, a horizontal vector square to both: direction (0, 0, 1)
        // gives side (1, 0, 0).
        const D3DXVECTOR3 side(direction->z, 0.0f, -direction->x);
        KepMatrixRotByVector3(&instance->m_placement, &side, &up, direction);
    }
    if (position != nullptr)
    {
        // Written after the rotation so that the position has the last word on the translation
        // row.
        instance->m_placement._41 = position->x;
        instance->m_placement._42 = position->y;
        instance->m_placement._43 = position->z;
    }
    // The instance's own reference keeps the effect loaded through a purge until the instance ends.
    KepResourceManager* manager = KepResourceManager::GetInstance();
    if (effect->m_entry != nullptr && manager != nullptr)
    {
        // The lookup goes by name and may answer with another entry than the effect's own. Such a
        // reference would not keep this effect loaded, so it is given back at once and the
        // instance holds none.
        KepResourceEntry* held = manager->AcquireResource(effect->m_name, false);
        if (held == effect->m_entry)
            instance->m_heldEntry = held;
        else if (held != nullptr)
            manager->ReleaseEntry(held);
    }
}

void KepEffectManager::Stop(int id)
{
    for (size_t index = 0; index < m_instances.size(); ++index)
    {
        if (m_instances[index]->m_id == id)
        {
            Remove(index);
            return;
        }
    }
}

void KepEffectManager::StopAll()
{
    // Taken from the back, so erasing moves no other instance.
    while (!m_instances.empty())
        Remove(m_instances.size() - 1);
    // Pauses are forgotten too. With no group registered, the next one that can register is group
    // 0.
    m_groupRunning.clear();
}

void KepEffectManager::StopFirstOf(const KepEffect* effect)
{
    for (size_t index = 0; index < m_instances.size(); ++index)
    {
        if (m_instances[index]->m_effect == effect)
        {
            Remove(index);
            return;
        }
    }
}

void KepEffectManager::StopAllOf(const KepEffect* effect)
{
    // Runs backwards because Remove moves only the instances behind the index, and those have been
    // looked at already. Only the effect's address is compared.
    for (size_t index = m_instances.size(); index > 0; --index)
    {
        if (m_instances[index - 1]->m_effect == effect)
            Remove(index - 1);
    }
}

bool KepEffectManager::IsGroupRunning(int group)
{
    if (group < 0)
        return false;
    const size_t count = m_groupRunning.size();
    // Asking can change the list: with groups 0 and 1 registered, asking for 2 adds it as running,
    // while asking for 3 adds nothing and gives false.
    if (static_cast<size_t>(group) == count)
    {
        m_groupRunning.push_back(true);
        return true;
    }
    return static_cast<size_t>(group) < count && m_groupRunning[group];
}

void KepEffectManager::SetGroupRunning(int group, bool running)
{
    if (group < 0)
        return;
    // Groups up to this one are registered as running, as playing them one by one would have.
    while (m_groupRunning.size() <= static_cast<size_t>(group))
        m_groupRunning.push_back(true);
    m_groupRunning[group] = running;
    // Each instance carries its own copy of the flag, and UpdateAll reads only that copy, so those
    // already playing have to be told.
    for (KepEffectInstance* instance : m_instances)
    {
        if (instance->m_group == group)
            instance->m_running = running ? 1 : 0;
    }
}

// Expects a phase of 0 or more. A looping effect has as many steps as frames, because the last
// frame blends back to the first; one that plays once has a step fewer and stops on its last
// frame.
void KepEffectManager::ComputeFrames(const KepEffect& effect, KepEffectInstance* instance)
{
    const int frames = effect.m_frameCount;
    if (frames < 1)
    {
        instance->m_frame = instance->m_nextFrame = 0;
        instance->m_blend = 0.0f;
        return;
    }
    if (effect.m_looping != 0)
    {
        // With 4 frames and phase 0.9 the position is 3.6: frame 3, blend 0.6, next frame 0.
        const float position = instance->m_phase * frames;
        // Rounding may bring a phase just below 1 to the frame count.
        instance->m_frame = std::min(static_cast<int>(position), frames - 1);
        instance->m_blend = position - std::floor(position);
        instance->m_nextFrame = instance->m_frame == frames - 1 ? 0 : instance->m_frame + 1;
        return;
    }
    // The end is handled apart so that both frames are the last one and nothing is left to blend.
    if (instance->m_phase >= 1.0f)
    {
        instance->m_blend = 0.0f;
        instance->m_frame = instance->m_nextFrame = frames - 1;
        return;
    }
    // With 4 frames and phase 0.5 the position is 1.5: halfway from frame 1 to frame 2.
    const float position = instance->m_phase * (frames - 1);
    instance->m_frame = static_cast<int>(position);
    instance->m_blend = position - instance->m_frame;
    // A one-frame effect has no second key to blend towards.
    instance->m_nextFrame = std::min(instance->m_frame + 1, frames - 1);
}

void KepEffectManager::Advance(KepEffectInstance* instance, float seconds)
{
    const KepEffect& effect = *instance->m_effect;
    // BindTexture sets this flag together with a period above 0, so the division is sound. As that
    // happens while drawing, the image list starts to move with the first update after it was
    // drawn.
    if (instance->m_texAnimated != 0)
    {
        instance->m_texPhase = Wrap(instance->m_texPhase + seconds / instance->m_texPeriod);
        const int count = static_cast<int>(instance->m_texFrameNumbers.size());
        // The images share the period equally: phase 0.6 with 4 images gives 2.4, so image 2. The
        // limit catches a product rounded up to the count.
        instance->m_texFrame = std::min(static_cast<int>(instance->m_texPhase * count), count - 1);
    }
    // An effect without a length (one without tracks) ends at once, or stands when it loops.
    const float step = effect.m_duration > 0.0f ? seconds / effect.m_duration : (effect.m_looping != 0 ? 0.0f : 1.0f);
    const float phase = instance->m_phase + step;
    // A loop keeps the part beyond 1, so a phase of 1.2 goes on from 0.2. An effect that plays
    // once stops at exactly 1, the value RenderAll looks for when it removes ended instances.
    if (effect.m_looping != 0)
        instance->m_phase = Wrap(phase);
    else
        instance->m_phase = phase < 0.0f ? 0.0f : (phase > 1.0f ? 1.0f : phase);
    ComputeFrames(effect, instance);
}

void KepEffectManager::UpdateAll(float seconds)
{
    for (KepEffectInstance* instance : m_instances)
    {
        // A paused instance keeps its phase but is still drawn.
        if (instance->m_running == 1)
            Advance(instance, seconds);
    }
}

void KepEffectManager::SetStates()
{
    m_render->SetAlphaBlendMode(false);
    m_render->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    m_render->SetRenderState(D3DRS_LIGHTING, TRUE);
    // The diffuse colour has to come from the material, not from the vertices, because Draw passes
    // a part's opacity in the material's diffuse alpha. The alpha stage below then multiplies it
    // with the texture's alpha.
    m_render->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    m_render->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    m_render->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_render->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_render->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_render->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_render->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_render->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_render->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_render->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    m_render->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    m_render->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

void KepEffectManager::RenderAll()
{
    if (m_render == nullptr)
        return;
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    if (m_engine != nullptr)
        m_engine->GetTransform(D3DTS_VIEW, &view);
    // Without its translation the view is a pure rotation, whose transpose is its inverse.
    // Multiplying by it cancels the camera's turn, so billboard parts face the viewer.
    view._41 = view._42 = view._43 = 0.0f;
    D3DXMatrixTranspose(&m_billboard, &view);

    m_render->BeginCustomState();
    SetStates();
    for (KepEffectInstance* instance : m_instances)
        Draw(instance, 0);
    // Translucent parts come after all opaque ones and write no depth, so they are hidden by
    // opaque parts but do not hide each other.
    m_render->SetAlphaBlendMode(true);
    m_render->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    for (KepEffectInstance* instance : m_instances)
        Draw(instance, 1);

    for (size_t index = 0; index < m_instances.size();)
    {
        KepEffectInstance* instance = m_instances[index];
        ++instance->m_renderCount;
        // An instance that has ended still gets at least three draws in its life, so one whose
        // first update jumps to the end is seen before it goes. After Remove the next instance
        // sits at the same index, so the index stays.
        if (instance->m_effect->m_looping == 0 && instance->m_phase >= 1.0f && instance->m_renderCount > 2)
            Remove(index);
        else
            ++index;
    }
    m_render->EndCustomState();
}

// Poses the parts in the shared effect, not in the instance: a second instance of the same effect
// overwrites the result. That is why Draw calls this at the start of each pass.
void KepEffectManager::Transform(const KepEffectInstance& instance)
{
    KepEffect& effect = *instance.m_effect;
    const D3DXMATRIX& world = instance.m_follow != nullptr ? *instance.m_follow : instance.m_placement;
    const int from = instance.m_frame;
    const int to = instance.m_nextFrame;
    const float blend = instance.m_blend;
    const float size = instance.m_sizeScale;
    for (int part = 0; part < effect.m_trackCount; ++part)
    {
        const KepMeshVariant* variant = FirstVariant(effect.m_mesh, part);
        if (variant == nullptr)
            continue;
        const KepEffectTrack& track = effect.m_tracks[part];
        effect.m_partAlphas[part] = Lerp(track.m_opacities[from], track.m_opacities[to], blend);
        const float* scaleFrom = &track.m_scales[from * KepEffect::ScaleFloats];
        const float* scaleTo = &track.m_scales[to * KepEffect::ScaleFloats];
        const D3DXVECTOR3 scaling = LerpVector(scaleFrom, scaleTo, blend) * size;
        const D3DXQUATERNION scaleAxis = Slerp(scaleFrom + 3, scaleTo + 3, blend);
        D3DXVECTOR3 translation = LerpVector(&track.m_positions[from * 3], &track.m_positions[to * 3], blend);
        const D3DXQUATERNION rotation = Slerp(&track.m_rotations[from * 4], &track.m_rotations[to * 4], blend);
        D3DXMATRIX matrix;
        // The translation is left out here and written into row 4 below, since the two kinds of
        // part need it in different spaces.
        D3DXMatrixTransformation(&matrix, nullptr, &scaleAxis, &scaling, nullptr, &rotation, nullptr);
        if (variant->m_reservedC != 0)
        {
            // The world's rotation places a billboard part but does not turn it.
            matrix = matrix * m_billboard;
            D3DXMATRIX turn = world;
            turn._41 = turn._42 = turn._43 = 0.0f;
            D3DXVec3TransformCoord(&translation, &translation, &turn);
            translation = translation * size + D3DXVECTOR3(world._41, world._42, world._43);
            matrix._41 = translation.x;
            matrix._42 = translation.y;
            matrix._43 = translation.z;
            effect.m_partMatrices[part] = matrix;
        }
        else
        {
            // The size scales the offset as well as the part, so parts keep their proportions: at
            // size 2 a part 3 units out sits 6 units out.
            translation *= size;
            matrix._41 = translation.x;
            matrix._42 = translation.y;
            matrix._43 = translation.z;
            effect.m_partMatrices[part] = matrix * world;
        }
        ApplyTextureOffsets(instance, part, variant->m_reservedD);
    }
}

// Writes the offsets into the mesh's vertex buffers, which all instances of the effect share.
// GetPart is not null here because Transform has found a variant in the part.
void KepEffectManager::ApplyTextureOffsets(const KepEffectInstance& instance, int part, int mode)
{
    if (mode != OffsetsBlended && mode != OffsetsHeld)
        return;
    const KepEffectTrack& track = instance.m_effect->m_tracks[part];
    const float* from = &track.m_offsets[instance.m_frame * 2];
    const float* to = &track.m_offsets[instance.m_nextFrame * 2];
    // For keys u = 0 and u = 0.25 at blend 0.5, the blended mode gives 0.125 and the held mode 0.
    const float blend = mode == OffsetsBlended ? instance.m_blend : 0.0f;
    const float u = Lerp(from[0], to[0], blend);
    const float v = Lerp(from[1], to[1], blend);
    for (KepMeshVariant* variant : instance.m_effect->m_mesh.GetPart(part)->m_variants)
    {
        for (KepMeshMaterial& material : variant->m_materials)
        {
            KepVertexBuffer* buffer = material.m_buffer;
            if (buffer == nullptr || FAILED(buffer->LockVertices()))
                continue;
            buffer->SetTexCoords(u, v);
            buffer->UnlockVertices();
        }
    }
}

void KepEffectManager::BindTexture(KepEffectInstance* instance, const KepMeshMaterial& material)
{
    KepTextureManager* textures = KepTextureManager::GetInstance();
    const std::vector<KepSkinSet*>& slot = material.m_slots[0];
    if (slot.empty() || slot.front() == nullptr || slot.front()->m_textures.empty())
    {
        // Bound explicitly so that the texture of the material drawn before does not stay on.
        textures->BindStage(KepTextureManager::KindNone, nullptr, false, 0, nullptr, false);
        return;
    }
    KepTextureRecord* record = slot.front()->m_textures.front();
    const TextureData* resource = record != nullptr ? record->resource : nullptr;
    // The first image list met sets the timing for the whole instance. Further lists in the same
    // effect follow the same frame number.
    if (resource != nullptr && resource->m_isImageList != 0 && instance->m_texAnimated == 0)
    {
        int sum = 0;
        for (int number : resource->m_frameNumbers)
            sum += number;
        // A list shown for no time at all has no period: it stays on its first frame.
        if (sum > 0 && !resource->m_frameNumbers.empty())
        {
            instance->m_texAnimated = 1;
            instance->m_texFrameNumbers = resource->m_frameNumbers;
            instance->m_texFrameSum = sum;
            // Frame numbers 15, 15 and 30 add up to 60, a period of 2 seconds.
            instance->m_texPeriod = sum / kImageListRate;
        }
    }
    textures->BindStage(KepTextureManager::KindBase, record, false, instance->m_texFrame, nullptr, false);
}

void KepEffectManager::Draw(KepEffectInstance* instance, int pass)
{
    Transform(*instance);
    KepEffect& effect = *instance->m_effect;
    for (int part = 0; part < effect.m_trackCount; ++part)
    {
        const KepMeshVariant* variant = FirstVariant(effect.m_mesh, part);
        const float opacity = effect.m_partAlphas[part];
        // Written with a negated comparison so that a NaN opacity is skipped too.
        if (variant == nullptr || !(opacity > kVisibleOpacity))
            continue;
        m_render->SetTransform(D3DTS_WORLD, &effect.m_partMatrices[part]);
        const D3DPRIMITIVETYPE type = variant->m_strip ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST;
        for (const KepMeshMaterial& material : variant->m_materials)
        {
            // Each material is drawn in exactly one of the two passes, so a part with both kinds
            // shows up in both.
            if ((pass == 1) != material.IsTranslucent())
                continue;
            if (pass == 1)
            {
                // Set for each material because additive and ordinary blending may alternate
                // within a part.
                m_render->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
                m_render->SetRenderState(D3DRS_DESTBLEND,
                                         material.m_flags[2] != 0 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
            }
            // Changed in a copy, since the material belongs to the shared mesh. The opacity
            // replaces the material's own alpha and is not multiplied with it.
            D3DMATERIAL9 faded = material.m_material;
            faded.Diffuse.a = opacity;
            m_render->SetMaterial(&faded);
            BindTexture(instance, material);
            KepVertexBuffer* buffer = material.m_buffer;
            // Palette batches are skinned geometry, which effects do not play.
            if (buffer == nullptr)
                continue;
            m_render->SetFVF(buffer->GetFvf());
            m_render->SetStreamSource(0, buffer->GetVertexBuffer(), 0, buffer->GetStride());
            m_render->SetIndices(buffer->GetIndexBuffer());
            m_render->DrawIndexedPrimitive(type, 0, 0, buffer->GetVertexCount(), 0, buffer->GetFaceCount());
        }
    }
}
