/*
 * Runs the screen where a player browses owned items and wears, slots, uses, sells, splits,
 * merges, sends or transmutes them. Changes to the look and the slots go into m_preview, a copy of
 * the current character, and reach the server when the screen closes; pet item slots are sent at
 * once. Clicks arrive in OnCommand, cells and popups report through OnNotify, answers come through
 * OnPacket, and these lead back to Refresh, which redraws from the preview and the inventory.
 * FrameMove drives a transmutation from StartTransmute through RunTransmute until
 * OnTransmutationResult or GiveUpTransmute ends it.
 */
#include "client/stages/shop/CPocketStage.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/config/RunTrace.h"
#include "client/config/WebPages.h"
#include "client/data/CMessenger.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/COwnedItem.h"
#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemCardList.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/data/items/ItemPartsList.h"
#include "client/data/items/ItemPetItemList.h"
#include "client/data/items/ItemRecipeInfoList.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/controls/KepGuiGauge.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/mapviews/house/CGuiCtrlFurniture.h"
#include "client/mapviews/lottery/CGuiCtrlMoxiraBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/character/CGuiCtrlCharCard.h"
#include "client/popups/character/CGuiCtrlCharStats.h"
#include "client/popups/character/CGuiCtrlCharacter.h"
#include "client/popups/character/CGuiCtrlStatBar.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/pet/CGuiPopPetPickup.h"
#include "client/popups/pocket/CGuiCtrlPocketItem.h"
#include "client/popups/pocket/CGuiCtrlPocketItemDetail.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CStageManager.h"
#include "client/stages/shop/ShopPackets.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

#include <algorithm>
#include <cstdio>

using namespace GameProtocol;

