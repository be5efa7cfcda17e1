#pragma once

#include <cstdint>

// The summed stat block of a character and its equipped parts items: four percentage stats,
// seven counters summed, then socket, gauge step and three further values. The one record for
// every subsystem that sums or shows equipment stats.
struct CPartsStatSum
{
    enum
    {
        StatSTR = 0,
        StatSTA = 1,
        StatDEX = 2,
        StatWIL = 3,
        StatCount = 4,
        DefaultGauge = 30,
    };

    // All zero, gauge step 30.
    void Reset();
    // Stats clamped to 0..100, counters summed, the larger socket, gauge step (only when the
    // other's is 1 or more) and last two values; the value after the gauge step stays.
    CPartsStatSum& Add(const CPartsStatSum& other);

    uint8_t m_stats[StatCount];
    int32_t m_addHP;
    int32_t m_smashSpeed;
    int32_t m_serveSpeed;
    int32_t m_lobSpeed;
    int32_t m_chargeshotSpeed;
    int32_t m_moveSpeed;
    int32_t m_ballSpin;
    int32_t m_socket;
    int32_t m_gauge;
    // Not combined by Add.
    int32_t m_afterGauge;
    int32_t m_further[2];
};
static_assert(sizeof(CPartsStatSum) == 52, "parts stat sum layout");

// stat + delta held to 0..100.
uint8_t AddPercentClamped(uint8_t stat, int delta);

// The four base stat bytes of a character type (0..4; others give zeros) into out, which is
// returned.
uint8_t* GetCharacterBaseStats(uint8_t* out, int characterType);
