#pragma once

#include "engine/include/KepClock.h"

// A clock that moves only when told: a 1 MHz performance counter (or none) and the multimedia
// time, kept in step. Install it with KepClock::SetCurrent or hand it to a CTimer.
class ManualClock : public KepClock
{
public:
    explicit ManualClock(bool hasCounter = true, unsigned startMs = 100000)
        : m_hasCounter(hasCounter), m_microseconds(startMs * 1000ull)
    {
    }

    void AdvanceMs(double milliseconds)
    {
        m_microseconds += static_cast<unsigned long long>(milliseconds * 1000.0 + 0.5);
    }

    bool QueryFrequency(long long* ticksPerSecond) override
    {
        if (!m_hasCounter)
            return false;
        *ticksPerSecond = 1000000;
        return true;
    }
    long long QueryCounter() override { return static_cast<long long>(m_microseconds); }
    unsigned GetMilliseconds() override { return static_cast<unsigned>(m_microseconds / 1000); }
    unsigned BeginTimerPeriod() override
    {
        ++m_periodsBegun;
        return 1;
    }
    void EndTimerPeriod(unsigned) override { ++m_periodsEnded; }

    int PeriodsBegun() const { return m_periodsBegun; }
    int PeriodsEnded() const { return m_periodsEnded; }

private:
    bool m_hasCounter;
    unsigned long long m_microseconds;
    int m_periodsBegun = 0;
    int m_periodsEnded = 0;
};

// Installs a clock as the current one for its lifetime.
class ScopedClock
{
public:
    explicit ScopedClock(KepClock* clock) { KepClock::SetCurrent(clock); }
    ~ScopedClock() { KepClock::SetCurrent(nullptr); }
};
