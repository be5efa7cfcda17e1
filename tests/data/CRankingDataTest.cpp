/*
 * Checks which page and search requests the ranking data sends and how it merges answered rows
 * into the lists it holds. ReadAnswer feeds rows in, RanksA reads them back, and the request calls
 * return whether a packet went out, with its bytes in s_sent. The ranking object is a singleton
 * that outlives a test, so the fixture empties it before and after each one.
 */
#include "client/data/CRankingData.h"
#include "tests/data/AccountFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

class RankingTest : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        Ranking()->ResetForTests();
    }

    void TearDown() override
    {
        Ranking()->ResetForTests();
        AccountTest::TearDown();
    }

    static CRankingData* Ranking() { return CRankingData::GetInstance(); }

    // A page answer behind its result word, as the ranking screen hands it on.
    static void ReadAnswer(int32_t season, uint8_t kind, uint8_t sub, const std::vector<int32_t>& ranks,
                           const wchar_t* name = nullptr)
    {
        CSendPacket answer(8304);
        answer.AddShort(0);
        answer.AddInt(season);
        answer.AddByte(kind);
        answer.AddByte(sub);
        answer.AddByte(uint8_t(ranks.size()));
        for (int32_t rank : ranks)
        {
            answer.AddInt(rank);
            answer.AddByte(3);
            answer.AddInt(0);
            // The temporary string lives until the end of this call, so its c_str stays valid
            // while the name is copied into the packet. The default name depends on the rank
            // alone, so sending a rank twice gives an identical row.
            answer.AddWString(name != nullptr ? name : (L"P" + std::to_wstring(rank)).c_str(), 12);
            answer.AddByte(20);
            answer.AddInt(1000);
            answer.AddInt(7);
            answer.AddInt(2);
            answer.AddInt(rank * 100);
        }
        std::unique_ptr<CReceivePacket> packet = Received(answer);
        // The result word has to be taken off first, because ReadRows expects to start at the
        // season.
        packet->GetShort();
        Ranking()->ReadRows(packet.get());
    }

    static std::vector<int32_t> RanksA()
    {
        std::vector<int32_t> ranks;
        // Ends at the first null row, so it relies on GetRowA giving null past the end.
        for (int i = 0; Ranking()->GetRowA(0, i) != nullptr; ++i)
            ranks.push_back(Ranking()->GetRowA(0, i)->m_rank);
        return ranks;
    }

    static std::vector<int32_t> Range(int32_t first, int32_t count)
    {
        std::vector<int32_t> ranks;
        for (int32_t rank = first; rank < first + count; ++rank)
            ranks.push_back(rank);
        return ranks;
    }
};

TEST_F(RankingTest, PagesAreAskedForOnlyWhenNotHeld)
{
    struct Case
    {
        int season;
        int kind;
        int sub;
        int page;
        bool sent;
    };
    // Season 0 alone is accepted, with sub 0 or 1 for kind 0 and only sub 0 for kind 1. Pages
    // count from 1 here, so page 0 is refused, while the last-page getters count from 0.
    const Case emptyCases[] = {
        { 0, 0, 0, 1, true },  { 0, 0, 1, 1, true },  { 0, 1, 0, 1, true },  { 0, 0, 2, 1, false },
        { 0, 1, 1, 1, false }, { 1, 0, 0, 1, false }, { 0, 2, 0, 1, false }, { 0, 0, 0, 0, false },
    };
    for (const Case& c : emptyCases)
    {
        SCOPED_TRACE(std::to_string(c.season) + " " + std::to_string(c.kind) + " " + std::to_string(c.sub));
        s_sent.clear();
        EXPECT_EQ(c.sent, Ranking()->RequestPage(c.season, c.kind, c.sub, c.page));
        EXPECT_EQ(c.sent ? 1u : 0u, s_sent.size());
    }
    s_sent.clear();
    Ranking()->RequestPage(0, 0, 1, 3);
    ASSERT_EQ(1u, s_sent.size());
    EXPECT_EQ(8303, s_sent[0].command);
    // Four bytes of season, one each for kind and sub, then four for the page with the low byte
    // first.
    EXPECT_EQ((std::vector<uint8_t>{ 0, 0, 0, 0, 0, 1, 3, 0, 0, 0 }), s_sent[0].body);

    // Ten rows fill page 1, so it is not asked for again; page 2 would start at rank 11 and is.
    ReadAnswer(0, 0, 0, Range(1, 10));
    EXPECT_FALSE(Ranking()->RequestPage(0, 0, 0, 1));
    EXPECT_TRUE(Ranking()->RequestPage(0, 0, 0, 2));
}

