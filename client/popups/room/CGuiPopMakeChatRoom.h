#pragma once

#include "client/popups/room/CGuiPopRoomCreation.h"

// Creating a chat room: 8 or 16 users, a square on one of the enabled chat courts or a house.
class CGuiPopMakeChatRoom : public CGuiPopRoomCreation
{
public:
    enum
    {
        IdNumber8 = 5,
        IdNumber16 = 6,
        IdSquare = 7,
        IdHouse = 8,
        IdMapPrev = 9,
        IdMapNext = 10,
        IdStage = 11,
        IdMapName = 12,
        IdHouseImage = 13,
        IdHouseName = 14,
        BindingCount = 15,
    };

    CGuiPopMakeChatRoom();
    ~CGuiPopMakeChatRoom() override;

    void CreateInParent(CGuiWindow* parent) override;
    void Refresh() override;
    void OnCommand(int id) override;

    bool IsHouseRoom() const;
    int GetMaxUsers() const;
    int GetChatCourt() const { return m_chatCourt; }

private:
    bool IsChecked(int id) const;
    void ShowMapControls(bool square);

    int m_chatCourt;
};
