/*
 * Fills a character record from server packets and keeps its equipment and item slots. The record
 * readers parse into a copy of the character and hand it to CopyFrom once the packet reports no
 * read error, so a packet cut short leaves the character as it was; fields a packet does not carry
 * keep their old values because the copy starts from the current ones. Pet data has two homes,
 * chosen by the own flag: the pets in g_userInfo or the record's m_pet. The slot functions treat 0
 * as an empty slot and share the small search helpers.
 */
#include "client/data/CCharInfo.h"

#include "client/config/CClientContext.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/ItemCardList.h"
#include "client/data/items/ItemPartsList.h"
#include "client/net/packets/CReceivePacket.h"

#include <cwchar>

namespace
{
const int kCategoryParts = 1;
const int kCategoryCard = 4;
const int kGameTypePetMatch = 2;

// Does not check for errors itself: callers read a whole run of fields and then ask HasReadError
// once, before they use any of the values.
void ReadInts(CReceivePacket* packet, int32_t* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = packet->GetInt();
}

void ReadBytes(CReceivePacket* packet, uint8_t* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = packet->GetByte();
}

// An equipment list: read whole first, so a list cut short changes nothing. With validate each
// non-zero slot is marked as it is taken, and the first one not owned ends the list with false,
// the slots after it as they were.
bool ReadEquippedSlots(CReceivePacket* packet, int category, int32_t* slots, int count, bool validate)
{
    if (packet == nullptr)
        return false;
    // The buffer is sized for parts but serves cards too, so count must not exceed PartSlotCount.
    int32_t read[CCharInfo::PartSlotCount];
    ReadInts(packet, read, count);
    if (packet->HasReadError())
        return false;
    for (int i = 0; i < count; ++i)
    {
        // The slot is stored before the ownership check, so the index that is refused stays in its
        // slot although the result is false.
        slots[i] = read[i];
        if (validate && read[i] != 0 && !CInventory::GetInstance()->SetEquippedByIndex(category, read[i], true))
            return false;
    }
    return true;
}

// Clears only the first match and returns its index, or -1 when nothing matched. Since 0 marks an
// empty slot, a uid of 0 would match the first empty one.
int RemoveUid(int32_t* slots, int count, int32_t uid)
{
    for (int i = 0; i < count; ++i)
    {
        if (slots[i] == uid)
        {
            slots[i] = 0;
            return i;
        }
    }
    return -1;
}

int FindZero(const int32_t* slots, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (slots[i] == 0)
            return i;
    }
    return -1;
}
}

bool CCharInfo::ReadListEntry(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    CCharInfo read = *this;
    read.m_charId = packet->GetInt();
    // The limit is one less than the array size, which leaves a unit for the terminator.
    packet->GetWString(read.m_name, NameUnits - 1);
    read.m_level = packet->GetByte();
    read.m_created = packet->GetByte();
    read.m_deletable = packet->GetByte();
    read.m_gold = packet->GetInt();
    read.m_charType = static_cast<int8_t>(packet->GetByte());
    ReadInts(packet, read.m_partItems, PartSlotCount);
    if (packet->HasReadError())
        return false;
    // The own flag makes GetPetInfo look the pet up in g_userInfo instead of using m_pet.
    read.m_own = 1;
    CopyFrom(read);
    return true;
}

bool CCharInfo::ReadFull(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    CCharInfo read = *this;
    packet->GetWString(read.m_guildName, NameUnits - 1);
    // This byte is not kept, but it must be consumed so that the match stats behind it are read
    // from the right position.
    packet->GetByte();
    if (!read.m_matchStats.ReadFromPacket(packet, false))
        return false;
    read.m_experience = packet->GetInt();
    read.m_perfectCount = packet->GetInt();
    read.m_guardBreakCount = packet->GetInt();
    read.m_hp = packet->GetInt();
    ReadBytes(packet, read.m_stats, StatCount);
    read.m_statPoints = packet->GetByte();
    // Only the low byte of the integer is kept, so 258 would be stored as 2.
    read.m_petKey = static_cast<uint8_t>(packet->GetInt());
    if (packet->HasReadError())
        return false;
    CopyFrom(read);
    return true;
}

