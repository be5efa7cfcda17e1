/*
 * Runs the visible side of a player: the character model and its bones, the motion it plays and
 * the effects hung on it. SetModel picks the character and reloads the model, which UpdateModel
 * then advances by the frame time. Motion changes pass through m_requestedMotion, and
 * m_currentMotion follows only once the model has accepted the motion. A motion that does not loop
 * raises m_oneShot, and its end clears the dive and the shot streak. A null model or a bone index
 * of -1 switches off the work that depends on it.
 */
#include "client/Tennis/players/CTennisPlayer.h"

#include "client/Tennis/court/CShotStreak.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/AIManager.h"
#include "client/Tennis/tables/CHitSettings.h"
#include "client/actors/CPlayerResTable.h"
#include "client/config/CClientContext.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

namespace
{

// Minimum time between two dust puffs, used for the player's own timer and for the clock shared
// through the match.
const float kDustIntervalMs = 800.0f;

}

// The model is rebuilt only when needed, but hit settings, abilities, face and planner are set up
// again on each call. The result is the planner's alone; a face that fails to bind only clears
// m_faceBound.
bool CTennisPlayer::SetModel(int32_t model)
{
    // Compared before m_charType is overwritten, or a change of character would go unnoticed.
    const bool changed = model != m_charInfo.m_charType || m_modelObject == nullptr;
    m_charInfo.m_charType = model;
    if (changed)
        ReloadModel();
    const IMatch* match = m_match;
    const CHitSettings* hits = match != nullptr ? match->GetHitData(m_controlType, model) : nullptr;
    // A character without its own row borrows the row of character 0 for the same control type.
    if (hits == nullptr && match != nullptr)
        hits = match->GetHitData(m_controlType, 0);
    if (hits != nullptr)
    {
        m_modelScale = m_baseScale = hits->m_characterScale;
        m_serveTime = hits->m_serveTime;
        ApplyHitAbilities(hits);
        // Taken right after ApplyHitAbilities, so the base copy includes what the hit settings
        // applied.
        m_baseAbilities = GetAbilities();
    }
    // Motion names resolve in the set the model holds: the chat room's model has the town set.
    const bool townSet = GetMatchStageHost()->GetCurrentScene() == SceneKind::ChatRoom;
    m_faceBound = m_facialPlayer.Bind(townSet ? 1 : 0, m_controlType, model);
    return m_hitPlanner.InitForPlayer(this);
}

// Releases the object only when this player owns it, but forgets the pointer either way, so a
// second call does nothing.
void CTennisPlayer::ReleaseModel()
{
    if (m_modelObject != nullptr && m_ownsModel)
        m_modelObject->Release();
    m_modelObject = nullptr;
    m_ownsModel = false;
}

void CTennisPlayer::ReloadModel()
{
    ReleaseModel();
    // Reset before the lookups: characters outside 0 to 4 get no racket bone, and -1 makes both
    // charge methods return early.
    m_racketBone = m_shadowBone = -1;
    IMatch* match = m_match;
    if (match == nullptr)
        return;
    const bool townSet = GetMatchStageHost()->GetCurrentScene() == SceneKind::ChatRoom;
    m_modelObject = match->CreateCharacterModel(m_controlType, GetModel(), townSet);
    m_ownsModel = m_modelObject != nullptr;
    const int model = GetModel();
    if (model == 0 || model == 1 || model == 2 || model == 4)
        m_racketBone = FindBone("Bone31");
    else if (model == 3)
        m_racketBone = FindBone("Bone49");
    m_shadowBone = FindBone("Bip01");
    m_headBone = FindBone(m_controlType == kPartner && model == 2 ? "tebb_Head" : "Bip01_Head");
    // The attachments hang on the old model's bones; the costume hangs them again.
    for (int slot = 0; slot < 5; ++slot)
        RemovePartModel(slot);
}

// The object is borrowed: ReleaseModel has cleared m_ownsModel, so a later release drops the
// pointer without releasing the object.
void CTennisPlayer::SetModelObject(IKepObject* model)
{
    ReleaseModel();
    m_modelObject = model;
}

