/*
 * Keeps a court player's record and takes it through its life: built with Setup, made ready for a
 * match by Init, returned to the room by ResetToRoom. Init loads the hit data for the control type
 * and model, sets up the special gauge, recomputes the abilities, refills the hit points and
 * creates the AI last, because the special-shot flag depends on it. The setters for id, team,
 * side, position, direction and death also pass the new value on through Report, so writing those
 * fields directly leaves the AI side uninformed. The match pointer is only borrowed, and code that
 * needs the match or its engine checks for null first.
 */
#include "client/Tennis/players/CTennisPlayer.h"

#include "client/Tennis/ai/CreatePlayerAI.h"
#include "client/Tennis/ai/TennisAIBase.h"
#include "client/Tennis/court/CShotStreak.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/Tennis/tables/AIManager.h"
#include "client/Tennis/tables/CHitSettings.h"
#include "client/actors/CAttachedItemModel.h"
#include "engine/include/IKepCollide.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepText.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace
{

// The hit data's coefficients, in the order of kHitAbilityKeys.
enum Coefficient
{
    // Indices into m_coefficients, which ApplyHitAbilities fills by position; renumbering one
    // makes RecalcStats read another coefficient without any error.
    kMaxChant = 10,
    kMinChant = 11,
    kMaxEvasion = 12,
    kMinEvasion = 13,
    kConstPower = 16,
    kConstSpeed = 17,
    kConstSpin = 18,
    kConstChant = 21,
    kConstEvasion = 22,
    kConstChargeSpeed = 23,
};

float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

// The level tables for hit points outside the online game types: table A rises by 7 and stops
// at 542 (kept: not 543), table B by 9.
int32_t LevelHitPoints(int level, bool tableA)
{
    // A level outside 1 to 50 gets the level 1 value, 200.
    if (level < 1 || level > 50)
        return 200;
    // Level 10 gives 200 + 9 * 9 = 281 here and 200 + 7 * 9 = 263 in table A.
    if (!tableA)
        return 200 + 9 * (level - 1);
    if (level == 50)
        return 542;
    return 200 + 7 * (level - 1);
}

}

CTennisPlayer::CTennisPlayer() : CTennisPlayer(nullptr)
{
}

CTennisPlayer::CTennisPlayer(IMatch* match) : m_match(match)
{
    // The matrix members have no initialiser in the class, so they hold garbage until they are set
    // here.
    D3DXMatrixIdentity(&m_world);
    D3DXMatrixIdentity(&m_racketBoneMatrix);
    D3DXMatrixIdentity(&m_groundMarkerMatrix);
    D3DXMatrixIdentity(&m_handMatrices[0]);
    D3DXMatrixIdentity(&m_handMatrices[1]);
    m_partsStats.Reset();
    ResetChase();
}

// The effects go first, while the match's engine can still be asked to stop them. Resetting the
// planner takes a queued moment of impact off the delayed-call queue, which would otherwise call
// into a destroyed planner.
CTennisPlayer::~CTennisPlayer()
{
    ClearEffectHandles();
    SetTransformationModel(nullptr);
    ReleaseModel();
    if (m_collisionBody != nullptr)
        m_collisionBody->Release();
    m_hitPlanner.Reset();
}

// Routes one value to the AI manager. An ordinary player sends type under its net id; the guardian
// sends hubType as a hub report instead, or nothing when it is -1. SetTeam, for example, sends
// player report 11 for an ordinary player and hub report 5 for the guardian. Passing
// kReportAsEveryPlayer puts the guardian on the first path too.
void CTennisPlayer::Report(int type, int hubType, const void* data) const
{
    if (!IsGuardian() || hubType == kReportAsEveryPlayer)
        AIManager::GetInstance()->SendPlayerReport(m_netId, type, data);
    else if (hubType >= 0)
        AIManager::GetInstance()->SendReport(hubType, data);
}

void CTennisPlayer::SetId(int32_t id)
{
    // Sent under the old id with the new one as its data, so it has to come before SetNetId. A
    // player whose id is still negative has nothing to rename.
    if (m_netId >= 0 && !IsGuardian())
        AIManager::GetInstance()->SendPlayerReport(m_netId, 10, &id);
    SetNetId(id);
}

