#pragma once

#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemList.h"

#include <memory>
#include <string>
#include <vector>

// One prize a lottery box gives one character type.
struct LotteryPrize
{
    int m_index = 0;
    std::string m_name;
    int m_shopIndex = 0;
    int m_quantityMin = 0;
    int m_quantityMax = 0;
    // ChansPer in tenths of a per cent: 12.5 is 125.
    int m_chance = 0;
    int m_effect = 0;
};

typedef std::vector<std::unique_ptr<LotteryPrize>> LotteryPrizeList;

// A lottery box: the number of its prize file and, per character type, the prizes it gives.
struct ItemLottery : ItemBase
{
    ItemLottery() : ItemBase(ItemCategoryLottery) {}
    int m_listNumber = 0;
    LotteryPrizeList m_prizes[kCharacterTypeCount];
};

class ItemLotteryList : public ItemList<ItemLottery>
{
public:
    static ItemLotteryList* GetInstance();
    // The boxes of Item_Lottery.xml, each with its prize file read as the box is.
    bool Load();
    // Res/Script/Lottery/<region>/<region>_Lot_<nn>.xml: the prize elements of each character
    // type in document order; a prize index already in a character's list is read again in place.
    static bool LoadPrizes(int listNumber, LotteryPrizeList* lists);
    // Res/Script/Lottery/EU/EU_Lot_07.xml for list 7 in region "_EU".
    static std::string GetPrizeFilePath(int listNumber);
};
