/*
 * Runs the room where players gather before a match, as the shared base that a concrete room stage
 * completes through hooks such as OnCreated, RefreshLayout and BubbleAnchor. CreateWithId must
 * load the layout before OnOpen can fill the cards from the room's user list. User input mostly
 * becomes a request to the server, and the visible change follows when the answer reaches
 * OnPacket, which updates the user list, the cards and the match players together and ends in
 * Refresh. Those three stores are all keyed by room id, so code that moves a user has to change
 * them in step. FrameMove handles the timers and polled keys, and Render draws the chat bubbles
 * and ages them out.
 */
#include "client/stages/rooms/CRoomGameStageBase.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/items/GuardianInfoMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/config/CClientContext.h"
#include "client/data/CEmotionList.h"
#include "client/data/CMessenger.h"
#include "client/data/CRoomUserList.h"
#include "client/data/ChatMacros.h"
#include "client/data/ContextPackets.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/controls/KepGuiElement.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/character/CGuiPopMyInfo.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/room/CGuiCtrlRoomCharCard.h"
#include "client/popups/room/CGuiCtrlSpectator.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CStageManager.h"
#include "client/stages/rooms/RoomPackets.h"
#include "engine/include/IKepInput.h"
#include "engine/include/KepExports.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>

using namespace GameProtocol;

