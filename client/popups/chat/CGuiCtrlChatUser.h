#pragma once

#include "client/data/CCharInfo.h"
#include "client/gui/windows/CGuiCtrlFrame.h"

#include <cstdint>

class KepGuiCheckBox;
class KepGuiGauge;

// A user row of a chat room: the name with the leader mark, information, kick and chat-block
// buttons (display mode 0), or the user's energy and mana gauges (mode 1).
class CGuiCtrlChatUser : public CGuiCtrlFrame
{
public:
    enum
    {
        IdLeaderMark = 0,
        IdName = 1,
        IdInfo = 2,
        IdKick = 3,
        IdChatBlock = 4,
        IdEnergy = 5,
        IdEnergyText = 6,
        IdMana = 7,
        IdManaText = 8,
        BindingCount = 9,
        ModeButtons = 0,
        ModeGauges = 1,
        ModeName = 2,
        ManaRange = 200,
    };

    explicit CGuiCtrlChatUser(KepGuiDialog* owningLayout);

    bool OnInit() override;
    void OnCommand(int id) override;

    void SetKickable(bool kickable);
    void SetChatBlockVisible(bool visible);
    void SetLeader(uint8_t leader);
    void SetDisplayMode(int mode);
    void Clear();
    void SetUser(CCharInfo info);

    const CCharInfo& GetUser() const { return m_user; }
    bool IsKickable() const { return m_kickable != 0; }
    // The chat-block box is checked: the room drops this user's lines.
    bool IsChatBlocked() const { return m_chatBlocked != 0; }
    void SetChatBlocked(bool blocked);

protected:
    bool CacheChildren() override;

private:
    void Redraw();

    CCharInfo m_user;
    int m_displayMode;
    uint8_t m_kickable;
    uint8_t m_chatBlockVisible;
    uint8_t m_chatBlocked;
    KepGuiCheckBox* m_chatBlock;
    KepGuiGauge* m_energy;
    KepGuiGauge* m_mana;
};
