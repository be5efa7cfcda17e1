/*
 * Declares the quick-slot record, which adds no fields to the base, and its single shared list.
 */
#pragma once

#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemList.h"

// Quick-slot items (Item_Quick.xml).
struct ItemQuick : ItemBase
{
    ItemQuick() : ItemBase(ItemCategoryQuick) {}
};

class ItemQuickList : public ItemList<ItemQuick>
{
public:
    static ItemQuickList* GetInstance();
    bool Load();
};