namespace
{

// Ids run from 0 to 89 in row order. The code reaches families of controls by offset, such as
// IdFirstItem + cell or IdSpecialItem + slot, so the rows of a family must keep consecutive ids,
// and a row put in between shifts the ids behind it.
const GuiControlBinding kBindings[CPocketStage::BindingCount] = {
    { 0, "stGold", 0 },
    { 1, "stNotice", 0 },
    { 2, "btMessenger", 1 },
    { 3, "stMessengerNotify", 0 },
    { 4, "stCharName", 0 },
    { 5, "cCharCard", 19 },
    { 6, "cCharacter", 18 },
    { 7, "cMoxiraBox", 14 },
    { 8, "cFurniture", 16 },
    { 9, "cPet", 18 },
    { 10, "cStats", 24 },
    { 11, "btMint", 1 },
    { 12, "btBack", 1 },
    { 13, "cmPocketMenu", 11 },
    { 14, "btCategoryParts", 3 },
    { 15, "btCategoryItems", 3 },
    { 16, "btCategoryPet", 3 },
    { 17, "btCategoryHouse", 3 },
    { 18, "btCategoryMaterial", 3 },
    { 19, "btCategoryRecipe", 3 },
    { 20, "btCategoryLottery", 3 },
    { 21, "cPocketItem00", 33 },
    { 22, "cPocketItem01", 33 },
    { 23, "cPocketItem02", 33 },
    { 24, "cPocketItem03", 33 },
    { 25, "cPocketItem04", 33 },
    { 26, "cPocketItem05", 33 },
    { 27, "cPocketItem06", 33 },
    { 28, "cPocketItem07", 33 },
    { 29, "cPocketItem08", 33 },
    { 30, "cPocketItem09", 33 },
    { 31, "cPocketItem10", 33 },
    { 32, "cPocketItem11", 33 },
    { 33, "cPocketItem12", 33 },
    { 34, "cPocketItem13", 33 },
    { 35, "cPocketItem14", 33 },
    { 36, "cPocketItem15", 33 },
    { 37, "btTabParts00", 3 },
    { 38, "btTabParts01", 3 },
    { 39, "btTabParts02", 3 },
    { 40, "btTabParts03", 3 },
    { 41, "btTabParts04", 3 },
    { 42, "btTabParts05", 3 },
    { 43, "btTabItems00", 3 },
    { 44, "btTabItems01", 3 },
    { 45, "btTabItems02", 3 },
    { 46, "btTabItems03", 3 },
    { 47, "btTabPet00", 3 },
    { 48, "btTabPet01", 3 },
    { 49, "btTabHouse00", 3 },
    { 50, "btTabHouse01", 3 },
    { 51, "btTabMaterial00", 3 },
    { 52, "btTabMaterial01", 3 },
    { 53, "btTabMaterial02", 3 },
    { 54, "btTabMaterial03", 3 },
    { 55, "btTabMaterial04", 3 },
    { 56, "btTabRecipe00", 3 },
    { 57, "btTabRecipe01", 3 },
    { 58, "btTabRecipe02", 3 },
    { 59, "btTabLottery00", 3 },
    { 60, "stPage", 0 },
    { 61, "btPrevPage", 1 },
    { 62, "btNextPage", 1 },
    { 63, "sbScrollBar", 10 },
    { 64, "btRestoreLook", 1 },
    { 65, "btPetItem00", 1 },
    { 66, "btPetItem01", 1 },
    { 67, "btPetRefresh", 1 },
    { 68, "btPetFeed", 1 },
    { 69, "btSpecialItem00", 1 },
    { 70, "btSpecialItem01", 1 },
    { 71, "btToolItem00", 1 },
    { 72, "btToolItem01", 1 },
    { 73, "btToolItem02", 1 },
    { 74, "btToolItem03", 1 },
    { 75, "btToolItem04", 1 },
    { 76, "btQuickItem00", 1 },
    { 77, "btQuickItem01", 1 },
    { 78, "btQuickItem02", 1 },
    { 79, "btQuickItem03", 1 },
    { 80, "btQuickItem04", 1 },
    { 81, "cRecipeItemObtion00", 42 },
    { 82, "gTransMutationTimeBar", 6 },
    { 83, "stProgressBarBack", 0 },
    { 84, "cPetStats", 24 },
    { 85, "cPetStatLife", 22 },
    { 86, "cPetStatEnergy", 22 },
    { 87, "cPetStatStomach", 22 },
    { 88, "cPocketDetailLeft", 29 },
    { 89, "cPocketDetailRight", 29 },
};

// The screen's category indices: the tab buttons, and which inventory list a tab shows.
struct CategoryRow
{
    // Tab n of a category is the control m_firstTab + n, so a category's tab ids have to be
    // consecutive.
    int m_firstTab;
    int m_tabCount;
};
// The row number is the category index used by m_categoryIndex, m_tabs and the switch in
// GetItemCategory; moving a row means changing them together. Index 5 with tab 2 stands for the
// control IdTabMaterial + 2.
const CategoryRow kCategories[CPocketStage::CategoryCount] = {
    { CPocketStage::IdTabParts, 6 },   { CPocketStage::IdTabItems, 4 },  { CPocketStage::IdTabPet, 2 },
    { CPocketStage::IdTabHouse, 2 },   { CPocketStage::IdTabRecipe, 3 }, { CPocketStage::IdTabMaterial, 5 },
    { CPocketStage::IdTabLottery, 1 },
};
// The category buttons 14-20 in id order: materials come before recipes on screen.
const int kButtonIndex[CPocketStage::CategoryCount] = { 0, 1, 2, 3, 5, 4, 6 };
// The items category is the one whose tabs lead to different inventory categories; the order here
// is the order of its four tab buttons.
const int kItemsByTab[4] = { ItemCategorySpecial, ItemCategoryQuick, ItemCategoryTool, ItemCategoryCard };
// Use types of an item's record. An instant item is used after a question and takes no slot; a
// counted one is a stack, which the menu can split or merge.
const int kUseInstant = 4;
const int kUseCount = 2;
// Types of pet items, 0 to 4. Energy and stomach items go into the pet's two slots; the others in
// that range are used after a question, see UsePetItem.
const int kPetItemStat = 0;
const int kPetItemEnergy = 2;
const int kPetItemStomach = 3;
const int kPetItemPotion = 4;
const int kModeYesNoCountdown = 3;
// Slightly under 1, because a float animation position may stop just short of the full end and the
// loop would then not be counted.
const float kAnimEnd = 0.99999f;
const char* const kCubeFile = "Res/StageObj/Extra/Item_Cube.dat";
const char* const kKeeperFile = "Res/StageObj/Extra/Cube_Npc.dat";

void ShowOk(const char* key)
{
    ShowPopupMessageKey(key, 1);
}

// An unknown key gives an empty text, since the result goes to swprintf as a %ls argument and must
// not be null.
const wchar_t* TextOf(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

void LoadBoxModel(MapObject* model, const char* file)
{
    if (!model->LoadModel(file))
        KepTraceA("Pocket model %s did not load; the item cube view stays empty.\n", file);
}

// Folds a missing item and an item without a record into one null, so callers test once. They then
// cast to the record type that belongs to the item's category, which makes checking the category
// first their duty.
const ItemBase* RecordOf(const COwnedItem* item)
{
    return item != nullptr ? item->m_record : nullptr;
}

}

// The zeroed m_tabs and m_categoryIndex make the first visit start on the first tab of the parts
// category; later visits find what the last one left.
CPocketStage::CPocketStage()
    : m_iconTimer(0.0f), m_charName(nullptr), m_charCard(nullptr), m_character(nullptr), m_pet(nullptr),
      m_moxiraBox(nullptr), m_furniture(nullptr), m_stats(nullptr), m_petStats(nullptr), m_petLife(nullptr),
      m_petEnergy(nullptr), m_petStomach(nullptr), m_scrollBar(nullptr), m_detailLeft(nullptr), m_detailRight(nullptr),
      m_items(), m_gauge(nullptr), m_parcelMade(false), m_started(0), m_requestSent(0), m_opened(0), m_loopsLeft(0),
      m_progress(0.0f), m_answerWaitMs(0.0f), m_categoryIndex(0), m_tabs(), m_page(0), m_pageCount(0)
{
    m_preview.SetDefaults();
}

CPocketStage::~CPocketStage()
{
    // Named with its class because a destructor does not dispatch to a derived override. Destroy
    // may have run before, so its steps have to bear a second call.
    CPocketStage::Destroy();
}

void CPocketStage::Destroy()
{
    // The popups were created with this stage as their parent, so they are taken down while it
    // still stands, before CStage::Destroy removes the layout.
    m_transMutation.Destroy();
    m_transMutationResult.Destroy();
    m_rebirth.Destroy();
    m_rename.Destroy();
    m_lottery.Destroy();
    m_sell.Destroy();
    m_parcel.Destroy();
    m_split.Destroy();
    m_cube.ReleaseModel();
    m_keeper.ReleaseModel();
    CStage::Destroy();
    // The controls went with the layout.
    m_charName = nullptr;
    m_charCard = nullptr;
    m_character = m_pet = nullptr;
    m_moxiraBox = nullptr;
    m_furniture = nullptr;
    m_stats = m_petStats = nullptr;
    m_petLife = m_petEnergy = m_petStomach = nullptr;
    m_scrollBar = nullptr;
    m_detailLeft = m_detailRight = nullptr;
    for (CGuiCtrlPocketItem*& cell : m_items)
        cell = nullptr;
    m_gauge = nullptr;
}

int CPocketStage::PetLifeDays(uint64_t remaining)
{
    return CGuiPopPetPickup::DaysLeft(remaining);
}

// Turns the category index and its tab into the inventory's category: index 1 with tab 3 is
// ItemCategoryCard, while index 5 is ItemCategoryMaterial on each of its tabs. A tab outside the
// row's count gives -1.
int CPocketStage::GetItemCategory() const
{
    const int tab = m_tabs[m_categoryIndex];
    if (tab < 0 || tab >= kCategories[m_categoryIndex].m_tabCount)
        return -1;
    switch (m_categoryIndex)
    {
    case 0:
        return ItemCategoryParts;
    case 1:
        return kItemsByTab[tab];
    case 2:
        return ItemCategoryPetItem;
    case 3:
        return ItemCategoryHouseDeco;
    case 4:
        return ItemCategoryRecipe;
    case 5:
        return ItemCategoryMaterial;
    case 6:
        return ItemCategoryLottery;
    default:
        return -1;
    }
}

// The second key for the inventory's lists. Tab 2 gives 3 under parts, whose subs start at 1, 0
// under items, where the tab has already chosen the category, and 2 under the remaining
// categories.
int CPocketStage::GetItemSub() const
{
    const int tab = m_tabs[m_categoryIndex];
    if (m_categoryIndex == 0)
        return tab + 1;
    return m_categoryIndex == 1 ? 0 : tab;
}

void CPocketStage::SetEnabled(int id, bool enabled)
{
    if (KepGuiControl* control = GetControl(id))
        control->SetEnabled(enabled);
}

void CPocketStage::SetActive(int id, bool active)
{
    if (KepGuiControl* control = GetControl(id))
        control->SetActive(active);
}

// Fetches the controls once after the layout is loaded. The casts are unchecked, so a name in
// kBindings must stay bound to a control of the class used here. The pointers are borrowed from
// the layout, and one may be null, which is why their users test them.
void CPocketStage::CacheControls()
{
    m_charName = GetStatic(IdCharName);
    m_charCard = static_cast<CGuiCtrlCharCard*>(GetControl(IdCharCard));
    m_character = static_cast<CGuiCtrlCharacter*>(GetControl(IdCharacter));
    m_pet = static_cast<CGuiCtrlCharacter*>(GetControl(IdPet));
    m_moxiraBox = static_cast<CGuiCtrlMoxiraBox*>(GetControl(IdMoxiraBox));
    m_furniture = static_cast<CGuiCtrlFurniture*>(GetControl(IdFurniture));
    m_stats = static_cast<CGuiCtrlCharStats*>(GetControl(IdStats));
    m_petStats = static_cast<CGuiCtrlCharStats*>(GetControl(IdPetStats));
    m_petLife = static_cast<CGuiCtrlStatBar*>(GetControl(IdPetLife));
    m_petEnergy = static_cast<CGuiCtrlStatBar*>(GetControl(IdPetEnergy));
    m_petStomach = static_cast<CGuiCtrlStatBar*>(GetControl(IdPetStomach));
    KepGuiControl* scroll = GetControl(IdScrollBar);
    m_scrollBar = scroll != nullptr ? scroll->AsScrollBar() : nullptr;
    m_detailLeft = static_cast<CGuiCtrlPocketItemDetail*>(GetControl(IdDetailLeft));
    m_detailRight = static_cast<CGuiCtrlPocketItemDetail*>(GetControl(IdDetailRight));
    for (int cell = 0; cell < ItemsPerPage; ++cell)
        m_items[cell] = static_cast<CGuiCtrlPocketItem*>(GetControl(IdFirstItem + cell));
    KepGuiControl* gauge = GetControl(IdGauge);
    m_gauge = gauge != nullptr ? gauge->AsGauge() : nullptr;
    if (m_character != nullptr)
        m_character->SetDragRotation(true);
    if (m_pet != nullptr)
        m_pet->SetDragRotation(true);
}

void CPocketStage::EnableBySwitches()
{
    SetEnabled(IdCategoryItems, true);
    SetEnabled(IdCategoryPet, g_clientConfig.m_enablePet != 0);
    SetEnabled(IdTabItemsQuick, g_clientConfig.m_enableQuickSlot != 0);
    const bool cards = g_clientConfig.m_enableCard != 0;
    SetEnabled(IdTabItemsCards, cards);
    if (!cards)
    {
        // The tab itself stays in place when cards are off, so its label is emptied as well.
        if (KepGuiStatic* label = GetStatic(IdTabItemsCards))
            label->SetText(L"");
    }
    // One switch covers three places: the house category, the material category and the tools tab
    // under items.
    const bool housing = g_clientConfig.m_enableHousing != 0;
    SetEnabled(IdCategoryHouse, housing);
    SetEnabled(IdCategoryMaterial, housing);
    SetEnabled(IdTabItemsTools, housing);
}

void CPocketStage::CreateWithId(CGuiWindow* parent, int id)
{
    CStage::CreateWithId(parent, id);
    SetName("POCKET");
    // Without a layout there are no controls to work on, so the popups and models below are not
    // made either.
    if (!LoadLayout("Gui_Pocket.xml", kBindings, BindingCount, nullptr, false))
        return;
    CacheControls();
    m_transMutation.CreateInParent(this);
    m_transMutationResult.CreateInParent(this);
    m_rebirth.CreateInParent(this);
    m_rename.CreateInParent(this);
    m_lottery.CreateInParent(this);
    m_sell.CreateInParent(this);
    m_split.CreateInParent(this);
    for (int cell = 0; cell < ItemsPerPage; ++cell)
    {
        // The tag is the cell's place in the grid, counted row by row; ShowHover works out the
        // column from such a number.
        if (m_items[cell] != nullptr)
            m_items[cell]->SetTag(cell);
    }
    GetSharedPopup(PopupMessenger);
    EnableBySwitches();
    SetActive(IdProgressBack, false);
    if (m_gauge != nullptr)
        m_gauge->SetValue(0);
    LoadBoxModel(&m_cube, kCubeFile);
    LoadBoxModel(&m_keeper, kKeeperFile);
    // The box view gets pointers to the stage's own models, so SetCubeMotion moves what the box
    // shows and RunTransmute can time itself by m_cube.
    if (m_moxiraBox != nullptr)
        m_moxiraBox->SetBoxModels(&m_cube, &m_keeper);
    SetEnabled(IdCategoryRecipe, g_clientConfig.m_enableRecipe != 0);
    if (KepGuiControl* lottery = GetControl(IdCategoryLottery))
    {
        // Lottery is hidden as well as disabled when switched off, unlike the other categories,
        // which just stop reacting.
        lottery->SetActive(g_clientConfig.m_enableLottery != 0);
        lottery->SetEnabled(g_clientConfig.m_enableLottery != 0);
    }
    if (g_clientConfig.m_enableParcel != 0)
    {
        // The parcel popup exists only when parcels are switched on; m_parcelMade records that for
        // the menu's send entry.
        m_parcel.CreateInParent(this);
        m_parcelMade = true;
    }
}

// Makes the preview a fresh copy of the current character and so drops changes that were not sent.
// The test comes before SetDefaults, so a missing character leaves the old preview instead of a
// blank one.
void CPocketStage::ResetPreview()
{
    CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current == nullptr)
        return;
    m_preview.SetDefaults();
    m_preview.CopyFrom(*current);
}