// IsGuardian reads the stored control type and model, not these arguments, so SetControlType and
// SetModel must have run before. The guardian gets no collision body.
bool CTennisPlayer::Setup(int32_t controlType, int32_t model)
{
    CreateShotStreak();
    if (!IsGuardian())
        CreateCollisionBody(controlType, model);
    m_gaugeSprite.SetVisible(false);
    return true;
}

void CTennisPlayer::CreateShotStreak()
{
    m_shotStreak.reset(new CShotStreak());
    const IMatch* match = m_match;
    if (match != nullptr)
        m_shotStreak->SetEngine(match->GetEngine());
    m_shotStreak->Reset();
}

void CTennisPlayer::CreateCollisionBody(int32_t controlType, int32_t model)
{
    // The old body is released and the pointer cleared before anything can return early, so a
    // player without an engine ends up with no body rather than a dangling one.
    if (m_collisionBody != nullptr)
        m_collisionBody->Release();
    m_collisionBody = nullptr;
    D3DXVECTOR3 lower(-10, 0, -10);
    D3DXVECTOR3 upper(10, 20, 10);
    m_collisionSize = D3DXVECTOR3(5, 10, 5);
    // Control types 0 to 2 with model 0 or 1, and partners of models 0 to 4, take the small box.
    // Models 2 to 5 of the first group take the taller one, and any other pair keeps the 20-unit
    // default.
    const bool small = (controlType >= 0 && controlType <= 2 && (model == 0 || model == 1)) ||
                       (controlType == kPartner && model >= 0 && model <= 4);
    if (small)
    {
        lower = D3DXVECTOR3(-5.151f, 0, -2.845f);
        upper = D3DXVECTOR3(5.151f, 19.07f, 2.845f);
    }
    else if (controlType >= 0 && controlType <= 2 && model >= 2 && model <= 5)
    {
        lower = D3DXVECTOR3(-5.406f, 0, -3.309f);
        upper = D3DXVECTOR3(5.406f, 21.019f, 3.309f);
    }
    // These two partner models keep the small box from above and only get a wider collision size.
    if (controlType == kPartner && (model == 3 || model == 4))
        m_collisionSize = D3DXVECTOR3(10, 10, 10);
    const IMatch* match = m_match;
    IKepEngine* engine = match != nullptr ? match->GetEngine() : nullptr;
    if (engine == nullptr)
        return;
    engine->CreateKepCollide(&m_collisionSize, &m_position, &m_collisionBody);
    if (m_collisionBody == nullptr)
        return;
    // The position is at the feet, so the centre is raised by the size's y: standing at y 0 with a
    // size of 10 puts it at y 10.
    const D3DXVECTOR3 centre(m_position.x, m_position.y + m_collisionSize.y, m_position.z);
    m_collisionBody->SetBox(&centre, &upper, &lower);
    m_collisionBody->SetFixedOrientation(true);
}

// Null without a match, and whatever the match answers otherwise; callers have to check it.
const CHitSettings* CTennisPlayer::GetHitData() const
{
    const IMatch* match = m_match;
    return match != nullptr ? match->GetHitData(m_controlType, GetModel()) : nullptr;
}

