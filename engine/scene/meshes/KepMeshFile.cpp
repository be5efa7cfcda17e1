/*
 * Converts between KepMesh objects and the sectioned block of KepDatBuffer, for whole meshes and
 * for separate animation sets. Reading descends from the head through parts, variants, materials
 * and geometry, then takes bones and animations; the writers must put out the same fields in the
 * same order, since the block has no field names. The outer functions open and close the shared
 * buffer and the inner ones use whatever is open. A refusal marks the buffer failed and travels up
 * as false. Pieces are attached to the mesh as they are made, so deleting the mesh also frees a
 * half-read one.
 */
#include "engine/scene/meshes/KepMeshFile.h"

#include "engine/foundation/KepFileSystem.h"
#include "engine/foundation/streams/FileStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "engine/scene/KepEngine.h"
#include "engine/scene/KepVertexBuffer.h"
#include "engine/scene/meshes/KepDatBuffer.h"
#include "engine/scene/meshes/KepMesh.h"
#include "engine/scene/textures/KepTextureManager.h"

#include <cstring>
#include <memory>

namespace
{
const unsigned TEXTURE_NAME_SIZE = 64;
// Bones go to and from the file as raw KepBone memory, so a change to that struct changes the file
// format.
const unsigned BONE_WORDS = sizeof(KepBone) / 4;
// Byte offsets of the bone references within a vertex: one 32-bit value for kinds 0 and 1, four
// 16-bit values for kinds 2 and 3.
const unsigned RIGID_SLOT_OFFSET = 32;
const unsigned SMOOTH_SLOT_OFFSET = 48;
const unsigned SMOOTH_SLOTS = 4;

// The result is false in every case, so a caller can trace, mark the buffer failed and leave in
// one return statement.
bool Refuse(const char* why)
{
    KepTraceA("KepMeshFile: %s\n", why);
    return KepDatBuffer::GetInstance()->Fail();
}

// A count from the file, refused when negative or when count x size units do not fit what is
// left of the section they come from.
bool ReadCount(int* count, unsigned unitsEach, unsigned unitsLeftAfter(const KepDatBuffer*), const char* what)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    if (!buffer->ReadInt(count))
        return false;
    // Dividing what is left avoids an overflow in count x size. The caller gives a lower bound for
    // one record, so a count is limited by the file's real size before it sizes any vector: 10
    // bones of 76 words need 760 words left.
    if (*count < 0 || (unitsEach != 0 && static_cast<unsigned>(*count) > unitsLeftAfter(buffer) / unitsEach))
    {
        KepTraceA("KepMeshFile: %s count %d runs past its section\n", what, *count);
        return buffer->Fail();
    }
    return true;
}

// This and BytesLeft exist so that ReadCount can be told by function pointer which section to
// measure.
unsigned WordsLeft(const KepDatBuffer* buffer)
{
    return buffer->WordsLeft();
}
unsigned BytesLeft(const KepDatBuffer* buffer)
{
    return buffer->BytesLeft();
}

// The bone references of kinds 0-3 as palette slots, each below the palette size.
bool SlotsInPalette(int kind, const BYTE* vertices, unsigned count, unsigned stride, unsigned paletteSize)
{
    // Other kinds are accepted without a look at their vertices.
    if (kind < 0 || kind > 3)
        return true;
    for (unsigned vertex = 0; vertex < count; ++vertex)
    {
        const BYTE* record = vertices + static_cast<size_t>(vertex) * stride;
        if (kind <= 1)
        {
            uint32_t slot;
            memcpy(&slot, record + RIGID_SLOT_OFFSET, sizeof(slot));
            // The slot is read as unsigned, so a negative value in the file becomes a large number
            // and is refused as well.
            if (slot >= paletteSize)
                return false;
            continue;
        }
        uint16_t slots[SMOOTH_SLOTS];
        memcpy(slots, record + SMOOTH_SLOT_OFFSET, sizeof(slots));
        // All four references must be in range, whether or not the vertex makes use of each.
        for (uint16_t slot : slots)
            if (slot >= paletteSize)
                return false;
    }
    return true;
}

