/*
 * Runs the lobby layout that shows one room list and narrows it with a filter mask. CreateWithId
 * hands the control table and the id set to the base, which finds rows and channel buttons by
 * number. Button presses arrive in OnCommand and menu picks in OnMenuCommand; they lead to a
 * popup, a quick join, a channel change or a new list request. Each list request carries the mask
 * of the filter checked at that moment. When a quick join ends with answer -3, the base calls
 * MakeRoomFromQuickJoin, which settles whatever the remembered request left open and asks for a
 * room of its own.
 */
#include "client/stages/CLobbyStage2.h"

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/data/ContextPackets.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/common/PopupServices.h"

namespace
{

// The first column must agree with the enum in the header, because controls are looked up by those
// numbers. Rows 29 to 34 and channels 38 to 46 have to stay unbroken runs. BindingCount sizes the
// array, so a new entry means raising it as well.
const GuiControlBinding kBindings[CLobbyStage2::BindingCount] = {
    { 0, "stBackTile", 0 },
    { 1, "stGold", 0 },
    { 2, "stNotice", 0 },
    { 3, "btMint", 1 },
    { 4, "btBack", 1 },
    { 5, "btShop", 1 },
    { 6, "btClub", 1 },
    { 7, "btRanking", 1 },
    { 8, "btDressRoom", 1 },
    { 9, "btMakeRoom", 1 },
    { 10, "btMakeChatRoom", 1 },
    { 11, "btPetPickup", 1 },
    { 12, "btInfo", 1 },
    { 13, "stMyInfoNotify", 0 },
    { 14, "btOption", 1 },
    { 15, "btMessenger", 1 },
    { 16, "stMessengerNotify", 0 },
    { 17, "cmQuickBasic", 11 },
    { 18, "cmQuickBattle", 11 },
    { 19, "cmQuickPet", 11 },
    { 20, "btQuickRandom", 1 },
    { 21, "btQuickChatSquare0", 1 },
    { 22, "btQuickChatSquare1", 1 },
    { 23, "btQuickChatHouse0", 1 },
    { 24, "btQuickChatHouse1", 1 },
    { 25, "btQuickBasic", 1 },
    { 26, "btQuickBattle", 1 },
    { 27, "btQuickPet", 1 },
    { 28, "btQuickGuardian", 1 },
    { 29, "cRoomList0", 37 },
    { 30, "cRoomList1", 37 },
    { 31, "cRoomList2", 37 },
    { 32, "cRoomList3", 37 },
    { 33, "cRoomList4", 37 },
    { 34, "cRoomList5", 37 },
    { 35, "btRoomLeft", 1 },
    { 36, "btRoomRight", 1 },
    { 37, "btRefresh", 1 },
    { 38, "btChannel00", 3 },
    { 39, "btChannel01", 3 },
    { 40, "btChannel02", 3 },
    { 41, "btChannel03", 3 },
    { 42, "btChannel04", 3 },
    { 43, "btChannel05", 3 },
    { 44, "btChannel06", 3 },
    { 45, "btChannel07", 3 },
    { 46, "btChannel08", 3 },
    { 47, "btFilterChatAll", 3 },
    { 48, "btFilterChatSquare", 3 },
    { 49, "btFilterChatHouse", 3 },
    { 50, "btFilterAll", 3 },
    { 51, "btFilterBasic", 3 },
    { 52, "btFilterBattle", 3 },
    { 53, "btFilterPet", 3 },
    { 54, "btFilterGuardian", 3 },
    { 55, "btChannel", 1 },
};

// Values are matched by position, not by name: two swapped entries would still compile and bind
// the wrong controls.
const CLobbyStageBase::LayoutIds kIds = { CLobbyStage2::IdMyInfoNotify, CLobbyStage2::IdMessengerNotify,
                                          CLobbyStage2::IdPetPickup,    CLobbyStage2::IdChannelButton,
                                          CLobbyStage2::IdFirstRow,     CLobbyStage2::IdFirstChannel };

// 255 survives the cast to a byte in QuickJoin, so the stored value still compares equal in
// MakeRoomFromQuickJoin. A -1 would come back as 255 and no longer match.
const int AnyKind = 255;
const int AnyMode = 255;
// Zero is free to mean an open size because the sizes asked for here are 2 and 4.
const int AnySize = 0;

// The room-kind masks of the filter positions: chat channels, then the others.
const int kChatMasks[] = { 3, 1, 2 };
// The first mask is the union of the other four: 0x30 | 0xC0 | 0x600 | 0x100 = 0x7F0. A bit added
// to one of them belongs in the first too.
const int kGameMasks[] = { 0x7F0, 0x30, 0xC0, 0x600, 0x100 };

void SetActive(KepGuiControl* control, bool active)
{
    if (control != nullptr)
        control->SetActive(active);
}

}

