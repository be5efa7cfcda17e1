/*
 * Shows one place of the room as occupied, free or disabled, and passes its buttons on as notices
 * or requests. The setters change fields and call Redraw, which rebuilds the look from them. A
 * card may have a partner that shows its player's pet and is redrawn along with it. SetPartnerCard
 * has to come before SetCharacter, because only the latter copies the character to the partner.
 */
#include "client/popups/room/CGuiCtrlRoomCharCard.h"

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/data/CRoomUserList.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/popups/character/CGuiCtrlCharCard.h"
#include "client/popups/common/PopupChecks.h"
#include "client/popups/room/RoomSlotRules.h"

#include <new>

namespace
{
const GuiControlBinding kBindings[CGuiCtrlRoomCharCard::BindingCount] = {
    { 0, "stTeamBar", 0 },   { 1, "stReadyMark", 0 }, { 2, "stLeaderMark", 0 }, { 3, "cCharCard", 19 },
    { 4, "btUsePet", 1 },    { 5, "btInfo", 1 },      { 6, "btClose", 1 },      { 7, "chkChatBlock", 2 },
    { 8, "btChangePos", 1 }, { 9, "stCardBack", 0 },
};

// A pet's place is its player's plus 2: place 1 has its pet at 3. MayUsePet spells out the same
// pairs.
const int kPetIdOffset = 2;
}

KepGuiControl* CreateGuiCtrlRoomCharCard(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlRoomCharCard(owningLayout);
}

CGuiCtrlRoomCharCard::CGuiCtrlRoomCharCard(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, 20, "GuiCtrl_RoomCharCard.xml", kBindings, BindingCount), m_slotIndex(-1), m_team(0),
      m_partner(nullptr), m_owner(nullptr), m_kickable(0), m_petView(0), m_chatBlockVisible(0), m_chatBlocked(0),
      m_closed(0), m_card(nullptr), m_chatBlock(nullptr)
{
}

bool CGuiCtrlRoomCharCard::CacheChildren()
{
    m_card = static_cast<CGuiCtrlCharCard*>(GetChild(IdCharCard));
    m_chatBlock = GetChild(IdChatBlock)->AsCheckBox();
    if (m_card == nullptr || m_chatBlock == nullptr)
        return false;
    m_card->SetSingle(true);
    return OnInit();
}

bool CGuiCtrlRoomCharCard::OnInit()
{
    m_character.SetDefaults();
    // The partner is reset too. Partner links must not form a ring, or this call and
    // ClearCharacter would never end.
    if (m_partner != nullptr)
        m_partner->OnInit();
    m_chatBlockVisible = 0;
    m_chatBlocked = 0;
    Redraw();
    return true;
}

void CGuiCtrlRoomCharCard::SetSlotIndex(int index)
{
    m_slotIndex = index;
    Redraw();
}

void CGuiCtrlRoomCharCard::SetTeamColor(int team)
{
    m_team = team;
    Redraw();
}

void CGuiCtrlRoomCharCard::SetPartnerCard(CGuiCtrlRoomCharCard* partner)
{
    // The old partner is released before the new one is linked, so passing the same card again
    // leaves it linked. A pet view loses its kick permission here, and SetKickable refuses it
    // later.
    if (m_partner != nullptr)
    {
        m_partner->m_owner = nullptr;
        m_partner->m_petView = 0;
    }
    m_partner = partner;
    if (partner != nullptr)
    {
        partner->m_owner = this;
        partner->m_petView = 1;
        partner->m_kickable = 0;
    }
    Redraw();
}

void CGuiCtrlRoomCharCard::SetKickable(bool kickable)
{
    // The leader, and a pet shown for its player, can never be sent out.
    m_kickable = kickable && m_character.m_master == 0 && m_petView == 0 ? 1 : 0;
    Redraw();
}

void CGuiCtrlRoomCharCard::SetChatBlockVisible(bool visible)
{
    m_chatBlockVisible = visible ? 1 : 0;
    Redraw();
}

void CGuiCtrlRoomCharCard::SetChatBlocked(bool blocked)
{
    m_chatBlocked = blocked ? 1 : 0;
    // Null until CacheChildren has run; the value is kept in m_chatBlocked either way.
    if (m_chatBlock != nullptr)
        m_chatBlock->SetChecked(blocked, false);
    Redraw();
}

void CGuiCtrlRoomCharCard::SetReady(bool ready)
{
    m_character.m_ready = ready ? 1 : 0;
    Redraw();
}

void CGuiCtrlRoomCharCard::SetLeader(uint8_t leader)
{
    m_character.m_master = leader;
    // Clearing the lead later does not bring the permission back, so SetKickable must be called
    // again after that.
    if (leader != 0)
        m_kickable = 0;
    Redraw();
}

