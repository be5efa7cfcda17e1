/*
 * Exercises the match result controls inside a host window that loads them from a sample layout.
 * The fixture loads the player level table, scripts three match players and records sounds; the
 * tests then hand results to the detail control, ranking packets to the rank list and plain values
 * to a record card, and read the child controls back. The detail control changes with Update,
 * while the rank list takes its rows from a packet together with the scripted players and the game
 * mode. Level table and game mode are global, so the fixture sets both before each test.
 */
#include "client/config/CClientContext.h"
#include "client/config/CLevelExpTable.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/net/GameProtocol.h"
#include "tests/popups/results/MatchResultHost.h"
#include "tests/support/handdown/RecordingClientSound.h"
#include "tests/support/net/ShellPackets.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace
{

// The match screen's controls in the sample tree, its player levels (1 from 0, 2 from 100) and
// three players: Ann (id 0), the pet Bo (id 2) and Cy (id 3).
class MatchResultControls : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_playerLevelTable.Load(50, "Res/Script/ETC/LevelExp.xml"));
        g_clientContext.SetGameMode(0);
        // Id 1 is not added, so a lookup of it gives null; the rank test uses it as the player who
        // left.
        players.Add(0, 2, 1, L"Ann", 0);
        players.Add(2, 3, 2, L"Bo", 2);
        players.Add(3, 2, 4, L"Cy", 3);
        // The host's layout is made of custom controls, so their types have to be registered
        // before Build loads it.
        CGuiCustomControl::RegisterTypes();
        host = bed.Build<MatchResultHost>();
        ASSERT_NE(nullptr, host->GetLayout());
        ASSERT_NE(nullptr, host->Detail());
    }

    // The context is global and outlives the fixture, and one test switches it to mode 2.
    void TearDown() override { g_clientContext.SetGameMode(0); }

    static GameResultValues Result()
    {
        GameResultValues values;
        // Clears the fields that are not set below; it has to run before the names are copied in.
        std::memset(&values, 0, sizeof values);
        std::wcscpy(values.m_name, L"Ann");
        std::wcscpy(values.m_guildName, L"Lobbers");
        values.m_levelBefore = 1;
        values.m_experienceBefore = 50;
        values.m_resultWord = (2 << 8) | 1;
        values.m_totalExperience = 100;
        values.m_baseExperience = 60;
        values.m_totalGold = 80;
        values.m_playSeconds = 125;
        values.m_currentWins = 2;
        values.m_bestWins = 6;
        values.m_rankingPoints = 40;
        values.m_guildPoints = 20;
        return values;
    }

    std::wstring DetailText(int id) { return host->Detail()->GetChildStatic(id)->GetText(); }

    // Builds a ranking body: a count byte, then for each id the id, a zero short, experience 100 +
    // i, a second number 10 + i and flags with only bit i set. The values depend on the record's
    // position, so a row shows which record it was filled from.
    static std::vector<uint8_t> Ranking(const std::vector<int16_t>& ids)
    {
        std::vector<uint8_t> body = { uint8_t(ids.size()) };
        for (size_t i = 0; i < ids.size(); ++i)
        {
            PopupTestBed::AddShort(&body, ids[i]);
            PopupTestBed::AddShort(&body, 0);
            PopupTestBed::AddInt(&body, 100 + int(i));
            PopupTestBed::AddInt(&body, 10 + int(i));
            PopupTestBed::AddInt(&body, 1 << i);
        }
        return body;
    }

    static std::unique_ptr<CReceivePacket> Packet(int command, const std::vector<uint8_t>& body)
    {
        CSendPacket sent{ int16_t(command) };
        // The length is narrowed to 16 bits, so a body must stay below 32768 bytes.
        sent.AddData(body.data(), int16_t(body.size()));
        return Received(sent);
    }

    PopupTestBed bed;
    ScriptedMatchPlayers players;
    RecordingClientSound sounds;
    MatchResultHost* host = nullptr;
};

}

TEST_F(MatchResultControls, AllLoadFromTheirSampleLayouts)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(nullptr, host->Record(i)) << i;
    EXPECT_NE(nullptr, host->Rank());
    EXPECT_NE(nullptr, host->Guardian());
    // The layout alone must leave it hidden, since no reward packet has been read here.
    EXPECT_FALSE(host->Guardian()->IsVisible()) << "hidden until its rewards come";
    EXPECT_FALSE(host->Detail()->GetChild(CGuiCtrlGameResultDetail::IdFirstFlag + 10)->IsVisible())
        << "the internet-cafe flag stays hidden";
}

