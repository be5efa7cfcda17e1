/*
 * Runs the timed conditions of a player, kept as entries in m_conditions with their age, amount
 * and effect handle. ApplySkillEffect settles conflicts and adds an entry through
 * ApplyConditionStart; UpdateConditions ages the entries, filters the input and marks the finished
 * ones; EndCondition undoes scale, speed and forced motion. An entry has left the list by the time
 * EndCondition sees it. Starts, ends and full clears are reported as 16, 17 and 18.
 */
#include "client/Tennis/players/CTennisPlayer.h"

#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchSound.h"
#include "client/Tennis/screenfx/CScreenEffectMgr.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/config/CClientContext.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"

#include <cstring>

namespace
{

// Stored as the plain number in m_kind. The drawing and casting code tests 1 and 8 as literals, so
// kChick and kPetrified can't be renumbered here alone.
enum ConditionKind
{
    kChick = 1,
    kShrunk = 2,
    kStunned = 3,
    kKnocked = 4,
    kShielded = 5,
    kFlashed = 6,
    kFlashedInStroke = 7,
    kPetrified = 8,
};

const char kChickModel[] = "Res/StageObj/Object02/Chick00.dat";
const char kStoneModel[] = "Res/StageObj/Extra/Moai.dat";
const int kGuardianTransform = 3;
const int kGuardianMinimum = 5;
const int kGuardianShield = 6;
const int kGuardianStone = 29;
const int kEffectStun = 20;
const int kEffectGuardText = 40;
const int kEffectShieldGuard = 41;
const int kSoundTransform = 130;
const int kSoundStun = 219;
const int kSoundShield = 230;
const int kSoundShrink = 231;
const int kSoundFlash = 251;
const int kSoundStruggle = 304;
const int kDefendEndMotion = 100;
// Item 99 is cause 100 on the wire: a condition's tick.
const int kConditionTickItem = 99;
const int kStrugglesToBreakFree = 20;

void PlaySound(int index)
{
    if (GetMatchSound() != nullptr)
        GetMatchSound()->PlayEffectSound(index, false);
}

bool InGuardianMode()
{
    const int mode = IMatch::GetGuardianMode();
    return mode == 1 || mode == 2;
}

// Lengths in seconds, measured against m_age. Stunned and knocked are settled in ConditionEnds
// before this is asked, and an unknown kind gets 0, so it ends at its first update.
float Duration(ConditionKind kind)
{
    const bool doubles = g_clientContext.IsDoublesMatch();
    switch (kind)
    {
    case kChick:
        return doubles ? 5.0f : 3.0f;
    case kShrunk:
        return doubles ? 6.0f : 4.0f;
    case kPetrified:
        return doubles ? 8.0f : 6.0f;
    case kShielded:
        return 3.0f;
    case kFlashed:
        return 1.0f;
    case kFlashedInStroke:
        return 0.5f;
    default:
        return 0.0f;
    }
}

}

bool CTennisPlayer::HasCondition(int32_t kind) const
{
    for (const PlayerCondition& condition : m_conditions)
    {
        if (condition.m_kind == kind)
            return true;
    }
    return false;
}

std::vector<int32_t> CTennisPlayer::GetConditionKinds() const
{
    std::vector<int32_t> kinds;
    for (const PlayerCondition& condition : m_conditions)
        kinds.push_back(condition.m_kind);
    return kinds;
}

void CTennisPlayer::SetTransformationModel(IKepObject* model)
{
    if (m_transformModel != nullptr && m_transformModel != model)
        m_transformModel->Release();
    m_transformModel = model;
}

// Removes the first entry of this kind and tells whether there was one. The entry is copied before
// the erase, because EndCondition takes a reference and the element is gone by then.
bool CTennisPlayer::RemoveCondition(int32_t kind)
{
    for (size_t index = 0; index < m_conditions.size(); ++index)
    {
        if (m_conditions[index].m_kind != kind)
            continue;
        PlayerCondition removed = m_conditions[index];
        m_conditions.erase(m_conditions.begin() + static_cast<std::ptrdiff_t>(index));
        EndCondition(removed);
        return true;
    }
    return false;
}

void CTennisPlayer::ClearConditions()
{
    std::vector<PlayerCondition> removed;
    removed.swap(m_conditions);
    for (PlayerCondition& condition : removed)
        EndCondition(condition);
    SetTransformationModel(nullptr);
    m_forcedMotion = -1;
    m_transformTilt = 0;
    Report(18, -1, nullptr);
}

void CTennisPlayer::ApplySkillEffect(int32_t kind, int32_t amount, int32_t source)
{
    if (kind == -1)
        return;
    m_hitPlanner.PollSwingMotion();
    // Applying a kind again restarts it: the old entry is ended first, even when the partner test
    // below then turns the new one down.
    RemoveCondition(kind);
    const bool transforming = kind == kChick || kind == kShrunk || kind == kPetrified;
    const bool guardianPartner = m_controlType == kPartner && (GetModel() == 3 || GetModel() == 4);
    if (transforming && guardianPartner)
    {
        PlayEffect(kEffectGuardText, 2.0f, true);
        PlayEffect(kEffectShieldGuard, 2.0f, true);
        return;
    }
    // Chick and shrunk replace each other, petrified replaces chick, and a shield lifts chick and
    // shrunk but leaves petrified running.
    if (kind == kChick)
        RemoveCondition(kShrunk);
    if (kind == kShrunk || kind == kPetrified)
        RemoveCondition(kChick);
    if (kind == kShielded)
    {
        RemoveCondition(kShrunk);
        RemoveCondition(kChick);
    }
    AddCondition(kind, amount, source);
}