// Until CreateWithId has found the filter buttons, the null m_filterAll makes GetRoomFilter return
// 0.
CLobbyStage2::CLobbyStage2() : m_filterChatAll(nullptr), m_filterAll(nullptr)
{
}

CLobbyStage2::~CLobbyStage2()
{
    // While the make-room popup still exists: the base would only see it gone.
    CLobbyStage2::Destroy();
}

void CLobbyStage2::Destroy()
{
    // The base knows this popup only through GetMakeRoomPopup and does not destroy it, so it goes
    // here, before the stage that is its parent.
    m_makeRoom.Destroy();
    CLobbyStageBase::Destroy();
}

void CLobbyStage2::CreateWithId(CGuiWindow* parent, int id)
{
    // If the layout fails to load, the filter pointers stay null and no control is touched.
    if (!CreateLobby(parent, id, "Gui_Lobby_2.xml", kBindings, BindingCount, kIds))
        return;
    // The two settings work in opposite directions: housing enables its buttons when on, while the
    // guardian game disables its filter when off. The other case leaves the state from the layout
    // alone.
    if (g_clientConfig.m_enableHousing != 0)
    {
        for (int houseButton : { 23, 24 })
        {
            if (KepGuiControl* control = GetControl(houseButton))
                control->SetEnabled(true);
        }
    }
    if (g_clientConfig.m_enableGuardianGame == 0)
    {
        if (KepGuiControl* guardian = GetControl(IdFilterGuardian))
            guardian->SetEnabled(false);
    }
    KepGuiControl* chatAll = GetControl(IdFilterChatAll);
    KepGuiControl* all = GetControl(IdFilterAll);
    m_filterChatAll = chatAll != nullptr ? chatAll->AsRadioButton() : nullptr;
    m_filterAll = all != nullptr ? all->AsRadioButton() : nullptr;
}

bool CLobbyStage2::OnOpen()
{
    return OpenLobby();
}

void CLobbyStage2::Refresh()
{
    CLobbyStageBase::Refresh();
    if (g_clientConfig.m_enablePet != 0)
        SetActive(GetControl(IdPetPickup), true);
    const int type = ConnectedChannelType();
    // Types 1 to 4 go on as game channels, 7 and 8 with the extras off. For 0, 5, 6 and anything
    // outside 0 to 8 the quick buttons stay as they were.
    if (type < 1 || (type > 4 && type < 7) || type > 8)
        return;
    const bool gameChannel = type <= 4;
    for (int quick : { IdQuickBasic, IdQuickBattle })
    {
        // On types 7 and 8 these two buttons lose just their menu, while the pet and guardian
        // buttons are made inactive.
        if (KepGuiControl* control = GetControl(quick))
            control->EnableContextMenu(gameChannel);
    }
    SetActive(GetControl(IdQuickPet), gameChannel);
    SetActive(GetControl(IdQuickGuardian), gameChannel);
}

int CLobbyStage2::GetRoomFilter() const
{
    // A mask of 0 stands for no usable filter: no layout, no filter button, or a checked position
    // outside the table.
    if (m_layout == nullptr || m_filterAll == nullptr)
        return 0;
    const int position = m_layout->GetCheckedRadioIndex(m_filterAll->GetGroupID());
    // Kept: a chat channel reads the same group, so its first three places pick the chat kinds.
    if (ConnectedChannelType() == 0)
        return position >= 0 && position < 3 ? kChatMasks[position] : 0;
    return position >= 0 && position < 5 ? kGameMasks[position] : 0;
}

void CLobbyStage2::SendRoomListRequest(int room, bool forward)
{
    // The mask has to come first in the body, ahead of the start and direction that the base
    // appends for both lobbies.
    CSendPacket packet(CommandFilteredRoomList);
    packet.AddInt(GetRoomFilter());
    SendRoomListStartAndDirection(&packet, room, forward);
    SendPopupRequest(&packet);
}