// Both models change motion in the same call and stay in step, which lets RunTransmute read the
// progress of the cube alone.
void CPocketStage::SetCubeMotion(int motion)
{
    for (MapObject* model : { &m_cube, &m_keeper })
        model->SetMotion(motion, 0.0f, 0);
}

// Starts a visit from the character as it is now. The category and its tab survive from the last
// visit, while the page goes back to the first and a transmutation left unfinished is forgotten.
bool CPocketStage::OnOpen()
{
    m_iconTimer = 0.0f;
    ResetPreview();
    if (TennisGameMgr* match = GetMatch())
        match->ShowMyCharacter();
    if (m_pageCount <= 0)
        m_pageCount = CInventory::GetInstance()->GetPageCount(GetItemCategory(), GetItemSub());
    if (m_charCard != nullptr)
        m_charCard->OnInit();
    if (m_character != nullptr)
        m_character->OnInit();
    if (m_pet != nullptr)
        m_pet->OnInit();
    if (m_furniture != nullptr)
        m_furniture->OnInit();
    // This order matters: selecting the category sets the page and page count that Refresh prints
    // and copies items by.
    SelectCategory(m_categoryIndex);
    Refresh();
    CSendPacket opened(kPocketOpened);
    SendPopupRequest(&opened);
    SetActive(IdProgressBack, false);
    // Clears the state RunTransmute and FrameMove act on, so a run cut off by leaving the screen
    // neither goes on nor reports a missing answer on the next visit.
    m_progress = 0.0f;
    m_started = 0;
    m_requestSent = 0;
    m_answerWaitMs = 0.0f;
    SetCubeMotion(CubeMotionIdle);
    // House decorations tried out here are a view for one visit; the list is not sent by OnClose.
    m_pendingDecorations.clear();
    if (m_furniture != nullptr)
        m_furniture->ClearItems();
    return true;
}

// Sends what the visit changed in the preview, whether or not a given list differs from before.
// Pet item slots are absent because UsePetItem and TakeOffItem send them at once. The match's
// players, shown by OnOpen, go last.
void CPocketStage::OnClose()
{
    SendParts();
    SendCards();
    SendSpecialItems();
    SendQuickItems();
    SendToolItems();
    if (TennisGameMgr* match = GetMatch())
        match->RemoveAllPlayers();
}

// Writes the command and then count 32-bit values with no count in front, so the receiver has to
// know the length from the command. An empty slot travels as 0 and keeps its place.
void CPocketStage::SendSlots(int16_t command, const int32_t* values, int count)
{
    CSendPacket request(command);
    for (int index = 0; index < count; ++index)
        request.AddInt(values[index]);
    SendPopupRequest(&request);
}

// The look goes out only if the inventory's ownership check passes for the preview. Parts and
// cards hold item indexes, whereas the special, quick, tool and pet slots hold the uids of owned
// items; UseItem stores them that way and the two must not be mixed.
void CPocketStage::SendParts()
{
    if (CInventory::GetInstance()->OwnsEquippedPart(&m_preview))
        SendSlots(kWearLook, m_preview.m_partItems, CCharInfo::PartSlotCount);
}

void CPocketStage::SendCards()
{
    SendSlots(kSendCards, m_preview.m_cardItems, CCharInfo::CardSlotCount);
}

void CPocketStage::SendSpecialItems()
{
    SendSlots(kSendSpecialSlots, m_preview.m_specialSlots, CCharInfo::SpecialSlotCount);
}

void CPocketStage::SendQuickItems()
{
    SendSlots(kSendQuickSlots, m_preview.m_quickSlots, CCharInfo::QuickSlotCount);
}

void CPocketStage::SendToolItems()
{
    SendSlots(kSendToolSlots, m_preview.m_toolSlots, CCharInfo::ToolSlotCount);
}

// Called from UsePetItem and TakeOffItem right after a change, not from OnClose.
void CPocketStage::SendPetItems()
{
    SendSlots(kSendPetItemSlots, m_preview.m_petItemSlots, CCharInfo::PetItemSlotCount);
}

// Shows the category on the tab it last had, and checks that tab's radio button so the buttons
// agree with m_tabs. An index outside the categories changes nothing.
void CPocketStage::SelectCategory(int index)
{
    if (index < 0 || index >= CategoryCount)
        return;
    m_categoryIndex = index;
    if (KepGuiControl* tab = GetControl(kCategories[index].m_firstTab + m_tabs[index]))
    {
        if (KepGuiRadioButton* radio = tab->AsRadioButton())
            radio->SetCheckedInGroup(true, true, false);
    }
    UpdatePageCount();
}

// To be called when the category or tab changes: the old page number may lie beyond the new list's
// end, so it returns to the first page. m_page is set directly too, as the layout may have no
// scroll bar to report it.
void CPocketStage::UpdatePageCount()
{
    m_page = 0;
    m_pageCount = CInventory::GetInstance()->GetPageCount(GetItemCategory(), GetItemSub());
    if (m_scrollBar != nullptr)
    {
        m_scrollBar->SetTrackRange(0, m_pageCount);
        m_scrollBar->SetTrackPos(0, true, true);
    }
}

// Brings the two other holders of the look in line with the preview: the player model in the
// match, when there is one, and the inventory's equipped marks, which the cells show.
void CPocketStage::ApplyPreview()
{
    TennisGameMgr* match = GetMatch();
    if (CTennisPlayer* local = match != nullptr ? match->GetLocalPlayer() : nullptr)
        local->ApplyCharInfo(m_preview);
    CInventory::GetInstance()->MarkEquipped(&m_preview);
}

