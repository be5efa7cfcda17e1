/*
 * Feeds the shared report sink plain and player reports of many types, with and without data, and
 * checks its counts and last player.
 */
#include "client/Tennis/tables/AIManager.h"

#include "tests/support/handdown/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <string>

// The sink stays disabled whatever reaches it; it counts the reports of types 0 to 37 and ignores
// the others.
TEST(AIReportSink, EveryReportOfAnyTypeAndDataLeavesTheSinkDisabled)
{
    AIManager* sink = AIManager::GetInstance();
    ScopedReset counts{ [sink] { sink->ResetCounts(); } };
    const float position[3] = { 1.0f, 2.0f, 3.0f };
    for (int type : { -1, 0, 1, 2, 4, 9, 27, 30, 37, 38, 1000 })
    {
        sink->SendReport(type, position);
        sink->SendReport(type, nullptr);
        sink->SendPlayerReport(type % 13, type, position);
        sink->SendPlayerReport(-1, type, nullptr);
    }
    EXPECT_FALSE(sink->IsEnabled());
    EXPECT_EQ(sink, AIManager::GetInstance());
    struct Case
    {
        int type;
        int count;
    };
    // Each listed type is sent four times, twice plain and twice for a player, hence 4 for 0 and
    // 37; type 3 is in range but was not sent.
    for (const Case& c : { Case{ 0, 4 }, Case{ 37, 4 }, Case{ 3, 0 }, Case{ -1, 0 }, Case{ 38, 0 }, Case{ 1000, 0 } })
        EXPECT_EQ(c.count, sink->GetReportCount(c.type)) << c.type;
    // Each pass ends with a report for player -1, replacing the one for type % 13.
    EXPECT_EQ(-1, sink->GetLastReportedPlayer()) << "the last counted player report came from no player";
    sink->SendPlayerReport(7, 13, position);
    EXPECT_EQ(7, sink->GetLastReportedPlayer());
}