bool CCharInfo::ReadGoldAndEquipment(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    CCharInfo read = *this;
    packet->GetByte();
    read.m_gold = packet->GetInt();
    read.m_charType = static_cast<int8_t>(packet->GetByte());
    // The order here is parts, stats, hit points, while ReadRoomUser takes hit points, stats,
    // parts. The two sequences follow their own packets and cannot be merged.
    ReadInts(packet, read.m_partItems, PartSlotCount);
    ReadBytes(packet, read.m_stats, StatCount);
    read.m_hp = packet->GetInt();
    if (packet->HasReadError())
        return false;
    CopyFrom(read);
    return true;
}

bool CCharInfo::ReadRoomUser(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    CCharInfo read = *this;
    read.m_roomId = packet->GetShort();
    packet->GetWString(read.m_name, NameUnits - 1);
    read.m_level = packet->GetByte();
    read.m_chatMark = packet->GetByte();
    read.m_master = packet->GetByte();
    read.m_ready = packet->GetByte();
    read.m_charType = static_cast<int8_t>(packet->GetByte());
    read.m_observer = static_cast<int8_t>(packet->GetByte());
    read.m_hp = packet->GetInt();
    ReadBytes(packet, read.m_stats, StatCount);
    ReadInts(packet, read.m_partItems, PartSlotCount);
    if (packet->HasReadError())
        return false;
    // The player's own entry is recognised by an exact match of the name. This packet has no pet
    // key, so it is taken over from the current character; GetPetInfo needs it once the own flag
    // is set.
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current != nullptr && std::wcscmp(read.m_name, current->m_name) == 0)
    {
        read.m_own = 1;
        read.m_petKey = current->m_petKey;
    }
    CopyFrom(read);
    return true;
}

bool CCharInfo::ReadRoomUserStats(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    CCharInfo read = *this;
    if (!read.m_matchStats.ReadFromPacket(packet, false))
        return false;
    read.m_perfectCount = packet->GetInt();
    read.m_guardBreakCount = packet->GetInt();
    packet->GetWString(read.m_guildName, NameUnits - 1);
    if (packet->HasReadError())
        return false;
    // Only in this mode is a second block of match stats read, for the pet, directly behind the
    // guild name.
    if (g_clientContext.GetGameMode() == kGameTypePetMatch)
    {
        CPetInfo* pet = read.GetPetInfo();
        if (pet == nullptr)
            return false;
        // The pet may be the shared one in g_userInfo, which the character copy does not protect,
        // so its stats are read into a copy of their own first.
        CMatchStats petStats = pet->m_matchStats;
        if (!petStats.ReadFromPacket(packet, false))
            return false;
        // For an own character this changes the pet in g_userInfo directly; otherwise it changes
        // m_pet of the copy, so it has to happen before CopyFrom.
        pet->m_matchStats = petStats;
    }
    CopyFrom(read);
    return true;
}

bool CCharInfo::ReadStats(CReceivePacket* packet, bool withPoints)
{
    if (packet == nullptr)
        return false;
    // One element more than the stats: with points, the byte behind the last stat is the number of
    // unspent points. Without them that byte is not read and m_statPoints stays unchanged.
    uint8_t stats[StatCount + 1] = {};
    ReadBytes(packet, stats, withPoints ? StatCount + 1 : StatCount);
    if (packet->HasReadError())
        return false;
    for (int i = 0; i < StatCount; ++i)
        m_stats[i] = stats[i];
    if (withPoints)
        m_statPoints = stats[StatCount];
    return true;
}

bool CCharInfo::ReadEquippedParts(CReceivePacket* packet, bool validate)
{
    return ReadEquippedSlots(packet, kCategoryParts, m_partItems, PartSlotCount, validate);
}

bool CCharInfo::ReadEquippedCards(CReceivePacket* packet, bool validate)
{
    return ReadEquippedSlots(packet, kCategoryCard, m_cardItems, CardSlotCount, validate);
}

// Five levels make a grade: levels 1 to 5 give 1, and level 7 gives (7 - 1) / 5 + 1 = 2. From
// MaxLevel on the grade is fixed at 11.
int CCharInfo::GetGrade() const
{
    return m_level < MaxLevel ? (m_level - 1) / 5 + 1 : 11;
}

CMatchStats* CCharInfo::GetMatchRecord(int slot)
{
    // The character keeps one record; every slot, and -1 for the slot in use, is that one.
    (void)slot;
    return &m_matchStats;
}

