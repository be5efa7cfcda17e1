/*
 * Keeps the player's owned items in step with the server and answers the screens and the shop from
 * them. HandlePacket routes a packet by its command; item lists are decoded whole and then passed
 * to AddOrUpdate, which files a new item in m_items, its uid in a page list and, if it is timed,
 * an entry in m_timed. Equipped marks are derived: slot packets change the current character in
 * g_userInfo, and MarkEquipped rebuilds the marks from it. Update needs regular calls with the
 * elapsed seconds and reports expired items to the server, without deleting them itself.
 */
#include "client/data/items/CInventory.h"

#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/data/CCharInfo.h"
#include "client/data/IStageHost.h"
#include "client/data/UserInfo.h"
#include "client/data/items/ILocalPlayerLook.h"
#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemHouseList.h"
#include "client/data/items/ItemPetCharList.h"
#include "client/data/items/ItemRecords.h"
#include "client/data/items/ProductInfo.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kExpiryStep = 10.0f;
const int kSpecialItem11 = 11;

// Tells OnSlots which slot array of the character a packet fills. The values are local to this
// code and are not read from the packet.
enum SlotKind
{
    SlotSpecial,
    SlotQuick,
    SlotPetItem,
    SlotTool,
};

// Without a game connection the clock reads 0. No unsigned expiry is below 0, so nothing counts as
// expired while disconnected.
uint64_t MainSessionClock()
{
    CGameNet* main = GetGameNet();
    return main != nullptr ? main->GetServerClock() : 0;
}

CInventory::ServerClockSource g_serverClock = MainSessionClock;

// The categories whose record kind picks one of several page lists. They must agree with the cases
// in FindPageList that accept a sub above 0; in other categories the items are filed under sub 0.
bool HasSubLists(int category)
{
    return category == ItemCategoryParts || category == ItemCategoryHouseDeco || category == ItemCategoryMaterial ||
           category == ItemCategoryRecipe || category == ItemCategoryPetItem;
}

void ShowBox(const char* textKey, int mode, int notifyCode, int notifyValue = 0)
{
    GetStageHost()->ShowMessageBox(g_clientContext.GetText(textKey), mode, notifyCode, notifyValue);
}
}

// The one inventory is built on the first call and destroyed at program exit, where its destructor
// frees the items still held.
CInventory* CInventory::GetInstance()
{
    static CInventory instance;
    return &instance;
}

CInventory::CInventory() : m_frameTime(0.0f), m_specialItem11(false)
{
}

CInventory::~CInventory()
{
    Clear();
}

void CInventory::SetServerClockSource(ServerClockSource source)
{
    // Null brings back the main session's clock, so g_serverClock is never null and Update can
    // call it without a test.
    g_serverClock = source != nullptr ? source : MainSessionClock;
}

void CInventory::ResetForTests()
{
    Clear();
    m_frameTime = 0.0f;
}

void CInventory::Clear()
{
    m_specialItem11 = false;
    // m_items owns its raw pointers, created in AddOrUpdate. The page lists and m_timed hold uids,
    // so they never need freeing, but a COwnedItem pointer kept by a caller dangles after this.
    for (COwnedItem* item : m_items)
        delete item;
    m_items.clear();
    m_timed.clear();
    for (int category = 0; category <= ItemCategoryLottery; ++category)
    {
        for (int sub = 0; sub < RecipeLists; ++sub)
        {
            std::vector<int32_t>* list = FindPageList(category, sub);
            if (list != nullptr)
                list->clear();
        }
    }
}

// The one place that maps a category and sub to a list. Null means the pair has no list, and
// callers use that as their validity test: parts accept subs 0 to 6, while sub 7 gives null. A new
// category needs a case here before AddOrUpdate will accept its items.
std::vector<int32_t>* CInventory::FindPageList(int category, int sub)
{
    if (sub < 0)
        return nullptr;
    switch (category)
    {
    case ItemCategoryParts:
        return sub < PartsLists ? &m_parts[sub] : nullptr;
    case ItemCategorySpecial:
        return sub == 0 ? &m_special : nullptr;
    case ItemCategoryQuick:
        return sub == 0 ? &m_quick : nullptr;
    case ItemCategoryCard:
        return sub == 0 ? &m_cards : nullptr;
    case ItemCategoryTool:
        return sub == 0 ? &m_tools : nullptr;
    case ItemCategoryHouseDeco:
        return sub < HouseDecoLists ? &m_houseDecos[sub] : nullptr;
    case ItemCategoryMaterial:
        return sub < MaterialLists ? &m_materials[sub] : nullptr;
    case ItemCategoryRecipe:
        return sub < RecipeLists ? &m_recipes[sub] : nullptr;
    case ItemCategoryPetItem:
        return sub < PetItemLists ? &m_petItems[sub] : nullptr;
    case ItemCategoryLottery:
        return sub == 0 ? &m_lotteries : nullptr;
    default:
        return nullptr;
    }
}

