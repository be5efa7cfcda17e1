/*
 * Checks the rows of the guild window: each gets a record and its child controls are read back for
 * text, visibility and icon stage. SetUp builds a new CGuiPopGuildSystem for each test, and the
 * rows are looked up by name in its layout instead of being constructed, so the link from layout
 * to row class is tested as well. The window is never opened; setting a record on a row is enough
 * to fill it. Two tests go further, to the packet a row's button sends and to the war record text
 * that GuildTexts builds.
 */
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/guild/CGuiCtrlGuildApplicationUser.h"
#include "client/popups/guild/CGuiCtrlGuildGoldUseInfo.h"
#include "client/popups/guild/CGuiCtrlGuildUser.h"
#include "client/popups/guild/CGuiCtrlGuildVoteInfo.h"
#include "client/popups/guild/CGuiCtrlQVGuildInfo.h"
#include "client/popups/guild/CGuiCtrlQVGuildWarInfo.h"
#include "client/popups/guild/CGuiPopGuildSystem.h"
#include "client/popups/guild/GuildTexts.h"
#include "tests/popups/guild/GuildFixture.h"

#include <functional>

namespace
{

// The rows as the guild window's layout makes them.
class GuildRowsTest : public GuildTest
{
protected:
    // The base SetUp runs first. If the layout is missing, the fatal ASSERT makes gtest skip the
    // test body, so no test looks for rows in an empty window.
    void SetUp() override
    {
        GuildTest::SetUp();
        m_window = m_bed.Build<CGuiPopGuildSystem>();
        ASSERT_NE(nullptr, m_window->GetLayout());
        m_bed.SetTarget(m_window);
    }

    template <class Row>
    Row* RowNamed(const char* name)
    {
        // Gives null both for a control of another class and for a name that is not found, which
        // is why the tests assert the row before using it.
        return dynamic_cast<Row*>(m_bed.Find(name));
    }

    static std::wstring TextOf(CGuiCustomControl* row, int child) { return row->GetChildStatic(child)->GetText(); }

    // A control counts as shown only with both flags set; either one alone is not enough.
    static bool Shown(KepGuiControl* control) { return control->IsActive() && control->IsVisible(); }

