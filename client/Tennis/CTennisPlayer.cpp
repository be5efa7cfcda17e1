/*
 * Keeps a match player's state, appends a line of text to a log for many of the calls made on it,
 * and passes swings to the hit planner and gauge work to the special gauge. Run speed, hit power
 * and guard count are looked up in the match's hit data at each call, with fallbacks when there is
 * no match or no data. Init reads the gauge slots and step, so SetGaugeSlots has to come before it
 * to have an effect there. Control type 3 takes level and base stats from the pet instead of the
 * character.
 */
#include "client/Tennis/CTennisPlayer.h"

#include "client/Tennis/IMatchStageHost.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/tables/CHitSettings.h"
#include "engine/include/KepText.h"

#include <cstdio>

namespace
{

// The %g format drops trailing zeros and keeps six significant digits, so the log shows 0.25 and 1
// where std::to_string would give 0.250000 and 1.000000.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

}

CTennisPlayer::CTennisPlayer()
{
}

void CTennisPlayer::SetModel(int32_t model)
{
    // The model is stored before the planner is bound, so hit data looked up through this player
    // from then on is the new model's.
    m_charInfo.m_charType = model;
    m_hitPlanner.InitForPlayer(this);
}

void CTennisPlayer::Setup(int32_t controlType, int32_t model)
{
    m_controlType = controlType;
    m_charInfo.m_charType = model;
    Record("Setup " + std::to_string(controlType) + " " + std::to_string(model));
}

void CTennisPlayer::Init()
{
    Record("Init");
    m_hitPlanner.ResetCounters();
    m_specialGauge.Init();
    const CHitSettings* hits = GetHitData();
    // The tutorial stage puts the gauge in full mode with the hit data's maximum, or 0 without
    // data; other stages size it from the slots and step. The stage host is used unchecked, so it
    // must exist by now.
    if (GetMatchStageHost()->GetCurrentStageIndex() == TennisGameMgr::kTutorialStage)
        m_specialGauge.SetFullMode(hits != nullptr ? hits->m_specialMaxGauge : 0);
    else
        m_specialGauge.Setup(m_gaugeSlots, m_gaugeStep);
}

void CTennisPlayer::SetPlayState(int32_t state)
{
    m_playState = state;
    // Calls the planner directly rather than this class's PollSwingMotion, so the log gets no
    // entry for it.
    if (state == 0)
        m_hitPlanner.PollSwingMotion();
}

// The height of the displacement is ignored: from (1, 2, 3), a move of (0.5, 9, -1) ends at (1.5,
// 0, 2).
void CTennisPlayer::MoveWithCollision(const D3DXVECTOR3* displacement)
{
    m_position.x += displacement->x;
    m_position.z += displacement->z;
    m_position.y = 0.0f;
}

float CTennisPlayer::GetMoveSpeed() const
{
    // A swing comes before the play state, so even a serving player moves at the speed of the
    // swing's row. Otherwise state 0 gives 15, state 1 the run speed, and any other state 0, which
    // holds the player still.
    if (m_hitPlanner.IsSwinging())
        return m_hitPlanner.GetRowMoveSpeed();
    if (m_playState == 0)
        return 15.0f;
    return m_playState == 1 ? GetRunSpeed() : 0.0f;
}

// Nothing is cached: a changed control type or model counts from the next call. The result may be
// null, and each caller has to test it.
const CHitSettings* CTennisPlayer::GetHitData() const
{
    const TennisGameMgr* match = TennisGameMgr::GetInstance();
    return match != nullptr ? match->GetHitData(m_controlType, GetModel()) : nullptr;
}

int32_t CTennisPlayer::GetGuardCount() const
{
    const CHitSettings* hits = GetHitData();
    return hits != nullptr ? hits->m_guardCount : 0;
}

float CTennisPlayer::GetHitPower() const
{
    const CHitSettings* hits = GetHitData();
    return hits != nullptr ? hits->m_hitPower : 0.0f;
}

float CTennisPlayer::GetRunSpeed() const
{
    // The stats' floor without hit data.
    const CHitSettings* hits = GetHitData();
    // The floor holds for the data too: a maximum of 8 gives 10, while 24 stays 24.
    return hits != nullptr && hits->m_maxRunSpeed > 10.0f ? hits->m_maxRunSpeed : 10.0f;
}

void CTennisPlayer::SetShotModifiers(const float modifiers[6])
{
    for (int i = 0; i < 6; ++i)
        m_shotModifiers[i] = modifiers[i];
}

// Fills the caller's array of six and returns it, so the call can stand inside an expression.
float* CTennisPlayer::GetShotModifiers(float out[6]) const
{
    for (int i = 0; i < 6; ++i)
        out[i] = m_shotModifiers[i];
    return out;
}

CTennisPlayer* CTennisPlayer::PollSwingMotion()
{
    Record("PollSwingMotion");
    return m_hitPlanner.PollSwingMotion();
}

void CTennisPlayer::SendShotReport()
{
    Record("SendShotReport");
    m_hitPlanner.CountShot();
}

void CTennisPlayer::StopShotStreak()
{
    Record("StopShotStreak");
}

void CTennisPlayer::PlayEffect(int index, float scale, bool attached)
{
    Record("PlayEffect " + std::to_string(index) + " " + Number(scale) + " " + std::to_string(attached ? 1 : 0));
    // Without a match the call is still logged, but no effect plays.
    TennisGameMgr* match = TennisGameMgr::GetInstance();
    if (match != nullptr)
        match->PlayEffect(index, scale, &m_position, &m_direction, nullptr);
}