// Kept apart from Refresh because the remaining time runs down by itself; FrameMove repeats it
// about once a second. Without a session the remaining time counts as 0.
void CPocketStage::UpdatePetLife(const CPetInfo* pet)
{
    if (pet == nullptr || m_petLife == nullptr)
        return;
    CGameNet* session = GetGameNet();
    const uint64_t remaining = session != nullptr ? session->GetTimeUntil(pet->m_lifeEnd) : 0;
    m_petLife->SetRange(0, pet->m_life);
    m_petLife->SetValue(PetLifeDays(remaining));
}

// Shows one button per filled slot, with button firstId + slot standing for slots[slot]; 0 means
// empty and hides the button. Clicking a special, quick or tool button empties that slot through
// ClearSlot.
void CPocketStage::ShowSlotButtons(int firstId, const int32_t* slots, int count)
{
    CInventory* inventory = CInventory::GetInstance();
    for (int slot = 0; slot < count; ++slot)
    {
        KepGuiControl* button = GetControl(firstId + slot);
        if (button == nullptr)
            continue;
        button->SetActive(slots[slot] != 0);
        if (slots[slot] == 0)
            continue;
        // A slot whose item is gone keeps its last icon.
        const ItemBase* record = RecordOf(inventory->FindByUid(slots[slot]));
        if (record != nullptr)
            button->SetElementImage(record->m_icon.c_str(), 0);
    }
}

// Redraws the whole screen from the preview, the inventory and the current category, tab and page.
// It holds no state of its own, so callers change the data first and call it last. Calling it
// twice is harmless to the data.
void CPocketStage::Refresh()
{
    if (KepGuiStatic* gold = GetStatic(IdGold))
        gold->SetTextNumber(g_userInfo.GetGold());
    if (KepGuiStatic* notice = GetStatic(IdNotice))
        notice->SetText(g_clientContext.GetNotice());
    SetActive(IdMessengerNotify, g_clientContext.GetMessengerFirstEntry());
    SetActive(IdProgressBack, false);
    int32_t hpBonus = 0;
    // Without a match nobody fills these, and the stats are shown with zero bonuses.
    uint8_t bonus[CCharInfo::StatCount] = {};
    TennisGameMgr* match = GetMatch();
    CTennisPlayer* localPlayer = match != nullptr ? match->GetLocalPlayer() : nullptr;
    if (match != nullptr)
        match->GetLocalPlayerInfo(&hpBonus, bonus);
    // Shown first and hidden again further down for recipes, so leaving the recipe tab brings the
    // player back.
    if (localPlayer != nullptr)
        localPlayer->SetShown(true);
    if (m_stats != nullptr)
        m_stats->SetCharStats(m_preview, bonus, hpBonus);
    if (m_character != nullptr)
        m_character->SetCharacter(m_preview, CGuiCtrlCharacter::ModeAuto);
    if (m_charCard != nullptr)
        m_charCard->SetCharacter(m_preview, false);
    if (CPetInfo* pet = m_preview.GetPetInfo())
    {
        if (m_pet != nullptr)
            m_pet->SetPet(pet);
        if (m_petStats != nullptr)
            m_petStats->SetStats(pet->m_hp, CGuiCtrlCharStats::PackStats(pet->m_stats), 0);
        if (m_petEnergy != nullptr)
        {
            m_petEnergy->SetRange(0, pet->GetMaxEnergy());
            m_petEnergy->SetValue(pet->m_energy);
        }
        if (m_petStomach != nullptr)
        {
            m_petStomach->SetRange(0, pet->GetMaxStomach());
            m_petStomach->SetValue(pet->m_stomach);
        }
        UpdatePetLife(pet);
    }
    if (m_charName != nullptr)
        m_charName->SetStage(m_preview.m_charType);
    wchar_t page[16];
    // Pages count from 0 inside and from 1 on screen: m_page 0 of 3 prints 01/03.
    std::swprintf(page, 16, L"%02d/%02d", m_page + 1, m_pageCount);
    if (KepGuiStatic* pageText = GetStatic(IdPage))
        pageText->SetText(page);
    // Emptied before the new page is copied in, because a last page can fill fewer cells than
    // there are and the rest would keep the old items.
    for (CGuiCtrlPocketItem* cell : m_items)
    {
        if (cell != nullptr)
            cell->Clear();
    }
    if (KepGuiDialog* layout = GetLayout())
    {
        for (int index = 0; index < CategoryCount; ++index)
        {
            if (index == m_categoryIndex)
                continue;
            // Category index i owns the layout groups 10 * (i + 1) to 10 * (i + 1) + 9: index 0
            // has 10 to 19, index 4 has 50 to 59. The current category's groups are left alone
            // here.
            for (int group = 10 * (index + 1); group <= 10 * (index + 1) + 9; ++group)
                layout->SetGroupActive(group, false);
        }
    }
    // Placed after the loop, so the page number and its arrows show whatever groups were just
    // hidden.
    for (int id : { int(IdPage), int(IdPrevPage), int(IdNextPage) })
        SetActive(id, true);
    std::vector<int32_t> uids;
    // The page is cut out of the list by offset: with 16 cells, page 2 starts at item 32. The list
    // may come back shorter than the page, hence the size test below.
    CInventory::GetInstance()->CopyPage(&uids, GetItemCategory(), GetItemSub(), m_page * ItemsPerPage, ItemsPerPage);
    for (int cell = 0; cell < ItemsPerPage; ++cell)
    {
        if (m_items[cell] == nullptr)
            continue;
        m_items[cell]->SetActive(true);
        if (size_t(cell) < uids.size())
            m_items[cell]->SetItem(uint32_t(uids[size_t(cell)]));
    }
    switch (GetItemCategory())
    {
    case ItemCategorySpecial:
        ShowSlotButtons(IdSpecialItem, m_preview.m_specialSlots, CCharInfo::SpecialSlotCount);
        break;
    case ItemCategoryQuick:
        ShowSlotButtons(IdQuickItem, m_preview.m_quickSlots, CCharInfo::QuickSlotCount);
        break;
    case ItemCategoryTool:
        ShowSlotButtons(IdToolItem, m_preview.m_toolSlots, CCharInfo::ToolSlotCount);
        break;
    case ItemCategoryPetItem:
        // The pet category has two tabs, and the slot buttons belong to the first.
        if (m_tabs[m_categoryIndex] == 0)
            ShowSlotButtons(IdPetItem, m_preview.m_petItemSlots, CCharInfo::PetItemSlotCount);
        break;
    case ItemCategoryRecipe:
        // Recipes swap the view: the progress bar's back comes on and the player model goes away.
        SetActive(IdProgressBack, true);
        if (localPlayer != nullptr)
            localPlayer->SetShown(false);
        break;
    default:
        break;
    }
    m_transMutation.Refresh();
    // The cells' views come last, after their items are set and the slots are drawn.
    for (CGuiCtrlPocketItem* cell : m_items)
    {
        if (cell != nullptr)
            cell->UpdateView();
    }
}

bool CPocketStage::FrameMove(float elapsed)
{
    // elapsed is in milliseconds and the timer in seconds.
    m_iconTimer += elapsed * 0.001f;
    if (m_iconTimer > 1.0f)
    {
        // Keeps the fraction so the beat does not drift: 1.25 goes on from 0.25. A long frame that
        // reaches 3.4 gives one update and goes on from 0.4.
        m_iconTimer = m_iconTimer - float(int(m_iconTimer));
        for (CGuiCtrlPocketItem* cell : m_items)
        {
            if (cell != nullptr)
                cell->UpdateView();
        }
        if (CPetInfo* pet = m_preview.GetPetInfo())
            UpdatePetLife(pet);
    }
    // 0 means no answer is awaited. RunTransmute sets the time when the request goes out, and
    // OnTransmutationResult sets it back to 0 before this can run out.
    if (m_answerWaitMs > 0.0f)
    {
        m_answerWaitMs -= elapsed;
        if (m_answerWaitMs <= 0.0f)
            GiveUpTransmute();
    }
    // The run advances only while the recipe popup is open.
    if (m_transMutation.IsOpen())
    {
        m_transMutation.UpdateButtons();
        RunTransmute(elapsed);
    }
    return CStage::FrameMove(elapsed);
}

