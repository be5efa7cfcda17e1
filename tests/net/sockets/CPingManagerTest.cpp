/*
 * Feeds CPingManager pings and replies at chosen ticks: AddPing hands out an id, ReceiveReply
 * turns that id and the reply's tick into a round trip, and GetAverage gives the mean.
 */
#include "client/net/sockets/CPingManager.h"

#include <gtest/gtest.h>

namespace
{
TEST(PingManager, AveragesTheLastFiveAnsweredPingsButNeverTheFirst)
{
    CPingManager pings;
    const uint32_t roundTrips[] = { 900, 10, 20, 30, 40, 50, 60 };
    uint32_t tick = 1000;
    for (uint32_t roundTrip : roundTrips)
    {
        const int32_t id = pings.AddPing(tick);
        pings.ReceiveReply(id, tick + roundTrip);
        tick += 5001;
        if (id == 0)
        {
            EXPECT_EQ(0u, pings.GetAverage()) << "the first ping never counts";
        }
    }
    // 900 is left out as the first and 10 has dropped out of the last five, so the mean is 200 / 5
    // = 40.
    EXPECT_EQ((20u + 30 + 40 + 50 + 60) / 5, pings.GetAverage());
    EXPECT_EQ(CPingManager::kAveragedPings, pings.GetCount());
}

TEST(PingManager, KeepsTheAverageWhileNoPingCountsAndClearsItOnReset)
{
    CPingManager pings;
    pings.ReceiveReply(pings.AddPing(0), 500);
    pings.ReceiveReply(pings.AddPing(100), 130);
    EXPECT_EQ(30u, pings.GetAverage());
    pings.ReceiveReply(77, 999);
    EXPECT_EQ(30u, pings.GetAverage());
    pings.Reset();
    EXPECT_EQ(0u, pings.GetAverage());
    EXPECT_EQ(0, pings.GetCount());
}
}
