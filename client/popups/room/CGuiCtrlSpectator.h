/*
 * Declares a spectator place that keeps a copy of its character, its slot number and a few byte
 * flags, all changed through setters that redraw the control. The owner learns of button presses
 * through notifications that carry either the character's m_roomId or the slot index.
 */
#pragma once

#include "client/data/CCharInfo.h"
#include "client/gui/windows/CGuiCtrlFrame.h"

#include <cstdint>

class KepGuiCheckBox;

// A spectator place of a game room: the name with the host mark and the buttons the place
// offers.
class CGuiCtrlSpectator : public CGuiCtrlFrame
{
public:
    // The ids follow the binding table row by row, and BindingCount must stay one above the last
    // of them. ToggledGroup names a group of the layout, not the child with id 0.
    enum
    {
        IdHostMark = 0,
        IdName = 1,
        IdBar = 2,
        IdInfo = 3,
        IdClose = 4,
        IdChatBlock = 5,
        IdChangePos = 6,
        BindingCount = 7,
        ToggledGroup = 0,
    };

    explicit CGuiCtrlSpectator(KepGuiDialog* owningLayout);

    bool OnInit() override;
    void OnCommand(int id) override;

    void SetSlotIndex(int index);
    void SetKickable(bool kickable);
    void SetReady(bool ready);
    void SetChatBlockVisible(bool visible);
    void SetChatBlocked(bool blocked);
    void ClearCharacter();
    void SetHost(uint8_t host);
    void SetClosed(bool closed);
    void SetCharacter(CCharInfo info);
    void AssignCharacter(CCharInfo info) { SetCharacter(info); }

    const CCharInfo& GetCharacter() const { return m_character; }
    bool IsKickable() const { return m_kickable != 0; }

protected:
    bool CacheChildren() override;

private:
    void Redraw();

    CCharInfo m_character;
    int m_slotIndex;
    uint8_t m_kickable;
    uint8_t m_chatBlockVisible;
    uint8_t m_chatBlocked;
    uint8_t m_closed;
    KepGuiCheckBox* m_chatBlock;
};
