/*
 * Loads the house table and looks houses up by their level, which is a separate attribute from the
 * record index that FindItem uses.
 */
#include "client/data/items/ItemHouseList.h"

namespace
{

const int kPathChars = 1023;

bool ReadHouse(const ItemXmlReader& reader, ItemHouse* house)
{
    const char* unit = "ItemHouse";
    return reader.Ints(unit, { { "HouseLevel", &house->m_houseLevel },
                               { "Housing_point", &house->m_housingPoint },
                               { "MaxAddPersent", &house->m_maxAddPersent } }) &&
           reader.Text(unit, "Path", kPathChars, &house->m_path);
}

}

ItemHouseList* ItemHouseList::GetInstance()
{
    static ItemHouseList instance;
    return &instance;
}

bool ItemHouseList::Load()
{
    return LoadRecords("Item_House.xml", "ItemList", "Item", true, ReadHouse);
}

const ItemHouse* ItemHouseList::FindByHouseLevel(int level) const
{
    // A level may be absent from the table, as LoadRecords checks neither gaps nor duplicates, so
    // callers must expect null.
    for (const ItemHouse* house : m_items)
    {
        if (house->m_houseLevel == level)
            return house;
    }
    return nullptr;
}
