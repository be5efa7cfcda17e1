/*
 * House decoration records and the singleton table that owns them. ItemHouseDeco adds its own
 * attributes to those of ItemBase, and Load fills both from one file.
 */
#pragma once

#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemList.h"

#include <string>

// House furniture and decorations (Item_HouseDeco.xml).
// Kind: 0 "FURNITURE", 1 "DECO".
struct ItemHouseDeco : ItemBase
{
    // Only the category is fixed here; m_kind and the use fields live in ItemBase and are filled
    // while loading.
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

class ItemHouseDecoList : public ItemList<ItemHouseDeco>
{
public:
    static ItemHouseDecoList* GetInstance();
    bool Load();
};
