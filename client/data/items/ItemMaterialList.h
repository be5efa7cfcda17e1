#pragma once

#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemList.h"

// Recipe materials (Item_Material.xml).
// Kind: 0 "FISH", 1 "PLANT", 2 "ANIMAL", 3 "MINERAL", 4 "ETC".
struct ItemMaterial : ItemBase
{
    ItemMaterial() : ItemBase(ItemCategoryMaterial) {}
};

class ItemMaterialList : public ItemList<ItemMaterial>
{
public:
    static ItemMaterialList* GetInstance();
    bool Load();
};
