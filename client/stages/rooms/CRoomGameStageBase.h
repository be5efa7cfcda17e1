#pragma once

#include "client/data/CRoomInfo.h"
#include "client/gui/windows/CGuiTextLabel.h"
#include "client/popups/room/CGuiPopChangeRoomOption.h"
#include "client/stages/rooms/CChatBubble.h"
#include "client/stages/rooms/CRoomStage.h"

#include <cstdint>
#include <memory>
#include <vector>

class CGuiCtrlRoomCharCard;
class CGuiCtrlSpectator;
class CTennisPlayer;
class KepGuiControl;

// What both game-room layouts share, written once: the four player places with their cards and
// speech bubbles, ready and start, the master's idle timer, the peer set-up of a match and the
// room's packets. Each layout gives its file, its ids and what it shows differently.
class CRoomGameStageBase : public CRoomStage
{
public:
    enum
    {
        PositionCount = 4,
        ObserverCount = 4,
        FirstObserverId = 5,
        MaxBubbles = 3,
        BubbleLifeMs = 5000,
        BubbleStep = 60,
        IdleMasterSeconds = 30,
        MaxProbeAddresses = 4,
        ProbeCount = 4,
        ProbePort = 29999,
        ProbeCommand = 9999,
        AddressUnits = 256,
        StageMatch = 10,
        SoundStart = 18,
        SoundRoomBasic = 122,
        SoundRoomBattle = 123,
        SoundRoomGuardian = 379,
        BgmRoom = 1,
        ChatHistoryId = 4100,
        KeyLeftCtrl = 29,
        KeyRightCtrl = 157,
        KeyF4 = 62,
        NotifyNotice = 9,
        NotifyEventText = 10,
        NotifyKick = 33,
        NotifyChangePosition = 35,
        NotifySendChat = 39,
        NotifyShowInfo = 41,
        NotifyChatBlockOn = 64,
        NotifyChatBlockOff = 65,
        IdGold = 0,
        IdNotice = 1,
        IdBack = 2,
        IdRoomOption = 3,
        IdLevelRange = 4,
        IdRoomName = 5,
        IdLock = 6,
        IdMode = 7,
        IdModeText = 8,
        IdStart = 9,
        IdReady = 10,
        IdMapImage = 11,
        IdGuardianMapImage = 12,
        IdMapName = 13,
        IdGuardianMapName = 14,
        IdMapPrev = 15,
        IdMapNext = 16,
        IdFirstCard = 17,
    };
    static const uint32_t ColourChatLock = 0xFFFF0000;

    // What a layout is: its file and rows, the ids that differ, and the bytes of 7501.
    struct Layout
    {
        const char* m_xmlName;
        const GuiControlBinding* m_table;
        int m_rowCount;
        int m_chatEdit;
        int m_chatTo;
        int m_messenger;
        int m_messengerNotify;
        int m_closedBytes;
        // Observers (ids 5-8) play as team 2 and their pets stay where they were.
        bool m_observerTeams;
        // 6323 changes the match type in this layout.
        bool m_readsMatchType;
    };

    explicit CRoomGameStageBase(const Layout& layout);
    ~CRoomGameStageBase() override;

    void Destroy() override;
    void Render() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    bool MsgProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void CreateWithId(CGuiWindow* parent, int id) override;
    bool OnOpen() override;
    void OnClose() override;
    void Refresh() override;
    bool FrameMove(float elapsed) override;
    bool OnPacket(CReceivePacket* packet) override;
    void AddUserCard(const CCharInfo* user) override;
    void RemoveUserCard(int roomId) override;
    void OnChatSent(const wchar_t* text) override;
    void AddChatLine(const wchar_t* name, const wchar_t* text, int type) override;
    void OnUserLeft(CReceivePacket* packet) override;
    void ReturnToLobby(CReceivePacket* packet) override;