namespace
{

const int kGameTypePet = 2;
const int kMatchTypeGuardian = 2;
const int kControlPartner = 3;
// Lies outside the 0 and 1 that TeamOf gets from id % 2, so a spectator never shares a team number
// with a player.
const int kSpectatorTeam = 2;
// Positions 0-3 show on the cards cCharCard01, 02, 00 and 03.
const int kCardOffsets[CRoomGameStageBase::PositionCount] = { 1, 2, 0, 3 };

// The chat line's edit box as the macro keys see it.
class EditBoxMacroLine : public IChatMacroEditLine
{
public:
    // Borrows the edit box without owning it. FrameMove builds one of these on the stack for each
    // call, so it must not be kept beyond that call.
    explicit EditBoxMacroLine(KepGuiEditBox* edit) : m_edit(edit) {}
    bool HasFocusAndIsActive() override { return m_edit->HasFocus() && m_edit->IsActive(); }
    void GetTextCopy(wchar_t* out, int units) override { m_edit->GetTextCopy(out, units); }
    void SetText(const wchar_t* text) override { m_edit->SetText(text, false); }

private:
    KepGuiEditBox* m_edit;
};

// Turns a missing text into an empty string, so callers can hand the result straight to a control
// or a bubble.
const wchar_t* TextOf(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

void ShowMessageKey(const char* key)
{
    ShowPopupMessageKey(key, 1);
}

// The name a match player goes by in the room: its pet's for a pet player.
const wchar_t* PlayerRoomName(const CTennisPlayer* player)
{
    return player->GetControlType() == kControlPartner ? player->GetPetName() : player->GetName();
}

// These two motions are not played when a chat line names them; AddChatLine still shows the
// bubble. The comparison ignores case.
bool IsQuietEmotion(const char* motion)
{
    return _stricmp(motion, "MT_QVM_EMO_TAI_BOW") == 0 || _stricmp(motion, "MT_QVM_EMO_LOVE") == 0;
}

}

// The cards and observers start out null, so GetCard and GetObserverCard return null until a
// layout has been loaded.
CRoomGameStageBase::CRoomGameStageBase(const Layout& layout)
    : m_layoutInfo(layout), m_cards(), m_observers(), m_roomSize(0), m_court(0), m_focusPending(0),
      m_startRequested(false), m_idleTimer(0.0f), m_roomInfoSound(false), m_chatLockNotice(false)
{
    m_roomKind = RoomKindGame;
}

CRoomGameStageBase::~CRoomGameStageBase()
{
    // Virtual dispatch no longer reaches a derived class from a destructor, so the qualified name
    // spells out which Destroy runs here.
    CRoomGameStageBase::Destroy();
}

void CRoomGameStageBase::Destroy()
{
    m_bubbleLabel.ReleaseTexture();
    m_roomOption.Destroy();
    ClearBubbles();
    CStage::Destroy();
    // The cards went with the layout.
    for (CGuiCtrlRoomCharCard*& card : m_cards)
        card = nullptr;
    // These pointers are only borrowed from the layout, and later code decides by a null test
    // whether a control exists, so none may outlive CStage::Destroy.
    for (CGuiCtrlSpectator*& observer : m_observers)
        observer = nullptr;
    m_chatEdit = nullptr;
    m_chatListBox = nullptr;
}

// Null means either that the position is out of range or that the layout has no card there, so
// callers need just one test.
CGuiCtrlRoomCharCard* CRoomGameStageBase::GetCard(int position) const
{
    return IsPlayerPosition(position) ? m_cards[position] : nullptr;
}

CGuiCtrlSpectator* CRoomGameStageBase::GetObserverCard(int index) const
{
    return index >= 0 && index < ObserverCount ? m_observers[index] : nullptr;
}

int CRoomGameStageBase::GetBubbleCount(int position) const
{
    return IsPlayerPosition(position) ? int(m_bubbles[position].size()) : 0;
}

// GetBubbleCount returns 0 for a bad position, so this one range test covers both arguments:
// position 7 has a count of 0 and every index is refused.
const CChatBubble* CRoomGameStageBase::GetBubble(int position, int index) const
{
    if (index < 0 || index >= GetBubbleCount(position))
        return nullptr;
    return m_bubbles[position][size_t(index)].get();
}

void CRoomGameStageBase::SetActive(int id, bool active)
{
    if (KepGuiControl* control = GetControl(id))
        control->SetActive(active);
}

CCharInfo* CRoomGameStageBase::FindUser(int roomId)
{
    return m_roomUsers != nullptr ? m_roomUsers->FindById(roomId) : nullptr;
}

// False while there is no user list, so the room then behaves as it does for an ordinary member.
bool CRoomGameStageBase::IsMaster()
{
    return m_roomUsers != nullptr && m_roomUsers->GetMyMaster() != 0;
}

bool CRoomGameStageBase::IsMyselfReady()
{
    return m_roomUsers != nullptr && m_roomUsers->GetMyReady() != 0;
}

// If the layout fails to load, the method stops before any control is looked up: the cards stay
// null and OnCreated is not called.
void CRoomGameStageBase::CreateWithId(CGuiWindow* parent, int id)
{
    CRoomStage::CreateWithId(parent, id);
    SetName("ROOM");
    if (!LoadLayout(m_layoutInfo.m_xmlName, m_layoutInfo.m_table, m_layoutInfo.m_rowCount, nullptr, false))
        return;
    // The card ids do not follow the positions: position 2 takes the control at IdFirstCard + 0
    // and position 0 the one at IdFirstCard + 1. The cast is unchecked, so the layout's table has
    // to create room character cards under these ids.
    for (int position = 0; position < PositionCount; ++position)
        m_cards[position] = static_cast<CGuiCtrlRoomCharCard*>(GetControl(IdFirstCard + kCardOffsets[position]));
    m_chatHistory.CreateWithFont(this, CGuiRect(8, 715, 908, 750), ChatHistoryId,
                                 g_clientContext.GetDefaultFontFace().c_str(), g_clientContext.GetDefaultFontHeight());
    KepGuiControl* chat = GetControl(m_layoutInfo.m_chatEdit);
    KepGuiIMEEditBox* ime = chat != nullptr ? chat->AsIMEEditBox() : nullptr;
    // Stays null when the layout has no such control or it is not an IME edit box; the users of
    // m_chatEdit test for that.
    m_chatEdit = ime;
    if (ime != nullptr)
        ime->SetShowIndicator(true);
    m_bubbleLabel.SetImage("BubbleBox_Back");
    m_bubbleLabel.SetTextColor(0xFF000000);
    m_roomOption.CreateInParent(this);
    GetSharedPopup(PopupMessenger);
    // Called last, so a derived stage finds the controls, the player cards and the chat edit
    // already in place.
    OnCreated();
}

// Resets what belongs to one visit, then either starts an empty room or resumes the one kept
// through a match, depending on the previous stage. The cards are initialised before they are
// filled from the user list, and Refresh comes after the base class has opened.
bool CRoomGameStageBase::OnOpen()
{
    m_idleTimer = 0.0f;
    m_startRequested = false;
    m_roomInfoSound = false;
    if (m_myInfo != nullptr)
    {
        m_myInfo->OnOpen();
        m_myInfo->SetOpen(false);
    }
    m_chatHistory.Clear();
    if (CCharInfo* current = g_userInfo.GetCurrentChar())
        current->m_ready = 0;
    // The focus is not requested here but in the next FrameMove, which clears this flag.
    m_focusPending = 1;
    if (m_chatEdit != nullptr)
        m_chatEdit->ClearText();
    CStageManager* manager = CStageManager::GetInstance();
    // Coming from the lobby means a different room, so users, chat blocks, closed places and
    // guardian slots of the last one are wiped. From any other stage the users are kept, only
    // their ready flags are cleared, and the server is told that this client is back.
    if (manager->GetPreviousIndex() == StageLobby)
    {
        m_court = 0;
        if (m_roomUsers != nullptr)
            m_roomUsers->RemoveAll();
        CChatBlockList& blocks = GetChatBlockList();
        blocks.m_teamChat = false;
        blocks.m_users.Clear();
        blocks.m_allChatBlocked = false;
        for (CGuiCtrlRoomCharCard* card : m_cards)
        {
            if (card != nullptr)
                card->SetClosed(false);
        }
        for (CGuiCtrlSpectator* observer : m_observers)
        {
            if (observer != nullptr)
                observer->SetClosed(false);
        }
        GuardianInfoMgr::GetInstance()->ClearSlots();
    }
    else
    {
        if (m_roomUsers != nullptr)
            m_roomUsers->ClearReady();
        CSendPacket back(kRoomBackFromMatch);
        SendRequest(&back);
    }
    for (CGuiCtrlRoomCharCard* card : m_cards)
    {
        if (card != nullptr)
            card->OnInit();
    }
    OnOpenCards();
    // In a pet room a player at position 0 or 1 has its pet two positions further on, so card 0
    // pairs with card 2 and card 1 with card 3. Passing null in other modes undoes a pairing left
    // from an earlier room.
    const bool petRoom = g_clientContext.GetGameMode() == kGameTypePet;
    if (m_cards[0] != nullptr)
        m_cards[0]->SetPartnerCard(petRoom ? m_cards[2] : nullptr);
    if (m_cards[1] != nullptr)
        m_cards[1]->SetPartnerCard(petRoom ? m_cards[3] : nullptr);
    // Matters when coming back from a match, as the user list was kept; after the lobby it has
    // just been emptied.
    for (int position = 0; position < PositionCount; ++position)
    {
        CCharInfo* user = FindUser(position);
        if (user != nullptr && m_cards[position] != nullptr)
            m_cards[position]->ApplyCharacter(*user);
    }
    for (int index = 0; index < ObserverCount; ++index)
    {
        CCharInfo* user = FindUser(FirstObserverId + index);
        if (user != nullptr && m_observers[index] != nullptr)
            m_observers[index]->SetCharacter(*user);
    }
    CSoundManager::GetInstance()->PlayBGM(BgmRoom, TRUE);
    ClearBubbles();
    if (TennisGameMgr* match = GetMatch())
    {
        for (int index = 0; index < match->GetPlayerCount(); ++index)
            match->GetPlayer(index)->ClearTransformation();
    }
    LoadDefaultChatMacros();
    ApplyMapStatics();
    CRoomStage::OnOpen();
    Refresh();
    // The relay connection is dropped each time the room opens, after the stage is fully set up.
    if (CGameNet* relay = GetRelayNet())
        relay->DisconnectRelay();
    return true;
}

void CRoomGameStageBase::OnClose()
{
    // The room's users stay for the match.
    if (m_chatEdit != nullptr)
        m_chatEdit->ClearText();
}

// Copies the room record into the client context, where other code reads the mode, match type,
// rule, player count and court. Change m_room first and then call this, as OnRoomInfo and
// OnMatchType do.
void CRoomGameStageBase::ApplyRoomSettings()
{
    ChooseGameMode(m_room.m_mode);
    g_clientContext.SetMatchType(m_room.m_settings[0]);
    g_clientContext.SetMatchRule(m_room.m_settings[1]);
    g_clientContext.SetPlayerCount(m_room.m_settings[2]);
    g_clientContext.SetCourt(m_room.m_court);
    ApplyMapStatics();
}

// Rebuilds the visible state from the stored data instead of tracking changes, so it can be called
// at any time after the layout is loaded. OnPacket calls it after each packet. Controls that a
// layout lacks are skipped.
void CRoomGameStageBase::Refresh()
{
    if (KepGuiStatic* gold = GetStatic(IdGold))
        gold->SetTextNumber(g_userInfo.GetGold());
    if (KepGuiStatic* notice = GetStatic(IdNotice))
        notice->SetText(g_clientContext.GetNotice());
    SetActive(m_layoutInfo.m_messengerNotify, CMessenger::GetInstance()->HasPendingRequest());
    if (KepGuiButton* chatTo = GetButton(m_layoutInfo.m_chatTo))
        chatTo->SetText(TextOf(GetChatBlockList().m_teamChat ? "GUI_CHAT_TEAM" : "GUI_CHAT_ALL"));
    if (KepGuiStatic* levels = GetStatic(IdLevelRange))
    {
        // A negative range leaves the label empty, zero shows a single level and a positive one
        // shows both limits. With a range of 0 and a level of 12 the label reads "Lv.12".
        if (m_room.m_levelRange < 0)
            levels->SetText(L"");
        else if (m_room.m_levelRange == 0)
            levels->SetTextFormat(L"Lv.%d", int(m_room.m_level));
        else
            levels->SetTextFormat(L"Lv.%d - %d", m_room.GetMinLevel(), m_room.GetMaxLevel());
    }
    // Room numbers count from zero in the record and from one on screen: number 0 is shown as
    // "1.".
    if (KepGuiStatic* name = GetStatic(IdRoomName))
        name->SetTextFormat(L"%d. %ls", m_room.m_roomNumber + 1, m_room.m_name);
    SetActive(IdLock, m_room.m_flag != 0);
    // The master gets Start, the room options and the map arrows; everyone else gets Ready in
    // place of Start.
    const bool master = IsMaster();
    SetActive(IdStart, master);
    SetActive(IdRoomOption, master);
    SetActive(IdReady, !master);
    if (master)
    {
        if (KepGuiControl* start = GetControl(IdStart))
        {
            const bool ready = IsEveryoneReady();
            start->SetEnabled(ready);
            // Both states are set so that the blinking does not change when the mouse moves over
            // the button. Start blinks once everyone is ready, while Ready blinks until the user
            // has pressed it.
            for (int state : { KEPGUI_STATE_NORMAL, KEPGUI_STATE_OVER })
            {
                if (ready)
                    start->SetStateBlink(state, true, 0.0f, -1);
                else
                    start->ClearStateEffect(state);
            }
        }
    }
    else if (KepGuiControl* ready = GetControl(IdReady))
    {
        const bool isReady = IsMyselfReady();
        for (int state : { KEPGUI_STATE_NORMAL, KEPGUI_STATE_OVER })
        {
            if (isReady)
                ready->ClearStateEffect(state);
            else
                ready->SetStateBlink(state, true, 0.0f, -1);
        }
    }
    SetActive(IdMapPrev, master);
    SetActive(IdMapNext, master);
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    for (CGuiCtrlRoomCharCard* card : m_cards)
    {
        if (card == nullptr)
            continue;
        card->SetKickable(master);
        const wchar_t* name = card->GetCharacter().m_name;
        // True only for an occupied card that shows somebody else, so users are not offered a chat
        // block on themselves.
        const bool named = name[0] != L'\0' && !(current != nullptr && std::wcscmp(name, current->m_name) == 0);
        card->SetChatBlockVisible(!master && named);
        // The block is looked up by name each time, so it follows a user who moves to another
        // card.
        if (!master && named)
            card->SetChatBlocked(GetChatBlockList().m_users.HasName(name));
    }
    RefreshLayout(master);
}

// Looks at the first positions up to the room's player count. A closed place is skipped, an open
// but empty one fails the test, and the master counts as ready. With a count of 4, the master at
// 0, ready users at 1 and 2 and position 3 closed, the result is true; reopening position 3 makes
// it false until a ready user sits there.
bool CRoomGameStageBase::IsEveryoneReady()
{
    if (m_roomUsers == nullptr)
        return false;
    // The record's player count is the server's byte: no more than the four player positions are
    // visited.
    const int count = std::min<int>(m_room.m_settings[2], PositionCount);
    bool everyone = true;
    for (int position = 0; position < count; ++position)
    {
        if (m_cards[position] != nullptr && m_cards[position]->IsClosed())
            continue;
        CCharInfo user;
        // A copy with a negative room id is treated like no user at all: the place is open and
        // still empty.
        if (m_roomUsers->CopyUser(&user, position) == nullptr || user.m_roomId < 0)
        {
            everyone = false;
            continue;
        }
        if (user.m_master == 0 && user.m_ready == 0)
            everyone = false;
    }
    return everyone;
}

// The flags let each caller add the tests it has not made itself. The Start button passes neither,
// F5 asks for the master test, and the automatic retry in OnStartRefused asks for both.
bool CRoomGameStageBase::StartRuleHolds(bool checkMaster, bool checkPopup)
{
    if (checkMaster && !IsMaster())
        return false;
    if (checkPopup && m_activePopup != nullptr)
        return false;
    // A guardian match may start without a full room; other match types need exactly as many
    // players as the last room info announced.
    if (m_room.m_settings[0] != kMatchTypeGuardian && m_roomUsers != nullptr &&
        m_roomUsers->CountPlayers() != m_roomSize)
        return false;
    return IsEveryoneReady();
}

// Sends the opposite of the current state, so a ready user sends 0. The local flag is left as it
// is; OnReadyEcho stores the new value when the server confirms it.
void CRoomGameStageBase::SendReady()
{
    CSendPacket packet(kRoomReady);
    packet.AddByte(IsMyselfReady() ? 0 : 1);
    SendRequest(&packet);
}

void CRoomGameStageBase::SendStart()
{
    // Keeps FrameMove from counting idle time, and so from leaving the room, while the start is
    // under way. OnOpen clears it again.
    m_startRequested = true;
    CSendPacket packet(kRoomStart);
    SendRequest(&packet);
}

void CRoomGameStageBase::RequestUserInfo(int roomId, const wchar_t* name)
{
    CSendPacket packet(kRoomUserInfoRequest);
    packet.AddShort(int16_t(roomId));
    packet.AddWString(name, NameUnits);
    SendRequest(&packet);
}

// Only asks. The court shown here changes when the server's answer reaches OnCourt.
void CRoomGameStageBase::RequestCourt(int court)
{
    CSendPacket packet(kRoomCourtRequest);
    packet.AddByte(uint8_t(court));
    SendRequest(&packet);
}

// Nothing moves locally until OnMoved or OnSwapped handles the server's answer.
void CRoomGameStageBase::RequestPosition(int position)
{
    CSendPacket packet(kRoomMoveRequest);
    packet.AddShort(int16_t(position));
    SendRequest(&packet);
}

void CRoomGameStageBase::ClearBubbles()
{
    for (auto& list : m_bubbles)
        list.clear();
}

void CRoomGameStageBase::OnCommand(int id)
{
    // The ids of these two buttons differ between layouts and are known only at run time, so they
    // cannot be case labels in the switch below.
    if (id == m_layoutInfo.m_chatTo)
    {
        ToggleTeamChat();
        Refresh();
        return;
    }
    if (id == m_layoutInfo.m_messenger)
    {
        OpenSharedPopup(PopupMessenger);
        return;
    }
    switch (id)
    {
    case IdBack:
        // A ready user has to withdraw first, because the others may be about to start on the
        // strength of that ready flag.
        if (IsMyselfReady())
            ShowMessageKey("MSG_READY_CANNOT_QUIT");
        else
            LeaveRoom();
        break;
    case IdRoomOption:
        // The popup is given the room record only if it really opened.
        if (OpenPopup(&m_roomOption, true))
            m_roomOption.SetRoomOption(&m_room);
        break;
    case IdStart:
        if (StartRuleHolds(false, false))
            SendStart();
        break;
    case IdReady:
        SendReady();
        break;
    case IdMapPrev:
        // Steps from the last court the server confirmed, not from one that was merely requested,
        // so two quick clicks can ask for the same court.
        RequestCourt(g_clientContext.GetPrevChatCourt(m_court));
        break;
    case IdMapNext:
        RequestCourt(g_clientContext.GetNextChatCourt(m_court));
        break;
    default:
        break;
    }
}

bool CRoomGameStageBase::MsgProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // F5 works as Start for the master and as Ready for everyone else, but not while a popup is
    // open. The message goes on to the base class either way.
    if (message == WM_KEYDOWN && wParam == VK_F5 && m_activePopup == nullptr)
    {
        if (IsMaster())
        {
            if (StartRuleHolds(true, false))
            {
                CSoundManager::GetInstance()->PlaySound(SoundStart, FALSE);
                SendStart();
            }
        }
        else
        {
            CSoundManager::GetInstance()->PlaySound(SoundStart, FALSE);
            SendReady();
        }
    }
    return CStage::MsgProc(message, wParam, lParam);
}