// Begins the show that precedes the request; nothing is sent yet. The recipe is looked up again by
// uid, because it may have left the inventory since the popup was given it, and its category is
// tested before its record is cast.
void CPocketStage::StartTransmute()
{
    COwnedItem* recipe = CInventory::GetInstance()->FindByUid(int32_t(m_transMutation.GetRecipeId()));
    if (recipe == nullptr || recipe->m_category != ItemCategoryRecipe)
        return;
    const ItemRecipeInfo* info = static_cast<const ItemRecipeInfo*>(recipe->m_record);
    if (info == nullptr)
        return;
    // Asked here so that a player short of gold hears it before the animation instead of after it.
    if (m_preview.m_gold < info->m_requireGold)
    {
        ShowOk("GUI_POPRECIPE_NO_GOLD");
        return;
    }
    m_progress = 0.0f;
    // Counts the plays of the loop motion. With 3, the ends of the first and second play start it
    // again and the end of the third opens the cube. The gauge's range comes from the same number,
    // so bar and animation last alike.
    m_loopsLeft = info->m_mixGaugeTime;
    m_opened = 0;
    if (m_gauge != nullptr)
        m_gauge->SetRange(GaugeRange(info->m_mixGaugeTime));
    m_started = 1;
    TraceRunLine("pocket transmutation started\n");
    SetCubeMotion(CubeMotionLoop);
    if (m_moxiraBox != nullptr)
        m_moxiraBox->PlayLoopEffect();
    CSoundManager::GetInstance()->PlaySound(SoundCubeLoop, FALSE);
}

// Steps a started run once per frame: the cube loops m_loopsLeft times, then opens, and halfway
// through opening the request is sent. From then on m_requestSent holds this method still until an
// answer or the timeout clears it.
void CPocketStage::RunTransmute(float elapsed)
{
    if (m_started == 0 || m_requestSent != 0)
        return;
    // Grows by 100 a second, since elapsed is in milliseconds; the gauge range set in
    // StartTransmute is in the same unit.
    m_progress += elapsed * 0.1f;
    if (m_gauge != nullptr)
        m_gauge->SetValue(int(m_progress));
    const int motion = m_cube.GetRequestedMotion();
    const float progress = m_cube.GetAnimProgress();
    if (motion == CubeMotionLoop && progress > kAnimEnd)
    {
        // Lowered before the test, so the play that just ended is already counted.
        --m_loopsLeft;
        if (m_loopsLeft > 0)
        {
            CSoundManager::GetInstance()->PlaySound(SoundCubeLoop, FALSE);
            for (MapObject* model : { &m_cube, &m_keeper })
            {
                // Rewinding is needed for the count as well as for the picture: a cube left at its
                // end would be counted again on the next frame.
                if (model->GetModel() != nullptr)
                    model->GetModel()->SetAnimationPosition(0.0f);
            }
            if (m_moxiraBox != nullptr)
            {
                // The loop effect is stopped before it is played again, in step with the rewound
                // models.
                m_moxiraBox->StopEffect();
                m_moxiraBox->PlayLoopEffect();
            }
        }
        else if (m_opened == 0)
        {
            CSoundManager::GetInstance()->PlaySound(SoundCubeOpen, FALSE);
            SetCubeMotion(CubeMotionOpen);
            if (m_moxiraBox != nullptr)
            {
                m_moxiraBox->StopEffect();
                m_moxiraBox->PlayOpenEffect();
            }
            // Marks the opening as begun, so its sound and effect are not started a second time.
            m_opened = 1;
        }
    }
    else if (motion == CubeMotionOpen && progress > 0.5f)
    {
        // The request waits for the visible opening, so the answer's popup does not cover the cube
        // while it still loops. m_requestSent makes it go out once per run.
        m_transMutation.SendRequest();
        m_requestSent = 1;
        m_answerWaitMs = float(TransmuteAnswerWaitMs);
    }
}

// Called by FrameMove when no answer came in time. It frees the popup and resets the run but
// leaves the inventory alone; an answer that arrives later is still handled in full by
// OnTransmutationResult.
void CPocketStage::GiveUpTransmute()
{
    m_answerWaitMs = 0.0f;
    // The popup's buttons stay off until the answer, and the popup holds the screen's input: without
    // one the player could neither cancel nor leave. A lost connection's box, which ends the game,
    // stays alone.
    if (!GetMainSession()->IsConnected())
        return;
    // These flags let the player start again: m_started also blocks choosing another recipe in
    // UseItem, and m_requestSent would stop RunTransmute at its first line.
    m_started = 0;
    m_requestSent = 0;
    m_opened = 0;
    if (m_gauge != nullptr)
        m_gauge->SetValue(0);
    m_transMutation.ClearBusy();
    ShowOk("MSG_NO_RESPONSE_FROM_SERVER");
}

// Ends the run whatever the result says. On success the listed items are put into the inventory
// and their gains shown; any other result shows a message and applies no items, because the list
// is read for result 0 alone.
void CPocketStage::OnTransmutationResult(CReceivePacket* packet)
{
    int16_t result = 0;
    if (!ReadShopResult(packet, &result))
        return;
    std::vector<CInventory::WireItem> items;
    // A list that does not hold together applies nothing; the transmutation still ends.
    if (result == 0 && !CInventory::ReadWireItems(packet, &items))
        KepTraceA("The transmutation answer's item list does not hold together; nothing taken from it.\n");
    std::vector<std::pair<int32_t, int32_t>> gains;
    CInventory* inventory = CInventory::GetInstance();
    for (const CInventory::WireItem& item : items)
    {
        const COwnedItem* held = inventory->FindByUid(item.uid);
        // The answer carries new totals, while the popup shows what was won. Holding 5 and
        // receiving 8 gives 3; an item not held before counts in full. This must precede
        // AddOrUpdate, which brings the held count up to the new total.
        gains.emplace_back(item.uid, held != nullptr ? item.count - held->m_count : item.count);
        inventory->AddOrUpdate(item.uid, item.category, item.itemIndex, item.useType, item.count, item.expiryLow,
                               item.expiryHigh);
    }
    m_started = 0;
    m_requestSent = 0;
    m_opened = 0;
    m_answerWaitMs = 0.0f;
    if (m_gauge != nullptr)
        m_gauge->SetValue(0);
    m_transMutation.ClearBusy();
    // The last run's gains are cleared before the new ones are added, or they would be listed
    // again.
    m_transMutationResult.ClearResults();
    for (const auto& gain : gains)
        m_transMutationResult.AddResult(uint32_t(gain.first), gain.second);
    if (result == 0)
    {
        OpenPopup(&m_transMutationResult, true);
        return;
    }
    wchar_t text[256];
    // The ordinary failure shows the plain text; another code is added in brackets, so a result of
    // 7 ends in (7).
    if (result == TransmuteFailed)
        std::swprintf(text, 256, L"%ls", TextOf("GUI_POPRECIPE_FAILED"));
    else
        std::swprintf(text, 256, L"%ls (%d)", TextOf("GUI_POPRECIPE_FAILED"), int(result));
    ShowPopupMessage(text, 1);
}

