// The house room's members as map characters: the member lists, the chat lines and bubbles, the
// frame with its scene, keys and walking, and the name tags.

#include "client/stages/rooms/CRoomHouseStage.h"

#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/TownMapPasses.h"
#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/culling/MapQuadTree.h"
#include "client/MapMgr/dungeon/DungeonGateMgr.h"
#include "client/MapMgr/effects/FloatingNumberMgr.h"
#include "client/MapMgr/effects/MapEffectList.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/minigame/fishing/ClientFishingMgr.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/camera/CMatchCamera.h"
#include "client/Tennis/match/IMatchControls.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/RunTrace.h"
#include "client/data/CEmotionList.h"
#include "client/data/CMatchSetup.h"
#include "client/data/CRoomUserList.h"
#include "client/data/ChatMacros.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/gui/windows/CGuiFontCache.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/chat/CGuiCtrlChatUser.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/pocket/CGuiCtrlMaterialObtion.h"
#include "client/stages/CStageManager.h"
#include "client/stages/rooms/HouseRoomPackets.h"
#include "client/stages/rooms/RoomPackets.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepInput.h"
#include "engine/include/KepExports.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <utility>
#include <vector>

using namespace GameProtocol;

namespace
{

// Turns the room's member packets into map characters and runs the frame they live in. A member's
// room id ties together its record, its map character, its card and its chat bubble, so joining,
// leaving and chatting all go through that id. FrameMove updates the map first, draws the scene
// next and reads keys and mouse last. Walk orders from the mouse or the follow mode end in
// SendWalkTarget, which stores the target locally and sends it to the server. Render then lays
// name tags and bubbles under the room's windows.
const int kLocalKind = 0;
const int kRemoteKind = 1;
// PressSitOrStand refuses F1 while the tree action is in either of these two states.
const int kTreeStatePicking = 1;
const int kTreeStateEnd = 2;
const int kNameTagOutlineMode = 2;
const DWORD kNameTagFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
const D3DCOLOR kNameTagColour = 0xFFFFFFFF;
const D3DCOLOR kNameTagOutline = 0xFF000000;

// The program's one follow-mode timer, shared by every house room (seconds).
float g_followTimer = 0.0f;

// Emotion types of the emoticon list and the motions they play.
struct EmoteMotion
{
    // Compared with what CEmotionList returns for a chat line.
    int m_type;
    int m_motion;
};
// Types missing from this table, such as 3 and 5, play no motion; type 4 plays motion 17.
const EmoteMotion kEmoteMotions[] = { { 1, 16 }, { 2, 18 }, { 4, 17 }, { 6, 19 }, { 7, 20 } };

// The chat line's edit box as the macro keys see it.
class EditBoxMacroLine : public IChatMacroEditLine
{
public:
    // The edit box is borrowed and must not be null, since the methods below use it unchecked.
    // FrameMove checks it first and keeps the wrapper only for one call.
    explicit EditBoxMacroLine(KepGuiEditBox* edit) : m_edit(edit) {}
    bool HasFocusAndIsActive() override { return m_edit->HasFocus() && m_edit->IsActive(); }
    void GetTextCopy(wchar_t* out, int units) override { m_edit->GetTextCopy(out, units); }
    void SetText(const wchar_t* text) override { m_edit->SetText(text, false); }

private:
    KepGuiEditBox* m_edit;
};

// False both for a map that is not loaded and for a cell outside its grid. PlaceMember asks this
// before it uses coordinates that came in a packet.
bool IsLoadedCell(int map, int col, int row)
{
    const TileMap* tiles = MapMgr::GetInstance()->GetMap(map);
    return tiles != nullptr && tiles->IsCellInGrid(col, row);
}

}

float CRoomHouseStage::GetFollowTimer()
{
    return g_followTimer;
}

void CRoomHouseStage::ResetFollowTimer()
{
    // After a reset the follow mode must again run for more than FollowSeconds before
    // HandleMapInput reports a position.
    g_followTimer = 0.0f;
}

