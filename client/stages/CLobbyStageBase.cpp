/*
 * Holds what the lobby stages share: setting up controls and popups, listing, joining and making
 * rooms, and changing channel. CreateLobby must run first, since it stores the control ids and
 * fills the row and channel arrays used later. Commands and notifications turn into packets, and
 * the answers come back through OnPacket, which fills the rows or moves the player to a room
 * stage. QuickJoin remembers its request, because answer -3 leads to making such a room instead.
 * Virtual hooks leave the popup, the list message and the quick-join room to the derived stage.
 */
#include "client/stages/CLobbyStageBase.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/config/WebPages.h"
#include "client/data/ContextPackets.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/net/CChannelInfo.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/common/PopupChecks.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/room/CGuiCtrlRoomInfo.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CStageManager.h"
#include "engine/include/KepExports.h"

#include <cstring>

namespace
{

// These controls are looked up by fixed number, so a derived layout must bind 0 to 8 to the same
// controls; its own ids start after them. BgmLobby is a music number, not a control.
enum
{
    IdBackTile = 0,
    IdGold = 1,
    IdNotice = 2,
    IdMint = 3,
    IdBack = 4,
    IdShop = 5,
    IdClub = 6,
    IdRanking = 7,
    IdDressRoom = 8,
    BgmLobby = 0,
};

// A room-making or room-entering answer; false when the body ends early.
struct RoomResult
{
    int m_result;
    int m_kind;
    int m_chatKind;
    int m_court;
};

bool ReadRoomResult(CReceivePacket* packet, RoomResult* out)
{
    // Fills a local first, so the caller's struct is untouched when the body turns out short. The
    // reads must keep this order: short, byte, int, byte.
    RoomResult read;
    read.m_result = packet->GetShort();
    read.m_kind = packet->GetByte();
    // Only the low byte of the chat kind counts.
    read.m_chatKind = packet->GetInt() & 0xFF;
    read.m_court = packet->GetByte();
    if (packet->HasReadError())
        return false;
    *out = read;
    return true;
}

// Null means the result has nothing to do with pets, and the caller goes on to its own handling.
const char* PetResultKey(int result)
{
    switch (result)
    {
    case -7:
        return "MSG_PET_ENERGY_IS_LOW";
    case -8:
        return "MSG_PET_IS_DEAD";
    case -9:
        return "MSG_NO_PET_PICKUP";
    default:
        return nullptr;
    }
}

void SetActive(KepGuiControl* control, bool active)
{
    if (control != nullptr)
        control->SetActive(active);
}

}

// Room number -1 makes EnterRoom refuse until a locked row has been picked.
CLobbyStageBase::CLobbyStageBase()
    : m_ids(), m_channelButtons(), m_petPickup(), m_myInfo(nullptr), m_rows(), m_quickKind(0), m_quickMode(0),
      m_quickSize(0), m_lastRequestTime(0), m_passwordRoomNumber(-1)
{
}

CLobbyStageBase::~CLobbyStageBase()
{
    // The derived part is gone by now, so Destroy must not call GetMakeRoomPopup; derived stages
    // destroy that popup themselves.
    CLobbyStageBase::Destroy();
}

void CLobbyStageBase::Destroy()
{
    // The popups were created with this stage as parent, so they go before it does.
    m_findRoom.Destroy();
    m_password.Destroy();
    m_makeChatRoom.Destroy();
    m_serverList.Destroy();
    m_petPickup.Destroy();
    CStage::Destroy();
    // The rows belong to the layout that went with the stage.
    for (CGuiCtrlRoomInfo*& row : m_rows)
        row = nullptr;
    for (KepGuiRadioButton*& button : m_channelButtons)
        button = nullptr;
}