// The meaning of the arguments depends on the code: object is a wide string for the notice and the
// event text, while value is a room id or position for the codes about users.
void CRoomGameStageBase::OnNotify(int code, void* object, int value)
{
    switch (code)
    {
    case NotifyNotice:
        if (KepGuiStatic* notice = GetStatic(IdNotice))
            notice->SetText(static_cast<const wchar_t*>(object));
        break;
    case NotifyEventText:
        AddChatLine(L"", static_cast<const wchar_t*>(object), ChatSpecial);
        break;
    case NotifyKick:
    {
        TennisGameMgr* match = GetMatch();
        CTennisPlayer* local = match != nullptr ? match->GetLocalPlayer() : nullptr;
        // A kick aimed at the local player is dropped here, and the return also keeps it from the
        // base class.
        if (local != nullptr && local->GetId() == value)
            return;
        KickUser(uint16_t(value));
        break;
    }
    case NotifyChangePosition:
        // Ready users keep their places, since the start test relies on who sits where.
        if (!IsMyselfReady())
            RequestPosition(value);
        break;
    case NotifySendChat:
        SendChat();
        break;
    case NotifyShowInfo:
    {
        CCharInfo user;
        if (m_roomUsers == nullptr || m_roomUsers->CopyUser(&user, value) == nullptr)
            break;
        const CCharInfo* current = g_userInfo.GetCurrentChar();
        // Other users' details have to be requested from the server, but one's own are already
        // here and go straight into the popup. The names decide which case applies.
        if (current == nullptr || std::wcscmp(current->m_name, user.m_name) != 0)
            RequestUserInfo(value, user.m_name);
        else if (m_myInfo != nullptr && OpenSharedPopup(PopupMyInfo))
            static_cast<CGuiPopMyInfo*>(m_myInfo)->SetCharInfo(*current);
        break;
    }
    case NotifyChatBlockOn:
        if (CCharInfo* user = FindUser(value))
            GetChatBlockList().m_users.BlockUser(*user, true);
        break;
    case NotifyChatBlockOff:
        if (CCharInfo* user = FindUser(value))
            GetChatBlockList().m_users.UnblockUser(*user, true);
        break;
    default:
        break;
    }
    CStage::OnNotify(code, object, value);
}