TEST_F(MatchResultControls, DetailCountsUpAndFollowsTheLevel)
{
    CGuiCtrlGameResultDetail* detail = host->Detail();
    detail->SetResult(Result());
    struct Step
    {
        float seconds;
        const wchar_t* time;
        const wchar_t* level;
        const wchar_t* experienceBar;
        const wchar_t* wins;
        const wchar_t* baseExperience;
        bool levelUp;
    };
    // The wait ends at 0.5 s, so the 1.0 step is half the count: 125 / 2 is cut to 62 s, or 01:02,
    // and experience 100 is the start of level 2. The bar counts from the level's own start, which
    // gives 0/248. At three quarters the wins 1.5 and 4.5 are cut to 1/4. The 0.6 step runs past
    // the end and must stop at the final values.
    const Step steps[] = {
        { 0.0f, L"00:00", L"1", L"50/100", L"0/0", L"0", false },
        { 0.5f, L"00:00", L"1", L"50/100", L"0/0", L"0", false },
        { 1.0f, L"01:02", L"2", L"0/248", L"1/3", L"30", true },
        { 0.5f, L"01:33", L"2", L"25/248", L"1/4", L"45", true },
        { 0.6f, L"02:05", L"2", L"50/248", L"2/6", L"60", true },
        { 1.0f, L"02:05", L"2", L"50/248", L"2/6", L"60", true },
    };
    for (const Step& step : steps)
    {
        detail->Update(step.seconds);
        EXPECT_EQ(step.time, DetailText(CGuiCtrlGameResultDetail::IdPlayTime)) << step.time;
        EXPECT_EQ(step.level, DetailText(CGuiCtrlGameResultDetail::IdLevel)) << step.time;
        EXPECT_EQ(step.experienceBar,
                  std::wstring(detail->GetChildStatic(CGuiCtrlGameResultDetail::IdExpBar)->GetText()))
            << step.time;
        EXPECT_EQ(step.wins, DetailText(CGuiCtrlGameResultDetail::IdWinRecord)) << step.time;
        EXPECT_EQ(step.baseExperience, DetailText(CGuiCtrlGameResultDetail::IdBaseExp)) << step.time;
        EXPECT_EQ(step.levelUp, detail->GetChild(CGuiCtrlGameResultDetail::IdLevelUp)->IsVisible()) << step.time;
    }
    EXPECT_EQ(L"80", DetailText(CGuiCtrlGameResultDetail::IdTotalGold));
    EXPECT_EQ(L"Ann", DetailText(CGuiCtrlGameResultDetail::IdName));
    EXPECT_EQ(1, detail->GetChild(CGuiCtrlGameResultDetail::IdResult)->GetStage());
    // One loop start, one level-up and one stop, although two steps follow the one in which the
    // level changed.
    EXPECT_EQ((std::vector<std::string>{ "+15", "16", "-15" }), sounds.Entries());
}

TEST_F(MatchResultControls, DetailShowsTheGuildStaticsOnlyWithAGuild)
{
    // Both names go to the same control, so the second pass also proves that statics shown for a
    // guild are hidden again.
    for (const wchar_t* guild : { L"Lobbers", L"" })
    {
        GameResultValues values = Result();
        std::wcscpy(values.m_guildName, guild);
        host->Detail()->SetResult(values);
        // Walks the ids as a range, so it relies on the guild statics having consecutive ids.
        for (int id = CGuiCtrlGameResultDetail::IdGuildPointText; id <= CGuiCtrlGameResultDetail::IdGuildGold; ++id)
            EXPECT_EQ(guild[0] != L'\0', host->Detail()->GetChild(id)->IsVisible()) << id;
    }
}

