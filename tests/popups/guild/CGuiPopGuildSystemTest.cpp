/*
 * Drives the guild window on the popup bed without drawing it. Tests deliver answer bodies built
 * by the fixture, or issue the command and notify codes that controls and message boxes raise.
 * They then read the window's page, tab and rank, the recorded packets, the message boxes and the
 * visibility of named controls. Opening the window already sends five requests, so later checks
 * look at the newest packet of a command or count from a mark taken beforehand. Several tables run
 * all their cases on one window, whose state carries over from case to case.
 */
#include "client/popups/guild/CGuiPopGuildSystem.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/popups/guild/CGuiCtrlGuildGoldUseInfo.h"
#include "client/popups/guild/CGuiCtrlGuildUser.h"
#include "client/popups/guild/GuildTexts.h"
#include "tests/popups/guild/GuildFixture.h"

#include <functional>

namespace
{

// Adds an open guild window to the guild fixture. The bed is a member of this derived class, so it
// is built after the base's custom control scope and destroyed before it.
class GuildWindowTest : public GuildTest
{
protected:
    void SetUp() override
    {
        GuildTest::SetUp();
        // Set after the base set-up, which resets the account. 20000 lies above the 10000 that
        // creation must exceed, so gold blocks nothing unless a test lowers it.
        g_userInfo.SetGold(20000);
        m_window = m_bed.Build<CGuiPopGuildSystem>();
        ASSERT_NE(nullptr, m_window->GetLayout());
        ASSERT_TRUE(m_bed.Open(m_window));
        m_bed.SetTarget(m_window);
    }

    // Keeps the order of sending, so a comparison checks the sequence as well as the set.
    std::vector<int> SentCommands() const
    {
        std::vector<int> commands;
        for (const PopupPacket& packet : m_bed.Packets())
            commands.push_back(packet.command);
        return commands;
    }

    // Searches to the end because the same command may have gone out earlier, as the list requests
    // do on opening. Null means it was not sent. Read the result before anything more is sent.
    const PopupPacket* LastSent(int command) const
    {
        const PopupPacket* found = nullptr;
        for (const PopupPacket& packet : m_bed.Packets())
        {
            if (packet.command == command)
                found = &packet;
        }
        return found;
    }

    // Names the newest box, whichever step raised it. A test that expects silence therefore
    // compares the number of boxes first.
    std::string LastBoxKey() const { return m_bed.Boxes().empty() ? std::string() : m_bed.Boxes().back().key; }

    // A missing control or one that is no static gives "?", so a wrong name fails the text
    // comparison instead of dereferencing null.
    std::wstring TextOf(const char* name) const
    {
        KepGuiControl* control = m_bed.Find(name);
        return control != nullptr && control->AsStatic() != nullptr ? control->AsStatic()->GetText() : L"?";
    }

    // Both flags are needed, and a name the layout lacks also gives false.
    bool Shown(const char* name) const
    {
        KepGuiControl* control = m_bed.Find(name);
        return control != nullptr && control->IsActive() && control->IsVisible();
    }

    // With the default master "Ann", the current character's name, the window takes the master's
    // rank; another name gives a lower one. A failed assertion here leaves only this helper, not
    // the calling test.
    void BecomeMember(const wchar_t* master = L"Ann", const std::vector<const wchar_t*>& subs = {})
    {
        ASSERT_TRUE(m_bed.Deliver(8206, OwnGuild(master, subs).bytes));
        m_bed.CloseBox();
    }

