/*
 * Effect files are loaded from memory here and the result is checked for tracks that fit the mesh
 * and the frame count. MakeEffect supplies a real effect file, and ReadEffect loads a sound or
 * altered copy of it, summarises it and passes it to CheckTracks. The engine must be running
 * meanwhile, so the one entry of EffectMutationReaders carries StartEngine and StopEngine.
 */
#include "tests/mutation/MutationReaders.h"

#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"
#include "engine/scene/effects/KepEffect.h"
#include "engine/scene/effects/KepEffectFile.h"
#include "tests/support/engine/ScriptedEngine.h"
#include "tests/support/files/DataFixtures.h"
#include "tests/support/files/TempDirectory.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
ScriptedEngine* g_engine = nullptr;

void StartEngine()
{
    g_engine = new ScriptedEngine;
    g_engine->Create();
}

void StopEngine()
{
    delete g_engine;
    g_engine = nullptr;
}

// The one-shot hit: two parts of four frames.
std::string MakeEffect()
{
    return TempDirectory::ReadFile(EffectFixturesPath() + "/HitA.eft");
}

// Every track must hold frameCount keys of each kind, one per part of the mesh.
std::string CheckTracks(const KepEffect& effect)
{
    // An effect without tracks has no keys to compare, so the remaining rules do not apply.
    if (effect.m_trackCount == 0)
        return std::string();
    if (effect.m_trackCount != effect.m_mesh.m_partCount ||
        static_cast<int>(effect.m_tracks.size()) != effect.m_trackCount)
        return "tracks " + std::to_string(effect.m_trackCount) + " for " + std::to_string(effect.m_mesh.m_partCount) +
               " parts";
    // The negated comparison also refuses a duration that is not a number, which "<= 0" would let
    // through.
    if (effect.m_frameCount < 1 || !(effect.m_duration > 0.0f))
        return "tracks without frames or length";
    const size_t frames = static_cast<size_t>(effect.m_frameCount);
    for (const KepEffectTrack& track : effect.m_tracks)
    {
        // Each frame takes 3 position, 4 rotation, 7 scale, 1 opacity and 2 offset values, so the
        // sample's 4 frames need 12, 16, 28, 4 and 8.
        if (track.m_positions.size() != frames * 3 || track.m_rotations.size() != frames * 4 ||
            track.m_scales.size() != frames * 7 || track.m_opacities.size() != frames ||
            track.m_offsets.size() != frames * 2)
            return "a track's keys differ from its frame count";
    }
    return std::string();
}

MutationOutcome ReadEffect(const std::string& input)
{
    MutationOutcome outcome;
    // The stream is opened on this buffer, which is declared first and so outlives it.
    std::vector<unsigned char> bytes(input.begin(), input.end());
    std::unique_ptr<IKepStream> stream(
        KepStreamFactory::OpenFromMemory(bytes.data(), static_cast<unsigned>(bytes.size())));
    std::unique_ptr<KepResInstance> loaded(KepLoadEffect(stream.get()));
    // The cast is unchecked and relies on KepLoadEffect returning an effect or null.
    KepEffect* effect = static_cast<KepEffect*>(loaded.get());
    outcome.opened = effect != nullptr;
    if (effect == nullptr)
        return outcome;
    outcome.summary = "loop " + std::to_string(effect->m_looping) + " frames " + std::to_string(effect->m_frameCount) +
                      " tracks " + std::to_string(effect->m_trackCount) + " parts " +
                      std::to_string(effect->m_mesh.m_partCount);
    outcome.fault = CheckTracks(*effect);
    return outcome;
}
}

const std::vector<MutationReader>& EffectMutationReaders()
{
    static const std::vector<MutationReader> readers = {
        { "effect_eft", 501, MakeEffect, ReadEffect, "loop 0 frames 4 tracks 2 parts 2", StartEngine, StopEngine },
    };
    return readers;
}