// Decides by use type first and by item index second. Instant items just ask here; the uid goes
// along with the question and comes back in OnNotify as NotifyUseConfirmed, where the request is
// sent.
void CPocketStage::UseSpecial(COwnedItem* item)
{
    const ItemBase* record = RecordOf(item);
    if (record == nullptr)
        return;
    if (record->m_useType == kUseInstant)
    {
        ShowPopupMessageKey("MSG_USE_INSTANT_ITEM", kModeYesNoCountdown, NotifyUseConfirmed, nullptr, item->m_uid);
        return;
    }
    switch (item->m_itemIndex)
    {
    case 1:
    case 2:
    case 3:
    {
        // A negative slot means none is free. Otherwise the uid goes into the preview and the item
        // is marked, while the server learns of it from OnClose.
        const int slot = m_preview.FindFreeSpecialSlot();
        if (slot < 0)
        {
            ShowOk("MSG_SPECIAL_SLOT_IS_FULL");
            return;
        }
        m_preview.m_specialSlots[slot] = item->m_uid;
        CInventory::GetInstance()->SetEquipped(item->m_uid, true);
        return;
    }
    case 9:
    case 12:
        // Tested before the popup opens, as it would have no pet to offer.
        if (g_userInfo.CountDeadPets() <= 0)
        {
            ShowOk("MSG_NO_DEAD_PET");
            return;
        }
        OpenPopup(&m_rebirth, true);
        m_rebirth.SetUseItemId(uint32_t(item->m_uid));
        return;
    case 10:
        if (g_userInfo.GetPetCount() <= 0)
        {
            ShowOk("MSG_NO_PET");
            return;
        }
        OpenPopup(&m_rename, true);
        m_rename.SetUseItemId(uint32_t(item->m_uid));
        return;
    default:
        return;
    }
}

// Energy and stomach items are placed, the other known types are used up on the current pet after
// a yes. A type outside 0 to 4 does nothing.
void CPocketStage::UsePetItem(COwnedItem* item)
{
    const ItemPetItem* record = static_cast<const ItemPetItem*>(RecordOf(item));
    if (record == nullptr)
        return;
    if (record->m_type == kPetItemEnergy || record->m_type == kPetItemStomach)
    {
        // Slot 0 is for energy and slot 1 for stomach. A filled slot is overwritten, and
        // ApplyPreview then marks the inventory afresh from the preview.
        m_preview.m_petItemSlots[record->m_type == kPetItemEnergy ? 0 : 1] = item->m_uid;
        ApplyPreview();
        SendPetItems();
        return;
    }
    if (record->m_type < kPetItemStat || record->m_type > kPetItemPotion)
        return;
    if (g_userInfo.GetCurrentPet() == nullptr)
    {
        // Two reasons for having no current pet: pets are owned but none is picked, or there are
        // none.
        ShowOk(g_userInfo.GetPetCount() > 0 ? "MSG_NO_PET_PICKUP" : "MSG_NO_PET");
        return;
    }
    ShowPopupMessageKey("MSG_ASK_USE_PET_ITEM", 2, NotifyUseConfirmed, nullptr, item->m_uid);
}

// Puts back the marks and the models of the tried decorations after the caller has cleared both. A
// uid no longer in the inventory is skipped but stays in the list.
void CPocketStage::MarkPendingDecorations()
{
    CInventory* inventory = CInventory::GetInstance();
    for (int32_t uid : m_pendingDecorations)
    {
        COwnedItem* held = inventory->FindByUid(uid);
        if (held == nullptr)
            continue;
        inventory->SetEquipped(uid, true);
        if (m_furniture != nullptr)
            m_furniture->AddItem(held->m_itemIndex);
    }
}

// Marks and view are cleared first and then rebuilt. On the first tab a single piece of furniture
// is shown. On the other, the decorations gather in m_pendingDecorations, where a new one replaces
// those of the same element and mesh, so one of a kind remains.
void CPocketStage::UseHouseDeco(COwnedItem* item)
{
    CInventory* inventory = CInventory::GetInstance();
    inventory->ClearEquipped(ItemCategoryHouseDeco);
    if (m_furniture != nullptr)
    {
        m_furniture->SetShownItem(m_furniture->GetMode(), -1);
        m_furniture->ClearItems();
    }
    const ItemHouseDeco* record = static_cast<const ItemHouseDeco*>(RecordOf(item));
    if (m_tabs[m_categoryIndex] == 0)
    {
        if (m_furniture != nullptr)
            m_furniture->SetMode(CGuiCtrlFurniture::ModeFurniture);
        if (record == nullptr)
            return;
        if (m_furniture != nullptr)
            m_furniture->SetShownItem(record->m_kind, item->m_itemIndex);
        inventory->SetEquipped(item->m_uid, true);
        return;
    }
    if (m_furniture != nullptr)
        m_furniture->SetMode(CGuiCtrlFurniture::ModeHouse);
    if (record != nullptr)
    {
        // Two decorations compete when both element and mesh agree. An owned item that is gone or
        // has no record matches nothing.
        auto same = [inventory, record](int32_t uid)
        {
            const ItemHouseDeco* held = static_cast<const ItemHouseDeco*>(RecordOf(inventory->FindByUid(uid)));
            return held != nullptr && held->m_element == record->m_element && held->m_mesh == record->m_mesh;
        };
        for (int32_t uid : m_pendingDecorations)
        {
            if (same(uid))
                inventory->SetEquipped(uid, false);
        }
        m_pendingDecorations.erase(std::remove_if(m_pendingDecorations.begin(), m_pendingDecorations.end(), same),
                                   m_pendingDecorations.end());
        // Added after the erase, since the new item matches itself and would otherwise be removed
        // with the rest.
        m_pendingDecorations.push_back(item->m_uid);
    }
    MarkPendingDecorations();
}

// Handles a cell that was ticked. The item's category decides which record type the cast uses and
// which part of the preview changes. Nothing goes to the server here except through pet items, and
// Refresh is left to OnNotify.
void CPocketStage::UseItem(COwnedItem* item)
{
    if (item == nullptr)
        return;
    CInventory* inventory = CInventory::GetInstance();
    const ItemBase* record = RecordOf(item);
    switch (item->m_category)
    {
    case ItemCategoryParts:
    {
        const ItemParts* part = static_cast<const ItemParts*>(record);
        if (part == nullptr || part->m_part < 0 || part->m_part >= CCharInfo::PartSlotCount)
            return;
        // A part made for another character type is not worn; its mark is taken back so the cell
        // does not stay ticked.
        if (part->m_charType != m_preview.m_charType)
        {
            inventory->SetEquipped(item->m_uid, false);
            return;
        }
        // m_partItems holds item indexes, so the worn body is looked up by index and not by uid.
        const ItemParts* body = static_cast<const ItemParts*>(
            RecordOf(inventory->FindByIndex(ItemCategoryParts, m_preview.m_partItems[PartBody])));
        const int bodyStyle = body != nullptr ? body->m_style : 0;
        // A body of style 1 also takes the place of the pants, and one of style 2 that of pants
        // and socks. Putting on pants or socks therefore takes off a body that covers them: socks
        // over a style 2 body leave the body slot at 0, over style 1 they do not.
        if (part->m_part == PartPants && (bodyStyle == 1 || bodyStyle == 2))
            m_preview.m_partItems[PartBody] = 0;
        if (part->m_part == PartSocks && bodyStyle == 2)
            m_preview.m_partItems[PartBody] = 0;
        // The other direction: wearing such a piece empties the slots it covers.
        if (part->m_style == 1 || part->m_style == 2)
        {
            m_preview.m_partItems[PartPants] = 0;
            if (part->m_style == 2)
                m_preview.m_partItems[PartSocks] = 0;
        }
        // Stored after the conflicts are settled, so the new part is what remains in its own slot.
        m_preview.m_partItems[part->m_part] = item->m_itemIndex;
        ApplyPreview();
        TraceRunLine("pocket part %d worn\n", int(item->m_itemIndex));
        return;
    }
    case ItemCategorySpecial:
        UseSpecial(item);
        return;
    case ItemCategoryQuick:
    {
        if (record == nullptr || record->m_useType == kUseInstant)
            return;
        const int slot = m_preview.FindFreeQuickSlot();
        if (slot < 0)
        {
            ShowOk("MSG_SPECIAL_SLOT_IS_FULL");
            return;
        }
        m_preview.m_quickSlots[slot] = item->m_uid;
        inventory->SetEquipped(item->m_uid, true);
        return;
    }
    case ItemCategoryCard:
    {
        const ItemCard* card = static_cast<const ItemCard*>(record);
        if (card == nullptr || card->m_type < 0 || card->m_type >= CCharInfo::CardSlotCount)
            return;
        // The card's type is its slot, so a new card replaces the one of its type without asking
        // for a free place.
        m_preview.m_cardItems[card->m_type] = item->m_itemIndex;
        ApplyPreview();
        return;
    }
    case ItemCategoryTool:
    {
        if (record == nullptr || record->m_useType == kUseInstant)
            return;
        // Unlike quick items, a tool has a fixed slot given by its kind, and a filled one has to
        // be emptied first.
        const int slot = record->m_kind;
        if (slot < 0 || slot >= CCharInfo::ToolSlotCount || m_preview.IsToolSlotUsed(slot) != 0)
        {
            ShowOk("MSG_FISHING_ROD_SLOT_IS_FULL");
            return;
        }
        m_preview.m_toolSlots[slot] = item->m_uid;
        inventory->SetEquipped(item->m_uid, true);
        return;
    }
    case ItemCategoryHouseDeco:
        UseHouseDeco(item);
        return;
    case ItemCategoryRecipe:
        // While a run is going the recipe must stay, because the request at its end is sent by the
        // popup that holds it.
        if (m_started != 0)
            return;
        m_transMutation.SetRecipe(uint32_t(item->m_uid));
        if (OpenPopup(&m_transMutation, false))
            TraceRunLine("pocket transmutation of %d opened\n", int(item->m_itemIndex));
        return;
    case ItemCategoryPetItem:
        UsePetItem(item);
        return;
    case ItemCategoryLottery:
        inventory->ClearEquipped(ItemCategoryLottery);
        m_lottery.SetLotteryInfo(uint32_t(item->m_uid));
        OpenPopup(&m_lottery, true);
        return;
    default:
        return;
    }
}

