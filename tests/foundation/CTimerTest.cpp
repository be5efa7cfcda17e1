/*
 * Moves a clock by hand and checks that GetElapsed returns the milliseconds since the last
 * GetElapsed or Reset.
 */
#include "engine/foundation/CTimer.h"
#include "tests/support/engine/ManualClock.h"

#include <gtest/gtest.h>

TEST(CTimer, MeasuresWithThePerformanceCounter)
{
    ManualClock clock(true);
    CTimer timer(&clock);
    clock.AdvanceMs(16.5);
    EXPECT_NEAR(16.5f, timer.GetElapsed(), 0.01f);
    clock.AdvanceMs(4);
    EXPECT_NEAR(4.0f, timer.GetElapsed(), 0.01f);
    clock.AdvanceMs(100);
    // Drops the 100 ms just added, so only the 1 ms after it is measured.
    timer.Reset();
    clock.AdvanceMs(1);
    EXPECT_NEAR(1.0f, timer.GetElapsed(), 0.01f);
    EXPECT_EQ(0, clock.PeriodsBegun());
}

TEST(CTimer, FallsBackToTheMultimediaTimerAndEndsItsPeriod)
{
    ManualClock clock(false);
    {
        CTimer timer(&clock);
        EXPECT_EQ(1, clock.PeriodsBegun());
        clock.AdvanceMs(33);
        EXPECT_FLOAT_EQ(33.0f, timer.GetElapsed());
        EXPECT_FLOAT_EQ(0.0f, timer.GetElapsed());
    }
    // The inner scope has destroyed the timer, which must end its period.
    EXPECT_EQ(1, clock.PeriodsEnded());
}
