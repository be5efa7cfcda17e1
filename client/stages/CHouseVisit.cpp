/*
 * Walks the player to a house room as a small state machine: each Update does one step, from the
 * lobby through the channel change to the room request, and then the visit ends. An own-house
 * visit is active as soon as it is requested, while a friend's data is only stored until
 * CheckChannelGrade accepts the channel. A missing session or channel, an unexpected stage or an
 * open message box ends the walk early. One shared instance holds the state, so a new request
 * overwrites the previous one.
 */
#include "client/stages/CHouseVisit.h"

#include "client/config/CClientContext.h"
#include "client/data/UserInfo.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/common/CGuiPopMessageBox.h"
#include "client/stages/CStageManager.h"

#include <cwchar>

namespace
{

const wchar_t OwnRoomTitle[] = L"My Room ^.~";
const int CharNameChars = 12;
const uint8_t HouseRoomPlayers = 16;

}

CHouseVisit* CHouseVisit::GetInstance()
{
    static CHouseVisit visit;
    return &visit;
}

CHouseVisit::CHouseVisit()
{
    Reset();
}

void CHouseVisit::Reset()
{
    m_active = 0;
    m_friendName[0] = L'\0';
    m_targetChannel = -1;
    m_roomValue = -1;
    m_currentChannel = -1;
    m_joinByRequest = 0;
    m_state = StateIdle;
    m_ownHouse = 0;
    m_channelChangeAsked = 0;
    m_joinRoom = 0;
}

void CHouseVisit::RequestOwnHouse()
{
    m_active = 1;
    m_state = StateToLobby;
    m_targetChannel = OwnHouseChannel;
    m_roomValue = -1;
    m_ownHouse = 1;
    m_channelChangeAsked = 0;
}

void CHouseVisit::RequestFriendHouse(const wchar_t* friendName, int16_t channelId, int32_t roomValue)
{
    // The messenger's names are cut to the twelve characters a name may have.
    std::wcsncpy(m_friendName, friendName != nullptr ? friendName : L"", FriendNameChars);
    // wcsncpy writes no terminator when the name has twelve characters or more, so the thirteenth
    // element is set by hand.
    m_friendName[FriendNameChars] = L'\0';
    m_targetChannel = channelId;
    m_roomValue = roomValue;
    // A visit still running at this point is stopped by this, because Update ends an active visit
    // whose state is idle.
    m_state = StateIdle;
    m_ownHouse = 0;
}

void CHouseVisit::CheckChannelGrade(bool joinByRequest)
{
    CGameNet* main = GetGameNet();
    const CChannelInfo* channel = main != nullptr ? main->FindChannel(m_targetChannel) : nullptr;
    if (channel == nullptr)
    {
        End();
        return;
    }
    // The check uses the type of the target channel, before any screen is left.
    if (!g_clientContext.CanUseFeature(channel->m_type))
    {
        CStageManager::GetInstance()->ShowMessageBox(g_clientContext.GetText("MSG_INVITE_FRIEND_RESULT_GRADE"),
                                                     CGuiPopMessageBox::ModeOk, 0, nullptr, 0);
        End();
        return;
    }
    m_active = 1;
    m_state = StateToLobby;
    m_joinByRequest = joinByRequest ? 1 : 0;
    m_ownHouse = 0;
    m_channelChangeAsked = 0;
}

void CHouseVisit::End()
{
    // Only the progress is cleared; the target, the name and the room value stay readable until
    // the next request.
    m_active = 0;
    m_state = StateIdle;
    m_channelChangeAsked = 0;
}

void CHouseVisit::Update()
{
    if (!m_active)
        return;
    // A message box on screen cancels the visit instead of pausing it.
    if (CStageManager::GetInstance()->IsMessageBoxOpen() || m_state == StateIdle)
    {
        End();
        return;
    }
    switch (m_state)
    {
    case StateToLobby:
        WalkToLobby();
        break;
    case StateToChannel:
        WalkToChannel();
        break;
    case StateAskRoom:
        // The request is tried once, and the visit ends whether or not it could be sent.
        AskForRoom();
        End();
        break;
    default:
        End();
        break;
    }
}

void CHouseVisit::WalkToLobby()
{
    const int stage = CStageManager::GetInstance()->GetCurrentStageIndex();
    if (stage == StageLobby)
    {
        // Only the state changes here; the channel is looked at in the next Update.
        m_state = StateToChannel;
        return;
    }
    if (stage == StageMainMenu || stage == StageChatRoom)
    {
        // The state stays the same, so the notification is repeated on each Update until the lobby
        // is the current stage.
        CStageManager::GetInstance()->OnNotify(NotifyLeaveForLobby, nullptr, 0);
        return;
    }
    End();
}

void CHouseVisit::WalkToChannel()
{
    CGameNet* main = GetGameNet();
    const CChannelInfo* connected = main != nullptr ? main->FindConnectedChannel() : nullptr;
    if (connected == nullptr)
    {
        End();
        return;
    }
    m_currentChannel = connected->m_id;
    // For an own house the target is 1: when connected to 3, the first pass asks for the change,
    // and the next goes on if it finds 1 or ends the visit if it still finds 3.
    if (m_currentChannel == m_targetChannel)
    {
        m_state = StateAskRoom;
        return;
    }
    // Channels may share one server address, and the connected one is found by address: after
    // one change the lobby may still report another channel there. Asking again would repeat
    // the change every frame while the visit holds all input.
    if (m_channelChangeAsked)
    {
        End();
        return;
    }
    const CChannelInfo* target = main->FindChannel(m_targetChannel);
    if (target == nullptr)
    {
        End();
        return;
    }
    m_channelChangeAsked = 1;
    CStageManager::GetInstance()->OnNotify(NotifyChangeChannel, const_cast<CChannelInfo*>(target), 0);
}

void CHouseVisit::AskForRoom()
{
    // This must be tested first: RequestOwnHouse does not clear m_joinByRequest, which may still
    // be set from an earlier friend visit.
    if (m_ownHouse)
    {
        SendOwnHouseRoom();
        return;
    }
    if (m_joinByRequest)
    {
        SendJoinByRequest();
        return;
    }
    // Only the low 16 bits are kept, so -1 becomes 65535. The value sits in a member because the
    // notification carries its address.
    m_joinRoom = static_cast<uint16_t>(m_roomValue);
    CStageManager::GetInstance()->OnNotify(NotifyJoinRoom, &m_joinRoom, JoinRoomValue);
}

void CHouseVisit::SendOwnHouseRoom()
{
    CGameNet* main = GetGameNet();
    if (main == nullptr)
        return;
    const CCharInfo* character = g_userInfo.GetCurrentChar();
    // The order and width of the fields below are the packet format, so none can be moved or
    // dropped alone.
    CSendPacket packet(CommandCreateRoom);
    packet.AddWString(OwnRoomTitle, RoomTitleChars);
    packet.AddByte(1);
    packet.AddByte(1);
    packet.AddByte(0);
    packet.AddByte(HouseRoomPlayers);
    packet.AddByte(0);
    packet.AddByte(g_userInfo.GetHouseLevel());
    // Kept as the lobby's own room creation sends it for a house room.
    packet.AddByte(255);
    packet.AddWString(character != nullptr ? character->m_name : L"", CharNameChars);
    main->SendTCP(&packet);
}

void CHouseVisit::SendJoinByRequest()
{
    CGameNet* main = GetGameNet();
    if (main == nullptr)
        return;
    CSendPacket packet(CommandJoinByRequest);
    packet.AddWString(m_friendName, FriendNameChars);
    packet.AddShort(m_targetChannel);
    main->SendTCP(&packet);
}