void CTennisPlayer::Init()
{
    IMatch* match = m_match;
    if (match != nullptr)
        match->SetItemBlocked(false);
    m_hitRadius = 4.5f;
    m_fingerBones[0] = m_fingerBones[1] = -1;
    D3DXMatrixIdentity(&m_handMatrices[0]);
    D3DXMatrixIdentity(&m_handMatrices[1]);
    m_hitPlanner.ResetCounters();
    m_servePhase = 0;
    ClearEventQueues();

    m_specialGauge.Init();
    const CHitSettings* hits = GetHitData();
    // The tutorial fills the gauge from the hit data's maximum, whereas elsewhere it is built from
    // the socket and gauge step of the parts. Values given to SetGaugeSlots therefore take effect
    // here, not when they are set.
    if (GetMatchStageHost()->GetCurrentScene() == SceneKind::Tutorial)
        m_specialGauge.SetFullMode(hits != nullptr ? hits->m_specialMaxGauge : 0);
    else
        m_specialGauge.Setup(m_partsStats.m_socket, m_partsStats.m_gauge);
    RecalcStats();
    ClearItemState();

    // Model 4 looks up a finger bone on both hands, model 3 on the right hand only; the others
    // keep -1.
    if (GetModel() == 4)
        m_fingerBones[0] = FindBone("Bip01_L_Finger2");
    if (GetModel() == 3 || GetModel() == 4)
        m_fingerBones[1] = FindBone("Bip01_R_Finger2");

    SetDiving(false);
    m_diveDirection = D3DXVECTOR3(0, 0, 1);
    m_oneShot = false;
    m_requestedMotion = m_currentMotion = -1;
    m_lastVoicedMotion = -1;
    m_racketShown = m_shown = true;
    m_racketBonusCounter = 0;
    ClearConditions();

    m_hitPoints = m_maxHitPoints = GetMaxHitPoints();
    m_dead = false;
    m_gaugeSprite.SetVisible(false);
    m_gaugeSprite.SetFilling(true);
    const int guardianMode = IMatch::GetGuardianMode();
    if (guardianMode == 1 || guardianMode == 2)
        SetupItemGauge();
    BuildSkillRecords();
    // The first stats report goes out on the first frame of play.
    m_statsReportTime = 10.0f;
    m_walkMarkerEffect = 0;
    m_repeatCount = 0;

    CreateAI();
    const bool aiDrives = m_ai != nullptr && m_ai->IsEnabled();
    // Remote and computer players always start with the flag set and the local player with it
    // clear. A partner has it only when no enabled AI drives it, so CreateAI has to run first.
    m_specialShotFlag =
        m_controlType == kRemote || m_controlType == kComputer || (m_controlType == kPartner && !aiDrives);
}

void CTennisPlayer::CreateAI()
{
    m_ai.reset(CreatePlayerAI(this));
}

void CTennisPlayer::SetAI(std::unique_ptr<TennisAIBase> ai)
{
    m_ai = std::move(ai);
}

// Undoes the match state but keeps the player, its model and its AI object; the AI is only
// disabled, and the next Init replaces it.
void CTennisPlayer::ResetToRoom()
{
    ClearEffectHandles();
    Report(21, -1, nullptr);
    m_gaugeSprite.SetVisible(false);
    ClearItemState();
    ClearEventQueues();
    m_modelScale = m_baseScale;
    m_racketShown = m_shown = true;
    m_racketBonusCounter = 0;
    ClearConditions();
    StopShotStreak();
    // Written directly, because SetHitPoints would cut the value to the maximum left over from the
    // match.
    m_hitPoints = 200;
    m_dead = false;
    Report(24, -1, &m_dead);
    m_skillRecords.clear();
    // Set directly: the room is no serve.
    m_playState = 1;
    m_hitPlanner.PollSwingMotion();
    if (m_ai != nullptr)
        m_ai->SetEnabled(false);
}

void CTennisPlayer::ClearEventQueues()
{
    m_sendEvents.clear();
    m_otherEvents.clear();
}

// The handles are forgotten even when there is no engine to stop them, so a second call finds
// nothing left to stop.
void CTennisPlayer::ClearEffectHandles()
{
    const IMatch* match = m_match;
    IKepEngine* engine = match != nullptr ? match->GetEngine() : nullptr;
    if (engine != nullptr)
    {
        for (int handle : m_effectHandles)
            engine->StopEffect(handle);
        if (m_markerEffect != 0)
            engine->StopEffect(m_markerEffect);
    }
    m_effectHandles.clear();
    m_markerEffect = 0;
}

void CTennisPlayer::ForgetPlayer(int32_t id)
{
    if (m_ai != nullptr)
        m_ai->ForgetPlayer(id);
}

void CTennisPlayer::SetTeam(int32_t team)
{
    m_team = team;
    // Team 2 is the observers' team, so IsObserver follows every team change.
    m_charInfo.m_observer = team == 2 ? 1 : 0;
    Report(11, 5, &m_team);
}

void CTennisPlayer::SetCourtSide(int32_t side)
{
    m_courtSide = side;
    Report(12, 6, &m_courtSide);
}

void CTennisPlayer::SetCourtPosition(int32_t kind)
{
    SetCourtSide(kind >= 0 && kind <= 3 ? 1 : 0);
}

// Places the player at once instead of moving it: the chase point, velocities and collision body
// are brought along so that no leftover movement pulls it away from the new spot.
void CTennisPlayer::SetPosition(const D3DXVECTOR3& position)
{
    m_position = position;
    m_chasePoint = position;
    m_velocity = m_displacement = D3DXVECTOR3(0, 0, 0);
    ResetChase();
    if (m_collisionBody != nullptr)
        m_collisionBody->SetPosition(&m_position);
    Report(13, 7, &m_position);
}