// The engine call returns 0 on success. A missing model and an unknown bone name both come back as
// -1.
int CTennisPlayer::FindBone(const char* name) const
{
    int bone = -1;
    if (m_modelObject == nullptr || m_modelObject->FindBone(&bone, name) != 0)
        return -1;
    return bone;
}

void CTennisPlayer::SetAlpha(float opacity)
{
    m_alpha = opacity;
    if (m_modelObject != nullptr)
        m_modelObject->SetAlpha(opacity);
}

// The position runs up to 1.0 at the end of a motion. Without a model it stays 1.0, so callers see
// a finished motion.
float CTennisPlayer::GetMotionPosition() const
{
    float position = 1.0f;
    if (m_modelObject != nullptr)
        m_modelObject->GetAnimationPosition(&position);
    return position;
}

// A looping motion never counts as ended, whatever its position.
bool CTennisPlayer::IsMotionEnded() const
{
    if (m_modelObject == nullptr)
        return true;
    bool looped = false;
    m_modelObject->IsAnimationLooped(&looped);
    return !looped && GetMotionPosition() >= 1.0f;
}

void CTennisPlayer::PlayMotionDirect(int motion, float start, int blendMs, int voiceFlag)
{
    // The voice comes before the casting check, so it is heard even when casting blocks the motion
    // itself.
    PlayMotionVoice(motion, voiceFlag != 0);
    if (m_casting)
        return;
    // Recorded before the start is tried. If the model refuses the motion, m_currentMotion keeps
    // its old value and UpdateModel tries the request again.
    m_requestedMotion = motion;
    if (!StartModelMotion(m_modelObject, motion, start, static_cast<unsigned>(blendMs)))
        return;
    m_currentMotion = motion;
    PlayTransformationMotion(motion, start, static_cast<unsigned>(blendMs));
    bool looped = true;
    m_modelObject->IsAnimationLoopedAt(motion, &looped);
    m_oneShot = !looped;
}

void CTennisPlayer::BuildWorldMatrix(D3DXMATRIX* world) const
{
    // During a dive the body points along the dive, not along the direction the player faces.
    const D3DXVECTOR3 facing = m_diving ? m_diveDirection : m_direction;
    KepMatrixRotByVector1(world, &facing);
    world->_41 = m_position.x;
    world->_42 = m_position.y;
    world->_43 = m_position.z;
}

void CTennisPlayer::UpdateModel(float elapsedMs)
{
    if (m_modelObject == nullptr)
        return;
    // Counts calls made with a model, not milliseconds.
    ++m_voiceClock;
    // Takes the player's rotation but a fixed height of 0.3, so effects tied to this matrix stay
    // near the ground when the player leaves it.
    m_groundMarkerMatrix = m_world;
    m_groundMarkerMatrix._41 = m_position.x;
    m_groundMarkerMatrix._42 = 0.3f;
    m_groundMarkerMatrix._43 = m_position.z;

    // A forced motion replaces the request on each frame until it is set back to -1.
    if (m_forcedMotion != -1)
        m_requestedMotion = m_forcedMotion;
    // A motion the model does not hold is neither started nor taken as current.
    if (m_requestedMotion != m_currentMotion &&
        StartModelMotion(m_modelObject, m_requestedMotion, m_motionStart, static_cast<unsigned>(m_motionBlend)))
    {
        m_currentMotion = m_requestedMotion;
        PlayTransformationMotion(m_currentMotion, m_motionStart, static_cast<unsigned>(m_motionBlend));
    }
    UpdateStatsReport(elapsedMs);

    // The model and the face player take seconds, while this method and the shot streak work in
    // milliseconds.
    const float seconds = elapsedMs / 1000.0f;
    m_modelObject->SetAnimationSpeed(m_animationSpeed);
    m_modelObject->Update(seconds);
    // Read after the model's Update so the hands match this frame's pose. Only the translation is
    // copied; the rotation part of the hand matrices is left as it was.
    for (int hand = 0; hand < 2; ++hand)
    {
        D3DXMATRIX bone;
        if (m_fingerBones[hand] < 0 || m_modelObject->GetBoneMatrix(&bone, m_fingerBones[hand]) != 0)
            continue;
        m_handMatrices[hand]._41 = bone._41;
        m_handMatrices[hand]._42 = bone._42;
        m_handMatrices[hand]._43 = bone._43;
    }

    if (m_oneShot)
    {
        bool looped = false;
        m_modelObject->IsAnimationLooped(&looped);
        // A looping motion here means that another motion has replaced the one-shot, which ends it
        // just as reaching position 1.0 does.
        if (looped || GetMotionPosition() >= 1.0f)
        {
            m_oneShot = false;
            SetDiving(false);
            StopShotStreak();
        }
    }
    else if (m_requestedMotion != 99 && m_requestedMotion != 100)
    {
        // With no one-shot running, the streak survives only while motion 99 or 100 is requested.
        StopShotStreak();
    }

    if (m_faceBound)
    {
        int skin = -1;
        m_facialPlayer.Update(seconds, &skin);
        const int facePart = m_controlType == kPartner ? 0 : 1;
        int variant = 0;
        int currentSkin = 0;
        // Only the skin changes: the part's variant is read back first and passed on unchanged. A
        // skin of -1 means the face player has nothing to set.
        if (skin >= 0 && m_modelObject->GetPartSelection(facePart, &variant, &currentSkin) == 0)
            m_modelObject->SetPartVariant(facePart, variant, skin);
    }
    if (m_shotStreak != nullptr)
        m_shotStreak->Update(elapsedMs, &m_position);
    if (IsTransformed())
    {
        // Given the same speed and time step as the character model, so the two stay in step.
        m_transformModel->SetAnimationSpeed(m_animationSpeed);
        m_transformModel->Update(seconds);
    }
}

