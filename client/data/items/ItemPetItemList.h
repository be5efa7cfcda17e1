#pragma once

#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemList.h"

#include <cstdint>

// Pet items (Item_PetItem.xml).
// Kind: 0 "SLOT_ITEM", 1 "ETC_ITEM". Always used by count.
struct ItemPetItem : ItemBase
{
    ItemPetItem() : ItemBase(ItemCategoryPetItem) {}
    // 0 "STAT", 1 "LIFE", 2 "ENERGY", 3 "STOMACH", 4 "POTION".
    int m_type = 0;
    uint8_t m_str = 0;
    uint8_t m_sta = 0;
    uint8_t m_dex = 0;
    uint8_t m_wil = 0;
    int m_lifeUp = 0;
    int m_maxLifeUp = 0;
    int m_stomach = 0;
    int m_energy = 0;
};

class ItemPetItemList : public ItemList<ItemPetItem>
{
public:
    static ItemPetItemList* GetInstance();
    bool Load();
};
