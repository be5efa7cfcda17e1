/*
 * Fits the shared lobby of CLobbyStageBase to one layout that serves both normal and pet play.
 * OnOpen reads the selected mode into m_petLobby, which then decides the control group, the
 * visible mode button and the game mode chosen on a channel. Switching between the two closes and
 * reopens this same stage. OnCommand sorts clicks into quick joins, popups, paging and channel
 * changes, while room creation comes back as a notification and is built according to the current
 * game mode.
 */
#include "client/stages/CLobbyStage.h"

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/data/ContextPackets.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/common/PopupServices.h"

namespace
{

// Ids 18 to 29 are repeated as plain numbers in kQuickJoins, and 20 and 21 in CreateWithId, so
// renumbering a control here means changing those places too.
const GuiControlBinding kBindings[CLobbyStage::BindingCount] = {
    { 0, "stBackTile", 0 },      { 1, "stGold", 0 },           { 2, "stNotice", 0 },
    { 3, "btMint", 1 },          { 4, "btBack", 1 },           { 5, "btShop", 1 },
    { 6, "btClub", 1 },          { 7, "btRanking", 1 },        { 8, "btDressRoom", 1 },
    { 9, "btMakeRoom", 1 },      { 10, "btMakePetRoom", 1 },   { 11, "btMakeChatRoom", 1 },
    { 12, "btPetPickup", 1 },    { 13, "btInfo", 1 },          { 14, "stMyInfoNotify", 0 },
    { 15, "btOption", 1 },       { 16, "btMessenger", 1 },     { 17, "stMessengerNotify", 0 },
    { 18, "btChatRoom0", 1 },    { 19, "btChatRoom1", 1 },     { 20, "btChatRoom2", 1 },
    { 21, "btChatRoom3", 1 },    { 22, "btBattleSingles", 1 }, { 23, "btBattleDoubles", 1 },
    { 24, "btBasicSingles", 1 }, { 25, "btBasicDoubles", 1 },  { 26, "btPetBattle", 1 },
    { 27, "btPetBattle2", 1 },   { 28, "btPetBasic", 1 },      { 29, "btPetBasic2", 1 },
    { 30, "cRoomList0", 37 },    { 31, "cRoomList1", 37 },     { 32, "cRoomList2", 37 },
    { 33, "cRoomList3", 37 },    { 34, "cRoomList4", 37 },     { 35, "cRoomList5", 37 },
    { 36, "btRoomLeft", 1 },     { 37, "btRoomRight", 1 },     { 38, "btRefresh", 1 },
    { 39, "btChannel00", 3 },    { 40, "btChannel01", 3 },     { 41, "btChannel02", 3 },
    { 42, "btChannel03", 3 },    { 43, "btChannel04", 3 },     { 44, "btChannel05", 3 },
    { 45, "btChannel06", 3 },    { 46, "btChannel07", 3 },     { 47, "btChannel08", 3 },
    { 48, "btChannel", 1 },      { 49, "btModeMatch", 1 },     { 50, "btModePet", 1 },
    { 51, "btModeQuest", 1 },
};

// The values are matched to the fields of LayoutIds by position, so their order matters.
const CLobbyStageBase::LayoutIds kIds = { CLobbyStage::IdMyInfoNotify, CLobbyStage::IdMessengerNotify,
                                          CLobbyStage::IdPetPickup,    CLobbyStage::IdChannelButton,
                                          CLobbyStage::IdFirstRow,     CLobbyStage::IdFirstChannel };

// Quick joins by button: kind, mode, size.
struct QuickJoinButton
{
    int m_id;
    int m_kind;
    int m_mode;
    int m_size;
};

// Button 23, the battle doubles, reads as kind 0, mode 1 and four players. Some buttons share the
// same values, such as 18 and 19, and so start the same quick join.
const QuickJoinButton kQuickJoins[] = {
    { 18, 1, 0, 16 }, { 19, 1, 0, 16 }, { 20, 1, 1, 16 }, { 21, 1, 1, 16 }, { 22, 0, 1, 2 }, { 23, 0, 1, 4 },
    { 24, 0, 0, 2 },  { 25, 0, 0, 4 },  { 26, 2, 1, 2 },  { 27, 2, 1, 2 },  { 28, 2, 0, 2 }, { 29, 2, 0, 2 },
};

// A null control is skipped, so callers can pass the result of GetControl directly.
void SetActive(KepGuiControl* control, bool active)
{
    if (control != nullptr)
        control->SetActive(active);
}

}

CLobbyStage::CLobbyStage() : m_petLobby(false)
{
}

CLobbyStage::~CLobbyStage()
{
    // While the make-room popup still exists: the base would only see it gone.
    CLobbyStage::Destroy();
}

