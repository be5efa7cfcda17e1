#pragma once

class KepClock;

// The engine's frame timer: the performance counter when the machine has one, else the
// multimedia timer at its finest period.
class CTimer
{
public:
    // Null: the current clock (KepClock::GetCurrent).
    explicit CTimer(KepClock* clock = nullptr);
    virtual ~CTimer();

    // Milliseconds since the last reading; the reading is then taken anew.
    float GetElapsed();
    void Reset();

private:
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    KepClock* m_clock;
    bool m_usePerformanceCounter;
    unsigned m_lastTime;
    float m_msPerTick;
    long long m_lastCount;
    long long m_frequency;
    unsigned m_timerPeriod;
};
