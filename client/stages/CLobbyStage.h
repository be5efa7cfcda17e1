/*
 * Declares the lobby stage that tells its normal lobby from its pet lobby by one flag, m_petLobby.
 * The shared lobby work sits in CLobbyStageBase, which reaches back through the protected hooks
 * for the make-room popup, the list request and the room made after a quick join.
 */
#pragma once

#include "client/popups/room/CGuiPopMakeRoom.h"
#include "client/stages/CLobbyStageBase.h"

// Stage 5 with the classic layout: the normal and the pet lobby of one channel, switched by the
// mode buttons, each with its own quick-join buttons (GroupIDs 20 and 30).
class CLobbyStage : public CLobbyStageBase
{
public:
    // The base adds an index to IdFirstRow and IdFirstChannel, so rows must fill 30 to 35 and
    // channel buttons 39 to 47 without gaps. NormalGroup and PetGroup are radio or button groups,
    // not control numbers, though 30 is also a row.
    enum
    {
        IdMakeRoom = 9,
        IdMakePetRoom = 10,
        IdMakeChatRoom = 11,
        IdPetPickup = 12,
        IdInfo = 13,
        IdMyInfoNotify = 14,
        IdOption = 15,
        IdMessenger = 16,
        IdMessengerNotify = 17,
        IdFirstRow = 30,
        IdRoomLeft = 36,
        IdRoomRight = 37,
        IdRefresh = 38,
        IdFirstChannel = 39,
        IdChannelButton = 48,
        IdModeMatch = 49,
        IdModePet = 50,
        IdModeQuest = 51,
        BindingCount = 52,
        NormalGroup = 20,
        PetGroup = 30,
    };

    CLobbyStage();
    ~CLobbyStage() override;

    void Destroy() override;
    void CreateWithId(CGuiWindow* parent, int id) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;

    void MakeGameRoom();
    void MakePetRoom();
    bool IsPetLobby() const { return m_petLobby; }
    CGuiPopMakeRoom& GetMakeRoom() { return m_makeRoom; }

protected:
    CGuiDialogWindow* GetMakeRoomPopup() override { return &m_makeRoom; }
    void SendRoomListRequest(int room, bool forward) override;
    void MakeRoomFromQuickJoin() override;

private:
    void BindLobbyGroups();
    void SwitchMode(int mode);
    void PageLeft();
    void PageRight();

    CGuiPopMakeRoom m_makeRoom;
    bool m_petLobby;
};
