/*
 * Unpacks a match's finishing order from a packet into a vector.
 */
#include "GameResultRankRecord.h"

#include "CReceivePacket.h"

bool ReadGameResultRanking(CReceivePacket* packet, std::vector<GameResultRankRecord>* records)
{
    if (packet == nullptr || records == nullptr || packet->GetRemaining() < 1)
        return false;
    const int count = packet->GetByte();
    records->clear();
    // Stops at whichever runs out first: a count of 3 with 40 bytes left gives two records and
    // leaves 8 bytes unread.
    for (int i = 0; i < count && packet->GetRemaining() >= GameResultRankRecord::WireSize; ++i)
    {
        GameResultRankRecord record;
        record.m_playerId = packet->GetShort();
        record.m_kept = packet->GetShort();
        record.m_experience = packet->GetInt();
        record.m_gold = packet->GetInt();
        record.m_bonusFlags = packet->GetInt();
        records->push_back(record);
    }
    return true;
}
