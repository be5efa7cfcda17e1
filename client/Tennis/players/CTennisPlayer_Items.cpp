/*
 * Carries field items and quick-slot skills from pickup to cast. StartCasting stores the
 * definition in m_castItem and starts the gauge, UpdateCastGauge calls UseItem when the gauge is
 * full, and UseItem picks a target and sends the cast. ConsumeCastItem then clears the cast and,
 * for a field item, its slot. m_castSkillItem tells the two sources apart, and m_castEffects
 * collects the effect handles that StopCastEffects ends. Players not driven from here get their
 * chant effect from UpdateChantEffect instead.
 */
#include "client/Tennis/players/CTennisPlayer.h"

#include "client/Tennis/ai/TennisAIBase.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchSound.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/Tennis/tables/FieldItemDefinition.h"
#include "client/data/items/CInventory.h"
#include "client/input/CPlayerControlInput.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"

#include <cmath>
#include <cstdlib>

namespace
{

const size_t kItemSlotCount = 2;
const int kSkillKeyCount = 5;
const int kRefusedSound = 17;
const int kCastSound = 247;
const float kShortestCastTime = 0.01f;
const int kCancelItem = 250;
const int kReleaseMotion = 115;
const int kCastingReadyMotion = 114;
const int kGuardianChant = 1;
const int kGuardianCast = 22;
const int kGuardianAttack = 23;
const int kTitanorCast = 24;
const int kTitanorAttack = 25;
const int kEffectMissText = 28;
// The gauge hangs beside the player's head on the screen.
const int kGaugeOffsetX = -50;
const int kGaugeOffsetY = 30;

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

// The field-item definition of each quick-item type (the record's kind); -1 for none.
int32_t SkillDefinition(int32_t itemType)
{
    // Several types share a definition: 4 and 5 both give 1. From type 14 on, the definition is
    // the type minus 4, so 24 gives 20. A -1 makes BuildSkillRecords store an unusable record.
    static const int32_t kDefinitions[25] = { -1, 9,  4,  0,  1,  1,  4,  9,  2,  5,  7,  6, 8,
                                              0,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 };
    if (itemType < 0 || itemType >= 25)
        return -1;
    return kDefinitions[itemType];
}

}

void CTennisPlayer::AddItem(int32_t item)
{
    if (m_controlType == kLocal && !IMatch::IsLocalGameType(IMatch::GetGameType()))
        SendItemPickup();
    // Two slots at most: the oldest item makes room, so 5 and 7 plus a new 9 become 7 and 9.
    if (m_itemSlots.size() >= kItemSlotCount)
        m_itemSlots.erase(m_itemSlots.begin());
    m_itemSlots.push_back(item);
    Report(26, -1, &m_itemSlots);
}

void CTennisPlayer::ReportCrystalPickup(std::vector<D3DXVECTOR3>* positions) const
{
    positions->clear();
    const IMatch* match = m_match;
    if (match != nullptr)
        match->GetFieldItems()->GetItemPositions(positions, m_courtSide != 1);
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
    Report(21, -1, &m_casting);
    m_castItem = m_castSkillItem = -1;
    m_chantEffectShown = false;
    m_gaugeSprite.Reset();
}

void CTennisPlayer::SetupItemGauge()
{
    // The chant bar and its frame on HUD texture 4.
    const RECT bar = { 0, 240, 100, 250 };
    const RECT frame = { 0, 252, 104, 266 };
    m_gaugeSprite.Setup(0, 0, bar, 100, 10, &frame, 104, 14, nullptr, 0, 0);
    m_gaugeSprite.SetVisible(false);
}

// Cuts the chant time by chantValue percent: 2.0 with 25 gives 1.5. The floor of 0.01 keeps a
// value of 100 or more from making the time zero or negative.
float CTennisPlayer::ShortenCastTime(float chantTime, float chantValue)
{
    const float shortened = chantTime - chantTime * chantValue / 100.0f;
    return shortened < kShortestCastTime ? kShortestCastTime : shortened;
}

float CTennisPlayer::GetCastTime() const
{
    const IMatch* match = m_match;
    const float chantTime = match != nullptr ? match->GetFieldItems()->GetChantTime(m_castItem) : 0.0f;
    return ShortenCastTime(chantTime, m_chantValue);
}

void CTennisPlayer::UpdateItemUse(MatchInputRecord* input)
{
    uint8_t* buttons = input->m_shotPressed;
    const bool castIdle = m_castItem == -1 && m_castSkillItem == -1;
    if (buttons[3] != 0 && !m_inputLocked && !m_diving && !IsSwinging() && !m_itemSlots.empty() && castIdle)
        StartCasting(m_itemSlots.front(), -1);
    // When the item button and a shot button arrive in the same record, the cast starts above and
    // is cancelled here at once.
    if (m_casting && (buttons[0] != 0 || buttons[1] != 0 || buttons[2] != 0 || m_dead))
        CancelCasting();
}

