/*
 * Sends the shared AIManager reports of many types, with and without data, and checks that it
 * stays disabled, stays the same object and records no new not-built-yet use.
 */
#include "client/Tennis/players/AIManager.h"

#include "client/config/NotBuiltYetTrace.h"

#include <gtest/gtest.h>

#include <string>

// The sink stays disabled whatever reaches it, and a report reaches no placeholder.
TEST(AIReportSink, EveryReportOfAnyTypeAndDataLeavesTheSinkDisabled)
{
    AIManager* sink = AIManager::GetInstance();
    // Counted before the loop, since other tests in the process may have added uses.
    const int usesBefore = static_cast<int>(NotBuiltYetUses().size());
    const float position[3] = {1.0f, 2.0f, 3.0f};
    for (int type : {-1, 0, 1, 2, 4, 9, 27, 30, 37, 38, 1000})
    {
        sink->SendReport(type, position);
        sink->SendReport(type, nullptr);
        sink->SendPlayerReport(type % 13, type, position);
        sink->SendPlayerReport(-1, type, nullptr);
    }
    EXPECT_FALSE(sink->IsEnabled());
    EXPECT_EQ(sink, AIManager::GetInstance());
    EXPECT_EQ(usesBefore, static_cast<int>(NotBuiltYetUses().size()));
}