void CTennisPlayer::SetDirection(const D3DXVECTOR3& direction)
{
    m_direction = direction;
    Report(14, 8, &m_direction);
}

// Only the guardian reports this, and only on a real change, so repeated calls send nothing.
void CTennisPlayer::SetShown(bool shown)
{
    const bool changed = shown != m_shown;
    m_shown = shown;
    if (changed && IsGuardian())
        AIManager::GetInstance()->SendReport(4, &m_shown);
}

// Serves both death and revival. Either way conditions, casting and the swing are ended; dying
// also stops the effects, while revival plays one for the local player only.
void CTennisPlayer::SetDead(bool dead)
{
    m_dead = dead;
    m_inputLocked = dead;
    IMatch* match = m_match;
    if (dead)
        ClearEffectHandles();
    else if (match != nullptr && match->GetLocalPlayer() == this)
        PlayEffect(17, 1.3f, true);
    ClearConditions();
    CancelCasting();
    m_hitPlanner.PollSwingMotion();
    // Setting the same position again is not idle: it clears velocity, displacement and the chase,
    // so the player stops where it is.
    SetPosition(m_position);
    Report(24, -1, &m_dead);
}

void CTennisPlayer::SetHitPoints(int32_t hitPoints)
{
    m_hitPoints = hitPoints < 0 ? 0 : (hitPoints > m_maxHitPoints ? m_maxHitPoints : hitPoints);
}

// Not a plain getter: outside game types 0 to 2, a record without its own flag has both its
// current and maximum hit points overwritten from the level table. GetHitPointLimit reads the
// maximum without this effect.
int32_t CTennisPlayer::GetMaxHitPoints()
{
    const bool partner = m_controlType == kPartner;
    const int32_t value = partner ? m_petInfo.m_hp : m_charInfo.m_hp + m_partsStats.m_addHP;
    const bool own = partner ? m_petInfo.m_alive != 0 : m_charInfo.m_own != 0;
    const int gameType = IMatch::GetGameType();
    if (gameType >= 0 && gameType <= 2)
        return value;
    if (!own)
        m_hitPoints = m_maxHitPoints = LevelHitPoints(m_charInfo.m_level, m_charInfo.m_quickSlotFlag != 0);
    return value;
}

int32_t CTennisPlayer::GetLevel() const
{
    return m_controlType == kPartner ? m_petInfo.m_level : m_charInfo.m_level;
}

const wchar_t* CTennisPlayer::SetName(const wchar_t* name)
{
    if (name == nullptr)
        name = L"";
    wchar_t* target = m_controlType == kPartner ? m_petInfo.m_name : m_charInfo.m_name;
    // Guardian names reach 255 characters: the record keeps 12 and the terminator.
    KepCopyTextW(target, CCharInfo::NameUnits, name);
    // Steps over the whole source text and its terminator even when the copy was cut, so a
    // 20-character name advances by 21 and a caller reading packed strings stays aligned.
    return name + std::wcslen(name) + 1;
}

void CTennisPlayer::ApplyCharInfo(const CCharInfo& info)
{
    SetModel(info.m_charType);
    AssembleCostume(info.m_partItems);
}

// The model and costume are applied before the record is copied, because GetModel reads the type
// from m_charInfo and SetModel reloads only on a change; copying first could hide that change.
void CTennisPlayer::SetCharInfo(const CCharInfo& info)
{
    ApplyCharInfo(info);
    m_charInfo.CopyFrom(info);
}

void CTennisPlayer::SetBattleItem(int32_t itemId, float value)
{
    m_battleItemList = itemId;
    m_battleItemValue = value;
    Report(26, -1, nullptr);
}

void CTennisPlayer::SetRacketStats(int32_t attack, int32_t defence)
{
    m_racketAttack = attack;
    m_racketDefence = defence;
}

bool CTennisPlayer::HasRacketItem() const
{
    // A racket model whose parts item is 0 counts as no item, and the specials then come from
    // SetRacketStats.
    return m_partModels[0] != nullptr && m_partModels[0]->GetPartsItem() != 0;
}

