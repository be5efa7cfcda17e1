/*
 * Reads a win/loss record from a packet and updates it after a match. Reading works on a copy that
 * replaces the record only when complete.
 */
#include "client/data/CMatchRecord.h"

#include "client/net/packets/CReceivePacket.h"

bool CMatchRecord::ReadFromPacket(CReceivePacket* packet, bool longForm)
{
    if (packet == nullptr)
        return false;
    CMatchRecord read = *this;
    // The order of this array is the order of the counters in the packet, so it must not be
    // rearranged.
    int32_t* counters[] = { &read.m_basicWins,     &read.m_basicLosses, &read.m_battleWins,  &read.m_battleLosses,
                            &read.m_currentStreak, &read.m_bestStreak,  &read.m_disconnects, &read.m_gamesPlayed };
    for (int32_t* counter : counters)
        *counter = packet->GetInt();
    // In the short form these values keep what they held before.
    if (longForm)
    {
        for (int32_t& value : read.m_longFormValues)
            value = packet->GetInt();
    }
    if (packet->HasReadError())
        return false;
    *this = read;
    return true;
}

// The division drops the fraction: 1 disconnect in 3 games gives 33.
int CMatchRecord::GetDisconnectRate() const
{
    if (m_gamesPlayed <= 0)
        return 0;
    // 64-bit: a large disconnect count times 100 must not overflow.
    return static_cast<int>(static_cast<int64_t>(m_disconnects) * 100 / m_gamesPlayed);
}

// Games played and disconnects are not touched here, so the disconnect rate stays the same.
void CMatchRecord::AddResult(int kind, bool won)
{
    if (won)
    {
        if (kind == KindBasic)
            ++m_basicWins;
        else if (kind == KindBattle || kind == KindBattleGuardian)
            ++m_battleWins;
        ++m_currentStreak;
        if (m_currentStreak > m_bestStreak)
            m_bestStreak = m_currentStreak;
        return;
    }
    if (kind == KindBasic)
        ++m_basicLosses;
    else if (kind == KindBattle || kind == KindBattleGuardian)
        ++m_battleLosses;
    // A loss ends the current streak; the best one stays.
    m_currentStreak = 0;
}
