/*
 * Card records and the singleton table that owns them.
 */
#pragma once

#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemList.h"

// Cards and card decorations (Item_Cards.xml).
struct ItemCard : ItemBase
{
    ItemCard() : ItemBase(ItemCategoryCard) {}
    // 0 "CARD", 1 "CARD_DECO".
    int m_type = -1;
    int m_imageIdx = 0;
};

// Clear, which each Load runs first, deletes the records, so pointers from FindItem do not survive
// it.
class ItemCardList : public ItemList<ItemCard>
{
public:
    static ItemCardList* GetInstance();
    bool Load();
};