void CGuiCtrlRoomCharCard::SetClosed(bool closed)
{
    m_closed = closed ? 1 : 0;
    Redraw();
}

void CGuiCtrlRoomCharCard::ClearCharacter()
{
    m_character.SetDefaults();
    if (m_partner != nullptr)
        m_partner->ClearCharacter();
    Redraw();
}

void CGuiCtrlRoomCharCard::SetCharacter(CCharInfo info)
{
    m_character.CopyFrom(info);
    if (m_partner != nullptr)
    {
        // Set before the copy, so that the partner is filled from a record that already has the
        // pet's place.
        CPetInfo* pet = m_character.GetPetInfo();
        if (pet != nullptr)
            pet->m_matchPosition = int16_t(m_character.m_roomId + kPetIdOffset);
        m_partner->m_character.CopyFrom(m_character);
    }
    Redraw();
}

void CGuiCtrlRoomCharCard::Redraw()
{
    RedrawSelf();
    // RedrawSelf, not Redraw: the partner's own links are not followed.
    if (m_partner != nullptr)
        m_partner->RedrawSelf();
}

void CGuiCtrlRoomCharCard::RedrawSelf()
{
    if (m_innerLayout == nullptr || m_card == nullptr)
        return;
    const bool enabled = GetEnabled();
    const bool occupied = enabled && m_character.m_roomId >= 0;
    // The toggled pieces go off first and the steps below switch on what the present state needs.
    // RedrawFree relies on this, as it hides no character card or marks itself.
    m_innerLayout->SetGroupActive(ToggledGroup, false);
    for (int id : { int(IdTeamBar), int(IdUsePet), int(IdInfo), int(IdClose) })
        SetElementSetChecked(GetChild(id), m_team);
    KepGuiControl* teamBar = GetChild(IdTeamBar);
    teamBar->SetActive(true);
    teamBar->SetEnabled(enabled);
    KepGuiControl* back = GetChild(IdCardBack);
    back->SetActive(!occupied);
    if (occupied)
        RedrawOccupied();
    else if (enabled)
        RedrawFree();
    if (enabled)
    {
        GetChild(IdChangePos)->SetActive(m_petView == 0 && m_closed == 0);
        back->SetEnabled(m_closed == 0);
    }
    else
        back->SetEnabled(false);
}

void CGuiCtrlRoomCharCard::RedrawOccupied()
{
    m_card->SetCharacter(m_character, m_petView != 0);
    m_card->SetActive(true);
    GetChild(IdLeaderMark)->SetActive(m_petView == 0 && m_character.m_master != 0);
    GetChild(IdReadyMark)->SetActive(m_petView != 0 || m_character.m_ready != 0);
    // The leader is tested again because SetCharacter can bring in a leader while m_kickable is
    // still set.
    GetChild(IdClose)->SetActive(m_kickable != 0 && m_character.m_master == 0 && m_petView == 0);
    GetChild(IdInfo)->SetActive(m_petView == 0);
    GetChild(IdChatBlock)->SetActive(m_chatBlockVisible != 0);
}

void CGuiCtrlRoomCharCard::RedrawFree()
{
    if (IsGuardianRoom())
        GetChild(IdClose)->SetActive(m_kickable != 0);
    if (MayUsePet())
        GetChild(IdUsePet)->SetActive(true);
}

bool CGuiCtrlRoomCharCard::MayUsePet() const
{
    if (!g_clientConfig.m_enableAddPet || !g_clientContext.IsDoublesMatch() || m_closed)
        return false;
    const int myPlace = g_clientContext.GetRoomUserList()->GetMyRoomId();
    // A player at place 0 or 1 may add a pet only at the place two further on, 2 or 3.
    return (myPlace == 0 && m_slotIndex == 2) || (myPlace == 1 && m_slotIndex == 3);
}

void CGuiCtrlRoomCharCard::OnCommand(int id)
{
    switch (id)
    {
    case IdInfo:
        NotifyOwner(NotifyShowInfo, nullptr, m_character.m_roomId);
        break;
    case IdClose:
        // On an occupied place the button asks to kick the player; otherwise the request carries
        // the slot and its present closed state.
        if (GetEnabled() && m_character.m_roomId >= 0)
            AskKickPlayer(m_character);
        else
            SendRoomPlaceClose(m_slotIndex, m_closed != 0);
        break;
    case IdChatBlock:
        m_chatBlocked = m_chatBlock->GetChecked() ? 1 : 0;
        NotifyOwner(m_chatBlocked ? NotifyChatBlockOn : NotifyChatBlockOff, nullptr, m_character.m_roomId);
        break;
    case IdChangePos:
        // The slot index goes out, not the room id, as the button is also active on an empty
        // place, where the id is negative.
        NotifyOwner(NotifyChangePosition, nullptr, m_slotIndex);
        break;
    default:
        break;
    }
}
