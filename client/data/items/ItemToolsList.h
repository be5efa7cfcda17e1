#pragma once

#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemList.h"

// Tools (Item_Tools.xml).
// Kind: 0 "FISHING", 1 "BASKET", 2 "TOOLS02", 3 "TOOLS03", 4 "TOOLS04".
struct ItemTools : ItemBase
{
    ItemTools() : ItemBase(ItemCategoryTool) {}
};

class ItemToolsList : public ItemList<ItemTools>
{
public:
    static ItemToolsList* GetInstance();
    bool Load();
};