    bool IsEveryoneReady();
    // The start rule; the master and popup checks only where F5 and the retry of -7 ask for them.
    bool StartRuleHolds(bool checkMaster, bool checkPopup);
    void SendReady();
    void SendStart();
    void RequestUserInfo(int roomId, const wchar_t* name);
    void RequestCourt(int court);
    void RequestPosition(int position);
    void ClearBubbles();
    // Bubbles older than their life are dropped (Render does it after drawing them once more).
    void DropExpiredBubbles();

    CGuiCtrlRoomCharCard* GetCard(int position) const;
    CGuiCtrlSpectator* GetObserverCard(int index) const;
    const CRoomInfo& GetRoomRecord() const { return m_room; }
    int GetBubbleCount(int position) const;
    const CChatBubble* GetBubble(int position, int index) const;
    float GetIdleTimer() const { return m_idleTimer; }
    bool IsStartRequested() const { return m_startRequested; }
    int GetCourt() const { return m_court; }
    CGuiPopChangeRoomOption& GetRoomOptionPopup() { return m_roomOption; }
    const Layout& GetLayoutInfo() const { return m_layoutInfo; }

protected:
    // The layout's own steps of creation and opening, after the shared ones.
    virtual void OnCreated() {}
    virtual void OnOpenCards() {}
    // Which map statics show: the match type's (and the layout's switch).
    virtual void ApplyMapStatics() = 0;
    virtual void PlayRoomInfoSound() = 0;
    // Mode images, cards of positions 2 and 3, observer cards and team colours.
    virtual void RefreshLayout(bool master) = 0;
    virtual CGuiPoint BubbleAnchor(int position) const = 0;
    // The second layout lists every shown line and the lock notice.
    virtual void ListChatLine(const wchar_t*, const wchar_t*, int) {}
    virtual void ListChatLockNotice(const wchar_t*) {}

    void ApplyRoomSettings();
    void SetActive(int id, bool active);
    bool IsMaster();
    bool IsMyselfReady();
    void AddBubble(int position, const wchar_t* text, int type);
    // The user of a room id, or null.
    CCharInfo* FindUser(int roomId);
    static bool IsPlayerPosition(int id) { return id >= 0 && id < PositionCount; }
    static bool IsObserverId(int id) { return id >= FirstObserverId && id < FirstObserverId + ObserverCount; }

    void OnMaster(CReceivePacket* packet);
    void OnReadyEcho(CReceivePacket* packet);
    void OnRoomInfo(CReceivePacket* packet);
    void OnHostPeer(CReceivePacket* packet);
    void OnAllReady(CReceivePacket* packet);
    void OnMoved(CReceivePacket* packet);
    void OnSwapped(CReceivePacket* packet);
    void OnCourt(CReceivePacket* packet);
    void OnMatchHost(CReceivePacket* packet);
    void OnProbeAddresses(CReceivePacket* packet);
    void OnHostAddress(CReceivePacket* packet);
    void OnStartRefused(CReceivePacket* packet);
    void OnMatchType(CReceivePacket* packet);
    void OnEquipment(CReceivePacket* packet);
    void OnPlacesClosed(CReceivePacket* packet);
    void OnPlaceClosed(CReceivePacket* packet);
    void OnGuardianSlots(CReceivePacket* packet);
    void OnGuardianSlotInfo(CReceivePacket* packet);
    void MovePlayer(int from, int to, bool movePet);
    int TeamOf(int id) const;

    Layout m_layoutInfo;
    CGuiCtrlRoomCharCard* m_cards[PositionCount];
    CGuiCtrlSpectator* m_observers[ObserverCount];
    CRoomInfo m_room;
    int8_t m_roomSize;
    int32_t m_court;
    CGuiTextLabel m_bubbleLabel;
    int32_t m_focusPending;
    bool m_startRequested;
    float m_idleTimer;
    std::vector<std::unique_ptr<CChatBubble>> m_bubbles[PositionCount];
    CGuiPopChangeRoomOption m_roomOption;
    bool m_roomInfoSound;
    bool m_chatLockNotice;
};
