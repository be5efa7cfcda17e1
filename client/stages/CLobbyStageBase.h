#pragma once

#include "client/data/CLobbyRoomList.h"
#include "client/popups/character/CGuiPopMyInfo.h"
#include "client/popups/options/CGuiPopServerList.h"
#include "client/popups/pet/CGuiPopPetPickup.h"
#include "client/popups/room/CGuiPopFindRoom.h"
#include "client/popups/room/CGuiPopMakeChatRoom.h"
#include "client/popups/room/CGuiPopPassword.h"
#include "client/stages/CStage.h"

#include <cstdint>

class CGuiCtrlRoomInfo;
class CSendPacket;
class KepGuiRadioButton;
struct CChannelInfo;

// What both lobbies share: the page of six room rows and its requests, the room popups, room
// making and entering with the server's answers, channel changes and the common buttons. Each
// lobby gives its layout's ids and its own room-list request, quick-join fallback and filters.
class CLobbyStageBase : public CStage
{
public:
    enum
    {
        RowCount = CLobbyRoomList::PageSize,
        ChannelTypeCount = 9,
        ListThrottleMs = 300,
        ModeSwitchSleepMs = 1000,
        StageMainMenu = 3,
        StageGameRoom = 6,
        StageChatRoom = 7,
        StageHouseRoom = 8,
        StageShop = 9,
        StagePocket = 12,
        StageRanking = 16,
        CommandMakeRoom = 5001,
        CommandMakeRoomResult = 5002,
        CommandEnterRoom = 5003,
        CommandEnterRoomResult = 5004,
        CommandRoomList = 5005,
        CommandRoomListAnswer = 5006,
        CommandQuickJoin = 5007,
        CommandFilteredRoomList = 5100,
        CommandLobbyEntered = 9082,
        CommandHouseRoomMade = 9550,
        NotifyChannelConnected = 6,
        NotifyNotice = 9,
        NotifyJoinRoom = 31,
        NotifyRowJoin = 32,
        NotifyMakeRoom = 34,
        NotifyChannelChosen = 53,
        NoLevelRange = 255,
        QuickJoinLevelRange = 5,
        RoomNameUnits = 30,
        CharNameUnits = 12,
        PasswordUnits = 255,
    };

    // The ids of the controls both layouts carry.
    struct LayoutIds
    {
        int m_myInfoNotify;
        int m_messengerNotify;
        int m_petPickup;
        int m_channelButton;
        int m_firstRow;
        int m_firstChannel;
    };

    // The two requests both lobbies send: make a room (5001) and enter one (5003, only for a
    // number of 0 or more; a password only when not empty).
    static void SendMakeRoom(const wchar_t* name, int kind, int mode, int matchLength, int size, bool isPrivate,
                             int court, int levelRange, const wchar_t* password);
    static void EnterRoom(int roomNumber, const wchar_t* password);
    // The start room as sent: -1 (an empty row 0) and anything below goes as 0.
    static uint16_t WireStart(int room);

    CLobbyStageBase();
    ~CLobbyStageBase() override;

    void Destroy() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    void OnClose() override;
    void Refresh() override;
    bool OnPacket(CReceivePacket* packet) override;

    void ClearRoomList();
    void RequestRoomList(int room, bool forward, bool throttle);
    int LastShownRoomNumber() const;
    void QuickJoin(int kind, int mode, int size);
    void OnRoomList(CReceivePacket* packet);
    void OnMakeRoomResult(CReceivePacket* packet);
    void OnEnterRoomResult(CReceivePacket* packet);
    void MakeChatRoom();

    CGuiCtrlRoomInfo* GetRow(int index) const { return index >= 0 && index < RowCount ? m_rows[index] : nullptr; }
    KepGuiRadioButton* GetChannelButton(int type) const;
    const CLobbyRoomList& GetRoomList() const { return m_roomList; }
    int GetRowNumber(int index) const;
    uint8_t GetQuickKind() const { return m_quickKind; }
    uint8_t GetQuickMode() const { return m_quickMode; }
    uint8_t GetQuickSize() const { return m_quickSize; }
    CGuiPopFindRoom& GetFindRoomPopup() { return m_findRoom; }
    CGuiPopPetPickup& GetPetPickupPopup() { return m_petPickup; }
    CGuiPopPassword& GetPasswordPopup() { return m_password; }
    CGuiPopMakeChatRoom& GetMakeChatRoomPopup() { return m_makeChatRoom; }
    CGuiPopServerList& GetServerListPopup() { return m_serverList; }
    int GetPasswordRoomNumber() const { return m_passwordRoomNumber; }

protected:
    // Loads the layout, keeps the rows and channel buttons, makes the popups; false when the
    // layout did not load.
    bool CreateLobby(CGuiWindow* parent, int id, const char* xmlName, const GuiControlBinding* table, int count,
                     const LayoutIds& ids);
    // The steps of opening both lobbies share, after their own.
    bool OpenLobby();
    void SendLobbyEntered();
    void CheckConnectedChannel();
    // A channel by type (a radio button) or a chosen entry.
    void ChangeChannelByType(int type);
    void ChangeChannel(const CChannelInfo* channel);
    void OpenPetPickup();
    void SendRoomListStartAndDirection(CSendPacket* packet, int room, bool forward);
    void SwitchToRoomStage(int kind, int chatKind, int court, bool madeByUs);
    static int ConnectedChannelType();
    static uint8_t ObserverByte();
    static void ShowMessageKey(const char* key);

    virtual CGuiDialogWindow* GetMakeRoomPopup() = 0;
    virtual void SendRoomListRequest(int room, bool forward) = 0;
    virtual void MakeRoomFromQuickJoin() = 0;
    // The second lobby sets the game mode to the room's kind first on every success.
    virtual void OnRoomResultAccepted(int) {}
    // The message of a refused entry that reloads the page.
    virtual const char* EnterRefusedKey(int result) const;

    LayoutIds m_ids;
    KepGuiRadioButton* m_channelButtons[ChannelTypeCount];
    CGuiPopFindRoom m_findRoom;
    CGuiPopPassword m_password;
    CGuiPopMakeChatRoom m_makeChatRoom;
    CGuiPopServerList m_serverList;
    CGuiPopPetPickup m_petPickup;
    CGuiPopMyInfo* m_myInfo;
    CLobbyRoomList m_roomList;
    CGuiCtrlRoomInfo* m_rows[RowCount];
    uint8_t m_quickKind;
    uint8_t m_quickMode;
    uint8_t m_quickSize;
    uint32_t m_lastRequestTime;
    int m_passwordRoomNumber;
};