bool CLobbyStageBase::CreateLobby(CGuiWindow* parent, int id, const char* xmlName, const GuiControlBinding* table,
                                  int count, const LayoutIds& ids)
{
    CStage::CreateWithId(parent, id);
    SetName("LOBBY");
    // Has to be set before the lookups below, which count on from the first row and first channel
    // ids.
    m_ids = ids;
    if (!LoadLayout(xmlName, table, count, nullptr, false))
        return false;
    // The cast is not checked at run time, so the table must bind row controls to these ids. A
    // control that is not found gives a null row, which the users of m_rows test for.
    for (int index = 0; index < RowCount; ++index)
        m_rows[index] = static_cast<CGuiCtrlRoomInfo*>(GetControl(m_ids.m_firstRow + index));
    for (int type = 0; type < ChannelTypeCount; ++type)
    {
        KepGuiControl* control = GetControl(m_ids.m_firstChannel + type);
        m_channelButtons[type] = control != nullptr ? control->AsRadioButton() : nullptr;
    }
    m_findRoom.CreateInParent(this);
    m_password.CreateInParent(this);
    // Goes through a virtual hook, so it can't move into the base constructor, where the derived
    // popup does not exist yet.
    GetMakeRoomPopup()->CreateInParent(this);
    m_makeChatRoom.CreateInParent(this);
    m_petPickup.CreateInParent(this);
    m_serverList.CreateInParent(this);
    // Shared with other users and not owned here, which is why Destroy leaves it alone.
    m_myInfo = static_cast<CGuiPopMyInfo*>(GetSharedPopup(PopupMyInfo));
    if (m_myInfo != nullptr)
        m_myInfo->SetCardAnimate(true);
    SetActive(GetControl(IdClub), g_clientConfig.m_enableGuildSystem != 0);
    GetSharedPopup(PopupOption);
    GetSharedPopup(PopupMessenger);
    GetSharedPopup(PopupGuildSystem);
    return true;
}

KepGuiRadioButton* CLobbyStageBase::GetChannelButton(int type) const
{
    // The type may come straight from the login option, so one outside the array gives null
    // instead of a read past its end.
    return type >= 0 && type < ChannelTypeCount ? m_channelButtons[type] : nullptr;
}

int CLobbyStageBase::GetRowNumber(int index) const
{
    const CGuiCtrlRoomInfo* row = GetRow(index);
    return row != nullptr ? row->GetRoomInfo().m_roomNumber : -1;
}

int CLobbyStageBase::ConnectedChannelType()
{
    return g_clientContext.GetLoginOption();
}

uint8_t CLobbyStageBase::ObserverByte()
{
    CCharInfo* character = g_userInfo.GetCurrentChar();
    return character != nullptr ? uint8_t(character->m_observer) : 0;
}

void CLobbyStageBase::ShowMessageKey(const char* key)
{
    ShowPopupMessageKey(key, 1);
}

uint16_t CLobbyStageBase::WireStart(int room)
{
    // Without the test, -1 would go out as 65535.
    return room < 0 ? 0 : uint16_t(room);
}

void CLobbyStageBase::SendMakeRoom(const wchar_t* name, int kind, int mode, int matchLength, int size, bool isPrivate,
                                   int court, int levelRange, const wchar_t* password)
{
    // A chat room (kind 1) with mode 1 is a house, which changes the message in two places below.
    const bool houseRoom = kind == 1 && mode == 1;
    CSendPacket packet(CommandMakeRoom);
    packet.AddWString(name != nullptr ? name : L"", RoomNameUnits);
    packet.AddByte(uint8_t(kind));
    packet.AddByte(uint8_t(mode));
    packet.AddByte(uint8_t(matchLength));
    packet.AddByte(uint8_t(size));
    packet.AddByte(isPrivate ? 1 : 0);
    // One byte serves two uses: a house sends its owner's house level here and the court passed in
    // is dropped.
    packet.AddByte(houseRoom ? g_userInfo.GetHouseLevel() : uint8_t(court));
    packet.AddByte(uint8_t(levelRange));
    // The optional parts come last and in this order. The private byte sent earlier tells whether
    // a password follows; kind and mode tell whether the character name does.
    if (isPrivate)
        packet.AddWString(password != nullptr ? password : L"", PasswordUnits);
    if (houseRoom)
    {
        CCharInfo* character = g_userInfo.GetCurrentChar();
        packet.AddWString(character != nullptr ? character->m_name : L"", CharNameUnits);
    }
    SendPopupRequest(&packet);
}

void CLobbyStageBase::EnterRoom(int roomNumber, const wchar_t* password)
{
    // Catches -1, the value of an empty or missing row and of a password room not yet chosen.
    if (roomNumber < 0)
        return;
    CSendPacket packet(CommandEnterRoom);
    packet.AddShort(int16_t(roomNumber));
    packet.AddByte(ObserverByte());
    // An empty password is left out, so it gives the same message as null.
    if (password != nullptr && password[0] != L'\0')
        packet.AddWString(password, PasswordUnits);
    SendPopupRequest(&packet);
}

void CLobbyStageBase::ClearRoomList()
{
    m_roomList.RemoveAll();
    for (CGuiCtrlRoomInfo* row : m_rows)
    {
        if (row != nullptr)
            row->OnInit();
    }
}

