/*
 * Checks costume parts, whose records are put together from two sources: the part's look, and a
 * statistics block that is matched to it afterwards. The tests cover the slot group derived from
 * the part type, the place of each statistic in the block, the block's size, and the defaults a
 * part keeps when it has no statistics.
 */
#include "client/data/items/ItemPartsList.h"

#include "tests/data/items/ItemDataFixture.h"

#include <cstddef>

using ItemPartsTest = ItemDataTest;

TEST_F(ItemPartsTest, StoresEachPartsSlotGroup)
{
    ASSERT_TRUE(LoadTree());
    struct Case
    {
        int index;
        int part;
        int slotGroup;
    };
    // Several part types share a group: hair, cap and dye are all 1, while face, hand, glasses and
    // bag are all 5.
    const Case cases[] = {
        { 1101, PartHair, 1 },    { 1102, PartCap, 1 },   { 1103, PartBody, 2 },   { 1202, PartPants, 3 },
        { 1203, PartFoot, 4 },    { 1402, PartSocks, 4 }, { 1302, PartFace, 5 },   { 1502, PartHand, 5 },
        { 1501, PartGlasses, 5 }, { 1204, PartBag, 5 },   { 1301, PartRacket, 6 }, { 1401, PartDye, 1 },
    };
    for (const Case& c : cases)
    {
        const ItemParts* parts = ItemPartsList::GetInstance()->FindItem(c.index);
        ASSERT_NE(nullptr, parts) << c.index;
        EXPECT_EQ(c.part, parts->m_part) << c.index;
        EXPECT_EQ(c.slotGroup, parts->m_kind) << c.index;
        // The stored group must agree with the function, so code may use either one.
        EXPECT_EQ(c.slotGroup, GetPartsSlotGroup(c.part)) << c.index;
    }
    // PartCount is one past the last part type and belongs to no group.
    EXPECT_EQ(-1, GetPartsSlotGroup(PartCount));
}

TEST_F(ItemPartsTest, ReadsLookAndStatisticsIntoTheMatchsStatBlock)
{
    ASSERT_TRUE(LoadTree());
    const ItemParts* racket = ItemPartsList::GetInstance()->FindItem(1301);
    ASSERT_NE(nullptr, racket);
    EXPECT_EQ(2, racket->m_charType);
    EXPECT_EQ(ItemUseDurable, racket->m_useType);
    EXPECT_EQ(999, racket->m_maxUse);
    EXPECT_EQ(10, racket->m_level);
    // STR .. DFSS as written: 3,0,0,0 then AddHP 0, Smash 5, Serve 2, Lob 0, Charge 3, BallSpin 1,
    // Move 0, Socket 2, Gauge 35, GaugeBattle 32, ATSS 1, DFSS 0.
    const CPartsStatSum& stat = racket->m_stat;
    EXPECT_EQ(3, stat.m_stats[CPartsStatSum::StatSTR]);
    EXPECT_EQ(5, stat.m_smashSpeed);
    EXPECT_EQ(2, stat.m_serveSpeed);
    EXPECT_EQ(3, stat.m_chargeshotSpeed);
    EXPECT_EQ(1, stat.m_ballSpin);
    EXPECT_EQ(0, stat.m_moveSpeed);
    EXPECT_EQ(2, stat.m_socket);
    EXPECT_EQ(35, stat.m_gauge);
    EXPECT_EQ(32, stat.m_afterGauge);
    // The last two statistics, ATSS and DFSS, have no named member and go to m_further in that
    // order.
    EXPECT_EQ(1, stat.m_further[0]);
    EXPECT_EQ(0, stat.m_further[1]);

    const ItemParts* suit = ItemPartsList::GetInstance()->FindItem(1103);
    ASSERT_NE(nullptr, suit);
    EXPECT_EQ(1, suit->m_style);
    EXPECT_EQ(1, suit->m_leg);
    EXPECT_EQ(1, suit->m_resist);
    EXPECT_EQ(ItemUseNone, suit->m_useType);
    EXPECT_EQ(0, suit->m_maxUse);
    EXPECT_EQ(2, ItemPartsList::GetInstance()->FindItem(1403)->m_style);
    EXPECT_EQ(0, ItemPartsList::GetInstance()->FindItem(1101)->m_resist);
}

// The match reads a part's statistics as one 52-byte block.
TEST(ItemParts, KeepsItsStatisticsAsTheStatSumBlock)
{
    static_assert(sizeof(ItemParts::m_stat) == 52, "stat block");
    ItemParts parts;
    // These constructor defaults matter: they are what a part shows when no statistics arrive,
    // with a gauge of 30 instead of 0.
    EXPECT_EQ(30, parts.m_stat.m_gauge);
    EXPECT_EQ(-1, parts.m_useType);
    EXPECT_EQ(ItemCategoryParts, parts.m_category);
}

// Fewer statistics than parts is no error. The wristband is left without any and keeps its
// defaults, -1 for both use fields, while 1501 before it still gets its own.
TEST_F(ItemPartsTest, LeavesPartsWithoutStatisticsUnused)
{
    ASSERT_TRUE(LoadTree("FewerStats"));
    const ItemParts* wristband = ItemPartsList::GetInstance()->FindItem(1502);
    ASSERT_NE(nullptr, wristband);
    EXPECT_EQ(-1, wristband->m_useType);
    EXPECT_EQ(-1, wristband->m_maxUse);
    EXPECT_EQ(30, wristband->m_stat.m_gauge);
    EXPECT_EQ(ItemUseTime, ItemPartsList::GetInstance()->FindItem(1501)->m_useType);
}