    PopupTestBed m_bed;
    CGuiPopGuildSystem* m_window = nullptr;
};

TEST_F(GuildWindowTest, OpeningAsksForTheOwnGuildAndEveryList)
{
    // Four of these are answered in the tests under the next number: 8207 by 8208, 8216 by 8217,
    // 8218 by 8219 and 8236 by 8237. 8205 is answered by 8206.
    EXPECT_EQ((std::vector<int>{ 8205, 8207, 8216, 8218, 8236 }), SentCommands());
    EXPECT_EQ(CGuiPopGuildSystem::PageNoGuild, m_window->GetPageState());
    EXPECT_FALSE(Shown("btQVleague")) << "the league tab cannot be chosen";
    EXPECT_FALSE(Shown("btTabMyGuild04")) << "nor the vote sub-tab";
    EXPECT_FALSE(Shown("btQVGuildSearch"));
}

TEST_F(GuildWindowTest, ActionAnswersShowTheirTextsAndReloadTheirLists)
{
    struct Case
    {
        int command;
        // One value is the result alone; two are a decision byte and then the result. { 1, -5 }
        // becomes the bytes 01 FB FF.
        std::vector<int> head;
        // An empty key means that no box may appear.
        const char* key;
        // The commands the window must send in response, in order; a refusal reloads nothing.
        std::vector<int> requests;
    };
    // The texts do not follow the result number evenly: -5 gives MSG_GUILD_MEMBER_FAILED_5 after
    // 8226 but MSG_GUILD_MEMBER_FAILED_6 after 8228 and 8231. A result without a text, such as -7
    // after 8213, is passed over in silence. The success of 8234 carries an amount and has its own
    // test below.
    const Case cases[] = {
        { 8202, { 0 }, "MSG_GUILD_VALID_NAME", {} },
        { 8202, { -1 }, "MSG_GUILD_INVALID_NAME", {} },
        { 8202, { -10 }, "MSG_FORCE_DISCONNECTED_QUIT_DB_ERROR", {} },
        { 8204, { 0 }, "MSG_GUILD_CREATION_SUCCESS", { 8205 } },
        { 8204, { -1 }, "MSG_GUILD_INVALID_NAME", {} },
        { 8204, { -3 }, "MSG_GUILD_CREATION_FAILED_3", {} },
        { 8213, { 0 }, "MSG_GUILD_SECESSION_SUCCESS", { 8205, 8218 } },
        { 8213, { -2 }, "MSG_GUILD_SECESSION_FAILED_2", {} },
        { 8222, { 1, 0 }, "MSG_GUILD_PRE_MEMBER_SUCCESS", { 8216, 8218 } },
        { 8222, { 0, 0 }, "MSG_GUILD_PRE_MEMBER_REJECTION_SUCCESS", { 8216, 8218 } },
        { 8222, { 1, -5 }, "MSG_GUILD_PRE_MEMBER_FAILED_5", {} },
        { 8224, { 0 }, "MSG_GUILD_PRE_MEMBER_SUCCESS", { 8205, 8218 } },
        { 8224, { -4 }, "MSG_GUILD_MEMBER_FAILED_4", {} },
        { 8226, { 1, 0 }, "MSG_GUILD_SUB_MASTER_NOMINATION_SUCCESS", { 8205, 8218 } },
        { 8226, { 0, 0 }, "MSG_GUILD_SUB_MASTER_DISMISAL_SUCCESS", { 8205, 8218 } },
        { 8226, { 0, -5 }, "MSG_GUILD_MEMBER_FAILED_5", {} },
        { 8228, { 0 }, "MSG_GUILD_MEMBER_FORCE_OUT_SUCCESS", { 8205, 8218 } },
        { 8228, { -5 }, "MSG_GUILD_MEMBER_FAILED_6", {} },
        { 8231, { 0 }, "", {} },
        { 8231, { -5 }, "MSG_GUILD_MEMBER_FAILED_6", {} },
        { 8231, { -10 }, "MSG_FORCE_DISCONNECTED_QUIT_DB_ERROR", {} },
        { 8234, { -1 }, "MSG_GUILD_MEMBER_FAILED_2", {} },
        { 8234, { -2 }, "MSG_YOU_ARE_SHORT_OF_GUILD_GOLD", {} },
        { 8234, { -3 }, "MSG_OUT_OF_WITHDRAWAL_GOLD_RANGE", {} },
        { 8213, { -7 }, "", {} },
    };
    for (const Case& c : cases)
    {
        Body body;
        // 8222 and 8226 carry their decision byte before the result.
        if (c.head.size() == 2)
            body.Byte(c.head[0]).Short(c.head[1]);
        else
            body.Short(c.head[0]);
        // Marks taken before the delivery, so that boxes and packets of earlier cases, and the
        // requests sent on opening, are not counted for this one.
        const size_t boxes = m_bed.Boxes().size();
        const size_t sent = m_bed.Packets().size();
        ASSERT_TRUE(m_bed.Deliver(c.command, body.bytes)) << c.command;
        EXPECT_EQ(c.key, m_bed.Boxes().size() > boxes ? LastBoxKey() : std::string())
            << c.command << " " << c.head.back();
        std::vector<int> requests;
        for (size_t i = sent; i < m_bed.Packets().size(); ++i)
            requests.push_back(m_bed.Packets()[i].command);
        EXPECT_EQ(c.requests, requests) << c.command << " " << c.head.back();
        m_bed.CloseBox();
    }
}

TEST_F(GuildWindowTest, CreationSuccessShowsTheMemberPage)
{
    // Only the creation answer is delivered, so the page changes at once and does not wait for the
    // reply to the 8205 it triggers.
    ASSERT_TRUE(m_bed.Deliver(8204, Body().Short(0).bytes));
    EXPECT_EQ(CGuiPopGuildSystem::PageMember, m_window->GetPageState());
}

TEST_F(GuildWindowTest, WithdrawalAnswerUpdatesTheGoldBeforeTheLogArrives)
{
    BecomeMember();
    // The amount follows the result and is the gold left in the guild: 4321 replaces the 9000 from
    // BecomeMember.
    ASSERT_TRUE(m_bed.Deliver(8234, Body().Short(0).Int(4321).bytes));
    EXPECT_EQ("MSG_OUT_OF_WITHDRAWAL_SUCCESS", LastBoxKey());
    EXPECT_EQ(4321, Guild()->GetOwnGuild().m_guildGold);
    // The log is asked for again, but no 8237 is delivered here, so the figure shown below can
    // only come from the withdrawal answer.
    EXPECT_EQ(8236, m_bed.Packets().back().command);
    // Command 7 opens the gold sub-tab. The figure is searched for within the text, so the wording
    // around it does not matter.
    m_window->OnCommand(7);
    EXPECT_NE(std::wstring::npos, TextOf("stCurrentGuildGold").find(L"4321"));
}

TEST_F(GuildWindowTest, OwnGuildAnswerSetsPageAndRank)
{
    struct Case
    {
        const wchar_t* master;
        std::vector<const wchar_t*> subs;
        int rank;
    };
    // The last case pins that names are compared with their case: the sub-master "ann" is not the
    // character "Ann", who stays a plain member.
    const Case cases[] = {
        { L"Ann", {}, CGuiPopGuildSystem::RankMaster },
        { L"Bob", { L"Cara", L"Ann" }, CGuiPopGuildSystem::RankSubMaster },
        { L"Bob", { L"ann" }, CGuiPopGuildSystem::RankMember },
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(m_bed.Deliver(8206, OwnGuild(c.master, c.subs).bytes));
        EXPECT_EQ(CGuiPopGuildSystem::PageMember, m_window->GetPageState());
        EXPECT_EQ(c.rank, m_window->GetMyRank());
    }
    EXPECT_EQ(L"Lobbers", TextOf("stMyGuildName"));
    // The 3 and 0 that end the fixture's run of integers appear here, and three against none reads
    // as 100%.
    EXPECT_NE(std::wstring::npos, TextOf("stLeagueWarRecord").find(L"100%(3/0)"));
}

TEST_F(GuildWindowTest, PendingApplicationAndNoGuildSetTheirPages)
{
    // The other tab is in front when the answer comes, so the page state must change without the
    // guild tab being shown. Selecting tab 0 afterwards brings up its text.
    m_window->OnCommand(18);
    EXPECT_EQ(1, m_window->GetCurrentTab());
    ASSERT_TRUE(m_bed.Deliver(8206, Body().Short(-1).Text(L"Aces").Text(L"Gus").bytes));
    EXPECT_EQ(CGuiPopGuildSystem::PageApplication, m_window->GetPageState());
    m_window->SelectTab(0);
    EXPECT_EQ(std::wstring(GuildTexts::Text("GUIPOP_GUILD_ENTRY_REQUEST_GUILD")) + L" : Aces(Gus)",
              TextOf("stGuildEntryRequest"));
    // Result -2 has no further fields, while -1 above carries the guild's and the master's names.
    ASSERT_TRUE(m_bed.Deliver(8206, Body().Short(-2).bytes));
    EXPECT_EQ(CGuiPopGuildSystem::PageNoGuild, m_window->GetPageState());
    EXPECT_EQ(0, m_window->GetSubTab(0));
}

TEST_F(GuildWindowTest, JoinAnswers)
{
    struct Case
    {
        int result;
        const char* key;
        std::vector<int> requests;
    };
    // Result 1 is immediate membership and reloads the guild and its members. Result 0 leaves an
    // application waiting, so only the own-guild state is asked for again.
    const Case cases[] = {
        { 1, "MSG_GUILD_JOIN_SUCCESS", { 8205, 8218 } },
        { 0, "MSG_GUILD_JOIN_PRE_MEMBER", { 8205 } },
        { -7, "MSG_GUILD_JOIN_FAILED_7", {} },
        { -10, "MSG_FORCE_DISCONNECTED_QUIT_DB_ERROR", {} },
    };
    for (const Case& c : cases)
    {
        const size_t sent = m_bed.Packets().size();
        // The time follows the result in this answer even where it plays no part, so the body must
        // hold it in each case.
        ASSERT_TRUE(m_bed.Deliver(8210, Body().Short(c.result).Int64(0, 0).bytes));
        EXPECT_EQ(c.key, LastBoxKey()) << c.result;
        std::vector<int> requests;
        for (size_t i = sent; i < m_bed.Packets().size(); ++i)
            requests.push_back(m_bed.Packets()[i].command);
        EXPECT_EQ(c.requests, requests) << c.result;
        m_bed.CloseBox();
    }
    // The low half comes first; together the halves form 0x01D9B3C82A69C000, the value given to
    // GuildTexts::Date below.
    ASSERT_TRUE(m_bed.Deliver(8210, Body().Short(-6).Int64(0x2A69C000, 0x01D9B3C8).bytes));
    const std::wstring text = m_bed.Boxes().back().text;
    // Position 0 means the text begins with both lines; the date is checked separately.
    EXPECT_EQ(0u, text.find(GuildTexts::Text("MSG_GUILD_JOIN_FAILED_6_0") + L"\n" +
                            GuildTexts::Text("MSG_GUILD_JOIN_FAILED_6_1") + L" : "));
    // Skips the three characters of the last " : " and leaves just the date.
    EXPECT_EQ(GuildTexts::Date(0x01D9B3C82A69C000ull), text.substr(text.rfind(L" : ") + 3));
}

TEST_F(GuildWindowTest, ListAnswersJumpToTheLastLoadedPage)
{
    // Pages count from zero and the numbers fit ten rows a page: 23 members end on page 2, exactly
    // 10 applicants still on page 0, and 11 guilds on page 1.
    ASSERT_TRUE(m_bed.Deliver(8219, Members(1, std::vector<int>(23, 1)).bytes));
    EXPECT_EQ(2, m_window->GetMemberPage());
    ASSERT_TRUE(m_bed.Deliver(8217, Applicants(1, 10).bytes));
    EXPECT_EQ(0, m_window->GetApplicantPage());
    ASSERT_TRUE(m_bed.Deliver(8208, GuildEntries(1, 11).bytes));
    EXPECT_EQ(1, m_window->GetGuildPage());
    ASSERT_TRUE(m_bed.Deliver(8237, GoldLog(4).bytes));
    // A second log does not add to the first: 4 and then 2 records leave 2, not 6.
    ASSERT_TRUE(m_bed.Deliver(8237, GoldLog(2).bytes));
    EXPECT_EQ(2, Guild()->GetGoldLogCount()) << "the log is replaced";
}

TEST_F(GuildWindowTest, AListCutShortAppendsNothingAndKeepsThePage)
{
    ASSERT_TRUE(m_bed.Deliver(8219, Members(1, std::vector<int>(12, 1)).bytes));
    ASSERT_EQ(1, m_window->GetMemberPage());
    std::vector<uint8_t> cut = Members(20, std::vector<int>(10, 1)).bytes;
    // Three bytes less damage only the tenth record. The nine whole ones before it must be dropped
    // too, so the count stays at 12.
    cut.resize(cut.size() - 3);
    ASSERT_TRUE(m_bed.Deliver(8219, cut));
    EXPECT_EQ(12, Guild()->GetMemberCount());
    EXPECT_EQ(1, m_window->GetMemberPage());
}

TEST_F(GuildWindowTest, NextPageOnTheLastMemberPageAsksForMore)
{
    BecomeMember();
    ASSERT_TRUE(m_bed.Deliver(8219, Members(1, std::vector<int>(12, 1)).bytes));
    m_window->OnCommand(5);
    // Twelve members fill pages 0 and 1. Going on from page 1 moves to the still empty page 2 and
    // sends a request for what belongs there.
    m_window->OnCommand(76);
    EXPECT_EQ(2, m_window->GetMemberPage());
    ASSERT_NE(nullptr, LastSent(8218));
    // The body is the id of the last loaded member, 12, as four bytes with the lowest first.
    EXPECT_EQ((std::vector<uint8_t>{ 12, 0, 0, 0 }), LastSent(8218)->body) << "after the last loaded member";
    // A valid answer with a count of zero, which is how the end of the list shows.
    ASSERT_TRUE(m_bed.Deliver(8219, Members(13, {}).bytes));
    EXPECT_EQ(1, m_window->GetMemberPage()) << "the server had no more: back on the last page";
}

TEST_F(GuildWindowTest, GoldTabShowsNoRowsForMoreThanTenRecords)
{
    BecomeMember();
    m_window->OnCommand(7);
    // Ten records fill the rows 00 to 09 exactly.
    ASSERT_TRUE(m_bed.Deliver(8237, GoldLog(10).bytes));
    EXPECT_TRUE(Shown("cGuildGoldUseInfo_09"));
    // One record more than there are rows hides even the first row, rather than showing ten of the
    // eleven.
    ASSERT_TRUE(m_bed.Deliver(8237, GoldLog(11).bytes));
    EXPECT_FALSE(Shown("cGuildGoldUseInfo_00"));
}

TEST_F(GuildWindowTest, TabsAndPageStatesSwitchTheirGroups)
{
    EXPECT_TRUE(Shown("btGuildCreation"));
    EXPECT_FALSE(Shown("btGuildCreationFinal"));
    m_window->OnCommand(17);
    EXPECT_EQ(CGuiPopGuildSystem::PageCreation, m_window->GetPageState());
    EXPECT_TRUE(Shown("btGuildCreationFinal"));
    EXPECT_FALSE(Shown("btGuildCreation"));
    // Commands 2 and 1 go to the second tab and back. The creation page must survive the trip, so
    // its final button returns with the first tab.
    m_window->OnCommand(2);
    EXPECT_EQ(1, m_window->GetCurrentTab());
    EXPECT_FALSE(Shown("btGuildCreationFinal"));
    EXPECT_TRUE(Shown("btQVGuildListNextPage"));
    EXPECT_FALSE(Shown("btTabMyGuild00"));
    m_window->OnCommand(1);
    EXPECT_TRUE(Shown("btGuildCreationFinal"));
    EXPECT_FALSE(Shown("btQVGuildListNextPage"));
    // The own-guild answer overrides the half-finished creation page.
    BecomeMember();
    EXPECT_TRUE(Shown("stGuildMaster"));
    EXPECT_FALSE(Shown("btGuildCreationFinal"));
    // The sub-tab button's own groups come up with its check, so it is clicked, not commanded.
    ASSERT_TRUE(m_bed.Click("btTabMyGuild01"));
    EXPECT_EQ(1, m_window->GetSubTab(0));
    EXPECT_TRUE(Shown("btMemberListNextPage"));
    EXPECT_FALSE(Shown("stGuildMaster"));
}

TEST_F(GuildWindowTest, NameCheckRefusesBeforeSending)
{
    struct Case
    {
        const wchar_t* name;
        const char* key;
    };
    // Each refusal has its own text: nothing entered, a single character, a character that is not
    // allowed. Two characters are the shortest name that passes.
    const Case cases[] = {
        { L"", "MSG_GUILD_ENTER_GUILD_NAME" },
        { L"A", "MSG_GUILD_NAME_LIMIT" },
        { L"Ace!", "MSG_GUILD_INVALID_NAME" },
        { L"Ac", "" },
    };
    m_window->OnCommand(17);
    for (const Case& c : cases)
    {
        KepGuiEditBox* box = m_bed.Find("imeGuildName")->AsEditBox();
        box->SetText(c.name, false);
        const size_t boxes = m_bed.Boxes().size();
        m_window->OnCommand(20);
        EXPECT_EQ(c.key, m_bed.Boxes().size() > boxes ? LastBoxKey() : std::string()) << "name " << c.name[0];
        m_bed.CloseBox();
    }
    ASSERT_NE(nullptr, LastSent(8201));
    // The text goes out as two-byte units, low byte first, with a zero unit at the end.
    EXPECT_EQ((std::vector<uint8_t>{ 'A', 0, 'c', 0, 0, 0 }), LastSent(8201)->body);
}

TEST_F(GuildWindowTest, TwoCharacterNamePassesTheCheckButNotTheCreation)
{
    m_window->OnCommand(17);
    m_bed.Find("imeGuildName")->AsEditBox()->SetText(L"Ac", false);
    // NotifyCreate is the code behind the Yes button of the creation question. Sending it directly
    // skips the question, so this is the last length check before 8203.
    m_window->OnNotify(CGuiPopGuildSystem::NotifyCreate, nullptr, 0);
    EXPECT_EQ("MSG_GUILD_NAME_LIMIT", LastBoxKey());
    EXPECT_EQ(nullptr, LastSent(8203));
}

TEST_F(GuildWindowTest, CreationAsksOnlyAboveTenThousandGold)
{
    m_window->OnCommand(17);
    // The bound is strict: exactly 10000 is refused and 10001 gets the question.
    g_userInfo.SetGold(10000);
    m_window->OnCommand(33);
    EXPECT_EQ("MSG_NEED_MORE_GOLD", LastBoxKey());
    m_bed.CloseBox();
    g_userInfo.SetGold(10001);
    m_window->OnCommand(33);
    EXPECT_EQ("MSG_GUILD_CREATION_NEED_GOLD", LastBoxKey());
    EXPECT_EQ(2, m_bed.Boxes().back().mode);
    // Nothing is created yet; a Yes raises this code, which the creation tests around here send
    // themselves.
    EXPECT_EQ(CGuiPopGuildSystem::NotifyCreate, m_bed.Boxes().back().yes.m_code);
}

TEST_F(GuildWindowTest, CreationSendsEntryLevelZeroAsOne)
{
    m_window->OnCommand(17);
    m_bed.Find("imeGuildName")->AsEditBox()->SetText(L"Aces", false);
    Guild()->EditOwnGuild().m_entryLevel = 0;
    m_window->OnNotify(CGuiPopGuildSystem::NotifyCreate, nullptr, 0);
    const PopupPacket* sent = LastSent(8203);
    ASSERT_NE(nullptr, sent);
    // The last eight bytes leave out the name and the introduction, whose lengths vary: public
    // flag, entry level, a count of 5 and the values 0 to 4.
    const std::vector<uint8_t> tail(sent->body.end() - 8, sent->body.end());
    EXPECT_EQ((std::vector<uint8_t>{ 1, 1, 5, 0, 1, 2, 3, 4 }), tail) << "public, entry level 1, the five types";
    // The raised level is also stored in the own record, so data and packet agree.
    EXPECT_EQ(1, Guild()->GetOwnGuild().m_entryLevel);
}

TEST_F(GuildWindowTest, CreationIntroductionHoldsOneToFiftyCharacters)
{
    struct Case
    {
        std::wstring lines[3];
        bool valid;
    };
    // Fifty letters in one line pass, but 49 and 1 in two lines fail although they also make 50:
    // joining the lines costs room as well. A single letter in any line is enough, as the last
    // case shows.
    const Case cases[] = {
        { { std::wstring(50, L'a'), L"", L"" }, true },
        { { std::wstring(49, L'a'), L"b", L"" }, false },
        { { L"Hi", L"", L"" }, true },
        { { L"", L"", L"" }, false },
        { { L"", L"", L"x" }, true },
    };
    m_window->OnCommand(17);
    for (const Case& c : cases)
    {
        for (int i = 0; i < 3; ++i)
        {
            const std::string name = "edIntroduceMemo0" + std::to_string(i);
            // Cleared first so that nothing of the previous case is left in the line.
            m_bed.Find(name.c_str())->AsEditBox()->ClearText();
            m_bed.Type(name.c_str(), c.lines[i].c_str());
        }
        // Reports the edit to the window, which then decides whether the final button is enabled.
        m_window->OnEditChange(30);
        EXPECT_EQ(c.valid, m_bed.Find("btGuildCreationFinal")->GetEnabled())
            << c.lines[0].size() << "+" << c.lines[1].size();
    }
}

TEST_F(GuildWindowTest, IntroductionLinesAreLimitedSoTheirJoinFits)
{
    m_window->OnCommand(17);
    KepGuiEditBox* line = m_bed.Find("edIntroduceMemo00")->AsEditBox();
    // Typing 300 characters succeeds as a call, but the box keeps the first 50.
    ASSERT_TRUE(m_bed.Type("edIntroduceMemo00", std::wstring(300, L'x').c_str()));
    EXPECT_EQ(50, line->GetTextLength());
}

TEST_F(GuildWindowTest, MemberActionsAskAboutTheSelectedMember)
{
    BecomeMember();
    ASSERT_TRUE(m_bed.Deliver(8219, Members(1, { 3, 2, 1 }, L"Dee").bytes));
    m_window->OnCommand(5);
    // Rows count from zero and the ids from 1, so row 02 holds the member with id 3, of the lowest
    // grade in the list.
    m_bed.Find("radGuildUserSelect_02")->AsRadioButton()->SetCheckedInGroup(true, true, false);
    m_window->OnCommand(90);
    EXPECT_EQ(CGuiPopGuildSystem::NotifyExpel, m_bed.Boxes().back().yes.m_code);
    // The box carries the id with its Yes code, and the answer sends 8227 for that id.
    EXPECT_EQ(3, m_bed.Boxes().back().yes.m_value);
    ASSERT_TRUE(m_bed.AnswerBox(PopupTestBed::Yes));
    ASSERT_NE(nullptr, LastSent(8227));
    EXPECT_EQ((std::vector<uint8_t>{ 3, 0, 0, 0 }), LastSent(8227)->body);
    m_window->OnCommand(89);
    EXPECT_EQ(CGuiPopGuildSystem::NotifyNominateSubMaster, m_bed.Boxes().back().yes.m_code);
    ASSERT_TRUE(m_bed.AnswerBox(PopupTestBed::Yes));
    // The leading 1 means nomination; a dismissal sends 0 there. The member's id follows.
    EXPECT_EQ((std::vector<uint8_t>{ 1, 3, 0, 0, 0 }), LastSent(8225)->body);
}

TEST_F(GuildWindowTest, SettingsChangeSendsTheEditedRecord)
{
    BecomeMember();
    m_window->OnCommand(60);
    const PopupPacket* sent = LastSent(8215);
    ASSERT_NE(nullptr, sent);
    EXPECT_TRUE(m_window->IsInfoChangePending());
    // A fresh own-guild answer ends the waiting state that the settings request began.
    BecomeMember();
    EXPECT_FALSE(m_window->IsInfoChangePending());
}

TEST_F(GuildWindowTest, WithdrawalOpensOnlyAboveTheFloor)
{
    // The bound is strict here too: 5000 gold keeps the popup closed and 5001 opens it.
    ASSERT_TRUE(m_bed.Deliver(8206, OwnGuild(L"Ann", {}, 5000).bytes));
    m_bed.CloseBox();
    m_window->OnCommand(129);
    EXPECT_FALSE(m_window->GetWithdrawalPopup().IsOpen());
    m_bed.CloseBox();
    ASSERT_TRUE(m_bed.Deliver(8206, OwnGuild(L"Ann", {}, 5001).bytes));
    m_window->OnCommand(129);
    EXPECT_TRUE(m_window->GetWithdrawalPopup().IsOpen());
}

}