    PopupTestBed m_bed;
    CGuiPopGuildSystem* m_window = nullptr;
};

TEST_F(GuildRowsTest, TheLayoutMakesEveryRowClass)
{
    // Row 09 stands for the numbered member rows, so the layout has to make them at least that
    // far.
    EXPECT_NE(nullptr, RowNamed<CGuiCtrlGuildUser>("cGuildUserInfo_09"));
    EXPECT_NE(nullptr, RowNamed<CGuiCtrlGuildApplicationUser>("cGuildApplicationUser_00"));
    EXPECT_NE(nullptr, RowNamed<CGuiCtrlGuildGoldUseInfo>("cGuildGoldUseInfo_00"));
    EXPECT_NE(nullptr, RowNamed<CGuiCtrlGuildVoteInfo>("cGuildVoteInfo_00"));
    EXPECT_NE(nullptr, RowNamed<CGuiCtrlQVGuildInfo>("cQVGuildInfo_00"));
    EXPECT_NE(nullptr, RowNamed<CGuiCtrlQVGuildWarInfo>("cQVGuildWarInfo_00"));
}

TEST_F(GuildRowsTest, MemberRowShowsTheMarkOfItsGrade)
{
    struct Case
    {
        uint8_t grade;
        bool ranking, master, subMaster;
    };
    // The grade does not follow the order of the children: grade 3 lights child 1, the master
    // mark, and grade 2 lights child 2, the sub-master mark. Grade 0 lights none.
    const Case cases[] = {
        { 0, false, false, false },
        { 1, true, false, false },
        { 2, false, false, true },
        { 3, false, true, false },
    };
    CGuiCtrlGuildUser* row = RowNamed<CGuiCtrlGuildUser>("cGuildUserInfo_00");
    ASSERT_NE(nullptr, row);
    // One row takes all four grades in turn, so a mark that is not switched off again shows up in
    // the next case.
    for (const Case& c : cases)
    {
        CGuildMember member = {};
        member.m_charId = 4;
        member.m_grade = c.grade;
        member.m_runningNumber = 7;
        member.m_level = 5;
        member.m_charType = 3;
        std::wcscpy(member.m_name, L"Dee");
        member.m_points = 1234;
        row->SetMember(&member);
        EXPECT_TRUE(Shown(row));
        EXPECT_EQ(c.ranking, Shown(row->GetChild(0))) << int(c.grade);
        EXPECT_EQ(c.master, Shown(row->GetChild(1))) << int(c.grade);
        EXPECT_EQ(c.subMaster, Shown(row->GetChild(2))) << int(c.grade);
        // Levels are padded to two digits, 5 becoming 05, while the points below are written as
        // they are.
        EXPECT_EQ(L"05", TextOf(row, 3));
        EXPECT_EQ(L"Dee", TextOf(row, 5));
        EXPECT_EQ(L"1234", TextOf(row, 6));
    }
    // Child 0 is both the ranking mark and the running number. The last record has grade 3, which
    // hides it, yet its text is still written.
    EXPECT_EQ(L"07", TextOf(row, 0));
}

TEST_F(GuildRowsTest, NullRecordHidesTheRowAndKeepsItsTexts)
{
    CGuiCtrlGuildGoldUseInfo* row = RowNamed<CGuiCtrlGuildGoldUseInfo>("cGuildGoldUseInfo_00");
    ASSERT_NE(nullptr, row);
    CGuildGoldLog record = {};
    record.m_amount = 300;
    std::wcscpy(record.m_userName, L"Bob");
    record.m_remainingGold = 700;
    row->SetGoldRecord(&record);
    EXPECT_TRUE(Shown(row));
    // Null means there is no record for this row: only the visibility changes, and the children
    // keep the values of the last record.
    row->SetGoldRecord(nullptr);
    EXPECT_FALSE(row->IsVisible());
    EXPECT_EQ(L"300", TextOf(row, 1));
    EXPECT_EQ(L"Bob", TextOf(row, 2));
    EXPECT_EQ(L"700", TextOf(row, 3));
}

TEST_F(GuildRowsTest, GuildEntryShowsAnIconPerAllowedType)
{
    CGuiCtrlQVGuildInfo* row = RowNamed<CGuiCtrlQVGuildInfo>("cQVGuildInfo_00");
    ASSERT_NE(nullptr, row);
    CGuildInfo guild;
    guild.m_guildId = 31;
    guild.m_name = L"Aces";
    guild.m_public = 0;
    guild.m_level = 3;
    guild.m_entryLevel = 12;
    // One icon per entry, in list order, on children 4 to 8. The 0 in the middle is a real type
    // with its own stage, not a gap, so three icons show and the last two stay hidden.
    guild.m_entryChecks = { 4, 0, 2 };
    row->SetGuild(&guild);
    EXPECT_EQ(L"Aces", TextOf(row, 0));
    EXPECT_EQ(GuildTexts::Text("GUIPOP_CHANGEROOMOPTION_PRIVATE"), TextOf(row, 1));
    EXPECT_EQ(L"03", TextOf(row, 2));
    EXPECT_EQ(L"12", TextOf(row, 3));
    const int stages[3] = { 4, 0, 2 };
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ(k < 3, Shown(row->GetChild(4 + k))) << k;
        if (k < 3)
        {
            EXPECT_EQ(stages[k], row->GetChild(4 + k)->GetStage()) << k;
        }
    }
    // Found at position 0, so the tooltip has to begin with the guild's name followed by a blank
    // line.
    EXPECT_EQ(0u,
              std::wstring(row->GetTooltip()).find(GuildTexts::Labelled("GUIPOP_GUILD_GUILD_NAME", L"Aces") + L"\n\n"));
}

TEST_F(GuildRowsTest, ACharacterTypeTheLayoutLacksShowsSetZeroNotThePreviousRecordsLook)
{
    // Each row is reused: a valid type first, then one past the layout's five sets.
    CGuiCtrlGuildUser* member = RowNamed<CGuiCtrlGuildUser>("cGuildUserInfo_00");
    CGuiCtrlGuildApplicationUser* applicant = RowNamed<CGuiCtrlGuildApplicationUser>("cGuildApplicationUser_00");
    CGuiCtrlQVGuildInfo* guildRow = RowNamed<CGuiCtrlQVGuildInfo>("cQVGuildInfo_00");
    ASSERT_NE(nullptr, member);
    ASSERT_NE(nullptr, applicant);
    ASSERT_NE(nullptr, guildRow);
    CGuildMember memberRecord = {};
    CGuildApplicant applicantRecord = {};
    CGuildInfo guildRecord;
    // Each case hides which record field carries the type, so one loop can test three row classes.
    // The lambdas capture the records and row pointers by reference, which holds because those
    // locals outlive the loop.
    struct Case
    {
        const char* row;
        std::function<void(uint8_t)> show;
        KepGuiControl* icon;
    };
    const Case cases[] = {
        { "member",
          [&](uint8_t type)
          {
              memberRecord.m_charType = type;
              member->SetMember(&memberRecord);
          },
          member->GetChild(4) },
        { "applicant",
          [&](uint8_t type)
          {
              applicantRecord.m_charType = type;
              applicant->SetApplicant(&applicantRecord);
          },
          applicant->GetChild(1) },
        { "guild entry",
          [&](uint8_t type)
          {
              // The whole list is replaced by one type, so child 4 is the icon to watch.
              guildRecord.m_entryChecks = { type };
              guildRow->SetGuild(&guildRecord);
          },
          guildRow->GetChild(4) },
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(nullptr, c.icon) << c.row;
        ASSERT_EQ(5, c.icon->GetElementCount()) << c.row;
        // With five sets the valid stages are 0 to 4: 5 is the first one missing and 255 the
        // largest value a byte can hold.
        for (uint8_t missing : { uint8_t(5), uint8_t(255) })
        {
            // Stage 3 is set again before each missing type, so a 0 afterwards can only come from
            // the fallback and not from an earlier pass.
            c.show(3);
            EXPECT_EQ(3, c.icon->GetStage()) << c.row;
            c.show(missing);
            EXPECT_EQ(0, c.icon->GetStage()) << c.row << " given " << int(missing);
        }
    }
}

