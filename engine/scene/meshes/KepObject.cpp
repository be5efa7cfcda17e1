/*
 * Ties one placed instance to a mesh: it holds a world matrix, an animation clock and per-part
 * state (visibility, shadow value, chosen variant and skin) beside the KepMesh that owns the
 * geometry. Init binds the mesh and allocates bone buffers when it has animations; Update then
 * moves the texture and skeleton clocks, and Render and RenderTranslucent share DrawParts, which
 * binds textures, picks shader or fixed-function state and draws each material. The per-part
 * arrays are indexed like the mesh's part list, so code that indexes them first calls
 * SyncPartArrays or checks the range. Most calls return 0 for success and 1 for failure.
 */
#include "engine/scene/meshes/KepObject.h"

#include "engine/foundation/KepResourceEntry.h"
#include "engine/foundation/KepResourceManager.h"
#include "engine/include/IKepRender.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/KepText.h"
#include "engine/scene/KepEngine.h"
#include "engine/scene/KepShaderMgr.h"
#include "engine/scene/KepVertexBuffer.h"
#include "engine/scene/meshes/KepMesh.h"
#include "engine/scene/meshes/KepMeshFile.h"
#include "engine/scene/meshes/KepShadowMgr.h"
#include "engine/scene/textures/KepTextureManager.h"
#include "engine/scene/textures/TextureData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <malloc.h>
#include <new>

namespace
{
const float kDefaultShadowValue = 0.5f;
// Texture frame durations are counted in ticks of this rate, so a total of 60 ticks becomes a
// period of 2 seconds.
const float kTexturePeriodFrameRate = 30.0f;

// Moves the element at from to position to of the list; a to beyond the list puts it last.
template <class T>
void MoveElement(std::vector<T>* list, size_t from, size_t to)
{
    // The copy is taken before the erase, and to is an index in the shortened list. Moving element
    // 0 of A B C D to 2 leaves B C D and then gives B C A D, so the element ends at index 2. The
    // caller must have checked from.
    T moved = (*list)[from];
    list->erase(list->begin() + from);
    if (to > list->size())
        to = list->size();
    list->insert(list->begin() + to, moved);
}

bool InRange(int index, size_t size)
{
    // The sign test has to come first: a negative index cast to size_t would turn into a huge
    // value.
    return index >= 0 && static_cast<size_t>(index) < size;
}

void Transposed(const D3DXMATRIX& matrix, float out[16])
{
    // D3DX matrices are laid out for row vectors, while a vertex shader that takes dot products
    // with four registers needs one column in each register, hence the transpose before a matrix
    // goes into constants.
    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &matrix);
    memcpy(out, static_cast<const float*>(transposed), sizeof(float) * 16);
}
}

// Brings a clock value into the range from 0 up to but not including 1, for looping animation and
// texture phases. 2.25 gives 0.25, and -0.25 gives 0.75, so a negative speed runs backwards
// through the loop.
float KepWrapUnit(float value)
{
    float wrapped = value - static_cast<float>(static_cast<int>(value));
    if (wrapped < 0.0f)
        wrapped += 1.0f;
    // Adding 1 to a tiny negative remainder such as -1e-9 rounds to exactly 1.0, which would be
    // one step past the end of the range; this turns it into 0.
    if (wrapped >= 1.0f)
        wrapped -= 1.0f;
    return wrapped > 1.0f ? 0.0f : wrapped;
}

KepObject::KepObject()
    : m_resourceEntry(nullptr), m_mesh(nullptr), m_loaded(false), m_shadowReceiver(false), m_opacity(1.0f),
      m_textureClamp(false), m_currentAnimation(0), m_pose(nullptr), m_fromPose(nullptr), m_boneMatrices(nullptr),
      m_boneCount(0), m_animating(false), m_animationAllocated(false), m_frameFactor(0.0f), m_speed(1.0f),
      m_position(0.0f), m_frameA(0), m_frameB(0), m_crossFading(false), m_fadeWeight(0.0f), m_fadeDuration(0.0f),
      m_fadeFrameFactor(0.0f), m_fadeFrameA(0), m_fadeFrameB(0), m_textureFrame(0), m_textureAnimationSetUp(false),
      m_textureAnimating(false), m_texturePeriod(0.0f), m_textureFrameTotal(0), m_texturePhase(0.0f)
{
    D3DXMatrixIdentity(&m_world);
}

KepObject::~KepObject()
{
    m_partVisible.clear();
    m_shadowValues.clear();
    m_selections.clear();
    FreeAnimationState();
    m_textureFrames.clear();
    // The manager may already be gone when the object dies, and then there is no one to give the
    // reference back to. The mesh itself is not deleted here; the object only drops its count on
    // the entry.
    if (m_resourceEntry != nullptr && KepResourceManager::GetInstance() != nullptr)
        KepResourceManager::GetInstance()->ReleaseEntry(m_resourceEntry);
    m_resourceEntry = nullptr;
}

// Cuts the object loose without calling ReleaseEntry, unlike the destructor, which will find a
// null entry afterwards and release nothing. m_mesh is cleared before ResetPartArrays so that the
// arrays shrink to zero parts, and with m_loaded false Update returns 1.
void KepObject::DetachFromEngine()
{
    FreeAnimationState();
    m_resourceEntry = nullptr;
    m_mesh = nullptr;
    m_loaded = false;
    ResetPartArrays();
}

IKepRender* KepObject::Render3D()
{
    return KepEngine::GetRender();
}

// The mesh pointer is stored before the two helpers run because both read their sizes from m_mesh.
// If the bone buffers can't be allocated the mesh stays set but m_loaded is not raised here.
bool KepObject::Init(KepMesh* mesh)
{
    if (mesh == nullptr)
        return false;
    m_mesh = mesh;
    ResetPartArrays();
    if (!m_mesh->m_animations.empty() && !AllocateAnimationState())
        return false;
    m_loaded = true;
    return true;
}

void KepObject::AttachResourceEntry(KepResourceEntry* entry)
{
    KepResourceManager* manager = KepResourceManager::GetInstance();
    // One object holds at most one counted entry, so the previous one is given back before the new
    // one is taken. Passing null just releases the current entry.
    if (m_resourceEntry != nullptr && manager != nullptr)
        manager->ReleaseEntry(m_resourceEntry);
    m_resourceEntry = entry;
    // The caller holds the entry, so it is off the purge list and only needs counting.
    if (m_resourceEntry != nullptr)
        ++m_resourceEntry->m_refCount;
}

