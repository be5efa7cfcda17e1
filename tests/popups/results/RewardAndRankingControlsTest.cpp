/*
 * Drives two kinds of popup control through their sample layouts: the guardian reward cards and
 * the rows of the ranking screen. The reward tests feed packets and elapsed milliseconds to the
 * control, then read its state, its buttons, its count texts and the packets it sent. The ranking
 * tests hand records to a row and read back the texts it shows. Both fixtures register the custom
 * control types before they build their host, and the reward fixture also puts back the global
 * guardian switch it changes.
 */
#include "client/config/CClientConfig.h"
#include "client/data/CRankingData.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/net/GameProtocol.h"
#include "tests/popups/results/MatchResultHost.h"
#include "tests/support/net/ShellPackets.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace
{

// Wraps a raw body the way a sender would and returns it as a received packet, so the controls
// read through their normal packet interface.
std::unique_ptr<CReceivePacket> Packet(int command, const std::vector<uint8_t>& body)
{
    CSendPacket sent{ int16_t(command) };
    sent.AddData(body.data(), int16_t(body.size()));
    return Received(sent);
}

// Four material rewards with the counts 1..4: item 0 has no item, the others are not in the tables.
std::vector<uint8_t> Rewards(uint8_t status)
{
    std::vector<uint8_t> body = { status };
    for (int i = 0; i < 4; ++i)
    {
        body.push_back(1);
        PopupTestBed::AddInt(&body, i == 0 ? 0 : 900 + i);
        PopupTestBed::AddInt(&body, i + 1);
    }
    return body;
}

// The count is 5, which none of the four listed rewards has, so a "5" on a card can only come from
// a choice packet.
std::vector<uint8_t> Choice(int8_t roomSlot, int8_t card)
{
    std::vector<uint8_t> body = { uint8_t(roomSlot), uint8_t(card), 1 };
    PopupTestBed::AddInt(&body, 0);
    PopupTestBed::AddInt(&body, 5);
    return body;
}

// The reward control in the match screen's sample layout, the local player in room slot 1.
class GuardianRewardControl : public testing::Test
{
protected:
    void SetUp() override
    {
        // The switch is global and outlives the test, so its value is kept before it is forced on;
        // TearDown writes it back.
        m_savedSwitch = g_clientConfig.m_enableGuardianGame;
        g_clientConfig.m_enableGuardianGame = 1;
        // Player 5 is added before being made the local one. Slot 1 is what later separates the
        // player's own pick from those of others.
        players.Add(5, 2, 0, L"Me", 1);
        players.SetLocal(5);
        CGuiCustomControl::RegisterTypes();
        host = bed.Build<MatchResultHost>();
        ASSERT_NE(nullptr, host->GetLayout());
        control = host->Guardian();
        ASSERT_NE(nullptr, control);
        bed.SetTarget(host);
    }
    void TearDown() override { g_clientConfig.m_enableGuardianGame = m_savedSwitch; }

    // One digit per card in index order: "0111" means that only card 0 is disabled.
    std::string Buttons()
    {
        std::string buttons;
        for (int card = 0; card < 4; ++card)
            buttons += control->GetChild(CGuiCtrlGuardianGameItem::IdFirstButton + card)->GetEnabled() ? "1" : "0";
        return buttons;
    }
    std::wstring Count(int card)
    {
        return control->GetChildStatic(CGuiCtrlGuardianGameItem::IdFirstCount + card)->GetText();
    }

    // Goes straight from a fresh list to face-down cards. The first update passes the 2000 ms for
    // which the rewards are shown, the second passes the shuffle.
    void ToChoosing()
    {
        control->ReadRewardItems(Packet(GameProtocol::kGuardianRewards, Rewards(0)).get());
        control->Update(2001.0f);
        control->Update(2001.0f);
    }

    PopupTestBed bed;
    ScriptedMatchPlayers players;
    // Plain pointers into what the bed built; the fixture never deletes them.
    MatchResultHost* host = nullptr;
    CGuiCtrlGuardianGameItem* control = nullptr;
    int m_savedSwitch = 0;
};

}

