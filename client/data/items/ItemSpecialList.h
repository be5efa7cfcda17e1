/*
 * Declares the special item record, which adds no fields to the base, and its single shared list.
 */
#pragma once

#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemList.h"

// Special items (Item_Special.xml).
struct ItemSpecial : ItemBase
{
    ItemSpecial() : ItemBase(ItemCategorySpecial) {}
};

class ItemSpecialList : public ItemList<ItemSpecial>
{
public:
    static ItemSpecialList* GetInstance();
    bool Load();
};
