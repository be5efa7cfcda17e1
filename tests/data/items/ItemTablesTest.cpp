/*
 * Checks the lookups and fields of the item tables other than parts and lottery. Each test loads a
 * tree once, then reads records through the singleton lists by index, by position or, for houses,
 * by level. Together they show which attributes are shared by the categories, what an absent
 * attribute becomes, and that a lookup without a match returns null. The expected numbers are
 * those of the sample tree, so a change to that data has to be followed here.
 */
#include "client/data/items/ItemCardList.h"
#include "client/data/items/ItemCharList.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/data/items/ItemHouseList.h"
#include "client/data/items/ItemMaterialList.h"
#include "client/data/items/ItemPetCharList.h"
#include "client/data/items/ItemPetItemList.h"
#include "client/data/items/ItemQuickList.h"
#include "client/data/items/ItemRecipeInfoList.h"
#include "client/data/items/ItemSpecialList.h"
#include "client/data/items/ItemToolsList.h"

#include "tests/data/items/ItemDataFixture.h"

using ItemTablesTest = ItemDataTest;

// A repeated index does not fail the load. Both records are kept, the four of the sample plus one
// at the end, but FindItem reaches only the first; the second can be had by position alone.
TEST_F(ItemTablesTest, FindItemReturnsTheFirstOfTwoEqualIndices)
{
    ASSERT_TRUE(LoadTree("DuplicateIndex"));
    ItemSpecialList* specials = ItemSpecialList::GetInstance();
    EXPECT_EQ(5, specials->GetCount());
    const ItemSpecial* found = specials->FindItem(3001);
    ASSERT_NE(nullptr, found);
    // Compares addresses, since both records have the index 3001 and that number could not tell
    // them apart.
    EXPECT_EQ(specials->GetAt(0), found);
    EXPECT_EQ(L"Name Change Ticket", found->m_name);
    EXPECT_EQ(L"Second Ticket", specials->GetAt(4)->m_name);
    EXPECT_EQ(nullptr, specials->FindItem(3999));
}

TEST_F(ItemTablesTest, ReadsTheCommonAttributes)
{
    ASSERT_TRUE(LoadTree());
    const ItemSpecial* ticket = ItemSpecialList::GetInstance()->FindItem(3001);
    ASSERT_NE(nullptr, ticket);
    EXPECT_EQ(ItemCategorySpecial, ticket->m_category);
    EXPECT_EQ(L"Name Change Ticket", ticket->m_name);
    EXPECT_EQ(L"Changes your character's name once.", ticket->m_desc);
    EXPECT_EQ("Icon_Etc_00", ticket->m_icon);
    EXPECT_EQ(2, ticket->m_grade);
    EXPECT_EQ(ItemUseCount, ticket->m_useType);
    EXPECT_EQ(1, ticket->m_maxUse);
    // No Desc_en: an empty description; no ItemGrade: grade 0.
    const ItemSpecial* booster = ItemSpecialList::GetInstance()->FindItem(3002);
    ASSERT_NE(nullptr, booster);
    EXPECT_EQ(L"", booster->m_desc);
    EXPECT_EQ(0, booster->m_grade);
    EXPECT_EQ(ItemUseTime, booster->m_useType);
    // 365 is the largest value allowed for a "Time" item, so this also covers the upper bound.
    EXPECT_EQ(365, booster->m_maxUse);
    // Characters and pets carry no use rules.
    const ItemChar* tavi = ItemCharList::GetInstance()->GetAt(0);
    ASSERT_NE(nullptr, tavi);
    // 0 is a valid index for a character, so it can't serve as a mark for "no item".
    EXPECT_EQ(0, tavi->m_index);
    // The use type is ItemUseNone here, not the -1 that a part without statistics keeps.
    EXPECT_EQ(ItemUseNone, tavi->m_useType);
    EXPECT_EQ(ItemUseNone, ItemPetCharList::GetInstance()->FindItem(7002)->m_useType);
    EXPECT_EQ(1, ItemPetCharList::GetInstance()->FindItem(7002)->m_model);
}

TEST_F(ItemTablesTest, ReadsEachCategorysOwnFields)
{
    ASSERT_TRUE(LoadTree());
    const ItemCard* frame = ItemCardList::GetInstance()->FindItem(5003);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(1, frame->m_type);
    EXPECT_EQ(2, frame->m_imageIdx);
    EXPECT_EQ(2, ItemToolsList::GetInstance()->FindItem(6003)->m_kind);
    EXPECT_EQ(3, ItemMaterialList::GetInstance()->FindItem(9003)->m_kind);

    const ItemHouseDeco* shelf = ItemHouseDecoList::GetInstance()->FindItem(8002);
    ASSERT_NE(nullptr, shelf);
    EXPECT_EQ(0, shelf->m_kind);
    EXPECT_EQ("Res/House/Furniture/Shelf01.dat", shelf->m_path);
    EXPECT_EQ(20, shelf->m_housingPoint);
    EXPECT_EQ(2, shelf->m_addBattleExp);
    EXPECT_EQ(5, ItemHouseDecoList::GetInstance()->FindItem(8003)->m_decoType);

    const ItemRecipeInfo* snack = ItemRecipeInfoList::GetInstance()->FindItem(11002);
    ASSERT_NE(nullptr, snack);
    EXPECT_EQ(1, snack->m_kind);
    EXPECT_EQ("Icon_Etc_24", snack->m_icon2);
    EXPECT_EQ(2, snack->m_houseLevel);
    // Materials and counts run in parallel: position 2 asks for one piece of item 9003.
    EXPECT_EQ(9003, snack->m_materials[2]);
    EXPECT_EQ(1, snack->m_counts[2]);
    // An unused material position reads as 0, which ends up as the sign that nothing is needed
    // there.
    EXPECT_EQ(0, snack->m_materials[5]);
    // A mutation pairs a resulting item with its probability in one record, unlike the materials
    // with their two arrays.
    EXPECT_EQ(10003, snack->m_mutations[1].m_item);
    EXPECT_EQ(5, snack->m_mutations[1].m_probability);

    const ItemPetItem* potion = ItemPetItemList::GetInstance()->FindItem(10003);
    ASSERT_NE(nullptr, potion);
    EXPECT_EQ(4, potion->m_type);
    EXPECT_EQ(50, potion->m_lifeUp);
    EXPECT_EQ(20, potion->m_energy);
    EXPECT_EQ(2, ItemPetItemList::GetInstance()->FindItem(10001)->m_str);
}

TEST_F(ItemTablesTest, FindsHousesByLevel)
{
    ASSERT_TRUE(LoadTree());
    // The level is an attribute of its own and not the table index: level 2 leads to the house
    // with index 12002.
    const ItemHouse* cottage = ItemHouseList::GetInstance()->FindByHouseLevel(2);
    ASSERT_NE(nullptr, cottage);
    EXPECT_EQ(12002, cottage->m_index);
    EXPECT_EQ(100, cottage->m_housingPoint);
    EXPECT_EQ(5, cottage->m_maxAddPersent);
    EXPECT_EQ("Res/House/Level01.prj", cottage->m_path);
    // A level no house has gives null, so callers must test the result.
    EXPECT_EQ(nullptr, ItemHouseList::GetInstance()->FindByHouseLevel(4));
}

TEST_F(ItemTablesTest, LoadsALowerCaseUseType)
{
    ASSERT_TRUE(LoadTree("LowerCaseUseType"));
    // The lower-case spelling ends in the same ItemUseTime value, so code after the load never has
    // to deal with case.
    EXPECT_EQ(ItemUseTime, ItemQuickList::GetInstance()->FindItem(4003)->m_useType);
}
