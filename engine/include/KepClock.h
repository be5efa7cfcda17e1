#pragma once

// Where the timer, the frames-per-second counter and the profiler get the time. The system clock
// reads the performance counter and the multimedia timer; tests install a clock they move by hand.
class KepClock
{
public:
    virtual ~KepClock() {}

    // False when the machine has no performance counter.
    virtual bool QueryFrequency(long long* ticksPerSecond) = 0;
    virtual long long QueryCounter() = 0;
    // The multimedia timer, in milliseconds.
    virtual unsigned GetMilliseconds() = 0;
    // Raise the multimedia timer's resolution to its finest; answers the period to end later.
    virtual unsigned BeginTimerPeriod() = 0;
    virtual void EndTimerPeriod(unsigned period) = 0;

    // The clock used by KepGetTimeSeconds; null restores the system clock.
    static void SetCurrent(KepClock* clock);
    static KepClock* GetCurrent();
};

// The current clock's multimedia time in seconds.
float KepGetTimeSeconds();