const std::vector<int32_t>& CInventory::GetPageList(int category, int sub) const
{
    // The cast lets the const reader share the switch in FindPageList; the list is handed on as
    // const and is not changed. m_empty is never filled, so a reference to it stays valid and
    // empty.
    const std::vector<int32_t>* list = const_cast<CInventory*>(this)->FindPageList(category, sub);
    return list != nullptr ? *list : m_empty;
}

int CInventory::GetPageCount(int category, int sub) const
{
    const int count = int(GetPageList(category, sub).size());
    // Rounds up, and an empty list still has one page to show: 0 uids give 1 page, 16 give 15 / 16
    // + 1 = 1, and 17 give 16 / 16 + 1 = 2.
    return count == 0 ? 1 : (count - 1) / PageSize + 1;
}

int CInventory::CopyPage(std::vector<int32_t>* out, int category, int sub, int start, int count) const
{
    if (out == nullptr)
        return 0;
    // Cleared before the range check, so a start past the end leaves an empty page and not the
    // previous one.
    out->clear();
    const std::vector<int32_t>& list = GetPageList(category, sub);
    const int size = int(list.size());
    if (start < 0 || start >= size || count <= 0)
        return 0;
    // The start is a position in the list, not a page number. With 20 uids, start 16 and count 16,
    // min(16, 4) copies the last 4.
    const int taken = std::min(count, size - start);
    out->assign(list.begin() + start, list.begin() + start + taken);
    return taken;
}

void CInventory::AddOrUpdate(int32_t uid, int category, int32_t itemIndex, int useType, int32_t count,
                             uint32_t expiryLow, uint32_t expiryHigh)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 bits is
    // undefined. High 1 and low 5 give 4294967301.
    const uint64_t expiry = (uint64_t(expiryHigh) << 32) | expiryLow;
    // A known uid takes just the new count and expiry; its category, index, record and stored use
    // type stay as first filed.
    COwnedItem* owned = FindByUid(uid);
    if (owned != nullptr)
    {
        owned->m_count = count;
        owned->m_expiry = expiry;
        // The old entry has to go before the push below, or the uid would be listed twice with two
        // expiries.
        if (owned->m_useType == ItemUseTime)
            RemoveTimed(uid);
    }
    else
    {
        // Sub 0 exists for every category that has lists, so this tests the category before
        // looking up the record. An item of an unknown category or without a record is dropped
        // silently.
        const ItemBase* record = FindPageList(category, 0) != nullptr ? FindItemRecord(category, itemIndex) : nullptr;
        if (record == nullptr)
            return;
        const int sub = HasSubLists(category) ? record->m_kind : 0;
        // A kind beyond the category's lists could not be shown or removed again.
        std::vector<int32_t>* list = FindPageList(category, sub);
        if (list == nullptr)
            return;
        // Set after both refusals above, so an item that is dropped does not raise the flag.
        if (category == ItemCategorySpecial && itemIndex == kSpecialItem11)
            m_specialItem11 = true;
        list->push_back(uid);
        m_items.push_back(new COwnedItem{ record, uid, category, sub, itemIndex, useType, count, expiry, false });
    }
    if (useType == ItemUseTime)
    {
        m_timed.push_back(TimedEntry{ uid, expiry });
        SortTimed();
    }
}

// Soonest expiry first: Update and SendExpired look at the front entry alone and would miss an
// expired item further back. The stable sort keeps equal expiries in the order they were added.
void CInventory::SortTimed()
{
    std::stable_sort(m_timed.begin(), m_timed.end(),
                     [](const TimedEntry& a, const TimedEntry& b) { return a.m_expiry < b.m_expiry; });
}

// Harmless when the uid has no entry, as happens once SendExpired has dropped it while the item is
// still owned.
void CInventory::RemoveTimed(int32_t uid)
{
    m_timed.erase(
        std::remove_if(m_timed.begin(), m_timed.end(), [uid](const TimedEntry& entry) { return entry.m_uid == uid; }),
        m_timed.end());
}