void KepObject::GetMeshPath(char* out, size_t size) const
{
    if (out == nullptr || size == 0)
        return;
    out[0] = 0;
    if (m_mesh == nullptr)
        return;
    // Room for two full PathSize strings, the slash and the terminating zero. The caller's buffer
    // was emptied earlier, so without a mesh it reads as an empty string.
    char path[KepMesh::PathSize * 2 + 2];
    snprintf(path, sizeof(path), "%s/%s", m_mesh->m_folder, m_mesh->m_name);
    KepCopyText(out, size, path);
}

// Does not resize the arrays first, so a part that was added to the mesh but not yet synced reads
// as hidden, as does any index out of range.
bool KepObject::IsPartVisible(int part) const
{
    return InRange(part, m_partVisible.size()) && m_partVisible[part] != 0;
}

// Puts every part back to visible, default shadow value and default selection, discarding what was
// set. SyncPartArrays is the gentler counterpart that keeps the state of existing parts.
void KepObject::ResetPartArrays()
{
    const size_t parts = m_mesh != nullptr ? m_mesh->m_parts.size() : 0;
    m_partVisible.assign(parts, 1);
    m_shadowValues.assign(parts, kDefaultShadowValue);
    m_selections.assign(parts, KepPartSelection());
}

// The mesh's part list can grow or shrink outside this object's arrays, so methods call this
// before indexing them. Going from 3 parts to 5 keeps the first three states and gives parts 3 and
// 4 the defaults; going down drops states from the end.
void KepObject::SyncPartArrays()
{
    const size_t parts = m_mesh != nullptr ? m_mesh->m_parts.size() : 0;
    if (m_partVisible.size() == parts && m_shadowValues.size() == parts && m_selections.size() == parts)
        return;
    m_partVisible.resize(parts, 1);
    m_shadowValues.resize(parts, kDefaultShadowValue);
    m_selections.resize(parts, KepPartSelection());
}

// The common check for a part and variant pair: a missing mesh, a bad part or a bad variant all
// give null. A non-null result also means that part is a valid index into the arrays, provided
// they were synced.
KepMeshVariant* KepObject::VariantAt(int part, int variant) const
{
    const KepMeshPart* found = m_mesh != nullptr ? m_mesh->GetPart(part) : nullptr;
    if (found == nullptr || !InRange(variant, found->m_variants.size()))
        return nullptr;
    return found->m_variants[variant];
}

// Skins are the textures in the first set of slot 0 of the variant's first material; other
// materials are not consulted. The returned pointer reaches into that set, so it dies with the set
// and must not be kept across an edit that deletes it.
std::vector<KepTextureRecord*>* KepObject::SkinsOf(KepMeshVariant* variant)
{
    if (variant == nullptr || variant->m_materials.empty())
        return nullptr;
    std::vector<KepSkinSet*>& slot = variant->m_materials.front().m_slots[0];
    if (slot.empty() || slot.front() == nullptr)
        return nullptr;
    return &slot.front()->m_textures;
}

// Slots may be empty or hold a null set, and both count as absent. The slot number itself is not
// checked, so callers must pass one that exists.
bool KepObject::HasSkinSet(const KepMeshMaterial& material, int slot)
{
    return !material.m_slots[slot].empty() && material.m_slots[slot].front() != nullptr;
}

float KepObject::ShadowValue(int part) const
{
    return InRange(part, m_shadowValues.size()) ? m_shadowValues[part] : kDefaultShadowValue;
}

// --- animation state

bool KepObject::AllocateAnimationState()
{
    // Starting from a freed state lets this be called again for a mesh with another bone count
    // without leaking the old buffers.
    FreeAnimationState();
    m_boneCount = m_mesh != nullptr && m_mesh->m_boneCount > 0 ? m_mesh->m_boneCount : 0;
    const size_t bones = static_cast<size_t>(m_boneCount);
    // A mesh without bones still succeeds: no buffers are made, but the object counts as
    // animating, and SetPartTransform then falls back to the plain world matrix for its parts.
    if (bones > 0)
    {
        m_pose = new (std::nothrow) KepBonePose[bones];
        m_fromPose = new (std::nothrow) KepBonePose[bones];
        m_boneMatrices = static_cast<D3DXMATRIX*>(_aligned_malloc(sizeof(D3DXMATRIX) * bones, 16));
        if (m_pose == nullptr || m_fromPose == nullptr || m_boneMatrices == nullptr)
        {
            // Any of the three allocations may have worked, so the shared cleanup frees whatever
            // exists and resets the count and flags with it.
            FreeAnimationState();
            return false;
        }
        memset(static_cast<void*>(m_pose), 0, sizeof(KepBonePose) * bones);
        memset(static_cast<void*>(m_fromPose), 0, sizeof(KepBonePose) * bones);
        memset(static_cast<void*>(m_boneMatrices), 0, sizeof(D3DXMATRIX) * bones);
    }
    m_animating = true;
    m_animationAllocated = true;
    return true;
}

// Also works on a partly built or empty state, since delete[] and _aligned_free both accept null.
// The matrices come from _aligned_malloc and must go back through _aligned_free, never delete.
// Clearing the pointers makes a second call harmless.
void KepObject::FreeAnimationState()
{
    delete[] m_pose;
    delete[] m_fromPose;
    _aligned_free(m_boneMatrices);
    m_pose = nullptr;
    m_fromPose = nullptr;
    m_boneMatrices = nullptr;
    m_boneCount = 0;
    m_animating = false;
    m_animationAllocated = false;
}

// Turns m_position into two neighbouring frames and the blend factor between them. Callers are
// expected to have brought the position into 0 to 1 first, as AdvanceSkeleton does.
void KepObject::ComputeFrames()
{
    const KepAnimation* animation = m_mesh != nullptr && InRange(m_currentAnimation, m_mesh->m_animations.size())
                                        ? m_mesh->m_animations[m_currentAnimation]
                                        : nullptr;
    const int frames = animation != nullptr ? animation->m_frameCount : 0;
    if (frames <= 0)
    {
        m_frameA = m_frameB = 0;
        m_frameFactor = 0.0f;
        return;
    }
    if (animation->m_loop)
    {
        // A loop has as many intervals as frames, because the last frame blends back into the
        // first. With 10 frames and position 0.95, d is 9.5, so frame 9 blends halfway towards
        // frame 0. The min keeps a position of exactly 1.0 on the last frame.
        const float d = m_position * static_cast<float>(frames);
        m_frameA = std::min(static_cast<int>(d), frames - 1);
        m_frameFactor = d - std::floor(d);
        m_frameB = m_frameA == frames - 1 ? 0 : m_frameA + 1;
        return;
    }
    // At the very end there is no next frame to blend with, so both indices rest on the last one.
    // The exact comparison works because clamping returns 1.0 itself once the position has reached
    // or passed the end.
    if (m_position == 1.0f)
    {
        m_frameA = m_frameB = frames - 1;
        m_frameFactor = 0.0f;
        return;
    }
    // Played once, an animation has one interval fewer than it has frames, since nothing follows
    // the last. With 11 frames and position 0.25, d is 2.5: frame 2 blends halfway into frame 3.
    const float d = m_position * static_cast<float>(frames - 1);
    m_frameA = static_cast<int>(d);
    m_frameFactor = d - static_cast<float>(m_frameA);
    m_frameB = m_frameA + 1;
}