// Registers c(20 + 3 slot) back to slot numbers, in a copy.
void RegistersToSlots(int kind, std::vector<BYTE>* vertices, unsigned stride)
{
    // The inverse of the conversion ReadGeometry applies to batch vertices. Register 26 gives (26
    // - 20) / 3 = slot 2. The stride test also protects the division below.
    if (kind < 0 || kind > 3 || stride == 0)
        return;
    const unsigned count = static_cast<unsigned>(vertices->size() / stride);
    for (unsigned vertex = 0; vertex < count; ++vertex)
    {
        BYTE* record = vertices->data() + static_cast<size_t>(vertex) * stride;
        if (kind <= 1)
        {
            int32_t value;
            memcpy(&value, record + RIGID_SLOT_OFFSET, sizeof(value));
            value = (value - KepVertexBuffer::FirstBoneRegister) / KepVertexBuffer::RegistersPerBone;
            memcpy(record + RIGID_SLOT_OFFSET, &value, sizeof(value));
            continue;
        }
        uint16_t values[SMOOTH_SLOTS];
        memcpy(values, record + SMOOTH_SLOT_OFFSET, sizeof(values));
        for (uint16_t& value : values)
            value =
                static_cast<uint16_t>((value - KepVertexBuffer::FirstBoneRegister) / KepVertexBuffer::RegistersPerBone);
        memcpy(record + SMOOTH_SLOT_OFFSET, values, sizeof(values));
    }
}

// One buffer's geometry; paletteSize 0 for a material without palette batches.
KepVertexBuffer* ReadGeometry(const KepMeshVariant& variant, bool inBatch, unsigned paletteSize)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    int lodRange = 0, vertexCount = 0, faceCount = 0, kind = 0;
    if (!buffer->ReadInt(&lodRange) || !buffer->ReadInt(&vertexCount) || !buffer->ReadInt(&faceCount) ||
        !buffer->ReadInt(&kind))
        return nullptr;
    const unsigned stride = KepVertexBuffer::StrideOfKind(kind);
    // Catching a stride of 0 here matters, because the next check divides by stride / 4.
    if (kind < 0 || stride == 0 || vertexCount < 0 || faceCount <= 0 || lodRange < 0)
    {
        Refuse("a buffer has no faces, a negative count or a kind without storage");
        return nullptr;
    }
    // In a strip each face after the first adds one index, while a list needs three for each: 10
    // faces take 12 or 30.
    const unsigned indexCount = variant.m_strip ? faceCount + 2u : faceCount * 3u;
    // Vertices come from the word section and indices from the 16-bit one, so each count is held
    // against its own section before anything is taken.
    if (static_cast<unsigned>(vertexCount) > buffer->WordsLeft() / (stride / 4) ||
        static_cast<unsigned>(faceCount) > KepVertexBuffer::MaxFaces || indexCount > buffer->UInt16sLeft())
    {
        Refuse("a buffer's vertices or indices run past their section");
        return nullptr;
    }
    const size_t vertexBytes = static_cast<size_t>(vertexCount) * stride;
    // These point into the buffer's block and are valid only until EndRead, so the data has to be
    // copied out before this function returns.
    const BYTE* vertices = static_cast<const BYTE*>(buffer->TakeWords(static_cast<unsigned>(vertexBytes / 4)));
    const WORD* indices = static_cast<const WORD*>(buffer->TakeUInt16s(indexCount));
    if (vertices == nullptr || indices == nullptr)
        return nullptr;
    for (unsigned at = 0; at < indexCount; ++at)
        if (indices[at] >= static_cast<unsigned>(vertexCount))
        {
            Refuse("an index names a vertex past the buffer");
            return nullptr;
        }
    // Runs while the vertices still hold slot numbers, before IndicesToRegisters changes the copy.
    if (inBatch && !SlotsInPalette(kind, vertices, vertexCount, stride, paletteSize))
    {
        Refuse("a vertex names a slot past its palette");
        return nullptr;
    }
    // Owned here so that every early return frees it; release() at the end passes ownership to the
    // caller.
    std::unique_ptr<KepVertexBuffer> made(new KepVertexBuffer(KepEngine::GetRender()));
    if (!made->Create(kind, vertexCount, faceCount, variant.m_strip, variant.m_levelOfDetail, lodRange))
    {
        Refuse("a vertex buffer could not be created");
        return nullptr;
    }
    if (vertexCount != 0)
    {
        if (FAILED(made->LockVertices()))
            return Refuse("a vertex buffer could not be locked"), nullptr;
        memcpy(made->GetLockedVertices(), vertices, vertexBytes);
        // In the file a batch vertex names bones by palette slot, in memory by shader constant
        // register. WriteGeometry converts back, so the two must stay paired.
        if (inBatch)
            made->IndicesToRegisters();
        made->UnlockVertices();
        made->ReadBackVertices();
    }
    void* data = nullptr;
    // In Direct3D 9 an offset and size of 0 lock the whole buffer.
    if (FAILED(made->GetIndexBuffer()->Lock(0, 0, &data, 0)))
        return Refuse("an index buffer could not be locked"), nullptr;
    memcpy(data, indices, indexCount * sizeof(WORD));
    made->GetIndexBuffer()->Unlock();
    made->ReadBackIndices();
    return made.release();
}

