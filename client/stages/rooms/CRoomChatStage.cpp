/*
 * Runs a room in which users walk, sit and talk as avatars of the match scene. OnOpen needs a
 * match with a loaded scene before it resets the chat, and OnClose hands the match back. Walking
 * and sitting go out as a packet or a chat line and take effect when OnPacket or AddChatLine
 * receives them. Rows are indexed by a user's room id but bubbles by the avatar's place in the
 * match's list, so the two numbers must not be mixed.
 */
#include "client/stages/rooms/CRoomChatStage.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/camera/CFrustum.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/data/CEmotionList.h"
#include "client/data/CRoomUserList.h"
#include "client/data/ChatMacros.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/chat/CGuiCtrlChatUser.h"
#include "client/popups/common/PopupServices.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CStageManager.h"
#include "client/stages/rooms/RoomPackets.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepInput.h"
#include "engine/include/KepExports.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <utility>
#include <vector>

using namespace GameProtocol;

namespace
{

// The first number is the id passed to GetControl. The rows must keep an unbroken run of ids from
// IdFirstRow, because CreateWithId adds the row number to it: row 15 is 6 + 15 = 21.
const GuiControlBinding kBindings[CRoomChatStage::BindingCount] = {
    { 0, "stNotice", 0 },          { 1, "btBack", 1 },        { 2, "imeChat", 8 },       { 3, "btMessenger", 1 },
    { 4, "stMessengerNotify", 0 }, { 5, "stRoomName", 0 },    { 6, "cChatUser00", 36 },  { 7, "cChatUser01", 36 },
    { 8, "cChatUser02", 36 },      { 9, "cChatUser03", 36 },  { 10, "cChatUser04", 36 }, { 11, "cChatUser05", 36 },
    { 12, "cChatUser06", 36 },     { 13, "cChatUser07", 36 }, { 14, "cChatUser08", 36 }, { 15, "cChatUser09", 36 },
    { 16, "cChatUser10", 36 },     { 17, "cChatUser11", 36 }, { 18, "cChatUser12", 36 }, { 19, "cChatUser13", 36 },
    { 20, "cChatUser14", 36 },     { 21, "cChatUser15", 36 },
};

const int kControlComputer = 2;
const int kControlPartner = 3;
const int kMessageYesNo = 2;
const int kTransformView = 2;
const int kTransformProjection = 3;
// The room's camera until the match's own chat camera takes over.
const D3DXVECTOR3 kCameraEye(0, 80, -70);
const D3DXVECTOR3 kCameraTarget(0, 50, 0);
// In radians, which makes 60 degrees of vertical view.
const float kFieldOfView = 1.0471976f;
const float kAspect = 1.3333334f;
const float kNearPlane = 1.0f;
const float kFarPlane = 50000.0f;

// These are commands sent as chat text. AddChatLine compares them exactly, case included, so a
// client with another spelling would show them as ordinary lines.
const wchar_t* const kSitDown = L"/Sit down";
const wchar_t* const kStandUp = L"/Stand up";
const char* const kTipKeys[] = { "TIP_CR_MOVE", "TIP_CR_VIEW_CHANGE", "TIP_CR_VIEW_DISTANCE", "TIP_CR_STND_UPDOWN" };

// Emotion types of the emoticon list and the scene actions they start.
struct EmoteAction
{
    int m_type;
    int m_action;
};
// An emotion type without an entry, such as 3 or 5, starts no action; type 2 starts action 18.
const EmoteAction kEmoteActions[] = { { 1, 16 }, { 2, 18 }, { 4, 17 }, { 6, 19 }, { 7, 20 } };

// Turns a missing text into an empty one, so callers can pass the result on without a null check.
const wchar_t* TextOf(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

// The name an avatar goes by in the room: its pet's for a pet avatar.
const wchar_t* AvatarName(const CTennisPlayer* player)
{
    return player->GetControlType() == kControlPartner ? player->GetPetName() : player->GetName();
}

// The chat line's edit box as the macro keys see it.
class EditBoxMacroLine : public IChatMacroEditLine
{
public:
    explicit EditBoxMacroLine(KepGuiEditBox* edit) : m_edit(edit) {}
    bool HasFocusAndIsActive() override { return m_edit->HasFocus() && m_edit->IsActive(); }
    void GetTextCopy(wchar_t* out, int units) override { m_edit->GetTextCopy(out, units); }
    void SetText(const wchar_t* text) override { m_edit->SetText(text, false); }

private:
    KepGuiEditBox* m_edit;
};

void AddFloat(CSendPacket* packet, float value)
{
    packet->AddData(&value, int16_t(sizeof value));
}

}

CRoomChatStage::CRoomChatStage()
    : m_roomName(nullptr), m_bubbles(BubbleAlpha), m_rows(), m_tipsTime(0), m_chatLockNotice(false)
{
    m_roomKind = RoomKindChat;
    m_room.m_levelRange = -1;
}

CRoomChatStage::~CRoomChatStage()
{
    CRoomChatStage::Destroy();
}

// Also runs from the destructor, so it has to bear being called twice. The pointers are reset
// after the base class has torn down the layout, or later loops over the rows would touch freed
// controls.
void CRoomChatStage::Destroy()
{
    m_bubbles.Release();
    CStage::Destroy();
    // The rows and the edit box went with the layout.
    for (CGuiCtrlChatUser*& row : m_rows)
        row = nullptr;
    m_roomName = nullptr;
    m_chatEdit = nullptr;
}

// Null means an id outside 0 to 15 or a row the layout lacks. Callers test this and then index
// m_rows directly, so the range check covers those accesses too.
CGuiCtrlChatUser* CRoomChatStage::GetRow(int roomId) const
{
    return IsRowId(roomId) ? m_rows[roomId] : nullptr;
}

// If the layout does not load, the method stops before the rows are looked up and they stay null,
// which is why the loops over them test each one.
void CRoomChatStage::CreateWithId(CGuiWindow* parent, int id)
{
    CRoomStage::CreateWithId(parent, id);
    if (!LoadLayout("Gui_RoomChat.xml", kBindings, BindingCount, nullptr, false))
        return;
    KepGuiControl* chat = GetControl(IdChatEdit);
    KepGuiIMEEditBox* ime = chat != nullptr ? chat->AsIMEEditBox() : nullptr;
    m_chatEdit = ime;
    if (ime != nullptr)
        ime->SetShowIndicator(true);
    m_roomName = GetStatic(IdRoomName);
    // The cast is unchecked, so the layout must give these ids controls of the row class.
    for (int row = 0; row < RowCount; ++row)
        m_rows[row] = static_cast<CGuiCtrlChatUser*>(GetControl(IdFirstRow + row));
    m_chatHistory.CreateWithFont(this, CGuiRect(8, 65, 908, 715), ChatHistoryId,
                                 g_clientContext.GetDefaultFontFace().c_str(), g_clientContext.GetDefaultFontHeight());
    m_bubbles.Load();
    GetSharedPopup(PopupMessenger);
}

// Returns false without a match or when its scene does not load. The history, rows, macros and
// music are then not set up and the base class's OnOpen is not run, though the blocks and bubbles
// are already cleared.
bool CRoomChatStage::OnOpen()
{
    // The block list is reached through a shared accessor that other stages use too, so it is
    // emptied to keep blocks from an earlier room from hiding users of this one.
    CChatBlockList& blocks = GetChatBlockList();
    blocks.m_users.Clear();
    blocks.m_allChatBlocked = false;
    m_bubbles.Clear();
    TennisGameMgr* match = GetMatch();
    if (match == nullptr)
        return false;
    // The same two matrices go to the engine and the frustum, so visibility tests agree with the
    // picture from the first frame.
    D3DXMATRIX view;
    D3DXMATRIX projection;
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &kCameraEye, &kCameraTarget, &up);
    D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView, kAspect, kNearPlane, kFarPlane);
    if (IKepEngine* engine = match->GetEngine())
    {
        engine->SetTransform(kTransformView, &view);
        engine->SetTransform(kTransformProjection, &projection);
    }
    CFrustum::GetInstance()->Build(&view, &projection);
    if (!match->BeginMatch())
    {
        KepTraceA("The chat room's scene did not load; the room shows without it.\n");
        return false;
    }
    m_chatHistory.Clear();
    for (CGuiCtrlChatUser* row : m_rows)
    {
        if (row != nullptr)
            row->OnInit();
    }
    if (m_chatEdit != nullptr)
    {
        m_chatEdit->ClearText();
        KepGuiDialog::RequestFocus(m_chatEdit);
    }
    LoadDefaultChatMacros();
    if (KepGuiStatic* notice = GetStatic(IdNotice))
        notice->SetText(g_clientContext.GetNotice());
    const std::string& music = match->GetStage().GetInfo().m_bgmChat;
    if (!music.empty())
        CSoundManager::GetInstance()->PlayBGMFile(music.c_str(), TRUE);
    CRoomStage::OnOpen();
    return true;
}