TEST_F(MatchResultControls, DetailEnablesTheFlagOfEachBitOnceCounting)
{
    // The flags' bits are not contiguous: positions 0 to 6 use bits 0 to 6, and positions 7 to 10
    // use bits 16 to 19.
    const int32_t bits[] = { 0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x10000, 0x20000, 0x40000, 0x80000 };
    for (int position = 0; position < 11; ++position)
    {
        GameResultValues values = Result();
        // Bit 0x100 belongs to no flag, so setting it must not enable one.
        values.m_bonusFlags = bits[position] | 0x100;
        host->Detail()->SetResult(values);
        EXPECT_FALSE(host->Detail()->GetChild(CGuiCtrlGameResultDetail::IdFirstFlag + position)->GetEnabled())
            << "no flag while waiting";
        host->Detail()->Update(0.5f);
        // Position 10 is checked like the others: that flag is hidden, but its enabled state still
        // follows its bit.
        for (int flag = 0; flag < 11; ++flag)
            EXPECT_EQ(flag == position,
                      host->Detail()->GetChild(CGuiCtrlGameResultDetail::IdFirstFlag + flag)->GetEnabled())
                << position << " " << flag;
    }
}

TEST_F(MatchResultControls, LeavingTheDetailMidCountUpStopsTheLoopingSound)
{
    struct Case
    {
        const char* how;
        void (*leave)(MatchResultHost* host);
    };
    const Case cases[] = {
        { "init", [](MatchResultHost* host) { host->Detail()->OnInit(); } },
        { "new result", [](MatchResultHost* host) { host->Detail()->SetResult(Result()); } },
        { "destroyed", [](MatchResultHost* host) { host->Destroy(); } },
    };
    for (const Case& c : cases)
    {
        // Destroying the host takes its layout with it, so a case that follows needs the host
        // created again.
        if (host->GetLayout() == nullptr)
            host->CreateInParent(&bed.Owner());
        sounds.Clear();
        host->Detail()->SetResult(Result());
        // The first step ends the wait and starts the loop; the second leaves the count under way.
        host->Detail()->Update(0.5f);
        host->Detail()->Update(0.2f);
        c.leave(host);
        EXPECT_EQ((std::vector<std::string>{ "+15", "-15" }), sounds.Entries()) << c.how;
    }
}

TEST_F(MatchResultControls, RankSkipsPlayersWhoLeftAndKeepsThePlaceOfTheOthers)
{
    CGuiCtrlGameResultRank* rank = host->Rank();
    // Record 1 names the missing player and gets no row, so four records give three entries.
    rank->ReadFromPacket(Packet(GameProtocol::kGameResultRank, Ranking({ 2, 1, 0, 3 })).get());
    ASSERT_EQ(3, rank->GetEntryCount());
    struct Row
    {
        const wchar_t* name;
        int place;
        int icon;
        int team;
        const wchar_t* experience;
    };
    // Rows close up, but the place stays the record's position: Ann is in row 1 with place 2. The
    // pet's icon is its character type plus 6, so Bo has 2 + 6 = 8. Room slots 0 and 2 belong to
    // team 0, slot 3 to team 1.
    const Row rows[] = {
        { L"Bo", 0, 2 + 6, 0, L"100" },
        { L"Ann", 2, 1, 0, L"102" },
        { L"Cy", 3, 4, 1, L"103" },
    };
    for (int i = 0; i < 3; ++i)
    {
        CGuiCtrlUserRankResult* row = dynamic_cast<CGuiCtrlUserRankResult*>(rank->GetChild(i));
        ASSERT_NE(nullptr, row);
        EXPECT_TRUE(row->IsVisible()) << i;
        EXPECT_EQ(rows[i].name, std::wstring(row->GetChildStatic(CGuiCtrlUserRankResult::IdName)->GetText()));
        EXPECT_EQ(rows[i].place, row->GetChild(CGuiCtrlUserRankResult::IdRanking)->GetStage()) << i;
        EXPECT_EQ(rows[i].icon, row->GetChild(CGuiCtrlUserRankResult::IdCharIcon)->GetStage()) << i;
        EXPECT_EQ(rows[i].team, row->GetChild(CGuiCtrlUserRankResult::IdTeamMark)->GetStage()) << i;
        EXPECT_EQ(rows[i].experience,
                  std::wstring(row->GetChildStatic(CGuiCtrlUserRankResult::IdExperience)->GetText()));
    }
    EXPECT_FALSE(rank->GetChild(3)->IsVisible());
    CGuiCtrlUserRankResult* third = dynamic_cast<CGuiCtrlUserRankResult*>(rank->GetChild(2));
    // Row 2 is filled from record 3, whose flags are 1 << 3. Were the flags taken by row number,
    // flag 2 would be enabled instead.
    EXPECT_TRUE(third->GetChild(CGuiCtrlUserRankResult::IdFirstFlag + 3)->GetEnabled()) << "bit 3 of the fourth record";
    EXPECT_FALSE(third->GetChild(CGuiCtrlUserRankResult::IdFirstFlag + 2)->GetEnabled());

    rank->ReadFromPacket(ReceivedCut(CSendPacket(GameProtocol::kGameResultRank), 0).get());
    EXPECT_EQ(3, rank->GetEntryCount()) << "a body without its count changes nothing";
    // The count still says two and the first record, Ann's, is complete. Row 0 must go on showing
    // Bo, so the whole body has to be checked before any of it is applied.
    std::vector<uint8_t> cut = Ranking({ 0, 1 });
    cut.pop_back();
    rank->ReadFromPacket(Packet(GameProtocol::kGameResultRank, cut).get());
    EXPECT_EQ(3, rank->GetEntryCount()) << "a body cut inside its last record changes nothing";
    EXPECT_EQ(L"Bo", std::wstring(dynamic_cast<CGuiCtrlUserRankResult*>(rank->GetChild(0))
                                      ->GetChildStatic(CGuiCtrlUserRankResult::IdName)
                                      ->GetText()));
}