void CLobbyStageBase::RequestRoomList(int room, bool forward, bool throttle)
{
    // Unsigned subtraction stays right when the clock wraps: now 5 and last 0xFFFFFFFB give 10.
    const uint32_t now = CGameNet::Now();
    if (throttle && now - m_lastRequestTime < uint32_t(ListThrottleMs))
        return;
    // Placed after the throttle test, so a dropped request leaves the shown rooms in place.
    // Unthrottled requests restart the wait too.
    ClearRoomList();
    m_lastRequestTime = now;
    SendRoomListRequest(room, forward);
}

void CLobbyStageBase::SendRoomListStartAndDirection(CSendPacket* packet, int room, bool forward)
{
    // The cast to a signed short keeps the 16 bits, so start numbers above 32767 reach the wire
    // unchanged.
    packet->AddShort(int16_t(WireStart(room)));
    packet->AddByte(2);
    packet->AddByte(forward ? 1 : 0);
}

int CLobbyStageBase::LastShownRoomNumber() const
{
    // Searches from the end because a short page leaves the last rows empty: 4, 7, 9, -1, -1, -1
    // gives 9.
    for (int index = RowCount - 1; index >= 0; --index)
    {
        const int number = GetRowNumber(index);
        if (number >= 0)
            return number;
    }
    return -1;
}

void CLobbyStageBase::QuickJoin(int kind, int mode, int size)
{
    // Kept as sent, because MakeRoomFromQuickJoin builds its room from them if answer -3 arrives.
    // A second quick join before that answer replaces them.
    m_quickKind = uint8_t(kind);
    m_quickMode = uint8_t(mode);
    m_quickSize = uint8_t(size);
    CSendPacket packet(CommandQuickJoin);
    packet.AddByte(m_quickKind);
    packet.AddByte(m_quickMode);
    packet.AddByte(m_quickSize);
    packet.AddByte(ObserverByte());
    SendPopupRequest(&packet);
}

void CLobbyStageBase::OnRoomList(CReceivePacket* packet)
{
    // An answer may hold fewer rooms than the last one, so all rows are emptied before the new
    // ones are filled.
    ClearRoomList();
    const int read = m_roomList.ReadRoomList(packet);
    // Rooms beyond RowCount stay in m_roomList without a row.
    for (int index = 0; index < read && index < RowCount; ++index)
    {
        CRoomInfo room;
        m_roomList.GetRoom(&room, unsigned(index));
        if (m_rows[index] != nullptr)
            m_rows[index]->SetRoomInfo(room);
    }
}

void CLobbyStageBase::SwitchToRoomStage(int kind, int chatKind, int court, bool madeByUs)
{
    // The hook runs for every accepted kind, before any stage change. For chat rooms the mode is
    // then set to 1 whatever the hook chose.
    OnRoomResultAccepted(kind);
    if (kind != 1)
    {
        ::ChangeStage(StageGameRoom);
        return;
    }
    ChooseGameMode(1);
    g_clientContext.SetCourt(court);
    // Court and room kind are stored before ChangeStage, so they are in place when the new stage
    // opens. A chat kind other than 0 or 1 changes no stage.
    if (chatKind == 0)
    {
        g_clientContext.SetRoomKind(0);
        ::ChangeStage(StageChatRoom);
    }
    else if (chatKind == 1)
    {
        // Only the maker reports the house; a visitor comes through OnEnterRoomResult with false.
        if (madeByUs)
        {
            CSendPacket made(CommandHouseRoomMade);
            SendPopupRequest(&made);
        }
        g_clientContext.SetRoomKind(1);
        ::ChangeStage(StageHouseRoom);
    }
}

void CLobbyStageBase::OnMakeRoomResult(CReceivePacket* packet)
{
    RoomResult result;
    // The struct starts out unset, so nothing may read it unless this call returns true.
    if (!ReadRoomResult(packet, &result))
    {
        KepTraceA("Room-making answer cut short; ignored.\n");
        return;
    }
    if (result.m_result == 0)
    {
        SwitchToRoomStage(result.m_kind, result.m_chatKind, result.m_court, true);
        return;
    }
    if (const char* key = PetResultKey(result.m_result))
    {
        ShowMessageKey(key);
        return;
    }
    KepTraceA("방 생성 실패\r\n");
}