// Bears a missing match, since OnOpen may have failed for want of one. Effects are stopped last,
// so none started earlier in the closing keeps running.
void CRoomChatStage::OnClose()
{
    ClearRows();
    if (m_chatEdit != nullptr)
        m_chatEdit->ClearText();
    TennisGameMgr* match = GetMatch();
    if (match != nullptr)
        match->ReturnToRoom();
    if (m_roomUsers != nullptr)
        m_roomUsers->RemoveAll();
    if (match != nullptr && match->GetEngine() != nullptr)
        match->GetEngine()->StopAllEffects();
}

void CRoomChatStage::ClearRows()
{
    for (CGuiCtrlChatUser* row : m_rows)
    {
        if (row != nullptr)
            row->Clear();
    }
}

void CRoomChatStage::Refresh()
{
    // Room numbers count from zero in the record and from one on screen: number 0 shows as 1.
    if (m_roomName != nullptr)
        m_roomName->SetTextFormat(L"%d. %ls", m_room.m_roomNumber + 1, m_room.m_name);
    if (KepGuiControl* notify = GetControl(IdMessengerNotify))
        notify->SetActive(g_clientContext.GetMessengerFirstEntry());
    // The master gets kick buttons and the others get chat-block boxes, never both. The row with
    // the own name gets no block box; without a current character, each row counts as another
    // user's.
    const bool master = m_roomUsers != nullptr && m_roomUsers->GetMyMaster() != 0;
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    for (CGuiCtrlChatUser* row : m_rows)
    {
        if (row == nullptr)
            continue;
        row->SetKickable(master);
        const bool other = current == nullptr || std::wcscmp(row->GetUser().m_name, current->m_name) != 0;
        row->SetChatBlockVisible(!master && other);
    }
}

