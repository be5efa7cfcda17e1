/*
 * Checks the two GUI time sources, KepGuiClock and KepGuiTimer, first with an injected function
 * and then on the system tick count. The injected function reads one shared variable, so a test
 * moves time by assigning to it. A source is static to its class and would outlive a test, which
 * is why the fixture resets both afterwards.
 */
#include "client/gui/widgets/base/KepGuiClock.h"
#include "client/gui/widgets/base/KepGuiTimer.h"

#include "engine/include/KepPlatform.h"

#include <gtest/gtest.h>

namespace
{

double g_injected = 0.0;

double Injected()
{
    return g_injected;
}

// Puts both GUI clocks back on their system sources on every path out of a test.
class GuiClocks : public testing::Test
{
protected:
    void TearDown() override
    {
        KepGuiClock::SetSource(nullptr);
        KepGuiTimer::SetSource(nullptr);
    }
};

}

TEST_F(GuiClocks, AnInjectedSourceIsReadUntilItIsTakenAway)
{
    struct Case
    {
        const char* name;
        void (*set)(double (*)());
        double (*get)();
    };
    const Case cases[] = {
        { "clock", KepGuiClock::SetSource, KepGuiClock::GetSeconds },
        { "timer", KepGuiTimer::SetSource, KepGuiTimer::GetSeconds },
    };
    for (const Case& test : cases)
    {
        test.set(Injected);
        g_injected = 1234.5;
        EXPECT_DOUBLE_EQ(1234.5, test.get()) << test.name;
        g_injected = 1235.0;
        EXPECT_DOUBLE_EQ(1235.0, test.get()) << test.name;
        test.set(nullptr);
        // g_injected still holds 1235.0 here, so a source left in place would return exactly the
        // refused value.
        EXPECT_NE(1235.0, test.get()) << test.name << " back on its system source";
    }
}

TEST_F(GuiClocks, TheClockIsTheTickCountInSeconds)
{
    const double before = static_cast<unsigned>(GetTickCount()) * 0.001;
    const double seconds = KepGuiClock::GetSeconds();
    const double after = static_cast<unsigned>(GetTickCount()) * 0.001;
    // Ticks read on both sides bracket the reading. Equality passes, because the count may not
    // advance between the calls.
    EXPECT_LE(before, seconds);
    EXPECT_GE(after, seconds);
}

TEST_F(GuiClocks, TheTimerFollowsTheTickCountWithoutGoingBack)
{
    const double timerStart = KepGuiTimer::GetSeconds();
    // Unsigned subtraction keeps the elapsed ticks right even if the count wraps to zero during
    // the loop.
    const DWORD tickStart = GetTickCount();
    double previous = timerStart;
    // Bounded by 50 ms of the tick count.
    while (GetTickCount() - tickStart < 50)
    {
        const double now = KepGuiTimer::GetSeconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
    const double ticked = (GetTickCount() - tickStart) * 0.001;
    EXPECT_NEAR(ticked, previous - timerStart, 0.05);
}