void CTennisPlayer::UpdateActionsComputer(MatchInputRecord* input, float elapsedMs)
{
    const IMatch* match = m_match;
    if (match != nullptr && match->IsItemBlocked())
        input->m_shotPressed[3] = 0;
    UpdateActions(input, elapsedMs);
}

void CTennisPlayer::UpdateItemKeys()
{
    const IMatch* match = m_match;
    if (m_skillRecords.empty() || (match != nullptr && match->IsInputBlocked()))
        return;
    const unsigned char* keys = CPlayerControlInput::GetInstance()->m_hotkeyPressed;
    // During a cooldown no skill starts, and pressed keys give a single refusal sound however many
    // are down.
    if (match != nullptr && match->GetFieldItems()->IsCooldownRunning())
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
    // At most one skill starts per call, lowest key first. A refused key doesn't end the loop, so
    // a later one may still succeed.
    for (int key = 0; key < kSkillKeyCount; ++key)
    {
        if (keys[key] != 0 && UseSkill(key))
            return;
    }
}

void CTennisPlayer::StopCastEffects()
{
    const IMatch* match = m_match;
    IKepEngine* engine = match != nullptr ? match->GetEngine() : nullptr;
    for (int handle : m_castEffects)
    {
        if (engine != nullptr)
            engine->StopEffect(handle);
    }
    m_castEffects.clear();
}

// Returns true only when a cast has begun, which UseSkill relies on before it spends a use.
// skillItem is -1 for an item from the slots and an inventory uid for a skill.
bool CTennisPlayer::StartCasting(int32_t item, int32_t skillItem)
{
    if (m_castBlocked || m_dead || m_casting || !m_gaugeSprite.IsSetUp())
        return false;
    // m_castItem outlives m_casting: it stays set after a cast is sent or cancelled until it is
    // consumed, so here it means the last cast is still pending.
    if (m_castItem != -1)
    {
        CancelCasting();
        return false;
    }
    IMatch* match = m_match;
    m_castItem = item;
    m_castSkillItem = skillItem;
    m_gaugeSprite.SetFraction(0.0f);
    // GetCastTime looks up m_castItem, so that must be set first. Skills fill in 0.01, practically
    // at once; slot items take their chant time.
    m_gaugeSprite.SetFillDuration(skillItem >= 0 ? kShortestCastTime : GetCastTime());
    m_gaugeSprite.SetFilling(true);
    m_gaugeSprite.SetVisible(true);
    PlayMotion("MT_Casting_Ready", 0.0f, 0, 0);
    int handle = 0;
    if (match != nullptr &&
        match->PlayGuardianEffect(kGuardianChant, 1.0f, &m_position, &m_direction, &m_groundMarkerMatrix, &handle) &&
        handle != 0)
        m_castEffects.push_back(handle);
    if (match != nullptr && m_controlType == kPartner && (GetModel() == 3 || GetModel() == 4))
    {
        const int effect = GetModel() == 4 ? kGuardianCast : kTitanorCast;
        // Model 4 gets the effect on both hands, model 3 on hand 1 only; a hand without a finger
        // bone is passed over.
        for (int hand = GetModel() == 4 ? 0 : 1; hand < 2; ++hand)
        {
            if (m_fingerBones[hand] < 0)
                continue;
            handle = 0;
            if (match->PlayGuardianEffect(effect, 1.0f, &m_position, &m_direction, &m_handMatrices[hand], &handle) &&
                handle != 0)
                m_castEffects.push_back(handle);
        }
    }
    PlaySound(kCastSound);
    m_casting = true;
    Report(21, -1, &m_casting);
    if ((HasCondition(1) || HasCondition(8)) && m_transformModel != nullptr)
        m_transformModel->PlayAnimation(0, 0.0f, 0);
    return true;
}

void CTennisPlayer::UpdateCastGauge(float seconds)
{
    const IMatch* match = m_match;
    // Returning early freezes the fill while a movie plays, and outside guardian mode the cast
    // doesn't advance.
    if (!m_casting || !InGuardianMode() || (match != nullptr && !match->GetMovies()->IsIdle()))
        return;
    const D3DXVECTOR3 screen = GetScreenPosition();
    m_gaugeSprite.SetPosition(static_cast<int>(screen.x) + kGaugeOffsetX, static_cast<int>(screen.y) + kGaugeOffsetY);
    m_gaugeSprite.Update(seconds);
    if (m_gaugeSprite.GetFraction() >= 1.0f)
        UseItem();
}