void CTennisPlayer::AddCondition(int32_t kind, int32_t amount, int32_t source)
{
    PlayerCondition condition;
    condition.m_kind = kind;
    condition.m_amount = amount;
    condition.m_source = source;
    // The start runs on the local copy before it is stored, since it may change m_kind and fill in
    // m_endTime or m_effectId; the pushed copy must carry those.
    ApplyConditionStart(&condition);
    m_conditions.push_back(condition);
    Report(16, -1, &m_conditions.back());
}

// Scales are of the player's own (base) scale.
void CTennisPlayer::Transform(const char* meshFile, float scale)
{
    const IMatch* match = m_match;
    IKepEngine* engine = match != nullptr ? match->GetEngine() : nullptr;
    IKepObject* model = nullptr;
    if (engine == nullptr || !engine->CreateKepObject(meshFile, &model))
        model = nullptr;
    SetTransformationModel(model);
    m_modelScale = m_baseScale * scale;
}

void CTennisPlayer::ApplyConditionStart(PlayerCondition* condition)
{
    IMatch* match = m_match;
    const bool local = match != nullptr && match->GetLocalPlayer() == this;
    switch (condition->m_kind)
    {
    case kChick:
        PlayGuardianEffect(kGuardianTransform, 1.0f, true);
        PlaySound(kSoundTransform);
        Transform(kChickModel, 2.5f);
        m_transformTilt = 0;
        break;
    case kShrunk:
        PlayGuardianEffect(kGuardianMinimum, 1.0f, true);
        PlaySound(kSoundShrink);
        // Taken from the base scale, so repeated changes don't multiply up. The run speed is
        // halved from its current value instead, and EndCondition resets it from the base
        // abilities.
        m_modelScale = m_baseScale * 0.6f;
        m_runSpeed *= 0.5f;
        break;
    case kStunned:
    {
        PlayEffect(kEffectStun, 1.3f, true);
        PlaySound(kSoundStun);
        m_forcedMotion = kDefendEndMotion;
        PlayMotion("MT_Defend_End", 0.0f, 100, 0);
        // The stun lasts as long as its own defence motion: a length of 0.8 makes ConditionEnds
        // true once m_age reaches 0.8.
        float length = 0.0f;
        if (m_modelObject != nullptr && m_modelObject->GetAnimationLengthAt(kDefendEndMotion, &length) == 0)
            condition->m_endTime = length;
        break;
    }
    case kKnocked:
    {
        // A running cast ends with the swing (StartSwingAt's kind 1).
        D3DXVECTOR3 direction(m_direction.x, m_direction.y, -m_direction.z);
        const CTennisBall* ball = match != nullptr ? match->GetBall(0) : nullptr;
        if (ball != nullptr)
            ball->GetDirection(&direction);
        StartSwingAt(1, direction);
        break;
    }
    case kShielded:
        PlayGuardianEffect(kGuardianShield, 1.3f, true);
        PlaySound(kSoundShield);
        break;
    case kFlashed:
        if (HasPartResist(1))
            break;
        // During requested motions 2, 7 and 8 the entry is stored as kFlashedInStroke, which lasts
        // 0.5 instead of 1 second. A resistant player keeps the kFlashed entry but gets no screen
        // effect or sound.
        if (m_requestedMotion == 2 || m_requestedMotion == 7 || m_requestedMotion == 8)
        {
            condition->m_kind = kFlashedInStroke;
            if (local)
                CScreenEffectMgr::GetInstance().Play(1);
        }
        else if (local)
        {
            CScreenEffectMgr::GetInstance().Play(0);
            PlaySound(kSoundFlash);
        }
        break;
    case kPetrified:
    {
        m_runSpeed = 0.0f;
        PlayGuardianEffect(kGuardianTransform, 1.0f, true);
        PlaySound(kSoundTransform);
        Transform(kStoneModel, 1.3f);
        // The handle is written into the condition so that EndCondition can stop this effect
        // later.
        if (match != nullptr)
            match->PlayGuardianEffect(kGuardianStone, 1.0f, &m_position, &m_direction, nullptr, &condition->m_effectId);
        break;
    }
    default:
        break;
    }
}

