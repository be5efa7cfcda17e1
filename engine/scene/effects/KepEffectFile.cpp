/*
 * Reads an effect from a stream through the shared KepDatBuffer: the head, then the mesh, then the
 * key blocks. Each step returns false at the first read or check that fails, and KepLoadEffectFile
 * ends the read on success and failure alike. The counts in the head are compared with the data
 * left before the tracks are sized from them. KepLoadEffect wraps this for callers that want a new
 * effect or null.
 */
#include "engine/scene/effects/KepEffectFile.h"

#include "engine/include/KepExports.h"
#include "engine/scene/effects/KepEffect.h"
#include "engine/scene/meshes/KepDatBuffer.h"
#include "engine/scene/meshes/KepMeshFile.h"

#include <cstdint>

namespace
{
// Traces the reason and fails the shared buffer, so a check can return the result directly.
bool Refuse(const char* why)
{
    KepTraceA("KepLoadEffectFile: %s\n", why);
    return KepDatBuffer::GetInstance()->Fail();
}

bool ReadHead(KepEffect* effect)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    int trackCount = 0;
    if (!buffer->ReadMarker() || !buffer->ReadByte(&effect->m_looping) || !buffer->ReadInt(&effect->m_frameCount) ||
        !buffer->ReadFloat(&effect->m_duration) || !buffer->ReadInt(&trackCount))
        return false;
    if (trackCount < 0)
        return Refuse("the track count is negative");
    effect->m_trackCount = trackCount;
    return true;
}

// Rules only tracks need: an effect without tracks plays nothing and may leave them unset.
bool CheckTiming(const KepEffect& effect)
{
    if (effect.m_frameCount < 1)
        return Refuse("the tracks have fewer than one frame");
    // Written so that a NaN length fails too.
    if (!(effect.m_duration > 0.0f))
        return Refuse("the effect's length is not above 0");
    return true;
}

// Every key block of every track, as 32-bit words; above any section when it does not fit 32 bits.
uint64_t KeyWords(const KepEffect& effect)
{
    // A frame of one track takes 3 + 4 + 7 + 1 + 2 = 17 floats, so 2 tracks of 10 frames need 340
    // words. CheckTiming has to pass first: the cast would turn a negative frame count into a huge
    // one.
    return static_cast<uint64_t>(effect.m_trackCount) * static_cast<uint64_t>(effect.m_frameCount) *
           KepEffect::FloatsPerFrame;
}

// The file keeps the keys of one kind together for all tracks, so this runs once a kind, in file
// order. With 10 frames, the scales take 70 floats a track.
bool ReadBlocks(KepEffect* effect, std::vector<float> KepEffectTrack::*keys, unsigned floatsEach)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    const unsigned count = static_cast<unsigned>(effect->m_frameCount) * floatsEach;
    for (KepEffectTrack& track : effect->m_tracks)
    {
        (track.*keys).resize(count);
        if (!buffer->ReadWords(count, (track.*keys).data()))
            return false;
    }
    return true;
}

bool ReadBody(KepEffect* effect)
{
    if (!ReadHead(effect))
        return false;
    if (effect->m_trackCount == 0)
        return true;
    if (!CheckTiming(*effect))
        return false;
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    // Checked before the mesh too, so a huge count allocates nothing.
    if (KeyWords(*effect) > buffer->WordsLeft())
        return Refuse("the key blocks run past the data");
    if (!KepReadMeshBody(effect->m_mesh))
        return false;
    if (effect->m_mesh.m_partCount != effect->m_trackCount)
        return Refuse("the track count differs from the mesh's part count");
    // Asked again because reading the mesh has used up part of the data counted by the first
    // check.
    if (KeyWords(*effect) > buffer->WordsLeft())
        return Refuse("the key blocks run past the data");
    effect->AllocateTracks(effect->m_trackCount);
    if (!ReadBlocks(effect, &KepEffectTrack::m_positions, KepEffect::PositionFloats) ||
        !ReadBlocks(effect, &KepEffectTrack::m_rotations, KepEffect::RotationFloats) ||
        !ReadBlocks(effect, &KepEffectTrack::m_scales, KepEffect::ScaleFloats) ||
        !ReadBlocks(effect, &KepEffectTrack::m_opacities, KepEffect::OpacityFloats) ||
        !ReadBlocks(effect, &KepEffectTrack::m_offsets, KepEffect::OffsetFloats))
        return false;
    // Works from the frame 0 keys, so it has to follow the key blocks.
    effect->BuildRestPose();
    return true;
}
}

bool KepLoadEffectFile(IKepStream* stream, KepEffect* effect)
{
    if (stream == nullptr || effect == nullptr)
        return false;
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    const bool read = buffer->BeginRead(stream) && ReadBody(effect) && !buffer->Failed();
    buffer->EndRead();
    return read;
}

KepResInstance* KepLoadEffect(IKepStream* stream)
{
    KepEffect* effect = new KepEffect();
    if (KepLoadEffectFile(stream, effect))
        return effect;
    KepTraceA("KepLoadEffect: the effect file is unreadable\n");
    delete effect;
    return nullptr;
}