bool CRoomGameStageBase::FrameMove(float elapsed)
{
    CRoomStage::FrameMove(elapsed);
    TennisGameMgr* match = GetMatch();
    // The idle time runs only while nothing but the master holds up the match; as soon as somebody
    // is not ready it starts again from zero.
    if (!IsMaster() || m_startRequested || !IsEveryoneReady())
    {
        m_idleTimer = 0.0f;
    }
    else
    {
        int players = 0;
        for (int index = 0; match != nullptr && index < match->GetPlayerCount(); ++index)
        {
            if (!match->GetPlayer(index)->IsSpectator())
                ++players;
        }
        // At least two non-spectators must be waiting. With fewer, the timer keeps its value
        // without advancing.
        if (players > 1)
        {
            // Converts milliseconds to seconds: an elapsed value of 16 adds 0.016.
            m_idleTimer += elapsed * 0.001f;
            if (m_idleTimer > float(IdleMasterSeconds))
            {
                m_idleTimer = 0.0f;
                LeaveRoom();
                ShowMessageKey("MSG_KICKED_AS_NOT_START_GAME");
            }
        }
    }
    IKepInput* input = CStageManager::GetInstance()->GetInput();
    if (input != nullptr && (input->IsKeyPressed(KeyLeftCtrl) || input->IsKeyPressed(KeyRightCtrl)))
    {
        ToggleTeamChat();
        if (KepGuiButton* chatTo = GetButton(m_layoutInfo.m_chatTo))
            chatTo->SetText(TextOf(GetChatBlockList().m_teamChat ? "GUI_CHAT_TEAM" : "GUI_CHAT_ALL"));
    }
    // Carries out the focus request left by OnOpen, once per opening.
    if (m_focusPending != 0)
    {
        m_focusPending = 0;
        if (m_chatEdit != nullptr)
            KepGuiDialog::RequestFocus(m_chatEdit);
    }
    // An open popup keeps the macro keys to itself, so they do not write into the chat line behind
    // it.
    if (m_activePopup == nullptr && m_chatEdit != nullptr)
    {
        EditBoxMacroLine line(m_chatEdit);
        HandleChatMacroKeys(GetChatMacros(), this, &line, input);
    }
    // The flag limits the notice to one per lock. It is cleared while chat is enabled, so a later
    // lock is announced again, and it is set even if the local player could not be found to show
    // the notice.
    if (m_chatEnabled)
    {
        m_chatLockNotice = false;
    }
    else if (!m_chatLockNotice)
    {
        m_chatLockNotice = true;
        CTennisPlayer* local = match != nullptr ? match->GetLocalPlayer() : nullptr;
        // The user list is searched by the name used in the room, which for a pet player is the
        // pet's and not the player's own.
        const CCharInfo* me =
            local != nullptr && m_roomUsers != nullptr ? m_roomUsers->FindByName(PlayerRoomName(local)) : nullptr;
        if (me != nullptr && IsPlayerPosition(me->m_roomId))
        {
            AddBubble(me->m_roomId, TextOf("NOTIC_CHAT_LOCK"), ChatTeam);
            ListChatLockNotice(TextOf("NOTIC_CHAT_LOCK"));
        }
    }
    if (input != nullptr && input->IsKeyPressed(KeyF4))
        ToggleAllChatBlock();
    return true;
}