// Rebuilds the member records from a counted list. Characters and cards are not cleared here, so a
// member whose character already exists keeps its place and its card.
void CRoomHouseStage::ReadUserList(CReceivePacket* packet)
{
    if (m_roomUsers != nullptr)
        m_roomUsers->RemoveAll();
    int count = 0;
    if (!ReadRoomShort(packet, &count))
        return;
    MapMgr* maps = MapMgr::GetInstance();
    for (int index = 0; index < count; ++index)
    {
        HouseRoomUserEntry entry;
        // The members before a damaged one stay.
        if (!ReadHouseRoomUserEntry(packet, &entry))
            break;
        const CCharInfo& user = entry.m_user;
        const bool local = IsLocalName(user.m_name);
        if (local)
        {
            // The own member is recognised by name alone; the room id in its entry becomes the
            // session's peer id.
            if (CGameNet* session = GetGameNet())
                session->SetMyPeerId(user.m_roomId);
        }
        MapCharacter* character =
            maps->CreateCharacter(local ? kLocalKind : kRemoteKind, user.m_roomId, user.m_charType);
        if (character == nullptr)
        {
            // Its character is there already: the own record is listed, another member skipped.
            if (local && m_roomUsers != nullptr)
                m_roomUsers->Add(user);
            // Skipping the rest leaves the existing character where it stands instead of moving it
            // back to the cell in the list.
            continue;
        }
        PlaceMember(entry, character);
        if (m_roomUsers != nullptr)
            m_roomUsers->Add(user);
        AddUserCard(&user);
    }
}

// Adds one member who joins. Unlike ReadUserList it records the member before creating the
// character, so the record is listed even when no character is made; the card is filled only when
// one is.
void CRoomHouseStage::ReadUser(CReceivePacket* packet)
{
    HouseRoomUserEntry entry;
    if (!ReadHouseRoomUserEntry(packet, &entry))
        return;
    const CCharInfo& user = entry.m_user;
    if (m_roomUsers != nullptr)
        m_roomUsers->Add(user);
    const bool local = IsLocalName(user.m_name);
    if (local)
    {
        if (CGameNet* session = GetGameNet())
            session->SetMyPeerId(user.m_roomId);
    }
    MapCharacter* character =
        MapMgr::GetInstance()->CreateCharacter(local ? kLocalKind : kRemoteKind, user.m_roomId, user.m_charType);
    if (character == nullptr)
        return;
    PlaceMember(entry, character);
    AddUserCard(&user);
}

// Record, scale and motion are set before the cell is checked, so a member whose cell is not
// loaded still looks right where it was made.
void CRoomHouseStage::PlaceMember(const HouseRoomUserEntry& entry, MapCharacter* character)
{
    MapMgr* maps = MapMgr::GetInstance();
    character->SetCharInfo(entry.m_user);
    character->m_scale = CharacterScale;
    const int motion = MotionOfAction(entry.m_action);
    // MotionOfAction gives -1 for an action outside 0-7, and the character then keeps the motion
    // it was created with.
    if (motion >= 0)
        character->SetPendingMotion(motion);
    const int16_t id = entry.m_user.m_roomId;
    if (!IsLoadedCell(entry.m_map, entry.m_col, entry.m_row))
    {
        KepTraceA("Member %d stands on map %u cell %d,%d, which is not loaded; left where it was made.\n", id,
                  entry.m_map, entry.m_col, entry.m_row);
        return;
    }
    // From here on the returned character is the one to use, not the pointer passed in; null means
    // the move did not happen.
    MapCharacter* placed = maps->MoveCharacterToMap(id, entry.m_map);
    if (placed == nullptr)
        return;
    placed->SetCell(entry.m_col, entry.m_row);
    // A walk starts only toward a loaded cell other than the one it stands on. A member at 4,6
    // with target 4,6 stays still; with target 5,6 it sets off at once.
    if (IsLoadedCell(entry.m_map, entry.m_targetCol, entry.m_targetRow) &&
        (entry.m_targetCol != entry.m_col || entry.m_targetRow != entry.m_row))
        placed->MoveTo(entry.m_map, entry.m_targetCol, entry.m_targetRow);
}

// Takes the member out of the map, the record list and the cards, all by the one id read from the
// packet.
void CRoomHouseStage::OnUserLeft(CReceivePacket* packet)
{
    int id = 0;
    if (!ReadRoomShort(packet, &id))
        return;
    MapMgr::GetInstance()->RemoveCharacter(int16_t(id));
    if (m_roomUsers != nullptr)
        m_roomUsers->RemoveById(id);
    RemoveUserCard(id);
}

