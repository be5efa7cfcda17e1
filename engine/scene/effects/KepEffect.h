#pragma once

#include "engine/foundation/KepResInstance.h"
#include "engine/include/IKepEffect.h"
#include "engine/scene/meshes/KepMesh.h"

#include <cstdint>
#include <vector>

// One part's keys, frameCount entries of each kind.
struct KepEffectTrack
{
    std::vector<float> m_positions; // 3 a key
    std::vector<float> m_rotations; // 4 a key (x, y, z, w)
    std::vector<float> m_scales;    // 7 a key: scale x, y, z, then the scale axis (x, y, z, w)
    std::vector<float> m_opacities; // 1 a key
    std::vector<float> m_offsets;   // 2 a key (u, v)
};

// A loaded effect: a mesh whose part i is moved by track i over frameCount key frames. Shared
// through its resource-manager entry when it came from there.
class KepEffect : public IKepEffect, public KepResInstance
{
public:
    enum
    {
        NameSize = 264,
        PositionFloats = 3,
        RotationFloats = 4,
        ScaleFloats = 7,
        OpacityFloats = 1,
        OffsetFloats = 2,
        FloatsPerFrame = PositionFloats + RotationFloats + ScaleFloats + OpacityFloats + OffsetFloats,
    };

    KepEffect();
    ~KepEffect() override;

    void SetName(const char* name);
    // Tracks, part matrices and opacities for trackCount parts.
    void AllocateTracks(int trackCount);
    // Frame 0's transform of each track; every part's geometry goes into that key's space.
    void BuildRestPose();
    // The transform of track's key frame (scale about its axis, rotation, translation).
    void KeyTransform(int track, int frame, D3DXMATRIX* out) const;

    // --- IKepEffect
    void Release() override;
    float GetDuration() override { return m_duration; }
    void SetUserFlag(bool flag) override { m_userFlag = flag ? 1 : 0; }

    char m_name[NameSize];
    uint8_t m_looping;
    int m_frameCount;
    float m_duration;
    uint8_t m_userFlag;
    KepMesh m_mesh;
    int m_trackCount;
    std::vector<KepEffectTrack> m_tracks;
    std::vector<D3DXMATRIX> m_partMatrices;
    std::vector<float> m_partAlphas;

private:
    KepEffect(const KepEffect&) = delete;
    KepEffect& operator=(const KepEffect&) = delete;
};
