/*
 * Keeps three views of a room in step from the server's packets: the user list, the avatars of the
 * match scene and the cards a subclass draws. OnPacket routes the commands it knows to virtual
 * handlers, so a subclass can replace one step without touching the switch. A new user passes
 * through AddUser whether he comes alone or in a list, and OnUserLeft takes him out again by the
 * same room id. SendChat counts lines and may lock the chat, and FrameMove resets the count and
 * lifts the lock. CreateWithId must run first, because it fetches the shared list and popup that
 * the handlers test for null.
 */
#include "client/stages/rooms/CRoomStage.h"

#include "client/MapMgr/dungeon/DungeonGateMgr.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/config/CClientContext.h"
#include "client/config/CWordFilter.h"
#include "client/data/CRoomUserList.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/character/CGuiPopMyInfo.h"
#include "client/popups/chat/CGuiCtrlChatListBox.h"
#include "client/popups/common/PopupServices.h"
#include "client/stages/CStageManager.h"
#include "client/stages/rooms/RoomPackets.h"
#include "engine/include/KepExports.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <string>

using namespace GameProtocol;

namespace
{

const int kGameTypePet = 2;
const int kControlLocal = 0;
const int kControlRemote = 1;
const int kControlPartner = 3;
// Nearer than this to his walk target on both axes, a chat-room user stands.
const float kArrivedDistance = 3.0f;

// Whether a system line (chat types 2-5) is what the block operations write: "<sender> ...".
bool BeginsWithName(const wchar_t* text, const wchar_t* name)
{
    // An empty name is a prefix of every text, so without the length test a line from a nameless
    // sender would always pass as a system line.
    const size_t length = std::wcslen(name);
    return length > 0 && std::wcsncmp(text, name, length) == 0;
}

}

// Room kind 0 matches none of the RoomKind values, and until it is changed AddUser places nobody
// on a walk path.
CRoomStage::CRoomStage()
    : m_roomUsers(nullptr), m_chatEdit(nullptr), m_chatListBox(nullptr), m_myInfo(nullptr), m_roomKind(0),
      m_floodStart(0), m_sendCount(0), m_chatEnabled(true), m_lockTime(0)
{
}

CRoomStage::~CRoomStage() = default;

uint32_t CRoomStage::Now()
{
    return CGameNet::Now();
}

bool CRoomStage::SendRequest(CSendPacket* packet)
{
    return SendPopupRequest(packet);
}

void CRoomStage::CreateWithId(CGuiWindow* parent, int id)
{
    CStage::CreateWithId(parent, id);
    // A room shows other players' records here: their stat points are not ours to move and apply.
    m_myInfo = GetSharedPopup(PopupMyInfo);
    if (m_myInfo != nullptr)
        static_cast<CGuiPopMyInfo*>(m_myInfo)->SetStatsReadOnly(true);
    m_roomUsers = g_clientContext.GetRoomUserList();
}

bool CRoomStage::OnOpen()
{
    if (m_chatEdit != nullptr)
    {
        m_chatEdit->ClearText();
        KepGuiDialog::RequestFocus(m_chatEdit);
    }
    return true;
}

// Only the list is emptied here. The avatars are removed by GoToLobby, or by ReadUserList when the
// next list arrives.
void CRoomStage::OnClose()
{
    if (m_chatEdit != nullptr)
        m_chatEdit->ClearText();
    if (m_roomUsers != nullptr)
        m_roomUsers->RemoveAll();
}

void CRoomStage::OnEnterKey()
{
    if (m_chatEdit != nullptr)
        KepGuiDialog::RequestFocus(m_chatEdit);
}

void CRoomStage::OnEditEnter(int controlId)
{
    if (m_chatEdit != nullptr && m_chatEdit->GetID() == controlId)
        SendChat();
}

bool CRoomStage::FrameMove(float elapsed)
{
    const uint32_t now = Now();
    // Unsigned subtraction stays right when the millisecond clock wraps: a start of 0xFFFFFF00 and
    // a now of 0x00000100 give 512.
    if (now - m_floodStart > uint32_t(FloodWindowMs))
    {
        m_sendCount = 0;
        m_floodStart = now;
    }
    // The lock has its own start time, so the reset of the line count above does not end it early.
    if (!m_chatEnabled && now - m_lockTime > uint32_t(FloodLockMs))
        m_chatEnabled = true;
    return CStage::FrameMove(elapsed);
}

