/*
 * Declares the pet record, whose model number is -1 until one is read, and its single shared list.
 */
#pragma once

#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemList.h"

// Pets (Item_PetChar.xml): no use rules.
struct ItemPetChar : ItemBase
{
    ItemPetChar() : ItemBase(ItemCategoryPetChar) { m_useType = ItemUseNone; }
    int m_model = -1;
};

class ItemPetCharList : public ItemList<ItemPetChar>
{
public:
    static ItemPetCharList* GetInstance();
    bool Load();
};
