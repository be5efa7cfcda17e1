/*
 * Decodes the guardian reward packets into plain records. Both readers check the remaining length
 * before they write, so the caller's record is either filled completely or left as it was.
 */
#include "client/popups/results/GuardianRewardRecords.h"

#include "client/net/packets/CReceivePacket.h"
#include "engine/include/KepExports.h"

namespace
{

// Takes 9 bytes (1 + 4 + 4) in wire order and checks nothing; the caller must have tested the
// length.
GuardianReward ReadReward(CReceivePacket* packet)
{
    GuardianReward reward;
    reward.m_kind = packet->GetByte();
    reward.m_itemIndex = packet->GetInt();
    reward.m_count = packet->GetInt();
    return reward;
}

}

bool ReadGuardianRewardList(CReceivePacket* packet, GuardianRewardList* list)
{
    if (packet == nullptr || list == nullptr)
        return false;
    if (packet->GetRemaining() < 1)
    {
        KepTraceA("Reply %d: no reward status; nothing applied.\n", packet->GetCommand());
        return false;
    }
    const uint8_t status = packet->GetByte();
    // Another status is an answer without rewards, not a packet cut short, so it fails without a
    // trace.
    if (status != 0)
        return false;
    if (packet->GetRemaining() < GuardianRewardList::RewardCount * GuardianReward::WireSize)
    {
        KepTraceA("Reply %d: reward list cut short at %d bytes; nothing applied.\n", packet->GetCommand(),
                  packet->GetRemaining());
        return false;
    }
    list->m_status = status;
    for (GuardianReward& reward : list->m_rewards)
        reward = ReadReward(packet);
    return true;
}

bool ReadGuardianItemChoice(CReceivePacket* packet, GuardianItemChoice* choice)
{
    if (packet == nullptr || choice == nullptr)
        return false;
    if (packet->GetRemaining() < GuardianItemChoice::WireSize)
    {
        KepTraceA("Reply %d: item choice cut short at %d bytes; nothing applied.\n", packet->GetCommand(),
                  packet->GetRemaining());
        return false;
    }
    // Read as signed bytes: 0xFF becomes -1. Neither value is range-checked here, so test them
    // before using one as an index.
    choice->m_roomSlot = static_cast<int8_t>(packet->GetByte());
    choice->m_cardIndex = static_cast<int8_t>(packet->GetByte());
    choice->m_reward = ReadReward(packet);
    return true;
}