// Counts a press when the direction is non-zero and differs from the last one seen. Holding left
// counts once, left-right-left counts three, and left, release, left counts two. A release is sent
// as 0, and left, being -1, goes out as 255.
void CTennisPlayer::CountStruggles(PlayerCondition* condition, MatchInputRecord* input)
{
    const int32_t direction = input->m_axisX < 0.0f ? -1 : (input->m_axisX > 0.0f ? 1 : 0);
    if (direction != 0 && direction != condition->m_lastDirection)
    {
        ++condition->m_presses;
        SendConditionRequest(static_cast<uint8_t>(direction));
        PlaySound(kSoundStruggle);
    }
    else if (direction == 0 && condition->m_lastDirection != 0)
    {
        SendConditionRequest(0);
    }
    condition->m_lastDirection = direction;
    m_transformTilt = direction;
    if (condition->m_presses >= kStrugglesToBreakFree)
    {
        PlayGuardianEffect(kGuardianTransform, 1.0f, true);
        PlaySound(kSoundTransform);
        // With m_done set here, UpdateConditions skips its own ending effect, so the
        // transformation effect and sound aren't played twice.
        condition->m_done = true;
        SendStruggleFree();
    }
}

bool CTennisPlayer::ConditionEnds(PlayerCondition* condition) const
{
    switch (condition->m_kind)
    {
    case kStunned:
        return condition->m_age >= condition->m_endTime;
    case kKnocked:
        return true;
    default:
        return condition->m_age >= Duration(static_cast<ConditionKind>(condition->m_kind));
    }
}

// Ages all entries first and erases the done ones in a second loop, so no erase shifts the entries
// while the first loop points into them. The input record is edited in place: code that reads it
// later sees only what the conditions let through.
void CTennisPlayer::UpdateConditions(float seconds, MatchInputRecord* input)
{
    IMatch* match = m_match;
    const bool local = match != nullptr && match->GetLocalPlayer() == this;
    for (size_t index = 0; index < m_conditions.size(); ++index)
    {
        PlayerCondition* condition = &m_conditions[index];
        condition->m_age += seconds;
        if (condition->m_amount != 0)
        {
            condition->m_tickTimer += seconds;
            // The timer returns to zero, so time past the second is dropped: steps of 0.4 tick at
            // 1.2, then at 2.4. The damage is sent only in guardian mode, by the client that
            // simulates this player.
            if (condition->m_tickTimer >= 1.0f)
            {
                condition->m_tickTimer = 0.0f;
                if (InGuardianMode() && match != nullptr && match->IsSimulatedLocally(this))
                    match->GetBattleSkills()->SendPlayerDamage(m_netId, condition->m_amount, condition->m_source,
                                                               kConditionTickItem, 0.0f, 1.0f);
            }
        }
        switch (condition->m_kind)
        {
        case kChick:
            m_transformTilt = 0;
            // Only the first three buttons are cleared. Button 3, which UpdateItemUse reads, is
            // left to a chick, while petrified clears the whole array.
            std::memset(input->m_shotPressed, 0, 3);
            break;
        case kStunned:
            std::memset(input, 0, sizeof(*input));
            break;
        case kPetrified:
            if (local)
                CountStruggles(condition, input);
            std::memset(input->m_shotPressed, 0, sizeof(input->m_shotPressed));
            m_inputDirection = m_velocity = D3DXVECTOR3(0, 0, 0);
            break;
        default:
            break;
        }
        if (condition->m_done || !ConditionEnds(condition))
            continue;
        condition->m_done = true;
        const int kind = condition->m_kind;
        if (kind == kChick || kind == kShrunk || kind == kPetrified)
        {
            PlayGuardianEffect(kGuardianTransform, 1.0f, true);
            PlaySound(kSoundTransform);
        }
    }
    for (size_t index = 0; index < m_conditions.size();)
    {
        if (!m_conditions[index].m_done)
        {
            ++index;
            continue;
        }
        PlayerCondition ended = m_conditions[index];
        m_conditions.erase(m_conditions.begin() + static_cast<std::ptrdiff_t>(index));
        EndCondition(ended);
    }
}

void CTennisPlayer::EndCondition(PlayerCondition& condition)
{
    const IMatch* match = m_match;
    IKepEngine* engine = match != nullptr ? match->GetEngine() : nullptr;
    if (engine != nullptr && condition.m_effectId != 0)
        engine->StopEffect(condition.m_effectId);
    condition.m_effectId = 0;
    // The transformation model isn't released here. IsTransformed also asks for the condition, so
    // a leftover model stops being drawn.
    if (condition.m_kind == kChick || condition.m_kind == kShrunk || condition.m_kind == kPetrified)
        m_modelScale = m_baseScale;
    if (condition.m_kind == kShrunk || condition.m_kind == kPetrified)
        m_runSpeed = m_baseAbilities.m_runSpeed;
    // The stun forced its defence motion; the player takes its own motions back when it ends.
    if (condition.m_kind == kStunned)
        m_forcedMotion = -1;
    Report(17, -1, &condition);
}

// Ends the petrified state early. EndCondition plays nothing, so the effect and sound are added
// here, and only when the player really was petrified.
void CTennisPlayer::OnConditionEffect()
{
    if (!RemoveCondition(kPetrified))
        return;
    PlayGuardianEffect(kGuardianTransform, 1.0f, true);
    PlaySound(kSoundTransform);
}
