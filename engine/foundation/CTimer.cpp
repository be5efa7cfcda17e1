/*
 * Measures the milliseconds between readings of a KepClock. The constructor settles the source
 * once: counter ticks when a frequency is reported, else the clock's milliseconds under a timer
 * period that the destructor ends. GetElapsed and Reset move the same start mark.
 */
#include "engine/foundation/CTimer.h"

#include "engine/include/KepClock.h"

CTimer::CTimer(KepClock* clock)
    : m_clock(clock ? clock : KepClock::GetCurrent()), m_usePerformanceCounter(false), m_lastTime(0), m_msPerTick(1.0f),
      m_lastCount(0), m_frequency(0), m_timerPeriod(0)
{
    if (m_clock->QueryFrequency(&m_frequency) && m_frequency > 0)
    {
        m_usePerformanceCounter = true;
        m_lastCount = m_clock->QueryCounter();
        // At 10,000,000 ticks a second this gives 0.0001, so 160,000 ticks read as 16 ms.
        m_msPerTick = static_cast<float>(1.0 / static_cast<double>(m_frequency)) * 1000.0f;
        return;
    }
    m_timerPeriod = m_clock->BeginTimerPeriod();
    m_lastTime = m_clock->GetMilliseconds();
}

CTimer::~CTimer()
{
    if (!m_usePerformanceCounter)
        m_clock->EndTimerPeriod(m_timerPeriod);
}

float CTimer::GetElapsed()
{
    if (m_usePerformanceCounter)
    {
        long long now = m_clock->QueryCounter();
        // Subtracting as 64-bit integers first leaves the float only a small difference to round.
        float elapsed = static_cast<float>(now - m_lastCount) * m_msPerTick;
        m_lastCount = now;
        return elapsed;
    }
    unsigned now = m_clock->GetMilliseconds();
    // Unsigned difference: correct across the 49-day wrap of the multimedia timer.
    float elapsed = static_cast<float>(now - m_lastTime);
    m_lastTime = now;
    return elapsed;
}

void CTimer::Reset()
{
    if (m_usePerformanceCounter)
        m_lastCount = m_clock->QueryCounter();
    else
        m_lastTime = m_clock->GetMilliseconds();
}