void CLobbyStage2::OnCommand(int id)
{
    switch (id)
    {
    case IdMakeRoom:
        OpenPopup(&m_makeRoom, true);
        break;
    case IdMakeChatRoom:
        OpenPopup(&m_makeChatRoom, true);
        break;
    case IdPetPickup:
        OpenPetPickup();
        break;
    case IdInfo:
        OpenSharedPopup(PopupMyInfo);
        break;
    case IdOption:
        OpenSharedPopup(PopupOption);
        break;
    case IdMessenger:
        OpenSharedPopup(PopupMessenger);
        break;
    case IdQuickRandom:
        // In game mode 1 the random join is held to chat rooms (kind 1); otherwise the kind is
        // open as well as mode and size.
        QuickJoin(g_clientContext.GetGameMode() == 1 ? 1 : AnyKind, AnyMode, AnySize);
        break;
    // Both buttons of a pair send the same request. For kind 1, mode 0 is a square and mode 1 a
    // house.
    case 21:
    case 22:
        QuickJoin(1, 0, AnySize);
        break;
    case 23:
    case 24:
        QuickJoin(1, 1, AnySize);
        break;
    case IdQuickBasic:
        QuickJoin(0, 0, AnySize);
        break;
    case IdQuickBattle:
        QuickJoin(0, 1, AnySize);
        break;
    case IdQuickPet:
        // The setting is checked at the press too, so a button left active answers with a message
        // and sends no request.
        if (g_clientConfig.m_enablePet != 0)
            QuickJoin(2, AnyMode, AnySize);
        else
            ShowMessageKey("MSG_WORK_IN_PROGRESS");
        break;
    case IdQuickGuardian:
        if (g_clientConfig.m_enableGuardianGame != 0)
            QuickJoin(0, 2, AnySize);
        else
            ShowMessageKey("MSG_WORK_IN_PROGRESS");
        break;
    case IdRoomLeft:
    {
        // Pages back from the room before the first one shown: 13 asks from 12 backwards, while 1
        // stays 1. A first number of -1 gives -2, which WireStart sends as 0.
        const int first = GetRowNumber(0);
        RequestRoomList(first == 1 ? 1 : first - 1, false, true);
        break;
    }
    case IdRoomRight:
        // A list shorter than the rows has nothing after it, so the same page is asked for again.
        // A full one goes on past its last number: 27 asks from 28 forwards.
        if (m_roomList.GetCount() < RowCount)
            RequestRoomList(GetRowNumber(0), true, true);
        else if (LastShownRoomNumber() != -1)
            RequestRoomList(LastShownRoomNumber() + 1, true, true);
        break;
    // This button opens the room search; it sends no list request itself.
    case IdRefresh:
        OpenPopup(&m_findRoom, true);
        break;
    case IdChannelButton:
        m_serverList.SetServerFilter(ConnectedChannelType());
        OpenPopup(&m_serverList, true);
        break;
    default:
        // The distance from the first channel id is the channel type: 40 - 38 = 2. A filter press
        // needs no such sum, since GetRoomFilter reads the checked button; it skips the throttle
        // so that a quick change of filter is not dropped.
        if (id >= IdFirstChannel && id < IdFirstChannel + ChannelTypeCount)
            ChangeChannelByType(id - IdFirstChannel);
        else if (id >= IdFilterChatAll && id <= IdFilterGuardian)
            RequestRoomList(0, true, false);
        else
            CLobbyStageBase::OnCommand(id);
        break;
    }
}

void CLobbyStage2::OnMenuCommand(int controlId, int itemIndex, KepGuiContextMenu*, KepGuiControl*)
{
    // The menus have two usable entries: 0 asks for size 2 and 1 for size 4. Other indexes are
    // ignored.
    if (itemIndex != 0 && itemIndex != 1)
        return;
    const int size = itemIndex == 0 ? 2 : 4;
    switch (controlId)
    {
    case IdMenuQuickBasic:
        QuickJoin(0, 0, size);
        break;
    case IdMenuQuickBattle:
        QuickJoin(0, 1, size);
        break;
    case IdMenuQuickPet:
        // The pet menu picks the mode, always singles.
        QuickJoin(2, itemIndex, 2);
        break;
    default:
        break;
    }
}

