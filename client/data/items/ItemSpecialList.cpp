/*
 * Loads the special items into one shared list, without a reader for extra attributes.
 */
#include "client/data/items/ItemSpecialList.h"

ItemSpecialList* ItemSpecialList::GetInstance()
{
    static ItemSpecialList instance;
    return &instance;
}

bool ItemSpecialList::Load()
{
    return LoadRecords("Item_Special.xml", "ItemList", "Item", true, nullptr);
}