// Runs in one of two phases: while a cross-fade is on only the fade weight moves and the position
// stands still, and after it the position moves and the animation is sampled normally. Both write
// the pose and the bone matrices that SetPartTransform reads.
void KepObject::AdvanceSkeleton(float seconds)
{
    // The buffers were sized for m_boneCount at allocation. If the mesh's bone count has changed
    // since then, sampling into them could run past their end, so the skeleton is left as it was.
    if (m_mesh == nullptr || !InRange(m_currentAnimation, m_mesh->m_animations.size()) ||
        m_boneCount != m_mesh->m_boneCount)
        return;
    const KepAnimation* animation = m_mesh->m_animations[m_currentAnimation];
    if (m_crossFading)
    {
        // The fade step scales with play speed as well as time: at speed 1, a 0.05 second update
        // in a 0.2 second fade adds 0.25, so four updates complete it. A zero duration gives a
        // step of 1 and avoids the division.
        const float step = m_fadeDuration > 0.0f ? m_speed * seconds / m_fadeDuration : 1.0f;
        m_fadeWeight = KepClampF(m_fadeWeight + step, 0.0f, 1.0f);
        if (m_fadeWeight < 1.0f)
        {
            m_mesh->SampleBlend(animation, m_fadeFrameA, m_fadeFrameB, m_fadeWeight, m_fadeFrameFactor, m_fromPose,
                                m_pose, m_boneMatrices);
            return;
        }
        // The update that completes the fade falls through and samples the new animation at once,
        // so no call passes without fresh bone matrices. Its full time step is also applied to the
        // position.
        m_crossFading = false;
    }
    // An animation without length can't be divided by; its position stays put but is still wrapped
    // or clamped below, which also tidies a value set directly through SetAnimationPosition.
    if (animation->m_length > 0.0f)
        m_position += m_speed * seconds / animation->m_length;
    m_position = animation->m_loop ? KepWrapUnit(m_position) : KepClampF(m_position, 0.0f, 1.0f);
    ComputeFrames();
    m_mesh->Sample(animation, m_frameA, m_frameB, m_frameFactor, m_pose, m_boneMatrices);
}

// --- simple slots

int KepObject::Release()
{
    // There is no reference count here: the engine forgets the object first, so it can't go on
    // using a pointer to freed memory, and the object is then destroyed. The caller's pointer is
    // dead on return.
    if (KepEngine::GetInstance() != nullptr)
        KepEngine::GetInstance()->RemoveObject(this);
    delete this;
    return 0;
}

IKepMesh* KepObject::GetMesh()
{
    return m_mesh;
}

int KepObject::SetWorldMatrix(const D3DXMATRIX* world)
{
    if (world != nullptr)
        m_world = *world;
    return 0;
}

int KepObject::GetWorldMatrix(D3DXMATRIX* world)
{
    if (world != nullptr)
        *world = m_world;
    return 0;
}

int KepObject::Update(float seconds)
{
    if (!m_loaded)
        return 1;
    if (m_textureAnimating && m_texturePeriod > 0.0f)
    {
        // The phase runs from 0 to 1 over the period and is divided evenly among the listed
        // frames. With a period of 2 seconds, half a second adds 0.25, which in a list of 8 frames
        // selects frame 2. The max keeps the index at 0 when the list is empty.
        m_texturePhase = KepWrapUnit(m_texturePhase + seconds / m_texturePeriod);
        const int frames = static_cast<int>(m_textureFrames.size());
        m_textureFrame =
            std::min(static_cast<int>(m_texturePhase * static_cast<float>(frames)), std::max(frames - 1, 0));
    }
    if (m_animating)
        AdvanceSkeleton(seconds);
    return 0;
}

int KepObject::SetPartVisible(unsigned part, bool visible)
{
    // With an unsigned part, a negative number from the caller arrives as a huge value and is
    // turned away by the same single comparison.
    SyncPartArrays();
    if (part >= m_partVisible.size())
        return 1;
    m_partVisible[part] = visible ? 1 : 0;
    return 0;
}

int KepObject::SetShadowReceiver(bool receive)
{
    // Only switching on depends on pixel shader support; switching off succeeds even without a
    // renderer.
    if (receive)
    {
        IKepRender* render = Render3D();
        if (render == nullptr || render->GetPixelShaderLevel() == 0)
            return 1;
    }
    m_shadowReceiver = receive;
    return 0;
}

int KepObject::GetVariantBounds(int part, int variant, D3DXVECTOR3* minCorner, D3DXVECTOR3* maxCorner)
{
    // The six stored bounds are the low corner's x, y, z followed by the high corner's, in the
    // mesh's own space. Either output may be null when the caller needs only one corner.
    const KepMeshVariant* found = VariantAt(part, variant);
    if (found == nullptr)
        return 1;
    if (minCorner != nullptr)
        *minCorner = D3DXVECTOR3(found->m_bounds[0], found->m_bounds[1], found->m_bounds[2]);
    if (maxCorner != nullptr)
        *maxCorner = D3DXVECTOR3(found->m_bounds[3], found->m_bounds[4], found->m_bounds[5]);
    return 0;
}

int KepObject::GetVariantBoundsWorld(int part, int variant, D3DXVECTOR3* minCorner, D3DXVECTOR3* maxCorner)
{
    D3DXVECTOR3 low;
    D3DXVECTOR3 high;
    if (GetVariantBounds(part, variant, &low, &high) != 0)
        return 1;
    if (minCorner != nullptr)
        D3DXVec3TransformCoord(minCorner, &low, &m_world);
    if (maxCorner != nullptr)
        D3DXVec3TransformCoord(maxCorner, &high, &m_world);
    return 0;
}

int KepObject::GetVariantRadius(int part, int variant, float* radius)
{
    D3DXVECTOR3 low;
    D3DXVECTOR3 high;
    if (GetVariantBounds(part, variant, &low, &high) != 0)
        return 1;
    // Half the longest side of the box, in mesh space: sides of 2, 6 and 4 give 3. The world
    // matrix is not applied, so scaling in it does not change the result, while GetVariantCenter
    // does answer in world space.
    const D3DXVECTOR3 extent = high - low;
    if (radius != nullptr)
        *radius = std::max(extent.x, std::max(extent.y, extent.z)) * 0.5f;
    return 0;
}

