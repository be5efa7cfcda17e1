/*
 * Supplies the engine's time through one replaceable KepClock pointer, which starts at the Windows
 * clock. The pointer is not owned, so a replacement must outlive its use.
 */
#include "engine/include/KepClock.h"

#include "engine/include/KepPlatform.h"

#include <mmsystem.h>

namespace
{

class SystemClock : public KepClock
{
public:
    bool QueryFrequency(long long* ticksPerSecond) override
    {
        LARGE_INTEGER frequency;
        if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart == 0)
            return false;
        *ticksPerSecond = frequency.QuadPart;
        return true;
    }

    long long QueryCounter() override
    {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        return counter.QuadPart;
    }

    unsigned GetMilliseconds() override { return timeGetTime(); }

    unsigned BeginTimerPeriod() override
    {
        TIMECAPS caps;
        if (timeGetDevCaps(&caps, sizeof(caps)) != TIMERR_NOERROR)
            return 0;
        timeBeginPeriod(caps.wPeriodMin);
        // The caller hands this value back to EndTimerPeriod, because timeEndPeriod must match its
        // timeBeginPeriod; 0 means nothing was requested.
        return caps.wPeriodMin;
    }

    void EndTimerPeriod(unsigned period) override
    {
        if (period != 0)
            timeEndPeriod(period);
    }
};

SystemClock g_systemClock;
KepClock* g_currentClock = &g_systemClock;

}

// A CTimer keeps the clock it was built with, so a change here does not reach timers already made.
void KepClock::SetCurrent(KepClock* clock)
{
    g_currentClock = clock ? clock : &g_systemClock;
}

KepClock* KepClock::GetCurrent()
{
    return g_currentClock;
}

float KepGetTimeSeconds()
{
    return static_cast<float>(g_currentClock->GetMilliseconds()) / 1000.0f;
}
