#pragma once

#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemList.h"

#include <string>

// A result a mix may turn into instead of the recipe's item, with its chance and count range.
struct RecipeMutation
{
    int m_item = 0;
    int m_probability = 0;
    int m_min = 0;
    int m_max = 0;
};

// Recipes (Item_Recipe.xml, elements "Recipe" of "RecipeList").
// Kind: 0 "QUICK_SLOT", 1 "PET_ITEM", 2 "ETC_ITEM".
struct ItemRecipeInfo : ItemBase
{
    enum
    {
        MaterialCount = 6,
        MutationCount = 5,
    };

    ItemRecipeInfo() : ItemBase(ItemCategoryRecipe) {}
    std::string m_icon2;
    int m_requireGold = 0;
    int m_mixGaugeTime = 0;
    int m_houseLevel = 1;
    int m_probability = 0;
    int m_materials[MaterialCount] = {};
    int m_counts[MaterialCount] = {};
    RecipeMutation m_mutations[MutationCount];
};

class ItemRecipeInfoList : public ItemList<ItemRecipeInfo>
{
public:
    static ItemRecipeInfoList* GetInstance();
    bool Load();
};