// Team chat wins over the marked type, and the marked type over normal chat. The text is cleared
// only after a line went out, so a line refused by a block or the flood lock stays in the edit
// box.
void CRoomStage::SendChat()
{
    CChatBlockList& blocks = GetChatBlockList();
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    int type = ChatAll;
    if (blocks.m_teamChat)
        type = ChatTeam;
    else if (current != nullptr && current->m_chatMark != 0)
        type = ChatSpecial;
    if (blocks.m_allChatBlocked || m_chatEdit == nullptr)
        return;
    if (m_chatEdit->GetTextLength() <= 0 || !m_chatEnabled)
        return;
    // The line that reaches the limit is still sent. With three lines counted in the window, the
    // fourth makes 4 >= 4, sets the lock and goes out; a fifth is refused by the test above until
    // FrameMove lifts the lock.
    if (++m_sendCount >= FloodLineLimit)
    {
        m_chatEnabled = false;
        m_lockTime = Now();
    }
    const std::wstring text = m_chatEdit->GetText();
    CSendPacket packet(kRoomChat);
    packet.AddByte(uint8_t(type));
    packet.AddWString(text.c_str(), SendTextUnits);
    SendRequest(&packet);
    // The hook runs before the edit box is cleared, so an override still finds the line there as
    // well as in its argument.
    OnChatSent(text.c_str());
    m_chatEdit->ClearText();
}

// The card and chat hooks do nothing by default, so a room without cards or a chat display need
// not override them.
void CRoomStage::AddUserCard(const CCharInfo*)
{
}
void CRoomStage::RemoveUserCard(int)
{
}
void CRoomStage::OnChatSent(const wchar_t*)
{
}
void CRoomStage::AddChatLine(const wchar_t*, const wchar_t*, int)
{
}

void CRoomStage::LeaveRoom()
{
    // The master asks the server to close an open gate; the others close it locally.
    DungeonGateMgr::GetInstance()->RequestClose(m_roomUsers != nullptr && m_roomUsers->GetMyMaster() != 0);
    // Nothing is cleared and no stage changes here. That waits for the server's packet, handled in
    // OnUserLeft or ReturnToLobby.
    CSendPacket packet(kRoomLeave);
    SendRequest(&packet);
}

void CRoomStage::KickUser(uint16_t roomId)
{
    CSendPacket packet(kRoomKick);
    packet.AddShort(int16_t(roomId));
    SendRequest(&packet);
}

// A false result stops ReadUserList. That matters in pet mode: when no avatar can be made, the pet
// record behind this user is still unread, and the next user would be read from the wrong bytes.
bool CRoomStage::AddUser(CReceivePacket* packet)
{
    // The avatar is made before the pet's record is read: a record that fails leaves the avatar in
    // the scene without a list entry or card, and ends a list.
    RoomUserEntry entry;
    if (!ReadRoomUserEntry(packet, m_roomKind == RoomKindChat, false, &entry))
        return false;
    CCharInfo& user = entry.m_user;
    TennisGameMgr* match = GetMatch();
    if (match == nullptr)
        return false;
    const bool own = user.m_own != 0;
    if (own)
    {
        // Runs before SetCharInfo and Add, so both are given the entry with the local character's
        // quick slots in place.
        if (const CCharInfo* current = g_userInfo.GetCurrentChar())
            current->CopyQuickSlots(&user);
        if (CGameNet* session = GetGameNet())
            session->SetMyPeerId(user.m_roomId);
    }
    CTennisPlayer* player = match->CreatePlayer(own ? kControlLocal : kControlRemote, user.m_roomId, user.m_charType);
    if (player == nullptr)
        return false;
    player->SetLocal(own);
    player->SetCharInfo(user);
    // A random start from 0.00 to 0.99 (a remainder of 37 gives 0.37) keeps users who arrive in
    // one list from idling in step.
    const float start = float(std::rand() % 100) * 0.01f;
    const char* motion = "MT_RoomIdle";
    if (m_roomKind == RoomKindChat)
    {
        // A user who was walking when we came in walks on to where he was going.
        player->SetPosition(D3DXVECTOR3(entry.m_x, 0, entry.m_z));
        player->SetWalkTarget(D3DXVECTOR3(entry.m_targetX, 0, entry.m_targetZ));
        // Each axis is tested by itself, not the straight distance. From (100, 50) a target of
        // (102, 50) counts as reached, while (103, 50) does not, since 3 is not less than 3.
        const bool there = std::fabs(entry.m_x - entry.m_targetX) < kArrivedDistance &&
                           std::fabs(entry.m_z - entry.m_targetZ) < kArrivedDistance;
        player->SetWalkingToTarget(there ? 0 : 1);
        player->SetWalkMotionPending(there ? 0 : 1);
        motion = "MT_QVM_CHAT_IDLE";
    }
    player->PlayMotion(motion, start, 0, 0);
    if (CGameNet* session = GetGameNet())
        session->AddNetObject(player);
    if (g_clientContext.GetGameMode() == kGameTypePet)
    {
        CPetInfo* pet = user.GetPetInfo();
        if (pet == nullptr || !pet->ReadFromPacket(packet))
            return false;
        // The pet takes its owner's room id plus 2, so owners 0 and 1 have pets 2 and 3.
        // OnUserLeft removes the pet by the same sum, so the two must change together.
        pet->m_matchPosition = int16_t(user.m_roomId + 2);
        CTennisPlayer* partner = match->CreatePlayer(kControlPartner, user.m_roomId + 2, pet->m_type);
        // A pet without an avatar is tolerated: its record has already been read, so the packet
        // stands at the next user and the owner is still listed.
        if (partner != nullptr)
        {
            partner->SetPetInfo(*pet);
            partner->SetLocal(false);
            partner->PlayMotion("MT_RoomIdle", 0.0f, 0, 0);
            if (CGameNet* session = GetGameNet())
                session->AddNetObject(partner);
        }
    }
    // The list is filled before the card hook runs, so an override can look the user up in it.
    if (m_roomUsers != nullptr)
        m_roomUsers->Add(user);
    AddUserCard(&user);
    return true;
}