bool CInventory::ReadWireItems(CReceivePacket* packet, std::vector<WireItem>* items)
{
    if (packet == nullptr || items == nullptr)
        return false;
    const int16_t count = packet->GetShort();
    if (packet->HasReadError() || count < 0)
        return false;
    // Checked before the vector is allocated, so a large count with a short body costs no memory.
    // A count of 0 passes and gives an empty list.
    if (packet->GetRemaining() < int(count) * GameProtocol::kOwnedItemWireSize)
        return false;
    // Decoded into a local vector and swapped in at the end, so a record that fails halfway leaves
    // the caller's items untouched.
    std::vector<WireItem> read(static_cast<size_t>(count));
    for (WireItem& item : read)
    {
        if (!ReadWireItem(packet, &item))
            return false;
    }
    items->swap(read);
    return true;
}

bool CInventory::ReadItemList(CReceivePacket* packet, int* firstCategory, int* firstUid)
{
    std::vector<WireItem> items;
    if (!ReadWireItems(packet, &items))
        return false;
    // Written only for a list with at least one record and when both pointers are given; otherwise
    // the caller's values stay, so they should be initialised before the call.
    if (!items.empty() && firstCategory != nullptr && firstUid != nullptr)
    {
        *firstCategory = items.front().category;
        *firstUid = items.front().uid;
    }
    // Reached once the whole list is decoded. AddOrUpdate may still drop single records, and the
    // answer is true even then.
    for (const WireItem& item : items)
        AddOrUpdate(item.uid, item.category, item.itemIndex, item.useType, item.count, item.expiryLow, item.expiryHigh);
    return true;
}

bool CInventory::RemoveItem(int32_t uid, CCharInfo* character)
{
    auto found =
        std::find_if(m_items.begin(), m_items.end(), [uid](const COwnedItem* item) { return item->m_uid == uid; });
    if (found == m_items.end())
        return false;
    COwnedItem* item = *found;
    // Done first, while the item is still alive and filed, because Unequip works from the item
    // itself.
    if (character != nullptr)
        character->Unequip(item);
    std::vector<int32_t>* list = FindPageList(item->m_category, item->m_sub);
    if (list != nullptr)
        list->erase(std::remove(list->begin(), list->end(), uid), list->end());
    if (item->m_useType == ItemUseTime)
        RemoveTimed(uid);
    int32_t removedUid = uid;
    // The host gets the address of a local, valid during this call only. At this point the uid is
    // gone from its page list and from m_timed, but FindByUid still finds the item.
    GetStageHost()->OnNotify(NotifyItemRemoved, &removedUid, item->m_category);
    // Searched again by pointer: the earlier iterator would be invalid if the host's reaction had
    // added items and m_items had moved.
    m_items.erase(std::find(m_items.begin(), m_items.end(), item));
    delete item;
    return true;
}

COwnedItem* CInventory::FindByUid(int32_t uid)
{
    for (COwnedItem* item : m_items)
    {
        if (item->m_uid == uid)
            return item;
    }
    return nullptr;
}

// Several owned items can share an index under different uids; the one added first wins, so
// SetEquippedByIndex marks that one alone.
COwnedItem* CInventory::FindByIndex(int category, int32_t itemIndex)
{
    for (COwnedItem* item : m_items)
    {
        if (item->m_category == category && item->m_itemIndex == itemIndex)
            return item;
    }
    return nullptr;
}

bool CInventory::SetEquipped(int32_t uid, bool equipped)
{
    COwnedItem* item = FindByUid(uid);
    if (item == nullptr)
        return false;
    item->m_equipped = equipped;
    return true;
}

bool CInventory::SetEquippedByIndex(int category, int32_t itemIndex, bool equipped)
{
    COwnedItem* item = FindByIndex(category, itemIndex);
    if (item == nullptr)
        return false;
    item->m_equipped = equipped;
    return true;
}

void CInventory::ClearAllEquipped()
{
    for (COwnedItem* item : m_items)
        item->m_equipped = false;
}

void CInventory::ClearEquipped(int category)
{
    for (COwnedItem* item : m_items)
    {
        if (item->m_category == category)
            item->m_equipped = false;
    }
}

bool CInventory::MarkSlotsByIndex(int category, const int32_t* slots, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Zero is an empty slot and is skipped. With slots 5, 0, 9 and item 9 not owned, 5 is
        // marked, 0 is passed over and 9 answers false; the mark on 5 stays.
        if (slots[i] != 0 && !SetEquippedByIndex(category, slots[i], true))
            return false;
    }
    return true;
}

