/*
 * Checks the shop's product list, which is loaded after the item tables because its products refer
 * to them. Load reads and validates the products, sorts them and files their indices by category,
 * group and character; the tests look at the sorted order, the filed lists, character prices and
 * option selection. ProductInfo is a singleton, so the fixture empties it before and after each
 * test. Configuration switches and the current directory both affect the result and must be set
 * before Load is called.
 */
#include "tests/data/items/ItemDataFixture.h"

#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemPartsList.h"
#include "client/data/items/ProductInfo.h"
#include "tests/support/engine/EngineMessageBoxes.h"

#include <string>
#include <vector>

namespace
{
class ProductInfoTest : public ItemDataTest
{
protected:
    void SetUp() override
    {
        ItemDataTest::SetUp();
        // The base fixture resets the item tables and configuration but not the shop, so it is
        // emptied here.
        ProductInfo::GetInstance()->Clear();
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the shop goes first, then the item tables and the
        // configuration.
        ProductInfo::GetInstance()->Clear();
        ItemDataTest::TearDown();
    }

    static ProductInfo* Shop() { return ProductInfo::GetInstance(); }

    // The loaded products' indices in sorted order.
    static std::vector<int32_t> SortedIndices()
    {
        // Reads by position, the only access that shows the sorting; FindProduct goes by index.
        std::vector<int32_t> indices;
        for (int position = 0; position < Shop()->GetProductCount(); ++position)
            indices.push_back(Shop()->GetProductAt(position)->m_index);
        return indices;
    }

    EngineMessageBoxRecorder m_boxes;
};
}

// One changed sample each: whether the shop loads, and the report a missing attribute gives.
TEST_F(ProductInfoTest, RefusesEachBrokenRule)
{
    struct Case
    {
        const char* fixture;
        std::vector<std::wstring> boxes;
    };
    // Four of the five broken rules fail without a box. Only a missing attribute is reported to
    // the user, here Item1 on a product that has Item0.
    const Case cases[] = {
        { "ShopGoldBackOnGold", {} },
        { "ShopNoneWithPrice1", {} },
        { "ShopItem0WithoutItem1", { L"ProductInfo (21) : Failed to find attribute. \"Item1\".\n" } },
        { "ShopChar5", {} },
        { "ShopPartOfOtherChar", {} },
    };
    for (const Case& c : cases)
    {
        ClearItemLists();
        // The recorder keeps the boxes of earlier rows, so comparing starts at this count.
        const size_t before = m_boxes.Boxes().size();
        // The item tables must load in each of these trees, so that the failure below can come
        // from the shop file alone.
        ASSERT_TRUE(LoadTree(c.fixture)) << c.fixture;
        EXPECT_FALSE(Shop()->Load()) << c.fixture;
        std::vector<std::wstring> boxes;
        for (size_t i = before; i < m_boxes.Boxes().size(); ++i)
            boxes.push_back(m_boxes.Boxes()[i].text);
        EXPECT_EQ(c.boxes, boxes) << c.fixture;
        ClearItemLists();
    }
}

TEST_F(ProductInfoTest, LoadsTheSampleShopSortedAndFiled)
{
    ASSERT_TRUE(LoadTree());
    ASSERT_TRUE(Shop()->Load());
    EXPECT_TRUE(m_boxes.Boxes().empty());
    // Cash first, new ones first among them; then level, then display order.
    EXPECT_EQ((std::vector<int32_t>{ 1302, 203,  102,  302,  1301, 101, 103, 202, 201, 301, 401, 501, 601, 701, 801,
                                     901,  1101, 1001, 1201, 502,  208, 702, 802, 803, 804, 206, 205, 207, 204 }),
              SortedIndices());

    EXPECT_EQ(std::vector<int32_t>{ 203 }, Shop()->GetProductList(ItemCategoryParts, PartsSlotSet, 1));
    // Filed lists keep the sorted order: 202 stands before 201 here as it does above.
    EXPECT_EQ((std::vector<int32_t>{ 202, 201 }), Shop()->GetProductList(ItemCategoryParts, PartsSlotHair, 0));
    // Product 1302 is loaded and even sorted first, but it isn't filed, so a shop page would not
    // list it.
    EXPECT_TRUE(Shop()->GetProductList(ItemCategoryParts, PartsSlotAux, 4).empty()) << "disabled new product";
    EXPECT_EQ((std::vector<int32_t>{ 302, 301 }), Shop()->GetProductList(ItemCategorySpecial, 0, 0));
    EXPECT_EQ(std::vector<int32_t>{ 901 }, Shop()->GetProductList(ItemCategoryMaterial, 1, 0));
    EXPECT_EQ(std::vector<int32_t>{ 1201 }, Shop()->GetProductList(ItemCategoryHouse, 0, 0));
    // A group, character or category with nothing filed gives an empty list, so callers need no
    // check beforehand.
    EXPECT_TRUE(Shop()->GetProductList(ItemCategoryParts, 7, 0).empty());
    EXPECT_TRUE(Shop()->GetProductList(ItemCategoryParts, 0, 5).empty());
    EXPECT_TRUE(Shop()->GetProductList(ItemCategorySkill, 0, 0).empty());

    const Product* set = Shop()->FindProduct(203);
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(L"Summer Set", set->m_name);
    EXPECT_EQ("Icon_Parts_03", set->m_icon);
    EXPECT_EQ(3, set->m_level);
    EXPECT_EQ(L"Spiky Hair", Shop()->FindProduct(201)->m_name);

    EXPECT_EQ(1, Shop()->IsCharacterForSale(0));
    EXPECT_EQ(0, Shop()->IsCharacterForSale(3));
    EXPECT_EQ(900, Shop()->GetCharacterPrice(2, Product::PriceCash));
    EXPECT_EQ(3000, Shop()->GetCharacterPrice(1, Product::PriceGold));
    EXPECT_TRUE(Shop()->HasCashCharacter());
    EXPECT_EQ((std::vector<int32_t>{ 102, 101, 103 }), Shop()->GetCharacterProducts());
    // The characters are 0 to 4, so 5 is the first type past the end; negative types must be
    // turned away as well, before they index anything.
    for (int type : { -1, -7, 5, 99 })
    {
        EXPECT_EQ(0, Shop()->IsCharacterForSale(type)) << type;
        EXPECT_EQ(0, Shop()->GetCharacterPrice(type, 0)) << type;
    }
}