void CRoomChatStage::OnCommand(int id)
{
    switch (id)
    {
    case IdBack:
        // Only asks; the room is left when the answer reaches OnNotify as NotifyExitAnswer.
        ShowPopupMessageKey("MSG_EXIT_CHATROOM", kMessageYesNo, NotifyExitAnswer);
        break;
    case IdMessenger:
        OpenSharedPopup(PopupMessenger);
        break;
    default:
        break;
    }
}

void CRoomChatStage::OnNotify(int code, void* object, int value)
{
    switch (code)
    {
    case NotifyNotice:
    {
        const wchar_t* notice = static_cast<const wchar_t*>(object);
        if (notice != nullptr && notice[0] != L'\0')
        {
            m_chatHistory.AddLine(TextOf("GUI_NOTICE"), notice, ColourNotice);
            if (KepGuiStatic* shown = GetStatic(IdNotice))
                shown->SetText(notice);
        }
        break;
    }
    case NotifyEventText:
        AddChatLine(L"", static_cast<const wchar_t*>(object), ChatSpecial);
        break;
    case NotifyKick:
    {
        // A request to kick the own player ends here, with no packet, no call to the base class
        // and no refresh.
        TennisGameMgr* match = GetMatch();
        CTennisPlayer* local = match != nullptr ? match->GetLocalPlayer() : nullptr;
        if (local != nullptr && local->GetId() == value)
            return;
        KickUser(uint16_t(value));
        break;
    }
    case NotifySendChat:
        SendChat();
        break;
    case NotifyShowInfo:
        ShowUserInfo(value);
        break;
    case NotifyChatBlockOn:
        SetRoomChatBlock(value, true);
        break;
    case NotifyChatBlockOff:
        SetRoomChatBlock(value, false);
        break;
    case NotifyLeave:
    case NotifyExitAnswer:
        LeaveRoom();
        break;
    default:
        break;
    }
    CStage::OnNotify(code, object, value);
    Refresh();
}