bool CInventory::MarkSlotsByUid(const int32_t* slots, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (slots[i] != 0 && !SetEquipped(slots[i], true))
            return false;
    }
    return true;
}

bool CInventory::MarkEquipped(CCharInfo* character)
{
    // Marks are rebuilt from nothing, so an item taken off loses its mark. Part and card slots
    // hold item indexes while the other slots hold uids, hence the two marking helpers. A null
    // character leaves everything unmarked and counts as success.
    ClearAllEquipped();
    if (character == nullptr)
        return true;
    // The first slot whose item is not owned ends the marking: the slots after it stay unmarked.
    return MarkSlotsByIndex(ItemCategoryParts, character->m_partItems, CCharInfo::PartSlotCount) &&
           MarkSlotsByIndex(ItemCategoryCard, character->m_cardItems, CCharInfo::CardSlotCount) &&
           MarkSlotsByUid(character->m_petItemSlots, CCharInfo::PetItemSlotCount) &&
           MarkSlotsByUid(character->m_specialSlots, CCharInfo::SpecialSlotCount) &&
           MarkSlotsByUid(character->m_quickSlots, CCharInfo::QuickSlotCount) &&
           MarkSlotsByUid(character->m_toolSlots, CCharInfo::ToolSlotCount);
}

bool CInventory::OwnsEquippedPart(CCharInfo* character)
{
    if (character == nullptr)
        return true;
    for (int32_t itemIndex : character->m_partItems)
    {
        // The first slot above zero decides alone: for slots starting 0, 12, 30 only item 12 is
        // looked up. A character with no parts on answers true.
        if (itemIndex > 0)
            return FindByIndex(ItemCategoryParts, itemIndex) != nullptr;
    }
    return true;
}

bool CInventory::OwnsProductItem(const Product* product) const
{
    if (product == nullptr)
        return false;
    for (const COwnedItem* item : m_items)
    {
        // One match is enough: a product holding items 3 and 4 counts as owned when just 4 is in
        // the inventory.
        if (item->m_category == product->m_category &&
            std::find(product->m_items.begin(), product->m_items.end(), item->m_itemIndex) != product->m_items.end())
            return true;
    }
    return false;
}

bool CInventory::CanBuyProduct(const Product* product) const
{
    if (product == nullptr)
        return false;
    // Pets and houses are judged by the product's first item, or by index 0 when it has none. The
    // casts below depend on the category passed to FindItemRecord matching the record type.
    const int firstItem = product->m_items.empty() ? 0 : product->m_items[0];
    if (product->m_category == ItemCategoryPetChar)
    {
        const auto* pet = static_cast<const ItemPetChar*>(ProductInfo::FindItemRecord(ItemCategoryPetChar, firstItem));
        return pet != nullptr && g_userInfo.FindPetByType(pet->m_model) == nullptr;
    }
    if (product->m_category == ItemCategoryHouse)
    {
        const auto* house = static_cast<const ItemHouse*>(ProductInfo::FindItemRecord(ItemCategoryHouse, firstItem));
        // The house must be a strict step up: at level 2 a level 3 house can be bought, a level 2
        // one cannot.
        return house != nullptr && g_userInfo.GetHouseLevel() < house->m_houseLevel;
    }
    for (const COwnedItem* item : m_items)
    {
        if (item->m_category != product->m_category ||
            std::find(product->m_items.begin(), product->m_items.end(), item->m_itemIndex) == product->m_items.end())
            continue;
        // The record's use type decides, not the owned item's. Owning a match of another use type,
        // such as a timed item, does not stop a second purchase.
        if (item->m_record->m_useType == ItemUseNone || item->m_record->m_useType == ItemUseInstant)
            return false;
    }
    return true;
}

