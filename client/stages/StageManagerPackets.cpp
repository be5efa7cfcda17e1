/*
 * Reads the money and event packets, measuring the bytes left before taking them, so that a short
 * body leaves the outputs untouched.
 */
#include "client/stages/StageManagerPackets.h"

#include "client/net/packets/CReceivePacket.h"
#include "engine/include/KepExports.h"

namespace
{

const int MoneyBytes = 4 + 4;
const int GoldEventSkippedBytes = 8;

}

bool ReadStageMoney(CReceivePacket* packet, StageMoney* money)
{
    if (packet == nullptr || money == nullptr)
        return false;
    // Both amounts need 8 bytes together; with 7 left neither is read.
    if (packet->GetRemaining() < MoneyBytes)
    {
        KepTraceA("Packet %d: balance cut short at %d bytes; nothing applied.\n", packet->GetCommand(),
                  packet->GetRemaining());
        return false;
    }
    money->m_cash = packet->GetInt();
    money->m_gold = packet->GetInt();
    return true;
}

bool ReadStageEvent(CReceivePacket* packet, int* kind)
{
    if (packet == nullptr || kind == nullptr)
        return false;
    if (packet->GetRemaining() < 1)
    {
        KepTraceA("Packet %d: no event kind; nothing applied.\n", packet->GetCommand());
        return false;
    }
    const int read = packet->GetByte();
    // The kind byte is already taken here, so a gold event needs 9 bytes in all: a body of 8
    // leaves 7 and is refused.
    if (read == StageEventGold && packet->GetRemaining() < GoldEventSkippedBytes)
    {
        KepTraceA("Packet %d: gold event cut short; nothing applied.\n", packet->GetCommand());
        return false;
    }
    *kind = read;
    return true;
}