// A list replaces the whole room. The old users go before the count is read, so a packet too short
// for a count leaves the room empty.
void CRoomStage::ReadUserList(CReceivePacket* packet)
{
    if (m_roomUsers != nullptr)
        m_roomUsers->RemoveAll();
    if (TennisGameMgr* match = GetMatch())
        match->RemoveAllPlayers();
    int count = 0;
    if (!ReadRoomShort(packet, &count))
        return;
    for (int index = 0; index < count; ++index)
    {
        // Records have no known start of their own, so reading cannot resume after a bad one.
        // Users added before it stay.
        if (!AddUser(packet))
            break;
    }
}

void CRoomStage::ReadUser(CReceivePacket* packet)
{
    AddUser(packet);
}

void CRoomStage::OnUserLeft(CReceivePacket* packet)
{
    int id = 0;
    if (!ReadRoomShort(packet, &id))
        return;
    if (TennisGameMgr* match = GetMatch())
    {
        match->RemovePlayer(id);
        if (g_clientContext.GetGameMode() == kGameTypePet)
            match->RemovePlayer(id + 2);
    }
    // Must come before RemoveById, since it looks for the leaving user in the list. When the local
    // player himself is the one who left, the stage goes back to the lobby.
    if (m_roomUsers != nullptr && m_roomUsers->FindById(id) != nullptr && id == m_roomUsers->GetMyRoomId())
        ::ChangeStage(StageLobby);
    if (m_roomUsers != nullptr)
        m_roomUsers->RemoveById(id);
    RemoveUserCard(id);
}

void CRoomStage::OnUserInfo(CReceivePacket* packet)
{
    RoomUserInfoRecord head;
    if (!ReadRoomUserInfo(packet, &head) || head.m_result != 0 || m_roomUsers == nullptr)
        return;
    CCharInfo* user = m_roomUsers->FindById(head.m_id);
    // The name must match as well as the id. If the user asked about has left and another holds
    // his id, the late reply is dropped instead of filling the wrong record.
    if (user == nullptr || std::wcscmp(user->m_name, head.m_name) != 0)
        return;
    // The stats follow the head in the same packet and are read straight into the list's entry, so
    // that entry is updated even when there is no window to show it.
    if (!user->ReadRoomUserStats(packet))
        return;
    if (m_myInfo == nullptr)
        return;
    OpenSharedPopup(PopupMyInfo);
    static_cast<CGuiPopMyInfo*>(m_myInfo)->SetCharInfo(*user);
}

// Works locally and sends nothing to the server; LeaveRoom is the request.
void CRoomStage::GoToLobby()
{
    if (TennisGameMgr* match = GetMatch())
        match->RemoveAllPlayers();
    if (m_roomUsers != nullptr)
        m_roomUsers->RemoveAll();
    ::ChangeStage(StageLobby);
}

void CRoomStage::ReturnToLobby(CReceivePacket*)
{
    GoToLobby();
}

