// The ranking screen over the popup test bed (its requests recorded by the bed's main session) and
// the real ranking data: its opening requests, paging and search with their pending flags, the
// answers' effects, the rows shown and the own rank, and answers cut short.

#include "client/stages/CRankingStage.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/config/CClientContext.h"
#include "client/data/CRankingData.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/popups/results/CGuiCtrlGuildRankingInfo.h"
#include "client/popups/results/CGuiCtrlRankingInfo.h"
#include "tests/stages/StageFixture.h"
#include "tests/support/match/MatchEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The own character is "Me", of type 1.
class RankingStageTest : public StageManagerFixture
{
protected:
    // The ranking data is one shared instance, so it is emptied before the base set-up builds the
    // stages. Otherwise rows held from an earlier test would change which requests the screen
    // sends on opening.
    void SetUp() override
    {
        CRankingData::GetInstance()->ResetForTests();
        StageManagerFixture::SetUp();
        g_userInfo.AddChar(1, 10, true);
        // The character just added is taken to be the last in the list, so count - 1 selects it.
        // The screen's own-ranking request and the own-name check both depend on this selection.
        g_userInfo.SelectChar(g_userInfo.GetCharCount() - 1);
        std::wcscpy(g_userInfo.GetCurrentChar()->m_name, L"Me");
        // The downcast holds because StageTable() puts a CRankingStage in slot 16; the two must
        // change together.
        ranking = static_cast<CRankingStage*>(manager->GetStage(16));
        ASSERT_NE(nullptr, ranking);
        ASSERT_NE(nullptr, ranking->GetLayout());
    }

    void TearDown() override
    {
        // The stages go first and the data after them, so no live screen is left over emptied
        // ranking data.
        StageManagerFixture::TearDown();
        CRankingData::GetInstance()->ResetForTests();
    }

    const StageTableRow* StageTable() override
    {
        // Static, because the caller receives a bare pointer that must outlive this call. The rows
        // are written again with the same values on every call.
        static StageTableRow table[CStageManager::StageCount];
        for (int index = 0; index < CStageManager::StageCount; ++index)
            table[index] = { MakeStage<FakeStage>, nullptr };
        // This has to follow the loop, which fills every slot, 16 included, with the fake stage.
        table[16] = { MakeStage<CRankingStage>, nullptr };
        return table;
    }

public:
    // The screen opened from the lobby.
    void Open()
    {
        manager->ChangeStage(5);
        manager->ChangeStage(16);
        ASSERT_EQ(16, manager->GetCurrentIndex());
    }
    // Moves the mark to the end of the bed's record. Sent() and SentCommands() then report only
    // what goes out afterwards, while the record itself is kept.
    void Forget() { m_seen = bed.Packets().size(); }
    std::vector<PopupPacket> Sent() const
    {
        return std::vector<PopupPacket>(bed.Packets().begin() + long(m_seen), bed.Packets().end());
    }
    std::vector<int> SentCommands() const
    {
        std::vector<int> commands;
        for (const PopupPacket& packet : Sent())
            commands.push_back(packet.command);
        return commands;
    }

    // The expected body of an 8303 request: five zero bytes, the list, the page, three zero bytes.
    // Page 2 of list A is 0 0 0 0 0 0 2 0 0 0. The page is narrowed to one byte, so this fits
    // pages up to 255.
    static std::vector<uint8_t> PageBody(int sub, int page)
    {
        return { 0, 0, 0, 0, 0, uint8_t(sub), uint8_t(page), 0, 0, 0 };
    }
    // The expected body of an 8301 request: five zero bytes, the list, then the name as two-byte
    // units, low byte first, with a two-byte terminator. The high byte is written as 0, so names
    // must stay below character 256. "Me" in list A gives 6 + 4 + 2 = 12 bytes.
    static std::vector<uint8_t> SearchBody(int sub, const std::wstring& name)
    {
        std::vector<uint8_t> body = { 0, 0, 0, 0, 0, uint8_t(sub) };
        for (wchar_t unit : name)
        {
            body.push_back(uint8_t(unit));
            body.push_back(0);
        }
        body.push_back(0);
        body.push_back(0);
        return body;
    }