TEST_F(ProductInfoTest, CountsTheOptionsAProductOffers)
{
    ASSERT_TRUE(LoadTree());
    ASSERT_TRUE(Shop()->Load());
    struct Case
    {
        int index;
        int options;
    };
    // 201: uses 7, 30, 0; 202: 7, 0, 30; 1301 random; 701 "N/A".
    for (const Case& c : { Case{ 201, 2 }, Case{ 202, 1 }, Case{ 1301, 1 }, Case{ 701, 0 }, Case{ 301, 3 } })
    {
        Product* product = Shop()->FindProduct(c.index);
        ASSERT_NE(nullptr, product) << c.index;
        EXPECT_EQ(c.options, product->GetOptionCount()) << c.index;
        EXPECT_EQ(c.options > 0, product->SelectOption(0)) << c.index;
        // Valid options run from 0 to the count less one. Product 701 has none, so even option 0
        // is refused there.
        EXPECT_FALSE(product->SelectOption(c.options)) << c.index;
    }
    Product* hair = Shop()->FindProduct(201);
    hair->SetSelected(true);
    // Option 1 is valid because 201 offers two; a value other than 0 is needed to see the reset at
    // the end.
    hair->SelectOption(1);
    Shop()->FindProduct(202)->SetSelected(true);
    // Clears the hair list of character 0 except for 201, so of the two selected products 202
    // loses its mark.
    Shop()->ClearSelectionsExcept(ItemCategoryParts, PartsSlotHair, 0, 201);
    EXPECT_TRUE(hair->m_selected);
    EXPECT_FALSE(Shop()->FindProduct(202)->m_selected);
    Shop()->ClearSelections();
    EXPECT_FALSE(hair->m_selected);
    // ClearSelections puts the chosen option back to 0 too, not just the mark.
    EXPECT_EQ(0, hair->m_selectedOption);
}

TEST_F(ProductInfoTest, FollowsTheCashAndNewItemSwitches)
{
    ASSERT_TRUE(LoadTree());
    // Both switches are set before Load, which applies them while filing. The fixture's TearDown
    // replaces the whole configuration, so they don't reach the next test.
    g_clientConfig.m_enableCashItem = 0;
    g_clientConfig.m_unlockNewShopItem = 1;
    ASSERT_TRUE(Shop()->Load());
    // With cash items off, 302 is gone from this list and the gold product 301 remains.
    EXPECT_EQ(std::vector<int32_t>{ 301 }, Shop()->GetProductList(ItemCategorySpecial, 0, 0));
    EXPECT_TRUE(Shop()->GetProductList(ItemCategoryParts, PartsSlotSet, 1).empty());
    EXPECT_EQ((std::vector<int32_t>{ 101, 103 }), Shop()->GetCharacterProducts());
    EXPECT_EQ(900, Shop()->GetCharacterPrice(2, Product::PriceCash)) << "cash characters still count as for sale";
    EXPECT_EQ(1, Shop()->IsCharacterForSale(2));
    const std::vector<int32_t>& glasses = Shop()->GetProductList(ItemCategoryParts, PartsSlotAux, 4);
    // The other switch files 1302, which the default configuration leaves out, and marks it as
    // new.
    ASSERT_EQ(std::vector<int32_t>{ 1302 }, glasses);
    EXPECT_TRUE(Shop()->FindProduct(1302)->m_shownAsNew);
}

TEST_F(ProductInfoTest, FailsWithoutItsFile)
{
    ASSERT_TRUE(LoadTree());
    // Load finds its file relative to the current directory, so moving away hides it while the
    // item tables stay loaded. This object is destroyed at the end of the body, before TearDown
    // drops the fixture's own directory, so the two changes are undone in reverse order.
    ScopedCurrentDirectory elsewhere(ItemFixturesPath() + "/Fixtures");
    EXPECT_FALSE(Shop()->Load());
    EXPECT_EQ(0, Shop()->GetProductCount());
    // A missing shop file is left to the caller to report: Load returns false without a box.
    EXPECT_TRUE(m_boxes.Boxes().empty());
}