void CRoomHouseStage::OnKicked(CReceivePacket* packet)
{
    RoomNameRecord kicked;
    // The packet names the kicked member. Another member's name changes nothing here; only the own
    // name empties the cards and leads to the lobby.
    if (!ReadRoomName(packet, &kicked) || !IsLocalName(kicked.m_name))
        return;
    ClearCards();
    GoToLobby();
}

void CRoomHouseStage::AddUserCard(const CCharInfo* user)
{
    // The room id is the index into m_cards, so GetCard has to vouch for it before the array is
    // touched.
    if (user != nullptr && GetCard(user->m_roomId) != nullptr)
        m_cards[user->m_roomId]->SetUser(*user);
}

void CRoomHouseStage::RemoveUserCard(int roomId)
{
    if (GetCard(roomId) == nullptr)
        return;
    // The card is emptied and an information window for the same id is closed with it. An id
    // without a card does neither.
    m_cards[roomId]->Clear();
    CloseUserInfo(roomId);
}

void CRoomHouseStage::ClearCards()
{
    for (CGuiCtrlChatUser* card : m_cards)
    {
        if (card != nullptr)
            card->Clear();
    }
}

// Shows a line both as a bubble and in the chat history. It is dropped when the name is empty,
// when the sender's card is blocked, or when no character on the map bears the name.
void CRoomHouseStage::AddChatLine(const wchar_t* name, const wchar_t* text, int type)
{
    if (name == nullptr || text == nullptr || name[0] == L'\0')
        return;
    const CCharInfo* sender = m_roomUsers != nullptr ? m_roomUsers->FindByName(name) : nullptr;
    // The block is kept on the card, so the sender is looked up by name to get its room id. A
    // sender missing from the list cannot be blocked here.
    if (sender != nullptr && GetCard(sender->m_roomId) != nullptr && m_cards[sender->m_roomId]->IsChatBlocked())
        return;
    MapMgr* maps = MapMgr::GetInstance();
    const uint16_t id = maps->FindCharacterIdByName(name);
    // 0xFFFF is the answer for a name no character has, so it must not be used as an id.
    MapCharacter* speaker = id != 0xFFFF ? maps->FindCharacter(int16_t(id)) : nullptr;
    if (speaker == nullptr)
        return;
    const int emotion = CEmotionList::GetInstance()->GetEmotionType(text);
    const int played = speaker->GetPlayedMotion();
    // An emotion plays only from the idle or sitting motion with no busy action, so chatting does
    // not break off a walk or fishing.
    if ((played == MotionChatIdle || played == MotionSit) && speaker->GetBusyAction() == 0)
    {
        for (const EmoteMotion& emote : kEmoteMotions)
        {
            if (emote.m_type == emotion)
                speaker->SetPendingMotion(emote.m_motion);
        }
    }
    // Keyed by the character's id, the same key RenderChatBubbles draws with.
    m_bubbles.SetLine(id, text, Now());
    uint32_t colour = type == ChatSpecial ? ColourSpecialLine : ColourLine;
    // The own colour is chosen last and so wins over the special line's colour.
    if (IsLocalName(name))
        colour = ColourOwnLine;
    m_chatHistory.AddLine(name, text, colour);
}

// Takes milliseconds. The map, gate, fishing and gathering managers get seconds (16 becomes
// 0.016), while the town view, the mouse handling, the material window and the base class get the
// milliseconds unchanged.
bool CRoomHouseStage::FrameMove(float elapsed)
{
    const float seconds = elapsed * 0.001f;
    IKepEngine* engine = GetDisplayEngine();
    MapMgr* maps = MapMgr::GetInstance();
    GathererMgr* gatherer = GathererMgr::GetInstance();
    TennisGameMgr* match = GetMatch();
    DungeonGateMgr::GetInstance()->Update(seconds);
    // The room culls with the view its camera left last frame: the frustum before the camera.
    TennisGameMgr::PassViewToFrustum(engine);
    MapQuadTree::GetInstance()->Update(MapMgr::GetInstance());
    // The house room's camera mode scales the milliseconds itself.
    if (match != nullptr)
        match->UpdateTownView(elapsed);
    maps->Update(seconds);
    ClientFishingMgr::GetInstance()->Update(seconds);
    gatherer->Update(seconds);
    // Traced after the updates, so the line tells of the state reached in this frame.
    TraceOwnMember();
    if (engine != nullptr)
        DrawScene(engine);
    IKepInput* input = GetMatchControls()->GetInput();
    UpdateQuestMessage(input);
    ShowMissingToolMessages();
    HandleMapInput(elapsed, input, engine);
    // Typing needs both focus and an active edit box. It sets the edit's colour and locks match
    // and map input, so letters typed into the chat do not steer the character.
    const bool typing = m_chatEdit != nullptr && m_chatEdit->HasFocus() && m_chatEdit->IsActive();
    if (m_chatEdit != nullptr)
        m_chatEdit->SetElementColor(typing ? ColourEditFocused : ColourEditIdle, -1, 0);
    PressSitOrStand(input);
    if (input != nullptr && input->IsKeyPressed(KeyF4))
        ToggleAllChatBlock();
    // Render blocks the match input every time it runs; this sets it again from the typing state.
    if (match != nullptr)
        match->SetInputBlocked(typing);
    maps->SetInputLock(typing);
    if (m_materialObtion != nullptr)
        m_materialObtion->Update(elapsed);
    if (m_chatEdit != nullptr)
    {
        EditBoxMacroLine line(m_chatEdit);
        HandleChatMacroKeys(GetChatMacros(), this, &line, input);
    }
    return CRoomStage::FrameMove(elapsed);
}

