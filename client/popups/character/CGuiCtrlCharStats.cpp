/*
 * Shows HP and four stats, and lets the user spend points on the stats before applying them. Two
 * copies of the numbers are held: the edited one, which the buttons change and Redraw shows, and
 * the saved one, which SetStats writes together with it. The saved copy is the floor for lowering
 * a stat and the yardstick for IsChanged, which enables the apply button. Bonuses are added for
 * display alone and take no part in limits or in the packet.
 */
#include "client/popups/character/CGuiCtrlCharStats.h"

#include "client/data/CCharInfo.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiGauge.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/character/IMatchStatsSource.h"
#include "client/popups/common/PopupServices.h"

#include <cstring>
#include <new>

namespace
{
// Each run of four rows keeps the order STR, STA, DEX, WIL, because the code finds a control by
// adding the stat's index to the first id of the run. For example, 11 + 2 is btDexUp.
const GuiControlBinding kBindings[CGuiCtrlCharStats::BindingCount] = {
    { 0, "gHP", 6 },         { 1, "gSTR", 6 },     { 2, "gSTA", 6 },     { 3, "gDEX", 6 },     { 4, "gWIL", 6 },
    { 5, "stHP", 0 },        { 6, "stSTR", 0 },    { 7, "stSTA", 0 },    { 8, "stDEX", 0 },    { 9, "stWIL", 0 },
    { 10, "stRemained", 0 }, { 11, "btStrUp", 1 }, { 12, "btStaUp", 1 }, { 13, "btDexUp", 1 }, { 14, "btWilUp", 1 },
    { 15, "btStrDn", 1 },    { 16, "btStaDn", 1 }, { 17, "btDexDn", 1 }, { 18, "btWilDn", 1 }, { 19, "btApply", 1 },
};

const int kTypeReadOnly = 24;
const int kTypeEditable = 25;
}

KepGuiControl* CreateGuiCtrlCharStats(KepGuiDialog* owningLayout, int typeId)
{
    return new (std::nothrow) CGuiCtrlCharStats(owningLayout, typeId);
}

CGuiCtrlCharStats::CGuiCtrlCharStats(KepGuiDialog* owningLayout, int typeId)
    : CGuiCtrlFrame(owningLayout, typeId, "GuiCtrl_CharStats.xml", kBindings, BindingCount), m_hp(0), m_stats(),
      m_remaining(0), m_savedHp(0), m_savedStats(), m_savedRemaining(0), m_hpBonus(0), m_bonus(), m_readOnly(0),
      m_applyVisible(1), m_applyCode(0), m_applyObject(nullptr), m_applyValue(0), m_hpGauge(nullptr), m_hpText(nullptr),
      m_statGauges(), m_statTexts(), m_remainedText(nullptr)
{
}

// The first stat goes in the lowest byte: 1, 2, 3, 4 give 0x04030201. Each byte is widened before
// its shift so that the fourth does not run into an int's sign bit.
uint32_t CGuiCtrlCharStats::PackStats(const uint8_t* stats)
{
    return uint32_t(stats[0]) | uint32_t(stats[1]) << 8 | uint32_t(stats[2]) << 16 | uint32_t(stats[3]) << 24;
}

bool CGuiCtrlCharStats::CacheChildren()
{
    m_hpGauge = GetChild(IdHpGauge)->AsGauge();
    m_hpText = GetChildStatic(IdHpText);
    for (int stat = 0; stat < StatCount; ++stat)
    {
        m_statGauges[stat] = GetChild(IdFirstStatGauge + stat)->AsGauge();
        m_statTexts[stat] = GetChildStatic(IdFirstStatText + stat);
    }
    m_remainedText = GetChildStatic(IdRemained);
    if (m_hpGauge == nullptr || m_statGauges[StatCount - 1] == nullptr)
        return false;
    m_hpGauge->SetRange(HpRange);
    // The control type sets both flags here, so a SetReadOnly call made earlier is overridden. A
    // type other than 24 and 25 is editable and shows the apply button.
    m_readOnly = GetType() == kTypeReadOnly ? 1 : 0;
    m_applyVisible = GetType() == kTypeReadOnly || GetType() == kTypeEditable ? 0 : 1;
    Redraw();
    return true;
}

bool CGuiCtrlCharStats::OnInit()
{
    for (int stat = 0; stat < StatCount; ++stat)
    {
        if (m_statGauges[stat] != nullptr)
            m_statGauges[stat]->SetRange(StatRange);
    }
    // Everything is zeroed first, so that with no current character the panel shows zeros and not
    // the numbers of an earlier one.
    m_hp = m_savedHp = m_hpBonus = 0;
    std::memset(m_stats, 0, sizeof(m_stats));
    std::memset(m_savedStats, 0, sizeof(m_savedStats));
    std::memset(m_bonus, 0, sizeof(m_bonus));
    m_remaining = m_savedRemaining = 0;
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current != nullptr)
    {
        int32_t hpBonus = 0;
        uint8_t bonus[StatCount] = {};
        GetMatchStatsSource()->GetLocalPlayerInfo(&hpBonus, bonus);
        SetCharStats(*current, bonus, hpBonus);
    }
    Redraw();
    return true;
}