void CTennisPlayer::UpdateItemHud(float)
{
    IMatch* match = m_match;
    if (match == nullptr || m_controlType == kComputer || !m_casting || !InGuardianMode())
        return;
    m_gaugeSprite.Render(match->GetHudTexture(4));
}

// Targeting 12 is a fixed point, 13 an offset from the caster, and others give the origin. For 13,
// z follows the facing and is held between 12 and 120 on the side faced: from z -60 facing +z, an
// offset of 30 gives -30, which becomes 12. The x offset isn't mirrored.
D3DXVECTOR3 CTennisPlayer::SkillAimPoint(uint32_t targeting, const float targetPosition[3], const D3DXVECTOR3& position,
                                         float facingZ)
{
    if (targeting == 12)
        return D3DXVECTOR3(targetPosition[0], targetPosition[1], targetPosition[2]);
    if (targeting != 13)
        return D3DXVECTOR3(0, 0, 0);
    float z = position.z + targetPosition[2] * facingZ;
    if (facingZ > 0.0f)
        z = z < 12.0f ? 12.0f : (z > 120.0f ? 120.0f : z);
    else
        z = z < -120.0f ? -120.0f : (z > -12.0f ? -12.0f : z);
    return D3DXVECTOR3(position.x + targetPosition[0], position.y + targetPosition[1], z);
}

void CTennisPlayer::UseItem()
{
    if (m_castItem == -1)
    {
        m_castSkillItem = -1;
        return;
    }
    m_gaugeSprite.SetVisible(false);
    m_gaugeSprite.SetFraction(0.0f);
    m_casting = false;
    Report(21, -1, &m_casting);
    PlayMotionDirect(kReleaseMotion, 0.0f);
    StopCastEffects();
    IMatch* match = m_match;
    const FieldItemDefinition* definition =
        match != nullptr ? match->GetFieldItems()->GetDefinition(m_castItem) : nullptr;
    CTennisPlayer* target =
        definition != nullptr ? match->PickSkillTarget(this, static_cast<int>(definition->m_targeting)) : nullptr;
    // Without a definition or a target the cast ends unsent, and a field item stays in its slot
    // for another try.
    if (target == nullptr)
    {
        m_castItem = -1;
        return;
    }
    const D3DXVECTOR3 aim =
        SkillAimPoint(definition->m_targeting, definition->m_targetPosition, m_position, m_direction.z);
    const uint8_t seed = static_cast<uint8_t>(std::rand() % 254);
    const int32_t item = m_castItem;
    SendSkillCast(static_cast<uint8_t>(m_netId), static_cast<uint8_t>(target->GetId()), static_cast<uint8_t>(item),
                  seed, aim.x, aim.y, aim.z, m_castSkillItem);
    if (m_controlType == kPartner && (GetModel() == 3 || GetModel() == 4))
    {
        int handle = 0;
        const int effect = GetModel() == 4 ? kGuardianAttack : kTitanorAttack;
        // Added after StopCastEffects, so this attack effect isn't ended along with the chant but
        // by the next such call.
        if (match->PlayGuardianEffect(effect, 1.3f, &m_position, &m_direction, nullptr, &handle) && handle != 0)
            m_castEffects.push_back(handle);
    }
    if (GetMatchStageHost()->GetCurrentScene() == SceneKind::Tutorial && match->GetTutorial().GetLesson() == 10)
        match->GetTutorial().OnItemUsed();
}

// Works for field items only: a skill, once started, can't be broken off here. Item number 250
// marks the message as a cancellation, and m_castItem stays set until the cast is consumed.
void CTennisPlayer::CancelCasting()
{
    if (m_castItem == -1 || m_castSkillItem != -1)
        return;
    StopCastEffects();
    m_gaugeSprite.SetVisible(false);
    m_gaugeSprite.SetFraction(0.0f);
    m_casting = false;
    Report(21, -1, &m_casting);
    SendSkillCast(static_cast<uint8_t>(m_netId), 0, kCancelItem, 0, 0.0f, 0.0f, 0.0f, -1);
}

void CTennisPlayer::ConsumeCastItem()
{
    // A skill's use was already counted in UseSkill, so only the cast fields are cleared. A field
    // item leaves the front slot, the one UpdateItemUse casts from.
    if (m_castSkillItem >= 0)
    {
        m_castItem = m_castSkillItem = -1;
        return;
    }
    if (m_itemSlots.empty())
        return;
    m_castItem = -1;
    m_itemSlots.erase(m_itemSlots.begin());
    Report(26, -1, &m_itemSlots);
}