// The reverse of UseItem: the preview lets go of the item, then its mark goes. Parts also have to
// reach the player model, and pet items the server; other slots wait for OnClose.
void CPocketStage::TakeOffItem(COwnedItem* item)
{
    if (item == nullptr)
        return;
    m_preview.Unequip(item);
    CInventory::GetInstance()->SetEquipped(item->m_uid, false);
    switch (item->m_category)
    {
    case ItemCategoryParts:
        ApplyPreview();
        break;
    case ItemCategoryHouseDeco:
        if (m_furniture != nullptr)
        {
            m_furniture->SetShownItem(m_furniture->GetMode(), -1);
            m_furniture->ClearItems();
        }
        // Taken out of the list before the marks are put back, or MarkPendingDecorations would
        // mark it again.
        m_pendingDecorations.erase(std::remove(m_pendingDecorations.begin(), m_pendingDecorations.end(), item->m_uid),
                                   m_pendingDecorations.end());
        MarkPendingDecorations();
        break;
    case ItemCategoryPetItem:
        SendPetItems();
        break;
    default:
        break;
    }
}

// Takes a pointer into the preview so one method serves three kinds of slots. The mark is removed
// first, while the slot still holds the uid.
void CPocketStage::ClearSlot(int32_t* slot)
{
    if (*slot == 0)
        return;
    CInventory::GetInstance()->SetEquipped(*slot, false);
    *slot = 0;
}

// Handles clicks by control id. A case that breaks goes on to Refresh at the end; one that returns
// leaves the screen as drawn.
void CPocketStage::OnCommand(int id)
{
    switch (id)
    {
    case IdMessenger:
        OpenSharedPopup(PopupMessenger);
        return;
    case IdCharge:
        OpenChargePage();
        break;
    case IdBack:
        BackToPreviousStage();
        return;
    case IdPrevPage:
    case IdNextPage:
        // The arrows move the scroll bar and do not touch m_page; the bar's change event sets it
        // in OnGuiEvent.
        if (m_scrollBar != nullptr)
            m_scrollBar->Scroll(id == IdPrevPage ? -1 : 1);
        break;
    case IdRestoreLook:
        // Resets just the list on view, parts or cards, and shows it at once; the server hears of
        // it when the screen closes.
        if (GetItemCategory() == ItemCategoryParts)
            std::fill(m_preview.m_partItems, m_preview.m_partItems + CCharInfo::PartSlotCount, 0);
        if (GetItemCategory() == ItemCategoryCard)
            std::fill(m_preview.m_cardItems, m_preview.m_cardItems + CCharInfo::CardSlotCount, 0);
        if (GetItemCategory() == ItemCategoryParts || GetItemCategory() == ItemCategoryCard)
            ApplyPreview();
        break;
    case IdPetItem:
    case IdPetItem + 1:
    {
        const int32_t uid = m_preview.m_petItemSlots[id - IdPetItem];
        COwnedItem* held = uid != 0 ? CInventory::GetInstance()->FindByUid(uid) : nullptr;
        if (held != nullptr)
            TakeOffItem(held);
        break;
    }
    case IdPetRefresh:
        CInventory::GetInstance()->AskFeedPet(0);
        return;
    case IdPetFeed:
        CInventory::GetInstance()->AskFeedPet(1);
        return;
    default:
        if (id >= IdFirstCategory && id < IdFirstCategory + CategoryCount)
        {
            // Buttons and category indices differ in order: button 18, the fifth, reads
            // kButtonIndex[4] and selects index 5, material.
            SelectCategory(kButtonIndex[id - IdFirstCategory]);
            break;
        }
        if (id >= IdSpecialItem && id < IdSpecialItem + CCharInfo::SpecialSlotCount)
        {
            ClearSlot(&m_preview.m_specialSlots[id - IdSpecialItem]);
            break;
        }
        if (id >= IdToolItem && id < IdToolItem + CCharInfo::ToolSlotCount)
        {
            ClearSlot(&m_preview.m_toolSlots[id - IdToolItem]);
            break;
        }
        if (id >= IdQuickItem && id < IdQuickItem + CCharInfo::QuickSlotCount)
        {
            ClearSlot(&m_preview.m_quickSlots[id - IdQuickItem]);
            break;
        }
        for (int index = 0; index < CategoryCount; ++index)
        {
            const CategoryRow& row = kCategories[index];
            if (id < row.m_firstTab || id >= row.m_firstTab + row.m_tabCount)
                continue;
            m_tabs[m_categoryIndex] = id - row.m_firstTab;
            // The tab number doubles as the furniture view's mode, which ties the order of the
            // house tabs to the modes UseHouseDeco sets.
            if (index == 3 && m_furniture != nullptr)
                m_furniture->SetMode(m_tabs[m_categoryIndex]);
            UpdatePageCount();
            break;
        }
        break;
    }
    Refresh();
}

// The track position is the page number, so the bar's event is the one place where paging changes
// m_page. Other events go to the base class.
void CPocketStage::OnGuiEvent(UINT event, int controlId, KepGuiControl* control)
{
    if (event == KEPGUI_EVENT_SCROLLBAR_CHANGED && m_scrollBar != nullptr)
    {
        m_page = m_scrollBar->GetTrackPos();
        Refresh();
        return;
    }
    CGuiDialogWindow::OnGuiEvent(event, controlId, control);
}