// Writes the edited and saved copies alike, so any unsent edit is dropped and IsChanged turns
// false. The packed value is split from the low byte up, the reverse of PackStats, and a null
// bonus counts as four zeros.
void CGuiCtrlCharStats::SetStats(int32_t hp, uint32_t stats, uint8_t remaining, int32_t hpBonus, const uint8_t* bonus)
{
    m_hp = m_savedHp = hp;
    for (int stat = 0; stat < StatCount; ++stat)
        m_stats[stat] = m_savedStats[stat] = uint8_t(stats >> (8 * stat));
    m_remaining = m_savedRemaining = remaining;
    m_hpBonus = hpBonus;
    for (int stat = 0; stat < StatCount; ++stat)
        m_bonus[stat] = bonus != nullptr ? bonus[stat] : 0;
    Redraw();
}

void CGuiCtrlCharStats::SetBaseStats(uint32_t stats, uint8_t remaining)
{
    SetStats(0, stats, remaining);
}

void CGuiCtrlCharStats::SetCharStats(const CCharInfo& info, const uint8_t* bonus, int32_t hpBonus)
{
    SetStats(info.m_hp, PackStats(info.m_stats), info.m_statPoints, hpBonus, bonus);
}

// Turning read-only on also hides the apply button; turning it off leaves that button's visibility
// as it is.
void CGuiCtrlCharStats::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly ? 1 : 0;
    if (readOnly)
        m_applyVisible = 0;
    Redraw();
}

// A code of 0 means no notification: the apply button then sends the packet itself.
void CGuiCtrlCharStats::SetApplyNotify(int code, void* object, int value)
{
    m_applyCode = code;
    m_applyObject = object;
    m_applyValue = value;
}

bool CGuiCtrlCharStats::IsChanged() const
{
    return std::memcmp(m_stats, m_savedStats, sizeof(m_stats)) != 0 || m_remaining != m_savedRemaining;
}

void CGuiCtrlCharStats::OnCommand(int id)
{
    if (id >= IdFirstUp && id < IdFirstUp + StatCount)
    {
        uint8_t& stat = m_stats[id - IdFirstUp];
        // The limit of 64 is tested on the stat without its bonus. Each step moves one point, so
        // the stats plus the points left keep the same sum.
        if (m_remaining > 0 && stat < MaxRaisedStat)
        {
            ++stat;
            --m_remaining;
        }
    }
    else if (id >= IdFirstDown && id < IdFirstDown + StatCount)
    {
        const int index = id - IdFirstDown;
        // Only points added since the last SetStats can be taken back. With a saved 10 and 2
        // points left, two raises give 12 and 0, and lowering stops at 10 and 2.
        if (m_stats[index] > m_savedStats[index])
        {
            --m_stats[index];
            ++m_remaining;
        }
    }
    else if (id == IdApply)
    {
        if (m_applyCode != 0)
            NotifyOwner(m_applyCode, m_applyObject, m_applyValue);
        else
            SendStats();
    }
    Redraw();
}

// Sends the four stats in index order, then the points left. The saved copy is not touched, so the
// panel still counts as changed until SetStats is called again.
void CGuiCtrlCharStats::SendStats()
{
    CSendPacket packet(GameProtocol::kApplyStats);
    for (int stat = 0; stat < StatCount; ++stat)
        packet.AddByte(m_stats[stat]);
    packet.AddByte(m_remaining);
    SendPopupRequest(&packet);
}

void CGuiCtrlCharStats::Redraw()
{
    // The setters may run before CacheChildren has found the controls; the numbers are kept and
    // drawn by the Redraw at its end.
    if (m_hpGauge == nullptr)
        return;
    m_hpGauge->SetValue(m_hp + m_hpBonus);
    m_hpText->SetTextNumber(m_hp + m_hpBonus);
    for (int stat = 0; stat < StatCount; ++stat)
    {
        // The sum is an int, so a stat and bonus that together pass 255 do not wrap.
        const int shown = m_stats[stat] + m_bonus[stat];
        m_statGauges[stat]->SetValue(shown);
        m_statTexts[stat]->SetTextNumber(shown);
    }
    m_remainedText->SetTextNumber(m_remaining);
    if (m_innerLayout != nullptr)
        m_innerLayout->SetGroupActive(ButtonGroup, m_readOnly == 0);
    KepGuiControl* apply = GetChild(IdApply);
    apply->SetActive(m_applyVisible != 0);
    apply->SetEnabled(IsChanged());
}