int KepObject::GetVariantCenter(int part, int variant, D3DXVECTOR3* center)
{
    D3DXVECTOR3 low;
    D3DXVECTOR3 high;
    if (GetVariantBoundsWorld(part, variant, &low, &high) != 0)
        return 1;
    if (center != nullptr)
        *center = (low + high) * 0.5f;
    return 0;
}

int KepObject::GetPartCount(int* count)
{
    if (count != nullptr)
        *count = m_mesh != nullptr ? m_mesh->GetPartCount() : 0;
    return 0;
}

int KepObject::GetVariantCount(int part, int* count)
{
    const KepMeshPart* found = m_mesh != nullptr ? m_mesh->GetPart(part) : nullptr;
    if (found == nullptr)
        return 1;
    if (count != nullptr)
        *count = found->GetVariantCount();
    return 0;
}

namespace
{
// Copies the name when it and its terminating zero fit.
int CopyName(const char* name, char* buffer, int size)
{
    // A name of 4 characters needs a size of at least 5. A name that doesn't fit is refused whole
    // rather than cut, and the buffer is left untouched.
    if (buffer == nullptr || size <= 0 || strlen(name) >= static_cast<size_t>(size))
        return 1;
    memcpy(buffer, name, strlen(name) + 1);
    return 0;
}
}

int KepObject::GetVariantName(int part, int variant, char* buffer, int size)
{
    const KepMeshVariant* found = VariantAt(part, variant);
    if (found == nullptr)
        return 1;
    // The stored name is a fixed array that may fill all its characters without a terminating
    // zero, so it is copied into a zeroed buffer one longer before it is treated as a string. The
    // skin, animation and variant lookups below use the same step.
    char name[KepMeshVariant::NameSize + 1] = {};
    memcpy(name, found->m_name, KepMeshVariant::NameSize);
    return CopyName(name, buffer, size);
}

int KepObject::GetSkinCount(int part, int variant, int, int* count)
{
    KepMeshVariant* found = VariantAt(part, variant);
    if (found == nullptr)
        return 1;
    const std::vector<KepTextureRecord*>* skins = SkinsOf(found);
    if (count != nullptr)
        *count = skins != nullptr ? static_cast<int>(skins->size()) : 0;
    return 0;
}

int KepObject::GetSkinName(int part, int variant, int set, int skin, char* buffer, int size)
{
    KepMeshVariant* found = VariantAt(part, variant);
    if (found == nullptr)
        return 1;
    const std::vector<KepTextureRecord*>* skins = SkinsOf(found);
    // Asking for another set, or for a variant that has no skins, is not an error: it yields an
    // empty name and success. A bad skin index within set 0 does fail.
    if (set != 0 || skins == nullptr)
    {
        if (buffer != nullptr && size > 0)
            buffer[0] = 0;
        return 0;
    }
    if (!InRange(skin, skins->size()) || (*skins)[skin] == nullptr)
        return 1;
    char name[KepTextureRecord::NameSize + 1] = {};
    memcpy(name, (*skins)[skin]->name, KepTextureRecord::NameSize);
    return CopyName(name, buffer, size);
}

int KepObject::GetAnimationCount(int* count)
{
    if (count != nullptr)
        *count = m_mesh != nullptr ? static_cast<int>(m_mesh->m_animations.size()) : 0;
    return 0;
}

int KepObject::GetAnimationName(int index, char* buffer, int size)
{
    if (m_mesh == nullptr || !InRange(index, m_mesh->m_animations.size()))
        return 1;
    char name[KepAnimation::NameSize + 1] = {};
    memcpy(name, m_mesh->m_animations[index]->m_name, KepAnimation::NameSize);
    return CopyName(name, buffer, size);
}

int KepObject::GetPartVariant(int part, int* variant)
{
    SyncPartArrays();
    if (!InRange(part, m_selections.size()))
        return 1;
    if (variant != nullptr)
        *variant = m_selections[part].m_variant;
    return 0;
}

bool KepObject::IsSkinned()
{
    return m_mesh != nullptr && m_mesh->IsSkinned();
}

int KepObject::SetAnimationPosition(float position)
{
    // Stored as given, without a range check. The frames and bones don't change until the next
    // Update, and if a cross-fade is running not until it has ended.
    m_position = position;
    return 0;
}

// Compares without regard to case and returns the index of the first match, or -1 for a bad part,
// a null name or no match.
int KepObject::FindVariant(int part, const char* name)
{
    const KepMeshPart* found = m_mesh != nullptr ? m_mesh->GetPart(part) : nullptr;
    if (found == nullptr || name == nullptr)
        return -1;
    for (size_t index = 0; index < found->m_variants.size(); ++index)
    {
        char variantName[KepMeshVariant::NameSize + 1] = {};
        memcpy(variantName, found->m_variants[index]->m_name, KepMeshVariant::NameSize);
        if (_stricmp(variantName, name) == 0)
            return static_cast<int>(index);
    }
    return -1;
}

int KepObject::SetPartVariant(int part, int variant, int skin)
{
    SyncPartArrays();
    KepMeshVariant* found = VariantAt(part, variant);
    if (found == nullptr)
        return 1;
    m_selections[part].m_variant = variant;
    const std::vector<KepTextureRecord*>* skins = SkinsOf(found);
    // A skin index out of range falls back to the first skin instead of failing the call. A
    // variant with no skins leaves the earlier skin choice in place.
    if (skins != nullptr)
        m_selections[part].m_skin = InRange(skin, skins->size()) ? skin : 0;
    return 0;
}

int KepObject::GetPartSelection(int part, int* variant, int* skin)
{
    if (variant == nullptr || skin == nullptr)
        return 1;
    *variant = -1;
    *skin = -1;
    // Both outputs were set to -1 already, so a caller that ignores the return value still sees
    // that nothing was selected.
    SyncPartArrays();
    if (!InRange(part, m_selections.size()))
        return 1;
    *variant = m_selections[part].m_variant;
    *skin = m_selections[part].m_skin;
    return 0;
}

int KepObject::IntersectRay(const D3DXVECTOR3* origin, const D3DXVECTOR3* direction, bool* hit, int reserved)
{
    // Returns 0 whether or not the ray hits; the answer is in hit, which keeps the caller's value
    // when there is no mesh.
    if (m_mesh != nullptr)
        m_mesh->IntersectRay(origin, direction, &m_world, hit, reserved);
    return 0;
}

// --- file slots

int KepObject::SaveMesh(const char* path)
{
    return m_mesh != nullptr && path != nullptr && KepSaveMeshFile(*m_mesh, path) ? 0 : 1;
}