void CTennisPlayer::ResetToRoom()
{
    Record("ResetToRoom");
}

void CTennisPlayer::ClearEventQueues()
{
    Record("ClearEventQueues");
}

void CTennisPlayer::ForgetPlayer(int32_t id)
{
    Record("ForgetPlayer " + std::to_string(id));
}

int32_t CTennisPlayer::GetLevel() const
{
    return m_controlType == 3 ? m_petInfo.m_level : m_charInfo.m_level;
}

void CTennisPlayer::SetName(const wchar_t* name)
{
    // A null name is stored as an empty one, and the copy is given the size of the name field as
    // its limit.
    KepCopyTextW(m_charInfo.m_name, CCharInfo::NameUnits, name != nullptr ? name : L"");
}

void CTennisPlayer::ApplyCharInfo(const CCharInfo& info)
{
    m_charInfo.CopyFrom(info);
    Record("ApplyCharInfo");
}

void CTennisPlayer::SetPetInfo(const CPetInfo& pet)
{
    m_petInfo = pet;
    Record("SetPetInfo " + std::to_string(pet.m_type));
}

// All twelve slots are replaced, so the caller must pass the whole outfit, not just the changed
// parts. The log gets one entry listing the parts in slot order.
void CTennisPlayer::AssembleCostume(const int32_t parts[12])
{
    std::string call = "AssembleCostume";
    for (int slot = 0; slot < 12; ++slot)
    {
        m_charInfo.m_partItems[slot] = parts[slot];
        call += " " + std::to_string(parts[slot]);
    }
    Record(call);
}

void CTennisPlayer::SetBattleItem(int32_t itemId, float value)
{
    Record("SetBattleItem " + std::to_string(itemId) + " " + Number(value));
}

void CTennisPlayer::SetRacketStats(int32_t attack, int32_t defence)
{
    m_racketAttack = attack;
    m_racketDefence = defence;
}

void CTennisPlayer::PlayMotion(const char* name, float start, int blendMs, int flag)
{
    // A null name becomes empty text, since a std::string cannot be built from a null pointer.
    m_motion = name != nullptr ? name : "";
    Record("PlayMotion " + m_motion + " " + Number(start) + " " + std::to_string(blendMs) + " " + std::to_string(flag));
}

// Leaves m_motion alone, so GetMotion goes on answering the last motion asked for by name.
void CTennisPlayer::PlayMotionDirect(int motionIndex, float start)
{
    Record("PlayMotionDirect " + std::to_string(motionIndex) + " " + Number(start));
}

void CTennisPlayer::PlayMarkerEffect()
{
    Record("PlayMarkerEffect");
}

void CTennisPlayer::PlayGuardianEffect(int index, float scale)
{
    Record("PlayGuardianEffect " + std::to_string(index) + " " + Number(scale));
}

void CTennisPlayer::SetChargeLevel(int32_t level)
{
    m_chargeLevel = level;
    Record("SetChargeLevel " + std::to_string(level));
}

void CTennisPlayer::StartShotStreak(const D3DXVECTOR3& direction)
{
    Record("StartShotStreak " + Number(direction.x) + " " + Number(direction.y) + " " + Number(direction.z));
}

void CTennisPlayer::ApplySkillEffect(int32_t effect, int32_t level, int32_t casterId)
{
    Record("ApplySkillEffect " + std::to_string(effect) + " " + std::to_string(level) + " " + std::to_string(casterId));
}

void CTennisPlayer::Update(const MatchInputRecord& input, float elapsedMs)
{
    // The record is copied, so GetInput stays valid after the caller's own record is gone.
    m_input = input;
    Record("Update " + Number(elapsedMs));
}

void CTennisPlayer::UpdateModel(float elapsed)
{
    Record("UpdateModel " + Number(elapsed));
}

void CTennisPlayer::UpdateAttachments(float elapsed)
{
    Record("UpdateAttachments " + Number(elapsed));
}

void CTennisPlayer::Render()
{
    Record("Render");
}

void CTennisPlayer::RenderParts()
{
    Record("RenderParts");
}

void CTennisPlayer::RenderShotStreak()
{
    Record("RenderShotStreak");
}

void CTennisPlayer::RenderPartTrails()
{
    Record("RenderPartTrails");
}

void CTennisPlayer::RenderShadow()
{
    Record("RenderShadow");
}

void CTennisPlayer::UpdateStatusHud(float elapsedMs)
{
    Record("UpdateStatusHud " + Number(elapsedMs));
    // The gauge advances for every player this is called on, but only the local player's is drawn.
    m_specialGauge.Update(elapsedMs);
    TennisGameMgr* match = TennisGameMgr::GetInstance();
    if (match != nullptr && match->GetLocalPlayer() == this)
        m_specialGauge.Render(match->GetHudTexture(1));
}

void CTennisPlayer::UpdateItemHud(float elapsedMs)
{
    Record("UpdateItemHud " + Number(elapsedMs));
}

// Only the top is capped: 130 gives 100, while 40 or a negative value comes back as it is. A stat
// number outside the range gives 0 instead of reading past the array.
int CTennisPlayer::GetBaseStatCapped(int stat) const
{
    if (stat < 0 || stat >= CCharInfo::StatCount)
        return 0;
    const int value = m_controlType == 3 ? m_petInfo.m_stats[stat] : m_charInfo.m_stats[stat];
    return value > 100 ? 100 : value;
}

void CTennisPlayer::RecalcStats()
{
    Record("RecalcStats");
}