bool ReadBatch(const KepMesh& mesh, const KepMeshVariant& variant, KepPaletteBatch* batch)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    int bufferCount = 0, paletteSize = 0;
    // Six words is the least a buffer can take: its influence, four header values and at least one
    // word of vertices.
    if (!ReadCount(&bufferCount, 6, WordsLeft, "batch buffer") || !ReadCount(&paletteSize, 1, WordsLeft, "palette"))
        return false;
    if (paletteSize > KepMaxPaletteSize)
        return Refuse("a palette is larger than the skinning constants hold");
    batch->m_palette.resize(paletteSize);
    if (!buffer->ReadWords(paletteSize, batch->m_palette.data()))
        return false;
    // The bones themselves are read after the parts, but their count came with the head, so
    // palette entries can be checked already.
    for (int bone : batch->m_palette)
        if (bone < 0 || bone >= mesh.m_boneCount)
            return Refuse("a palette entry names a bone the mesh does not have");
    for (int index = 0; index < bufferCount; ++index)
    {
        int influence = 0;
        if (!buffer->ReadInt(&influence))
            return false;
        KepVertexBuffer* made = ReadGeometry(variant, true, paletteSize);
        if (made == nullptr)
            return false;
        // Both lists grow together and only after the geometry succeeded, because WriteMaterial
        // walks them with a single index.
        batch->m_influences.push_back(influence);
        batch->m_buffers.push_back(made);
    }
    return true;
}

bool ReadSlot(KepMeshMaterial* material, int slotNumber)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    bool hasSkins = false;
    if (!buffer->ReadBool(&hasSkins))
        return false;
    if (!hasSkins)
        return true;
    int count = 0;
    // The count is stored among the words but the names lie in the byte section, so that is the
    // section to measure: 3 names need 192 bytes.
    if (!ReadCount(&count, TEXTURE_NAME_SIZE, BytesLeft, "texture name"))
        return false;
    KepSkinSet* skins = new KepSkinSet();
    // Attached before the names are read, so that a failure below leaves the set with the mesh,
    // which frees it.
    material->m_slots[slotNumber].push_back(skins);
    for (int index = 0; index < count; ++index)
    {
        char name[TEXTURE_NAME_SIZE];
        if (!buffer->ReadText(TEXTURE_NAME_SIZE, name))
            return false;
        KepTextureRecord* record = KepTextureManager::GetInstance()->NewRecord();
        if (record == nullptr)
            return Refuse("no texture record could be made");
        strncpy(record->name, name, sizeof(record->name) - 1);
        // strncpy adds no terminator when the name fills the field.
        record->name[sizeof(record->name) - 1] = 0;
        skins->m_textures.push_back(record);
        // Set only once a texture exists, so an empty set keeps slot -1.
        skins->m_slot = slotNumber;
    }
    return true;
}

bool ReadMaterial(const KepMesh& mesh, const KepMeshVariant& variant, KepMeshMaterial* material)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    // Flags come from the byte section and light values from the word section, so neither read
    // moves the other's cursor.
    if (!buffer->ReadBytes(4, material->m_flags) || !buffer->ReadWords(6, material->m_light))
        return false;
    for (int slot = 0; slot < KepMeshMaterial::SlotCount; ++slot)
        if (!ReadSlot(material, slot))
            return false;
    // The variant's flag decides the layout for all its materials: either one buffer in m_buffer
    // or a counted list of batches.
    if (!variant.m_palette)
    {
        material->m_buffer = ReadGeometry(variant, false, 0);
        return material->m_buffer != nullptr;
    }
    int batchCount = 0;
    // Two words are the least a batch takes, its buffer count and its palette size.
    if (!ReadCount(&batchCount, 2, WordsLeft, "batch"))
        return false;
    material->m_batches.resize(batchCount);
    for (KepPaletteBatch& batch : material->m_batches)
        if (!ReadBatch(mesh, variant, &batch))
            return false;
    return true;
}

