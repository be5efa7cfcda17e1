/*
 * Decodes two guardian messages that share one reward layout. Each reader checks the remaining
 * size before it calls ReadReward, which checks nothing itself and takes its fields in wire order.
 */
#include "GuardianRewardRecords.h"

#include "CReceivePacket.h"

namespace
{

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
    if (packet == nullptr || list == nullptr || packet->GetRemaining() < 1)
        return false;
    const uint8_t status = packet->GetByte();
    // A refusal here leaves the list untouched, but the status byte has already been consumed.
    if (status != 0 || packet->GetRemaining() < GuardianRewardList::RewardCount * GuardianReward::WireSize)
        return false;
    list->m_status = status;
    for (GuardianReward& reward : list->m_rewards)
        reward = ReadReward(packet);
    return true;
}

bool ReadGuardianItemChoice(CReceivePacket* packet, GuardianItemChoice* choice)
{
    if (packet == nullptr || choice == nullptr || packet->GetRemaining() < GuardianItemChoice::WireSize)
        return false;
    // The signed cast turns a byte of 255 into -1.
    choice->m_roomSlot = static_cast<int8_t>(packet->GetByte());
    choice->m_cardIndex = static_cast<int8_t>(packet->GetByte());
    choice->m_reward = ReadReward(packet);
    return true;
}