int KepObject::AddAnimationFile(const char* path)
{
    if (m_mesh == nullptr || path == nullptr)
        return 1;
    // A mesh loaded without animations has no bone buffers yet. They are made before the file is
    // read, so a failed allocation leaves the mesh unchanged.
    if (!m_animationAllocated && !AllocateAnimationState())
        return 1;
    return KepAppendAnimationFile(*m_mesh, path) ? 0 : 1;
}

int KepObject::AddMeshFile(const char* path)
{
    if (m_mesh == nullptr || path == nullptr)
        return 1;
    const int result = KepAppendMeshFile(*m_mesh, path) ? 0 : 1;
    // Runs whether or not the append worked, so the arrays match the part count the mesh has now.
    // Parts that were there before keep their visibility and selection.
    SyncPartArrays();
    return result;
}

int KepObject::AddVariantSkin(int part, int variant, int reserved, const char* path)
{
    return m_mesh != nullptr && KepAddVariantSkin(m_mesh, part, variant, reserved, path) ? 0 : 1;
}

int KepObject::SaveAnimations(int first, int count, const char* path)
{
    return m_mesh != nullptr && path != nullptr && KepSaveAnimationFile(*m_mesh, first, count, path) ? 0 : 1;
}

// --- mesh editing

int KepObject::RemovePart(int part)
{
    if (m_mesh == nullptr || m_mesh->GetPart(part) == nullptr)
        return 1;
    m_mesh->RemovePart(part);
    // Removing a part shifts the indices of those after it, so per-part state would land on the
    // wrong parts. All of it is reset to defaults, including the settings of parts that remain.
    ResetPartArrays();
    return 0;
}

int KepObject::RemoveVariant(int part, int variant)
{
    SyncPartArrays();
    if (VariantAt(part, variant) == nullptr)
        return 1;
    m_mesh->RemoveVariant(part, variant);
    const int count = m_mesh->GetPart(part)->GetVariantCount();
    // Keeps the selection inside the shortened list: with variant 2 of 3 selected, a removal
    // leaves 2 variants and selects 1. Removing the last variant gives -1, which VariantAt
    // rejects.
    if (m_selections[part].m_variant >= count)
        m_selections[part].m_variant = count - 1;
    return 0;
}

int KepObject::RemoveAnimation(int index)
{
    if (m_mesh == nullptr || !InRange(index, m_mesh->m_animations.size()))
        return 1;
    m_mesh->RemoveAnimation(index);
    // With no animation left the bone buffers have no use, and clearing m_animating sends drawing
    // back to the plain world matrix.
    if (m_mesh->m_animations.empty())
        FreeAnimationState();
    PlayAnimation(0, 0.0f, 0);
    return 0;
}

int KepObject::RemoveAllAnimations()
{
    if (m_mesh != nullptr)
        m_mesh->RemoveAllAnimations();
    FreeAnimationState();
    return 0;
}

int KepObject::RemoveVariantSkin(int part, int variant, int, int skin)
{
    SyncPartArrays();
    KepMeshVariant* found = VariantAt(part, variant);
    std::vector<KepTextureRecord*>* skins = SkinsOf(found);
    if (skins == nullptr || !InRange(skin, skins->size()))
        return 1;
    KepTextureRecord* record = (*skins)[skin];
    // The record leaves the list before its reference is released, so the list doesn't hold a
    // pointer the texture manager may have freed.
    skins->erase(skins->begin() + skin);
    if (record != nullptr)
        KepTextureManager::GetInstance()->ReleaseRecord(record);
    // An emptied set is deleted and its entry removed. If the slot held only that set, SkinsOf
    // then returns null and the material is drawn without a base texture; a further set would move
    // to the front.
    if (skins->empty())
    {
        std::vector<KepSkinSet*>& slot = found->m_materials.front().m_slots[0];
        delete slot.front();
        slot.erase(slot.begin());
    }
    m_selections[part].m_skin = 0;
    return 0;
}

int KepObject::SwapParts(int partA, int partB)
{
    SyncPartArrays();
    if (m_mesh == nullptr || m_mesh->GetPart(partA) == nullptr || m_mesh->GetPart(partB) == nullptr)
        return 1;
    std::swap(m_mesh->m_parts[partA], m_mesh->m_parts[partB]);
    std::swap(m_partVisible[partA], m_partVisible[partB]);
    std::swap(m_selections[partA].m_variant, m_selections[partB].m_variant);
    return 0;
}

int KepObject::SwapVariants(int part, int variantA, int variantB)
{
    if (VariantAt(part, variantA) == nullptr || VariantAt(part, variantB) == nullptr)
        return 1;
    std::vector<KepMeshVariant*>& variants = m_mesh->GetPart(part)->m_variants;
    // DrawParts draws the variant at the front of the list, so a swap that involves index 0
    // changes what is seen.
    std::swap(variants[variantA], variants[variantB]);
    return 0;
}

int KepObject::SwapAnimations(int indexA, int indexB)
{
    if (m_mesh == nullptr || !InRange(indexA, m_mesh->m_animations.size()) ||
        !InRange(indexB, m_mesh->m_animations.size()))
        return 1;
    std::swap(m_mesh->m_animations[indexA], m_mesh->m_animations[indexB]);
    return 0;
}

int KepObject::SwapVariantSkins(int part, int variant, int, int skinA, int skinB)
{
    std::vector<KepTextureRecord*>* skins = SkinsOf(VariantAt(part, variant));
    if (skins == nullptr || !InRange(skinA, skins->size()) || !InRange(skinB, skins->size()))
        return 1;
    std::swap((*skins)[skinA], (*skins)[skinB]);
    return 0;
}

int KepObject::MovePart(int from, int to)
{
    if (m_mesh == nullptr || m_mesh->GetPart(from) == nullptr || to < 0)
        return 1;
    if (from == to)
        return 0;
    MoveElement(&m_mesh->m_parts, static_cast<size_t>(from), static_cast<size_t>(to));
    return 0;
}

int KepObject::MoveVariant(int part, int variant, int targetPart, int targetIndex)
{
    KepMeshPart* target = m_mesh != nullptr ? m_mesh->GetPart(targetPart) : nullptr;
    if (VariantAt(part, variant) == nullptr || target == nullptr || targetIndex < 0)
        return 1;
    std::vector<KepMeshVariant*>& source = m_mesh->GetPart(part)->m_variants;
    KepMeshVariant* moved = source[variant];
    source.erase(source.begin() + variant);
    // The size is read after the erase, which matters when both parts are the same: with 3
    // variants and a target index of 5, two remain and the moved one goes in at 2, the end.
    // Reading it earlier could give a position past the end.
    const size_t at = std::min(static_cast<size_t>(targetIndex), target->m_variants.size());
    target->m_variants.insert(target->m_variants.begin() + at, moved);
    return 0;
}