    // Writes one row in the order the answers carry it; page and search answers share this layout.
    // The last int is derived from the rank (rank 14 gives 140), and the other numbers are the
    // same for each row.
    static void AddRow(CSendPacket* packet, int rank, const wchar_t* name)
    {
        packet->AddInt(rank);
        packet->AddByte(1);
        packet->AddInt(0);
        packet->AddWString(name, 12);
        packet->AddByte(20);
        packet->AddInt(1000);
        packet->AddInt(7);
        packet->AddInt(3);
        packet->AddInt(rank * 10);
    }
    // 8304 with ranks first.. of list A (sub 0) or B (sub 1); cut: the body's bytes kept.
    void DeliverPage(int sub, int first, int count, int cut = -1)
    {
        // Nine bytes come before the first row: the result (2), an int (4), then three single
        // bytes, of which the last two are the list and the row count. Cut lengths in the tests
        // are counted from the start of this body.
        CSendPacket page(8304);
        page.AddShort(0);
        page.AddInt(0);
        page.AddByte(0);
        page.AddByte(uint8_t(sub));
        page.AddByte(uint8_t(count));
        for (int rank = first; rank < first + count; ++rank)
            AddRow(&page, rank, (L"P" + std::to_wstring(rank)).c_str());
        Deliver(page, cut);
    }
    void DeliverPageResult(int result)
    {
        // Carries nothing after the result, so it suits only results with which the screen does
        // not look for rows.
        CSendPacket page(8304);
        page.AddShort(int16_t(result));
        Deliver(page);
    }
    void DeliverSearch(int rank, const wchar_t* name, int season = 0, int kind = 0, int cut = -1)
    {
        // The result takes bytes 0 and 1, the season 2 to 5, the kind byte 6, and the row starts
        // at byte 7. The cuts used in the short-answer test are picked from these offsets.
        CSendPacket answer(8302);
        answer.AddShort(0);
        answer.AddInt(season);
        answer.AddByte(uint8_t(kind));
        AddRow(&answer, rank, name);
        Deliver(answer, cut);
    }
    // A negative cut delivers the whole body. The packet goes straight to the screen, not through
    // the manager, and the screen must claim it even when it is cut short.
    void Deliver(const CSendPacket& sent, int cut = -1)
    {
        auto packet = cut < 0 ? Received(sent) : ReceivedCut(sent, int16_t(cut));
        EXPECT_TRUE(ranking->OnPacket(packet.get()));
    }

    void Command(int id) { ranking->OnCommand(id); }
    void TypeSearch(const wchar_t* text)
    {
        ranking->GetControl(CRankingStage::IdSearchName)->AsIMEEditBox()->SetText(text, false);
    }
    bool Enabled(int id) const { return ranking->GetControl(id)->GetEnabled(); }
    // Both conditions are needed: a control counts as shown only while it is active and visible.
    static bool Shown(KepGuiControl* control) { return control->IsActive() && control->IsVisible(); }
    // The row controls have consecutive ids from IdFirstRow, so row must stay within 0 to RowCount
    // - 1.
    CGuiCtrlRankingInfo* Row(int row) const
    {
        return static_cast<CGuiCtrlRankingInfo*>(ranking->GetControl(CRankingStage::IdFirstRow + row));
    }
    CGuiCtrlRankingInfo* SearchRow() const
    {
        return static_cast<CGuiCtrlRankingInfo*>(ranking->GetControl(CRankingStage::IdPersonalSearchRank));
    }
    // The ranks the ten rows show, 0 for a hidden row.
    std::vector<int> ShownRanks() const
    {
        // A row without an entry also counts as 0. The ranks delivered here start at 1, so 0
        // cannot be mistaken for a real one.
        std::vector<int> ranks;
        for (int row = 0; row < CRankingStage::RowCount; ++row)
            ranks.push_back(
                Shown(Row(row)) && Row(row)->GetRankingEntry() != nullptr ? Row(row)->GetRankingEntry()->m_rank : 0);
        return ranks;
    }
    // The expected counterpart of ShownRanks(): Ranks(21, 5) is 21 to 25 followed by zeros up to
    // RowCount, and Ranks(0, 0) means that all rows are hidden. The count must not exceed
    // RowCount.
    static std::vector<int> Ranks(int first, int count)
    {
        std::vector<int> ranks(CRankingStage::RowCount, 0);
        for (int row = 0; row < count; ++row)
            ranks[size_t(row)] = first + row;
        return ranks;
    }

    CRankingStage* ranking = nullptr;
    // How many of the bed's packets had been recorded at the last Forget().
    size_t m_seen = 0;
};

}