void CLobbyStage::Destroy()
{
    m_makeRoom.Destroy();
    CLobbyStageBase::Destroy();
}

void CLobbyStage::CreateWithId(CGuiWindow* parent, int id)
{
    if (!CreateLobby(parent, id, "Gui_Lobby.xml", kBindings, BindingCount, kIds))
        return;
    if (g_clientConfig.m_enableHousing != 0)
    {
        // These are btChatRoom2 and btChatRoom3. With housing off they are not touched and keep
        // the state the layout gave them.
        for (int houseButton : { 20, 21 })
        {
            if (KepGuiControl* control = GetControl(houseButton))
                control->SetEnabled(true);
        }
    }
}

void CLobbyStage::BindLobbyGroups()
{
    const int shown = m_petLobby ? PetGroup : NormalGroup;
    const int hidden = m_petLobby ? NormalGroup : PetGroup;
    // The channel 0 button binds no group: that channel has chat rooms only.
    for (int type = 1; type < ChannelTypeCount; ++type)
    {
        KepGuiRadioButton* button = GetChannelButton(type);
        if (button == nullptr)
            continue;
        // This runs on every open, so without clearing, the group bound for the other mode would
        // stay attached after a switch.
        button->ClearBoundGroups();
        button->AddBoundGroup(shown);
    }
    // None of the rebound buttons names the other group any more, so it is switched off here
    // directly.
    if (m_layout != nullptr)
        m_layout->SetGroupActive(hidden, false);
}

bool CLobbyStage::OnOpen()
{
    // The order counts: the flag steers BindLobbyGroups, and the groups are bound before the lobby
    // opens.
    m_petLobby = g_clientContext.GetSelectedMode() == 2;
    BindLobbyGroups();
    return OpenLobby();
}

void CLobbyStage::Refresh()
{
    CLobbyStageBase::Refresh();
    SetActive(GetControl(IdPetPickup), m_petLobby);
    SetActive(GetControl(IdModeMatch), false);
    SetActive(GetControl(IdModePet), false);
    SetActive(GetControl(IdModeQuest), false);
    // The one button left visible stands for the way out of the current mode: in the pet lobby
    // IdModePet switches to mode 0, in the normal lobby IdModeMatch switches to mode 2.
    SetActive(GetControl(m_petLobby ? IdModePet : IdModeMatch), true);
}

// The packet starts with the mode byte, followed by the start room and the direction.
void CLobbyStage::SendRoomListRequest(int room, bool forward)
{
    CSendPacket packet(CommandRoomList);
    // A channel of type 0 lists chat rooms whatever the game mode says.
    packet.AddByte(uint8_t(ConnectedChannelType() == 0 ? 1 : g_clientContext.GetGameMode()));
    SendRoomListStartAndDirection(&packet, room, forward);
    SendPopupRequest(&packet);
}

void CLobbyStage::PageLeft()
{
    // With room 7 in the first row, the request goes backward from 6.
    const int first = GetRowNumber(0);
    // Kept: from the second room the page asks backward from 1, not from 0.
    RequestRoomList(first == 1 ? 1 : first - 1, false, true);
}

void CLobbyStage::PageRight()
{
    // A page that is not full has no next page, so the same one is requested again from its first
    // room.
    if (m_roomList.GetCount() < RowCount)
    {
        RequestRoomList(GetRowNumber(0), true, true);
        return;
    }
    // The next page starts after the last room shown: if that is 12, the request starts at 13.
    // With -1 nothing is requested.
    const int last = LastShownRoomNumber();
    if (last != -1)
        RequestRoomList(last + 1, true, true);
}

void CLobbyStage::SwitchMode(int mode)
{
    // Kept: the switch waits a second, as players were used to.
    CGameNet::Pause(ModeSwitchSleepMs);
    // The mode has to be stored before OnOpen, which derives m_petLobby from it.
    g_clientContext.SetSelectedMode(mode);
    ChooseGameMode(mode);
    // Closing and opening again rebuilds the groups and buttons for the new mode without leaving
    // the stage.
    OnClose();
    OnOpen();
}

