/*
 * Declares one place of a game room as a framed control with its own copy of a player's CCharInfo,
 * a slot number, a team number and byte flags. Callers change that state through the setters and
 * read it back through the inline getters, which turn the flags into bool. GetPartnerCard hands
 * out a plain pointer to another card of the same class.
 */
#pragma once

#include "client/data/CCharInfo.h"
#include "client/gui/windows/CGuiCtrlFrame.h"

#include <cstdint>

class CGuiCtrlCharCard;
class KepGuiCheckBox;

// A player place of a game room: the player's card with leader and ready marks and the buttons
// the place offers (information, kick or close, chat block, move here); a partner card linked
// to it shows that player's pet.
class CGuiCtrlRoomCharCard : public CGuiCtrlFrame
{
public:
    // BindingCount is one more than the last child id, 9, so a new child needs both a new id and a
    // higher count. ToggledGroup is a group number and not a child id, so it can share the value 0
    // with IdTeamBar.
    enum
    {
        IdTeamBar = 0,
        IdReadyMark = 1,
        IdLeaderMark = 2,
        IdCharCard = 3,
        IdUsePet = 4,
        IdInfo = 5,
        IdClose = 6,
        IdChatBlock = 7,
        IdChangePos = 8,
        IdCardBack = 9,
        BindingCount = 10,
        ToggledGroup = 0,
    };

    explicit CGuiCtrlRoomCharCard(KepGuiDialog* owningLayout);

    bool OnInit() override;
    void OnCommand(int id) override;

    void SetSlotIndex(int index);
    void SetTeamColor(int team);
    void SetPartnerCard(CGuiCtrlRoomCharCard* partner);
    void SetKickable(bool kickable);
    void SetChatBlockVisible(bool visible);
    void SetChatBlocked(bool blocked);
    void SetReady(bool ready);
    void SetLeader(uint8_t leader);
    void SetClosed(bool closed);
    void ClearCharacter();
    void SetCharacter(CCharInfo info);
    void ApplyCharacter(CCharInfo info) { SetCharacter(info); }

    // The reference points into this card, so a caller that needs the values after a later change
    // has to copy them.
    const CCharInfo& GetCharacter() const { return m_character; }
    int GetSlotIndex() const { return m_slotIndex; }
    bool IsKickable() const { return m_kickable != 0; }
    bool IsPetView() const { return m_petView != 0; }
    bool IsChatBlocked() const { return m_chatBlocked != 0; }
    bool IsClosed() const { return m_closed != 0; }
    CGuiCtrlRoomCharCard* GetPartnerCard() const { return m_partner; }

protected:
    bool CacheChildren() override;

private:
    void Redraw();
    void RedrawSelf();
    void RedrawOccupied();
    void RedrawFree();
    bool MayUsePet() const;

    CCharInfo m_character;
    int m_slotIndex;
    int m_team;
    CGuiCtrlRoomCharCard* m_partner;
    CGuiCtrlRoomCharCard* m_owner;
    uint8_t m_kickable;
    uint8_t m_petView;
    uint8_t m_chatBlockVisible;
    uint8_t m_chatBlocked;
    uint8_t m_closed;
    CGuiCtrlCharCard* m_card;
    KepGuiCheckBox* m_chatBlock;
};
