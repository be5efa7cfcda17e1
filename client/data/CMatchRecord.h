#pragma once

#include <cstdint>

class CReceivePacket;

// A character's (or pet's) win/loss record as the server sends it: eight counters always, three
// more in the long form. The one record for every subsystem that keeps or shows match results.
struct CMatchRecord
{
    enum
    {
        KindBasic = 0,
        KindBattle = 1,
        KindBattleGuardian = 2,
    };

    // False, with the record unchanged, when the packet ends before the record does.
    bool ReadFromPacket(CReceivePacket* packet, bool longForm);
    // Disconnects in percent of the games played; 0 without games.
    int GetDisconnectRate() const;
    // Kind 0 counts in the basic fields, 1 and 2 in the battle fields; any kind moves the streaks.
    void AddResult(int kind, bool won);

    int32_t m_basicWins;
    int32_t m_basicLosses;
    int32_t m_battleWins;
    int32_t m_battleLosses;
    int32_t m_currentStreak;
    int32_t m_bestStreak;
    int32_t m_disconnects;
    int32_t m_gamesPlayed;
    int32_t m_longFormValues[3];
};
static_assert(sizeof(CMatchRecord) == 44, "match record layout");