int KepObject::MoveAnimation(int from, int to)
{
    if (m_mesh == nullptr || !InRange(from, m_mesh->m_animations.size()) || to < 0)
        return 1;
    MoveElement(&m_mesh->m_animations, static_cast<size_t>(from), static_cast<size_t>(to));
    return 0;
}

int KepObject::MoveVariantSkin(int part, int variant, int targetPart, int targetVariant, int, int skin, int)
{
    KepMeshVariant* source = VariantAt(part, variant);
    KepMeshVariant* target = VariantAt(targetPart, targetVariant);
    std::vector<KepTextureRecord*>* skins = SkinsOf(source);
    // Both ends are checked before anything is erased, so a refused move leaves the source
    // complete.
    if (target == nullptr || target->m_materials.empty() || skins == nullptr || !InRange(skin, skins->size()))
        return 1;
    KepTextureRecord* moved = (*skins)[skin];
    skins->erase(skins->begin() + skin);
    // The record goes to the target's skins rather than being lost (it stays alive either way).
    std::vector<KepSkinSet*>& targetSlot = target->m_materials.front().m_slots[0];
    // The target may have no slot entry at all or a null one, and each case needs a new set: the
    // first is appended, the second is filled in place, so later entries keep their positions.
    if (targetSlot.empty() || targetSlot.front() == nullptr)
    {
        KepSkinSet* made = new KepSkinSet();
        made->m_slot = 0;
        if (targetSlot.empty())
            targetSlot.push_back(made);
        else
            targetSlot.front() = made;
    }
    // The record changes lists without its reference being released or added, and always goes in
    // last. Moving within one variant therefore just sends the skin to the end.
    targetSlot.front()->m_textures.push_back(moved);
    return 0;
}

int KepObject::AddPart()
{
    if (m_mesh == nullptr)
        return 1;
    m_mesh->m_parts.push_back(new KepMeshPart());
    // The mesh keeps its part count apart from the vector, so it must be updated by hand whenever
    // the list grows here.
    m_mesh->m_partCount = static_cast<int>(m_mesh->m_parts.size());
    SyncPartArrays();
    return 0;
}

// --- drawing

void KepObject::UploadWorldConstants()
{
    // The world matrix is needed twice: transposed in four constant registers for vertex shaders,
    // and untransposed as the device transform for fixed-function drawing.
    IKepRender* render = Render3D();
    float transposed[16];
    Transposed(m_world, transposed);
    render->SetVertexShaderConstantF(WorldRegister, transposed, 4);
    render->SetTransform(D3DTS_WORLD, &m_world);
}

void KepObject::UploadShadowMatrix()
{
    float transposed[16];
    Transposed(KepShadowMgr::GetInstance()->GetTextureMatrix(), transposed);
    Render3D()->SetVertexShaderConstantF(ShadowMatrixRegister, transposed, 4);
}

