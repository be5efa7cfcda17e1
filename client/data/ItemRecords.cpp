/*
 * Finds an item's record from its category and index by passing the index on to the table of that
 * category. The record comes back as a const ItemBase, so a caller that needs the fields of one
 * category must go by the category it asked for.
 */
#include "ItemRecords.h"

#include "ItemCardList.h"
#include "ItemCharList.h"
#include "ItemHouseDecoList.h"
#include "ItemHouseList.h"
#include "ItemLotteryList.h"
#include "ItemMaterialList.h"
#include "ItemPartsList.h"
#include "ItemPetCharList.h"
#include "ItemPetItemList.h"
#include "ItemQuickList.h"
#include "ItemRecipeInfoList.h"
#include "ItemSpecialList.h"
#include "ItemToolsList.h"

// Null for a category without a case here; otherwise the answer is what the table's FindItem
// gives. A new category needs its own case, or its lookups end in the default branch. The caller
// does not own the record.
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
    default:
        return nullptr;
    }
}