bool ReadVariant(const KepMesh& mesh, KepMeshVariant* variant)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    uint8_t reservedC = 0;
    // Byte and word reads advance separate cursors, so the order has to match WriteVariant within
    // each section. The palette, strip and level-of-detail flags must be known before the
    // materials, whose geometry is read according to them.
    if (!buffer->ReadMarker() || !buffer->ReadText(KepMeshVariant::NameSize, variant->m_name) ||
        !buffer->ReadInt(&variant->m_reservedA) || !buffer->ReadBool(&variant->m_palette) ||
        !buffer->ReadBool(&variant->m_strip) || !buffer->ReadByte(&reservedC) ||
        !buffer->ReadInt(&variant->m_reservedD) || !buffer->ReadByte(&variant->m_reservedE) ||
        !buffer->ReadByte(&variant->m_reservedF) || !buffer->ReadBool(&variant->m_levelOfDetail) ||
        !buffer->ReadWords(6, variant->m_bounds))
        return false;
    variant->m_reservedC = reservedC;
    int materialCount = 0;
    // Six words is a lower bound, since the light values of a material alone take that many.
    if (!ReadCount(&materialCount, 6, WordsLeft, "material"))
        return false;
    variant->m_materials.resize(materialCount);
    for (KepMeshMaterial& material : variant->m_materials)
        if (!ReadMaterial(mesh, *variant, &material))
            return false;
    return true;
}

bool ReadPart(KepMesh& mesh, KepMeshPart* part)
{
    int variantCount = 0;
    // A loose lower bound: a variant takes ten words for its marker, two integers, six bounds and
    // material count. Reads further down catch what passes here.
    if (!ReadCount(&variantCount, 7, WordsLeft, "variant"))
        return false;
    // This gives every part of a loaded mesh a first variant, on which the subset queries and the
    // detail ratio depend.
    if (variantCount == 0)
        return Refuse("a part has no variants");
    for (int index = 0; index < variantCount; ++index)
    {
        KepMeshVariant* variant = new KepMeshVariant();
        // The part owns the variant before it is read, so a failed read leaves nothing without an
        // owner.
        part->m_variants.push_back(variant);
        if (!ReadVariant(mesh, variant))
            return false;
    }
    return true;
}

bool ReadBones(KepMesh& mesh)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    if (mesh.m_boneCount == 0)
        return true;
    // Fills the array that ReadHead allocated. The product cannot overflow, because ReadHead held
    // the count against the words left.
    if (!buffer->ReadWords(mesh.m_boneCount * BONE_WORDS, mesh.m_bones))
        return false;
    for (int bone = 0; bone < mesh.m_boneCount; ++bone)
    {
        KepBone& record = mesh.m_bones[bone];
        // The record was copied raw, so its name may lack a terminator.
        record.m_name[KepBone::NameSize - 1] = 0;
        // -1 marks a root. Any other parent must have a lower index, because BuildMatrices uses
        // the parent's finished matrix: bone 3 may name -1, 0, 1 or 2.
        if (record.m_parent < -1 || record.m_parent >= bone)
            return Refuse("a bone's parent does not come before it");
    }
    return true;
}

bool ReadKeys(std::vector<float>* keys, unsigned floatsEach)
{
    int count = 0;
    if (!ReadCount(&count, floatsEach, WordsLeft, "key"))
        return false;
    // The count is in keys, not floats: 5 rotation keys of 4 floats read 20 words.
    keys->resize(static_cast<size_t>(count) * floatsEach);
    return KepDatBuffer::GetInstance()->ReadWords(static_cast<unsigned>(keys->size()), keys->data());
}

bool ReadAnimation(int boneCount, KepAnimation* animation)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    if (!buffer->ReadText(KepAnimation::NameSize, animation->m_name) || !buffer->ReadBool(&animation->m_loop) ||
        !buffer->ReadFloat(&animation->m_length) || !buffer->ReadInt(&animation->m_frameCount))
        return false;
    // The file stores no track count, so the mesh's bone count decides how many are read. Even an
    // empty track takes three words, one for each key count.
    if (static_cast<unsigned>(boneCount) > buffer->WordsLeft() / 3)
        return Refuse("an animation has fewer tracks than the mesh has bones");
    animation->m_tracks.resize(boneCount);
    for (KepBoneTrack& track : animation->m_tracks)
        if (!ReadKeys(&track.m_positions, 3) || !ReadKeys(&track.m_rotations, 4) || !ReadKeys(&track.m_poses, 7))
            return false;
    return true;
}