// For an own character the result points into g_userInfo, so changes through it are shared, and
// callers must check it for null. The stored key is unsigned but looked up as signed: 255 becomes
// -1.
CPetInfo* CCharInfo::GetPetInfo()
{
    if (m_own)
        return g_userInfo.FindPetByType(static_cast<int8_t>(m_petKey));
    return &m_pet;
}

// Sets only m_pet. While the own flag is set, GetPetInfo keeps returning the pet from g_userInfo.
void CCharInfo::SetPetInfo(const CPetInfo* pet)
{
    if (pet != nullptr)
        m_pet = *pet;
}

// Character and pet get the same result under the same match type; without a pet only the
// character's record moves.
void CCharInfo::AddMatchResult(bool won)
{
    const int kind = g_clientContext.GetMatchType();
    m_matchStats.AddResult(kind, won);
    CPetInfo* pet = GetPetInfo();
    if (pet != nullptr)
        pet->m_matchStats.AddResult(kind, won);
}

// The flag decides how many quick slots are searched. Adding and removing both go through this
// count, so they agree on the range.
int CCharInfo::QuickSlotsInUse() const
{
    return m_quickSlotFlag ? QuickSlotCount : BasicQuickSlotCount;
}

int CCharInfo::FindFreeSpecialSlot() const
{
    return FindZero(m_specialSlots, SpecialSlotCount);
}

int CCharInfo::FindFreeQuickSlot() const
{
    return FindZero(m_quickSlots, QuickSlotsInUse());
}

// Used is reported as -1, not 1, so compare the result with 0. A slot out of range counts as
// unused.
int CCharInfo::IsToolSlotUsed(int slot) const
{
    if (slot < 0 || slot >= ToolSlotCount)
        return 0;
    return m_toolSlots[slot] != 0 ? -1 : 0;
}

int CCharInfo::RemoveSpecialItem(int32_t uid)
{
    return RemoveUid(m_specialSlots, SpecialSlotCount, uid);
}

// An item in a slot beyond the basic ones is not found while the flag is off.
int CCharInfo::RemoveQuickItem(int32_t uid)
{
    return RemoveUid(m_quickSlots, QuickSlotsInUse(), uid);
}

int CCharInfo::RemoveToolItem(int32_t uid)
{
    return RemoveUid(m_toolSlots, ToolSlotCount, uid);
}

int CCharInfo::RemovePetItem(int32_t uid)
{
    return RemoveUid(m_petItemSlots, PetItemSlotCount, uid);
}

// Parts and cards are held by item index in the one slot their record names, while the other kinds
// are held by uid in whichever slot they were put, so those need a search.
void CCharInfo::Unequip(const COwnedItem* item)
{
    if (item == nullptr)
        return;
    switch (item->m_category)
    {
    case ItemCategoryParts:
    {
        // The category decides which type m_record is cast to. The slot is cleared only if it
        // still holds this item, so another part worn there stays on.
        const int part = static_cast<const ItemParts*>(item->m_record)->m_part;
        if (part >= 0 && part < PartSlotCount && m_partItems[part] == item->m_itemIndex)
            m_partItems[part] = 0;
        break;
    }
    case ItemCategoryCard:
    {
        const int type = static_cast<const ItemCard*>(item->m_record)->m_type;
        if (type >= 0 && type < CardSlotCount && m_cardItems[type] == item->m_itemIndex)
            m_cardItems[type] = 0;
        break;
    }
    case ItemCategorySpecial:
        RemoveSpecialItem(item->m_uid);
        break;
    case ItemCategoryQuick:
        RemoveQuickItem(item->m_uid);
        break;
    case ItemCategoryTool:
        RemoveToolItem(item->m_uid);
        break;
    case ItemCategoryPetItem:
        RemovePetItem(item->m_uid);
        break;
    default:
        break;
    }
}

// The lookup result is passed on unchecked because Unequip ignores null.
void CCharInfo::UnequipOwnedItem(int32_t uid)
{
    Unequip(CInventory::GetInstance()->FindByUid(uid));
}

CCharInfo* CCharInfo::CopyQuickSlots(CCharInfo* out) const
{
    if (out == nullptr)
        return nullptr;
    // Copies every quick slot whatever the flag says, and leaves the flag of the target alone.
    for (int i = 0; i < QuickSlotCount; ++i)
        out->m_quickSlots[i] = m_quickSlots[i];
    return out;
}