TEST_F(RankingStageTest, LayoutLoadsAndBindsEveryControl)
{
    for (int id = 0; id < CRankingStage::BindingCount; ++id)
        EXPECT_NE(nullptr, ranking->GetControl(id)) << id;
    EXPECT_NE(nullptr, ranking->GetControl(CRankingStage::IdSearchName)->AsIMEEditBox());
}

TEST_F(RankingStageTest, TheFirstOpeningAsksForPageOneAndTheOwnRankingAndTheNextOnlyForTheRanking)
{
    Forget();
    Open();
    // An assertion that stops the test, because the next lines index the first two packets.
    ASSERT_EQ((std::vector<int>{ 8303, 8301 }), SentCommands());
    EXPECT_EQ(PageBody(0, 1), Sent()[0].body);
    EXPECT_EQ(SearchBody(0, L"Me"), Sent()[1].body);
    EXPECT_TRUE(ranking->IsPagePending());
    EXPECT_FALSE(ranking->IsSearchPending()) << "the own-ranking request is no search of the player's";

    // The answer fills the shared ranking data, which outlives the closing of the screen. That is
    // why the second opening finds page 1 held and sends only the 8301 request.
    DeliverPage(0, 1, 10);
    manager->ChangeStage(5);
    Forget();
    manager->ChangeStage(16);
    ASSERT_EQ((std::vector<int>{ 8301 }), SentCommands());
    EXPECT_FALSE(ranking->IsPagePending());
}

// The edge cases of paging and searching, each from a fresh opening with page 1 of list A held
// (the answer brings a page left at 2 back to 1).
TEST_F(RankingStageTest, PagingAndSearchingSendWhatTheirEdgesAllow)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and receive the fixture as an
        // argument. They reach its helpers through a base-class pointer, which C++ allows only
        // because those helpers are public.
        void (*act)(RankingStageTest* test);
        std::vector<int> sent;
        std::vector<uint8_t> body;
        int page;
    };
    const Case cases[] = {
        { "btNextPage on page 1 asks for page 2",
          [](RankingStageTest* test) { test->Command(CRankingStage::IdNextPage); },
          { 8303 },
          PageBody(0, 2),
          2 },
        { "btPrevPage on page 1 sends nothing",
          [](RankingStageTest* test) { test->Command(CRankingStage::IdPrevPage); },
          {},
          {},
          1 },
        { "a one-character search sends nothing",
          [](RankingStageTest* test)
          {
              test->TypeSearch(L"a");
              test->Command(CRankingStage::IdSearch);
          },
          {},
          {},
          1 },
        { "\"ab\" is searched in the current tab",
          [](RankingStageTest* test)
          {
              // The tab change is answered and then forgotten, so that only the search is left to
              // compare. The 1 in the expected body shows that the search follows the open tab.
              test->Command(CRankingStage::IdFirstPersonalTab + 1);
              test->DeliverPage(1, 1, 10);
              test->Forget();
              test->TypeSearch(L"ab");
              test->Command(CRankingStage::IdSearch);
          },
          { 8301 },
          SearchBody(1, L"ab"),
          1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The data is emptied before the screen opens again, so each case starts with the page
        // request of a first opening.
        CRankingData::GetInstance()->ResetForTests();
        manager->ChangeStage(5);
        Open();
        DeliverPage(0, 1, 10);
        Forget();
        c.act(this);
        ASSERT_EQ(c.sent, SentCommands());
        // An empty expected body means that nothing was sent, and then there is no first packet to
        // index.
        if (!c.body.empty())
        {
            EXPECT_EQ(c.body, Sent()[0].body);
        }
        // The page checked is that of list A, even in the case that moves to list B.
        EXPECT_EQ(c.page, ranking->GetPersonalPage(0));
    }
}

TEST_F(RankingStageTest, AnEmptyPageBringsThePageBackToTheLastOneHeld)
{
    Open();
    DeliverPage(0, 1, 10);
    Command(CRankingStage::IdNextPage);
    // The page number moves when the request goes out, not when the answer comes.
    EXPECT_EQ(2, ranking->GetPersonalPage(0));
    EXPECT_TRUE(ranking->IsPagePending());
    EXPECT_FALSE(Enabled(CRankingStage::IdPrevPage));
    EXPECT_FALSE(Enabled(CRankingStage::IdNextPage));
    // An answer without rows means there is no page 2. With ten ranks held, the last page held is
    // 1, so the screen returns there and shows ranks 1 to 10 again.
    DeliverPage(0, 11, 0);
    EXPECT_EQ(1, ranking->GetPersonalPage(0));
    EXPECT_EQ(Ranks(1, 10), ShownRanks());
    EXPECT_TRUE(Enabled(CRankingStage::IdPrevPage));
    EXPECT_TRUE(Enabled(CRankingStage::IdNextPage));
}

