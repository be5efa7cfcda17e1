#pragma once

#include <cstdint>

class CReceivePacket;

// The guardian battle's reward packets: the four rewards (7505), one player's pick (7507) and the
// pick request (7506).
struct GuardianReward
{
    static const int WireSize = 9;

    // 0 a shop product, 1 a material item.
    uint8_t m_kind;
    int32_t m_itemIndex;
    int32_t m_count;
};

struct GuardianRewardList
{
    static const int RewardCount = 4;

    uint8_t m_status;
    GuardianReward m_rewards[RewardCount];
};

struct GuardianItemChoice
{
    static const int WireSize = 2 + GuardianReward::WireSize;

    // The room slot of the player who picked.
    int8_t m_roomSlot;
    int8_t m_cardIndex;
    GuardianReward m_reward;
};

// 7505: u8 status, then on 0 four rewards {u8 kind, i32 item index, i32 count}. True only for
// status 0 with all four rewards inside the body; the list is filled only then.
bool ReadGuardianRewardList(CReceivePacket* packet, GuardianRewardList* list);
// 7507: i8 room slot, i8 card index, u8 kind, i32 item index, i32 count. False, with the choice
// untouched, when the body is shorter.
bool ReadGuardianItemChoice(CReceivePacket* packet, GuardianItemChoice* choice);