// The records of one count-prefixed list, into out; nothing is kept on failure.
bool ReadAnimationList(int boneCount, std::vector<KepAnimation*>* out)
{
    int count = 0;
    // Each animation takes at least 129 bytes, its name field and the loop byte.
    if (!ReadCount(&count, KepAnimation::NameSize + 1, BytesLeft, "animation"))
        return false;
    for (int index = 0; index < count; ++index)
    {
        // Held here until it has been read completely, so that a broken animation is freed when
        // the loop stops.
        std::unique_ptr<KepAnimation> animation(new KepAnimation());
        if (!ReadAnimation(boneCount, animation.get()))
            break;
        out->push_back(animation.release());
    }
    // out must be empty on entry, since its size is compared with the count; a loop that stopped
    // early leaves it short.
    if (static_cast<int>(out->size()) == count && !KepDatBuffer::GetInstance()->Failed())
        return true;
    for (KepAnimation* animation : *out)
        delete animation;
    out->clear();
    return false;
}

bool ReadHead(KepMesh& mesh)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    int version = 0;
    if (!buffer->ReadInt(&version))
        return false;
    if (version != KepDatVersion)
        return Refuse("the mesh version is not 2");
    // Only stepped over: the count stands again in front of the animation list, and
    // ReadAnimationList uses that one.
    int animationCount = 0;
    if (!buffer->ReadBool(&mesh.m_skinned) || !ReadCount(&mesh.m_boneCount, BONE_WORDS, WordsLeft, "bone") ||
        !buffer->ReadInt(&animationCount) || !ReadCount(&mesh.m_partCount, 1, WordsLeft, "part") ||
        !buffer->ReadMarker())
        return false;
    // Zero-filled, so the records hold defined values while the parts are read; ReadBones fills
    // them later.
    if (mesh.m_boneCount != 0)
        mesh.m_bones = new KepBone[mesh.m_boneCount]();
    return true;
}

void WriteGeometry(const KepVertexBuffer& vertexBuffer, bool inBatch)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    // ReadGeometry expects this order: collapsible count, vertices, faces, kind.
    buffer->WriteInt(static_cast<int>(vertexBuffer.GetCollapsibleCount()));
    buffer->WriteInt(static_cast<int>(vertexBuffer.GetFullVertexCount()));
    buffer->WriteInt(static_cast<int>(vertexBuffer.GetFullFaceCount()));
    buffer->WriteInt(vertexBuffer.GetKind());
    // A copy, so that converting registers back to slots leaves the live buffer as it is.
    std::vector<BYTE> vertices = vertexBuffer.GetSourceVertices();
    if (inBatch)
        RegistersToSlots(vertexBuffer.GetKind(), &vertices, vertexBuffer.GetStride());
    buffer->WriteWords(static_cast<unsigned>(vertices.size() / 4), vertices.data());
    const unsigned indexCount =
        vertexBuffer.IsStrip() ? vertexBuffer.GetFullFaceCount() + 2 : vertexBuffer.GetFullFaceCount() * 3;
    const std::vector<WORD>& indices = vertexBuffer.GetSystemIndices();
    // Capped at the stored indices, so the write does not run past the end of the vector.
    buffer->WriteUInt16s(indexCount <= indices.size() ? indexCount : static_cast<unsigned>(indices.size()),
                         indices.data());
}

void WriteSlot(const std::vector<KepSkinSet*>& slot)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    // Only a slot with exactly one skin set has a form in the file.
    buffer->WriteByte(slot.size() == 1 ? 1 : 0);
    if (slot.size() != 1)
        return;
    buffer->WriteInt(static_cast<int>(slot.front()->m_textures.size()));
    // A null record still writes an empty name, because the count above promises one field for
    // each entry.
    for (const KepTextureRecord* record : slot.front()->m_textures)
        buffer->WriteText(TEXTURE_NAME_SIZE, record != nullptr ? record->name : "");
}

void WriteMaterial(const KepMeshVariant& variant, const KepMeshMaterial& material)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    buffer->WriteBytes(4, material.m_flags);
    buffer->WriteWords(6, material.m_light);
    for (const std::vector<KepSkinSet*>& slot : material.m_slots)
        WriteSlot(slot);
    if (!variant.m_palette)
    {
        // m_buffer must be set here: a variant without palettes has no other geometry, and the
        // pointer is dereferenced without a test.
        WriteGeometry(*material.m_buffer, false);
        return;
    }
    buffer->WriteInt(static_cast<int>(material.m_batches.size()));
    for (const KepPaletteBatch& batch : material.m_batches)
    {
        buffer->WriteInt(static_cast<int>(batch.m_buffers.size()));
        buffer->WriteInt(static_cast<int>(batch.m_palette.size()));
        buffer->WriteWords(static_cast<unsigned>(batch.m_palette.size()), batch.m_palette.data());
        for (size_t index = 0; index < batch.m_buffers.size(); ++index)
        {
            // The influence goes in front of each buffer's geometry, where ReadBatch looks for it.
            buffer->WriteInt(batch.m_influences[index]);
            WriteGeometry(*batch.m_buffers[index], true);
        }
    }
}