TEST_F(GuildRowsTest, GuildEntryButtonApplies)
{
    CGuiCtrlQVGuildInfo* row = RowNamed<CGuiCtrlQVGuildInfo>("cQVGuildInfo_00");
    ASSERT_NE(nullptr, row);
    CGuildInfo guild;
    // Two different low bytes make the byte order visible: 0x0102 must arrive as 2, 1, 0, 0.
    guild.m_guildId = 0x0102;
    row->SetGuild(&guild);
    row->OnCommand(9);
    ASSERT_FALSE(m_bed.Packets().empty());
    EXPECT_EQ(8209, m_bed.Packets().back().command);
    EXPECT_EQ((std::vector<uint8_t>{ 2, 1, 0, 0 }), m_bed.Packets().back().body);
}

TEST_F(GuildRowsTest, WarRowPercentageNeverDividesByZero)
{
    struct Case
    {
        int32_t wins, losses;
        const wchar_t* shown;
    };
    // The share is wins out of wins plus losses: 3 and 1 give 3/4, or 75%. 1 and -1 sum to zero,
    // and 2 and -5 sum to -3; both must show 0% instead of dividing or going negative.
    const Case cases[] = {
        { 0, 5, L"0%" },
        { 1, -1, L"0%" },
        { 3, 1, L"75%" },
        { 2, -5, L"0%" },
    };
    CGuiCtrlQVGuildWarInfo* row = RowNamed<CGuiCtrlQVGuildWarInfo>("cQVGuildWarInfo_00");
    ASSERT_NE(nullptr, row);
    for (const Case& c : cases)
    {
        CGuildInfo guild;
        guild.m_warWins = c.wins;
        guild.m_warLosses = c.losses;
        row->SetGuild(&guild);
        EXPECT_EQ(c.shown, TextOf(row, 4)) << c.wins << "/" << c.losses;
    }
}

// The text has three outcomes. A sum of zero gives the "no record" wording, even for 1 and -1,
// where the war row shows 0%. A positive sum gives the percentage with both figures, and a
// negative sum keeps the figures but fixes the percentage at 0.
TEST_F(GuildRowsTest, WarRecordRule)
{
    EXPECT_EQ(GuildTexts::Labelled("GUIPOP_GUILD_WAR_RECORD", GuildTexts::Text("GUIPOP_GUILD_NO_GUILD_RECORD")),
              GuildTexts::WarRecord("GUIPOP_GUILD_WAR_RECORD", 0, 0));
    EXPECT_EQ(GuildTexts::Labelled("GUIPOP_GUILD_WAR_RECORD", L"100%(3/0)"),
              GuildTexts::WarRecord("GUIPOP_GUILD_WAR_RECORD", 3, 0));
    EXPECT_EQ(GuildTexts::Labelled("GUIPOP_GUILD_WAR_RECORD", L"0%(0/5)"),
              GuildTexts::WarRecord("GUIPOP_GUILD_WAR_RECORD", 0, 5));
    EXPECT_EQ(GuildTexts::WarRecord("GUIPOP_GUILD_WAR_RECORD", 0, 0),
              GuildTexts::WarRecord("GUIPOP_GUILD_WAR_RECORD", 1, -1))
        << "no games in sum";
    EXPECT_EQ(GuildTexts::Labelled("GUIPOP_GUILD_WAR_RECORD", L"0%(2/-5)"),
              GuildTexts::WarRecord("GUIPOP_GUILD_WAR_RECORD", 2, -5))
        << "a negative sum divides nothing";
}

}
