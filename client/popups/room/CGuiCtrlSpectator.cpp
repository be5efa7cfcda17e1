/*
 * Runs one spectator place of a game room, which may be occupied, empty or closed. Each setter
 * changes one piece of state and calls Redraw, which works out the visible controls afresh from
 * the stored character, the flags and the enabled state. OnCommand turns button presses into owner
 * notifications, a kick question or a request to close the place. Because SetKickable looks at the
 * host mark of the stored character, the character should be set before it.
 */
#include "client/popups/room/CGuiCtrlSpectator.h"

#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/room/RoomSlotRules.h"

#include <new>

namespace
{
const GuiControlBinding kBindings[CGuiCtrlSpectator::BindingCount] = {
    { 0, "stHostMark", 0 }, { 1, "stName", 0 },       { 2, "stBar", 0 },       { 3, "btInfo", 1 },
    { 4, "btClose", 1 },    { 5, "chkChatBlock", 2 }, { 6, "btChangePos", 1 },
};
}

KepGuiControl* CreateGuiCtrlSpectator(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlSpectator(owningLayout);
}

CGuiCtrlSpectator::CGuiCtrlSpectator(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, 21, "GuiCtrl_Spectator.xml", kBindings, BindingCount), m_slotIndex(-1), m_kickable(0),
      m_chatBlockVisible(0), m_chatBlocked(0), m_closed(0), m_chatBlock(nullptr)
{
}

bool CGuiCtrlSpectator::CacheChildren()
{
    m_chatBlock = GetChild(IdChatBlock)->AsCheckBox();
    return m_chatBlock != nullptr;
}

bool CGuiCtrlSpectator::OnInit()
{
    // Only the character and the two chat block flags are reset here; the slot index, the kick
    // flag and the closed flag keep their values.
    m_character.SetDefaults();
    m_chatBlockVisible = 0;
    m_chatBlocked = 0;
    Redraw();
    return true;
}

void CGuiCtrlSpectator::SetSlotIndex(int index)
{
    m_slotIndex = index;
    Redraw();
}

void CGuiCtrlSpectator::SetKickable(bool kickable)
{
    // A host can't be made kickable: with m_master at 1 the flag stays 0 even when true is passed.
    m_kickable = kickable && m_character.m_master == 0 ? 1 : 0;
    Redraw();
}

void CGuiCtrlSpectator::SetReady(bool ready)
{
    m_character.m_ready = ready ? 1 : 0;
    Redraw();
}

void CGuiCtrlSpectator::SetChatBlockVisible(bool visible)
{
    m_chatBlockVisible = visible ? 1 : 0;
    Redraw();
}

void CGuiCtrlSpectator::SetChatBlocked(bool blocked)
{
    m_chatBlocked = blocked ? 1 : 0;
    if (m_chatBlock != nullptr)
        m_chatBlock->SetChecked(blocked, false);
    Redraw();
}

void CGuiCtrlSpectator::ClearCharacter()
{
    m_character.SetDefaults();
    Redraw();
}

void CGuiCtrlSpectator::SetHost(uint8_t host)
{
    m_character.m_master = host;
    // Becoming host drops the kick right for good. Passing 0 later doesn't bring it back, so
    // SetKickable has to be called again.
    if (host != 0)
        m_kickable = 0;
    Redraw();
}

void CGuiCtrlSpectator::SetClosed(bool closed)
{
    m_closed = closed ? 1 : 0;
    Redraw();
}

void CGuiCtrlSpectator::SetCharacter(CCharInfo info)
{
    m_character.CopyFrom(info);
    Redraw();
}

void CGuiCtrlSpectator::Redraw()
{
    if (m_innerLayout == nullptr)
        return;
    const bool enabled = GetEnabled();
    // A place counts as occupied only while the control is enabled and the character's m_roomId is
    // 0 or more.
    const bool occupied = enabled && m_character.m_roomId >= 0;
    // The whole group is hidden first, so the code below only has to turn on what applies. The bar
    // is switched back on after that and stays visible on an empty place.
    m_innerLayout->SetGroupActive(ToggledGroup, false);
    KepGuiControl* bar = GetChild(IdBar);
    bar->SetActive(true);
    bar->SetEnabled(m_closed == 0);
    GetChild(IdHostMark)->SetActive(false);
    if (!enabled)
        return;
    if (occupied)
    {
        GetChild(IdHostMark)->SetActive(m_character.m_master == 1);
        KepGuiStatic* name = GetChildStatic(IdName);
        name->SetActive(true);
        name->SetText(m_character.m_name);
        GetChild(IdInfo)->SetActive(true);
        GetChild(IdChatBlock)->SetActive(m_chatBlockVisible != 0);
    }
    // This is outside the occupied branch because the same button closes an empty place. The host
    // mark is tested again, since SetCharacter can bring in a host without touching m_kickable.
    GetChild(IdClose)->SetActive(m_kickable != 0 && m_character.m_master == 0);
    GetChild(IdChangePos)->SetActive(m_closed == 0);
}

void CGuiCtrlSpectator::OnCommand(int id)
{
    switch (id)
    {
    case IdInfo:
        NotifyOwner(NotifyShowInfo, nullptr, m_character.m_roomId);
        break;
    case IdClose:
        // The same button asks to kick the player of an occupied place, and otherwise sends the
        // slot index with the current closed state.
        if (GetEnabled() && m_character.m_roomId >= 0)
            AskKickPlayer(m_character);
        else
            SendRoomPlaceClose(m_slotIndex, m_closed != 0);
        break;
    case IdChatBlock:
        // The check box is the source here: its state is copied to the flag first, and the flag
        // then picks the on or off notification.
        m_chatBlocked = m_chatBlock->GetChecked() ? 1 : 0;
        NotifyOwner(m_chatBlocked ? NotifyChatBlockOn : NotifyChatBlockOff, nullptr, m_character.m_roomId);
        break;
    case IdChangePos:
        NotifyOwner(NotifyChangePosition, nullptr, m_slotIndex);
        break;
    default:
        break;
    }
}
