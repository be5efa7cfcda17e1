#pragma once

#include "client/data/ChatMacros.h"
#include "client/popups/chat/CChatHistory.h"
#include "client/stages/CStage.h"

#include <cstdint>

class CCharInfo;
class CGuiCtrlChatListBox;
class CReceivePacket;
class CRoomUserList;
class CSendPacket;
class KepGuiEditBox;

// The base of the screens that stand for a room on the game server: the room's users kept in
// step with the server's lists and shown as avatars of the match scene, the room chat with its
// flood guard and chat blocking, the leave and kick requests, and the way back to the lobby. What
// a room shows of its users is its subclass's.
class CRoomStage : public CStage, public IChatMacroStage
{
public:
    enum
    {
        RoomKindGame = 1,
        RoomKindChat = 2,
        RoomKindHouse = 3,
        StageLobby = 5,
        FloodWindowMs = 1000,
        FloodLockMs = 10000,
        FloodLineLimit = 4,
        NameUnits = 12,
        ChatTextUnits = 83,
        SendTextUnits = 512,
        ChatAll = 0,
        ChatTeam = 1,
        ChatSpecial = 6,
    };
    static const uint32_t ColourBlockAllLine = 0xFF6464FF;
    static const uint32_t ColourBlockUserLine = 0xFFFF6464;

    CRoomStage();
    ~CRoomStage() override;

    void CreateWithId(CGuiWindow* parent, int id) override;
    bool OnOpen() override;
    void OnClose() override;
    bool FrameMove(float elapsed) override;
    bool OnPacket(CReceivePacket* packet) override;
    void OnEnterKey() override;
    void OnEditEnter(int controlId) override;
    void OnNotify(int code, void* object, int value) override { CStage::OnNotify(code, object, value); }

    virtual void AddUserCard(const CCharInfo* user);
    virtual void RemoveUserCard(int roomId);
    virtual void SendChat();
    virtual void OnChatSent(const wchar_t* text);
    virtual void AddChatLine(const wchar_t* name, const wchar_t* text, int type);
    virtual void LeaveRoom();
    virtual void KickUser(uint16_t roomId);
    virtual void ReadUserList(CReceivePacket* packet);
    virtual void ReadUser(CReceivePacket* packet);
    virtual void OnUserLeft(CReceivePacket* packet);
    virtual void OnUserInfo(CReceivePacket* packet);
    virtual void ReturnToLobby(CReceivePacket* packet);
    virtual void OnChat(CReceivePacket* packet);
    virtual void OnKicked(CReceivePacket* packet);

    void GoToLobby();
    bool AddUser(CReceivePacket* packet);

    int GetRoomKind() const { return m_roomKind; }
    bool IsChatEnabled() const { return m_chatEnabled; }
    int GetSendCount() const { return m_sendCount; }
    KepGuiEditBox* GetChatEdit() const { return m_chatEdit; }
    CChatHistory& GetChatHistory() { return m_chatHistory; }
    CGuiCtrlChatListBox* GetChatListBox() const { return m_chatListBox; }
    CRoomUserList* GetRoomUsers() const { return m_roomUsers; }

    // A received chat line's type: forged system lines (2-5 not opening with the sender's name)
    // and the marked type from a sender without the chat mark read as normal chat.
    static int CheckChatType(int type, const wchar_t* name, const wchar_t* text, CRoomUserList* users);

    // The clock the room reads (GetTickCount's milliseconds, from the engine's clock).
    static uint32_t Now();

protected:
    // A request on the main session: only in its sending modes.
    static bool SendRequest(CSendPacket* packet);
    // A user card's info button: the own card opens the personal information, another asks the
    // server for that user's (the chat and house rooms).
    void ShowUserInfo(int roomId);
    // A user card's chat block and unblock.
    void SetRoomChatBlock(int roomId, bool blocked);
    // The information window closes when it shows the user of that room id (his card went).
    void CloseUserInfo(int roomId);

    CRoomUserList* m_roomUsers;
    KepGuiEditBox* m_chatEdit;
    CChatHistory m_chatHistory;
    CGuiCtrlChatListBox* m_chatListBox;
    CGuiDialogWindow* m_myInfo;
    int32_t m_roomKind;
    uint32_t m_floodStart;
    int32_t m_sendCount;
    bool m_chatEnabled;
    uint32_t m_lockTime;
};