// Also restarts the clock of FrameMove's reminder, so tips shown for a user list put the next
// timed set off by another 30 minutes.
void CRoomChatStage::ShowTips()
{
    for (const char* key : kTipKeys)
        m_chatHistory.AddLine(L"", TextOf(key), ColourTip);
    m_tipsTime = Now();
}

// Sends a request only; the avatar starts walking in OnWalk, when the server's packet names it.
// After the leading zero byte come position x and z, then target x and z. Height is left out,
// since OnWalk puts each target at height 0.
void CRoomChatStage::SendMove()
{
    TennisGameMgr* match = GetMatch();
    CTennisPlayer* local = match != nullptr ? match->GetLocalPlayer() : nullptr;
    if (local == nullptr || !match->IsMoveTargetSet())
        return;
    const D3DXVECTOR3& position = local->GetPosition();
    const D3DXVECTOR3& target = match->GetMoveTarget();
    CSendPacket packet(kChatRoomMove);
    packet.AddByte(0);
    AddFloat(&packet, position.x);
    AddFloat(&packet, position.z);
    AddFloat(&packet, target.x);
    AddFloat(&packet, target.z);
    SendRequest(&packet);
}

// Sits or stands by sending a chat line, and AddChatLine then changes the avatar. A seated avatar
// stands up and any other sits down, but while one of these two changes is under way the key does
// nothing.
void CRoomChatStage::PressSitOrStand()
{
    TennisGameMgr* match = GetMatch();
    CTennisPlayer* local = match != nullptr ? match->GetLocalPlayer() : nullptr;
    if (local == nullptr || m_chatEdit == nullptr)
        return;
    const int action = local->GetSceneAction();
    if (action == CTennisPlayer::kSceneSitDown || action == CTennisPlayer::kSceneStandUp)
        return;
    m_chatEdit->SetText(action == CTennisPlayer::kSceneSeated ? kStandUp : kSitDown, false);
    SendChat();
}

bool CRoomChatStage::FrameMove(float elapsed)
{
    TennisGameMgr* match = GetMatch();
    IKepEngine* engine = match != nullptr ? match->GetEngine() : nullptr;
    if (engine != nullptr)
    {
        // The camera may have moved since the last frame, so the frustum takes the view the engine
        // holds now; its projection stays as OnOpen built it.
        D3DXMATRIX view;
        engine->GetTransform(kTransformView, &view);
        CFrustum::GetInstance()->SetViewMatrix(&view);
    }
    // A click the layout took (a row, a button, the chat line) walks nobody.
    if (m_activePopup == nullptr && !m_messageHandled)
        SendMove();
    // Comes after SendMove, which sends the floor point picked in the previous frame.
    if (match != nullptr)
        match->Update(elapsed);
    if (m_chatEdit != nullptr)
    {
        const bool typing = m_chatEdit->HasFocus() && m_chatEdit->IsActive();
        m_chatEdit->SetElementColor(typing ? ColourEditFocused : ColourEditIdle, -1, 0);
    }
    IKepInput* input = CStageManager::GetInstance()->GetInput();
    if (input != nullptr && input->IsKeyPressed(KeyF1))
        PressSitOrStand();
    // The unsigned difference stays right when the millisecond clock wraps: from 4294967000 to 704
    // it gives 1000.
    if (Now() - m_tipsTime > uint32_t(TipsEveryMs))
        ShowTips();
    if (g_clientConfig.m_unkeyedScreenSwitch1 != 0 && match != nullptr)
    {
        for (int index = 0; index < match->GetPlayerCount(); ++index)
        {
            CTennisPlayer* player = match->GetPlayer(index);
            if (player->GetControlType() != kControlComputer)
                player->DrawInfoHud(false);
        }
    }
    // The flag makes the lock notice appear once per lock. It is set when the notice is added and
    // cleared while chat is enabled; without it the line would be repeated every frame.
    if (m_chatEnabled)
    {
        m_chatLockNotice = false;
    }
    else if (!m_chatLockNotice)
    {
        m_chatLockNotice = true;
        m_chatHistory.AddLine(L"", TextOf("NOTIC_CHAT_LOCK"), ColourChatLock);
    }
    if (input != nullptr && input->IsKeyPressed(KeyF4))
        ToggleAllChatBlock();
    if (m_chatEdit != nullptr)
    {
        EditBoxMacroLine line(m_chatEdit);
        HandleChatMacroKeys(GetChatMacros(), this, &line, input);
    }
    return CRoomStage::FrameMove(elapsed);
}

