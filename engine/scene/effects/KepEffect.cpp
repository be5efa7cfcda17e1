/*
 * Sizes an effect's per-track data, builds key matrices from it and takes the effect out of play
 * on release. The tracks must be allocated and their first keys filled before BuildRestPose, which
 * reads key 0 through KeyTransform and changes the mesh parts in place. It must therefore run once
 * per loaded mesh.
 */
#include "engine/scene/effects/KepEffect.h"

#include "engine/foundation/KepResourceManager.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepText.h"
#include "engine/scene/KepEngine.h"
#include "engine/scene/effects/KepEffectManager.h"

#include <cstring>

KepEffect::KepEffect() : m_looping(0), m_frameCount(0), m_duration(0.0f), m_userFlag(0), m_trackCount(0)
{
    memset(m_name, 0, sizeof(m_name));
}

KepEffect::~KepEffect()
{
    // Normally none is left: instances hold the entry, so the purge never reaches a played effect.
    KepEffectManager::GetInstance()->StopAllOf(this);
}

void KepEffect::SetName(const char* name)
{
    memset(m_name, 0, sizeof(m_name));
    KepCopyText(m_name, sizeof(m_name), name != nullptr ? name : "");
}

// Tracks, matrices and alphas share one index. Earlier keys are discarded, and each part starts
// untransformed with an alpha of 1.
void KepEffect::AllocateTracks(int trackCount)
{
    m_trackCount = trackCount;
    m_tracks.assign(trackCount, KepEffectTrack());
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_partMatrices.assign(trackCount, identity);
    m_partAlphas.assign(trackCount, 1.0f);
}

void KepEffect::KeyTransform(int track, int frame, D3DXMATRIX* out) const
{
    const KepEffectTrack& keys = m_tracks[track];
    const float* position = &keys.m_positions[frame * PositionFloats];
    const float* rotation = &keys.m_rotations[frame * RotationFloats];
    const float* scale = &keys.m_scales[frame * ScaleFloats];
    const D3DXVECTOR3 translation(position[0], position[1], position[2]);
    const D3DXQUATERNION turn(rotation[0], rotation[1], rotation[2], rotation[3]);
    // The scale key holds three factors followed by a quaternion that turns the axes they act
    // along. Scaling is applied first, then rotation, then translation.
    const D3DXVECTOR3 scaling(scale[0], scale[1], scale[2]);
    const D3DXQUATERNION scaleAxis(scale[3], scale[4], scale[5], scale[6]);
    D3DXMatrixTransformation(out, nullptr, &scaleAxis, &scaling, nullptr, &turn, &translation);
}

void KepEffect::BuildRestPose()
{
    if (m_frameCount < 1)
        return;
    for (int track = 0; track < m_trackCount && track < m_mesh.m_partCount; ++track)
    {
        D3DXMATRIX rest, inverse;
        KeyTransform(track, 0, &rest);
        // A first key that flattens its part has no inverse; the part is left as authored.
        if (D3DXMatrixInverse(&inverse, nullptr, &rest) == nullptr)
        {
            KepTraceA("KepEffect: track %d's first key cannot be inverted; its part stays as authored\n", track);
            continue;
        }
        // Undoing the first key here makes that key reproduce the authored pose: a part keyed at x
        // = 5 is moved by -5 and returns when the key is applied.
        m_mesh.TransformPart(track, &inverse);
    }
}

// Stops a playing instance and leaves the engine before giving up the effect. Only an effect
// without a resource entry deletes itself.
void KepEffect::Release()
{
    KepEffectManager::GetInstance()->StopFirstOf(this);
    if (KepEngine::GetInstance() != nullptr)
        KepEngine::GetInstance()->RemoveEffect(this);
    KepResourceManager* manager = KepResourceManager::GetInstance();
    if (m_entry != nullptr && manager != nullptr)
    {
        manager->ReleaseEntry(m_entry);
        // Returning at once keeps m_entry from being read after the entry has been released.
        return;
    }
    if (m_entry == nullptr)
        delete this;
}
