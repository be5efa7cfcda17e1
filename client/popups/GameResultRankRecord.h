#pragma once

#include <cstdint>
#include <vector>

class CReceivePacket;

// One record of the match's finishing order (command 6216): u8 count, then count x this record.
struct GameResultRankRecord
{
    static const int WireSize = 16;
    static const int MaxRecords = 255;

    int16_t m_playerId;
    // Carried by the packet, not shown.
    int16_t m_kept;
    int32_t m_experience;
    int32_t m_gold;
    int32_t m_bonusFlags;
};

// Reads the finishing order in packet order. False, with the records untouched, when the body has
// no count byte; otherwise the records are replaced by the whole records the body holds, at most
// the count (a count past the body reads no more).
bool ReadGameResultRanking(CReceivePacket* packet, std::vector<GameResultRankRecord>* records);
