#pragma once

#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemList.h"

#include <string>

// Houses by level (Item_House.xml).
struct ItemHouse : ItemBase
{
    ItemHouse() : ItemBase(ItemCategoryHouse) {}
    int m_houseLevel = 0;
    int m_maxAddPersent = 0;
    int m_housingPoint = 0;
    std::string m_path;
};

class ItemHouseList : public ItemList<ItemHouse>
{
public:
    static ItemHouseList* GetInstance();
    bool Load();
    // The first house whose HouseLevel equals level; null when there is none.
    const ItemHouse* FindByHouseLevel(int level) const;
};
