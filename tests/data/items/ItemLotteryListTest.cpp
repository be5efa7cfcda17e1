/*
 * Follows a lottery box to its prizes: its list number gives a file path, and that file fills one
 * prize list per character, held in the box itself. The tests check the path, the values read,
 * chances kept as whole tenths, and what a repeated prize does.
 */
#include "client/data/items/ItemLotteryList.h"

#include "tests/data/items/ItemDataFixture.h"

using ItemLotteryTest = ItemDataTest;

// Two digits are a minimum width: 7 is padded to 07, while 123 is kept whole.
TEST_F(ItemLotteryTest, NamesPrizeFilesWithTwoDigitsAtLeast)
{
    EXPECT_EQ("Res/Script/Lottery/EU/EU_Lot_07.xml", ItemLotteryList::GetPrizeFilePath(7));
    EXPECT_EQ("Res/Script/Lottery/EU/EU_Lot_05.xml", ItemLotteryList::GetPrizeFilePath(5));
    EXPECT_EQ("Res/Script/Lottery/EU/EU_Lot_10.xml", ItemLotteryList::GetPrizeFilePath(10));
    EXPECT_EQ("Res/Script/Lottery/EU/EU_Lot_123.xml", ItemLotteryList::GetPrizeFilePath(123));
}

TEST_F(ItemLotteryTest, ReadsEachBoxsPrizeFile)
{
    ASSERT_TRUE(LoadTree());
    ItemLotteryList* boxes = ItemLotteryList::GetInstance();
    ASSERT_EQ(2, boxes->GetCount());
    const ItemLottery* bronze = boxes->FindItem(13001);
    const ItemLottery* silver = boxes->FindItem(13002);
    ASSERT_NE(nullptr, bronze);
    ASSERT_NE(nullptr, silver);
    EXPECT_EQ(7, bronze->m_listNumber);
    EXPECT_EQ(10, silver->m_listNumber);
    const LotteryPrizeList& tavi = bronze->m_prizes[0];
    ASSERT_EQ(3u, tavi.size());
    EXPECT_EQ(1101, tavi[0]->m_index);
    EXPECT_EQ("Spiky Hair", tavi[0]->m_name);
    EXPECT_EQ(21101, tavi[0]->m_shopIndex);
    EXPECT_EQ(10, tavi[2]->m_quantityMin);
    EXPECT_EQ(50, tavi[2]->m_quantityMax);
    EXPECT_EQ(1, tavi[0]->m_effect);
    // ChansPer in tenths, as written.
    EXPECT_EQ(125, tavi[0]->m_chance);
    EXPECT_EQ(333, tavi[1]->m_chance);
    EXPECT_EQ(23, bronze->m_prizes[1][0]->m_chance);
    EXPECT_EQ(5, bronze->m_prizes[2][0]->m_chance);
    // List 10 has no prizes for Teno.
    EXPECT_EQ(2u, silver->m_prizes[3].size());
    // A character without prizes gets an empty list, and the load still succeeds.
    EXPECT_TRUE(silver->m_prizes[4].empty());
}

TEST_F(ItemLotteryTest, TakesChansPerToATenthAsWritten)
{
    ASSERT_TRUE(LoadTree("ChansPer23"));
    // Truncated float arithmetic on 2.3 would give 22 here.
    EXPECT_EQ(23, ItemLotteryList::GetInstance()->FindItem(13002)->m_prizes[0][0]->m_chance);
}

// The second entry overwrites the first instead of being appended: the list still has two prizes,
// 1403 stays at position 0 with its new values, and 4001 keeps position 1.
TEST_F(ItemLotteryTest, ReadsARepeatedPrizeIndexAgainInPlace)
{
    ASSERT_TRUE(LoadTree("RepeatedPrize"));
    const LotteryPrizeList& sefa = ItemLotteryList::GetInstance()->FindItem(13001)->m_prizes[3];
    ASSERT_EQ(2u, sefa.size());
    EXPECT_EQ(1403, sefa[0]->m_index);
    EXPECT_EQ(31403, sefa[0]->m_shopIndex);
    EXPECT_EQ(2, sefa[0]->m_quantityMin);
    EXPECT_EQ(75, sefa[0]->m_chance);
    EXPECT_EQ(2, sefa[0]->m_effect);
    EXPECT_EQ(4001, sefa[1]->m_index);
}