TEST_F(GuardianRewardControl, ShowsTheRewardsShufflesThemAndOffersFourBacks)
{
    control->ReadRewardItems(Packet(GameProtocol::kGuardianRewards, Rewards(0)).get());
    EXPECT_TRUE(control->IsVisible());
    struct Step
    {
        float ms;
        int state;
        const wchar_t* firstCount;
        const char* buttons;
    };
    // Times are steps, not totals, and the state carries over from row to row. At exactly 2000 ms
    // the rewards are still shown, and 1 ms more starts the shuffle. The counts 1 to 4 tell the
    // rewards apart: card 0 goes from 1 to 4 and then to 3 as they move round. Once choosing
    // starts its text is empty and all buttons are enabled.
    const Step steps[] = {
        { 0.0f, 1, L"1", "0000" },  { 2000.0f, 1, L"1", "0000" }, { 1.0f, 2, L"1", "0000" },
        { 51.0f, 2, L"4", "0000" }, { 51.0f, 2, L"3", "0000" },   { 1900.0f, 3, L"", "1111" },
    };
    for (const Step& step : steps)
    {
        control->Update(step.ms);
        EXPECT_EQ(step.state, control->GetChoice().GetState()) << step.ms;
        EXPECT_EQ(step.firstCount, Count(0)) << step.ms;
        EXPECT_EQ(step.buttons, Buttons()) << step.ms;
    }
    EXPECT_FALSE(control->GetChild(CGuiCtrlGuardianGameItem::IdFirstCount)->IsVisible());
}

TEST_F(GuardianRewardControl, RewardListWithAStatusChangesNothing)
{
    // From idle, a refused list must neither show the control nor start the sequence.
    control->ReadRewardItems(Packet(GameProtocol::kGuardianRewards, Rewards(7)).get());
    EXPECT_FALSE(control->IsVisible());
    EXPECT_EQ(CGuardianRewardChoice::StateIdle, control->GetChoice().GetState());
    ToChoosing();
    // Sent again while choosing, a refused list must not restart the sequence or take the buttons
    // away.
    control->ReadRewardItems(Packet(GameProtocol::kGuardianRewards, Rewards(1)).get());
    EXPECT_EQ(CGuardianRewardChoice::StateChoosing, control->GetChoice().GetState());
    EXPECT_EQ("1111", Buttons());
}

TEST_F(GuardianRewardControl, SendsThePickOfEachButtonOnlyWhileChoosing)
{
    control->ReadRewardItems(Packet(GameProtocol::kGuardianRewards, Rewards(0)).get());
    control->OnCommand(CGuiCtrlGuardianGameItem::IdFirstButton + 2);
    EXPECT_TRUE(bed.Packets().empty()) << "nothing before the cards are face down";
    ToChoosing();
    // Pressing a card only sends its index; it does not end the choosing by itself. That is why
    // four presses in a row give four packets, and the cards change only when a choice packet
    // comes back.
    for (int card = 0; card < 4; ++card)
        control->OnCommand(CGuiCtrlGuardianGameItem::IdFirstButton + card);
    ASSERT_EQ(4u, bed.Packets().size());
    for (int card = 0; card < 4; ++card)
    {
        EXPECT_EQ(GameProtocol::kGuardianPick, bed.Packets()[size_t(card)].command);
        EXPECT_EQ(std::vector<uint8_t>{ uint8_t(card) }, bed.Packets()[size_t(card)].body);
    }
}

TEST_F(GuardianRewardControl, RevealsPicksAndDisablesTheRestAfterTheOwnPick)
{
    ToChoosing();
    // Slot 3 is not the local player, so card 0 turns over without the own mark and the other
    // three stay open.
    control->ReadItemChoice(Packet(GameProtocol::kGuardianChoice, Choice(3, 0)).get());
    EXPECT_EQ("0111", Buttons()) << "another player's pick reveals only that card";
    EXPECT_EQ(L"5", Count(0));
    EXPECT_FALSE(control->GetChild(CGuiCtrlGuardianGameItem::IdFirstOwnMark)->IsVisible());

    // Both packets name the local slot on purpose: if either card index were accepted, the own
    // pick would disable the remaining buttons.
    for (int8_t card : { int8_t(-1), int8_t(4) })
        control->ReadItemChoice(Packet(GameProtocol::kGuardianChoice, Choice(1, card)).get());
    EXPECT_EQ("0111", Buttons()) << "a card outside 0..3 is ignored";

    control->ReadItemChoice(Packet(GameProtocol::kGuardianChoice, Choice(1, 2)).get());
    EXPECT_EQ("0000", Buttons());
    EXPECT_TRUE(control->GetChild(CGuiCtrlGuardianGameItem::IdFirstOwnMark + 2)->IsVisible());
    EXPECT_EQ(L"5", Count(2));
}

namespace
{

// The ranking screen's rows in its sample layout over records the tests make.
class RankingRows : public testing::Test
{
protected:
    void SetUp() override
    {
        CGuiCustomControl::RegisterTypes();
        host = bed.Build<RankingRowsHost>();
        ASSERT_NE(nullptr, host->GetLayout());
    }

