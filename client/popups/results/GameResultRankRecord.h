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

// Reads the finishing order in packet order. False, with the records untouched (traced), when the
// body has no count byte or is too short for the count's records; bytes past them are ignored.
bool ReadGameResultRanking(CReceivePacket* packet, std::vector<GameResultRankRecord>* records);