void CInventory::AskFeedPet(int kind)
{
    // Kind is an index into m_petItemSlots and must be in range before it is used below; kind 0
    // picks the energy texts and any other kind the stomach texts.
    if (kind < 0 || kind >= CCharInfo::PetItemSlotCount)
        return;
    CCharInfo* character = g_userInfo.GetCurrentChar();
    if (character == nullptr)
        return;
    // Tells two cases apart: the account has pets but this character has none with it, or there
    // are no pets at all.
    if (character->GetPetInfo() == nullptr)
    {
        ShowBox(g_userInfo.GetPetCount() > 0 ? "MSG_NO_PET_PICKUP" : "MSG_NO_PET", 1, 0);
        return;
    }
    if (character->m_petItemSlots[kind] == 0)
    {
        ShowBox(kind == 0 ? "MSG_NOT_EQUIP_PET_ENERGY_ITEM" : "MSG_NOT_EQUIP_PET_STOMACH_ITEM", 1, 0);
        return;
    }
    // The Yes record carries the slot's uid: the window that asked sends it as it was asked.
    ShowBox(kind == 0 ? "MSG_ASK_FEED_PET_ENERGY_ITEM" : "MSG_ASK_FEED_PET_STOMACH_ITEM", 2, NotifyFeedPet,
            character->m_petItemSlots[kind]);
}

void CInventory::Update(float seconds)
{
    m_frameTime += seconds;
    if (!(m_frameTime > kExpiryStep))
        return;
    // Keeps the remainder, so the rhythm does not drift. A single call of 23 seconds leaves 3 and
    // makes one check, not two.
    m_frameTime = std::fmod(m_frameTime, kExpiryStep);
    // An item whose expiry equals the clock is not yet expired. One item is reported per step, so
    // three that expire together go out over three checks.
    if (!m_timed.empty() && g_serverClock() > m_timed.front().m_expiry)
        SendExpired();
}

// Needs a non-empty m_timed, which Update has tested. The packet carries the uid alone and is sent
// only in the session modes that include TCP.
void CInventory::SendExpired()
{
    IMainSession* session = GetMainSession();
    const int mode = session->GetSessionMode();
    if (mode == CClientNet::kModeTCP || mode == CClientNet::kModeBoth)
    {
        CSendPacket packet(GameProtocol::kItemExpired);
        packet.AddInt(m_timed.front().m_uid);
        session->SendTCP(&packet);
    }
    // Reported once, sent or not: the item itself stays until the server removes it.
    m_timed.erase(m_timed.begin());
}

void CInventory::NotifyChanged()
{
    GetStageHost()->OnNotify(NotifyDataChanged, nullptr, 0);
}

// True means the command belongs to the inventory, even when its body was damaged and nothing
// changed; false is for a null packet or another command.
bool CInventory::HandlePacket(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    switch (packet->GetCommand())
    {
    case GameProtocol::kInventoryList:
    {
        // A damaged list leaves the inventory as it was.
        packet->Rewind();
        const int16_t count = packet->GetShort();
        if (packet->HasReadError() || count < 0 ||
            packet->GetRemaining() < int(count) * GameProtocol::kOwnedItemWireSize)
            return true;
        // ReadItemList reads the count itself, so the packet goes back to the start. Clear has to
        // wait until the length test has passed, since it cannot be undone.
        packet->Rewind();
        Clear();
        ReadItemList(packet, nullptr, nullptr);
        // The items were just created anew, so their marks must be set again from the character's
        // slots.
        MarkEquipped(g_userInfo.GetCurrentChar());
        return true;
    }
    case GameProtocol::kItemsRemoved:
        OnRemoveList(packet);
        NotifyChanged();
        return true;
    case GameProtocol::kWearReply:
        OnWearReply(packet);
        NotifyChanged();
        return true;
    case GameProtocol::kItemsChanged:
        ReadItemList(packet, nullptr, nullptr);
        return true;
    case GameProtocol::kSpecialSlots:
        OnSlots(packet, SlotSpecial);
        NotifyChanged();
        return true;
    case GameProtocol::kItemCount:
        OnCount(packet);
        return true;
    case GameProtocol::kItemRemoved:
    {
        const int32_t uid = packet->GetInt();
        if (!packet->HasReadError())
            RemoveItem(uid, g_userInfo.GetCurrentChar());
        // Sent even when the uid could not be read or was not owned. After a real removal the host
        // hears twice: first NotifyItemRemoved from RemoveItem, then this.
        NotifyChanged();
        return true;
    }
    case GameProtocol::kQuickSlots:
        OnSlots(packet, SlotQuick);
        NotifyChanged();
        return true;
    case GameProtocol::kPetItemSlots:
        OnSlots(packet, SlotPetItem);
        NotifyChanged();
        return true;
    case GameProtocol::kInventoryIgnored:
        packet->GetShort();
        return true;
    case GameProtocol::kCardSlots:
        OnCards(packet);
        NotifyChanged();
        return true;
    case GameProtocol::kToolSlots:
        OnSlots(packet, SlotTool);
        NotifyChanged();
        return true;
    case GameProtocol::kItemsReceived:
    {
        // An item list is read only after a result of 0; any other result leaves the items alone,
        // though the host is still notified.
        const int16_t result = packet->GetShort();
        if (!packet->HasReadError() && result == 0)
            ReadItemList(packet, nullptr, nullptr);
        NotifyChanged();
        return true;
    }
    default:
        return false;
    }
}