// Mirrors ReadVariant. A field added here needs its read at the same place there, or everything
// after it in that section shifts. Bools are stored as one byte.
void WriteVariant(const KepMeshVariant& variant)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    buffer->WriteMarker();
    buffer->WriteText(KepMeshVariant::NameSize, variant.m_name);
    buffer->WriteInt(variant.m_reservedA);
    buffer->WriteByte(variant.m_palette);
    buffer->WriteByte(variant.m_strip);
    buffer->WriteByte(variant.m_reservedC);
    buffer->WriteInt(variant.m_reservedD);
    buffer->WriteByte(variant.m_reservedE);
    buffer->WriteByte(variant.m_reservedF);
    buffer->WriteByte(variant.m_levelOfDetail);
    buffer->WriteWords(6, variant.m_bounds);
    buffer->WriteInt(static_cast<int>(variant.m_materials.size()));
    for (const KepMeshMaterial& material : variant.m_materials)
        WriteMaterial(variant, material);
}

void WriteAnimation(const KepAnimation& animation, int boneCount)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    buffer->WriteText(KepAnimation::NameSize, animation.m_name);
    buffer->WriteByte(animation.m_loop);
    buffer->WriteFloat(animation.m_length);
    buffer->WriteInt(animation.m_frameCount);
    static const KepBoneTrack empty;
    for (int bone = 0; bone < boneCount; ++bone)
    {
        // An animation with fewer tracks than the mesh has bones gets empty ones, three zero
        // counts each, since the reader expects exactly one track for each bone.
        const KepBoneTrack& track =
            static_cast<size_t>(bone) < animation.m_tracks.size() ? animation.m_tracks[bone] : empty;
        // Counts are written in keys but the data in floats: 12 position floats are stored as 4
        // keys and 12 words.
        buffer->WriteInt(static_cast<int>(track.m_positions.size() / 3));
        buffer->WriteWords(static_cast<unsigned>(track.m_positions.size()), track.m_positions.data());
        buffer->WriteInt(static_cast<int>(track.m_rotations.size() / 4));
        buffer->WriteWords(static_cast<unsigned>(track.m_rotations.size()), track.m_rotations.data());
        buffer->WriteInt(static_cast<int>(track.m_poses.size() / 7));
        buffer->WriteWords(static_cast<unsigned>(track.m_poses.size()), track.m_poses.data());
    }
}

bool WriteFile(const char* path)
{
    FileStream stream;
    if (path == nullptr || !stream.Open(path, 1))
    {
        // Writes nothing, but releases the arrays gathered since BeginWrite.
        KepDatBuffer::GetInstance()->EndWrite(nullptr);
        return false;
    }
    const bool written = KepDatBuffer::GetInstance()->EndWrite(&stream);
    stream.Close();
    return written;
}

bool HasAnimationExtension(const char* path)
{
    // The comparison is case-sensitive, so only these three spellings count and ".ANi" is refused.
    return strstr(path, ".ani") != nullptr || strstr(path, ".Ani") != nullptr || strstr(path, ".ANI") != nullptr;
}

KepVertexBuffer* CopyBuffer(const KepVertexBuffer& source, const KepMeshVariant& variant)
{
    std::unique_ptr<KepVertexBuffer> made(new KepVertexBuffer(KepEngine::GetRender()));
    if (!made->Create(source.GetKind(), source.GetFullVertexCount(), source.GetFullFaceCount(), variant.m_strip,
                      variant.m_levelOfDetail, source.GetCollapsibleCount()))
        return nullptr;
    const std::vector<BYTE>& vertices = source.GetSourceVertices();
    if (!vertices.empty() && SUCCEEDED(made->LockVertices()))
    {
        // Copied in the form held in memory. Batch vertices already carry registers here, so
        // unlike ReadGeometry this must not call IndicesToRegisters, which would convert them
        // twice.
        memcpy(made->GetLockedVertices(), vertices.data(), vertices.size());
        made->UnlockVertices();
        made->ReadBackVertices();
    }
    const std::vector<WORD>& indices = source.GetSystemIndices();
    void* data = nullptr;
    if (!indices.empty() && SUCCEEDED(made->GetIndexBuffer()->Lock(0, 0, &data, 0)))
    {
        memcpy(data, indices.data(), indices.size() * sizeof(WORD));
        made->GetIndexBuffer()->Unlock();
        made->ReadBackIndices();
    }
    return made.release();
}

