/*
 * Runs the house screen, where the player looks at the house's maps and arranges furniture on
 * them. OnOpen loads the house project and asks the server for the furniture list; until
 * OnFurnitureList has placed it, the map, item and back buttons stay disabled. m_serverList keeps
 * the pieces as the server listed them, m_currentList follows the player's edits, and m_shellList
 * holds the house parts that are used at once. FrameMove draws the maps and then lets the mouse
 * select, turn and move pieces. Leaving sends the differences between the two furniture lists.
 */
#include "client/stages/house/CHouseStage.h"

#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/culling/MapQuadTree.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/house/MapFurniture.h"
#include "client/MapMgr/minigame/fishing/ClientFishingMgr.h"
#include "client/MapMgr/objects/MapObject.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/camera/CMatchCamera.h"
#include "client/Tennis/match/IMatchControls.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/RunTrace.h"
#include "client/data/CCharInfo.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/COwnedItem.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/data/items/ItemHouseList.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/common/PopupText.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CStageManager.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepInput.h"
#include "engine/include/KepExports.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{

const unsigned kStatic = 0;
const unsigned kButton = 1;
const unsigned kRadioButton = 3;

// The ids of the three map buttons (3 to 5) and of the four arrows (6 to 9) run without gaps,
// because the code adds a map index or a direction to the first id of each group. Keep both runs
// in this order when adding a control.
const GuiControlBinding kBindings[CHouseStage::BindingCount] = {
    { 0, "stGold", kStatic },         { 1, "stNotice", kStatic },        { 2, "stHousingInfo", kStatic },
    { 3, "btInHouse", kRadioButton }, { 4, "btOutHouse", kRadioButton }, { 5, "btPetHouse", kRadioButton },
    { 6, "bt3dArrowUp", kButton },    { 7, "bt3dArrowDown", kButton },   { 8, "bt3dArrowLeft", kButton },
    { 9, "bt3dArrowRight", kButton }, { 10, "btHouseItem", kButton },    { 11, "btPetSelect", kButton },
    { 12, "btHelp", kButton },        { 13, "btBack", kButton },
};

const DWORD kOpaqueAlphaReference = 127;
// A cell in the whole world units the map's size is given in.
const int kCellUnits = static_cast<int>(MapObject::kCellSize);
const int kRightButton = 1;
const int kLeftButton = 0;
// Same order as the arrow buttons, so that one direction index, 0 to 3, serves the key, the button
// and the camera request.
const int kArrowKeys[4] = { CHouseStage::KeyUp, CHouseStage::KeyDown, CHouseStage::KeyLeft, CHouseStage::KeyRight };

void SetActive(KepGuiControl* control, bool active)
{
    if (control != nullptr)
        control->SetActive(active);
}

void SetEnabled(KepGuiControl* control, bool enabled)
{
    if (control != nullptr)
        control->SetEnabled(enabled);
}

// A missing text becomes an empty string, so the %s formats get a valid pointer.
const wchar_t* TextOf(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

const ItemHouseDeco* DecorationOf(int32_t itemIndex)
{
    return ItemHouseDecoList::GetInstance()->FindItem(itemIndex);
}

// The record stands for the piece: a listed piece (owned id -1) by its placed id, any other by
// owned id and copy number.
bool RecordMatches(const HouseFurnitureRecord& record, const MapFurniture& piece)
{
    // A piece from the server's list is made with owned id -1 and copy 0, so its placed id is what
    // tells it apart. A piece placed in this visit has placed id -1 instead, and is known by its
    // item's uid and the copy number.
    if (piece.m_keyA == -1)
        return record.m_placedId == piece.m_keyB;
    return record.m_ownedId == piece.m_keyA && record.m_copy == piece.m_keyC;
}

// The piece's map must suit the decoration: inside pieces on a house map, the others elsewhere.
// False, with the message shown, when it does not.
bool SuitsMap(const ItemHouseDeco& decoration, int map)
{
    const bool house = MapMgr::GetInstance()->IsMapHouse(map);
    if (decoration.m_inHouse != 0 && !house)
    {
        ShowPopupMessageKey("GUI_ONLY_ARRAYMENT_OUTHOUSE", CHouseStage::MessageOk);
        return false;
    }
    if (decoration.m_inHouse == 0 && house)
    {
        ShowPopupMessageKey("GUI_ONLY_ARRAYMENT_INHOUSE", CHouseStage::MessageOk);
        return false;
    }
    return true;
}

}

CHouseStage::CHouseStage()
    : m_listLoaded(false), m_removeQuestion(false), m_bonus(), m_currentMap(0), m_housingInfo(nullptr)
{
}

CHouseStage::~CHouseStage()
{
    // The class is named because a virtual call from a destructor does not reach a derived class
    // anyway.
    CHouseStage::Destroy();
}

