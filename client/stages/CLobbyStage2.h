/*
 * Declares the lobby stage with room-list filters and its control numbers. It plugs into
 * CLobbyStageBase through the protected overrides, which supply the popup, the filtered list
 * request, the fallback room and the special refusal text.
 */
#pragma once

#include "client/popups/room/CGuiPopMakeRoom2.h"
#include "client/stages/CLobbyStageBase.h"

class KepGuiRadioButton;

// Stage 5 with the second layout: quick joins with right-click menus for singles and doubles,
// a random quick join, and room-list filters instead of the normal and pet lobbies.
class CLobbyStage2 : public CLobbyStageBase
{
public:
    // These numbers must match the binding table in the source file. Ids 21 to 24, left out here,
    // are the quick chat buttons, which the code addresses by number. Rows take 29 to 34 and
    // channels 38 to 46, both found by adding an index.
    enum
    {
        IdMakeRoom = 9,
        IdMakeChatRoom = 10,
        IdPetPickup = 11,
        IdInfo = 12,
        IdMyInfoNotify = 13,
        IdOption = 14,
        IdMessenger = 15,
        IdMessengerNotify = 16,
        IdMenuQuickBasic = 17,
        IdMenuQuickBattle = 18,
        IdMenuQuickPet = 19,
        IdQuickRandom = 20,
        IdQuickBasic = 25,
        IdQuickBattle = 26,
        IdQuickPet = 27,
        IdQuickGuardian = 28,
        IdFirstRow = 29,
        IdRoomLeft = 35,
        IdRoomRight = 36,
        IdRefresh = 37,
        IdFirstChannel = 38,
        IdFilterChatAll = 47,
        IdFilterAll = 50,
        IdFilterGuardian = 54,
        IdChannelButton = 55,
        BindingCount = 56,
    };

    CLobbyStage2();
    ~CLobbyStage2() override;

    void Destroy() override;
    void CreateWithId(CGuiWindow* parent, int id) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    void OnMenuCommand(int controlId, int itemIndex, KepGuiContextMenu* menu, KepGuiControl* owner) override;

    // Returns the bit mask for the list request, or 0 when no filter can be read.
    int GetRoomFilter() const;
    void MakeGameRoom();
    void OnChannelConnected();
    CGuiPopMakeRoom2& GetMakeRoom() { return m_makeRoom; }
    KepGuiRadioButton* GetFilterAll() const { return m_filterAll; }

protected:
    CGuiDialogWindow* GetMakeRoomPopup() override { return &m_makeRoom; }
    void SendRoomListRequest(int room, bool forward) override;
    void MakeRoomFromQuickJoin() override;
    void OnRoomResultAccepted(int kind) override;
    const char* EnterRefusedKey(int result) const override;

private:
    CGuiPopMakeRoom2 m_makeRoom;
    // Both point at controls found in the layout, so this class must not delete them; they are
    // null when the layout lacks the button.
    KepGuiRadioButton* m_filterChatAll;
    KepGuiRadioButton* m_filterAll;
};