void KepObject::UploadTint()
{
    KepEngine* engine = KepEngine::GetInstance();
    // Black with full alpha, used when there is no engine to ask for a tint.
    const float defaultTint[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    Render3D()->SetVertexShaderConstantF(TintRegister, engine != nullptr ? engine->GetObjectTint() : defaultTint, 1);
}

// Feeds the lit vertex shaders from the device's first three lights. Colours go to c16 to c18 and
// directions to c13 to c15; the specular terms in c11, c12 and c19 come from light 0 alone and are
// sent only on request. The material must not be null.
void KepObject::SetLightingConstants(bool specular, const D3DMATERIAL9* material)
{
    IKepRender* render = Render3D();
    render->SetMaterial(material);
    D3DLIGHT9 lights[3];
    for (DWORD index = 0; index < 3; ++index)
    {
        // Cleared first so that a light the device can't return contributes zeros rather than
        // whatever was on the stack.
        memset(&lights[index], 0, sizeof(D3DLIGHT9));
        render->GetLight(index, &lights[index]);
        const D3DLIGHT9& light = lights[index];
        const float colour[4] = { material->Diffuse.r * light.Diffuse.r, material->Diffuse.g * light.Diffuse.g,
                                  material->Diffuse.b * light.Diffuse.b, light.Diffuse.a };
        // Negated because Direct3D stores the way the light travels, while a diffuse dot product
        // with the normal needs the way towards the light.
        const float direction[4] = { -light.Direction.x, -light.Direction.y, -light.Direction.z, 0.0f };
        render->SetVertexShaderConstantF(16 + index, colour, 1);
        render->SetVertexShaderConstantF(13 + index, direction, 1);
    }
    if (!specular)
        return;
    const D3DLIGHT9& first = lights[0];
    const float ambient[4] = { first.Ambient.r * material->Ambient.r, first.Ambient.g * material->Ambient.g,
                               first.Ambient.b * material->Ambient.b, 1.0f };
    const float shine[4] = { material->Specular.r * first.Specular.r, material->Specular.g * first.Specular.g,
                             material->Specular.b * first.Specular.b, material->Power };
    D3DXVECTOR3 toLight(-first.Direction.x, -first.Direction.y, -first.Direction.z);
    D3DXVec3Normalize(&toLight, &toLight);
    const D3DXVECTOR3 translation(m_world._41, m_world._42, m_world._43);
    toLight *= D3DXVec3Length(&translation);
    const float specularDirection[4] = { toLight.x, toLight.y, toLight.z, 0.0f };
    render->SetVertexShaderConstantF(19, ambient, 1);
    render->SetVertexShaderConstantF(11, shine, 1);
    render->SetVertexShaderConstantF(12, specularDirection, 1);
}

void KepObject::SetupTextureAnimation(const KepTextureRecord* record)
{
    if (record == nullptr || record->resource == nullptr || record->resource->m_isImageList == 0)
        return;
    int total = 0;
    // A negative duration counts as zero, so it can't shorten the period.
    for (int frame : record->resource->m_frameNumbers)
        total += std::max(frame, 0);
    // A list whose frames last nothing has no period to divide by: it stays on its first frame.
    if (total <= 0 || record->resource->m_frameNumbers.empty())
        return;
    m_textureAnimating = true;
    m_textureFrames = record->resource->m_frameNumbers;
    m_textureFrameTotal = total;
    // Durations of 10, 20 and 30 ticks make 60 in total and a period of 2 seconds, the divisor
    // Update uses for the phase.
    m_texturePeriod = static_cast<float>(total) / kTexturePeriodFrameRate;
}

void KepObject::SetPartTransform(int part)
{
    IKepRender* render = Render3D();
    const bool hasBone = m_animating && m_boneMatrices != nullptr && part < m_boneCount && m_mesh->m_bones != nullptr;
    // Without animation one world matrix serves all parts, and Render or RenderTranslucent has set
    // it already.
    if (!m_animating)
        return;
    if (!hasBone)
    {
        // Must be set explicitly: the previous part may have left its own bone transform on the
        // device.
        render->SetTransform(D3DTS_WORLD, &m_world);
        return;
    }
    // Part n follows bone n. With row vectors the leftmost matrix acts first, so a vertex goes
    // through the bone's offset, then the animated bone matrix, then the object's world matrix;
    // another order would rotate parts about the wrong point.
    const D3DXMATRIX offset(m_mesh->m_bones[part].m_offset);
    const D3DXMATRIX transform = offset * m_boneMatrices[part] * m_world;
    render->SetTransform(D3DTS_WORLD, &transform);
}

void KepObject::BindShadowTexture(int part, KepShaderRequest* request)
{
    KepShadowMgr* shadows = KepShadowMgr::GetInstance();
    KepTextureManager* textures = KepTextureManager::GetInstance();
    // Mode 3 projects a colour texture and sets pass mode 1; modes 1 and 2 use the depth texture
    // and set pass mode 2, the only value for which DrawMaterial chooses shaders. If the needed
    // texture is missing, pass mode stays 0 and the material is drawn without a shadow.
    const int mode = shadows->GetMode();
    if (mode == 3 && shadows->GetColourTexture() != nullptr)
    {
        KepTextureRecord temporary = {};
        temporary.ownTexture = static_cast<IDirect3DTexture9*>(shadows->GetColourTexture()->GetTexture());
        textures->BindStage(KepTextureManager::KindProjectedShadow, &temporary, false, 0, nullptr, false);
        request->m_passMode = 1;
        return;
    }
    if ((mode == 1 || mode == 2) && shadows->GetDepthTexture() != nullptr)
    {
        KepTextureRecord temporary = {};
        temporary.ownTexture = static_cast<IDirect3DTexture9*>(shadows->GetDepthTexture()->GetTexture());
        textures->BindStage(KepTextureManager::KindShadow, &temporary, true, 0, nullptr, false);
        request->m_passMode = 2;
        const float v = ShadowValue(part);
        const float constant[4] = { v, v, v, v };
        Render3D()->SetPixelShaderConstantF(0, constant, 1);
    }
}

bool KepObject::BindMaterialTextures(int part, KepMeshMaterial& material, KepShaderRequest* request, bool* unlit)
{
    KepTextureManager* textures = KepTextureManager::GetInstance();
    // The request is cleared before any early return, so a material without a base texture reaches
    // DrawMaterial with pass mode 0 and takes the fixed-function path.
    memset(request, 0, sizeof(*request));
    *unlit = false;
    if (!HasSkinSet(material, 0))
    {
        textures->BindStage(KepTextureManager::KindNone, nullptr, false, 0, nullptr, false);
        return false;
    }
    const std::vector<KepTextureRecord*>& skins = material.m_slots[0].front()->m_textures;
    const int selected = InRange(part, m_selections.size()) ? m_selections[part].m_skin : 0;
    // The selected skin belongs to the part, but each material has its own list, which may be
    // shorter. An index that doesn't fit falls back to the first skin, and an empty list gives no
    // base texture.
    KepTextureRecord* base =
        InRange(selected, skins.size()) ? skins[selected] : (skins.empty() ? nullptr : skins.front());
    if (base == nullptr)
    {
        textures->BindStage(KepTextureManager::KindNone, nullptr, false, 0, nullptr, false);
        return false;
    }
    textures->BindStage(KepTextureManager::KindBase, base, false, m_textureFrame, m_mesh->GetFolder(), m_textureClamp);
    // The first image list bound starts the animation, and its frame index is then used for every
    // base texture of the object. The search ends when the first RenderTranslucent finishes and
    // sets m_textureAnimationSetUp.
    if (!m_textureAnimationSetUp && !m_textureAnimating)
        SetupTextureAnimation(base);
    // Slot 1 adds a specular texture; slot 3, a light map, is considered only when slot 1 gives
    // none. The light map already carries the lighting, so unlit asks DrawMaterial to switch
    // device lighting off.
    if (HasSkinSet(material, 1) && !material.m_slots[1].front()->m_textures.empty())
    {
        textures->BindStage(KepTextureManager::KindSpecular, material.m_slots[1].front()->m_textures.front(), false, 0,
                            m_mesh->GetFolder(), m_textureClamp);
        request->m_specular = 1;
    }
    else if (HasSkinSet(material, 3) && !material.m_slots[3].front()->m_textures.empty())
    {
        textures->BindStage(KepTextureManager::KindLightMap, material.m_slots[3].front()->m_textures.front(), false, 0,
                            m_mesh->GetFolder(), false);
        *unlit = true;
    }
    // Bound after the others because DrawMaterial takes the last stage of the chain to be the
    // projected shadow when it sets the texture matrix.
    if (m_shadowReceiver)
        BindShadowTexture(part, request);
    return true;
}

int KepObject::DrawMaterial(int part, const KepMeshVariant*, KepMeshMaterial& material, D3DPRIMITIVETYPE type)
{
    IKepRender* render = Render3D();
    KepShaderRequest request;
    bool unlit = false;
    const bool based = BindMaterialTextures(part, material, &request, &unlit);
    const bool projected = based && m_shadowReceiver && KepShadowMgr::GetInstance()->GetMode() == 3;
    const int lastStage = KepTextureManager::GetInstance()->GetChainLength() - 1;
    if (projected && lastStage >= 0)
    {
        D3DXMATRIX view;
        D3DXMATRIX inverseView;
        KepEngine::GetInstance()->GetTransform(D3DTS_VIEW, &view);
        D3DXMatrixInverse(&inverseView, nullptr, &view);
        // The inverse view takes camera-space positions back to world space, and the shadow
        // manager's matrix then maps those to the shadow texture. Without it the shadow would
        // slide over the object as the camera moves.
        const D3DXMATRIX texture = inverseView * KepShadowMgr::GetInstance()->GetTextureMatrix();
        render->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + lastStage), &texture);
    }
    if (unlit)
        render->SetRenderState(D3DRS_LIGHTING, FALSE);
    KepVertexBuffer* buffer = material.m_buffer;
    if (m_shadowReceiver && request.m_passMode == 2)
    {
        SetLightingConstants(request.m_specular != 0, &material.m_material);
        if (buffer != nullptr)
            KepShaderMgr::GetInstance()->SetShaderForKind(static_cast<unsigned>(buffer->GetKind()), &request);
    }
    else
    {
        // A copy is changed so that the object's opacity doesn't overwrite the mesh's material,
        // which other drawing reads again.
        D3DMATERIAL9 drawn = material.m_material;
        drawn.Diffuse.a = m_opacity >= 1.0f ? 1.0f : m_opacity;
        // Alpha has to come from the material for opacity to show; otherwise a diffuse colour
        // stored in the vertices would be used. It is put back to COLOR1 after the draw.
        if (m_opacity < 1.0f)
            render->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
        render->SetMaterial(&drawn);
        if (buffer != nullptr)
        {
            render->SetVertexShader(nullptr);
            render->SetPixelShader(nullptr);
            render->SetFVF(buffer->GetFvf());
        }
    }
    // Stays a success when the material has no buffer, so an empty material doesn't stop
    // DrawParts.
    HRESULT drawn = S_OK;
    if (buffer != nullptr)
    {
        render->SetStreamSource(0, buffer->GetVertexBuffer(), 0, buffer->GetStride());
        render->SetIndices(buffer->GetIndexBuffer());
        drawn = render->DrawIndexedPrimitive(type, 0, 0, buffer->GetVertexCount(), 0, buffer->GetFaceCount());
    }
    // Device state outlives this call, so each change is undone before the draw result is looked
    // at; a failed draw restores it too.
    if (m_opacity < 1.0f)
        render->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    if (unlit)
        render->SetRenderState(D3DRS_LIGHTING, TRUE);
    // Left on, the transform flag would distort the coordinates of the next material that uses
    // this stage for an ordinary texture.
    if (projected && lastStage >= 0)
        render->SetTextureStageState(lastStage, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
    return FAILED(drawn) ? 1 : 0;
}