const char* CLobbyStageBase::EnterRefusedKey(int result) const
{
    // Results 0, -3 and -7 to -9 do not get this far, as OnEnterRoomResult deals with them first.
    // Derived stages may add their own codes and pass on the rest.
    switch (result)
    {
    case -4:
        return "MSG_BAN";
    case -5:
        return "MSG_INVAILD_PASSWORD";
    case -6:
        return "MSG_LEVEL_LIMITED_ROOM";
    default:
        return "MSG_FAILED_ENTER_ROOM";
    }
}

void CLobbyStageBase::OnEnterRoomResult(CReceivePacket* packet)
{
    RoomResult result;
    if (!ReadRoomResult(packet, &result))
    {
        KepTraceA("Room-entering answer cut short; ignored.\n");
        return;
    }
    if (result.m_result == 0)
    {
        SwitchToRoomStage(result.m_kind, result.m_chatKind, result.m_court, false);
        return;
    }
    // No room to join: the remembered quick-join request is turned into a room of the player's
    // own, without a message.
    if (result.m_result == -3)
    {
        MakeRoomFromQuickJoin();
        return;
    }
    if (const char* key = PetResultKey(result.m_result))
    {
        ShowMessageKey(key);
        return;
    }
    ShowMessageKey(EnterRefusedKey(result.m_result));
    // The refusal suggests the list is out of date, so the same page is loaded again from its
    // first row, past the throttle.
    RequestRoomList(GetRowNumber(0), true, false);
}

void CLobbyStageBase::MakeChatRoom()
{
    // Chat rooms go out as kind 1, with mode 1 for a house and 0 for a square, and carry no level
    // limit.
    const bool isPrivate = m_makeChatRoom.IsPrivate();
    const std::wstring name = m_makeChatRoom.GetRoomName();
    const std::wstring password = m_makeChatRoom.GetPassword();
    SendMakeRoom(name.c_str(), 1, m_makeChatRoom.IsHouseRoom() ? 1 : 0, 0, m_makeChatRoom.GetMaxUsers(), isPrivate,
                 m_makeChatRoom.GetChatCourt(), NoLevelRange, isPrivate ? password.c_str() : nullptr);
}

bool CLobbyStageBase::OpenLobby()
{
    // The channel type doubles as the feature number, so a player can press only the channels open
    // to them.
    for (int type = 0; type < ChannelTypeCount; ++type)
    {
        if (m_channelButtons[type] != nullptr)
            m_channelButtons[type]->SetEnabled(g_clientContext.CanUseFeature(type));
    }
    RequestRoomList(0, true, false);
    // The popup may still be open from an earlier visit, and the lobby starts without it.
    GetMakeRoomPopup()->SetOpen(false);
    if (TennisGameMgr* match = GetMatch())
        match->ShowMyCharacter();
    CSoundManager::GetInstance()->PlayBGM(BgmLobby, TRUE);
    Refresh();
    SendLobbyEntered();
    return true;
}

void CLobbyStageBase::OnClose()
{
    // Undoes OpenLobby: the popup closes, and the character shown there leaves with the other
    // players of the match.
    GetMakeRoomPopup()->SetOpen(false);
    if (TennisGameMgr* match = GetMatch())
        match->RemoveAllPlayers();
}

void CLobbyStageBase::SendLobbyEntered()
{
    CSendPacket packet(CommandLobbyEntered);
    SendPopupRequest(&packet);
}

void CLobbyStageBase::CheckConnectedChannel()
{
    // The connected type may have no button, in which case the check stays where it is.
    KepGuiRadioButton* button = GetChannelButton(ConnectedChannelType());
    if (button != nullptr)
        button->SetCheckedInGroup(true, true, false);
}

void CLobbyStageBase::Refresh()
{
    if (KepGuiStatic* gold = GetStatic(IdGold))
        gold->SetTextNumber(g_userInfo.GetGold());
    if (KepGuiStatic* notice = GetStatic(IdNotice))
        notice->SetText(g_clientContext.GetNotice());
    SetActive(GetControl(m_ids.m_messengerNotify), g_clientContext.GetMessengerFirstEntry());
    CCharInfo* character = g_userInfo.GetCurrentChar();
    // The mark shows while there are stat points left to spend, and never without a character.
    SetActive(GetControl(m_ids.m_myInfoNotify), character != nullptr && character->m_statPoints > 0);
    if (KepGuiButton* channel = GetButton(m_ids.m_channelButton))
    {
        const CChannelInfo* connected = GetMainSession()->FindConnectedChannel();
        channel->SetText(connected != nullptr ? connected->m_name : L"");
    }
    CheckConnectedChannel();
    SetElementSetChecked(GetControl(IdBackTile), 0);
}

