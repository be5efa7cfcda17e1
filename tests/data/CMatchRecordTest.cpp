/*
 * Checks the match counters: reading them from a packet of eight ints or, in the long form,
 * eleven, the disconnect rate in percent, and the counting of results and streaks.
 */
#include "client/data/CMatchRecord.h"
#include "tests/support/net/ShellPackets.h"

#include <gtest/gtest.h>

namespace
{

// The int at index i is i * 10 - 5, so a value tells its position: 65 is the eighth and 95 the
// eleventh.
CSendPacket Record(int count)
{
    CSendPacket sent(1);
    for (int i = 0; i < count; ++i)
        sent.AddInt(i * 10 - 5);
    return sent;
}

}

TEST(MatchRecord, ReadsEightCountersAndThreeMoreInTheLongForm)
{
    CMatchRecord record = {};
    ASSERT_TRUE(record.ReadFromPacket(Received(Record(8)).get(), false));
    EXPECT_EQ(-5, record.m_basicWins);
    EXPECT_EQ(65, record.m_gamesPlayed);
    EXPECT_EQ(0, record.m_longFormValues[0]);
    ASSERT_TRUE(record.ReadFromPacket(Received(Record(11)).get(), true));
    EXPECT_EQ(95, record.m_longFormValues[2]);
}

TEST(MatchRecord, ShortPacketsLeaveTheRecordUnchanged)
{
    struct Case
    {
        int ints;
        bool longForm;
    };
    // The first two packets are one int short of their form. They do hold a first counter, but the
    // 42 stays, so nothing is stored before the whole read succeeds.
    for (const Case& c : { Case{ 7, false }, Case{ 10, true }, Case{ 0, false } })
    {
        CMatchRecord record = {};
        record.m_basicWins = 42;
        EXPECT_FALSE(record.ReadFromPacket(Received(Record(c.ints)).get(), c.longForm)) << c.ints;
        EXPECT_EQ(42, record.m_basicWins);
        EXPECT_EQ(0, record.m_gamesPlayed);
    }
}

TEST(MatchRecord, DisconnectRateGuardsAgainstNoGames)
{
    CMatchRecord record = {};
    EXPECT_EQ(0, record.GetDisconnectRate());
    record.m_disconnects = 1;
    record.m_gamesPlayed = 3;
    // 100 / 3, rounded down.
    EXPECT_EQ(33, record.GetDisconnectRate());
    // 2000000000 * 100 does not fit 32 bits, so the product has to be formed in a wider type to
    // give 100.
    record.m_disconnects = 2000000000;
    record.m_gamesPlayed = 2000000000;
    EXPECT_EQ(100, record.GetDisconnectRate());
    // A negative number of games is treated like none.
    record.m_gamesPlayed = -4;
    EXPECT_EQ(0, record.GetDisconnectRate());
}

TEST(MatchRecord, AddsResultsAndStreaks)
{
    CMatchRecord record = {};
    record.AddResult(CMatchRecord::KindBasic, true);
    record.AddResult(CMatchRecord::KindBattle, true);
    // Battle and battle-guardian wins share one counter, hence 2 below; the streak runs across all
    // kinds.
    record.AddResult(CMatchRecord::KindBattleGuardian, true);
    EXPECT_EQ(1, record.m_basicWins);
    EXPECT_EQ(2, record.m_battleWins);
    EXPECT_EQ(3, record.m_currentStreak);
    EXPECT_EQ(3, record.m_bestStreak);
    record.AddResult(CMatchRecord::KindBattle, false);
    record.AddResult(CMatchRecord::KindBasic, false);
    EXPECT_EQ(1, record.m_battleLosses);
    EXPECT_EQ(1, record.m_basicLosses);
    EXPECT_EQ(0, record.m_currentStreak);
    EXPECT_EQ(3, record.m_bestStreak);
    // A kind without counters leaves wins and losses alone but still moves the streak.
    record.AddResult(7, true);
    EXPECT_EQ(1, record.m_basicWins);
    EXPECT_EQ(2, record.m_battleWins);
    EXPECT_EQ(1, record.m_currentStreak);
    record.AddResult(7, false);
    EXPECT_EQ(0, record.m_currentStreak);
    EXPECT_EQ(1, record.m_basicLosses);
    EXPECT_EQ(1, record.m_battleLosses);
}