// Acts on the cell whose menu was opened; its number is the control id less IdFirstItem. A cell
// without an item has nothing to act on.
void CPocketStage::OnMenuCommand(int menuId, int row, KepGuiContextMenu*, KepGuiControl* control)
{
    if (menuId != IdMenu || control == nullptr)
        return;
    const int cell = control->GetID() - IdFirstItem;
    if (cell < 0 || cell >= ItemsPerPage || m_items[cell] == nullptr)
        return;
    COwnedItem* item = m_items[cell]->GetItem();
    if (item == nullptr)
        return;
    const int32_t uid = item->m_uid;
    // With parcels off, the send entry answers like row 2, with the message that the content is
    // still to come.
    if (row == 0 && g_clientConfig.m_enableParcel == 0)
        row = 2;
    switch (row)
    {
    case 0:
        if (uid <= 0 || !m_parcelMade)
            return;
        m_parcel.Reset();
        m_parcel.SetItem(uint32_t(uid));
        OpenPopup(&m_parcel, true);
        return;
    case 1:
    {
        if (uid <= 0)
            return;
        // Selling starts with the question for the price; OnSellPrice opens the sale popup with
        // the answer.
        CSendPacket request(kSellPriceRequest);
        request.AddInt(uid);
        SendPopupRequest(&request);
        return;
    }
    case 2:
        ShowOk("MSG_PLEASE_WAIT_THIS_CONTENT");
        return;
    case 3:
        // Splitting needs a counted stack of at least 2. Merging below asks for a counted item
        // alone, so a stack of 1 may be merged into others.
        if (uid <= 0 || item->m_useType != kUseCount || item->m_count <= 1)
        {
            ShowOk("MSG_NO_SPLIT_ITEM");
            return;
        }
        m_split.SetItem(uint32_t(uid));
        OpenPopup(&m_split, true);
        return;
    case 4:
    {
        if (uid <= 0 || item->m_useType != kUseCount)
        {
            ShowOk("MSG_NO_PUT_TOGETHER_ITEM");
            return;
        }
        CSendPacket request(kMergeItem);
        request.AddInt(uid);
        SendPopupRequest(&request);
        return;
    }
    default:
        return;
    }
}

void CPocketStage::ShowHover(COwnedItem* item, int tag)
{
    // The detail opens on the side away from the item: the left two columns show it on the right.
    const bool leftColumns = (tag % 4) == 0 || (tag % 4) == 1;
    CGuiCtrlPocketItemDetail* chosen = leftColumns ? m_detailRight : m_detailLeft;
    // A new item closes both details first, so moving from column 1 to column 2 does not leave the
    // right one open. Tag 5 is column 1 and opens the right detail, tag 6 is column 2 and opens
    // the left.
    if (item != nullptr)
    {
        if (m_detailLeft != nullptr)
            m_detailLeft->SetItem(nullptr);
        if (m_detailRight != nullptr)
            m_detailRight->SetItem(nullptr);
    }
    if (chosen != nullptr)
        chosen->SetItem(item);
}

// Receives reports from cells, popups and other screens. The code decides what object points to: a
// text, an owned item or a uid, so a sender must match code and pointer. The base class gets the
// report too, and Refresh then shows the outcome.
void CPocketStage::OnNotify(int code, void* object, int value)
{
    switch (code)
    {
    case NotifyNotice:
        if (KepGuiStatic* notice = GetStatic(IdNotice))
            notice->SetText(static_cast<const wchar_t*>(object));
        break;
    case NotifyTicked:
        UseItem(static_cast<COwnedItem*>(object));
        break;
    case NotifyCleared:
        TakeOffItem(static_cast<COwnedItem*>(object));
        break;
    case NotifyItemRemoved:
        // Here object is a pointer to the uid and not to an item, as the item itself has been
        // removed.
        if (object != nullptr)
            m_preview.UnequipOwnedItem(*static_cast<const int32_t*>(object));
        ApplyPreview();
        break;
    case NotifyUseConfirmed:
    {
        // value is the uid handed over with the question in UseSpecial or UsePetItem; both kinds
        // of item are used through this one command.
        CSendPacket request(kFeedPet);
        request.AddInt(value);
        SendPopupRequest(&request);
        break;
    }
    case NotifyTransmute:
        StartTransmute();
        break;
    case NotifyTransmuteCancel:
        // Cancelling unticks the recipe that opened the popup.
        CInventory::GetInstance()->ClearEquipped(ItemCategoryRecipe);
        break;
    case NotifyTransmuteResultClosed:
        m_transMutation.SetOpen(false);
        OpenPopup(&m_transMutation, false);
        break;
    case NotifyHover:
        ShowHover(static_cast<COwnedItem*>(object), value);
        break;
    default:
        break;
    }
    CStage::OnNotify(code, object, value);
    Refresh();
}

// The price answer opens the sale popup, which needs both uid and price. Codes other than 0, 254
// and 255 pass without a message.
void CPocketStage::OnSellPrice(CReceivePacket* packet)
{
    SellPriceReply reply;
    if (!ReadSellPriceReply(packet, &reply))
        return;
    if (reply.m_result == 0)
    {
        m_sell.SetItem(uint32_t(reply.m_uid), reply.m_price);
        OpenPopup(&m_sell, true);
        return;
    }
    if (reply.m_result == 254)
        ShowOk("MSG_SELL_IMPOSSIBLE_ITEM");
    else if (reply.m_result == 255)
        ShowOk("MSG_SELL_NO_ITEM_AT_ITEM_LIST");
}

// Reads its code as a signed byte: -2 and -1 are the same bits as the 254 and 255 of OnSellPrice
// and have the same messages. It only reports; the sold items leave the inventory in OnItemsSold.
void CPocketStage::OnSold(CReceivePacket* packet)
{
    int8_t result = 0;
    if (!ReadSaleResult(packet, &result))
        return;
    if (result == 0)
        ShowOk("MSG_ITEM_SELL_SUCCESS");
    else if (result == -2)
        ShowOk("MSG_SELL_IMPOSSIBLE_ITEM");
    else if (result == -1)
        ShowOk("MSG_SELL_NO_ITEM_AT_ITEM_LIST");
}

void CPocketStage::OnItemsSold(CReceivePacket* packet)
{
    std::vector<int32_t> uids;
    if (!ReadSoldUids(packet, &uids))
        return;
    CInventory* inventory = CInventory::GetInstance();
    for (int32_t uid : uids)
    {
        inventory->RemoveItem(uid, g_userInfo.GetCurrentChar());
        // The removal is given the current character, so the preview is copied from it again to
        // follow what that changed.
        ResetPreview();
    }
}

// Shared by split and merge, which differ in their two messages. The list is read in full before
// an item is applied, so a broken one changes nothing. Result -1 shows noItemKey, another nonzero
// result failedKey.
void CPocketStage::OnItemList(CReceivePacket* packet, const char* noItemKey, const char* failedKey)
{
    int16_t result = 0;
    std::vector<CInventory::WireItem> items;
    if (!ReadItemListReply(packet, &result, &items))
    {
        KepTraceA("Command %d does not hold together; nothing taken from it.\n", packet->GetCommand());
        return;
    }
    if (result != 0)
    {
        ShowOk(result == -1 ? noItemKey : failedKey);
        return;
    }
    CInventory* inventory = CInventory::GetInstance();
    for (const CInventory::WireItem& item : items)
        inventory->AddOrUpdate(item.uid, item.category, item.itemIndex, item.useType, item.count, item.expiryLow,
                               item.expiryHigh);
}

void CPocketStage::OnParcelSent(CReceivePacket* packet)
{
    int16_t result = 0;
    if (!ReadShopResult(packet, &result))
        return;
    if (result != 0)
    {
        ShowOk("MSG_SEND_PARCEL_FAILED");
        return;
    }
    // The messenger reads the parcel from the same packet, so the result in front of it must have
    // been read by now.
    CMessenger::GetInstance()->AddSentParcel(packet);
    Refresh();
    ShowOk("MSG_SEND_PARCEL_SUCCESS");
}

// Sends an answer to its handler, passes the same packet to the base class and redraws. The return
// value is the base class's answer alone, so a command handled here does not by itself count as
// taken.
bool CPocketStage::OnPacket(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    switch (packet->GetCommand())
    {
    case kSellPrice:
        OnSellPrice(packet);
        break;
    case kSellReply:
        OnSold(packet);
        break;
    case kItemsSold:
        OnItemsSold(packet);
        break;
    case kSplitReply:
        OnItemList(packet, "MSG_NO_SPLIT_ITEM", "MSG_SPLIT_ITEM_FAILED");
        break;
    case kMergeReply:
        OnItemList(packet, "MSG_NO_PUT_TOGETHER_ITEM", "MSG_PUT_TOGETHER_ITEM_FAILED");
        break;
    case kParcelSendReply:
        OnParcelSent(packet);
        break;
    case kTransmuteReply:
        OnTransmutationResult(packet);
        break;
    default:
        break;
    }
    const bool taken = CGuiDialogWindow::OnPacket(packet);
    Refresh();
    return taken;
}