void CLobbyStageBase::ChangeChannelByType(int type)
{
    // No channel of this type was found, so the check goes back from the pressed button to the
    // connected channel.
    const CChannelInfo* channel = GetMainSession()->FindBestChannel(type);
    if (channel == nullptr)
    {
        CheckConnectedChannel();
        Refresh();
        return;
    }
    ChangeChannel(channel);
}

void CLobbyStageBase::ChangeChannel(const CChannelInfo* channel)
{
    // The virtual OnNotify lets the derived stage react to the new channel before Refresh redraws
    // it. On failure, Refresh also puts the check back on the channel still connected.
    if (GetMainSession()->ConnectChannel(channel))
    {
        OnNotify(NotifyChannelConnected, nullptr, 0);
        Refresh();
        return;
    }
    ShowMessageKey("NETERR_CHAR_LOGIN_FAILED");
    Refresh();
}

void CLobbyStageBase::OpenPetPickup()
{
    if (g_userInfo.GetPetCount() <= 0)
    {
        ShowMessageKey("MSG_NO_PET");
        return;
    }
    OpenPopup(&m_petPickup, true);
}

// Derived stages pass on the ids they don't handle, so this switch needs only the shared buttons.
void CLobbyStageBase::OnCommand(int id)
{
    switch (id)
    {
    case IdMint:
        OpenChargePage();
        break;
    case IdBack:
        ::ChangeStage(StageMainMenu);
        break;
    case IdShop:
        ::ChangeStage(StageShop);
        break;
    case IdClub:
        OpenSharedPopup(PopupGuildSystem);
        break;
    case IdRanking:
        if (g_clientConfig.m_enableRanking != 0)
            ::ChangeStage(StageRanking);
        else
            ShowMessageKey("MSG_WORK_IN_PROGRESS");
        break;
    case IdDressRoom:
        ::ChangeStage(StagePocket);
        break;
    default:
        break;
    }
}

void CLobbyStageBase::OnNotify(int code, void* object, int value)
{
    switch (code)
    {
    case NotifyNotice:
        if (KepGuiStatic* notice = GetStatic(IdNotice))
            notice->SetText(static_cast<const wchar_t*>(object));
        break;
    case NotifyJoinRoom:
        // The value tells which input the join came from: 0 the password popup for the remembered
        // room, 1 the number typed in the search, 2 a room number that object points to as a
        // uint16_t.
        if (value == 0)
            EnterRoom(m_passwordRoomNumber, m_password.GetPassword().c_str());
        else if (value == 1)
            EnterRoom(m_findRoom.GetRoomIndex(), m_findRoom.GetPassword().c_str());
        else if (value == 2 && object != nullptr)
            EnterRoom(*static_cast<const uint16_t*>(object), m_findRoom.GetPassword().c_str());
        break;
    case NotifyRowJoin:
        for (CGuiCtrlRoomInfo* row : m_rows)
        {
            // Only our own rows: the object is read as one.
            if (row == nullptr || row != object)
                continue;
            const CRoomInfo& room = row->GetRoomInfo();
            if (room.m_roomNumber < 0)
                break;
            // A locked room can't be entered yet. Its number is kept until the password popup
            // reports back as NotifyJoinRoom with value 0.
            if (room.m_flag != 0)
            {
                m_passwordRoomNumber = room.m_roomNumber;
                OpenPopup(&m_password, true);
            }
            else
            {
                EnterRoom(room.m_roomNumber, nullptr);
            }
            break;
        }
        break;
    case NotifyPlayerChanged:
        Refresh();
        break;
    case NotifyChannelChosen:
        if (object != nullptr)
            ChangeChannel(static_cast<const CChannelInfo*>(object));
        break;
    default:
        break;
    }
    // Runs for handled codes as well, so CStage sees every notification.
    CStage::OnNotify(code, object, value);
}

bool CLobbyStageBase::OnPacket(CReceivePacket* packet)
{
    switch (packet->GetCommand())
    {
    case CommandMakeRoomResult:
        OnMakeRoomResult(packet);
        break;
    case CommandEnterRoomResult:
        OnEnterRoomResult(packet);
        break;
    case CommandRoomListAnswer:
        OnRoomList(packet);
        break;
    default:
        break;
    }
    // Handled packets are passed on too, with their body already read, and this call alone decides
    // the return value.
    return CGuiDialogWindow::OnPacket(packet);
}
