/*
 * Runs the stage of a house room: it loads the house's maps, shows the members as cards and lets
 * them walk, act, fish and shake trees together. OnOpen sets up the shared map, fishing and
 * gathering managers and OnClose takes them down, so the two must stay in step. Server packets
 * enter through OnPacket, which hands them to a handler here, then to the fishing manager and the
 * room base, and ends in Refresh. Handlers check the map and cell they receive against the loaded
 * maps before they place anything. Button presses arrive in OnCommand, while popup answers and
 * card actions come back through OnNotify.
 */
#include "client/stages/rooms/CRoomHouseStage.h"

#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/culling/MapQuadTree.h"
#include "client/MapMgr/dungeon/DungeonGateMgr.h"
#include "client/MapMgr/effects/FloatingNumberMgr.h"
#include "client/MapMgr/effects/MapEffectList.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/house/MapFurniture.h"
#include "client/MapMgr/minigame/fishing/ClientFishingMgr.h"
#include "client/MapMgr/minigame/fishing/PlayerFishingAction.h"
#include "client/MapMgr/minigame/fishing/RemoteFishingGear.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "client/MapMgr/monsters/MonsterAISetTable.h"
#include "client/MapMgr/quest/KorvelQuestListMgr.h"
#include "client/MapMgr/random/RandomMapBuilder.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/match/IMatchControls.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/RunTrace.h"
#include "client/data/CEmotionList.h"
#include "client/data/CMatchSetup.h"
#include "client/data/CRoomUserList.h"
#include "client/data/ChatMacros.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/COwnedItem.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/data/items/ItemHouseList.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/character/CGuiPopMyInfo.h"
#include "client/popups/chat/CGuiCtrlChatUser.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/pocket/CGuiCtrlMaterialObtion.h"
#include "client/popups/quest/QuestListRecord.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CStageManager.h"
#include "client/stages/house/HousePackets.h"
#include "client/stages/rooms/HouseRoomPackets.h"
#include "client/stages/rooms/RoomPackets.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepInput.h"
#include "engine/include/KepExports.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>

using namespace GameProtocol;

