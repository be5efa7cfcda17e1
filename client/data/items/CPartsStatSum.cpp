/*
 * Sums the stat blocks of a character and its equipment. Reset gives the starting value, Add folds
 * in one block at a time and clamps the percentages through AddPercentClamped, and
 * GetCharacterBaseStats supplies base stats from a fixed table.
 */
#include "client/data/items/CPartsStatSum.h"

#include <algorithm>
#include <cstring>

void CPartsStatSum::Reset()
{
    // Clearing raw bytes works only while the struct holds plain data; a string member or a
    // virtual method would break it.
    std::memset(this, 0, sizeof(*this));
    m_gauge = DefaultGauge;
}

CPartsStatSum& CPartsStatSum::Add(const CPartsStatSum& other)
{
    for (int i = 0; i < StatCount; ++i)
        m_stats[i] = AddPercentClamped(m_stats[i], other.m_stats[i]);
    m_addHP += other.m_addHP;
    m_smashSpeed += other.m_smashSpeed;
    m_serveSpeed += other.m_serveSpeed;
    m_lobSpeed += other.m_lobSpeed;
    m_chargeshotSpeed += other.m_chargeshotSpeed;
    m_moveSpeed += other.m_moveSpeed;
    m_ballSpin += other.m_ballSpin;
    m_socket = std::max(m_socket, other.m_socket);
    if (other.m_gauge >= 1)
        m_gauge = std::max(m_gauge, other.m_gauge);
    m_further[0] = std::max(m_further[0], other.m_further[0]);
    m_further[1] = std::max(m_further[1], other.m_further[1]);
    return *this;
}

uint8_t AddPercentClamped(uint8_t stat, int delta)
{
    // Summed in 64 bits so that a large delta cannot overflow; stat 90 with delta 20 makes 110 and
    // gives 100, stat 10 with delta -30 gives 0.
    int64_t sum = static_cast<int64_t>(stat) + delta;
    return static_cast<uint8_t>(std::min<int64_t>(100, std::max<int64_t>(0, sum)));
}

uint8_t* GetCharacterBaseStats(uint8_t* out, int characterType)
{
    static const uint8_t kBaseStats[5][4] = {
        { 15, 15, 15, 15 }, { 15, 15, 15, 15 }, { 10, 25, 10, 15 }, { 25, 15, 5, 15 }, { 10, 10, 25, 15 },
    };
    if (out == nullptr)
        return nullptr;
    if (characterType >= 0 && characterType < 5)
        std::memcpy(out, kBaseStats[characterType], 4);
    else
        std::memset(out, 0, 4);
    return out;
}