    // Everything not set here is zero, and only wins and losses vary, since the win rate depends
    // on them alone.
    static CRankingRow Personal(int32_t wins, int32_t losses)
    {
        CRankingRow row;
        std::memset(&row, 0, sizeof row);
        row.m_rank = 4;
        row.m_emblem = 2;
        std::wcscpy(row.m_name, L"Kit");
        row.m_level = 9;
        row.m_experience = 1234;
        row.m_wins = wins;
        row.m_losses = losses;
        row.m_points = 77;
        return row;
    }

    PopupTestBed bed;
    RankingRowsHost* host = nullptr;
};

}

TEST_F(RankingRows, StartHiddenAndShowTheirRecordsWithTheWinRate)
{
    EXPECT_FALSE(host->Personal(0)->IsVisible());
    EXPECT_FALSE(host->Guild(0)->IsVisible());
    struct Case
    {
        int32_t wins;
        int32_t losses;
        const wchar_t* shown;
    };
    // The rate is wins out of wins plus losses: 7 of 10 gives 70%. A sum of zero (5 and -5) would
    // divide by zero, and -2 of -1 would give 200%, so sums that are not positive show 0%. Two
    // thousand million each add up to more than a 32-bit int can hold and must still give 50%.
    const Case cases[] = {
        { 7, 3, L"7/3(70%)" },
        { 0, 5, L"0/5(0%)" },
        { 5, -5, L"5/-5(0%)" },
        { -2, 1, L"-2/1(0%)" },
        { 2000000000, 2000000000, L"2000000000/2000000000(50%)" },
    };
    for (const Case& c : cases)
    {
        const CRankingRow row = Personal(c.wins, c.losses);
        host->Personal(1)->SetRankingEntry(&row);
        EXPECT_TRUE(host->Personal(1)->IsVisible());
        EXPECT_STREQ(c.shown, host->Personal(1)->GetChildStatic(CGuiCtrlRankingInfo::IdWinPercent)->GetText());
    }
    CGuiCtrlRankingInfo* shown = host->Personal(1);
    EXPECT_STREQ(L"4", shown->GetChildStatic(CGuiCtrlRankingInfo::IdRanking)->GetText());
    EXPECT_STREQ(L"Kit", shown->GetChildStatic(CGuiCtrlRankingInfo::IdUserName)->GetText());
    EXPECT_STREQ(L"9", shown->GetChildStatic(CGuiCtrlRankingInfo::IdUserLevel)->GetText());
    EXPECT_STREQ(L"1234", shown->GetChildStatic(CGuiCtrlRankingInfo::IdUserExp)->GetText());
    EXPECT_STREQ(L"77", shown->GetChildStatic(CGuiCtrlRankingInfo::IdRankingPoint)->GetText());
    EXPECT_EQ(2, shown->GetChild(CGuiCtrlRankingInfo::IdEmblemMark)->GetStage());

    // A null record hides the row but clears nothing, so visibility, not the text, tells whether a
    // row is in use.
    shown->SetRankingEntry(nullptr);
    EXPECT_FALSE(shown->IsVisible());
    EXPECT_STREQ(L"Kit", shown->GetChildStatic(CGuiCtrlRankingInfo::IdUserName)->GetText()) << "the texts stay";
}

TEST_F(RankingRows, GuildRowsSayWhetherTheGuildIsPrivate)
{
    CGuildRankingRow row;
    std::memset(&row, 0, sizeof row);
    row.m_rank = 1;
    std::wcscpy(row.m_name, L"Lobbers");
    row.m_level = 3;
    row.m_wins = 1;
    row.m_losses = 3;
    row.m_points = 500;
    // Any non-zero flag means private, not just 1, hence the 9.
    for (uint8_t flag : { uint8_t(0), uint8_t(1), uint8_t(9) })
    {
        row.m_private = flag;
        host->Guild(0)->SetRankingEntry(&row);
        EXPECT_STREQ(flag != 0 ? L"Private" : L"Public",
                     host->Guild(0)->GetChildStatic(CGuiCtrlGuildRankingInfo::IdGuildPublic)->GetText());
    }
    // One win out of four games.
    EXPECT_STREQ(L"1/3(25%)", host->Guild(0)->GetChildStatic(CGuiCtrlGuildRankingInfo::IdWinPercent)->GetText());
    EXPECT_STREQ(L"Lobbers", host->Guild(0)->GetChildStatic(CGuiCtrlGuildRankingInfo::IdGuildName)->GetText());
    host->Guild(0)->SetRankingEntry(nullptr);
    EXPECT_FALSE(host->Guild(0)->IsVisible());
    EXPECT_STREQ(L"500", host->Guild(0)->GetChildStatic(CGuiCtrlGuildRankingInfo::IdGuildPoint)->GetText());
}
