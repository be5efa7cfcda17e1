#pragma once

#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemList.h"

// The playable characters (Item_Char.xml): no use rules.
struct ItemChar : ItemBase
{
    ItemChar() : ItemBase(ItemCategoryChar) { m_useType = ItemUseNone; }
};

class ItemCharList : public ItemList<ItemChar>
{
public:
    static ItemCharList* GetInstance();
    bool Load();
};
