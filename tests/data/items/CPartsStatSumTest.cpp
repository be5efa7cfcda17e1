/*
 * Checks how the stat block of worn parts is reset and added up, and which base stats a character
 * type starts from. Reset has to come before the first Add, since it supplies the zeros and the
 * starting gauge step of 30.
 */
#include "client/data/items/CPartsStatSum.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PartsStatSum, ResetClearsAndSetsTheGaugeStep)
{
    CPartsStatSum sum;
    // Fills the block with a nonzero pattern, so a field that Reset forgets cannot pass as zero by
    // chance.
    std::memset(&sum, 0x5A, sizeof(sum));
    sum.Reset();
    EXPECT_EQ(0, sum.m_stats[0]);
    EXPECT_EQ(0, sum.m_ballSpin);
    EXPECT_EQ(30, sum.m_gauge);
    // The gauge step is the tenth 32-bit word of the block.
    int32_t words[13];
    std::memcpy(words, &sum, sizeof(words));
    EXPECT_EQ(30, words[9]);
}

TEST(PartsStatSum, ClampsPercentages)
{
    struct Case
    {
        int stat;
        int delta;
        int expected;
    };
    // The extreme deltas are paired with stats for which the int sum does not overflow: 0 +
    // 2147483647 and 100 - 2147483648 both fit.
    const Case cases[] = {
        { 95, 10, 100 }, { 5, -10, 0 }, { 50, 25, 75 }, { 0, 2147483647, 100 }, { 100, -2147483647 - 1, 0 }
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, AddPercentClamped(static_cast<uint8_t>(c.stat), c.delta)) << c.stat << "+" << c.delta;
}

TEST(PartsStatSum, AddsSumsAndMaxima)
{
    CPartsStatSum sum;
    sum.Reset();
    sum.m_stats[0] = 95;
    sum.m_socket = 2;
    sum.m_afterGauge = 7;
    CPartsStatSum part;
    part.Reset();
    part.m_stats[0] = 10;
    part.m_stats[3] = 4;
    part.m_addHP = 20;
    part.m_ballSpin = -3;
    part.m_socket = 1;
    part.m_gauge = 45;
    part.m_afterGauge = 99;
    part.m_further[1] = 8;
    // Stats are added and clamped (95 + 10 gives 100), while the socket keeps the larger of 2 and
    // 1. The after-gauge of the sum stays 7; the part's 99 is ignored.
    EXPECT_EQ(&sum, &sum.Add(part));
    EXPECT_EQ(100, sum.m_stats[0]);
    EXPECT_EQ(4, sum.m_stats[3]);
    EXPECT_EQ(20, sum.m_addHP);
    EXPECT_EQ(-3, sum.m_ballSpin);
    EXPECT_EQ(2, sum.m_socket);
    EXPECT_EQ(45, sum.m_gauge);
    EXPECT_EQ(7, sum.m_afterGauge);
    EXPECT_EQ(8, sum.m_further[1]);
    // A part without a gauge step never changes the sum's, not even a lower one.
    part.m_gauge = 0;
    // A negative start tells skipping from a plain maximum, which would raise -5 to 0.
    sum.m_gauge = -5;
    sum.Add(part);
    EXPECT_EQ(-5, sum.m_gauge);
}

TEST(PartsStatSum, GivesTheBaseStatsOfEachCharacterType)
{
    // Row 0 is for type -1, hence the type + 1 below. Types outside 0 to 4 give zeros.
    const uint8_t expected[7][4] = { { 0, 0, 0, 0 },    { 15, 15, 15, 15 }, { 15, 15, 15, 15 }, { 10, 25, 10, 15 },
                                     { 25, 15, 5, 15 }, { 10, 10, 25, 15 }, { 0, 0, 0, 0 } };
    for (int type = -1; type <= 5; ++type)
    {
        // The nines show that zeros are really written for an unknown type.
        uint8_t out[4] = { 9, 9, 9, 9 };
        EXPECT_EQ(out, GetCharacterBaseStats(out, type));
        EXPECT_EQ(0, std::memcmp(expected[type + 1], out, 4)) << type;
    }
}