// Writes a line only when something differs from the last one traced, so a member standing still
// does not fill the trace.
void CRoomHouseStage::TraceOwnMember()
{
    MapMgr* maps = MapMgr::GetInstance();
    const MapCharacter* local = maps->GetLocalPlayer();
    if (local == nullptr)
        return;
    const int busy = local->GetBusyAction();
    if (busy != m_tracedBusy)
    {
        if (busy != 0)
            TraceRunLine("house room: the own member is busy with action %d\n", busy);
        else
            TraceRunLine("house room: the own member is free again\n");
        m_tracedBusy = busy;
    }
    // Cells passed while walking are not rests. The last rest is kept meanwhile, so coming back to
    // the same cell and facing traces nothing new.
    if (local->GetMovementState() != MapCharacter::MovementIdle)
        return;
    MemberRest rest = { maps->GetCurrentMapIndex(), 0, 0, 0, 0 };
    local->GetCell(&rest.m_col, &rest.m_row);
    local->GetFacingCell(&rest.m_facingCol, &rest.m_facingRow);
    if (rest.m_map == m_tracedRest.m_map && rest.m_col == m_tracedRest.m_col && rest.m_row == m_tracedRest.m_row &&
        rest.m_facingCol == m_tracedRest.m_facingCol && rest.m_facingRow == m_tracedRest.m_facingRow)
        return;
    TraceRunLine("house room: the own member rests on map %d cell %d,%d facing %d,%d\n", rest.m_map, rest.m_col,
                 rest.m_row, rest.m_facingCol, rest.m_facingRow);
    m_tracedRest = rest;
}

// The map passes come first, since the fruit gathering, the floating numbers and the effects are
// drawn on top of them.
void CRoomHouseStage::DrawScene(IKepEngine* engine)
{
    RenderTownMapPasses(engine);
    if (MapMgr::GetInstance()->GetLocalPlayer() != nullptr)
        GathererMgr::GetInstance()->Render();
    FloatingNumberMgr::GetInstance()->Render();
    engine->UpdateAndRenderEffects();
}

void CRoomHouseStage::ShowQuestMessage()
{
    int left = -1;
    int middle = -1;
    int right = -1;
    std::wstring text;
    CMatchSetup::GetInstance()->GetReturnPoint(&left, &middle, &right, &text);
    // With no text there is nothing to show, and the window is left as it is.
    if (text.empty())
        return;
    m_questMessage.SetMessage(left, middle, right, text.c_str(), NotifyQuestMessageOk);
    // Opening is refused while the window is up; the line is put in all the same.
    OpenPopup(&m_questMessage, true);
}

// Keeps the quest window in step with the match setup. Not pending closes it; pending but not yet
// shown opens it once and marks it shown; after that each frame puts in the current line again.
void CRoomHouseStage::UpdateQuestMessage(IKepInput* input)
{
    // The match setup's names: pending is m_returnPointSet, shown m_mapChangePending and
    // second-message m_house.
    CMatchSetup* setup = CMatchSetup::GetInstance();
    if (setup->m_returnPointSet == 0)
    {
        m_questMessage.SetOpen(false);
        return;
    }
    // D counts as shown, so the same frame goes past the first-opening branch and fetches the
    // current line.
    if (input != nullptr && m_questMessage.IsOpen() && input->IsKeyPressed(KeyD))
        setup->m_mapChangePending = 1;
    if (setup->m_mapChangePending == 0 && setup->m_house == 0)
    {
        if (!m_questMessage.IsOpen())
        {
            ShowQuestMessage();
            setup->m_mapChangePending = 1;
        }
        return;
    }
    // The talk may have moved on to its next line since the window opened.
    ShowQuestMessage();
    // The second-message request is used up here; the pending and shown marks stay.
    setup->m_house = 0;
}