void CRoomGameStageBase::OnChatSent(const wchar_t*)
{
    // A master who is chatting counts as present, so each sent line restarts the idle time.
    m_idleTimer = 0.0f;
}

// New bubbles go to the back and, when the list is full, the oldest one at the front makes way.
// Render relies on this order to stack them by age.
void CRoomGameStageBase::AddBubble(int position, const wchar_t* text, int type)
{
    if (!IsPlayerPosition(position))
        return;
    auto& list = m_bubbles[position];
    if (list.size() >= size_t(MaxBubbles))
        list.erase(list.begin());
    list.push_back(std::make_unique<CChatBubble>(position, Now(), text, uint8_t(type)));
}

// Lines are dropped when the sender is not in the room, or when the sender's card is blocked and
// the line is not a special one. A sender outside the player positions gets no bubble or motion,
// only an entry through ListChatLine.
void CRoomGameStageBase::AddChatLine(const wchar_t* name, const wchar_t* text, int type)
{
    if (name == nullptr || text == nullptr || m_roomUsers == nullptr)
        return;
    const CCharInfo* sender = m_roomUsers->FindByName(name);
    if (sender == nullptr)
        return;
    const int position = sender->m_roomId;
    if (type != ChatSpecial && IsPlayerPosition(position) && m_cards[position] != nullptr &&
        m_cards[position]->IsChatBlocked())
        return;
    if (IsPlayerPosition(position))
    {
        // The text itself is looked up as an emotion. If it names one, the match player with the
        // sender's id acts it out, unless the motion is a quiet one or the player is a spectator.
        const char* motion = CEmotionList::GetInstance()->GetEmotionMotion(text);
        TennisGameMgr* match = GetMatch();
        CTennisPlayer* player = match != nullptr ? match->FindPlayerById(position) : nullptr;
        if (motion != nullptr && !IsQuietEmotion(motion) && player != nullptr && !player->IsSpectator())
            player->PlayMotion(motion, 0.0f, 0, 0);
        AddBubble(position, text, type);
    }
    ListChatLine(name, text, type);
}

// Draws the window first so that the bubbles lie on top of it.
void CRoomGameStageBase::Render()
{
    CGuiDialogWindow::Render();
    const uint32_t now = Now();
    for (int position = 0; position < PositionCount; ++position)
    {
        const CGuiPoint anchor = BubbleAnchor(position);
        auto& list = m_bubbles[position];
        int step = 0;
        // Goes from newest to oldest: the newest bubble sits at the anchor and each older one is
        // BubbleStep higher, so the third newest is drawn at anchor.y - 2 * BubbleStep.
        for (auto it = list.rbegin(); it != list.rend(); ++it, ++step)
        {
            CChatBubble& bubble = **it;
            // Only marks the bubble, since erasing inside the loop would upset the reverse
            // iteration. It is drawn one last time and removed below.
            if (now - bubble.m_time > uint32_t(BubbleLifeMs))
                bubble.m_expired = 1;
            D3DCOLOR colour = 0xFF000000;
            if (bubble.m_chatType == ChatTeam)
                colour = 0xFF0000FF;
            else if (bubble.m_chatType == ChatSpecial)
                colour = 0xFFD26400;
            m_bubbleLabel.SetTextColor(colour);
            m_bubbleLabel.Render(CGuiPoint(anchor.x, anchor.y - BubbleStep * step), bubble.m_text.c_str(), 255);
        }
    }
    for (auto& list : m_bubbles)
    {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const std::unique_ptr<CChatBubble>& bubble) { return bubble->m_expired != 0; }),
                   list.end());
    }
}

// Applies the same age limit as Render but draws nothing and does not depend on the expired mark,
// so bubbles can run out without a Render call.
void CRoomGameStageBase::DropExpiredBubbles()
{
    const uint32_t now = Now();
    for (auto& list : m_bubbles)
    {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [now](const std::unique_ptr<CChatBubble>& bubble)
                                  { return now - bubble->m_time > uint32_t(BubbleLifeMs); }),
                   list.end());
    }
}

// Puts a user on the card that belongs to the room id: a player position is used directly, while
// id FirstObserverId + 2 goes to observer card 2. Null is accepted, so the result of FindUser can
// be passed in unchecked.
void CRoomGameStageBase::AddUserCard(const CCharInfo* user)
{
    if (user == nullptr)
        return;
    if (IsPlayerPosition(user->m_roomId) && m_cards[user->m_roomId] != nullptr)
        m_cards[user->m_roomId]->SetCharacter(*user);
    else if (IsObserverId(user->m_roomId) && m_observers[user->m_roomId - FirstObserverId] != nullptr)
        m_observers[user->m_roomId - FirstObserverId]->AssignCharacter(*user);
}

void CRoomGameStageBase::RemoveUserCard(int roomId)
{
    if (IsPlayerPosition(roomId) && m_cards[roomId] != nullptr)
    {
        m_cards[roomId]->ClearCharacter();
        // An info popup for this user is closed along with the card, as the room id may soon
        // belong to somebody else.
        CloseUserInfo(roomId);
    }
    else if (IsObserverId(roomId) && m_observers[roomId - FirstObserverId] != nullptr)
    {
        m_observers[roomId - FirstObserverId]->ClearCharacter();
    }
}

