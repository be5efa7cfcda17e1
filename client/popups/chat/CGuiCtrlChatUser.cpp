/*
 * Keeps one user's data and a few flags, and derives the whole look of the row from them. The
 * setters store a value and call Redraw, which works out afresh which children show, so no setter
 * has to know about the others. SetUser and Clear reset the chat-block flags, so those have to be
 * set after the user. Clicks leave as notifications to the owner with the user's room id, except a
 * kick, which goes through AskKickPlayer.
 */
#include "client/popups/chat/CGuiCtrlChatUser.h"

#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiGauge.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/room/RoomSlotRules.h"

#include <new>

namespace
{
// The first value of a row is the Id constant under which the code asks for that child.
const GuiControlBinding kBindings[CGuiCtrlChatUser::BindingCount] = {
    { 0, "stLeaderMark", 0 }, { 1, "stName", 0 },       { 2, "btInfo", 1 },
    { 3, "btKick", 1 },       { 4, "chkChatBlock", 2 }, { 5, "gUserEnergy", 6 },
    { 6, "stUserEnergy", 0 }, { 7, "gUserMana", 6 },    { 8, "stUserMana", 0 },
};
}

KepGuiControl* CreateGuiCtrlChatUser(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlChatUser(owningLayout);
}

CGuiCtrlChatUser::CGuiCtrlChatUser(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, 36, "GuiCtrl_ChatUser.xml", kBindings, BindingCount), m_displayMode(ModeButtons),
      m_kickable(0), m_chatBlockVisible(0), m_chatBlocked(0), m_chatBlock(nullptr), m_energy(nullptr), m_mana(nullptr)
{
}

bool CGuiCtrlChatUser::CacheChildren()
{
    m_chatBlock = GetChild(IdChatBlock)->AsCheckBox();
    m_energy = GetChild(IdEnergy)->AsGauge();
    m_mana = GetChild(IdMana)->AsGauge();
    return m_chatBlock != nullptr && m_energy != nullptr && m_mana != nullptr;
}

bool CGuiCtrlChatUser::OnInit()
{
    Clear();
    return true;
}

void CGuiCtrlChatUser::SetKickable(bool kickable)
{
    // Tests the user held now, so call it after SetUser; a leader is never kickable.
    m_kickable = kickable && m_user.m_master == 0 ? 1 : 0;
    Redraw();
}

void CGuiCtrlChatUser::SetChatBlockVisible(bool visible)
{
    m_chatBlockVisible = visible ? 1 : 0;
    Redraw();
}

void CGuiCtrlChatUser::SetChatBlocked(bool blocked)
{
    m_chatBlocked = blocked ? 1 : 0;
    if (m_chatBlock != nullptr)
        m_chatBlock->SetChecked(blocked, false);
    Redraw();
}

void CGuiCtrlChatUser::SetLeader(uint8_t leader)
{
    m_user.m_master = leader;
    // Giving the lead away later does not bring the flag back; SetKickable has to be called again.
    if (leader != 0)
        m_kickable = 0;
    Redraw();
}

void CGuiCtrlChatUser::SetDisplayMode(int mode)
{
    m_displayMode = mode;
    Redraw();
}

void CGuiCtrlChatUser::Clear()
{
    m_user.SetDefaults();
    m_kickable = 0;
    m_chatBlockVisible = 0;
    m_chatBlocked = 0;
    if (m_chatBlock != nullptr)
        m_chatBlock->SetChecked(false, false);
    Redraw();
}

void CGuiCtrlChatUser::SetUser(CCharInfo info)
{
    m_user.CopyFrom(info);
    m_chatBlockVisible = 0;
    m_chatBlocked = 0;
    if (m_chatBlock != nullptr)
        m_chatBlock->SetChecked(false, false);
    if (m_energy != nullptr)
    {
        // Range and value are the same, so the gauges start full: 120 points read 120/120.
        m_energy->SetRange(m_user.m_hp);
        m_energy->SetValue(m_user.m_hp);
        m_mana->SetRange(ManaRange);
        m_mana->SetValue(ManaRange);
    }
    Redraw();
}

void CGuiCtrlChatUser::Redraw()
{
    // Before the children exist the flags are only stored.
    if (m_innerLayout == nullptr || m_energy == nullptr)
        return;
    GetChildStatic(IdName)->SetText(m_user.m_name);
    // A negative room id marks an empty row; 0 is a real id.
    const bool occupied = m_user.m_roomId >= 0;
    SetActive(occupied);
    // ModeName makes both of these false, which leaves the name without buttons or mana.
    const bool buttons = m_displayMode == ModeButtons;
    const bool gauges = m_displayMode == ModeGauges;
    GetChild(IdLeaderMark)->SetActive(buttons && occupied && m_user.m_master != 0);
    GetChild(IdKick)->SetActive(buttons && occupied && m_kickable != 0 && m_user.m_master == 0);
    GetChild(IdInfo)->SetActive(buttons && occupied);
    GetChild(IdChatBlock)->SetActive(buttons && occupied && m_chatBlockVisible != 0);
    m_mana->SetActive(gauges);
    KepGuiStatic* manaText = GetChildStatic(IdManaText);
    manaText->SetActive(gauges);
    if (gauges)
        manaText->SetTextFormat(L"%d/%d", m_mana->GetValue(), m_mana->GetRange());
    GetChildStatic(IdEnergyText)->SetTextFormat(L"%d/%d", m_energy->GetValue(), m_energy->GetRange());
}

void CGuiCtrlChatUser::OnCommand(int id)
{
    switch (id)
    {
    case IdInfo:
        NotifyOwner(NotifyShowInfo, nullptr, m_user.m_roomId);
        break;
    case IdKick:
        AskKickPlayer(m_user);
        break;
    case IdChatBlock:
        // Read from the box rather than flipped, so flag and box cannot drift apart.
        m_chatBlocked = m_chatBlock->GetChecked() ? 1 : 0;
        NotifyOwner(m_chatBlocked ? NotifyChatBlockOn : NotifyChatBlockOff, nullptr, m_user.m_roomId);
        break;
    default:
        break;
    }
}
