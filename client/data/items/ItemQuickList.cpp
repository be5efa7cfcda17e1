/*
 * Loads the quick-slot items into one shared list, without a reader for extra attributes.
 */
#include "client/data/items/ItemQuickList.h"

ItemQuickList* ItemQuickList::GetInstance()
{
    static ItemQuickList instance;
    return &instance;
}

bool ItemQuickList::Load()
{
    return LoadRecords("Item_Quick.xml", "ItemList", "Item", true, nullptr);
}