void CRoomGameStageBase::OnUserLeft(CReceivePacket* packet)
{
    // The id is read ahead and the cursor put back, because the base class reads the same packet
    // itself. The bubbles go afterwards, so the next user at this position does not inherit them.
    const int cursor = packet->GetCursor();
    int id = -1;
    const bool read = ReadRoomShort(packet, &id);
    packet->Rewind(cursor);
    CRoomStage::OnUserLeft(packet);
    if (read && IsPlayerPosition(id))
        m_bubbles[id].clear();
}

// Any reason leads to the lobby, and only reason 1 adds a message. A packet too short to hold the
// reason is ignored and the user stays.
void CRoomGameStageBase::ReturnToLobby(CReceivePacket* packet)
{
    int reason = 0;
    if (!ReadRoomShort(packet, &reason))
        return;
    if (reason == 1)
        ShowMessageKey("MSG_EXIT_ROOMMASTER");
    GoToLobby();
}

// This class handles a packet first; then the cursor goes back to the start so that the base class
// can read the same packet from its beginning. Refresh comes last, when both have updated the
// room.
bool CRoomGameStageBase::OnPacket(CReceivePacket* packet)
{
    switch (packet->GetCommand())
    {
    case kRoomMaster:
        OnMaster(packet);
        break;
    case kRoomReadyEcho:
        OnReadyEcho(packet);
        break;
    case kRoomInfo:
        OnRoomInfo(packet);
        break;
    case kRoomHostPeer:
        OnHostPeer(packet);
        break;
    case kRoomAllReady:
        OnAllReady(packet);
        break;
    case kRoomMoved:
        OnMoved(packet);
        break;
    case kRoomSwapped:
        OnSwapped(packet);
        break;
    case kRoomCourt:
        OnCourt(packet);
        break;
    case kRoomMatchHost:
        OnMatchHost(packet);
        break;
    case kRoomProbeAddresses:
        OnProbeAddresses(packet);
        break;
    case kRoomHostAddress:
        OnHostAddress(packet);
        break;
    case kRoomMatchStart:
        ::ChangeStage(StageMatch);
        break;
    case kRoomStartRefused:
        OnStartRefused(packet);
        break;
    case kRoomMatchType:
        // Layouts without this flag skip the packet here, and their match type comes from the room
        // info alone.
        if (m_layoutInfo.m_readsMatchType)
            OnMatchType(packet);
        break;
    case kRoomEquipment:
        OnEquipment(packet);
        break;
    case kRoomPlacesClosed:
        OnPlacesClosed(packet);
        break;
    case kRoomPlaceClosed:
        OnPlaceClosed(packet);
        break;
    case kRoomGuardianSlots:
        OnGuardianSlots(packet);
        break;
    case kRoomGuardianSlotInfo:
        OnGuardianSlotInfo(packet);
        break;
    default:
        break;
    }
    packet->Rewind();
    CRoomStage::OnPacket(packet);
    Refresh();
    return true;
}

// Takes the mark off all cards before setting it on one, so there are never two masters on screen.
// The new master's ready mark is removed too, as a master does not have to be ready.
void CRoomGameStageBase::OnMaster(CReceivePacket* packet)
{
    int id = -1;
    if (!ReadRoomShort(packet, &id) || m_roomUsers == nullptr)
        return;
    m_roomUsers->SetMaster(id);
    for (CGuiCtrlRoomCharCard* card : m_cards)
    {
        if (card != nullptr)
            card->SetLeader(0);
    }
    for (CGuiCtrlSpectator* observer : m_observers)
    {
        if (observer != nullptr)
            observer->SetHost(0);
    }
    if (IsPlayerPosition(id) && m_cards[id] != nullptr)
    {
        m_cards[id]->SetReady(false);
        m_cards[id]->SetLeader(1);
    }
    else if (IsObserverId(id) && m_observers[id - FirstObserverId] != nullptr)
    {
        m_observers[id - FirstObserverId]->SetReady(false);
        m_observers[id - FirstObserverId]->SetHost(1);
    }
}

void CRoomGameStageBase::OnReadyEcho(CReceivePacket* packet)
{
    RoomReadyRecord echo;
    if (!ReadRoomReady(packet, &echo) || !IsPlayerPosition(echo.m_id))
        return;
    CCharInfo* user = FindUser(echo.m_id);
    if (user == nullptr)
        return;
    // The user record and the card both need the value: IsEveryoneReady reads the record, the card
    // only displays it.
    user->m_ready = echo.m_ready;
    if (m_cards[echo.m_id] != nullptr)
        m_cards[echo.m_id]->SetReady(echo.m_ready != 0);
}

void CRoomGameStageBase::OnRoomInfo(CReceivePacket* packet)
{
    if (!m_room.ReadFromPacket(packet, false))
        return;
    // Room info can arrive repeatedly during a visit, but the sound is played for the first one
    // only; OnOpen resets the flag.
    if (!m_roomInfoSound)
    {
        m_roomInfoSound = true;
        PlayRoomInfoSound();
    }
    // StartRuleHolds compares this size with the number of players present.
    m_roomSize = int8_t(m_room.m_settings[2]);
    m_court = m_room.m_court;
    ApplyRoomSettings();
}

void CRoomGameStageBase::OnHostPeer(CReceivePacket* packet)
{
    RoomHostPeerRecord record;
    if (!ReadRoomHostPeer(packet, &record))
        return;
    CGameNet* main = GetGameNet();
    CGameNet* relay = GetRelayNet();
    // The host only marks both connections and waits for the others. Everyone else clears the
    // marks and connects to the peer named in the packet.
    if (record.m_host)
    {
        if (main != nullptr)
            main->SetHost(true);
        if (relay != nullptr)
            relay->SetHost(true);
        return;
    }
    if (main != nullptr)
        main->SetHost(false);
    if (relay != nullptr)
        relay->SetHost(false);
    if (main != nullptr)
        main->ConnectToPeer(record.m_peer.m_address, record.m_peer.m_port, record.m_peer.m_peerId);
}

// One byte sets the mark on every occupied player card. The user records are not changed here.
void CRoomGameStageBase::OnAllReady(CReceivePacket* packet)
{
    uint8_t ready = 0;
    if (!ReadRoomByte(packet, &ready))
        return;
    for (int position = 0; position < PositionCount; ++position)
    {
        if (m_cards[position] != nullptr && FindUser(position) != nullptr)
            m_cards[position]->SetReady(ready != 0);
    }
}

// Even ids play in team 0 and odd ids in team 1, so positions 0 and 2 face 1 and 3. If the layout
// gives observers a team of their own, ids outside the player positions get that one instead.
int CRoomGameStageBase::TeamOf(int id) const
{
    if (m_layoutInfo.m_observerTeams && !IsPlayerPosition(id))
        return kSpectatorTeam;
    return id % 2;
}

