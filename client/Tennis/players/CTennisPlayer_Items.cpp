#include "client/Tennis/players/CTennisPlayer.h"

#include "client/Tennis/IMatchSound.h"
#include "client/Tennis/NotBuiltYet.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/input/CPlayerControlInput.h"
#include "engine/include/IKepEngine.h"

namespace
{

const size_t kItemSlotCount = 2;
const int kSkillKeyCount = 5;
const int kRefusedSound = 17;
const float kShortestCastTime = 0.01f;

}

void CTennisPlayer::AddItem(int32_t item)
{
    if (m_controlType == kLocal && !TennisGameMgr::IsLocalGameType(TennisGameMgr::GetGameType()))
        PlayerSendItemPickup(this);
    if (m_itemSlots.size() >= kItemSlotCount)
        m_itemSlots.erase(m_itemSlots.begin());
    m_itemSlots.push_back(item);
    Report(26, -1, &m_itemSlots);
}

void CTennisPlayer::GetItemSlotIds(int32_t* first, int32_t* second) const
{
    if (first != nullptr)
        *first = m_itemSlots.size() > 0 ? m_itemSlots[0] : -1;
    if (second != nullptr)
        *second = m_itemSlots.size() > 1 ? m_itemSlots[1] : -1;
}

void CTennisPlayer::ClearItemState()
{
    m_itemSlots.clear();
    Report(26, -1, &m_itemSlots);
    m_casting = false;
    m_castItem = m_castSkillItem = -1;
    m_chantEffectShown = false;
}

float CTennisPlayer::ShortenCastTime(float chantTime, float chantValue)
{
    const float shortened = chantTime - chantTime * chantValue / 100.0f;
    return shortened < kShortestCastTime ? kShortestCastTime : shortened;
}

float CTennisPlayer::GetCastTime() const
{
    const TennisGameMgr* match = TennisGameMgr::GetInstance();
    const float chantTime = match != nullptr ? match->GetFieldItems()->GetChantTime(m_castItem) : 0.0f;
    return ShortenCastTime(chantTime, m_chantValue);
}

void CTennisPlayer::UpdateItemUse(MatchInputRecord* input)
{
    uint8_t* buttons = input->m_shotPressed;
    const bool castIdle = m_castItem == -1 && m_castSkillItem == -1;
    if (buttons[3] != 0 && !m_inputLocked && !m_diving && !IsSwinging() && !m_itemSlots.empty() && castIdle)
        PlayerStartCasting(this, m_itemSlots.front(), -1);
    if (m_casting && (buttons[0] != 0 || buttons[1] != 0 || buttons[2] != 0 || m_dead))
        PlayerCancelCasting(this);
}

void CTennisPlayer::UpdateActionsComputer(MatchInputRecord* input, float elapsedMs)
{
    const TennisGameMgr* match = TennisGameMgr::GetInstance();
    if (match != nullptr && match->IsItemBlocked())
        input->m_shotPressed[3] = 0;
    UpdateActions(input, elapsedMs);
}

void CTennisPlayer::UpdateItemKeys()
{
    const TennisGameMgr* match = TennisGameMgr::GetInstance();
    if (m_skillRecords.empty() || (match != nullptr && match->IsInputBlocked()))
        return;
    const unsigned char* keys = CPlayerControlInput::GetInstance()->m_hotkeyPressed;
    if (FieldItemsIsCooldownRunning())
    {
        for (int key = 0; key < kSkillKeyCount; ++key)
        {
            if (keys[key] == 0)
                continue;
            if (GetMatchSound() != nullptr)
                GetMatchSound()->PlayEffectSound(kRefusedSound, false);
            return;
        }
        return;
    }
    for (int key = 0; key < kSkillKeyCount; ++key)
    {
        if (keys[key] != 0 && PlayerUseSkill(this, key))
            return;
    }
}

void CTennisPlayer::EndCondition(PlayerCondition& condition)
{
    const TennisGameMgr* match = TennisGameMgr::GetInstance();
    IKepEngine* engine = match != nullptr ? match->GetEngine() : nullptr;
    if (engine != nullptr && condition.m_effectId != 0)
        engine->StopEffect(condition.m_effectId);
    condition.m_effectId = 0;
    if (condition.m_kind == 1 || condition.m_kind == 2 || condition.m_kind == 8)
        m_modelScale = m_baseScale;
    if (condition.m_kind == 2 || condition.m_kind == 8)
        m_runSpeed = m_baseRunSpeed;
}
