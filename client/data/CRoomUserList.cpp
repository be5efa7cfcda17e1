/*
 * Keeps characters in a vector that serves both as a room's user list and as the chat block list.
 * The player's own entry is the one bearing the current character's name; adding, moving and
 * swapping copy that entry's room id back to the current character. Pointers from the find methods
 * and GetAt lead into the vector, so they must not be kept across an add or a removal. The free
 * functions at the end work on one shared block list and announce changes as room chat.
 */
#include "client/data/CRoomUserList.h"

#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/data/UserInfo.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"

#include <cwchar>

namespace
{
// Room ids above this one belong to observers; MoveUser sets the flag by it.
const int kLastPlayerPosition = 3;
const int kChatTextUnits = 512;

bool SendRoomChat(uint8_t chatType, const wchar_t* text)
{
    CSendPacket packet(GameProtocol::kRoomChat);
    packet.AddByte(chatType);
    packet.AddWString(text, kChatTextUnits);
    return GetMainSession()->SendTCP(&packet);
}

// Gives an empty string for a missing text, because a null must not reach the %ls in swprintf.
const wchar_t* TextOf(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

// The line reads as the player's name, the text and the other user's name. Without a current
// character there is no sender to name, so nothing goes out.
void AnnounceUser(uint8_t chatType, const char* key, const CCharInfo& user)
{
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current == nullptr)
        return;
    wchar_t text[kChatTextUnits];
    swprintf(text, kChatTextUnits, L"%ls %ls %ls\n", current->m_name, TextOf(key), user.m_name);
    SendRoomChat(chatType, text);
}

bool AnnounceAll(uint8_t chatType, const char* key)
{
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current == nullptr)
        return false;
    wchar_t text[kChatTextUnits];
    swprintf(text, kChatTextUnits, L"%ls %ls", current->m_name, TextOf(key));
    return SendRoomChat(chatType, text);
}

// The pet's match position follows its owner's room id at a distance of 2: room id 1 gives
// position 3. It must be set again whenever the id changes.
void SetPetPosition(CCharInfo& user, int roomId)
{
    CPetInfo* pet = user.GetPetInfo();
    if (pet != nullptr)
        pet->m_matchPosition = static_cast<int16_t>(roomId + 2);
}
}

CRoomUserList::CRoomUserList() = default;

CRoomUserList::~CRoomUserList() = default;

// Stores a copy and does not look for an entry already there, so adding a user twice holds two
// entries. The result is 1 in every case.
int CRoomUserList::Add(const CCharInfo& user)
{
    m_users.push_back(user);
    UpdateMyRoomId();
    return 1;
}

// Removes the first match only and returns 1, or 0 when no entry has the id.
int CRoomUserList::RemoveById(int id)
{
    for (size_t i = 0; i < m_users.size(); ++i)
    {
        if (m_users[i].m_roomId == id)
        {
            m_users.erase(m_users.begin() + i);
            return 1;
        }
    }
    return 0;
}

int CRoomUserList::RemoveAll()
{
    m_users.clear();
    return 0;
}

CCharInfo* CRoomUserList::FindById(int id)
{
    for (CCharInfo& user : m_users)
    {
        if (user.m_roomId == id)
            return &user;
    }
    return nullptr;
}

CCharInfo* CRoomUserList::FindByName(const wchar_t* name)
{
    if (name == nullptr)
        return nullptr;
    for (CCharInfo& user : m_users)
    {
        if (std::wcscmp(user.m_name, name) == 0)
            return &user;
    }
    return nullptr;
}

// An unknown id resets out to a default character, so a non-null result does not prove that the
// user was found.
CCharInfo* CRoomUserList::CopyUser(CCharInfo* out, int id)
{
    if (out == nullptr)
        return nullptr;
    const CCharInfo* user = FindById(id);
    if (user != nullptr)
        out->CopyFrom(*user);
    else
        out->CopyFrom(CCharInfo());
    return out;
}

CCharInfo* CRoomUserList::GetAt(int index)
{
    if (index < 0 || index >= int(m_users.size()))
        return nullptr;
    return &m_users[index];
}

// Matching by name rather than by room id lets the entry be found right after its id has changed,
// which UpdateMyRoomId relies on.
CCharInfo* CRoomUserList::FindMe()
{
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    return current != nullptr ? FindByName(current->m_name) : nullptr;
}

int CRoomUserList::GetMyMaster()
{
    const CCharInfo* me = FindMe();
    return me != nullptr ? me->m_master : 0;
}

int CRoomUserList::GetMyReady()
{
    const CCharInfo* me = FindMe();
    return me != nullptr ? me->m_ready : 0;
}