void CLobbyStage2::OnChannelConnected()
{
    // Reached through OnNotify once the connection stands, so ConnectedChannelType already names
    // the new channel. The list request is not throttled, because the rooms of the old channel
    // must be cleared from the rows.
    SendLobbyEntered();
    CheckConnectedChannel();
    ChooseGameMode(ConnectedChannelType() == 0 ? 1 : 0);
    RequestRoomList(0, true, false);
}

void CLobbyStage2::OnNotify(int code, void* object, int value)
{
    if (code == NotifyChannelConnected)
        OnChannelConnected();
    else if (code == NotifyMakeRoom)
    {
        // Kept: the channel, not the popup that asked, decides what is made.
        if (ConnectedChannelType() == 0)
            MakeChatRoom();
        else
            MakeGameRoom();
    }
    // The base gets each code as well, including the two handled above, so that CStage sees it.
    CLobbyStageBase::OnNotify(code, object, value);
}

void CLobbyStage2::MakeGameRoom()
{
    // Name and password are held in locals so that the c_str pointers stay valid throughout the
    // SendMakeRoom call.
    const bool isPrivate = m_makeRoom.IsPrivate();
    const std::wstring name = m_makeRoom.GetRoomName();
    const std::wstring password = m_makeRoom.GetPassword();
    SendMakeRoom(name.c_str(), m_makeRoom.GetRoomKind(), m_makeRoom.GetGameMode(), m_makeRoom.GetMatchLength(),
                 m_makeRoom.GetMaxPlayers(), isPrivate, 0, m_makeRoom.GetLevelRange(),
                 isPrivate ? password.c_str() : nullptr);
}

void CLobbyStage2::OnRoomResultAccepted(int kind)
{
    // The base calls this before it changes the stage, with the kind from the server's answer and
    // not the one asked for.
    ChooseGameMode(kind);
}

const char* CLobbyStage2::EnterRefusedKey(int result) const
{
    return result == -1 ? "MSG_ROOM_PLAYING" : CLobbyStageBase::EnterRefusedKey(result);
}

void CLobbyStage2::MakeRoomFromQuickJoin()
{
    // Works on copies, so the remembered request stays as it was sent.
    int kind = m_quickKind;
    int mode = m_quickMode;
    int size = m_quickSize;
    int levelRange = QuickJoinLevelRange;
    int court = 0;
    // Type 7 rules out the random pet kind and the random guardian mode, and turns an open size
    // into 4.
    const bool guildChannel = ConnectedChannelType() == 7;
    if (kind == 1)
    {
        // The court lists pair the other way round: GetRandomCourt draws from EnableChatCourt.
        court = g_clientContext.GetRandomCourt();
        // Chat rooms carry no level limit. The court drawn above counts for squares only, since
        // SendMakeRoom puts the house level in its place when mode is 1.
        levelRange = NoLevelRange;
        if (mode == AnyMode)
            mode = CClientContext::NextRandom() % 2;
        // Chat rooms take 16 whatever size was asked for.
        size = 16;
    }
    else
    {
        court = g_clientContext.GetRandomChatCourt();
        if (kind == AnyKind)
        {
            kind = 0;
            // One draw in five gives a pet room, and only to a player with a current pet.
            if (!guildChannel && g_userInfo.HasCurrentPet() && CClientContext::NextRandom() % 5 == 0)
                kind = 2;
        }
        if (mode == AnyMode)
        {
            // Reads the kind settled just above, so the order matters: a kind that became 2 must
            // not draw mode 2. With the guardian game on, kind 0 draws from 0 to 2, otherwise from
            // 0 and 1.
            const bool guardianToo = !guildChannel && kind == 0 && g_clientConfig.m_enableGuardianGame != 0;
            mode = CClientContext::NextRandom() % (guardianToo ? 3 : 2);
        }
        // Depends on both kind and mode, so it comes last. An open request on type 7 becomes kind
        // 0, mode 0 or 1, size 4; elsewhere kind 2 gives 2 and mode 2 gives 4.
        if (size == AnySize)
        {
            if (kind == 2)
                size = 2;
            else if (mode == 2 || guildChannel)
                size = 4;
            else
                size = CClientContext::NextRandom() % 2 == 0 ? 2 : 4;
        }
    }
    const std::wstring name = GetRandomRoomName();
    SendMakeRoom(name.c_str(), kind, mode, 0, size, false, court, levelRange, nullptr);
}
