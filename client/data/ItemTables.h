#pragma once

#include "ItemBase.h"
#include "ItemList.h"

#include <cstdint>
#include <string>

// The records and tables of the categories that read one file each and add a few fields to
// ItemBase. Enum fields hold the index of the matched name; the sub-kind of a category is the
// base field m_kind.

struct ItemChar : ItemBase
{
    ItemChar() : ItemBase(ItemCategoryChar) { m_useType = ItemUseNone; }
};

struct ItemSpecial : ItemBase
{
    ItemSpecial() : ItemBase(ItemCategorySpecial) {}
};

struct ItemQuick : ItemBase
{
    ItemQuick() : ItemBase(ItemCategoryQuick) {}
};

struct ItemCard : ItemBase
{
    ItemCard() : ItemBase(ItemCategoryCard) {}
    // 0 "CARD", 1 "CARD_DECO".
    int m_type = -1;
    int m_imageIdx = 0;
};

// Kind: 0 "FISHING", 1 "BASKET", 2 "TOOLS02", 3 "TOOLS03", 4 "TOOLS04".
struct ItemTools : ItemBase
{
    ItemTools() : ItemBase(ItemCategoryTool) {}
};

struct ItemPetChar : ItemBase
{
    ItemPetChar() : ItemBase(ItemCategoryPetChar) { m_useType = ItemUseNone; }
    int m_model = -1;
};

// Kind: 0 "FURNITURE", 1 "DECO".
struct ItemHouseDeco : ItemBase
{
    ItemHouseDeco() : ItemBase(ItemCategoryHouseDeco) {}
    int m_inHouse = 0;
    int m_layer = 0;
    int m_colType = 0;
    std::string m_path;
    // 0 "NO_DECO", 1 "DECO_HOME_AROUND", 2 "DECO_WINDOW", 3 "DECO_WALL", 4 "DECO_BOTTOM",
    // 5 "DECO_WALLPAPER", 6 "DECO_WALLBOTTOM".
    int m_decoType = 0;
    int m_element = 0;
    int m_mesh = 0;
    int m_tex = 0;
    int m_housingPoint = 0;
    int m_addGold = 0;
    int m_addExp = 0;
    int m_addBattleGold = 0;
    int m_addBattleExp = 0;
};

// Kind: 0 "FISH", 1 "PLANT", 2 "ANIMAL", 3 "MINERAL", 4 "ETC".
struct ItemMaterial : ItemBase
{
    ItemMaterial() : ItemBase(ItemCategoryMaterial) {}
};

struct RecipeMutation
{
    int m_item = 0;
    int m_probability = 0;
    int m_min = 0;
    int m_max = 0;
};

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

// Kind: 0 "SLOT_ITEM", 1 "ETC_ITEM". Always used by count.
struct ItemPetItem : ItemBase
{
    ItemPetItem() : ItemBase(ItemCategoryPetItem) {}
    // 0 "STAT", 1 "LIFE", 2 "ENERGY", 3 "STOMACH", 4 "POTION".
    int m_type = 0;
    uint8_t m_str = 0;
    uint8_t m_sta = 0;
    uint8_t m_dex = 0;
    uint8_t m_wil = 0;
    int m_lifeUp = 0;
    int m_maxLifeUp = 0;
    int m_stomach = 0;
    int m_energy = 0;
};

struct ItemHouse : ItemBase
{
    ItemHouse() : ItemBase(ItemCategoryHouse) {}
    int m_houseLevel = 0;
    int m_maxAddPersent = 0;
    int m_housingPoint = 0;
    std::string m_path;
};

class ItemCharList : public ItemList<ItemChar>
{
public:
    static ItemCharList* GetInstance();
    bool Load();
};

class ItemSpecialList : public ItemList<ItemSpecial>
{
public:
    static ItemSpecialList* GetInstance();
    bool Load();
};

class ItemQuickList : public ItemList<ItemQuick>
{
public:
    static ItemQuickList* GetInstance();
    bool Load();
};

class ItemCardList : public ItemList<ItemCard>
{
public:
    static ItemCardList* GetInstance();
    bool Load();
};

class ItemToolsList : public ItemList<ItemTools>
{
public:
    static ItemToolsList* GetInstance();
    bool Load();
};

class ItemPetCharList : public ItemList<ItemPetChar>
{
public:
    static ItemPetCharList* GetInstance();
    bool Load();
};

class ItemHouseDecoList : public ItemList<ItemHouseDeco>
{
public:
    static ItemHouseDecoList* GetInstance();
    bool Load();
};

class ItemMaterialList : public ItemList<ItemMaterial>
{
public:
    static ItemMaterialList* GetInstance();
    bool Load();
};

class ItemRecipeInfoList : public ItemList<ItemRecipeInfo>
{
public:
    static ItemRecipeInfoList* GetInstance();
    bool Load();
};

class ItemPetItemList : public ItemList<ItemPetItem>
{
public:
    static ItemPetItemList* GetInstance();
    bool Load();
};

class ItemHouseList : public ItemList<ItemHouse>
{
public:
    static ItemHouseList* GetInstance();
    bool Load();
    // The first house whose HouseLevel equals level; null when there is none.
    const ItemHouse* FindByHouseLevel(int level) const;
};