KepMeshVariant* CopyVariant(const KepMeshVariant& source)
{
    // The copy constructor duplicates pointers, so at first both variants refer to the same
    // buffers and skin sets. The loops below replace each one; any left over would be deleted
    // twice, once with each variant.
    KepMeshVariant* copy = new KepMeshVariant(source);
    for (KepMeshMaterial& material : copy->m_materials)
    {
        if (material.m_buffer != nullptr)
            material.m_buffer = CopyBuffer(*material.m_buffer, source);
        // Iterating by reference to pointer lets the new buffer take the old one's place in the
        // list; null entries stay, which keeps the list in step with m_influences.
        for (KepPaletteBatch& batch : material.m_batches)
            for (KepVertexBuffer*& buffer : batch.m_buffers)
                buffer = buffer != nullptr ? CopyBuffer(*buffer, source) : nullptr;
        for (std::vector<KepSkinSet*>& slot : material.m_slots)
            for (KepSkinSet*& skins : slot)
            {
                KepSkinSet* skinCopy = new KepSkinSet();
                skinCopy->m_slot = skins->m_slot;
                for (const KepTextureRecord* record : skins->m_textures)
                {
                    // Each copy needs a record of its own because each variant hands its records
                    // back separately. Only the name is carried over, not the resource.
                    KepTextureRecord* made = KepTextureManager::GetInstance()->NewRecord();
                    if (made == nullptr)
                        continue;
                    memcpy(made->name, record->name, sizeof(made->name));
                    skinCopy->m_textures.push_back(made);
                }
                skins = skinCopy;
            }
    }
    return copy;
}

const char* FileNamePart(const char* path)
{
    const char* name = nullptr;
    KepSplitPath(path, nullptr, &name);
    return name != nullptr ? name : path;
}
}

bool KepReadMeshBody(KepMesh& mesh)
{
    if (!ReadHead(mesh))
        return false;
    // m_partCount comes from the file's head, and m_parts grows to match it one part at a time.
    for (int index = 0; index < mesh.m_partCount; ++index)
    {
        KepMeshPart* part = new KepMeshPart();
        mesh.m_parts.push_back(part);
        if (!ReadPart(mesh, part))
            return false;
    }
    // Bones come after the parts and before the animations, the order in which KepSaveMeshFile
    // writes them.
    if (!ReadBones(mesh) || !ReadAnimationList(mesh.m_boneCount, &mesh.m_animations))
        return false;
    // Each part gets a single level entry holding its variant count, so this has to wait until all
    // variants are read.
    for (KepMeshPart* part : mesh.m_parts)
        part->m_levels.push_back(part->GetVariantCount());
    return !KepDatBuffer::GetInstance()->Failed();
}

KepResInstance* KepLoadDatMesh(IKepStream* stream)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    KepMesh* mesh = new KepMesh();
    const bool read = buffer->BeginRead(stream) && KepReadMeshBody(*mesh);
    // Runs on success and failure alike. The vertex, index and key data have been copied by now,
    // so the mesh does not need the block.
    buffer->EndRead();
    if (read)
        return mesh;
    KepTraceA("KepLoadDatMesh: the mesh file is unreadable\n");
    // The destructor walks m_parts rather than m_partCount, so it also copes with a mesh whose
    // parts were only partly read.
    delete mesh;
    return nullptr;
}

bool KepReadAnimations(KepMesh& mesh)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    // Read into a list of its own, so the mesh stays unchanged unless the whole set fits. The
    // caller must have called BeginRead.
    std::vector<KepAnimation*> read;
    if (!ReadAnimationList(mesh.m_boneCount, &read))
        return false;
    // Tracks are read by the mesh's bone count, so a set made for a skeleton of another size can
    // still parse; data left over beyond the padding reveals it.
    if (!buffer->AtEnd())
    {
        for (KepAnimation* animation : read)
            delete animation;
        return Refuse("an animation set has words left over for the mesh's bones");
    }
    mesh.m_animations.insert(mesh.m_animations.end(), read.begin(), read.end());
    return true;
}