TEST_F(RankingTest, RowsAreHeldOnceInOrderOfRank)
{
    ReadAnswer(0, 0, 0, { 3, 1, 2 });
    EXPECT_EQ((std::vector<int32_t>{ 1, 2, 3 }), RanksA());
    // Rank 2 comes with the same name as before and is dropped as a repeat, while 4 is new.
    ReadAnswer(0, 0, 0, { 2, 4 });
    EXPECT_EQ((std::vector<int32_t>{ 1, 2, 3, 4 }), RanksA());
    // The same rank under another name is a tie and not a repeat, so both rows stay.
    ReadAnswer(0, 0, 0, { 2 }, L"Other");
    EXPECT_EQ((std::vector<int32_t>{ 1, 2, 2, 3, 4 }), RanksA());
    EXPECT_EQ(200, Ranking()->GetRowA(0, 1)->m_points);
    EXPECT_EQ(nullptr, Ranking()->GetRowA(1, 0));
    EXPECT_EQ(nullptr, Ranking()->GetRowA(0, -1));

    ReadAnswer(0, 0, 1, { 5 });
    ASSERT_NE(nullptr, Ranking()->GetRowB(0, 0));
    EXPECT_STREQ(L"P5", Ranking()->GetRowB(0, 0)->m_name);
}

TEST_F(RankingTest, AnswersOfOtherKindsAndSeasonsAreIgnored)
{
    // Each answer is off in one value only, the kind, the season or the sub, so each check is
    // tested alone.
    ReadAnswer(0, 1, 0, { 1 });
    ReadAnswer(1, 0, 0, { 1 });
    ReadAnswer(0, 0, 2, { 1 });
    EXPECT_EQ(nullptr, Ranking()->GetGuildRow(0, 0));
    EXPECT_EQ(nullptr, Ranking()->GetRowA(0, 0));
    EXPECT_EQ(nullptr, Ranking()->GetRowB(0, 0));
}

TEST_F(RankingTest, LastPageCountsTenRowsAPage)
{
    struct Case
    {
        int rows;
        int lastPage;
    };
    // For one row or more the last page is (rows - 1) / 10: ten rows give 0, eleven give 1,
    // twenty-one give 2. No rows give 0 as well, so 0 does not prove that a page is held.
    const Case cases[] = { { 0, 0 }, { 10, 0 }, { 11, 1 }, { 20, 1 }, { 21, 2 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rows);
        Ranking()->ResetForTests();
        if (c.rows > 0)
            ReadAnswer(0, 0, 0, Range(1, c.rows));
        EXPECT_EQ(c.lastPage, Ranking()->GetLastPageA(0));
        EXPECT_EQ(0, Ranking()->GetLastPageB(0));
    }
    EXPECT_EQ(0, Ranking()->GetLastGuildPage(0));
}

TEST_F(RankingTest, SearchSendsTheNameCutToTwelveCharacters)
{
    EXPECT_TRUE(Ranking()->RequestSearch(0, 0, 1, L"ABCDEFGHIJKLMNO"));
    ASSERT_EQ(1u, s_sent.size());
    EXPECT_EQ(8301, s_sent[0].command);
    // Six bytes of season, kind and sub, then twelve two-byte letters and a two-byte zero, 32
    // bytes in all.
    std::vector<uint8_t> expected = { 0, 0, 0, 0, 0, 1 };
    for (char letter : std::string("ABCDEFGHIJKL"))
    {
        expected.push_back(uint8_t(letter));
        expected.push_back(0);
    }
    expected.push_back(0);
    expected.push_back(0);
    EXPECT_EQ(expected, s_sent[0].body);
    EXPECT_FALSE(Ranking()->RequestSearch(1, 0, 0, L"A"));
    EXPECT_FALSE(Ranking()->RequestSearch(0, 2, 0, L"A"));
    EXPECT_EQ(1u, s_sent.size());
}

TEST_F(RankingTest, RequestsThatCannotGoOutSaySo)
{
    // The same kinds of request succeed in the tests above, so false here can only come from the
    // failed send.
    s_sendWorks = false;
    EXPECT_FALSE(Ranking()->RequestPage(0, 0, 0, 1));
    EXPECT_FALSE(Ranking()->RequestSearch(0, 0, 0, L"A"));
}

}
