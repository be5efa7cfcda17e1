#include "client/popups/results/GameResultRankRecord.h"

#include "client/net/packets/CReceivePacket.h"
#include "engine/include/KepExports.h"

bool ReadGameResultRanking(CReceivePacket* packet, std::vector<GameResultRankRecord>* records)
{
    if (packet == nullptr || records == nullptr)
        return false;
    if (packet->GetRemaining() < 1)
    {
        KepTraceA("Reply %d: no ranking count; nothing applied.\n", packet->GetCommand());
        return false;
    }
    const int count = packet->GetByte();
    // A count past the body means the order itself is cut: showing part of it would rank players
    // by a list that is not the server's, so none of it is taken.
    if (count > packet->GetRemaining() / GameResultRankRecord::WireSize)
    {
        KepTraceA("Reply %d: %d ranking records do not fit the %d bytes left; nothing applied.\n", packet->GetCommand(),
                  count, packet->GetRemaining());
        return false;
    }
    records->clear();
    for (int i = 0; i < count; ++i)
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
