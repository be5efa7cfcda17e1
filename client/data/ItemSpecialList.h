/*
 * Declares the special item record, which adds no fields to ItemBase, and its table.
 */
#pragma once

#include "ItemBase.h"
#include "ItemList.h"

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