void CRoomGameStageBase::MovePlayer(int from, int to, bool movePet)
{
    TennisGameMgr* match = GetMatch();
    CTennisPlayer* player = match != nullptr ? match->FindPlayerById(from) : nullptr;
    if (player == nullptr)
        return;
    // The pet must be looked up before the player's id changes. On a move from 0 to 2, the player
    // would otherwise already hold id 2 and could be found as its own pet.
    CTennisPlayer* pet =
        movePet && g_clientContext.GetGameMode() == kGameTypePet ? match->FindPlayerById(from + 2) : nullptr;
    player->SetId(to);
    player->SetTeam(TeamOf(to));
    if (pet != nullptr)
    {
        // The pet stays two positions behind its owner: when the owner moves from 0 to 1, the pet
        // goes from 2 to 3 and changes to team 1 as well.
        pet->SetId(to + 2);
        pet->SetTeam(to % 2);
    }
}

// A result other than 0 means the move did not happen, so nothing is touched. The user list has to
// change first, because the card at the new place is filled by looking up that id.
void CRoomGameStageBase::OnMoved(CReceivePacket* packet)
{
    RoomMoveRecord move;
    if (!ReadRoomMove(packet, &move) || move.m_result != 0 || m_roomUsers == nullptr)
        return;
    const int from = move.m_from;
    const int to = move.m_to;
    m_roomUsers->MoveUser(from, to);
    // Only the four player positions have bubbles (the server's ids are not trusted as indexes).
    if (IsPlayerPosition(from) && IsPlayerPosition(to))
        std::swap(m_bubbles[from], m_bubbles[to]);
    else if (IsPlayerPosition(from))
        m_bubbles[from].clear();
    RemoveUserCard(from);
    AddUserCard(FindUser(to));
    // In a layout with an observer team, a player who becomes an observer leaves the pet where it
    // is.
    const bool movePet = IsPlayerPosition(to) || !m_layoutInfo.m_observerTeams;
    MovePlayer(from, to, movePet);
    // The own peer id equals the room id, so it has to follow when the moved user is this client.
    CGameNet* main = GetGameNet();
    if (main != nullptr && main->GetMyPeerId() == from)
        main->SetMyPeerId(to);
}

void CRoomGameStageBase::OnSwapped(CReceivePacket* packet)
{
    RoomMoveRecord swap;
    if (!ReadRoomSwap(packet, &swap) || m_roomUsers == nullptr)
        return;
    const int a = swap.m_from;
    const int b = swap.m_to;
    m_roomUsers->SwapUsers(a, b);
    if (IsPlayerPosition(a) && IsPlayerPosition(b))
    {
        std::swap(m_bubbles[a], m_bubbles[b]);
    }
    else
    {
        // With an observer involved there is no second bubble list to trade with, so the player's
        // side is simply cleared.
        if (IsPlayerPosition(a))
            m_bubbles[a].clear();
        if (IsPlayerPosition(b))
            m_bubbles[b].clear();
    }
    // Both cards are emptied before either is filled. Clearing b after filling a would work too,
    // but clearing a card after it was filled would wipe the new user.
    RemoveUserCard(a);
    RemoveUserCard(b);
    AddUserCard(FindUser(a));
    AddUserCard(FindUser(b));
    TennisGameMgr* match = GetMatch();
    CTennisPlayer* playerA = match != nullptr ? match->FindPlayerById(a) : nullptr;
    CTennisPlayer* playerB = match != nullptr ? match->FindPlayerById(b) : nullptr;
    // All players and pets are looked up before any id is changed; after the first SetId two
    // players share an id and a lookup could return the wrong one. Swapping 0 and 1 also swaps the
    // pets at 2 and 3.
    if (playerA != nullptr && playerB != nullptr)
    {
        CTennisPlayer* petA = nullptr;
        CTennisPlayer* petB = nullptr;
        if (g_clientContext.GetGameMode() == kGameTypePet)
        {
            petA = match->FindPlayerById(a + 2);
            petB = match->FindPlayerById(b + 2);
        }
        playerA->SetId(b);
        playerA->SetTeam(TeamOf(b));
        playerB->SetId(a);
        playerB->SetTeam(TeamOf(a));
        if (petA != nullptr)
        {
            petA->SetId(b + 2);
            petA->SetTeam((b + 2) % 2);
        }
        if (petB != nullptr)
        {
            petB->SetId(a + 2);
            petB->SetTeam((a + 2) % 2);
        }
    }
    CGameNet* main = GetGameNet();
    if (main != nullptr)
    {
        // The else matters: with two separate tests, an id changed from a to b would be changed
        // straight back.
        if (main->GetMyPeerId() == a)
            main->SetMyPeerId(b);
        else if (main->GetMyPeerId() == b)
            main->SetMyPeerId(a);
    }
}

void CRoomGameStageBase::OnCourt(CReceivePacket* packet)
{
    uint8_t courtByte = 0;
    if (!ReadRoomByte(packet, &courtByte))
        return;
    // The byte is read as signed for the context and m_court, so 255 becomes -1 there, while the
    // room record keeps the raw byte.
    const int8_t court = int8_t(courtByte);
    m_room.m_court = uint8_t(court);
    g_clientContext.SetCourt(court);
    m_court = court;
}

void CRoomGameStageBase::OnMatchHost(CReceivePacket* packet)
{
    RoomMatchHostRecord record;
    if (!ReadRoomMatchHost(packet, &record))
        return;
    const bool host = record.m_host;
    const int players = record.m_players;
    CGameNet* main = GetGameNet();
    CGameNet* relay = GetRelayNet();
    if (host && main != nullptr)
    {
        main->SetPlayerCount(players);
        // A host who is alone has no peers to wait for and reports them connected at once.
        // Otherwise it sends a UDP hello with its character name to the test address.
        if (players == 1)
        {
            CSendPacket connected(kPeersConnected);
            SendRequest(&connected);
        }
        else
        {
            const CCharInfo* current = g_userInfo.GetCurrentChar();
            CSendPacket hello(kRoomPeerHello);
            hello.AddWString(current != nullptr ? current->m_name : L"", NameUnits);
            main->GetUDPConnector()->SendPacketToW(&hello, main->GetUdpTestHost(), main->GetUdpTestPort());
        }
    }
    if (main != nullptr)
        main->SetHost(host);
    if (relay != nullptr)
        relay->SetHost(host);
}