// 0xFFFF stands for no own entry in the list.
uint16_t CRoomUserList::GetMyRoomId()
{
    const CCharInfo* me = FindMe();
    return me != nullptr ? static_cast<uint16_t>(me->m_roomId) : 0xFFFF;
}

// Without an own entry the current character keeps the room id it had.
void CRoomUserList::UpdateMyRoomId()
{
    const CCharInfo* me = FindMe();
    CCharInfo* current = g_userInfo.GetCurrentChar();
    if (me != nullptr && current != nullptr)
        current->m_roomId = me->m_roomId;
}

int CRoomUserList::CountPlayers() const
{
    int players = 0;
    for (const CCharInfo& user : m_users)
    {
        if (user.m_observer == 0)
            ++players;
    }
    return players;
}

// The role is cleared everywhere first, so an id that matches nobody leaves the room without a
// master. The new master also loses the ready mark.
void CRoomUserList::SetMaster(int id)
{
    for (CCharInfo& user : m_users)
        user.m_master = 0;
    for (CCharInfo& user : m_users)
    {
        if (user.m_roomId == id)
        {
            user.m_master = 1;
            user.m_ready = 0;
        }
    }
}

void CRoomUserList::ClearReady()
{
    for (CCharInfo& user : m_users)
        user.m_ready = 0;
}

void CRoomUserList::MoveUser(int id, int newId)
{
    for (CCharInfo& user : m_users)
    {
        // Both sides are cut to 16 bits, so an id passed as 65535 matches a stored -1.
        if (uint16_t(user.m_roomId) != uint16_t(id))
            continue;
        user.m_roomId = static_cast<int16_t>(newId);
        // Moving to id 3 makes the user a player, moving to id 4 an observer.
        user.m_observer = user.m_roomId > kLastPlayerPosition ? 1 : 0;
        SetPetPosition(user, user.m_roomId);
        break;
    }
    UpdateMyRoomId();
}

// Each entry is tested against both ids in a single pass and changes at most once; two passes, one
// per id, would turn the first user back. If only one id is taken, its user simply moves to the
// other. The observer flag stays as it was.
void CRoomUserList::SwapUsers(int id1, int id2)
{
    const int16_t first = static_cast<int16_t>(id1);
    const int16_t second = static_cast<int16_t>(id2);
    for (CCharInfo& user : m_users)
    {
        if (user.m_roomId == first)
            user.m_roomId = second;
        else if (user.m_roomId == second)
            user.m_roomId = first;
        else
            continue;
        SetPetPosition(user, user.m_roomId);
    }
    UpdateMyRoomId();
}

void CRoomUserList::BlockUser(const CCharInfo& user, bool announce)
{
    Add(user);
    if (announce)
        AnnounceUser(GameProtocol::kChatUserBlocked, "MSG_CHAT_BLOCK", user);
}

// Entries are matched by name, and the first match goes. The announcement is sent even when no
// entry matched.
void CRoomUserList::UnblockUser(const CCharInfo& user, bool announce)
{
    // The matched entry itself goes: removing by its room id could take another user.
    for (size_t i = 0; i < m_users.size(); ++i)
    {
        if (std::wcscmp(m_users[i].m_name, user.m_name) == 0)
        {
            m_users.erase(m_users.begin() + i);
            break;
        }
    }
    if (announce)
        AnnounceUser(GameProtocol::kChatUserUnblocked, "MSG_CHAT_UNBLOCK", user);
}

// Created on the first call and shared by all callers through the reference.
CChatBlockList& GetChatBlockList()
{
    static CChatBlockList s_blockList = { CRoomUserList(), false, false };
    return s_blockList;
}

void ResetChatBlockList()
{
    CChatBlockList& blockList = GetChatBlockList();
    blockList.m_users.RemoveAll();
    blockList.m_allChatBlocked = false;
    blockList.m_teamChat = false;
}

// The switch flips before the announcement and stays flipped if sending fails; the result tells
// only whether the announcement went out.
bool ToggleAllChatBlock()
{
    CChatBlockList& blockList = GetChatBlockList();
    blockList.m_allChatBlocked = !blockList.m_allChatBlocked;
    return blockList.m_allChatBlocked ? SendAllChatBlock() : SendAllChatUnblock();
}

bool SendAllChatBlock()
{
    return AnnounceAll(GameProtocol::kChatAllBlocked, "MSG_CHAT_ALL_BLOCK");
}

bool SendAllChatUnblock()
{
    return AnnounceAll(GameProtocol::kChatAllUnblocked, "MSG_CHAT_ALL_UNBLOCK");
}

// With two players or fewer the call does nothing, so a switch that is on stays on.
void ToggleTeamChat()
{
    if (g_clientContext.GetPlayerCount() > 2)
        GetChatBlockList().m_teamChat = !GetChatBlockList().m_teamChat;
}