TEST_F(MatchResultControls, RankShowsAtMostFourRowsAndOneTeamInPetGames)
{
    // The id doubles as the room slot, so the added players have both even and odd slots.
    for (int id = 4; id < 8; ++id)
        players.Add(id, 2, 0, L"More", id);
    g_clientContext.SetGameMode(2);
    host->Rank()->ReadFromPacket(Packet(GameProtocol::kGameResultRank, Ranking({ 0, 2, 3, 4, 5, 6, 7 })).get());
    // Entries are kept beyond the four rows that can show them.
    EXPECT_EQ(7, host->Rank()->GetEntryCount());
    for (int i = 0; i < 4; ++i)
    {
        CGuiCtrlUserRankResult* row = dynamic_cast<CGuiCtrlUserRankResult*>(host->Rank()->GetChild(i));
        EXPECT_TRUE(row->IsVisible()) << i;
        // Row 2 is Cy in slot 3, who is on team 1 in mode 0; in mode 2 the mark must be 0 for him
        // too.
        EXPECT_EQ(0, row->GetChild(CGuiCtrlUserRankResult::IdTeamMark)->GetStage()) << i;
    }
}

TEST_F(MatchResultControls, RecordCardShowsTheRecordInItsTeamsColours)
{
    CGuiCtrlGameRecord* record = host->Record(1);
    // Hidden first, so the visibility check proves that SetRecord shows the card.
    record->Show(false);
    // Slot 3 gives team 1, which picks stage 1 for both the window and the team mark; 4 is the
    // character icon.
    record->SetRecord(3, 4, L"Cy", 12, 7, 3, 2);
    EXPECT_TRUE(record->IsVisible());
    EXPECT_STREQ(L"Name : Cy", record->GetChildStatic(CGuiCtrlGameRecord::IdName)->GetText());
    EXPECT_STREQ(L"", record->GetChildStatic(CGuiCtrlGameRecord::IdGuildName)->GetText());
    EXPECT_STREQ(L"Level : 12", record->GetChildStatic(CGuiCtrlGameRecord::IdLevel)->GetText());
    EXPECT_STREQ(L"Wins / Losses : 7 / 3", record->GetChildStatic(CGuiCtrlGameRecord::IdRecord)->GetText());
    EXPECT_STREQ(L"Successive wins : 2", record->GetChildStatic(CGuiCtrlGameRecord::IdStraightWin)->GetText());
    EXPECT_EQ(1, record->GetChild(CGuiCtrlGameRecord::IdWindow)->GetStage());
    EXPECT_EQ(1, record->GetChild(CGuiCtrlGameRecord::IdTeamMark)->GetStage());
    EXPECT_EQ(4, record->GetChild(CGuiCtrlGameRecord::IdCharIcon)->GetStage());
}