// Each flag is cleared as soon as its message is raised, so one failed attempt gives one message
// and not one per frame.
void CRoomHouseStage::ShowMissingToolMessages()
{
    CMatchSetup* setup = CMatchSetup::GetInstance();
    if (setup->m_noFishingRod != 0)
    {
        ShowPopupMessageKey("MSG_NO_FISHINGROD", 1);
        setup->m_noFishingRod = 0;
    }
    if (setup->m_noBasket != 0)
    {
        ShowPopupMessageKey("MSG_NO_BASKET", 1);
        setup->m_noBasket = 0;
    }
}

void CRoomHouseStage::SendWalkTarget(MapCharacter* local, int col, int row)
{
    // The target is stored before the server answers, so the callers' comparison with the stored
    // target stops the same cell from being sent again next frame.
    local->SetMoveTarget(col, row);
    CSendPacket packet(kHouseWalkRequest);
    // The body is the map as one byte, then column and row as signed 16-bit values, in this order.
    packet.AddByte(uint8_t(MapMgr::GetInstance()->GetCurrentMapIndex()));
    packet.AddShort(int16_t(col));
    packet.AddShort(int16_t(row));
    SendRequest(&packet);
}

// Decides whether the own member may be steered, then leaves it to the mouse or, in follow mode,
// to a timed position report. While a popup is active, an action is busy or the character is
// locked, neither runs and the follow timer stands still.
void CRoomHouseStage::HandleMapInput(float elapsedMs, IKepInput* input, IKepEngine* engine)
{
    MapCharacter* local = MapMgr::GetInstance()->GetLocalPlayer();
    if (local == nullptr || local->GetBusyAction() != 0 || m_activePopup != nullptr || m_messageHandled ||
        local->IsActionLocked())
        return;
    if (!local->IsFollowing())
    {
        WalkByMouse(local, input, engine, elapsedMs);
        return;
    }
    g_followTimer += elapsedMs * 0.001f;
    if (g_followTimer <= FollowSeconds)
        return;
    // Restarted even when nothing is sent below. With frames of 16 ms a report is considered about
    // every 94 frames.
    g_followTimer = 0.0f;
    const D3DXVECTOR3 position = local->GetPosition();
    int col = 0;
    int row = 0;
    // In follow mode the cell comes from where the character really is, not from a click.
    MapMgr::CellOfPosition(position.x, position.z, &col, &row);
    int storedCol = -1;
    int storedRow = -1;
    local->GetMoveTarget(&storedCol, &storedRow);
    if ((col != storedCol || row != storedRow) && !local->IsSkillPlaying())
        SendWalkTarget(local, col, row);
}

