/*
 * Runs the card choice that follows a guardian battle as a small state machine. ReadRewardItems
 * fills the slots and starts the showing, Update moves on by elapsed time through the shuffle to
 * the choice, and ReadItemChoice fills in the cards the server reveals. The dialog draws from
 * GetCardView, which derives each card's look from the state, the slots and the own pick.
 */
#include "client/popups/results/CGuardianRewardChoice.h"

#include <cstring>

const float CGuardianRewardChoice::ShowMs = 2000.0f;
const float CGuardianRewardChoice::ShuffleMs = 2000.0f;
const float CGuardianRewardChoice::StepMs = 50.0f;

CGuardianRewardChoice::CGuardianRewardChoice()
{
    Reset();
}

void CGuardianRewardChoice::Reset()
{
    EmptySlots();
    m_state = StateIdle;
    m_ownPickDone = 0;
    m_ownPick = NoPick;
    m_showMs = 0.0f;
    m_stepMs = 0.0f;
    m_shuffleMs = 0.0f;
}

bool CGuardianRewardChoice::ReadRewardItems(CReceivePacket* packet)
{
    // The body is read into a local list first, so a failed read leaves the running choice as it
    // was.
    GuardianRewardList list;
    if (!ReadGuardianRewardList(packet, &list))
        return false;
    Reset();
    for (int card = 0; card < CardCount; ++card)
        m_slots[card].m_reward = list.m_rewards[card];
    // This must follow Reset, which puts the state back to idle.
    m_state = StateShowing;
    return true;
}

bool CGuardianRewardChoice::ReadItemChoice(CReceivePacket* packet, int localRoomSlot)
{
    GuardianItemChoice choice;
    if (!ReadGuardianItemChoice(packet, &choice))
        return false;
    // The index comes from the packet and selects an array element, so it is checked before use.
    if (choice.m_cardIndex < 0 || choice.m_cardIndex >= CardCount)
        return false;
    GuardianRewardSlot& slot = m_slots[choice.m_cardIndex];
    slot.m_taken = 1;
    slot.m_reward = choice.m_reward;
    // Without a local room slot (-1), a pick still reveals its card but is not taken as the
    // player's own.
    if (localRoomSlot >= 0 && choice.m_roomSlot == localRoomSlot)
    {
        m_ownPick = static_cast<uint8_t>(choice.m_cardIndex);
        m_ownPickDone = 1;
    }
    return true;
}

bool CGuardianRewardChoice::Update(float milliseconds)
{
    if (m_state == StateShowing)
    {
        m_showMs += milliseconds;
        if (m_showMs <= ShowMs)
            return false;
        m_state = StateShuffling;
        m_shuffleMs = 0.0f;
        m_stepMs = 0.0f;
        return true;
    }
    if (m_state != StateShuffling)
        return false;
    m_shuffleMs += milliseconds;
    m_stepMs += milliseconds;
    bool changed = false;
    if (m_stepMs > StepMs)
    {
        // At most one rotation happens per call and the rest of the time is dropped: a 120 ms
        // frame moves the cards once.
        m_stepMs = 0.0f;
        Rotate();
        changed = true;
    }
    if (m_shuffleMs > ShuffleMs)
    {
        // The shown rewards are wiped before choosing, so a slot holds a reward again only once
        // ReadItemChoice fills it.
        EmptySlots();
        m_state = StateChoosing;
        changed = true;
    }
    return changed;
}

bool CGuardianRewardChoice::CanSendPick(int card) const
{
    return m_state == StateChoosing && card >= 0 && card < CardCount;
}

GuardianCardView CGuardianRewardChoice::GetCardView(int card) const
{
    GuardianCardView view = { false, false, false };
    if (card < 0 || card >= CardCount)
        return view;
    if (m_state == StateShowing || m_state == StateShuffling)
    {
        view.m_showReward = true;
        return view;
    }
    if (m_state != StateChoosing)
        return view;
    const bool taken = m_slots[card].m_taken != 0;
    view.m_showReward = taken;
    view.m_ownPickMark = m_ownPickDone != 0 && m_ownPick == card;
    // The first own pick disables all four buttons, while another player's pick disables just its
    // card.
    view.m_buttonEnabled = !taken && m_ownPickDone == 0;
    return view;
}

void CGuardianRewardChoice::Rotate()
{
    // The last slot is saved and the copy runs from the end, so nothing is overwritten too early:
    // A B C D becomes D A B C.
    const GuardianRewardSlot last = m_slots[CardCount - 1];
    for (int card = CardCount - 1; card > 0; --card)
        m_slots[card] = m_slots[card - 1];
    m_slots[0] = last;
}

void CGuardianRewardChoice::EmptySlots()
{
    std::memset(m_slots, 0, sizeof m_slots);
}