namespace
{

// The control kinds the binding table uses. CreateWithId casts controls to concrete classes by id
// without a check, so the kind given in a row must match the cast made there.
const unsigned kStatic = 0;
const unsigned kButton = 1;
const unsigned kImeEdit = 8;
const unsigned kChatUser = 36;
const unsigned kMaterialObtion = 42;

// Ties each control id to its name in the layout file and to its kind. The sixteen member cards
// take consecutive ids, because CreateWithId finds card n at IdFirstCard + n; a gap or a changed
// order would put members on the wrong cards.
const GuiControlBinding kBindings[CRoomHouseStage::BindingCount] = {
    { 0, "stNotice", kStatic },       { 1, "btBack", kButton },
    { 2, "stHouseLevel", kStatic },   { 3, "imeChat", kImeEdit },
    { 4, "btMessenger", kButton },    { 5, "stMessengerNotify", kStatic },
    { 6, "btQuestList", kButton },    { 7, "cMaterialObtion", kMaterialObtion },
    { 8, "stRoomName", kStatic },     { 9, "btExitQuest", kButton },
    { 10, "cMyQstInfo", kChatUser },  { 11, "cOtherQstInfo", kChatUser },
    { 12, "cChatUser00", kChatUser }, { 13, "cChatUser01", kChatUser },
    { 14, "cChatUser02", kChatUser }, { 15, "cChatUser03", kChatUser },
    { 16, "cChatUser04", kChatUser }, { 17, "cChatUser05", kChatUser },
    { 18, "cChatUser06", kChatUser }, { 19, "cChatUser07", kChatUser },
    { 20, "cChatUser08", kChatUser }, { 21, "cChatUser09", kChatUser },
    { 22, "cChatUser10", kChatUser }, { 23, "cChatUser11", kChatUser },
    { 24, "cChatUser12", kChatUser }, { 25, "cChatUser13", kChatUser },
    { 26, "cChatUser14", kChatUser }, { 27, "cChatUser15", kChatUser },
};

const int kMessageOk = 1;
const int kMessageYesNo = 2;
const int kCategoryMaterial = 8;
const int kUseTypeCount = 2;
// A material obtained in the room lasts 300 s on the local clock (100-ns units).
const int64_t kObtainedLife = 3000000000LL;

const char* const kTipKeys[] = { "TIP_CR_MOVE", "TIP_CR_VIEW_CHANGE", "TIP_CR_VIEW_DISTANCE", "TIP_CR_STND_UPDOWN",
                                 "TIP_CR_CONVERSATION" };

// The game motions of the actions 0-7 of 6409 and of the member list.
const int kActionMotions[CRoomHouseStage::ActionCount] = { 11, 13, 14, 15, 21, 22, 23, 24 };

// Gives an empty string for a key without text, so the result can go straight into a %ls format or
// a chat line without a null check.
const wchar_t* TextOf(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

// The server's map and cell must lie on a loaded map before anything is put there.
bool IsLoadedCell(int map, int col, int row)
{
    // A null map covers an index that is not loaded, and the cell is tested only once the map is
    // known to exist.
    const TileMap* tiles = MapMgr::GetInstance()->GetMap(map);
    return tiles != nullptr && tiles->IsCellInGrid(col, row);
}

// The index of the map a character stands on; -1 when none holds it.
int MapIndexOf(const MapCharacter* character)
{
    // Searches by comparing map pointers, so the answer is a position in the manager's list. With
    // three maps and a character on the last, it gives 2.
    MapMgr* maps = MapMgr::GetInstance();
    for (int index = 0; index < maps->GetMapCount(); ++index)
    {
        if (maps->GetMap(index) == character->GetMap())
            return index;
    }
    return -1;
}

}

// Picks the part of the icon texture to draw. Grades count from 1 and lie side by side in the top
// row, while the special mark has a fixed place of its own and overrides the grade.
RECT CRoomHouseStage::GradeIconSource(int grade, bool specialMark)
{
    if (specialMark)
        return RECT{ 22, 44, 43, 65 };
    // With S as the icon size, grade 1 starts at 0 and grade 3 runs from 2S to 3S - 1, as the
    // right and bottom edges are the last pixel inside the icon. There is no range check: grade 0
    // would start at -S.
    const int left = GradeIconSize * (grade - 1);
    return RECT{ left, 0, left + GradeIconSize - 1, GradeIconSize - 1 };
}

// Turns an action number from the wire into a motion number, for example 4 into 21. Anything
// outside the table gives -1, which OnMotion takes as nothing to play.
int CRoomHouseStage::MotionOfAction(int action)
{
    return action >= 0 && action < ActionCount ? kActionMotions[action] : -1;
}

CRoomHouseStage::CRoomHouseStage()
    : m_materialObtion(nullptr), m_bubbles(BubbleAlpha), m_cards(), m_myQuestInfo(nullptr), m_otherQuestInfo(nullptr),
      m_roomName(nullptr), m_exitQuest(nullptr), m_clickRepeat(0.0f), m_tipsTime(0), m_tracedRest{ -1, -1, -1, -1, -1 },
      m_tracedBusy(0)
{
    m_roomKind = RoomKindHouse;
    // Only the lobby's form of the record carries this byte.
    m_room.m_levelRange = -1;
    m_gradeIcon.SetSize(float(GradeIconSize), float(GradeIconSize));
}

CRoomHouseStage::~CRoomHouseStage()
{
    // The qualified name states which Destroy runs, since a destructor does not dispatch to
    // derived classes. Destroy may already have been called by then, so it has to bear a second
    // run.
    CRoomHouseStage::Destroy();
}

void CRoomHouseStage::Destroy()
{
    m_questMessage.Destroy();
    m_bubbles.Release();
    CStage::Destroy();
    // The cards, buttons and the edit box went with the layout.
    for (CGuiCtrlChatUser*& card : m_cards)
        card = nullptr;
    // These pointers are borrowed from the layout and are not deleted here. Setting them to null
    // makes the null checks in Refresh, OnOpen and OnClose skip them from now on.
    m_myQuestInfo = nullptr;
    m_otherQuestInfo = nullptr;
    m_materialObtion = nullptr;
    m_roomName = nullptr;
    m_exitQuest = nullptr;
    m_chatEdit = nullptr;
}

// Gives null for an id outside the card range, and also for a valid id while the layout is not
// loaded, so the result must be checked.
CGuiCtrlChatUser* CRoomHouseStage::GetCard(int roomId) const
{
    return IsCardId(roomId) ? m_cards[roomId] : nullptr;
}

void CRoomHouseStage::CreateWithId(CGuiWindow* parent, int id)
{
    CRoomStage::CreateWithId(parent, id);
    // If the layout cannot be loaded, the control pointers keep their null values, which is why
    // the rest of the class tests them before use.
    if (!LoadLayout("Gui_RoomHouse.xml", kBindings, BindingCount, nullptr, false))
        return;
    // The chat line is used through its IME form. If the control is missing, both pointers end up
    // null and the indicator is left alone.
    KepGuiControl* chat = GetControl(IdChatEdit);
    KepGuiIMEEditBox* ime = chat != nullptr ? chat->AsIMEEditBox() : nullptr;
    m_chatEdit = ime;
    if (ime != nullptr)
        ime->SetShowIndicator(true);
    // This cast and those to CGuiCtrlChatUser below are unchecked; they hold because the binding
    // table gives these ids the matching kinds. Change the table and the casts together.
    m_materialObtion = static_cast<CGuiCtrlMaterialObtion*>(GetControl(IdMaterialObtion));
    for (int card = 0; card < CardCount; ++card)
        m_cards[card] = static_cast<CGuiCtrlChatUser*>(GetControl(IdFirstCard + card));
    m_myQuestInfo = static_cast<CGuiCtrlChatUser*>(GetControl(IdMyQuestInfo));
    m_otherQuestInfo = static_cast<CGuiCtrlChatUser*>(GetControl(IdOtherQuestInfo));
    m_roomName = GetStatic(IdRoomName);
    m_exitQuest = GetButton(IdExitQuest);
    m_chatHistory.CreateWithFont(this, CGuiRect(8, 65, 908, 715), ChatHistoryId,
                                 g_clientContext.GetDefaultFontFace().c_str(), g_clientContext.GetDefaultFontHeight());
    m_bubbles.Load();
    m_questMessage.CreateInParent(this);
    m_questList.CreateInParent(this);
    GetSharedPopup(PopupMessenger);
    // The quest list button is switched on when the configuration asks for it; otherwise it keeps
    // the state the layout gave it.
    if (g_clientConfig.m_questSwitch != 0)
    {
        if (KepGuiControl* questList = GetControl(IdQuestList))
        {
            questList->SetActive(true);
            questList->SetEnabled(true);
        }
    }
}

// Goes from the house level to the house record and from there to the project path that holds the
// maps. OnOpen calls it before it changes to map 0, since the maps must be loaded by then.
void CRoomHouseStage::LoadHouse()
{
    // In a house room the context's court is the house level.
    const int level = g_clientContext.GetCourt();
    const ItemHouse* house = ItemHouseList::GetInstance()->FindByHouseLevel(level);
    // An unknown level or a record without a path is traced and the stage opens all the same. The
    // level label is not written in that case, and later packets naming unloaded maps are dropped
    // by IsLoadedCell.
    if (house == nullptr || house->m_path.empty())
    {
        KepTraceA("The house room has no house of level %d; its map stays empty.\n", level);
        return;
    }
    MapMgr::GetInstance()->LoadProject(house->m_path.c_str());
    if (KepGuiStatic* shown = GetStatic(IdHouseLevel))
    {
        shown->SetTextFormat(L"%ls : %d", TextOf("GUIPOP_MYINFO_HOUSE_LEVEL"), level);
        shown->SetTextColor(ColourHouseLevel, -1);
    }
}

// Prepares the room from scratch at every opening: the state of an earlier room is cleared, the
// managers are set up, the house is loaded and then its first map is shown. The match manager may
// be null, so its steps are guarded.
bool CRoomHouseStage::OnOpen()
{
    // Blocks belong to one stay in a room. Without this, members blocked in an earlier room would
    // still be blocked here.
    CChatBlockList& blocks = GetChatBlockList();
    blocks.m_users.Clear();
    blocks.m_allChatBlocked = false;
    m_bubbles.Clear();
    IKepEngine* engine = GetDisplayEngine();
    TennisGameMgr::SetUpTownView(engine);
    CStageManager::GetInstance()->SetClearColour(CStageManager::TownClearColour);
    ClientFishingMgr::GetInstance()->Initialize(MapMgr::GetInstance());
    GathererMgr::GetInstance()->Initialize(engine, MapMgr::GetInstance());
    LoadHouse();
    CMatchSetup::GetInstance()->Reset();
    TennisGameMgr* match = GetMatch();
    if (match != nullptr)
    {
        match->ResetToDefaultSky();
        match->LoadHudTextures();
    }
    m_chatHistory.Clear();
    LoadDefaultChatMacros();
    if (KepGuiStatic* notice = GetStatic(IdNotice))
        notice->SetText(g_clientContext.GetNotice());
    if (match != nullptr)
        match->SetCameraMode(CameraTownView);
    if (m_myQuestInfo != nullptr)
    {
        m_myQuestInfo->OnInit();
        m_myQuestInfo->SetDisplayMode(1);
    }
    if (m_otherQuestInfo != nullptr)
    {
        m_otherQuestInfo->OnInit();
        m_otherQuestInfo->SetDisplayMode(2);
    }
    for (CGuiCtrlChatUser* card : m_cards)
    {
        if (card != nullptr)
            card->OnInit();
    }
    if (m_materialObtion != nullptr)
        m_materialObtion->OnInit();
    // Needs the maps from LoadHouse. Map 0 is where the view starts, and OnFurnitureList returns
    // to it as well.
    MapMgr::GetInstance()->ChangeMap(0);
    m_clickRepeat = 0.0f;
    m_tracedRest = MemberRest{ -1, -1, -1, -1, -1 };
    m_tracedBusy = 0;
    CMatchSetup* setup = CMatchSetup::GetInstance();
    // Clears the pending map change that the quest message's answer sets in OnNotify, so that one
    // left over from an earlier stay does not act in this room.
    setup->m_mapChangePending = 0;
    setup->m_returnPointSet = 0;
    m_questMessage.SetOpen(false);
    m_questList.SetOpen(false);
    if (m_exitQuest != nullptr)
        m_exitQuest->SetActive(false);
    // The list works with the character chosen now, which may differ from the one at the last
    // opening, so it is handed over anew each time.
    m_questList.SetCharacter(g_userInfo.GetCurrentChar());
    FloatingNumberMgr::GetInstance()->Clear();
    MapEffectList::GetInstance()->Load();
    MonsterAISetTable::GetInstance()->Load();
    // A tree that is already built is kept; building is done only when none exists.
    if (!MapQuadTree::GetInstance()->IsBuilt())
        MapQuadTree::GetInstance()->Build();
    CSoundManager::GetInstance()->StopBGM();
    CSoundManager::GetInstance()->PlayBGM(MusicMyHome, TRUE);
    // The base clears the chat line and gives it the focus.
    CRoomStage::OnOpen();
    return true;
}

// Undoes what OnOpen set up. The dungeon gate is closed while the maps are still loaded, and the
// base closes last.
void CRoomHouseStage::OnClose()
{
    CStageManager::GetInstance()->SetClearColour(CStageManager::RoomClearColour);
    DungeonGateMgr::GetInstance()->CloseGate();
    MapMgr::GetInstance()->Unload();
    ClientFishingMgr::GetInstance()->Shutdown();
    GathererMgr::GetInstance()->Shutdown();
    m_questList.SetOpen(false);
    if (m_exitQuest != nullptr)
        m_exitQuest->SetActive(false);
    // Engine and match manager are fetched again and tested, so closing also works when either is
    // gone.
    if (IKepEngine* engine = GetDisplayEngine())
        engine->StopAllEffects();
    if (TennisGameMgr* match = GetMatch())
    {
        match->ReleaseSky();
        match->ReturnToRoom();
    }
    MapEffectList::GetInstance()->Release();
    MonsterAISetTable::GetInstance()->ClearOwnedPtrVector();
    CRoomStage::OnClose();
}

// Without a user list the answer is false, so until the list is there the member is treated as an
// ordinary one: no kick marks, no quest start and no question before leaving.
bool CRoomHouseStage::IsMaster() const
{
    return m_roomUsers != nullptr && m_roomUsers->GetMyMaster() == 1;
}

// Tells by name whether the local character is meant. The comparison is exact, including upper and
// lower case, and a missing name or character counts as no match.
bool CRoomHouseStage::IsLocalName(const wchar_t* name) const
{
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    return current != nullptr && name != nullptr && std::wcscmp(current->m_name, name) == 0;
}

// Rewrites the labels and marks from the current state. It runs after every packet and after
// nearly every notification, so it must stay cheap and must give the same result when repeated.
void CRoomHouseStage::Refresh()
{
    // Room numbers count from 0 inside the program and from 1 on screen: number 0 is shown as "1."
    // followed by the name.
    if (m_roomName != nullptr)
        m_roomName->SetTextFormat(L"%d. %ls", m_room.m_roomNumber + 1, m_room.m_name);
    const bool master = IsMaster();
    if (KepGuiControl* notify = GetControl(IdMessengerNotify))
        notify->SetActive(g_clientContext.GetMessengerFirstEntry());
    for (CGuiCtrlChatUser* card : m_cards)
    {
        if (card != nullptr)
            card->SetKickable(master);
    }
    MapMgr* maps = MapMgr::GetInstance();
    DungeonGateMgr* gate = DungeonGateMgr::GetInstance();
    // The room name set above stays unless a dungeon gate is active and the current map is a
    // random floor.
    if (m_roomName == nullptr || !gate->IsActive() || !maps->IsCurrentMapRandom())
        return;
    const QuestListRecord* quest = KorvelQuestListMgr::GetInstance()->FindByIndex(gate->GetQuestIndex());
    // The quest's name takes the place of the room name, with the floor counted from 1: floor 0 of
    // 5 is shown as "(1 / 5)".
    if (quest != nullptr)
        m_roomName->SetTextFormat(L"%ls (%d / %d)", quest->m_name.c_str(), maps->GetCurrentFloorNumber() + 1,
                                  RandomMapBuilder::GetInstance()->GetFloorCount());
}

// Handles the buttons. The steps that concern the whole room are kept for the master, and the
// others get a message instead of a request.
void CRoomHouseStage::OnCommand(int id)
{
    switch (id)
    {
    case IdBack:
        // The master is asked first, and the room is left only when the answer comes back to
        // OnNotify as NotifyExitAnswer. Other members leave at once.
        if (IsMaster())
            ShowPopupMessageKey("MSG_EXIT_HOUSE_ROOM", kMessageYesNo, NotifyExitAnswer);
        else
            LeaveRoom();
        break;
    case IdMessenger:
        OpenSharedPopup(PopupMessenger);
        break;
    case IdQuestList:
        if (IsMaster())
            OpenPopup(&m_questList, true);
        else
            ShowPopupMessage(NotMasterText, kMessageOk);
        break;
    case IdExitQuest:
        if (IsMaster())
            ShowPopupMessage(EndQuestText, kMessageYesNo, NotifyQuestEndAnswer);
        else
            ShowPopupMessage(NotMasterText, kMessageOk);
        break;
    default:
        break;
    }
}

// Receives the answers of popups and the actions chosen on cards. The code decides what the
// untyped object is, a text or a quest record, and value carries a room id where a member is
// meant. Cases that break end in a Refresh.
void CRoomHouseStage::OnNotify(int code, void* object, int value)
{
    switch (code)
    {
    case NotifyNotice:
    {
        const wchar_t* notice = static_cast<const wchar_t*>(object);
        // A null or empty notice is ignored, so the one on screen stays.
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
        // Kicking oneself is no request and no change: not even a refresh.
        const MapCharacter* local = MapMgr::GetInstance()->GetLocalPlayer();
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
    case NotifyQuestMessageOk:
        OpenPopup(&m_questMessage, true);
        CMatchSetup::GetInstance()->m_house = 1;
        CMatchSetup::GetInstance()->m_mapChangePending = 1;
        break;
    case NotifyChatBlockOn:
        SetRoomChatBlock(value, true);
        break;
    case NotifyChatBlockOff:
        SetRoomChatBlock(value, false);
        break;
    case NotifyExitAnswer:
        LeaveRoom();
        break;
    case NotifyQuestChosen:
    {
        const QuestListRecord* quest = static_cast<const QuestListRecord*>(object);
        // The master is checked again although the list opens only for the master, because a
        // packet may have passed the role to someone else while the list was open.
        if (!IsMaster() || quest == nullptr)
            break;
        DungeonGateMgr::GetInstance()->RequestOpen(quest->m_index);
        m_questList.SetOpen(false);
        // The button that ends the quest carries the quest's description and appears as soon as
        // the request is sent, without waiting for the server's reply.
        if (m_exitQuest != nullptr)
        {
            m_exitQuest->SetText(quest->m_desc.c_str());
            m_exitQuest->SetActive(true);
        }
        break;
    }
    case NotifyQuestEndAnswer:
        // The request is told whether the sender is the master, as the role may have changed while
        // the question was open. The button is hidden at once, whatever the server answers.
        DungeonGateMgr::GetInstance()->RequestClose(IsMaster());
        if (m_exitQuest != nullptr)
            m_exitQuest->SetActive(false);
        break;
    default:
        break;
    }
    Refresh();
}

void CRoomHouseStage::ShowTips()
{
    for (const char* key : kTipKeys)
        m_chatHistory.AddLine(L"", TextOf(key), ColourTip);
    m_tipsTime = Now();
}

// Handles the packet here first and then passes it on, so the handlers below run before the base
// has taken in the same packet. It reports every packet as handled.
bool CRoomHouseStage::OnPacket(CReceivePacket* packet)
{
    switch (packet->GetCommand())
    {
    case kRoomUserList:
        // The list itself is not read here; its arrival is the moment the tips are shown.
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
    case kMapRemoteStep:
    case kMapMonsterStep:
        MapMgr::GetInstance()->HandleStepPacket(packet);
        break;
    case kHouseMotion:
        OnMotion(packet);
        break;
    case kHouseMapMove:
        OnMapMove(packet);
        break;
    case kHouseFurnitureList:
        OnFurnitureList(packet);
        break;
    case kMaterialObtained:
        OnItemObtained(packet);
        break;
    case kMonsterSpawn:
        OnMonsterSpawn(packet);
        break;
    case kMonsterSpawning:
        OnMonsterSpawning(packet);
        break;
    case kItemBoxSpawn:
        OnItemBoxSpawn(packet);
        break;
    case kItemBoxRemove:
        OnItemBoxRemove(packet);
        break;
    case kFishBite:
    case kBaitRemoved:
    case kStartFishingReply:
    case kRemoteFloat:
        OnFishingPacket(packet);
        break;
    case kShakeTreeReply:
    case kTreeShakeEnded:
    case kFruitDropped:
        OnTreePacket(packet);
        break;
    default:
        break;
    }
    // Every packet, handled or not, also goes to the pond and to the room base.
    packet->Rewind();
    ClientFishingMgr::GetInstance()->ProcessPacket(*packet);
    // The fishing manager may have moved the read position, so the packet is set back once more
    // and the base reads it from its first field.
    packet->Rewind();
    CRoomStage::OnPacket(packet);
    Refresh();
    return true;
}

// Stores the new master and moves the leader mark on the cards. If the id belongs to no known
// user, master is null and the filled cards all lose the mark.
void CRoomHouseStage::OnNewMaster(CReceivePacket* packet)
{
    int id = -1;
    if (!ReadRoomShort(packet, &id) || m_roomUsers == nullptr)
        return;
    m_roomUsers->SetMaster(id);
    const CCharInfo* master = m_roomUsers->FindById(id);
    for (CGuiCtrlChatUser* card : m_cards)
    {
        // A negative room id marks a card without a member, so there is nothing to compare.
        if (card == nullptr || card->GetUser().m_roomId < 0)
            continue;
        const bool leader = master != nullptr && std::wcscmp(card->GetUser().m_name, master->m_name) == 0;
        card->SetLeader(leader ? 1 : 0);
    }
}

// Sends a member walking to the received cell. The target is checked before the member is looked
// up, and a member without a character on the maps is passed over silently.
void CRoomHouseStage::OnWalk(CReceivePacket* packet)
{
    HouseWalkRecord walk;
    if (!ReadHouseWalk(packet, &walk))
        return;
    if (!IsLoadedCell(walk.m_map, walk.m_col, walk.m_row))
    {
        KepTraceA("A walk (6307) of room position %u to map %u cell %d,%d, which is not loaded; skipped.\n",
                  walk.m_roomId, walk.m_map, walk.m_col, walk.m_row);
        return;
    }
    // The record holds the room id unsigned while the map manager looks for a signed 16-bit id, so
    // 65535 on the wire searches for -1.
    MapCharacter* character = MapMgr::GetInstance()->FindCharacter(int16_t(walk.m_roomId));
    if (character != nullptr)
        character->MoveTo(walk.m_map, walk.m_col, walk.m_row);
}

void CRoomHouseStage::OnMotion(CReceivePacket* packet)
{
    HouseMotionRecord motion;
    if (!ReadHouseMotion(packet, &motion))
        return;
    // Action 2 becomes motion 14, for example. An action outside the table gives -1 and is
    // dropped, so an unknown number cannot start a motion.
    const int played = MotionOfAction(motion.m_action);
    MapCharacter* character = MapMgr::GetInstance()->FindCharacter(int16_t(motion.m_roomId));
    if (played >= 0 && character != nullptr)
        character->SetPendingMotion(played);
}

// Puts a member on another map. For the own member the view has to follow: first the shown map
// changes, then the character moves, and last the camera is centred.
void CRoomHouseStage::OnMapMove(CReceivePacket* packet)
{
    HouseMapMoveRecord move;
    if (!ReadHouseMapMove(packet, &move))
        return;
    // The map is signed on the wire: a negative one is no map either.
    if (!IsLoadedCell(move.m_map, move.m_col, move.m_row))
    {
        KepTraceA("A change of map (6411) of room position %u to map %d cell %d,%d, which is not loaded; skipped.\n",
                  move.m_roomId, move.m_map, move.m_col, move.m_row);
        return;
    }
    MapMgr* maps = MapMgr::GetInstance();
    const MapCharacter* found = maps->FindCharacter(int16_t(move.m_roomId));
    if (found == nullptr)
        return;
    // Settled before the move, because the three later steps depend on it and the character is
    // fetched anew from MoveCharacterToMap.
    const bool local = found == maps->GetLocalPlayer();
    if (local)
        maps->ChangeMap(move.m_map);
    MapCharacter* moved = maps->MoveCharacterToMap(int16_t(move.m_roomId), move.m_map);
    if (moved != nullptr)
        moved->SetCell(move.m_col, move.m_row);
    // Comes after SetCell, so that the camera centres on the new cell and not on the place the
    // member left.
    TennisGameMgr* match = GetMatch();
    if (local && match != nullptr)
        match->RecenterTownCamera();
    if (local)
    {
        const TileMap* map = maps->GetMap(move.m_map);
        TraceRunLine("house room: the own member moved to map %d cell %d,%d, %s\n", move.m_map, move.m_col, move.m_row,
                     map != nullptr && map->IsRandomFloor() ? "on a random floor" : "on a house map");
    }
}

// Places the furniture of the house. The whole list is read before the first piece is placed, so a
// list that is cut short leaves the maps as they were.
void CRoomHouseStage::OnFurnitureList(CReceivePacket* packet)
{
    std::vector<HouseListedPiece> pieces;
    if (!ReadHouseFurnitureList(packet, &pieces))
    {
        KepTraceA("The house's furniture list (9551) is cut short; nothing placed.\n");
        return;
    }
    MapMgr* maps = MapMgr::GetInstance();
    for (const HouseListedPiece& piece : pieces)
    {
        // A piece whose item is not in the local item list is skipped without a word, and the rest
        // of the list goes on.
        const ItemHouseDeco* item = ItemHouseDecoList::GetInstance()->FindItem(piece.m_itemIndex);
        if (item == nullptr)
            continue;
        if (!IsLoadedCell(piece.m_map, piece.m_col, piece.m_row))
        {
            KepTraceA("Furniture %d on map %u cell %u,%u, which is not loaded; skipped.\n", piece.m_placedId,
                      piece.m_map, piece.m_col, piece.m_row);
            continue;
        }
        // The item's m_inHouse and the kind of map must agree. A piece with m_inHouse 1 on a map
        // that is no house map is refused with a message, and so is one with 0 on a house map.
        const bool houseMap = maps->IsMapHouse(piece.m_map);
        if (item->m_inHouse != 0 && !houseMap)
        {
            ShowPopupMessageKey("GUI_ONLY_ARRAYMENT_OUTHOUSE", kMessageOk);
            continue;
        }
        if (item->m_inHouse == 0 && houseMap)
        {
            ShowPopupMessageKey("GUI_ONLY_ARRAYMENT_INHOUSE", kMessageOk);
            continue;
        }
        MapFurniture* placed = maps->AddFurniture(piece.m_map, item, -1, piece.m_placedId, 1);
        // An item whose path is "NONE", in any case of letters, is still added to the map but gets
        // no rotation or cell from the list.
        if (placed == nullptr || _stricmp(item->m_path.c_str(), "NONE") == 0)
            continue;
        placed->SetRotation(piece.m_rotation);
        placed->SetCell(piece.m_col, piece.m_row);
    }
    maps->ChangeMap(0);
    // Done once after the last piece, so that the path finders take in all the furniture just
    // placed instead of being rebuilt for every piece.
    maps->RebuildPathFinders();
}

// Books a material the server has granted and shows it. The owned id decides whether an existing
// entry is updated or a new one is made.
void CRoomHouseStage::OnItemObtained(CReceivePacket* packet)
{
    HouseItemObtainedRecord obtained;
    if (!ReadHouseItemObtained(packet, &obtained))
        return;
    CInventory* inventory = CInventory::GetInstance();
    if (COwnedItem* held = inventory->FindByUid(obtained.m_ownedId))
    {
        // The packet carries the new total, not the gain: with 3 held and 5 received, the entry
        // becomes 5. The expiry of a held item is left as it is.
        held->m_count = obtained.m_count;
    }
    else
    {
        SYSTEMTIME now;
        GetLocalTime(&now);
        int64_t time = 0;
        SystemTimeToInt64(&now, &time);
        const uint64_t expiry = uint64_t(time + kObtainedLife);
        // The inventory takes the 64-bit expiry as two 32-bit halves, the low one first.
        inventory->AddOrUpdate(obtained.m_ownedId, kCategoryMaterial, obtained.m_itemIndex, kUseTypeCount,
                               obtained.m_count, uint32_t(expiry), uint32_t(expiry >> 32));
    }
    // Runs for new and held items alike, so the player sees each gain.
    if (m_materialObtion != nullptr)
        m_materialObtion->SetItem(kCategoryMaterial, obtained.m_itemIndex);
}

void CRoomHouseStage::OnMonsterSpawn(CReceivePacket* packet)
{
    HouseMonsterSpawnRecord spawn;
    if (!ReadHouseMonsterSpawn(packet, &spawn))
        return;
    if (!IsLoadedCell(spawn.m_map, spawn.m_col, spawn.m_row))
    {
        KepTraceA("Monster %u (9805) on map %u cell %u,%u, which is not loaded; skipped.\n", spawn.m_monsterId,
                  spawn.m_map, spawn.m_col, spawn.m_row);
        return;
    }
    MapMgr::GetInstance()->SpawnMonster(int16_t(spawn.m_monsterId), spawn.m_map, spawn.m_kind, spawn.m_col,
                                        spawn.m_row);
}

// Any value but 0 turns spawning on. If the byte cannot be read, the present setting stays.
void CRoomHouseStage::OnMonsterSpawning(CReceivePacket* packet)
{
    uint8_t on = 0;
    if (ReadHouseByte(packet, &on))
        MapMgr::GetInstance()->SetMonsterSpawning(on != 0);
}

void CRoomHouseStage::OnItemBoxSpawn(CReceivePacket* packet)
{
    HouseItemBoxRecord box;
    // Map numbers from 128 up are dropped without a trace line; 127 and below go on to the check
    // against the loaded maps.
    if (!ReadHouseItemBox(packet, &box) || box.m_map >= 128)
        return;
    if (!IsLoadedCell(box.m_map, box.m_col, box.m_row))
    {
        KepTraceA("Item box %u (9807) on map %u cell %u,%u, which is not loaded; skipped.\n", box.m_boxId, box.m_map,
                  box.m_col, box.m_row);
        return;
    }
    MapMgr::GetInstance()->SpawnItemBox(box.m_map, box.m_col, box.m_row, box.m_boxId);
}

void CRoomHouseStage::OnItemBoxRemove(CReceivePacket* packet)
{
    uint8_t box = 0;
    if (ReadHouseByte(packet, &box))
        MapMgr::GetInstance()->RemoveItemBox(box);
}

// The shared lookup for fishing and tree answers. It traces an unknown room id itself, so its
// callers just return on null.
MapCharacter* CRoomHouseStage::FindAnswerCharacter(uint16_t roomId) const
{
    MapCharacter* character = MapMgr::GetInstance()->FindCharacter(int16_t(roomId));
    if (character == nullptr)
        KepTraceA("This player with RoomID#%d does not exist!\n", roomId);
    return character;
}

// Applies a fishing answer. For the local player it feeds the fishing action, which goes on from
// there; for the others it sets what can be seen of them, a motion or their gear. Each command
// uses its own part of the record.
void CRoomHouseStage::OnFishingPacket(CReceivePacket* packet)
{
    HouseFishingRecord answer;
    if (!ReadHouseFishing(packet, &answer))
        return;
    MapCharacter* character = FindAnswerCharacter(answer.m_roomId);
    if (character == nullptr)
        return;
    const bool local = character == MapMgr::GetInstance()->GetLocalPlayer();
    switch (packet->GetCommand())
    {
    case kFishBite:
        if (local)
        {
            character->GetFishingAction()->SetBite(true, int16_t(answer.m_fishId), answer.m_strength, answer.m_group);
        }
        else
        {
            character->SetPendingMotion(MotionOtherBite);
            character->GetFishingGear()->SetFishId(int16_t(answer.m_fishId));
        }
        break;
    case kBaitRemoved:
        if (local)
            character->GetFishingAction()->SetBaitGone();
        else
            character->SetPendingMotion(MotionOtherBaitGone);
        break;
    case kStartFishingReply:
        // The reply matters to the player who asked, so one that names another member is ignored.
        // Result 0 starts the fishing, and any other value shows the refusal.
        if (!local)
            break;
        if (answer.m_result == 0)
            character->GetFishingAction()->SetStartAccepted();
        else
            ShowPopupMessage(RefusedText, kMessageOk);
        break;
    case kRemoteFloat:
        // The landing point is applied for other members only; the own float is not moved by this
        // packet.
        if (!local)
            character->GetFishingGear()->SetLanding(
                D3DXVECTOR3(answer.m_landing[0], answer.m_landing[1], answer.m_landing[2]));
        break;
    default:
        break;
    }
}

// Applies a tree answer in two layers: the local player's own shake action is brought up to date,
// and the gatherer shows the tree and its fruit for whichever member acted.
void CRoomHouseStage::OnTreePacket(CReceivePacket* packet)
{
    HouseTreeRecord answer;
    if (!ReadHouseTree(packet, &answer))
        return;
    MapCharacter* character = FindAnswerCharacter(answer.m_roomId);
    if (character == nullptr)
        return;
    const bool local = character == MapMgr::GetInstance()->GetLocalPlayer();
    PlayerTreeShakeAction* tree = character->GetTreeShakeAction();
    GathererMgr* gatherer = GathererMgr::GetInstance();
    switch (packet->GetCommand())
    {
    case kShakeTreeReply:
        if (local)
        {
            // Result 0 means the tree is shaken but bears no fruit, and 1 that it does. Any other
            // value is a refusal, which returns before the tree starts to shake. For other members
            // the result is not looked at.
            if (answer.m_result == 0)
            {
                tree->SetReplyReceived();
                m_chatHistory.AddLine(L"", TextOf("MSG_HOUSE_TREE_NO_FRUIT"), ColourTip);
            }
            else if (answer.m_result == 1)
            {
                tree->SetReplyReceived();
                tree->SetHasFruit();
            }
            else
            {
                ShowPopupMessage(RefusedText, kMessageOk);
                return;
            }
        }
        // The map is taken from where the character stands, while the two cases below use the one
        // in the packet. MapIndexOf may give -1 here if no loaded map holds the character.
        gatherer->StartTreeShake(MapIndexOf(character), answer.m_col, answer.m_row);
        break;
    case kTreeShakeEnded:
        if (local)
            tree->SetShakeEnded();
        gatherer->StopTreeShake(answer.m_map, answer.m_col, answer.m_row);
        break;
    case kFruitDropped:
        if (local)
            tree->SetFruitDropped();
        // The fruit needs both places: the cell of the tree it falls from and the present position
        // of the member who shook it.
        gatherer->DropFruit(answer.m_roomId, answer.m_map, answer.m_col, answer.m_row, character->GetPosition());
        break;
    default:
        break;
    }
}