// Turns a press, or a held button every half second, into a walk order. The picked cell becomes a
// target in steps: the next cell on the way, then a monster, an item box or an object found there
// may change what is done with it.
void CRoomHouseStage::WalkByMouse(MapCharacter* local, IKepInput* input, IKepEngine* engine, float elapsedMs)
{
    if (input == nullptr)
        return;
    const bool fresh = input->IsMouseButtonPressed(0);
    bool order = fresh;
    if (fresh)
    {
        m_clickRepeat = 0.0f;
    }
    else if (input->IsMouseButtonHeld(0))
    {
        m_clickRepeat += elapsedMs * 0.001f;
        // With frames of 20 ms a held button gives a new order after about 25 frames, which lets
        // the member keep walking after the cursor.
        if (m_clickRepeat >= ClickRepeatSeconds)
        {
            m_clickRepeat = 0.0f;
            order = true;
        }
    }
    // A click on one of the room's buttons is the button's, not a walk order: the handled flag
    // only tells of the last message, which is often a later mouse move.
    if (!order || (GetLayout() != nullptr && GetLayout()->GetMouseOverControl() != nullptr))
        return;
    MapMgr* maps = MapMgr::GetInstance();
    int pickedCol = -1;
    int pickedRow = -1;
    float cursorX = 0.0f;
    float cursorY = 0.0f;
    // A cursor that points at no cell gives no order.
    if (!maps->PickCellAtCursor(engine, &pickedCol, &pickedRow, &cursorX, &cursorY))
        return;
    int col = 0;
    int row = 0;
    local->GetCell(&col, &row);
    int targetCol = pickedCol;
    int targetRow = pickedRow;
    // Without left Shift the target is the cell StepToward picks on the way, and the order is
    // dropped when it finds none. With Shift the picked cell itself is the target.
    if (!input->IsKeyHeld(KeyLeftShift) && !input->IsKeyPressed(KeyLeftShift) &&
        !maps->StepToward(col, row, pickedCol, pickedRow, &targetCol, &targetRow, true))
        return;
    if (maps->IsMonsterAtCell(targetCol, targetRow))
    {
        local->SetWalkAndFace(targetCol, targetRow, targetCol, targetRow);
    }
    else if (maps->IsItemBoxAt(targetCol, targetRow))
    {
        local->SetPickupTarget(targetCol, targetRow);
        // Columns run along positive x and rows along negative z, so cell 4,3 lies four cell sizes
        // along x and three along negative z.
        const D3DXVECTOR3 mark(MapObject::kCellSize * float(targetCol), 0.0f, -MapObject::kCellSize * float(targetRow));
        MapEffectList::GetInstance()->Play(ClickEffect, 1.0f, &mark, nullptr, nullptr, nullptr);
    }
    else
    {
        MapObject* object = nullptr;
        // The object under the cursor overrides the cell worked out so far, because a tall object
        // can cover a different floor cell from its own. Only a character is also walked up to and
        // faced.
        if (maps->PickObjectAtScreen(cursorX, cursorY, &object, true) && object != nullptr)
        {
            object->GetCell(&targetCol, &targetRow);
            if (object->m_actorType == MapObject::ActorCharacter)
                local->SetWalkAndFace(targetCol, targetRow, targetCol, targetRow);
        }
    }
    int storedCol = -1;
    int storedRow = -1;
    local->GetMoveTarget(&storedCol, &storedRow);
    // A target already stored is not sent again, so holding the button over one cell sends a
    // single request. A playing skill holds the order back as well.
    if ((targetCol != storedCol || targetRow != storedRow) && !local->IsSkillPlaying())
    {
        SendWalkTarget(local, targetCol, targetRow);
        const int stepCol = targetCol - col;
        const int stepRow = targetRow - row;
        // Only one of the eight neighbouring cells gets the step motion at once. Leaving out 0,0
        // also keeps a zero vector from being normalised.
        if (std::abs(stepCol) <= 1 && std::abs(stepRow) <= 1 && (stepCol != 0 || stepRow != 0))
        {
            // The row step changes sign because rows run along negative z. From 5,5 to 6,4 the
            // step is 1,-1 and the direction 1,0,1, about 0.71 on each axis once normalised.
            D3DXVECTOR3 toward(float(stepCol), 0.0f, float(-stepRow));
            D3DXVec3Normalize(&toward, &toward);
            local->SendMove(&toward, -1, -1, MotionStepToward, 0);
        }
    }
    // Only a fresh press marks the floor here; the repeats of a held button do not.
    if (fresh && maps->IsCellWalkable(targetCol, targetRow))
    {
        const D3DXVECTOR3 mark(MapObject::kCellSize * float(targetCol), 0.0f, -MapObject::kCellSize * float(targetRow));
        MapEffectList::GetInstance()->Play(ClickEffect, 1.0f, &mark, nullptr, nullptr, nullptr);
    }
}

void CRoomHouseStage::PressSitOrStand(IKepInput* input)
{
    MapCharacter* local = MapMgr::GetInstance()->GetLocalPlayer();
    if (input == nullptr || local == nullptr || !input->IsKeyPressed(KeyF1))
        return;
    const int treeState = local->GetTreeShakeAction()->GetState();
    const int played = local->GetPlayedMotion();
    // Refused while fishing, at the tree, or while the sitting down or standing up motion still
    // plays, so a second press cannot cut the first one short.
    if (local->GetBusyAction() == FishingAction || treeState == kTreeStatePicking || treeState == kTreeStateEnd ||
        played == MotionSitDown || played == MotionStandUp)
        return;
    // Only the finished sitting motion leads to standing up; from every other motion let through
    // above, F1 sits down.
    local->SendMove(nullptr, -1, -1, played == MotionSit ? MotionStandUp : MotionSitDown, 0);
}

