/*
 * Feeds the guardian reward choice with packets and time steps and checks the cards, the buttons
 * and the state after them. An accepted reward list starts state 1, which shows the cards; state 2
 * rotates them; state 3 turns them face down and takes picks. States 1 and 2 each end once more
 * than 2000 ms have passed. Pick packets then reveal single cards until the player's own pick
 * disables every button.
 */
#include "client/popups/results/CGuardianRewardChoice.h"
#include "client/net/GameProtocol.h"
#include "tests/support/net/ShellPackets.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Builds a reward list: the status byte, then four records whose items are 10 to 13, so a rotation
// can be read from the order of the items.
std::unique_ptr<CReceivePacket> Rewards(uint8_t status)
{
    CSendPacket sent(GameProtocol::kGuardianRewards);
    sent.AddByte(status);
    for (int i = 0; i < 4; ++i)
    {
        sent.AddByte(1);
        sent.AddInt(10 + i);
        sent.AddInt(i + 1);
    }
    return Received(sent);
}

std::unique_ptr<CReceivePacket> Choice(int8_t slot, int8_t card, int32_t item)
{
    CSendPacket sent(GameProtocol::kGuardianChoice);
    // The cast keeps the bit pattern, so a card of -1 travels as 0xFF and the out-of-range test
    // can send it.
    sent.AddByte(uint8_t(slot));
    sent.AddByte(uint8_t(card));
    sent.AddByte(0);
    sent.AddInt(item);
    sent.AddInt(2);
    return Received(sent);
}

// The item index of each card, "-" for an empty one.
std::string Cards(const CGuardianRewardChoice& choice)
{
    std::string cards;
    for (int card = 0; card < CGuardianRewardChoice::CardCount; ++card)
    {
        // Item index 0 stands for an empty card.
        const int32_t item = choice.GetSlot(card).m_reward.m_itemIndex;
        cards += (card > 0 ? " " : "") + (item == 0 ? std::string("-") : std::to_string(item));
    }
    return cards;
}

std::string Buttons(const CGuardianRewardChoice& choice)
{
    std::string buttons;
    for (int card = 0; card < CGuardianRewardChoice::CardCount; ++card)
        buttons += choice.GetCardView(card).m_buttonEnabled ? "1" : "0";
    return buttons;
}

}

TEST(GuardianRewardChoice, ShowsRotatesAndTurnsTheCardsFaceDown)
{
    CGuardianRewardChoice choice;
    ASSERT_TRUE(choice.ReadRewardItems(Rewards(0).get()));
    struct Step
    {
        float ms;
        int state;
        const char* cards;
        bool redraw;
    };
    // Exactly 2000 ms stays in state 1 and one more enters state 2. A rotation likewise needs more
    // than 50 ms: 50 does nothing, 1 more moves the last card to the front. State 2 has then run
    // 50 + 1 + 51 + 1900 = 2002 ms and ends.
    const Step steps[] = {
        { 1000.0f, 1, "10 11 12 13", false }, { 1000.0f, 1, "10 11 12 13", false }, { 1.0f, 2, "10 11 12 13", true },
        { 50.0f, 2, "10 11 12 13", false },   { 1.0f, 2, "13 10 11 12", true },     { 51.0f, 2, "12 13 10 11", true },
        { 1900.0f, 3, "- - - -", true },      { 1000.0f, 3, "- - - -", false },
    };
    for (const Step& step : steps)
    {
        EXPECT_EQ(step.redraw, choice.Update(step.ms)) << step.cards;
        EXPECT_EQ(step.state, choice.GetState()) << step.cards;
        EXPECT_EQ(step.cards, Cards(choice));
    }
    EXPECT_EQ("1111", Buttons(choice));
    EXPECT_TRUE(choice.CanSendPick(2));
}

TEST(GuardianRewardChoice, RevealsPicksAndDisablesTheRestAfterTheOwnPick)
{
    CGuardianRewardChoice choice;
    ASSERT_TRUE(choice.ReadRewardItems(Rewards(0).get()));
    // Each call of 2001 ms ends one state, so two are needed to reach the choosing state.
    choice.Update(2001.0f);
    choice.Update(2001.0f);
    ASSERT_EQ(CGuardianRewardChoice::StateChoosing, choice.GetState());
    EXPECT_FALSE(choice.CanSendPick(4));

    // The last argument is the player's own slot, 0, so slot 3 is someone else.
    EXPECT_TRUE(choice.ReadItemChoice(Choice(3, 1, 55).get(), 0));
    EXPECT_EQ("1011", Buttons(choice)) << "another player's pick reveals only that card";
    EXPECT_TRUE(choice.GetCardView(1).m_showReward);
    EXPECT_FALSE(choice.GetCardView(1).m_ownPickMark);
    EXPECT_FALSE(choice.IsOwnPickDone());

    for (int8_t card : { int8_t(-1), int8_t(4), int8_t(100) })
        EXPECT_FALSE(choice.ReadItemChoice(Choice(0, card, 66).get(), 0)) << int(card);
    // The refused picks named item 66, so none of them may have written a card; only the earlier
    // 55 is there.
    EXPECT_EQ("- 55 - -", Cards(choice));

    EXPECT_TRUE(choice.ReadItemChoice(Choice(0, 2, 66).get(), 0));
    // Cards 0 and 3 were not picked by anyone, yet their buttons go off too.
    EXPECT_EQ("0000", Buttons(choice));
    EXPECT_TRUE(choice.GetCardView(2).m_ownPickMark);
    EXPECT_EQ(2, choice.GetOwnPick());
}

TEST(GuardianRewardChoice, RewardListWithAStatusLeavesTheChoiceAsItWas)
{
    CGuardianRewardChoice choice;
    ASSERT_TRUE(choice.ReadRewardItems(Rewards(0).get()));
    choice.Update(2001.0f);
    // A status other than 0 makes the read fail, and the running shuffle goes on with its cards.
    EXPECT_FALSE(choice.ReadRewardItems(Rewards(3).get()));
    EXPECT_EQ(CGuardianRewardChoice::StateShuffling, choice.GetState());
    EXPECT_EQ("10 11 12 13", Cards(choice));
}
