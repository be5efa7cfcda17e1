/*
 * Loads the pet items into one shared list, reading kind and type as positions in their name
 * tables, the four statistics as bytes and the rest as integers.
 */
#include "client/data/items/ItemPetItemList.h"

namespace
{

const char* const kPetItemKinds[] = { "SLOT_ITEM", "ETC_ITEM" };
const char* const kPetItemTypes[] = { "STAT", "LIFE", "ENERGY", "STOMACH", "POTION" };

bool ReadPetItem(const ItemXmlReader& reader, ItemPetItem* item)
{
    const char* unit = "ItemPetItem";
    if (!reader.Enum(unit, "Kind", kPetItemKinds, &item->m_kind) ||
        !reader.Enum(unit, "Type", kPetItemTypes, &item->m_type) || !reader.Byte(unit, "STR", &item->m_str) ||
        !reader.Byte(unit, "STA", &item->m_sta) || !reader.Byte(unit, "DEX", &item->m_dex) ||
        !reader.Byte(unit, "WIL", &item->m_wil) ||
        !reader.Ints(unit, { { "LifeUp", &item->m_lifeUp },
                             { "MaxLifeUp", &item->m_maxLifeUp },
                             { "Energy", &item->m_energy },
                             { "Stomach", &item->m_stomach } }))
        return false;
    // The use type is not read in this function, so it must already be in the record when the
    // function is called. The test comes last, so a missing attribute is reported before this
    // rule.
    if (item->m_useType != ItemUseCount)
        return reader.BreaksRule("a pet item must have UseType \"Count\"");
    return true;
}

}

ItemPetItemList* ItemPetItemList::GetInstance()
{
    static ItemPetItemList instance;
    return &instance;
}

bool ItemPetItemList::Load()
{
    return LoadRecords("Item_PetItem.xml", "ItemList", "Item", true, ReadPetItem);
}
