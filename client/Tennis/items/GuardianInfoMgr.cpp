/*
 * Loads guardians and the battle item lists they refer to from XML, then answers lookups by id and
 * random item picks. LoadList reads the guardians and pulls in each list they name through
 * LoadBattleItems, which also builds the table PickBattleItem draws from. A small set of slots
 * holds the ids and stats of the guardians in play. LoadList has to run before SetSlotGuardians,
 * because ids that are not loaded are reset to 0.
 */
#include "client/Tennis/items/GuardianInfoMgr.h"

#include "client/config/CClientContext.h"
#include "client/data/items/ItemXmlReader.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepFactories.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>

namespace
{

const char* const kReportUnit = "Tennis\\GuardianInfoMgr";
// The localised name is read whole, then cut to the entry's limit.
const int kNameReadChars = 1023;

// The root node belongs to the parser's document, so the caller must keep the returned parser
// alive for as long as it walks the nodes. Null means that the file, its document or the named
// root could not be had.
std::unique_ptr<IKepXmlParser> OpenList(const char* path, const char* rootName, TiXmlNode** root)
{
    std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromFile(path, "set"));
    if (!parser || parser->GetDocument() == nullptr)
        return nullptr;
    *root = parser->FindChild(parser->GetDocument(), rootName);
    if (*root == nullptr)
        return nullptr;
    return parser;
}

// One failed read rejects the whole entry, and LoadList then stops. The entry may be partly filled
// by then, so it must not be used after false.
bool ReadGuardian(const ItemXmlReader& reader, const std::string& nameAttribute, GuardianEntry* entry)
{
    if (!reader.Int(kReportUnit, "Index", &entry->m_index) ||
        !reader.WideText(kReportUnit, nameAttribute.c_str(), kNameReadChars, &entry->m_name))
        return false;
    if (entry->m_name.size() > static_cast<size_t>(GuardianEntry::kNameChars))
        entry->m_name.resize(GuardianEntry::kNameChars);
    return reader.Ints(kReportUnit, { { "ResID", &entry->m_model },
                                      { "TexID", &entry->m_skin },
                                      { "BtItemID", &entry->m_battleItemList },
                                      { "HPPer", &entry->m_hitPointPercent },
                                      { "GdLevel", &entry->m_level },
                                      { "BaseSTR", &entry->m_baseStats[0] },
                                      { "BaseSTA", &entry->m_baseStats[1] },
                                      { "BaseDEX", &entry->m_baseStats[2] },
                                      { "BaseWILL", &entry->m_baseStats[3] },
                                      { "AddSTR", &entry->m_addedStats[0] },
                                      { "AddSTA", &entry->m_addedStats[1] },
                                      { "AddDEX", &entry->m_addedStats[2] },
                                      { "AddWILL", &entry->m_addedStats[3] } });
}

}

GuardianInfoMgr::GuardianInfoMgr() = default;

GuardianInfoMgr::~GuardianInfoMgr() = default;

// The instance is built on the first call and lives until the program ends.
GuardianInfoMgr* GuardianInfoMgr::GetInstance()
{
    static GuardianInfoMgr instance;
    return &instance;
}

// Guardians are appended as they are read: after a false answer those before the bad entry stay
// loaded, and a further call adds to what is there.
bool GuardianInfoMgr::LoadList(const char* path)
{
    TiXmlNode* root = nullptr;
    std::unique_ptr<IKepXmlParser> parser = OpenList(path, "GuardianList", &root);
    if (!parser)
        return false;
    // The name comes from a language-specific attribute, whose name is put together once for the
    // whole file.
    const std::string nameAttribute = std::string("Name") + g_clientContext.GetLanguageSuffix(true);
    for (TiXmlElement* element = root->FirstChildElement("Guardian"); element != nullptr;
         element = element->NextSiblingElement("Guardian"))
    {
        ItemXmlReader reader(parser.get(), path, element);
        std::unique_ptr<GuardianEntry> entry(new GuardianEntry);
        if (!ReadGuardian(reader, nameAttribute, entry.get()))
            return false;
        // An id of 0 or less means no battle items. Loading the list before the guardian is stored
        // ensures that a stored guardian's list can be found.
        if (entry->m_battleItemList > 0 && !LoadBattleItems(entry->m_battleItemList))
            return false;
        m_guardians.push_back(std::move(entry));
    }
    return true;
}

// The list number is padded to two digits: folder "R" and list 3 give
// "Res/Script/ItemMob/R/R_GdBtItem_03.xml". A path longer than 255 characters is cut short.
std::string GuardianInfoMgr::BattleItemListPath(const char* regionFolder, int32_t listId)
{
    char path[256];
    std::snprintf(path, sizeof path, "Res/Script/ItemMob/%s/%s_GdBtItem_%02d.xml", regionFolder, regionFolder, listId);
    return path;
}

