#pragma once

#include "client/data/CCharInfo.h"

#include <cstdint>
#include <vector>

// The users of a room (the client context keeps the one of the current room), and the chat
// block list, whose entries are the users the player does not want to hear.
class CRoomUserList
{
public:
    CRoomUserList();
    virtual ~CRoomUserList();

    int Add(const CCharInfo& user);
    int RemoveById(int id);
    int RemoveAll();
    void Clear() { RemoveAll(); }
    CCharInfo* FindById(int id);
    bool HasId(int id) { return FindById(id) != nullptr; }
    CCharInfo* FindByName(const wchar_t* name);
    bool HasName(const wchar_t* name) { return FindByName(name) != nullptr; }
    CCharInfo* CopyUser(CCharInfo* out, int id);
    int GetCount() const { return int(m_users.size()); }
    CCharInfo* GetAt(int index);

    int GetMyMaster();
    int GetMyReady();
    uint16_t GetMyRoomId();
    void UpdateMyRoomId();
    int CountPlayers() const;
    void SetMaster(int id);
    void ClearReady();
    void MoveUser(int id, int newId);
    void SwapUsers(int id1, int id2);

    // The chat block list's side: the announcements go to the room with command 6007.
    void BlockUser(const CCharInfo& user, bool announce);
    void UnblockUser(const CCharInfo& user, bool announce);

private:
    CCharInfo* FindMe();

    std::vector<CCharInfo> m_users;
};

// The chat block list: its users and the two switches.
struct CChatBlockList
{
    CRoomUserList m_users;
    bool m_allChatBlocked;
    bool m_teamChat;
};

CChatBlockList& GetChatBlockList();
bool ToggleAllChatBlock();
bool SendAllChatBlock();
bool SendAllChatUnblock();
void ToggleTeamChat();
// The block list emptied and both switches off (tests).
void ResetChatBlockList();