void CTennisPlayer::PlayTransformationMotion(int motion, float start, unsigned blendMs)
{
    if (IsTransformed())
        m_transformModel->PlayAnimation(motion, start, blendMs);
}

// m_chargeEffectShown works as a latch: one report when a charging swing begins and one when the
// swing ends, however many frames lie between.
void CTennisPlayer::UpdateChargeEffect(float)
{
    if (m_racketBone < 0 || m_modelObject == nullptr)
        return;
    D3DXMATRIX bone;
    if (m_modelObject->GetBoneMatrix(&bone, m_racketBone) == 0)
    {
        // The rotation comes from the player's direction and only the position from the bone, so
        // the effect does not turn with the racket.
        KepMatrixRotByVector1(&m_racketBoneMatrix, &m_direction);
        m_racketBoneMatrix._41 = bone._41;
        m_racketBoneMatrix._42 = bone._42;
        m_racketBoneMatrix._43 = bone._43;
    }
    if (!IsSwinging())
    {
        m_chargeLevel = 0;
        if (!m_chargeEffectShown)
            return;
        m_chargeEffectShown = false;
        const int32_t shown = 0;
        Report(19, kReportAsEveryPlayer, &shown);
        return;
    }
    // Only a swing without a racket special charges; its charge time is the time it waits for the
    // ball, counted in charge steps.
    if (m_chargeEffectShown || m_hitPlanner.GetSpecialKind() != 0)
        return;
    m_chargeEffectShown = true;
    const int32_t shown = 1;
    Report(19, kReportAsEveryPlayer, &shown);
    const float chargeTime = m_hitPlanner.IsScheduled() ? m_hitPlanner.GetTimeToImpact() : 0.0f;
    // The quotient is cut to a whole number and held to 0 to 2: a wait of 1000 with a step of 400
    // gives 2.5 and so level 2, a wait of 300 gives 0. Levels 1 and 2 play effects 15 and 16.
    const int steps = m_chargeStepTime > 0.0f ? static_cast<int>(chargeTime / m_chargeStepTime) : 0;
    m_chargeLevel = steps > 2 ? 2 : (steps < 0 ? 0 : steps);
    IMatch* match = m_match;
    if (m_chargeLevel == 0 || match == nullptr)
        return;
    const CTennisPlayer* local = match->GetLocalPlayer();
    const D3DXVECTOR3 facing = local != nullptr ? local->GetDirection() : D3DXVECTOR3(0, 0, 1);
    match->PlayEffect(14 + m_chargeLevel, 1.0f, &m_position, &facing, &m_racketBoneMatrix);
}