// Marks the row that bears the name of the new master's avatar and unmarks the other occupied
// rows, so the former leader loses the mark. Without such an avatar, or with a computer's, the
// user list still takes the new master but the rows stay as they are.
void CRoomChatStage::OnNewMaster(CReceivePacket* packet)
{
    int id = -1;
    if (!ReadRoomShort(packet, &id) || m_roomUsers == nullptr)
        return;
    m_roomUsers->SetMaster(id);
    TennisGameMgr* match = GetMatch();
    const CTennisPlayer* master = match != nullptr ? match->FindPlayerById(id) : nullptr;
    if (master == nullptr || master->GetControlType() == kControlComputer)
        return;
    const wchar_t* name = AvatarName(master);
    for (CGuiCtrlChatUser* row : m_rows)
    {
        if (row == nullptr || row->GetUser().m_roomId < 0)
            continue;
        row->SetLeader(std::wcscmp(row->GetUser().m_name, name) == 0 ? 1 : 0);
    }
}

// Starts the walk of whichever avatar the packet names, the own one included. The target is set
// before the walking flag, so the avatar does not set off towards an old point.
void CRoomChatStage::OnWalk(CReceivePacket* packet)
{
    ChatRoomWalkRecord walk;
    if (!ReadChatRoomWalk(packet, &walk))
        return;
    TennisGameMgr* match = GetMatch();
    CTennisPlayer* player = match != nullptr ? match->FindPlayerById(walk.m_id) : nullptr;
    if (player == nullptr)
        return;
    player->SetWalkTarget(D3DXVECTOR3(walk.m_targetX, 0, walk.m_targetZ));
    player->SetWalkingToTarget(1);
    player->SetWalkMotionPending(1);
}

bool CRoomChatStage::OnPacket(CReceivePacket* packet)
{
    switch (packet->GetCommand())
    {
    case kRoomUserList:
        ShowTips();
        break;
    case kRoomMaster:
        OnNewMaster(packet);
        break;
    case kRoomInfo:
        m_room.ReadFromPacket(packet, false);
        break;
    case kChatRoomWalk:
        OnWalk(packet);
        break;
    default:
        break;
    }
    // The handlers above have moved the read position, and the base class reads the same packet,
    // so it must start again from the beginning.
    packet->Rewind();
    CRoomStage::OnPacket(packet);
    Refresh();
    return true;
}

// The room id picks the row, so a second card with the same id replaces the first; a null user or
// an id without a row is ignored.
void CRoomChatStage::AddUserCard(const CCharInfo* user)
{
    if (user != nullptr && GetRow(user->m_roomId) != nullptr)
        m_rows[user->m_roomId]->SetUser(*user);
}

void CRoomChatStage::RemoveUserCard(int roomId)
{
    if (GetRow(roomId) == nullptr)
        return;
    m_rows[roomId]->Clear();
    // Keeps the information window from showing a user who has gone.
    CloseUserInfo(roomId);
}

// Acts only when the packet names the own character; the kick of another user leaves this client
// in the room.
void CRoomChatStage::OnKicked(CReceivePacket* packet)
{
    RoomNameRecord kicked;
    if (!ReadRoomName(packet, &kicked))
        return;
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current == nullptr || std::wcscmp(current->m_name, kicked.m_name) != 0)
        return;
    ClearRows();
    GoToLobby();
}