void CInventory::OnRemoveList(CReceivePacket* packet)
{
    CCharInfo* character = g_userInfo.GetCurrentChar();
    const int16_t count = packet->GetShort();
    if (character == nullptr || packet->HasReadError() || count <= 0)
        return;
    for (int i = 0; i < count; ++i)
    {
        // Removals take effect as they are read, unlike an item list: a count of 3 with two uids
        // in the body removes those two and then stops.
        const int32_t uid = packet->GetInt();
        if (packet->HasReadError())
            return;
        RemoveItem(uid, character);
    }
}

void CInventory::OnWearReply(CReceivePacket* packet)
{
    const int16_t result = packet->GetShort();
    if (packet->HasReadError())
        return;
    if (result != 0)
    {
        ShowBox("MSG_FAILED_WEAR_CLOTH", 1, 0);
        return;
    }
    CCharInfo* character = g_userInfo.GetCurrentChar();
    if (character == nullptr)
        return;
    // A part that is not owned ends the reading: no new look and the marks stay as they were.
    if (!character->ReadEquippedParts(packet, true))
        return;
    // The look is optional: without one handed in, the marks are still brought up to date.
    if (ILocalPlayerLook* look = m_localLook.Get())
        look->ApplyLook(*character);
    MarkEquipped(character);
}

ILocalPlayerLook* CInventory::SetLocalPlayerLook(ILocalPlayerLook* look)
{
    return m_localLook.Set(look);
}

void CInventory::OnCards(CReceivePacket* packet)
{
    CCharInfo* character = g_userInfo.GetCurrentChar();
    // A card change rebuilds the marks of every category, because MarkEquipped starts by clearing
    // them all.
    if (character != nullptr && character->ReadEquippedCards(packet, true))
        MarkEquipped(character);
}

void CInventory::OnSlots(CReceivePacket* packet, int slotKind)
{
    CCharInfo* character = g_userInfo.GetCurrentChar();
    if (character == nullptr)
        return;
    // The special slots are the default; the branches below switch the array and its length
    // together.
    int32_t* slots = character->m_specialSlots;
    int count = CCharInfo::SpecialSlotCount;
    if (slotKind == SlotQuick)
    {
        slots = character->m_quickSlots;
        count = CCharInfo::QuickSlotCount;
    }
    else if (slotKind == SlotPetItem)
    {
        slots = character->m_petItemSlots;
        count = CCharInfo::PetItemSlotCount;
    }
    else if (slotKind == SlotTool)
    {
        slots = character->m_toolSlots;
        count = CCharInfo::ToolSlotCount;
    }
    // One buffer serves all four kinds, so no slot count may exceed QuickSlotCount.
    int32_t read[CCharInfo::QuickSlotCount];
    for (int i = 0; i < count; ++i)
        read[i] = packet->GetInt();
    // Tested after the loop and before the copy, so a body that ends early leaves the character's
    // slots and the marks as they were.
    if (packet->HasReadError())
        return;
    std::copy(read, read + count, slots);
    MarkEquipped(character);
}

void CInventory::OnCount(CReceivePacket* packet)
{
    const int32_t uid = packet->GetInt();
    const int32_t count = packet->GetInt();
    if (packet->HasReadError())
        return;
    COwnedItem* item = FindByUid(uid);
    // The count replaces the old one and is not added to it. A count of 0 keeps the item, and an
    // unknown uid is ignored.
    if (item != nullptr)
        item->m_count = count;
}

// The order of the reads is the wire layout, and their total size must agree with
// kOwnedItemWireSize, which the list readers use to test the body beforehand. The error is tested
// once at the end, so after false the fields of item must not be used.
bool CInventory::ReadWireItem(CReceivePacket* packet, WireItem* item)
{
    item->uid = packet->GetInt();
    item->category = packet->GetByte();
    item->itemIndex = packet->GetInt();
    item->useType = packet->GetByte();
    item->count = packet->GetInt();
    packet->GetInt64(&item->expiryLow, &item->expiryHigh);
    return !packet->HasReadError();
}