void CHouseStage::Destroy()
{
    // The popups were created with this window as their parent, so they are taken down before the
    // base class takes down the window itself.
    m_houseItem.Destroy();
    m_petPickup.Destroy();
    m_help.Destroy();
    CStage::Destroy();
    // The label went with the layout.
    m_housingInfo = nullptr;
}

void CHouseStage::CreateWithId(CGuiWindow* parent, int id)
{
    CStage::CreateWithId(parent, id);
    // A failed load leaves the popups uncreated and the label null. The code that uses the
    // controls checks each one for null for the same reason.
    if (!LoadLayout("Gui_House.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_housingInfo = GetStatic(IdHousingInfo);
    m_houseItem.CreateInParent(this);
    m_petPickup.CreateInParent(this);
    m_help.CreateInParent(this);
    m_currentMap = 0;
}

bool CHouseStage::OnOpen()
{
    // While this is false UpdateButtons keeps the map, item and back buttons disabled, so no edit
    // can start from the item popup and be overwritten when the list arrives.
    m_listLoaded = false;
    m_removeQuestion = false;
    m_shellList.clear();
    m_serverList.clear();
    m_currentList.clear();
    TennisGameMgr::SetUpTownView(GetDisplayEngine());
    CStageManager::GetInstance()->SetClearColour(CStageManager::TownClearColour);
    MapMgr* maps = MapMgr::GetInstance();
    ClientFishingMgr::GetInstance()->Initialize(maps);
    const ItemHouse* house = ItemHouseList::GetInstance()->FindByHouseLevel(g_userInfo.GetHouseLevel());
    if (house != nullptr && !house->m_path.empty())
        maps->LoadProject(house->m_path.c_str());
    else
        KepTraceA("House level %d has no house project; the house shows no maps.\n", int(g_userInfo.GetHouseLevel()));
    // This goes to the map manager directly and leaves m_currentMap alone. When the furniture list
    // arrives, OnFurnitureList changes to m_currentMap.
    maps->ChangeMap(0);
    TennisGameMgr* match = GetMatch();
    if (match != nullptr)
    {
        // The camera is centred after the map change, since the centre it takes is that of the map
        // shown.
        if (CMatchCamera* camera = match->GetCamera())
            camera->CenterOnMap();
        match->ResetToDefaultSky();
    }
    RequestFurnitureList();
    if (match != nullptr)
        match->SetCameraMode(HouseCameraMode);
    // The value 1 alone switches the pets on; any other setting hides both pet buttons.
    const bool pets = g_clientConfig.m_enablePet == 1;
    SetActive(GetControl(IdPetHouse), pets);
    SetActive(GetControl(IdPetSelect), pets);
    SetEnabled(GetControl(IdPetSelect), pets);
    m_bonus = Bonus();
    // Checks the map button that belongs to m_currentMap: map 0 is IdInHouse, map 2 is IdPetHouse.
    if (KepGuiControl* control = GetControl(IdInHouse + m_currentMap))
    {
        if (KepGuiRadioButton* radio = control->AsRadioButton())
            radio->SetCheckedInGroup(true, true, false);
    }
    // Map 2 is the pet house, the same index that OnCommand works out for its button as 5 - 3.
    for (int index = 0; index < g_userInfo.GetPetCount(); ++index)
    {
        // Each pet stands in the pet house as the prop of its type.
        if (const CPetInfo* pet = g_userInfo.GetPet(index))
            maps->AddProp(2, pet->m_type);
    }
    CSoundManager::GetInstance()->PlayBGM(HouseMusic, TRUE);
    Refresh();
    return true;
}

void CHouseStage::OnClose()
{
    // Undoes what OnOpen set up: the clear colour, the maps, the fishing manager and the sky. The
    // lists are emptied as well, so an arrangement has to be sent before the stage closes.
    CStageManager::GetInstance()->SetClearColour(CStageManager::RoomClearColour);
    MapMgr::GetInstance()->Unload();
    ClientFishingMgr::GetInstance()->Shutdown();
    m_shellList.clear();
    m_serverList.clear();
    m_currentList.clear();
    if (TennisGameMgr* match = GetMatch())
        match->ReleaseSky();
}

void CHouseStage::Refresh()
{
    if (KepGuiStatic* gold = GetStatic(IdGold))
        gold->SetTextNumber(g_userInfo.GetGold());
    if (KepGuiStatic* notice = GetStatic(IdNotice))
        notice->SetText(g_clientContext.GetNotice());
    // The sum has to come first: ShowHousingInfo caps the totals in place, and SumBonus starts
    // them again from zero, so repeated refreshes do not add up.
    SumBonus();
    ShowHousingInfo();
}

// Adds up the bonuses of the furniture now in the house and of the house parts, on every map and
// not just the one shown. m_serverList is left out because its pieces are already in m_currentList
// and would count twice.
void CHouseStage::SumBonus()
{
    m_bonus = Bonus();
    auto add = [this](const std::vector<HouseFurnitureRecord>& records)
    {
        for (const HouseFurnitureRecord& record : records)
        {
            const ItemHouseDeco* decoration = DecorationOf(record.m_itemIndex);
            // A record whose decoration is unknown adds nothing and does not stop the sum.
            if (decoration == nullptr)
                continue;
            m_bonus.m_housingPoints += decoration->m_housingPoint;
            m_bonus.m_basicGold += decoration->m_addGold;
            m_bonus.m_basicExp += decoration->m_addExp;
            m_bonus.m_battleGold += decoration->m_addBattleGold;
            m_bonus.m_battleExp += decoration->m_addBattleExp;
        }
    };
    add(m_currentList);
    add(m_shellList);
}

void CHouseStage::ShowHousingInfo()
{
    const int level = g_userInfo.GetHouseLevel();
    const ItemHouse* house = ItemHouseList::GetInstance()->FindByHouseLevel(level);
    // Without a house record there is no cap to show, so the label keeps its former text.
    if (house == nullptr)
        return;
    // The percentages never show more than the house allows; the housing points are not capped.
    const int cap = house->m_maxAddPersent;
    // With a cap of 20, a sum of 25 is cut to 20 and shown as "+20 % (MAX : 20 %)", while a sum of
    // 12 stays 12.
    m_bonus.m_basicGold = std::min(m_bonus.m_basicGold, cap);
    m_bonus.m_basicExp = std::min(m_bonus.m_basicExp, cap);
    m_bonus.m_battleGold = std::min(m_bonus.m_battleGold, cap);
    m_bonus.m_battleExp = std::min(m_bonus.m_battleExp, cap);
    std::wstring info;
    // One buffer serves each line in turn, so a line is appended to info before the next one is
    // formatted.
    wchar_t line[256] = {};
    FormatPopupText(line, 256, L"%s : %d\n", { TextOf("GUIPOP_MYINFO_HOUSE_LEVEL"), level });
    info += line;
    FormatPopupText(line, 256, L"%s : %d\n", { TextOf("TIP_HOUSE_HOUSING_POINT"), m_bonus.m_housingPoints });
    info += line;
    const std::pair<const char*, int> percentages[] = {
        { "TIP_HOUSE_ADD_BASIC_GOLD", m_bonus.m_basicGold },
        { "TIP_HOUSE_ADD_BASIC_EXP", m_bonus.m_basicExp },
        { "TIP_HOUSE_ADD_BATTLE_GOLD", m_bonus.m_battleGold },
        { "TIP_HOUSE_ADD_BATTLE_EXP", m_bonus.m_battleExp },
    };
    for (const auto& percentage : percentages)
    {
        FormatPopupText(line, 256, L"%s : +%d %%   (MAX : %d %%)\n",
                        { TextOf(percentage.first), percentage.second, cap });
        info += line;
    }
    if (m_housingInfo != nullptr)
        m_housingInfo->SetText(info.c_str());
}

// The answer comes back later through OnPacket as kHouseFurnitureList, and OnFurnitureList fills
// the maps from it.
void CHouseStage::RequestFurnitureList()
{
    CSendPacket packet(GameProtocol::kHouseFurnitureRequest);
    SendPopupRequest(&packet);
}

// Takes the id the server gave the piece. A piece placed in this visit has none yet (-1), so
// RemoveSelectedPiece does not call this for it.
void CHouseStage::SendRemoveFurniture(int32_t placedId)
{
    CSendPacket packet(GameProtocol::kHouseFurnitureRemove);
    packet.AddInt(placedId);
    SendPopupRequest(&packet);
}

// Gathers what the server does not know yet: listed pieces whose map, rotation or cell has
// changed, and pieces placed in this visit. If listed piece 40 went from column 3 to column 5 and
// an item with uid 900 was placed as copy 1, the result holds piece 40 with column 5 and the new
// piece; listed pieces that stayed put are left out.
std::vector<HouseFurnitureRecord> CHouseStage::CollectArrangement() const
{
    std::vector<HouseFurnitureRecord> changes;
    for (const HouseFurnitureRecord& placed : m_currentList)
    {
        for (const HouseFurnitureRecord& listed : m_serverList)
        {
            if (listed.m_placedId == placed.m_placedId &&
                (listed.m_map != placed.m_map || listed.m_rotation != placed.m_rotation ||
                 listed.m_col != placed.m_col || listed.m_row != placed.m_row))
                changes.push_back(placed);
        }
        // Listed pieces carry owned id -1, so they stop here and enter the result through the
        // comparison above alone.
        if (placed.m_ownedId <= 0)
            continue;
        // Guards against sending the same new piece twice; uid and copy number together name it.
        const bool taken =
            std::any_of(changes.begin(), changes.end(),
                        [&placed](const HouseFurnitureRecord& change)
                        { return change.m_ownedId == placed.m_ownedId && change.m_copy == placed.m_copy; });
        if (!taken)
            changes.push_back(placed);
    }
    return changes;
}

void CHouseStage::SendArrangement()
{
    CSendPacket packet(GameProtocol::kHouseFurnitureArrange);
    // The packet is sent even when nothing has changed, with an empty collection.
    WriteHouseArrangement(&packet, CollectArrangement());
    SendPopupRequest(&packet);
    Refresh();
}

// True means the packet was taken here; false tells the caller that this stage does not handle the
// command.
bool CHouseStage::OnPacket(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    switch (packet->GetCommand())
    {
    case GameProtocol::kHouseFurnitureList:
        OnFurnitureList(packet);
        return true;
    case GameProtocol::kHouseItemsAdded:
        OnItemList(packet);
        return true;
    default:
        return false;
    }
}

void CHouseStage::OnItemList(CReceivePacket* packet)
{
    std::vector<CInventory::WireItem> items;
    if (!ReadHouseItemList(packet, &items))
        KepTraceA("The house's item list (9701) does not hold together; nothing added.\n");
    // The items go into the inventory by uid, through the call that both adds new ones and updates
    // those already held.
    for (const CInventory::WireItem& item : items)
    {
        CInventory::GetInstance()->AddOrUpdate(item.uid, item.category, item.itemIndex, item.useType, item.count,
                                               item.expiryLow, item.expiryHigh);
    }
    Refresh();
}

void CHouseStage::RemoveEveryMapsFurniture()
{
    // Every map, not only the current one: a second list would otherwise place the other maps'
    // pieces twice.
    MapMgr* maps = MapMgr::GetInstance();
    for (int index = 0; index < maps->GetMapCount(); ++index)
    {
        if (TileMap* map = maps->GetMap(index))
            map->GetFurnitureSet().RemoveAll();
    }
}

// Replaces the furniture on the maps with the server's list. The packet is read whole into pieces
// before anything is cleared, so a list that ends early leaves the house as it was. A piece that
// names an unknown map, cell or decoration, or that does not suit its map, is skipped and the rest
// still go in.
void CHouseStage::OnFurnitureList(CReceivePacket* packet)
{
    std::vector<HouseListedPiece> pieces;
    if (!ReadHouseFurnitureList(packet, &pieces))
    {
        KepTraceA("The house's furniture list (9551) ended early; nothing changed.\n");
        return;
    }
    // The popup's placed items belong to the records about to be cleared. They are reset together,
    // or items would still count as placed with no piece for them.
    m_houseItem.ClearPlacedItems();
    RemoveEveryMapsFurniture();
    m_serverList.clear();
    m_currentList.clear();
    MapMgr* maps = MapMgr::GetInstance();
    for (const HouseListedPiece& listed : pieces)
    {
        const TileMap* map = maps->GetMap(listed.m_map);
        // The map is checked before its grid is asked, and the cell before SetCell is given it.
        if (map == nullptr || !map->IsCellInGrid(listed.m_col, listed.m_row))
        {
            KepTraceA("House piece %d names map %u cell %u,%u, which is not loaded; skipped.\n", int(listed.m_placedId),
                      unsigned(listed.m_map), unsigned(listed.m_col), unsigned(listed.m_row));
            continue;
        }
        const ItemHouseDeco* decoration = DecorationOf(listed.m_itemIndex);
        if (decoration == nullptr)
        {
            KepTraceA("House piece %d is decoration %d, which has no record; skipped.\n", int(listed.m_placedId),
                      int(listed.m_itemIndex));
            continue;
        }
        if (!SuitsMap(*decoration, listed.m_map))
            continue;
        // Owned id -1 marks a piece from the server's list; RecordMatches, CollectArrangement and
        // ForgetRecordOf all go by it.
        const HouseFurnitureRecord record = {
            -1, listed.m_placedId, 0, listed.m_itemIndex, listed.m_map, listed.m_rotation, listed.m_col, listed.m_row
        };
        MapFurniture* piece = maps->AddFurniture(listed.m_map, decoration, -1, listed.m_placedId, 0);
        // House parts have no cell or rotation to set and stay out of both furniture lists. They
        // therefore count for the bonus but do not appear in the arrangement.
        if (decoration->m_inHouse != 0 && decoration->m_kind == ShellPartKind)
        {
            m_shellList.push_back(record);
            continue;
        }
        if (piece != nullptr)
        {
            piece->SetRotation(listed.m_rotation);
            piece->SetCell(listed.m_col, listed.m_row);
        }
        // Both lists start out equal. Later edits change m_currentList alone, and the difference
        // is what CollectArrangement sends.
        m_serverList.push_back(record);
        m_currentList.push_back(record);
    }
    m_listLoaded = true;
    ChangeMap(m_currentMap);
    Refresh();
}

void CHouseStage::ChangeMap(int map)
{
    // The map changes before the camera is centred, or the camera would be centred on the map
    // being left.
    MapMgr::GetInstance()->ChangeMap(map);
    if (TennisGameMgr* match = GetMatch())
    {
        if (CMatchCamera* camera = match->GetCamera())
            camera->CenterOnMap();
    }
    m_currentMap = map;
}

void CHouseStage::OnCommand(int id)
{
    switch (id)
    {
    case IdInHouse:
    case IdOutHouse:
    case IdPetHouse:
        // Turns the button into a map index: IdInHouse gives 0, IdOutHouse 1 and IdPetHouse 2.
        ChangeMap(id - IdInHouse);
        break;
    case IdHouseItem:
        // While a piece is held the item popup stays shut, so a second piece cannot be taken from
        // it before the first is put down.
        if (!MapMgr::GetInstance()->HasSelectedFurniture())
            OpenPopup(&m_houseItem, true);
        break;
    case IdPetSelect:
        if (g_userInfo.GetPetCount() > 0)
            OpenPopup(&m_petPickup, true);
        else
            ShowPopupMessageKey("MSG_NO_PET", MessageOk);
        break;
    case IdHelp:
        // Opening clears the topic, so the topic follows.
        OpenPopup(&m_help, true);
        m_help.SetTopic("HELP_KEY_PET");
        break;
    case IdBack:
        OnBack();
        break;
    default:
        break;
    }
}

// The back button does one of three things. With an edit that can be undone it puts the piece back
// and stays; with nothing selected it asks whether to leave; with a piece still selected because
// it could not go back, it takes that piece out of the house.
void CHouseStage::OnBack()
{
    MapMgr* maps = MapMgr::GetInstance();
    // A piece went back to where it was when selected: the button only ended the edit.
    if (maps->FinishFurnitureEdit(false) != nullptr)
        return;
    MapFurniture* selected = maps->GetSelectedFurniture();
    if (selected == nullptr)
    {
        // Leaving happens in OnNotify, once the Yes answer brings NotifyGotoMain.
        ShowPopupMessageKey("GUI_GOTO_MAIN", MessageYesNo, NotifyGotoMain);
        return;
    }
    // Its old place is taken: the piece leaves the house.
    if (FindRecordOf(*selected) < 0)
        return;
    // The keys are copied while the piece still exists, and the record is dropped before the
    // piece, because ForgetRecordOf reads the piece to find its record.
    const int keyA = selected->m_keyA;
    const int keyB = selected->m_keyB;
    const int keyC = selected->m_keyC;
    ForgetRecordOf(*selected);
    maps->RemoveFurniture(keyA, keyB, keyC);
}

// Gives the position in m_currentList, or -1 for a piece without a record there, such as a house
// part.
int CHouseStage::FindRecordOf(const MapFurniture& piece) const
{
    for (size_t index = 0; index < m_currentList.size(); ++index)
    {
        if (RecordMatches(m_currentList[index], piece))
            return static_cast<int>(index);
    }
    return -1;
}

void CHouseStage::ForgetRecordOf(const MapFurniture& piece)
{
    const int index = FindRecordOf(piece);
    if (index < 0)
        return;
    // The owned id is copied first because the erase below destroys the record that holds it.
    const int32_t ownedId = m_currentList[static_cast<size_t>(index)].m_ownedId;
    m_currentList.erase(m_currentList.begin() + index);
    // Only a piece placed in this visit was counted by the popup through AddPlacedItem, so only
    // such a piece is given back. m_serverList is not touched, which lets IsListedPiece still find
    // a listed piece afterwards.
    if (piece.m_keyA != -1)
        m_houseItem.ReturnItem(static_cast<uint32_t>(ownedId));
}

// Asks m_serverList and not m_currentList, because RemoveSelectedPiece calls this after the
// current record is gone.
bool CHouseStage::IsListedPiece(int32_t placedId) const
{
    return std::any_of(m_serverList.begin(), m_serverList.end(),
                       [placedId](const HouseFurnitureRecord& record) { return record.m_placedId == placedId; });
}

void CHouseStage::OnNotify(int code, void* object, int value)
{
    (void)value;
    switch (code)
    {
    case NotifyGotoMain:
        // The arrangement goes out before the stage changes, since OnClose empties the lists it is
        // collected from.
        SendArrangement();
        ::ChangeStage(StageMainMenu);
        break;
    case NotifyRemovePiece:
        RemoveSelectedPiece();
        break;
    case CGuiPopHouseItem::NotifyPlacePiece:
        PlaceNewPiece(static_cast<COwnedItem*>(object));
        break;
    case CGuiPopHouseItem::NotifyUseHousePart:
        UseShellPart(static_cast<COwnedItem*>(object));
        break;
    case CGuiPopHouseItem::NotifyClearAll:
        ClearHouse();
        break;
    default:
        break;
    }
    // Every code ends here, the stage manager's notice among them.
    Refresh();
}

// Carries out the Yes answer to the removal question. The record goes first, then the piece on the
// map, and last the server is told, if it knows the piece.
void CHouseStage::RemoveSelectedPiece()
{
    MapMgr* maps = MapMgr::GetInstance();
    MapFurniture* selected = maps->GetSelectedFurniture();
    if (selected != nullptr)
    {
        const int keyA = selected->m_keyA;
        const int keyB = selected->m_keyB;
        const int keyC = selected->m_keyC;
        ForgetRecordOf(*selected);
        maps->RemoveFurniture(keyA, keyB, keyC);
        // A piece placed in this visit has keyB -1. The server has not heard of it, so there is
        // nothing to remove there.
        if (keyB > -1 && IsListedPiece(keyB))
            SendRemoveFurniture(keyB);
    }
    // Cleared here so that EditWithMouse, on finding the message box closed, does not take the
    // answer for a No.
    m_removeQuestion = false;
}

void CHouseStage::PlaceNewPiece(COwnedItem* item)
{
    if (item == nullptr)
        return;
    const int32_t uid = item->m_uid;
    const int32_t itemIndex = item->m_itemIndex;
    int copy = 1;
    for (const HouseFurnitureRecord& record : m_currentList)
    {
        if (record.m_ownedId > -1 && record.m_ownedId == uid && record.m_copy == copy)
            ++copy;
    }
    if (itemIndex < 0)
        return;
    MapMgr* maps = MapMgr::GetInstance();
    int width = 0;
    int depth = 0;
    maps->GetWorldSize(&width, &depth);
    // The centre of the map.
    const int col = (width / 2) / kCellUnits;
    // The depth can be negative, so its size is taken before halving. With cells of 10 units, a
    // depth of -400 would give row 200 / 10 = 20.
    const int row = (std::abs(depth) / 2) / kCellUnits;
    const ItemHouseDeco* decoration = DecorationOf(itemIndex);
    if (decoration == nullptr)
    {
        KepTraceA("Decoration %d has no record; nothing placed.\n", int(itemIndex));
        return;
    }
    if (!SuitsMap(*decoration, m_currentMap))
        return;
    // The placed id is -1 until the server gives one; until then uid and copy number identify the
    // piece. If no piece is made, neither the popup nor the list is changed.
    MapFurniture* piece = maps->AddFurniture(m_currentMap, decoration, uid, -1, copy);
    if (piece == nullptr)
        return;
    piece->SetRotation(0);
    piece->SetCell(col, row);
    // The new piece hangs on the mouse at once.
    maps->SelectFurniture(piece);
    // Counts the item as placed in the popup. ReturnItem takes this back when the piece is removed
    // or the house cleared.
    m_houseItem.AddPlacedItem(static_cast<uint32_t>(uid));
    // The keys must equal those given to AddFurniture, or RecordMatches would not find this record
    // again. The cell is just the starting place: KeepPlacement writes the final one when the
    // piece is put down.
    const HouseFurnitureRecord record = { uid,
                                          -1,
                                          copy,
                                          itemIndex,
                                          static_cast<uint8_t>(m_currentMap),
                                          0,
                                          static_cast<uint8_t>(col),
                                          static_cast<uint8_t>(row) };
    m_currentList.push_back(record);
}

// Puts a house part to use at once. Unlike furniture it is not selected or moved, and its packet
// is sent here instead of waiting for SendArrangement.
void CHouseStage::UseShellPart(COwnedItem* item)
{
    m_houseItem.SetOpen(false);
    if (item == nullptr)
        return;
    const ItemHouseDeco* decoration = DecorationOf(item->m_itemIndex);
    if (decoration == nullptr)
    {
        // Nothing is used, so the item keeps its count.
        KepTraceA("House part %d has no record; it is not used.\n", int(item->m_itemIndex));
        return;
    }
    // Lowers the local count right away, stopping at 0.
    if (item->m_count > 0)
        --item->m_count;
    const int32_t uid = item->m_uid;
    const int32_t itemIndex = item->m_itemIndex;
    MapMgr::GetInstance()->AddFurniture(m_currentMap, decoration, uid, -1, 1);
    // The part it replaces leaves the shell list.
    for (auto it = m_shellList.begin(); it != m_shellList.end(); ++it)
    {
        // Parts with the same m_element replace each other. The old record has to go, or SumBonus
        // would count the bonus of both.
        const ItemHouseDeco* replaced = DecorationOf(it->m_itemIndex);
        if (replaced != nullptr && replaced->m_element == decoration->m_element)
        {
            m_shellList.erase(it);
            break;
        }
    }
    const uint8_t map = static_cast<uint8_t>(m_currentMap);
    CSendPacket packet(GameProtocol::kHouseFurnitureArrange);
    // The packet names the item by its uid with copy 1 and zeros for rotation and cell. The part
    // never enters m_currentList, so leaving the house does not send it again.
    WriteHouseArrangement(&packet, { HouseFurnitureRecord{ uid, -1, 1, itemIndex, map, 0, 0, 0 } });
    SendPopupRequest(&packet);
    m_shellList.push_back(HouseFurnitureRecord{ 0, -1, 1, itemIndex, map, 0, 0, 0 });
}

// Gives the items placed in this visit back to the popup and asks the server to clear the house.
// The lists and the pieces on the maps are not touched here; OnFurnitureList is what replaces them
// when a new list arrives.
void CHouseStage::ClearHouse()
{
    for (const HouseFurnitureRecord& record : m_currentList)
    {
        if (record.m_ownedId > -1)
            m_houseItem.ReturnItem(static_cast<uint32_t>(record.m_ownedId));
    }
    m_houseItem.SetOpen(false);
    CSendPacket packet(GameProtocol::kHouseFurnitureClear);
    SendPopupRequest(&packet);
}

// Runs one frame in the order its data flows: the arrows ask for a camera move, the camera applies
// it, the frustum takes the new view, and the quad tree and the maps update before they are drawn.
// Moving a step up would make it work with the view of the frame before.
bool CHouseStage::FrameMove(float elapsed)
{
    // The stage gets milliseconds, so 16 becomes 0.016 for the camera and the maps; the base class
    // below still gets the milliseconds.
    const float seconds = elapsed * 0.001f;
    IKepEngine* engine = GetDisplayEngine();
    IKepInput* input = GetMatchControls()->GetInput();
    UpdateButtons();
    UpdateArrows(input);
    // The house's overview camera takes seconds.
    if (TennisGameMgr* match = GetMatch())
        match->UpdateTownView(seconds);
    TennisGameMgr::PassViewToFrustum(engine);
    MapQuadTree::GetInstance()->Update(MapMgr::GetInstance());
    MapMgr::GetInstance()->Update(seconds);
    if (engine != nullptr)
        DrawScene(engine);
    // The editing comes after the scene because it draws the footprint of the held piece, which
    // has to land on top of the finished maps.
    EditWithMouse(input, engine);
    return CStage::FrameMove(elapsed);
}

// The map and item buttons need a loaded list and no piece in hand, so a held piece cannot be left
// behind by a map change. The back button needs only the list, because it is also the way to end
// an edit.
void CHouseStage::UpdateButtons()
{
    const bool selected = MapMgr::GetInstance()->HasSelectedFurniture();
    const bool free = m_listLoaded && !selected;
    for (int id : { int(IdInHouse), int(IdOutHouse), int(IdPetHouse), int(IdHouseItem) })
        SetEnabled(GetControl(id), free);
    SetEnabled(GetControl(IdBack), m_listLoaded);
}

void CHouseStage::UpdateArrows(IKepInput* input)
{
    TennisGameMgr* match = GetMatch();
    CMatchCamera* camera = match != nullptr ? match->GetCamera() : nullptr;
    for (int direction = 0; direction < 4; ++direction)
    {
        KepGuiControl* arrow = GetControl(IdArrowUp + direction);
        if (arrow == nullptr)
            continue;
        // Hovering over an arrow is enough to move the camera.
        const int state = arrow->UpdateState();
        if ((state == StateOver || state == StatePressed) && camera != nullptr)
            camera->SetMoveRequest(direction);
    }
    // The keys get a loop of their own, and a held key makes its arrow blink as if the button were
    // in use. The check for a missing arrow comes after the camera request, so the key works
    // without the button.
    for (int direction = 0; direction < 4; ++direction)
    {
        KepGuiControl* arrow = GetControl(IdArrowUp + direction);
        const bool held = input != nullptr && input->IsKeyHeld(kArrowKeys[direction]);
        if (held && camera != nullptr)
            camera->SetMoveRequest(direction);
        if (arrow == nullptr)
            continue;
        // Both the normal and the hovered look are set, so the blink shows wherever the mouse is;
        // letting go of the key clears both.
        for (int state : { int(StateNormal), int(StateOver) })
        {
            if (held)
                arrow->SetStateBlink(state, true, 0.0f, -1);
            else
                arrow->ClearStateEffect(state);
        }
    }
}

void CHouseStage::DrawScene(IKepEngine* engine)
{
    MapMgr* maps = MapMgr::GetInstance();
    // The opaque parts are drawn first without blending, so that the translucent ones have
    // something behind them to blend with. The alpha reference goes from 127 back to 0 before the
    // second pass, and the effects come last, over both.
    engine->SetAlphaBlendMode(false);
    engine->SetRenderState(D3DRS_ALPHAREF, kOpaqueAlphaReference);
    engine->EnableFog(true);
    maps->RenderOpaque();
    engine->SetAlphaBlendMode(true);
    engine->SetRenderState(D3DRS_ALPHAREF, 0);
    maps->RenderTranslucent();
    engine->SetAlphaBlendMode(false);
    engine->UpdateAndRenderEffects();
}

void CHouseStage::PickAtCursor(IKepEngine* engine)
{
    // Without the cursor the cell picked last stays; the furniture edits read the map's picked
    // cell themselves, off the map as well.
    int col = -1;
    int row = -1;
    MapMgr::GetInstance()->PickCellAtCursor(engine, &col, &row);
}

// Handles the mouse for the furniture. A right press turns the held piece or, with none held,
// selects the one under the cursor and asks whether to remove it. A held piece follows the cursor
// every frame, and a left press puts it down or picks one up. m_removeQuestion marks the time
// between the removal question and its answer, when the piece is selected but must not move.
void CHouseStage::EditWithMouse(IKepInput* input, IKepEngine* engine)
{
    MapMgr* maps = MapMgr::GetInstance();
    if (!IsPopupMessageOpen())
    {
        // The removal was answered No: the piece goes back to its place.
        if (m_removeQuestion)
        {
            // Reached with the box closed and the flag still set, which means the Yes path through
            // RemoveSelectedPiece did not run.
            maps->FinishFurnitureEdit(false);
            m_removeQuestion = false;
        }
        if (m_activePopup == nullptr)
        {
            if (input != nullptr && input->IsMouseButtonPressed(kRightButton))
            {
                if (maps->HasSelectedFurniture())
                    maps->RotateSelectedFurniture();
                else
                {
                    PickAtCursor(engine);
                    // The selection goes by the cell picked last, so the pick has to come first;
                    // otherwise an earlier cursor position would choose the piece.
                    maps->SelectFurnitureAtPickedCell();
                    if (maps->HasSelectedFurniture())
                    {
                        m_removeQuestion = true;
                        ShowPopupMessageKey("GUI_FURNITURE_REMOVE_POCKET", MessageYesNo, NotifyRemovePiece);
                    }
                }
            }
            // The flag is tested again because the right press above may have set it in this same
            // frame; the piece then stays where it is while the question is open.
            if (!m_removeQuestion && maps->HasSelectedFurniture())
            {
                PickAtCursor(engine);
                maps->MoveSelectedFurniture();
                if (MapFurniture* selected = maps->GetSelectedFurniture())
                    selected->DrawFootprint();
            }
        }
    }
    if (m_activePopup != nullptr || m_messageHandled || m_removeQuestion || input == nullptr ||
        !input->IsMouseButtonPressed(kLeftButton))
        return;
    int col = 0;
    int row = 0;
    if (maps->HasSelectedFurniture())
    {
        // A piece that was moved keeps its new place and one that was not goes back. With a null
        // answer no edit was finished, so no record is changed.
        MapFurniture* returned = maps->FinishFurnitureEdit(maps->IsFurnitureMoved());
        if (returned != nullptr)
        {
            KeepPlacement(*returned);
            returned->GetCell(&col, &row);
            TraceRunLine("house piece put down at cell %d,%d\n", col, row);
        }
        // One press does one thing: without this return the same click would go on to pick a piece
        // up again.
        return;
    }
    PickAtCursor(engine);
    maps->SelectFurnitureAtPickedCell();
    if (MapFurniture* held = maps->GetSelectedFurniture())
    {
        held->GetCell(&col, &row);
        TraceRunLine("house piece held at cell %d,%d\n", col, row);
    }
}

// Copies the place of a piece just put down into its record in m_currentList. The record in
// m_serverList keeps the old place, and that difference makes CollectArrangement send the piece.
// The map is not copied, because the map buttons are disabled while a piece is held.
void CHouseStage::KeepPlacement(const MapFurniture& piece)
{
    int col = 0;
    int row = 0;
    piece.GetCell(&col, &row);
    for (HouseFurnitureRecord& record : m_currentList)
    {
        if (!RecordMatches(record, piece))
            continue;
        // The record stores rotation, column and row in one byte each, so values must lie within 0
        // to 255 to survive the cast.
        record.m_rotation = static_cast<uint8_t>(piece.GetRotation());
        record.m_col = static_cast<uint8_t>(col);
        record.m_row = static_cast<uint8_t>(row);
    }
}