TEST_F(RankingStageTest, PageButtonsStayDisabledOnlyWhileARequestIsOut)
{
    Open();
    EXPECT_FALSE(Enabled(CRankingStage::IdNextPage));
    // A failed result brings no rows but still ends the request; otherwise the page buttons would
    // stay disabled.
    DeliverPageResult(-1);
    EXPECT_FALSE(ranking->IsPagePending());
    EXPECT_TRUE(Enabled(CRankingStage::IdPrevPage));
    EXPECT_TRUE(Enabled(CRankingStage::IdNextPage));

    // In session mode 1 (UDP only) nothing goes out: the flags follow the send and stay clear.
    bed.SetSessionMode(1);
    Forget();
    Command(CRankingStage::IdNextPage);
    // Three characters pass the minimum length, so it is the session mode that holds this search
    // back.
    TypeSearch(L"Kit");
    Command(CRankingStage::IdSearch);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(ranking->IsPagePending());
    EXPECT_FALSE(ranking->IsSearchPending());
    EXPECT_TRUE(Enabled(CRankingStage::IdNextPage));
    EXPECT_TRUE(Enabled(CRankingStage::IdSearch));
}

TEST_F(RankingStageTest, TheOwnNameSetsTheRankAndAnotherNameShowsOnlyAfterASearch)
{
    Open();
    const std::wstring label = g_clientContext.GetText("GUIPOP_GUILD_RANKING");
    EXPECT_EQ(label + L":0", ranking->GetStatic(CRankingStage::IdMyCharacterRanking)->GetText());
    // The answer belongs to the player because of its name. It sets the own rank with no search
    // pending, and the search row stays hidden.
    DeliverSearch(14, L"Me");
    EXPECT_EQ(14, ranking->GetOwnRanking());
    EXPECT_EQ(label + L":14", ranking->GetStatic(CRankingStage::IdMyCharacterRanking)->GetText());
    EXPECT_STREQ(L"Me", ranking->GetStatic(CRankingStage::IdMyCharacterName)->GetText());
    EXPECT_FALSE(Shown(SearchRow()));

    DeliverSearch(40, L"Kit");
    EXPECT_FALSE(Shown(SearchRow())) << "nobody searched for Kit";
    EXPECT_EQ(14, ranking->GetOwnRanking());

    TypeSearch(L"Kit");
    Command(CRankingStage::IdSearch);
    EXPECT_TRUE(ranking->IsSearchPending());
    EXPECT_FALSE(Enabled(CRankingStage::IdSearch));
    DeliverSearch(40, L"Kit");
    EXPECT_FALSE(ranking->IsSearchPending());
    EXPECT_TRUE(Enabled(CRankingStage::IdSearch));
    ASSERT_TRUE(Shown(SearchRow()));
    EXPECT_EQ(40, SearchRow()->GetRankingEntry()->m_rank);
    // The searched player's rank 40 goes to the search row only; the own rank of 14 is untouched.
    EXPECT_EQ(14, ranking->GetOwnRanking());
}

TEST_F(RankingStageTest, RowsShowTheCurrentPageAndHideTheRest)
{
    Open();
    EXPECT_EQ(Ranks(0, 0), ShownRanks());
    DeliverPage(0, 1, 10);
    EXPECT_EQ(Ranks(1, 10), ShownRanks());
    Command(CRankingStage::IdNextPage);
    DeliverPage(0, 11, 10);
    Command(CRankingStage::IdNextPage);
    DeliverPage(0, 21, 5);
    EXPECT_EQ(3, ranking->GetPersonalPage(0));
    EXPECT_EQ(Ranks(21, 5), ShownRanks());
    // Going back needs no new answer: ranks 11 to 20 are still held and are shown at once.
    Command(CRankingStage::IdPrevPage);
    EXPECT_EQ(Ranks(11, 10), ShownRanks());

    Command(CRankingStage::IdFirstPersonalTab + 1);
    EXPECT_EQ(Ranks(0, 0), ShownRanks()) << "list B holds nothing yet";
    EXPECT_FALSE(ranking->GetControl(CRankingStage::IdFirstPersonalTab + 2)->IsVisible());
    EXPECT_FALSE(ranking->GetControl(CRankingStage::IdFirstPersonalTab + 3)->IsVisible());
}