bool KepSaveMeshFile(KepMesh& mesh, const char* path)
{
    if (path == nullptr)
        return false;
    // The mesh goes by the save path from here on, whether or not the write succeeds.
    mesh.SetName(path);
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    // Also restarts the marker count, so the head gets marker 0 and the variants follow with 1, 2
    // and so on.
    buffer->BeginWrite();
    buffer->WriteInt(KepDatVersion);
    buffer->WriteByte(mesh.m_skinned);
    buffer->WriteInt(mesh.m_boneCount);
    // The animation count is written twice, here for the head and again before the list; ReadHead
    // and ReadAnimationList each consume one.
    buffer->WriteInt(static_cast<int>(mesh.m_animations.size()));
    buffer->WriteInt(static_cast<int>(mesh.m_parts.size()));
    buffer->WriteMarker();
    for (const KepMeshPart* part : mesh.m_parts)
    {
        buffer->WriteInt(part->GetVariantCount());
        for (const KepMeshVariant* variant : part->m_variants)
            WriteVariant(*variant);
    }
    if (mesh.m_boneCount != 0)
        buffer->WriteWords(mesh.m_boneCount * BONE_WORDS, mesh.m_bones);
    buffer->WriteInt(static_cast<int>(mesh.m_animations.size()));
    for (const KepAnimation* animation : mesh.m_animations)
        WriteAnimation(*animation, mesh.m_boneCount);
    return WriteFile(path);
}

bool KepSaveAnimationFile(KepMesh& mesh, int first, int count, const char* path)
{
    // Widening first before the addition keeps the sum from overflowing int. A count of 0 is
    // allowed and saves an empty set.
    if (first < 0 || count < 0 || static_cast<size_t>(first) + count > mesh.m_animations.size())
        return false;
    if (path == nullptr || !HasAnimationExtension(path))
        return false;
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    buffer->BeginWrite();
    // Same layout as the end of a mesh file, a count and then the records, so ReadAnimationList
    // reads both.
    buffer->WriteInt(count);
    for (int index = first; index < first + count; ++index)
        WriteAnimation(*mesh.m_animations[index], mesh.m_boneCount);
    return WriteFile(path);
}

// The result tells whether the file opened. If its contents do not fit, the mesh gains nothing and
// the answer is still true, so a caller who needs to know must compare the number of animations.
bool KepAppendAnimationFile(KepMesh& mesh, const char* path)
{
    IKepStream* stream = KepStreamFactory::OpenFromFile(path);
    if (stream == nullptr)
        return false;
    // Remembered so that only the animations added below are renamed; if the read fails the loop
    // has nothing to do.
    const size_t before = mesh.m_animations.size();
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    if (!buffer->BeginRead(stream) || !KepReadAnimations(mesh))
        KepTraceA("KepAppendAnimationFile: %s does not fit the mesh and adds nothing\n", path);
    buffer->EndRead();
    const char* name = FileNamePart(path);
    for (size_t index = before; index < mesh.m_animations.size(); ++index)
    {
        // The file's name replaces the stored one, so several animations from one file all end up
        // with the same name.
        strncpy(mesh.m_animations[index]->m_name, name, KepAnimation::NameSize - 1);
        mesh.m_animations[index]->m_name[KepAnimation::NameSize - 1] = 0;
    }
    // The opened stream belongs to this function; BeginRead had already taken all its data into
    // the block.
    delete stream;
    return true;
}

bool KepAppendMeshFile(KepMesh& mesh, const char* path)
{
    FileStream stream;
    if (path == nullptr || !stream.Open(path, 0))
        return false;
    KepMesh* other = static_cast<KepMesh*>(KepLoadDatMesh(&stream));
    stream.Close();
    if (other == nullptr)
        return false;
    // Palettes, tracks and skinning refer to bones by number, so merging is allowed only when both
    // meshes agree on these. Names and parents of the bones are not compared.
    if (other->m_boneCount != mesh.m_boneCount || other->m_skinned != mesh.m_skinned)
    {
        KepTraceA("KepAppendMeshFile: %s differs in bones or skinning; nothing merged\n", path);
        delete other;
        return false;
    }
    // Parts are paired by index: with 3 parts here and 5 in the file, the first 3 gain variants
    // and the other 2 are ignored.
    const size_t shared = mesh.m_parts.size() < other->m_parts.size() ? mesh.m_parts.size() : other->m_parts.size();
    for (size_t part = 0; part < shared; ++part)
        for (const KepMeshVariant* variant : other->m_parts[part]->m_variants)
            mesh.m_parts[part]->m_variants.push_back(CopyVariant(*variant));
    for (const KepAnimation* animation : other->m_animations)
        mesh.m_animations.push_back(new KepAnimation(*animation));
    delete other;
    return true;
}
