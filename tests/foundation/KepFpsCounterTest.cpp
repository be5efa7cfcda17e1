/*
 * Steps a clock by 25 ms a frame: after 775 ms the rate is still 0, and after 1500 ms it is 1000 /
 * 25 = 40.
 */
#include "engine/foundation/KepFpsCounter.h"
#include "tests/support/engine/ManualClock.h"

#include <gtest/gtest.h>

TEST(KepFpsCounter, RefreshesOnceASecondPasses)
{
    ManualClock clock;
    ScopedClock scoped(&clock);
    KepFpsCounter counter;
    for (int frame = 0; frame < 60; ++frame)
    {
        clock.AdvanceMs(25);
        counter.Update();
        if (frame == 30)
        {
            EXPECT_FLOAT_EQ(0.0f, counter.GetFps());
        }
    }
    EXPECT_NEAR(40.0f, counter.GetFps(), 0.5f);
    EXPECT_STREQ("FPS : 40.00\n", counter.GetText());
}