void CRoomHouseStage::Render()
{
    // Both times are milliseconds, and the interval is 30 minutes.
    if (Now() - m_tipsTime > uint32_t(TipsEveryMs))
        ShowTips();
    RenderNameTags();
    RenderChatBubbles();
    if (TennisGameMgr* match = GetMatch())
        match->SetInputBlocked(true);
    // The windows are drawn last, so they cover the name tags and bubbles.
    CGuiDialogWindow::Render();
}

void CRoomHouseStage::RenderNameTags()
{
    MapMgr* maps = MapMgr::GetInstance();
    CGuiCachedFont* font = CGuiFontCache::GetInstance()->GetFont(
        g_clientContext.GetDefaultFontFace().c_str(), g_clientContext.GetDefaultFontHeight(), kNameTagFormat);
    TennisGameMgr* match = GetMatch();
    IKepTextureHandle* icons = match != nullptr ? match->GetHudTexture(HudGradeTexture) : nullptr;
    for (int index = 0; index < maps->GetCharacterCount(); ++index)
    {
        const MapCharacter* character = maps->GetCharacterByIndex(index);
        D3DXVECTOR3 point(0.0f, 0.0f, 0.0f);
        character->GetNameTagScreenPos(&point);
        // The projected depth lies between 0 and 1 only for points in view between the near and
        // far planes; others, such as those behind the camera, get no tag.
        if (!(point.z > 0.0f && point.z < 1.0f) || font == nullptr)
            continue;
        const wchar_t* name = character->GetCharInfo().m_name;
        const int x = static_cast<int>(point.x);
        const int y = static_cast<int>(point.y);
        // The name is centred in a box 200 wide and 20 high, starting 10 below the point: for
        // 400,300 it spans 300-500 by 310-330.
        font->DrawTextInRect(CGuiRect(x - 100, y + 10, x + 100, y + 30), name, kNameTagOutlineMode, kNameTagColour,
                             kNameTagOutline);
        // Without the HUD texture the names are still drawn, just without icons.
        if (icons == nullptr)
            continue;
        const RECT width = font->MeasureText(name, -1);
        m_gradeIcon.SetSourceRect(GradeIconSource(character->GetCharInfo().GetGrade(), character->HasSpecialMark()));
        // The icon's left edge stands 25 pixels left of the text. A name 60 pixels wide at x 400
        // starts at 370, so its icon goes to 345.
        m_gradeIcon.SetPosition(float(x - (width.right - width.left) / 2 - 25), float(y + 5));
        Sprite2DBegin();
        m_gradeIcon.Render(icons);
        Sprite2DEnd();
    }
}

void CRoomHouseStage::RenderChatBubbles()
{
    MapMgr* maps = MapMgr::GetInstance();
    TennisGameMgr* match = GetMatch();
    D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
    // Without a match or camera the eye stays at the origin, and distances are measured from
    // there.
    if (match != nullptr && match->GetCamera() != nullptr)
        eye = match->GetCamera()->GetEye();
    // Farthest first, so the nearest speaker's bubble is drawn over the others.
    std::vector<std::pair<float, const MapCharacter*>> order;
    // Characters beyond the bubble slots are left out.
    for (int index = 0; index < maps->GetCharacterCount() && index < RoomChatBubbles::Slots; ++index)
    {
        const MapCharacter* character = maps->GetCharacterByIndex(index);
        const D3DXVECTOR3 offset = character->GetPosition() - eye;
        order.push_back({ std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z), character });
    }
    // Distances of 12, 30 and 7 are drawn as 30, 12, 7. Equal distances keep the character order,
    // so overlapping bubbles do not swap from frame to frame.
    std::stable_sort(order.begin(), order.end(),
                     [](const std::pair<float, const MapCharacter*>& a, const std::pair<float, const MapCharacter*>& b)
                     { return a.first > b.first; });
    // One time is read for the whole pass, so every bubble is judged against the same moment.
    const uint32_t now = Now();
    for (const auto& entry : order)
    {
        const int id = entry.second->GetId();
        D3DXVECTOR3 head(0.0f, 0.0f, 0.0f);
        entry.second->GetNameTagScreenPos(&head);
        m_bubbles.Draw(id, head.x, head.y, now);
    }
}
