/*
 * Tests the popup that lists the challenge log in pages of ten rows. A double supplies 23
 * generated entries as log 1 and records each sort request without carrying it out, so the rows
 * keep their generated order while the requests can be checked. SetUp hands the source over before
 * opening the popup, because opening already reads the log and asks for a first sort. The cases
 * then click arrows, headers and tabs and compare the page label, rows and sort calls.
 */
#include "client/popups/quest/CGuiPopMapProgressLog.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/quest/IMapModeSource.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace
{

// Log 1 holds 23 entries, the other logs none; the sort calls are recorded, not carried out.
class ChallengeLogDouble : public IMapModeSource
{
public:
    const MapQuestLocation* FindLocation(int) override { return nullptr; }
    const MapQuestChallenge* FindChallenge(int) override { return nullptr; }
    int GetQuestLogSize(int log) override { return log == 1 ? static_cast<int>(entries.size()) : 0; }
    const MapQuestLogEntry* GetQuestLogEntry(int log, int n) override
    {
        // An index outside the log, or a log other than 1, gives null rather than an entry.
        return log == 1 && n >= 0 && n < static_cast<int>(entries.size()) ? &entries[n] : nullptr;
    }
    void SortQuestLog(int log, int column, bool ascending) override { sorts.emplace_back(log, column, ascending); }
    void ResetSelectedLocation() override {}

    std::vector<MapQuestLogEntry> entries;
    std::vector<std::tuple<int, int, bool>> sorts;
};

class ProgressLogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The fields are index, mode, level, won, played and done. For i = 3 that makes mode 7,
        // level 4, 3 won of 4 and not done, which should read as Unknown, 3 / 4 and Open.
        for (int i = 0; i < 23; ++i)
            source.entries.push_back({ 100 + i, i % 4 == 3 ? 7 : i % 3, i + 1, i % 5, 4, i % 2 == 0 });
        popup = bed.Build<CGuiPopMapProgressLog>();
        ASSERT_NE(nullptr, popup->GetLayout());
        popup->SetSource(&source);
        ASSERT_TRUE(bed.Open(popup));
    }

    std::wstring Page() const { return popup->GetStatic(4)->GetText(); }
    // Each column is a block of ten statics starting at 11, 21, 31 and 41, so row must be 0 to 9.
    // The texts come back as level, mode, won / played and state.
    std::vector<std::wstring> Row(int row) const
    {
        return { popup->GetStatic(11 + row)->GetText(), popup->GetStatic(21 + row)->GetText(),
                 popup->GetStatic(31 + row)->GetText(), popup->GetStatic(41 + row)->GetText() };
    }

    PopupTestBed bed;
    ChallengeLogDouble source;
    CGuiPopMapProgressLog* popup = nullptr;
};

}

TEST_F(ProgressLogTest, ShowsTenEntriesAPageWithTheirTexts)
{
    EXPECT_STREQ(L"Won / Played", popup->GetButton(9)->GetText());
    EXPECT_EQ(L"01/03", Page());
    EXPECT_EQ((std::vector<std::wstring>{ L"1", L"Basic", L"0 / 4", L"Completed" }), Row(0));
    EXPECT_EQ((std::vector<std::wstring>{ L"2", L"Battle", L"1 / 4", L"Open" }), Row(1));
    EXPECT_EQ((std::vector<std::wstring>{ L"3", L"Guardian battle", L"2 / 4", L"Completed" }), Row(2));
    EXPECT_EQ((std::vector<std::wstring>{ L"4", L"Unknown", L"3 / 4", L"Open" }), Row(3));
    // Opening the popup has itself asked for log 1 sorted by column 0 ascending.
    EXPECT_EQ(std::make_tuple(1, 0, true), source.sorts.back());
}

TEST_F(ProgressLogTest, PagesStayWithinTheLog)
{
    struct Step
    {
        const char* button;
        const wchar_t* page;
        const wchar_t* firstLevel;
        const wchar_t* fourthLevel;
    };
    // The 23 entries fill pages of 10, 10 and 3, so the fourth row of page three is blank. An
    // arrow at either end leaves the page as it is.
    const Step steps[] = {
        { "btArrowLeft", L"01/03", L"1", L"4" },   { "btArrowRight", L"02/03", L"11", L"14" },
        { "btArrowRight", L"03/03", L"21", L"" },  { "btArrowRight", L"03/03", L"21", L"" },
        { "btArrowLeft", L"02/03", L"11", L"14" },
    };
    for (const Step& step : steps)
    {
        ASSERT_TRUE(bed.Click(step.button));
        EXPECT_EQ(step.page, Page()) << step.button;
        EXPECT_EQ(step.firstLevel, Row(0)[0]);
        EXPECT_EQ(step.fourthLevel, Row(3)[0]);
    }
}

TEST_F(ProgressLogTest, HeadersSortByTheirColumnTurningItsDirection)
{
    // Starting from the second page shows that a sort goes back to the first.
    ASSERT_TRUE(bed.Click("btArrowRight"));
    struct Step
    {
        const char* header;
        int column;
        bool ascending;
    };
    // Each column remembers its own direction. Column 0 was sorted ascending on opening, so its
    // first click gives descending, while columns 2 and 3 start ascending. Sorting by column 3 in
    // between doesn't disturb column 0, whose next click is ascending again.
    const Step steps[] = { { "btHeader3", 2, true },
                           { "btHeader3", 2, false },
                           { "btHeader1", 0, false },
                           { "btHeader4", 3, true },
                           { "btHeader1", 0, true } };
    for (const Step& step : steps)
    {
        ASSERT_TRUE(bed.Click(step.header));
        EXPECT_EQ(std::make_tuple(1, step.column, step.ascending), source.sorts.back()) << step.header;
        EXPECT_EQ(0, popup->GetPage());
    }
}

TEST_F(ProgressLogTest, TabsShowTheirLogAndAnEmptyLogShowsPageOneOfNone)
{
    struct Step
    {
        int tab;
        int log;
        const wchar_t* page;
        const wchar_t* firstLevel;
    };
    // Tabs 0, 1 and 2 show logs 1, 2 and 0. An empty log has zero pages but its label still starts
    // at 01.
    const Step steps[] = { { 1, 2, L"01/00", L"" }, { 2, 0, L"01/00", L"" }, { 0, 1, L"01/03", L"1" } };
    for (const Step& step : steps)
    {
        popup->OnCommand(step.tab);
        EXPECT_EQ(step.log, popup->GetShownLog()) << step.tab;
        EXPECT_EQ(step.page, Page());
        EXPECT_EQ(step.firstLevel, Row(0)[0]);
        // Row 9 of the first page is entry i = 9, which is odd and so not done. An empty log must
        // also clear this last row.
        EXPECT_EQ(step.log == 1 ? L"Open" : L"", Row(9)[3]);
    }
    ASSERT_TRUE(bed.Click("btClose"));
    EXPECT_FALSE(popup->IsOpen());
}