TEST_F(RankingStageTest, TheGuildKindHidesEveryRow)
{
    Open();
    DeliverPage(0, 1, 10);
    Forget();
    Command(CRankingStage::IdRankGuild);
    EXPECT_EQ(CRankingStage::KindGuild, ranking->GetKind());
    EXPECT_EQ((std::vector<int>{ 8303 }), SentCommands());
    for (int row = 0; row < CRankingStage::RowCount; ++row)
    {
        // Neither set of rows may show: the personal ones belong to the other kind, and no guild
        // answer has been delivered.
        EXPECT_FALSE(Shown(Row(row))) << row;
        EXPECT_FALSE(Shown(ranking->GetControl(CRankingStage::IdFirstGuildRow + row))) << row;
    }
    EXPECT_FALSE(Shown(ranking->GetControl(CRankingStage::IdFirstPersonalTab)));
    EXPECT_TRUE(Shown(ranking->GetControl(CRankingStage::IdFirstGuildTab)));

    Command(CRankingStage::IdRankPersonal);
    // The personal page survived the visit to the guild kind, so its rows return without a new
    // answer.
    EXPECT_EQ(Ranks(1, 10), ShownRanks());
    EXPECT_FALSE(Shown(ranking->GetControl(CRankingStage::IdFirstGuildTab)));
}

// Answers cut inside their bodies read nothing and only clear their flags; answers of a later
// season or an unknown kind change nothing.
TEST_F(RankingStageTest, ShortOrForeignAnswersOnlyClearTheirFlags)
{
    Open();
    // The cut is written as result (2), rest of the header (7) and 50 bytes of rows. The header
    // still promises ten rows, which need far more than 50 bytes, so the whole page is dropped,
    // not just the missing part.
    DeliverPage(0, 1, 10, 2 + 7 + 50);
    EXPECT_FALSE(ranking->IsPagePending());
    EXPECT_EQ(Ranks(0, 0), ShownRanks());
    EXPECT_EQ(nullptr, CRankingData::GetInstance()->GetRowA(0, 0)) << "a cut page holds none of its rows";
    DeliverPage(0, 1, 10, 1);
    EXPECT_EQ(Ranks(0, 0), ShownRanks());

    struct Case
    {
        const char* what;
        int season;
        int kind;
        int cut;
    };
    // Cut 1 ends inside the result, cut 6 just before the kind byte, and cut 20 is 13 bytes into
    // the row, past its rank. A rank that could already be read must still not be used. A cut of
    // -1 delivers the answer whole.
    const Case cases[] = {
        { "cut in the result", 0, 0, 1 }, { "cut in the kind", 0, 0, 6 },  { "cut in the row", 0, 0, 20 },
        { "a later season", 1, 0, -1 },   { "an unknown kind", 0, 2, -1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Searching for the own name makes the check strict: a complete, matching answer would set
        // the own rank to 9. Each case also has to clear the pending flag, or the next search
        // could not start cleanly.
        TypeSearch(L"Me");
        Command(CRankingStage::IdSearch);
        ASSERT_TRUE(ranking->IsSearchPending());
        DeliverSearch(9, L"Me", c.season, c.kind, c.cut);
        EXPECT_FALSE(ranking->IsSearchPending());
        EXPECT_EQ(0, ranking->GetOwnRanking());
        EXPECT_FALSE(Shown(SearchRow()));
    }
}

TEST_F(RankingStageTest, TheSceneShowsTheCharacterWhileTheScreenIsOpen)
{
    // The engine is declared before the match, so it is destroyed after it. The match must exist
    // before the screen opens, since opening puts the character in as player 0 and leaving takes
    // it out again.
    RecordingMatchEngine matchEngine;
    TennisGameMgr match(&matchEngine);
    Open();
    EXPECT_NE(nullptr, match.FindPlayerById(0));
    EXPECT_STREQ(L"Me", ranking->GetCharacterCopy().m_name);
    manager->ChangeStage(5);
    EXPECT_EQ(0, match.GetPlayerCount());
}