void CRoomGameStageBase::OnProbeAddresses(CReceivePacket* packet)
{
    std::vector<std::wstring> addresses;
    if (!ReadRoomProbeAddresses(packet, &addresses))
        return;
    CGameNet* main = GetGameNet();
    for (const std::wstring& address : addresses)
    {
        for (int probe = 0; probe < ProbeCount && main != nullptr; ++probe)
        {
            CSendPacket datagram(ProbeCommand);
            main->GetUDPConnector()->SendPacketToW(&datagram, address.c_str(), uint16_t(ProbePort));
        }
    }
    // The server is told after all datagrams have been sent, and also when there was no address or
    // no connection to probe with.
    CSendPacket sent(kRoomProbesSent);
    SendRequest(&sent);
}

void CRoomGameStageBase::OnHostAddress(CReceivePacket* packet)
{
    CGameNet* main = GetGameNet();
    if (main == nullptr)
        return;
    // The host uses its own room id as the host peer id and leaves the packet unread; the others
    // take the id from the packet and connect to that address.
    if (main->IsHost())
    {
        main->SetHostPeerId(m_roomUsers != nullptr ? m_roomUsers->GetMyRoomId() : 0);
        return;
    }
    RoomPeerRecord peer;
    if (!ReadRoomPeer(packet, &peer))
        return;
    main->SetHostPeerId(peer.m_peerId);
    main->ConnectToPeer(peer.m_address, peer.m_port, peer.m_peerId);
}

// Negative codes say why the server refused to start. Most only show a message, -6 also forgets
// all UDP peers, and -7 forgets them and tries again without a message.
void CRoomGameStageBase::OnStartRefused(CReceivePacket* packet)
{
    int code = 0;
    if (!ReadRoomShort(packet, &code))
        return;
    CGameNet* main = GetGameNet();
    switch (code)
    {
    case -1:
        ShowMessageKey("MSG_NOT_ROOM_MASTER");
        break;
    case -2:
        ShowMessageKey("MSG_NEED_MORE_PLAYERS");
        break;
    case -3:
        ShowMessageKey("MSG_EVERYBODY_MUST_PRESS_READY");
        break;
    case -4:
        ShowMessageKey("MSG_INVAILD_NUM_USERS");
        break;
    case -5:
        ShowMessageKey("MSG_INVAILD_TEAMS");
        break;
    case -6:
        ShowMessageKey("MSG_NET_CONNECTION_ERROR");
        if (main != nullptr)
            main->GetUDPConnector()->RemoveAllPeers();
        break;
    case -7:
        if (main != nullptr)
            main->GetUDPConnector()->RemoveAllPeers();
        // The room may have changed since the first attempt, so the retry repeats all the tests,
        // including that no popup is open.
        if (StartRuleHolds(true, true))
            SendStart();
        break;
    default:
        break;
    }
}

void CRoomGameStageBase::OnMatchType(CReceivePacket* packet)
{
    uint8_t matchType = 0;
    if (!ReadRoomByte(packet, &matchType))
        return;
    // Only the match type changes; applying the whole record again leaves the other settings at
    // their stored values.
    m_room.m_settings[0] = matchType;
    ApplyRoomSettings();
}

void CRoomGameStageBase::OnEquipment(CReceivePacket* packet)
{
    RoomEquipmentRecord record;
    if (!ReadRoomEquipment(packet, &record))
        return;
    TennisGameMgr* match = GetMatch();
    CTennisPlayer* player = match != nullptr ? match->FindPlayerById(record.m_id) : nullptr;
    // The name is compared as well as the id, because ids pass from user to user through moves;
    // equipment meant for somebody else is ignored.
    if (player == nullptr || std::wcscmp(PlayerRoomName(player), record.m_name) != 0)
        return;
    // Works on a copy of the current data, so everything except the character type and the parts
    // is kept.
    CCharInfo applied = player->GetCharInfo();
    applied.m_charType = record.m_charType;
    std::copy(record.m_parts, record.m_parts + CCharInfo::PartSlotCount, applied.m_partItems);
    player->ApplyCharInfo(applied);
}

void CRoomGameStageBase::OnPlacesClosed(CReceivePacket* packet)
{
    uint8_t closed[PositionCount + ObserverCount] = {};
    // The layout decides how many bytes the packet carries, and the limit keeps that number within
    // the array.
    const int count = std::min<int>(m_layoutInfo.m_closedBytes, PositionCount + ObserverCount);
    if (!ReadRoomPlacesClosed(packet, count, closed))
        return;
    for (int position = 0; position < PositionCount; ++position)
    {
        if (m_cards[position] != nullptr)
            m_cards[position]->SetClosed(closed[position] != 0);
    }
    // Stops at the bytes actually read: with a count of 4 no observer card is touched, and with 6
    // only the first two are.
    for (int index = 0; index < ObserverCount && PositionCount + index < count; ++index)
    {
        if (m_observers[index] != nullptr)
            m_observers[index]->SetClosed(closed[PositionCount + index] != 0);
    }
}

void CRoomGameStageBase::OnPlaceClosed(CReceivePacket* packet)
{
    RoomPlaceRecord place;
    if (!ReadRoomPlaceClosed(packet, &place))
        return;
    const int position = place.m_position;
    const uint8_t closed = place.m_closed;
    if (IsPlayerPosition(position) && m_cards[position] != nullptr)
        m_cards[position]->SetClosed(closed != 0);
    else if (IsObserverId(position) && m_observers[position - FirstObserverId] != nullptr)
        m_observers[position - FirstObserverId]->SetClosed(closed != 0);
}

void CRoomGameStageBase::OnGuardianSlots(CReceivePacket* packet)
{
    uint8_t guardians[RoomGuardianSlots] = {};
    if (!ReadRoomGuardianSlots(packet, guardians))
        return;
    // The old slots are cleared only after the packet has been read in full, so a bad packet
    // leaves them as they were.
    GuardianInfoMgr::GetInstance()->ClearSlots();
    GuardianInfoMgr::GetInstance()->SetSlotGuardians(guardians[0], guardians[1], guardians[2]);
}

void CRoomGameStageBase::OnGuardianSlotInfo(CReceivePacket* packet)
{
    std::vector<RoomGuardianSlotInfo> entries;
    if (!ReadRoomGuardianSlotInfo(packet, &entries))
        return;
    // Each entry names its own slot, so the packet can update some slots and leave the rest alone.
    for (const RoomGuardianSlotInfo& entry : entries)
        GuardianInfoMgr::GetInstance()->SetSlotInfo(entry.m_slot, static_cast<int16_t>(entry.m_value), entry.m_bytes[0],
                                                    entry.m_bytes[1], entry.m_bytes[2], entry.m_bytes[3]);
}
