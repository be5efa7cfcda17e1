#include "client/Tennis/CTennisPlayer.h"

#include "engine/include/KepText.h"

#include <cstdio>

namespace
{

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
    m_charInfo.m_charType = model;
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
    m_specialGauge.Init();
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
    m_motion = name != nullptr ? name : "";
    Record("PlayMotion " + m_motion + " " + Number(start) + " " + std::to_string(blendMs) + " " + std::to_string(flag));
}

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
}

void CTennisPlayer::UpdateItemHud(float elapsedMs)
{
    Record("UpdateItemHud " + Number(elapsedMs));
}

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