bool CTennisPlayer::IsOnTutorialCourt()
{
    return IMatch::GetGameType() == 5 && GetMatchStageHost()->GetCurrentScene() == SceneKind::Tutorial;
}

int32_t CTennisPlayer::GetRacketStatA() const
{
    const int32_t attack = HasRacketItem() ? m_partModels[0]->GetAttackSpecial() : m_racketAttack;
    // The tutorial lends every racket without a special its first ones, a plain racket item too.
    return attack == 0 && IsOnTutorialCourt() ? 1 : attack;
}

int32_t CTennisPlayer::GetRacketStatB() const
{
    const int32_t defence = HasRacketItem() ? m_partModels[0]->GetDefenceSpecial() : m_racketDefence;
    return defence == 0 && IsOnTutorialCourt() ? 2 : defence;
}

void CTennisPlayer::SetGaugeSlots(int32_t slots, int32_t step)
{
    m_partsStats.m_socket = slots;
    m_partsStats.m_gauge = step;
}

// Packs the first four bytes of the parts' stats into one integer in memory order; memcpy does
// this without an aliasing or alignment problem.
uint32_t CTennisPlayer::GetStatBonus() const
{
    uint32_t bonus = 0;
    std::memcpy(&bonus, m_partsStats.m_stats, sizeof(bonus));
    return bonus;
}

bool CTennisPlayer::HasPartResist(int32_t value) const
{
    if (m_controlType == kPartner)
        return false;
    for (int32_t resist : m_partResist)
    {
        if (resist == value)
            return true;
    }
    return false;
}

// The sum is capped at 100, so 70 from the character and 45 from parts give 100. There is no lower
// limit, and an unknown index gives 0.
int CTennisPlayer::GetStat(int stat) const
{
    if (stat < 0 || stat >= CCharInfo::StatCount)
        return 0;
    const int value = m_controlType == kPartner ? m_petInfo.GetBaseStat(stat) + m_petInfo.m_stats[stat]
                                                : m_charInfo.m_stats[stat] + m_partsStats.m_stats[stat];
    return value >= 100 ? 100 : value;
}

// Reads the character record even for a partner and leaves out the parts.
int CTennisPlayer::GetBaseStatCapped(int stat) const
{
    if (stat < 0 || stat >= CCharInfo::StatCount)
        return 0;
    const int value = m_charInfo.m_stats[stat];
    return value >= 100 ? 100 : value;
}

// Overwrites the abilities with the model's raw values, before stats and parts count; hits must
// not be null.
void CTennisPlayer::ApplyHitAbilities(const CHitSettings* hits)
{
    m_runSpeed = hits->m_maxRunSpeed;
    m_accelerationTime = hits->m_accTime;
    m_chargeStepTime = hits->m_chargeStepTime;
    m_hitPower = hits->m_hitPower;
    m_spin = 0.0f;
    m_brakeLow = 25.0f;
    m_brakeHigh = 35.0f;
    m_guardCount = hits->m_guardCount;
    m_chantValue = hits->m_chantTime;
    m_evasion = hits->m_evasion;
    // kHitAbilityCount must not exceed the 24 entries of m_coefficients.
    for (int i = 0; i < kHitAbilityCount; ++i)
        m_coefficients[i] = hits->m_abilities[i];
}