bool GuardianInfoMgr::LoadBattleItems(int32_t listId)
{
    // Guardians may share a list; its file is read for the first of them and the loaded list
    // serves the rest.
    if (FindBattleItems(listId) != nullptr)
        return true;
    const std::string path = BattleItemListPath(g_clientContext.GetRegionFolder(false), listId);
    TiXmlNode* root = nullptr;
    std::unique_ptr<IKepXmlParser> parser = OpenList(path.c_str(), "GuardianBtItemList", &root);
    if (!parser)
        return false;
    // Filled on the side and stored at the very end, so a bad item leaves no half-read list for
    // FindBattleItems to return.
    std::unique_ptr<BattleItemList> list(new BattleItemList);
    list->m_listId = listId;
    for (TiXmlElement* element = root->FirstChildElement("GuardianBtItem"); element != nullptr;
         element = element->NextSiblingElement("GuardianBtItem"))
    {
        ItemXmlReader reader(parser.get(), path.c_str(), element);
        std::unique_ptr<BattleItemEntry> item(new BattleItemEntry);
        if (!reader.Text(kReportUnit, "_Name_", BattleItemEntry::kNameChars, &item->m_name) ||
            !reader.Ints(kReportUnit, { { "BtIndex", &item->m_itemIndex }, { "ChansPer", &item->m_chance } }))
            return false;
        list->m_items.push_back(std::move(item));
    }
    // Has to wait until all items are read, since the table is filled from them in file order.
    BuildChanceTable(list.get());
    m_battleItems.push_back(std::move(list));
    return true;
}

// Turns chances into repeated entries, so that one evenly spread index makes a weighted pick. Item
// 7 with chance 2 and item 9 with chance 3 fill the table's start with 7, 7, 9, 9, 9.
void GuardianInfoMgr::BuildChanceTable(BattleItemList* list)
{
    // Entries that no chance fills keep this 0, so when the chances add up to less than the table
    // size a pick can yield 0.
    for (int32_t& chance : list->m_chances)
        chance = 0;
    // Runs on across the items, so each one's entries begin where the previous one's ended.
    int position = 0;
    for (const auto& item : list->m_items)
    {
        // Chances past the table's end are dropped and a negative one fills nothing: the table
        // never overflows whatever the file says.
        for (int step = 0; step < item->m_chance && position < BattleItemList::kChanceEntries; ++step)
            list->m_chances[position++] = item->m_itemIndex;
    }
}

const BattleItemList* GuardianInfoMgr::FindBattleItems(int32_t listId) const
{
    for (const auto& list : m_battleItems)
    {
        if (list->m_listId == listId)
            return list.get();
    }
    return nullptr;
}

// An item's likelihood is its share of the table's entries. Just the low byte of the index is
// handed out, and an unknown list leaves the output untouched.
bool GuardianInfoMgr::PickBattleItem(int32_t listId, uint8_t* item) const
{
    const BattleItemList* list = FindBattleItems(listId);
    if (list == nullptr)
        return false;
    *item = static_cast<uint8_t>(list->m_chances[std::rand() % BattleItemList::kChanceEntries] & 0xFF);
    return true;
}

// Searches in load order, so the first of several guardians with the same index wins. The pointer
// stays owned by the manager and is valid until the guardians are cleared.
const GuardianEntry* GuardianInfoMgr::FindGuardian(int32_t id) const
{
    for (const auto& guardian : m_guardians)
    {
        if (guardian->m_index == id)
            return guardian.get();
    }
    return nullptr;
}

// The slots are cleared too, so none keeps the id of a dropped guardian. Pointers handed out
// earlier by the Find methods are no longer valid afterwards.
void GuardianInfoMgr::ResetForTests()
{
    m_guardians.clear();
    m_battleItems.clear();
    ClearSlots();
}

void GuardianInfoMgr::ClearSlots()
{
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        m_slotGuardians[slot] = 0;
        m_slots[slot] = GuardianSlotInfo();
    }
}

// Replaces the ids alone; the slots' hit points and stats stay as they were until SetSlotInfo or
// ClearSlots changes them.
void GuardianInfoMgr::SetSlotGuardians(int32_t slot0, int32_t slot1, int32_t slot2)
{
    m_slotGuardians[0] = slot0;
    m_slotGuardians[1] = slot1;
    m_slotGuardians[2] = slot2;
    for (int32_t& id : m_slotGuardians)
    {
        // An unknown id becomes 0, so IsSlotUsed answers false for that slot. 0 already means
        // empty and needs no search.
        if (id != 0 && FindGuardian(id) == nullptr)
            id = 0;
    }
}

// Values are stored whether or not the slot has a guardian; a slot number out of range is ignored.
void GuardianInfoMgr::SetSlotInfo(int32_t slot, int16_t hitPoints, uint8_t str, uint8_t sta, uint8_t dex, uint8_t wil)
{
    if (!IsSlot(slot))
        return;
    GuardianSlotInfo& info = m_slots[slot];
    info.m_hitPoints = hitPoints;
    info.m_str = str;
    info.m_sta = sta;
    info.m_dex = dex;
    info.m_wil = wil;
}

// Points at the live slot, so later SetSlotInfo calls show through it. A valid but unused slot
// also gives a pointer, so null says nothing about use.
const GuardianSlotInfo* GuardianInfoMgr::GetSlotInfo(int32_t slot) const
{
    return IsSlot(slot) ? &m_slots[slot] : nullptr;
}

// The range test comes first and guards the array access.
bool GuardianInfoMgr::IsSlotUsed(int32_t slot) const
{
    return IsSlot(slot) && m_slotGuardians[slot] > 0;
}

// Looks the id up anew on each call, and also answers null for a valid slot whose id has no loaded
// guardian.
const GuardianEntry* GuardianInfoMgr::GetSlotGuardian(int32_t slot) const
{
    return IsSlot(slot) ? FindGuardian(m_slotGuardians[slot]) : nullptr;
}
