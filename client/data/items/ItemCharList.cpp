/*
 * Loads the character table without use rules or fields of its own.
 */
#include "client/data/items/ItemCharList.h"

ItemCharList* ItemCharList::GetInstance()
{
    static ItemCharList instance;
    return &instance;
}

bool ItemCharList::Load()
{
    return LoadRecords("Item_Char.xml", "ItemList", "Item", false, nullptr);
}
