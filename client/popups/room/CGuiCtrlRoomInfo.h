#pragma once

#include "client/data/CRoomInfo.h"
#include "client/gui/windows/CGuiCtrlFrame.h"

// A room row of the lobby: number, name, users, court and game mode of one listed room, its
// background by the room's kind; the join button tells the owner (32), which reads the record.
class CGuiCtrlRoomInfo : public CGuiCtrlFrame
{
public:
    enum
    {
        IdBack = 0,
        IdCourt = 1,
        IdNumber = 2,
        IdName = 3,
        IdUsers = 4,
        IdCourtName = 5,
        IdGameMode = 6,
        IdLock = 7,
        IdJoin = 8,
        BindingCount = 9,
        TypeId = 37,
        NotifyJoin = 32,
        // The controls a filled row shows over its background.
        RoomGroup = 0,
        // Chat rooms of kind 1 take their court pictures after the game courts'.
        HouseCourtOffset = 9,
    };

    struct Look
    {
        int m_back;
        int m_gameMode;
        bool m_courtNameShown;
    };

    explicit CGuiCtrlRoomInfo(KepGuiDialog* owningLayout);

    bool OnInit() override;
    void OnCommand(int id) override;

    void SetRoomInfo(CRoomInfo room);
    const CRoomInfo& GetRoomInfo() const { return m_room; }

    // The background and game-mode element sets of a room kind k, mode m and maximum users n.
    static Look LookOf(int kind, int mode, int maxUsers);

protected:
    bool CacheChildren() override;

private:
    CRoomInfo m_room;
    KepGuiStatic* m_statics[IdLock + 1];
};
