#pragma once

#include "client/popups/results/GuardianRewardRecords.h"

#include <cstdint>

class CReceivePacket;

// One card of the guardian battle's reward choice.
struct GuardianRewardSlot
{
    // The card has been picked and revealed.
    uint8_t m_taken;
    GuardianReward m_reward;
};

// What one card shows after a refresh.
struct GuardianCardView
{
    // Its reward face up (else the back image, no tooltip, no count).
    bool m_showReward;
    bool m_ownPickMark;
    bool m_buttonEnabled;
};

// The state of the reward choice: the four rewards are shown for 2000 ms, rotated every 50 ms for
// 2000 ms, then turned face down for the players to pick one each; the server reveals the picks.
class CGuardianRewardChoice
{
public:
    enum State
    {
        StateIdle = 0,
        StateShowing = 1,
        StateShuffling = 2,
        StateChoosing = 3,
    };
    static const int CardCount = GuardianRewardList::RewardCount;
    static const uint8_t NoPick = 255;
    static const float ShowMs;
    static const float ShuffleMs;
    static const float StepMs;

    CGuardianRewardChoice();

    // Slots empty, no own pick, idle.
    void Reset();
    // 7505; true when it was applied (status 0 and the whole body): reset, the four rewards, showing.
    bool ReadRewardItems(CReceivePacket* packet);
    // 7507; true when it was applied. localRoomSlot: the local player's room slot, -1 without one.
    bool ReadItemChoice(CReceivePacket* packet, int localRoomSlot);
    // Milliseconds; true when the cards must be drawn again.
    bool Update(float milliseconds);
    // Whether a click on that card's button sends the pick (in the choosing state only).
    bool CanSendPick(int card) const;

    GuardianCardView GetCardView(int card) const;
    int GetState() const { return m_state; }
    const GuardianRewardSlot& GetSlot(int card) const { return m_slots[card]; }
    bool IsOwnPickDone() const { return m_ownPickDone != 0; }
    int GetOwnPick() const { return m_ownPick; }

private:
    void Rotate();
    void EmptySlots();

    GuardianRewardSlot m_slots[CardCount];
    int32_t m_state;
    uint8_t m_ownPickDone;
    uint8_t m_ownPick;
    float m_showMs;
    float m_stepMs;
    float m_shuffleMs;
};
