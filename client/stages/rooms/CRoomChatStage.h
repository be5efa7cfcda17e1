#pragma once

#include "client/data/CRoomInfo.h"
#include "client/stages/rooms/CRoomStage.h"
#include "client/stages/rooms/RoomChatBubbles.h"

#include <cstdint>
#include <string>

class CGuiCtrlChatUser;
class CTennisPlayer;
class KepGuiStatic;

// The chat room (stage 7): up to sixteen users walk the room's court as avatars of the match
// scene. A floor click walks the own avatar there (through the server, which tells every client),
// F1 sits down and stands up, emoticons play emotes, and lines show as bubbles over the speakers'
// heads beside the line history; sixteen rows list the users with the master's kick and the
// others' chat-block boxes.
class CRoomChatStage : public CRoomStage
{
public:
    enum
    {
        IdNotice = 0,
        IdBack = 1,
        IdChatEdit = 2,
        IdMessenger = 3,
        IdMessengerNotify = 4,
        IdRoomName = 5,
        IdFirstRow = 6,
        RowCount = 16,
        BindingCount = IdFirstRow + RowCount,
        // One last line per avatar index of the match's list, the first sixteen only.
        BubbleAlpha = 200,
        TipsEveryMs = 1800000,
        ChatHistoryId = 4100,
        KeyF1 = 59,
        KeyF4 = 62,
        NotifyNotice = 9,
        NotifyEventText = 10,
        NotifyKick = 33,
        NotifySendChat = 39,
        NotifyShowInfo = 41,
        NotifyChatBlockOn = 64,
        NotifyChatBlockOff = 65,
        NotifyLeave = 67,
        NotifyExitAnswer = 78,
    };
    static const uint32_t ColourTip = 0xFFFF6464;
    static const uint32_t ColourNotice = 0xFFFF0000;
    static const uint32_t ColourChatLock = 0xFFFFFF96;
    static const uint32_t ColourOwnLine = 0xFF9696FF;
    static const uint32_t ColourSpecialLine = 0xFFFFA500;
    static const uint32_t ColourLine = 0xFFFFFFFF;
    static const uint32_t ColourEditFocused = 0xFFFFFFFF;
    static const uint32_t ColourEditIdle = 0x78FFFFFF;

    // Where a bubble of a line of this many UTF-16 units stands from the speaker's head: half its
    // width to the left and 13 pixels up for every line beyond the first.
    using BubbleOffset = RoomChatBubbles::Offset;
    static BubbleOffset PlaceBubble(size_t units) { return RoomChatBubbles::Place(units); }

    CRoomChatStage();
    ~CRoomChatStage() override;

    void Destroy() override;
    void Render() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    void CreateWithId(CGuiWindow* parent, int id) override;
    bool OnOpen() override;
    void OnClose() override;
    void Refresh() override;
    bool FrameMove(float elapsed) override;
    bool OnPacket(CReceivePacket* packet) override;
    void AddUserCard(const CCharInfo* user) override;
    void RemoveUserCard(int roomId) override;
    void AddChatLine(const wchar_t* name, const wchar_t* text, int type) override;
    void OnKicked(CReceivePacket* packet) override;

    CGuiCtrlChatUser* GetRow(int roomId) const;
    const CRoomInfo& GetRoomRecord() const { return m_room; }
    // The last line of an avatar index and when it came (GetTickCount's milliseconds).
    const std::wstring& GetLastChat(int avatarIndex) const { return m_bubbles.GetLine(avatarIndex); }
    uint32_t GetLastChatTime(int avatarIndex) const { return m_bubbles.GetTime(avatarIndex); }
    const CGuiTextLabel& GetBubbleLabel() const { return m_bubbles.GetLabel(); }
    uint32_t GetTipsTime() const { return m_tipsTime; }

private:
    void ShowTips();
    void OnNewMaster(CReceivePacket* packet);
    void OnWalk(CReceivePacket* packet);
    // The floor point the match picked in the last frame, as 6306 from where the own avatar stands.
    void SendMove();
    void PressSitOrStand();
    void ClearRows();
    static bool IsRowId(int roomId) { return roomId >= 0 && roomId < RowCount; }

    KepGuiStatic* m_roomName;
    CRoomInfo m_room;
    RoomChatBubbles m_bubbles;
    CGuiCtrlChatUser* m_rows[RowCount];
    uint32_t m_tipsTime;
    bool m_chatLockNotice;
};