void CRoomStage::OnKicked(CReceivePacket* packet)
{
    RoomNameRecord kicked;
    if (!ReadRoomName(packet, &kicked))
        return;
    // The packet names the kicked user and carries no id here, so the match is by name. When it is
    // someone else, nothing is removed by this handler.
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current != nullptr && std::wcscmp(current->m_name, kicked.m_name) == 0)
        GoToLobby();
}

void CRoomStage::OnChat(CReceivePacket* packet)
{
    RoomChatRecord line;
    if (!ReadRoomChat(packet, &line))
        return;
    const wchar_t* name = line.m_name;
    const wchar_t* text = line.m_text;
    // The type is settled first, because system lines skip both the block list and the word filter
    // below. A forged one has become normal chat by then and goes through both.
    const int type = CheckChatType(line.m_type, name, text, m_roomUsers);
    if (type >= 2 && type <= 5)
    {
        const uint32_t colour = type <= 3 ? ColourBlockAllLine : ColourBlockUserLine;
        if (m_chatListBox != nullptr)
            m_chatListBox->AddLine(L"", text, colour);
        else
            m_chatHistory.AddLine(L"", text, colour);
        return;
    }
    // Lines of the marked type are shown even when all chat or their sender is blocked.
    if (type != ChatSpecial)
    {
        CChatBlockList& blocks = GetChatBlockList();
        if (blocks.m_allChatBlocked || blocks.m_users.HasName(name))
            return;
    }
    std::wstring filtered;
    CWordFilter::GetInstance()->FilterChatText(&filtered, text);
    if (!filtered.empty())
        AddChatLine(name, filtered.c_str(), type);
}

int CRoomStage::CheckChatType(int type, const wchar_t* name, const wchar_t* text, CRoomUserList* users)
{
    // The type byte is the sender's choice: a system line must read as the block operations write
    // it, and the marked type needs the sender's chat mark.
    const CCharInfo* sender = users != nullptr ? users->FindByName(name) : nullptr;
    if (type >= 2 && type <= 5 && !BeginsWithName(text, name))
        return ChatAll;
    // A sender who is not in the list, or a missing list, counts as unmarked. So type 6 from an
    // unknown name becomes 0, as does type 3 from "Ann" with the text "hello".
    if (type == ChatSpecial && (sender == nullptr || sender->m_chatMark == 0))
        return ChatAll;
    return type;
}

// True means the command belongs to the room, even if its record could not be read; false leaves
// the packet to the caller.
bool CRoomStage::OnPacket(CReceivePacket* packet)
{
    switch (packet->GetCommand())
    {
    case kRoomUserList:
        ReadUserList(packet);
        return true;
    case kRoomUserAdded:
        ReadUser(packet);
        return true;
    case kRoomUserLeft:
        OnUserLeft(packet);
        return true;
    case kRoomUserInfo:
        OnUserInfo(packet);
        return true;
    case kRoomClosed:
        ReturnToLobby(packet);
        return true;
    case kRoomChatEcho:
        OnChat(packet);
        return true;
    case kRoomKicked:
        OnKicked(packet);
        return true;
    default:
        return false;
    }
}

// The own card is known by name and shown at once from the local character. For another user only
// a request goes out, and the window opens when OnUserInfo gets the reply.
void CRoomStage::ShowUserInfo(int roomId)
{
    CCharInfo user;
    if (m_roomUsers == nullptr || m_roomUsers->CopyUser(&user, roomId) == nullptr)
        return;
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current == nullptr || std::wcscmp(current->m_name, user.m_name) != 0)
    {
        CSendPacket packet(kRoomUserInfoRequest);
        packet.AddShort(int16_t(roomId));
        packet.AddWString(user.m_name, NameUnits);
        SendRequest(&packet);
    }
    else if (m_myInfo != nullptr && OpenSharedPopup(PopupMyInfo))
    {
        static_cast<CGuiPopMyInfo*>(m_myInfo)->SetCharInfo(*current);
    }
}

void CRoomStage::CloseUserInfo(int roomId)
{
    if (m_myInfo != nullptr && m_myInfo->IsOpen() &&
        static_cast<CGuiPopMyInfo*>(m_myInfo)->GetCharInfo().m_roomId == roomId)
        m_myInfo->SetOpen(false);
}

void CRoomStage::SetRoomChatBlock(int roomId, bool blocked)
{
    CCharInfo* user = m_roomUsers != nullptr ? m_roomUsers->FindById(roomId) : nullptr;
    if (user == nullptr)
        return;
    if (blocked)
        GetChatBlockList().m_users.BlockUser(*user, true);
    else
        GetChatBlockList().m_users.UnblockUser(*user, true);
}