// Checks the sender's block first, then the avatar, then the sit and stand commands, and only then
// does emote, bubble and history. Each early return drops the later effects too, so a blocked
// user's line starts no emote and shows no bubble.
void CRoomChatStage::AddChatLine(const wchar_t* name, const wchar_t* text, int type)
{
    if (name == nullptr || text == nullptr || name[0] == L'\0')
        return;
    const CCharInfo* sender = m_roomUsers != nullptr ? m_roomUsers->FindByName(name) : nullptr;
    if (sender != nullptr && GetRow(sender->m_roomId) != nullptr && m_rows[sender->m_roomId]->IsChatBlocked())
        return;
    TennisGameMgr* match = GetMatch();
    // This is the avatar's place in the match's list, not its room id; Render passes the same
    // index when it draws the bubble.
    const int index = match != nullptr ? match->FindPlayerIndexByName(name) : -1;
    CTennisPlayer* avatar = match != nullptr ? match->GetPlayer(index) : nullptr;
    if (avatar == nullptr)
        return;
    CTennisPlayer* local = match->GetLocalPlayer();
    // A command only sets the avatar's next action and returns, so it appears neither in a bubble
    // nor in the history.
    const bool sit = std::wcscmp(text, kSitDown) == 0;
    if (sit || std::wcscmp(text, kStandUp) == 0)
    {
        // Our own F1 line does not count against the flood guard; another user's leaves it alone.
        if (avatar == local)
            m_sendCount = 0;
        avatar->SetPendingAction(sit ? CTennisPlayer::kSceneSitDown : CTennisPlayer::kSceneStandUp);
        return;
    }
    const int emotion = CEmotionList::GetInstance()->GetEmotionType(text);
    // Emotes start only from the idle or seated state, so they do not replace another scene action
    // that is under way.
    const int action = avatar->GetSceneAction();
    if (action == CTennisPlayer::kSceneIdle || action == CTennisPlayer::kSceneSeated)
    {
        for (const EmoteAction& emote : kEmoteActions)
        {
            if (emote.m_type == emotion)
                avatar->SetPendingAction(emote.m_action);
        }
    }
    // Only the first sixteen avatars have a bubble.
    m_bubbles.SetLine(index, text, Now());
    // The own colour wins over the special one. Names are compared without regard to case, using
    // the pet's name when the own avatar is a pet.
    uint32_t colour = type == ChatSpecial ? ColourSpecialLine : ColourLine;
    if (local != nullptr && _wcsicmp(AvatarName(local), name) == 0)
        colour = ColourOwnLine;
    m_chatHistory.AddLine(name, text, colour);
}

void CRoomChatStage::Render()
{
    TennisGameMgr* match = GetMatch();
    if (match != nullptr)
    {
        // The origin serves as the eye when the match has no camera; only the drawing order
        // depends on it.
        D3DXVECTOR3 eye(0, 0, 0);
        if (match->GetCamera() != nullptr)
            eye = match->GetCamera()->GetEye();
        // Farthest first, so the nearest speaker's bubble is drawn over the others.
        std::vector<std::pair<float, int>> order;
        for (int index = 0; index < match->GetPlayerCount(); ++index)
        {
            const D3DXVECTOR3 offset = match->GetPlayer(index)->GetPosition() - eye;
            order.push_back({ std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z), index });
        }
        // Equal distances keep the list order, so such bubbles do not swap places between frames.
        // With distances 120, 300 and 120 for avatars 0, 1 and 2, the drawing order is 1, 0, 2.
        std::stable_sort(order.begin(), order.end(),
                         [](const std::pair<float, int>& a, const std::pair<float, int>& b)
                         { return a.first > b.first; });
        // The clock is read once, so all bubbles of this frame are aged against the same moment.
        const uint32_t now = Now();
        for (const auto& entry : order)
        {
            const int index = entry.second;
            CTennisPlayer* player = match->GetPlayer(index);
            if (player->GetControlType() == kControlComputer)
                continue;
            // An avatar that has not spoken in this room has no bubble.
            const D3DXVECTOR3 head = player->GetHeadScreenPosition();
            m_bubbles.Draw(index, head.x, head.y, now);
        }
        // The room's keys are the chat's: the scene takes none.
        match->SetInputBlocked(true);
    }
    // Comes after the bubbles, so the layout's controls are drawn over them.
    CGuiDialogWindow::Render();
}
