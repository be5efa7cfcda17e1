/*
 * Maps a category number to the one list that holds its records and looks the item index up there.
 * Each list is a separate singleton of its own record type, so the choice is made by a switch, and
 * the result is handed back as the common base. The lookup loads nothing itself; it finds what the
 * lists hold at that moment.
 */
#include "client/data/items/ItemRecords.h"

#include "client/data/items/ItemCardList.h"
#include "client/data/items/ItemCharList.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/data/items/ItemHouseList.h"
#include "client/data/items/ItemLotteryList.h"
#include "client/data/items/ItemMaterialList.h"
#include "client/data/items/ItemPartsList.h"
#include "client/data/items/ItemPetCharList.h"
#include "client/data/items/ItemPetItemList.h"
#include "client/data/items/ItemQuickList.h"
#include "client/data/items/ItemRecipeInfoList.h"
#include "client/data/items/ItemSpecialList.h"
#include "client/data/items/ItemToolsList.h"

// The result is read-only and points to a base record; a caller that needs the fields of one
// category has to cast according to the category it passed in.
const ItemBase* FindItemRecord(int category, int itemIndex)
{
    switch (category)
    {
    case ItemCategoryChar:
        return ItemCharList::GetInstance()->FindItem(itemIndex);
    case ItemCategoryParts:
        return ItemPartsList::GetInstance()->FindItem(itemIndex);
    case ItemCategorySpecial:
        return ItemSpecialList::GetInstance()->FindItem(itemIndex);
    case ItemCategoryQuick:
        return ItemQuickList::GetInstance()->FindItem(itemIndex);
    case ItemCategoryCard:
        return ItemCardList::GetInstance()->FindItem(itemIndex);
    case ItemCategoryTool:
        return ItemToolsList::GetInstance()->FindItem(itemIndex);
    case ItemCategoryPetChar:
        return ItemPetCharList::GetInstance()->FindItem(itemIndex);
    case ItemCategoryHouseDeco:
        return ItemHouseDecoList::GetInstance()->FindItem(itemIndex);
    case ItemCategoryMaterial:
        return ItemMaterialList::GetInstance()->FindItem(itemIndex);
    case ItemCategoryRecipe:
        return ItemRecipeInfoList::GetInstance()->FindItem(itemIndex);
    case ItemCategoryPetItem:
        return ItemPetItemList::GetInstance()->FindItem(itemIndex);
    case ItemCategoryHouse:
        return ItemHouseList::GetInstance()->FindItem(itemIndex);
    case ItemCategoryLottery:
        return ItemLotteryList::GetInstance()->FindItem(itemIndex);
    // A category that gains a list needs its own case above, or its items end up here and look the
    // same as an unknown index.
    default:
        return nullptr;
    }
}