void CLobbyStage::OnCommand(int id)
{
    // The table is searched first, so an id listed in it never reaches the switch below.
    for (const QuickJoinButton& button : kQuickJoins)
    {
        if (button.m_id == id)
        {
            QuickJoin(button.m_kind, button.m_mode, button.m_size);
            return;
        }
    }
    switch (id)
    {
    case IdMakeRoom:
    case IdMakePetRoom:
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
    case IdRoomLeft:
        PageLeft();
        break;
    case IdRoomRight:
        PageRight();
        break;
    case IdRefresh:
        OpenPopup(&m_findRoom, true);
        break;
    case IdChannelButton:
        // The filter is set before the popup opens and limits it by the type of the connected
        // channel.
        m_serverList.SetServerFilter(ConnectedChannelType());
        OpenPopup(&m_serverList, true);
        break;
    case IdModeMatch:
        // Going to the pet lobby needs the feature enabled and at least one pet, checked in that
        // order, so a player sees one message at most. The way back through IdModePet has no
        // condition.
        if (g_clientConfig.m_enablePet == 0)
            ShowMessageKey("MSG_WORK_IN_PROGRESS");
        else if (g_userInfo.GetPetCount() <= 0)
            ShowMessageKey("MSG_NO_PET");
        else
            SwitchMode(2);
        break;
    case IdModePet:
        SwitchMode(0);
        break;
    // The channel type is the distance from the first channel button: IdFirstChannel + 3 asks for
    // type 3. Ids outside the range go to the base.
    default:
        // Kept: the buttons of channel types 7 and 8 lead nowhere in this layout.
        if (id >= IdFirstChannel && id <= IdFirstChannel + 6)
            ChangeChannelByType(id - IdFirstChannel);
        else
            CLobbyStageBase::OnCommand(id);
        break;
    }
}

void CLobbyStage::OnNotify(int code, void* object, int value)
{
    if (code == NotifyChannelConnected)
    {
        SendLobbyEntered();
        CheckConnectedChannel();
        const int type = ConnectedChannelType();
        // Type 0 takes precedence, so even the pet lobby works in mode 1 on such a channel;
        // otherwise the mode is 2 for pets and 0 for normal play.
        ChooseGameMode(type == 0 ? 1 : m_petLobby ? 2 : 0);
        // The list comes after the mode is chosen, because SendRoomListRequest writes the game
        // mode into its packet.
        RequestRoomList(0, true, false);
    }
    else if (code == NotifyMakeRoom)
    {
        // Kept: the game mode, not the popup that asked, decides what is made.
        switch (g_clientContext.GetGameMode())
        {
        case 0:
            MakeGameRoom();
            break;
        case 1:
            MakeChatRoom();
            break;
        case 2:
            MakePetRoom();
            break;
        default:
            break;
        }
    }
    // The base receives both codes handled above as well as all others.
    CLobbyStageBase::OnNotify(code, object, value);
}

void CLobbyStage::MakeGameRoom()
{
    const int mode = m_makeRoom.GetGameMode();
    int matchLength = m_makeRoom.GetMatchLength();
    int players = m_makeRoom.GetMaxPlayers();
    // The popup's match length and player count are overridden for this mode, whatever was chosen
    // there.
    if (mode == 2)
    {
        // Guardian rooms are doubles without a tie-break.
        matchLength = 0;
        players = 4;
    }
    const bool isPrivate = m_makeRoom.IsPrivate();
    // The named copies keep the text alive while SendMakeRoom uses the pointers from c_str.
    const std::wstring name = m_makeRoom.GetRoomName();
    const std::wstring password = m_makeRoom.GetPassword();
    SendMakeRoom(name.c_str(), 0, mode, matchLength, players, isPrivate, 0, m_makeRoom.GetLevelRange(),
                 isPrivate ? password.c_str() : nullptr);
}

// Pet rooms are of kind 2 and hold two players; the popup's player count is not read. As in
// MakeGameRoom, a password is passed only for a private room.
void CLobbyStage::MakePetRoom()
{
    const bool isPrivate = m_makeRoom.IsPrivate();
    const std::wstring name = m_makeRoom.GetRoomName();
    const std::wstring password = m_makeRoom.GetPassword();
    SendMakeRoom(name.c_str(), 2, m_makeRoom.GetGameMode(), m_makeRoom.GetMatchLength(), 2, isPrivate, 0,
                 m_makeRoom.GetLevelRange(), isPrivate ? password.c_str() : nullptr);
}

void CLobbyStage::MakeRoomFromQuickJoin()
{
    const std::wstring name = GetRandomRoomName();
    const bool chat = m_quickKind == 1;
    // The court lists pair the other way round: GetRandomCourt draws from EnableChatCourt.
    const int court = chat ? g_clientContext.GetRandomCourt() : g_clientContext.GetRandomChatCourt();
    // The room repeats the quick join's values: kind 0, mode 1 and size 4 make a public room for
    // four with match length 0, no password and the quick join level range. A chat room gets
    // NoLevelRange instead.
    SendMakeRoom(name.c_str(), m_quickKind, m_quickMode, 0, m_quickSize, false, court,
                 chat ? NoLevelRange : QuickJoinLevelRange, nullptr);
}
