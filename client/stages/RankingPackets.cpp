/*
 * Reads the two ranking answers and hands out the result once what it announces has been read.
 */
#include "client/stages/RankingPackets.h"

#include "client/net/packets/CReceivePacket.h"

bool ReadRankingSearchAnswer(CReceivePacket* packet, RankingSearchAnswer* answer)
{
    // Filled aside and copied at the end, so a failure halfway leaves the caller's answer as it
    // was.
    RankingSearchAnswer read = {};
    read.m_result = packet->GetShort();
    if (packet->HasReadError())
        return false;
    if (read.m_result == 0)
    {
        read.m_season = packet->GetInt();
        read.m_kind = packet->GetByte();
        if (packet->HasReadError())
            return false;
        // Season 0 with kind 0 has a row; season 3 with kind 0 has none.
        read.m_hasRow = read.m_season <= 0 && read.m_kind == 0;
        if (read.m_hasRow && !ReadRankingRow(packet, &read.m_row))
            return false;
    }
    *answer = read;
    return true;
}

bool ReadRankingPageAnswer(CReceivePacket* packet, CRankingData* data, int16_t* result)
{
    const int16_t read = packet->GetShort();
    if (packet->HasReadError())
        return false;
    if (read == 0 && !data->ReadRows(packet))
        return false;
    *result = read;
    return true;
}