// Sets the level directly, without the latch or the report. It draws at m_racketBoneMatrix, which
// UpdateChargeEffect fills.
void CTennisPlayer::SetChargeLevel(int32_t level)
{
    if (m_racketBone < 0)
        return;
    m_chargeLevel = level > 2 ? 2 : level;
    IMatch* match = m_match;
    if (m_chargeLevel > 0 && match != nullptr)
        match->PlayEffect(14 + m_chargeLevel, 1.0f, &m_position, &m_direction, &m_racketBoneMatrix);
}

// The local player puffs when a footstep is pending and its own timer has run out. The others go
// by their running animation and share one clock, so their puffs are spaced across the group.
void CTennisPlayer::UpdateFootstepEffects(float elapsedMs)
{
    const int gameType = IMatch::GetGameType();
    if (gameType == 1 || gameType == 2)
        return;
    IMatch* match = m_match;
    if (match == nullptr)
        return;
    m_dustTime += elapsedMs;
    if (m_dustTime >= kDustIntervalMs)
    {
        m_dustReady = true;
        m_dustTime = 0.0f;
    }
    const int dust = g_clientContext.GetCourt() == 4 ? 34 : 14;
    if (match->GetLocalPlayer() == this)
    {
        // A footstep that falls within the interval is dropped, not kept for later.
        if (!m_dustReady)
            m_footstepPending = false;
        if (!(m_dustReady && m_footstepPending))
            return;
        m_dustReady = m_footstepPending = false;
        D3DXVECTOR3 heading(0, 0, 0);
        D3DXVec3Normalize(&heading, &m_velocity);
        // Five units ahead along the direction of movement, which may differ from the facing.
        const D3DXVECTOR3 at = m_position + heading * 5.0f;
        match->PlayEffect(dust, 1.0f, &at, &m_direction, nullptr);
        return;
    }
    float* sharedDustTime = match->GetSharedDustClock();
    *sharedDustTime += elapsedMs;
    if (*sharedDustTime < kDustIntervalMs)
        return;
    const int animation = GetModelMotion(m_modelObject);
    // When this fails the shared clock keeps its value, so the next player to pass the test puffs
    // at once.
    if (animation >= 9 && animation <= 16 && m_dustReady)
    {
        m_dustReady = false;
        *sharedDustTime = 0.0f;
        match->PlayEffect(dust, 1.0f, &m_position, &m_direction, nullptr);
    }
}

// The handle goes to m_markerEffect, apart from the list in m_effectHandles.
void CTennisPlayer::PlayMarkerEffect()
{
    IMatch* match = m_match;
    if (match != nullptr)
        match->PlayEffectAt(19, 1.0f, &m_position, &m_direction, &m_groundMarkerMatrix, &m_markerEffect);
}

// An attached effect gets m_groundMarkerMatrix, which UpdateModel refreshes. Handle 0 means there
// is nothing to track and is not stored.
void CTennisPlayer::PlayGuardianEffect(int index, float scale, bool attached)
{
    IMatch* match = m_match;
    int handle = 0;
    const D3DXMATRIX* follow = attached ? &m_groundMarkerMatrix : nullptr;
    if (match != nullptr && match->PlayGuardianEffect(index, scale, &m_position, &m_direction, follow, &handle) &&
        handle != 0)
        m_effectHandles.push_back(handle);
}

// Works like PlayGuardianEffect, but through the match's general effect call.
void CTennisPlayer::PlayEffect(int index, float scale, bool attached)
{
    IMatch* match = m_match;
    int handle = 0;
    const D3DXMATRIX* follow = attached ? &m_groundMarkerMatrix : nullptr;
    if (match != nullptr && match->PlayEffectAt(index, scale, &m_position, &m_direction, follow, &handle) &&
        handle != 0)
        m_effectHandles.push_back(handle);
}

void CTennisPlayer::StartShotStreak(const D3DXVECTOR3& direction)
{
    if (m_shotStreak != nullptr)
        m_shotStreak->Start(&m_position, &direction, 4.0f);
}

// UpdateModel calls this frame after frame while no streak motion is requested, so stopping must
// stay cheap and repeatable.
void CTennisPlayer::StopShotStreak()
{
    if (m_shotStreak != nullptr)
        m_shotStreak->Stop();
}