// Rebuilds every ability from zero, so calling it again never adds a bonus twice. The order is hit
// data, parts, stats, the partner's speed factor, limits, and finally the snapshot. Without hit
// data the sums start at zero and the limits below still give usable values.
void CTennisPlayer::RecalcStats()
{
    m_runSpeed = m_accelerationTime = m_chargeStepTime = m_hitPower = m_spin = 0.0f;
    m_brakeLow = m_brakeHigh = m_chantValue = m_evasion = m_chargeSpeed = 0.0f;
    m_guardCount = 0;
    for (float& modifier : m_shotModifiers)
        modifier = 0.0f;
    const CHitSettings* hits = GetHitData();
    if (hits != nullptr)
    {
        ApplyHitAbilities(hits);
        // The order fixes the meaning of m_shotModifiers and of GetShotModifiers' output: index 4
        // is the move speed, which is added to the run speed below.
        const int32_t items[6] = { m_partsStats.m_smashSpeed,      m_partsStats.m_serveSpeed, m_partsStats.m_lobSpeed,
                                   m_partsStats.m_chargeshotSpeed, m_partsStats.m_moveSpeed,  m_partsStats.m_ballSpin };
        for (int i = 0; i < 6; ++i)
            m_shotModifiers[i] = static_cast<float>(items[i]) * hits->m_addItemRate;
    }
    m_runSpeed += m_shotModifiers[4];
    const float strength = static_cast<float>(GetStat(0));
    const float stamina = static_cast<float>(GetStat(1));
    const float dexterity = static_cast<float>(GetStat(2));
    const float will = static_cast<float>(GetStat(3));
    // The maximum coefficient is scaled by the stat as a percentage and the minimum added whole:
    // with 30, 5 and a dexterity of 50 this adds 15 + 5 = 20.
    m_chantValue += m_coefficients[kMaxChant] * dexterity / 100.0f + m_coefficients[kMinChant];
    // Here the constant multiplies the whole sum instead of adding to it: a base of 2,
    // coefficients 20 and 3, stamina 50 and a constant of 1.5 give (2 + 10 + 3) * 1.5 = 22.5.
    m_evasion = (m_evasion + m_coefficients[kMaxEvasion] * stamina / 100.0f + m_coefficients[kMinEvasion]) *
                m_coefficients[kConstEvasion];
    m_hitPower += strength * m_coefficients[kConstPower];
    m_runSpeed += dexterity * m_coefficients[kConstSpeed];
    m_spin += will * m_coefficients[kConstSpin];
    m_chargeSpeed += stamina * m_coefficients[kConstChargeSpeed];
    // Applied after all the speed bonuses, so the factor scales them too, but before the floor of
    // 10.
    if (m_controlType == kPartner)
        m_runSpeed *= m_petInfo.GetSpeedFactor();
    m_hitPower = m_hitPower < 0.0f ? 0.0f : m_hitPower;
    m_spin = m_spin < 0.0f ? 0.0f : m_spin;
    m_runSpeed = m_runSpeed < 10.0f ? 10.0f : m_runSpeed;
    // The floors keep both times above zero whatever the data holds.
    m_chargeStepTime = m_chargeStepTime < 0.1f ? 0.1f : m_chargeStepTime;
    m_accelerationTime = m_accelerationTime < 0.05f ? 0.05f : m_accelerationTime;
    m_chantValue = Clamp(m_chantValue, 0.0f, 100.0f);
    m_evasion = Clamp(m_evasion, 0.0f, 100.0f);
    // Taken after the limits, so a value restored from the snapshot is already within range.
    m_baseAbilities = GetAbilities();
}

PlayerAbilities CTennisPlayer::GetAbilities() const
{
    PlayerAbilities abilities;
    abilities.m_runSpeed = m_runSpeed;
    abilities.m_accelerationTime = m_accelerationTime;
    abilities.m_chargeStepTime = m_chargeStepTime;
    abilities.m_hitPower = m_hitPower;
    abilities.m_spin = m_spin;
    abilities.m_brakeLow = m_brakeLow;
    abilities.m_brakeHigh = m_brakeHigh;
    abilities.m_chantValue = m_chantValue;
    abilities.m_evasion = m_evasion;
    abilities.m_guardCount = m_guardCount;
    abilities.m_chargeSpeed = m_chargeSpeed;
    return abilities;
}

// The draw is 1 to 100, so an evasion of 0 never succeeds and 100 always does. Fractions are lost:
// 22.5 succeeds on draws 1 to 22, the same as 22.
bool CTennisPlayer::RollChance() const
{
    const int draw = std::rand() % 100 + 1;
    return m_evasion >= static_cast<float>(draw);
}

// The caller provides room for six floats and gets the same pointer back.
float* CTennisPlayer::GetShotModifiers(float out[6]) const
{
    for (int i = 0; i < 6; ++i)
        out[i] = m_shotModifiers[i];
    return out;
}

CTennisPlayer* CTennisPlayer::PollSwingMotion()
{
    return m_hitPlanner.PollSwingMotion();
}

void CTennisPlayer::StartSwingAt(int kind, const D3DXVECTOR3& direction)
{
    // Kind 2 leaves a cast under way running; any other kind cancels it before the planner starts
    // the move.
    if (kind != 2)
        CancelCasting();
    m_hitPlanner.StartSwing(kind, direction);
}