bool CTennisPlayer::UseSkill(int32_t index)
{
    IMatch* match = m_match;
    SkillRecord* record =
        index >= 0 && index < static_cast<int32_t>(m_skillRecords.size()) ? &m_skillRecords[index] : nullptr;
    const FieldItemDefinition* definition =
        record != nullptr && match != nullptr ? match->GetFieldItems()->GetDefinition(record->m_definition) : nullptr;
    COwnedItem* item =
        definition != nullptr ? CInventory::GetInstance()->FindByUid(static_cast<int32_t>(record->m_itemUid)) : nullptr;
    // StartCasting stands last so that it runs only when the other tests have passed. A found item
    // also implies a match and a definition, which the lines below use without checking.
    if (record == nullptr || !record->m_valid || record->m_usesLeft <= 0 || item == nullptr ||
        !StartCasting(record->m_definition, item->m_uid))
    {
        PlaySound(kRefusedSound);
        return false;
    }
    match->StartItemCooldown(IMatch::GetGuardianMode() == 2 ? definition->m_gdCoolingTime : definition->m_coolingTime);
    // The record and the inventory item hold separate counts, so both go down by one and stop at
    // 0.
    record->m_usesLeft = record->m_usesLeft > 0 ? record->m_usesLeft - 1 : 0;
    item->m_count = item->m_count > 0 ? item->m_count - 1 : 0;
    return true;
}

void CTennisPlayer::BuildSkillRecords()
{
    m_skillRecords.clear();
    const IMatch* match = m_match;
    if (!InGuardianMode() || match == nullptr || match->GetLocalPlayer() != this || IMatch::GetGameType() == 5)
        return;
    for (int slot = 0; slot < CCharInfo::QuickSlotCount; ++slot)
    {
        // An empty quick slot still gets a record, an invalid one, so a key's index stays equal to
        // its slot's index.
        SkillRecord record = { false, 0, -1, 0 };
        const int32_t uid = m_charInfo.m_quickSlots[slot];
        const COwnedItem* item = uid != 0 ? CInventory::GetInstance()->FindByUid(uid) : nullptr;
        const int32_t definition = item != nullptr ? SkillDefinition(item->m_sub) : -1;
        if (definition >= 0)
            record = { true, static_cast<uint32_t>(uid), definition, item->m_count };
        m_skillRecords.push_back(record);
    }
}

void CTennisPlayer::UpdateChantEffect()
{
    const bool undriven = m_controlType == kRemote || m_controlType == kComputer ||
                          (m_controlType == kPartner && (m_ai == nullptr || !m_ai->IsEnabled()));
    if (!undriven)
        return;
    // For these players the chant effect follows the requested motion instead of StartCasting: it
    // starts when motion 114 appears and stops when that motion goes.
    const bool chanting = m_requestedMotion == kCastingReadyMotion;
    if (chanting && !m_chantEffectShown)
    {
        IMatch* match = m_match;
        int handle = 0;
        if (match != nullptr &&
            match->PlayGuardianEffect(kGuardianChant, 1.0f, &m_position, &m_direction, &m_groundMarkerMatrix,
                                      &handle) &&
            handle != 0)
            m_castEffects.push_back(handle);
        // Set even when no effect started, so it isn't tried again on each call during the same
        // chant.
        m_chantEffectShown = true;
    }
    else if (!chanting && m_chantEffectShown)
    {
        m_chantEffectShown = false;
        StopCastEffects();
    }
}

void CTennisPlayer::StartDive(const D3DXVECTOR3& ballGround)
{
    SetDiving(true);
    m_animationSpeed = 1.0f;
    D3DXVECTOR3 toBall(ballGround.x - m_position.x, 0.0f, ballGround.z - m_position.z);
    const float length = std::sqrt(toBall.x * toBall.x + toBall.z * toBall.z);
    // Makes a unit vector along the ground: 3 in x and 4 in z have length 5 and give 0.6 and 0.8.
    // A ball exactly at the player gives no direction, so +z is used instead of dividing by zero.
    m_diveDirection = length > 0.0f ? toBall / length : D3DXVECTOR3(0, 0, 1);
    // On side 1 a ball at a larger z counts as in front; on the other side, one at a smaller z
    // does.
    const bool front = m_courtSide == 1 ? m_position.z < ballGround.z : m_position.z > ballGround.z;
    PlayMotion(front ? "MT_FailSwing_F" : "MT_FailSwing_Up", 0.0f, 200, 0);
    PlayEffect(kEffectMissText, 1.0f, true);
}