// Draws the front variant of each visible part, limited to the materials that belong to the pass.
// The first failed draw ends the pass with 1 and leaves the remaining parts undrawn.
int KepObject::DrawParts(Pass pass)
{
    SyncPartArrays();
    for (size_t part = 0; part < m_mesh->m_parts.size(); ++part)
    {
        const KepMeshPart* found = m_mesh->m_parts[part];
        if (m_partVisible[part] == 0 || found == nullptr || found->m_variants.empty())
            continue;
        SetPartTransform(static_cast<int>(part));
        KepMeshVariant* variant = found->m_variants.front();
        const D3DPRIMITIVETYPE type = variant->m_strip ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST;
        for (KepMeshMaterial& material : variant->m_materials)
        {
            // A fully opaque object splits its materials between the passes by IsTranslucent.
            // Below full opacity every material waits for the translucent pass: at 0.5 even an
            // opaque material is skipped in PassOpaque, so nothing is drawn twice.
            const bool taken =
                m_opacity < 1.0f ? pass == PassTranslucent : material.IsTranslucent() == (pass == PassTranslucent);
            if (!taken)
                continue;
            if (DrawMaterial(static_cast<int>(part), variant, material, type) != 0)
                return 1;
        }
    }
    return 0;
}

int KepObject::Render()
{
    if (m_mesh == nullptr || Render3D() == nullptr)
        return 1;
    // DrawParts would skip every material in this pass anyway, so the uploads are saved and the
    // object is left to RenderTranslucent.
    if (m_opacity < 1.0f)
        return 0;
    if (!m_animating)
        UploadWorldConstants();
    if (m_shadowReceiver)
        UploadShadowMatrix();
    return DrawParts(PassOpaque);
}

int KepObject::RenderTranslucent()
{
    if (m_mesh == nullptr || Render3D() == nullptr)
        return 1;
    Render3D()->SetTransform(D3DTS_WORLD, &m_world);
    const int result = DrawParts(PassTranslucent);
    // Closes the search for an animated base texture once both kinds of material have had their
    // chance to be bound.
    m_textureAnimationSetUp = true;
    return result;
}

int KepObject::RenderUntextured()
{
    IKepRender* render = Render3D();
    if (m_mesh == nullptr || render == nullptr)
        return 0;
    SyncPartArrays();
    // World matrix and tint are uploaded once for all parts. Bone transforms are not applied here,
    // so an animated object is drawn with its parts unposed.
    UploadWorldConstants();
    UploadTint();
    // The zeroed request asks KepShaderMgr for a shader with neither specular nor a shadow pass;
    // only the buffer's kind varies between materials.
    const KepShaderRequest request = {};
    for (size_t part = 0; part < m_mesh->m_parts.size(); ++part)
    {
        const KepMeshPart* found = m_mesh->m_parts[part];
        if (m_partVisible[part] == 0 || found == nullptr || found->m_variants.empty())
            continue;
        const KepMeshVariant* variant = found->m_variants.front();
        const D3DPRIMITIVETYPE type = variant->m_strip ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST;
        for (const KepMeshMaterial& material : variant->m_materials)
        {
            KepVertexBuffer* buffer = material.m_buffer;
            if (material.IsTranslucent() || buffer == nullptr)
                continue;
            KepShaderMgr::GetInstance()->SetShaderForKind(static_cast<unsigned>(buffer->GetKind()), &request);
            render->SetStreamSource(0, buffer->GetVertexBuffer(), 0, buffer->GetStride());
            render->SetIndices(buffer->GetIndexBuffer());
            render->DrawIndexedPrimitive(type, 0, 0, buffer->GetVertexCount(), 0, buffer->GetFaceCount());
        }
    }
    return 0;
}

int KepObject::DrawBoundingBoxes()
{
    IKepRender* render = Render3D();
    KepEngine* engine = KepEngine::GetInstance();
    if (m_mesh == nullptr || render == nullptr || engine == nullptr)
        return 0;
    SyncPartArrays();
    // The boxes are in mesh space, so the object's world matrix places them. Bone transforms are
    // not included.
    render->SetTransform(D3DTS_WORLD, &m_world);
    D3DMATERIAL9 white = {};
    white.Diffuse = { 1.0f, 1.0f, 1.0f, 1.0f };
    white.Ambient = { 0.0f, 0.0f, 0.0f, 1.0f };
    white.Specular = { 0.0f, 0.0f, 0.0f, 1.0f };
    white.Power = 20.0f;
    render->SetMaterial(&white);
    KepTextureManager::GetInstance()->BindStage(KepTextureManager::KindNone, nullptr, false, 0, nullptr, false);
    render->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    for (size_t part = 0; part < m_mesh->m_parts.size(); ++part)
    {
        D3DXVECTOR3 low;
        D3DXVECTOR3 high;
        // Uses the part's selected variant, and a part whose selection is invalid is passed over
        // without an error.
        if (m_partVisible[part] == 0 ||
            GetVariantBounds(static_cast<int>(part), m_selections[part].m_variant, &low, &high) != 0)
            continue;
        engine->DrawBox(&low, &high);
    }
    return 0;
}
