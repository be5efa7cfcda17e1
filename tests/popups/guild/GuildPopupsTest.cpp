/*
 * Drives the guild popups through a popup test bed: a test builds a popup from its layout, opens
 * it, fills its edit boxes or issues a numbered command, then checks the open state, the message
 * boxes and the packets. BuildOpen serves popups that need no data beforehand; the withdrawal and
 * wait time tests build by hand, because the popup must be given its guild before it opens. Tests
 * that look controls up by name call SetTarget first, so that Find, SetLine and TextOf work on the
 * right popup.
 */
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/popups/guild/CGuiPopCommonKnowledge.h"
#include "client/popups/guild/CGuiPopGuildGoldWithdrawl.h"
#include "client/popups/guild/CGuiPopGuildIntroduction.h"
#include "client/popups/guild/CGuiPopGuildMasterVote.h"
#include "client/popups/guild/CGuiPopGuildVoteProposal.h"
#include "client/popups/guild/CGuiPopGuildWaitTimeMessage.h"
#include "client/popups/guild/GuildTexts.h"
#include "tests/popups/guild/GuildFixture.h"

namespace
{

class GuildPopupsTest : public GuildTest
{
protected:
    // A missing layout or a refused open is recorded with EXPECT and the test goes on: gtest's
    // ASSERT macros work only in functions that return void, and this one returns the popup.
    template <class Popup>
    Popup* BuildOpen()
    {
        Popup* popup = m_bed.Build<Popup>();
        EXPECT_NE(nullptr, popup->GetLayout());
        EXPECT_TRUE(m_bed.Open(popup));
        m_bed.SetTarget(popup);
        return popup;
    }

    // The name must belong to an edit box of the current target, as the result of Find is used
    // without a check.
    void SetLine(const char* name, const std::wstring& text)
    {
        m_bed.Find(name)->AsEditBox()->SetText(text.c_str(), false);
    }

    std::wstring TextOf(const char* name) const { return m_bed.Find(name)->AsStatic()->GetText(); }

    PopupTestBed m_bed;
};

TEST_F(GuildPopupsTest, EveryPopupLoadsItsLayoutClosed)
{
    CGuiDialogWindow* popups[] = {
        m_bed.Build<CGuiPopCommonKnowledge>(),      m_bed.Build<CGuiPopGuildIntroduction>(),
        m_bed.Build<CGuiPopGuildWaitTimeMessage>(), m_bed.Build<CGuiPopGuildVoteProposal>(),
        m_bed.Build<CGuiPopGuildMasterVote>(),      m_bed.Build<CGuiPopGuildGoldWithdrawl>()
    };
    for (CGuiDialogWindow* popup : popups)
    {
        EXPECT_NE(nullptr, popup->GetLayout());
        EXPECT_FALSE(popup->IsOpen());
    }
}

TEST_F(GuildPopupsTest, NoticeAndIntroductionAreValidUpToTheirLength)
{
    struct Case
    {
        bool notice;
        std::wstring lines[3];
        bool valid;
    };
    // 30 letters on one line pass as a notice, but 15 + 15 do not: with the newline that joins two
    // lines the text is 31 long. Likewise 49 + 1 letters make 51 for the introduction, one over
    // its 50. Lines left out of a case are empty strings.
    const Case cases[] = {
        { true, { std::wstring(30, L'n'), L"" }, true },
        { true, { std::wstring(15, L'n'), std::wstring(15, L'n') }, false },
        { true, { L"", L"" }, false },
        { true, { L"Hi", L"" }, true },
        { false, { std::wstring(50, L'i'), L"", L"" }, true },
        { false, { std::wstring(49, L'i'), L"j", L"" }, false },
        { false, { L"a", L"", L"" }, true },
    };
    for (const bool notice : { true, false })
    {
        // Both casts are needed because the conditional operator cannot find a common type for two
        // unrelated derived pointers.
        CGuiDialogWindow* popup = notice ? static_cast<CGuiDialogWindow*>(BuildOpen<CGuiPopCommonKnowledge>())
                                         : static_cast<CGuiDialogWindow*>(BuildOpen<CGuiPopGuildIntroduction>());
        for (const Case& c : cases)
        {
            if (c.notice != notice)
                continue;
            // The notice has two edit lines and the introduction three.
            for (int i = 0; i < (notice ? 2 : 3); ++i)
            {
                const std::string name = "edContent0" + std::to_string(i);
                // Emptied first, or the typed text would be added to what the previous case left.
                // No Refresh follows, so the button has to react to the typing itself.
                SetLine(name.c_str(), L"");
                m_bed.Type(name.c_str(), c.lines[i].c_str());
            }
            EXPECT_EQ(c.valid, popup->GetButton(0)->GetEnabled()) << c.lines[0].size() << "+" << c.lines[1].size();
        }
        popup->OnCommand(1);
        m_bed.Frames(1, 16.0f);
    }
}

TEST_F(GuildPopupsTest, IntroductionTellsItsOwner)
{
    CGuiPopGuildIntroduction* popup = BuildOpen<CGuiPopGuildIntroduction>();
    SetLine("edContent00", L"We play");
    SetLine("edContent01", L"on Sundays");
    // SetLine puts text in without typing, so the popup is brought up to date by hand before the
    // command.
    popup->Refresh();
    popup->OnCommand(0);
    ASSERT_EQ(1u, m_bed.Notifications().size());
    EXPECT_EQ(CGuiPopGuildIntroduction::NotifyIntroduction, m_bed.Notifications()[0].code);
    // Two of the three lines are filled, and the empty third must not leave a trailing newline.
    EXPECT_EQ(L"We play\non Sundays", popup->GetText());
    EXPECT_FALSE(popup->IsOpen());
}

TEST_F(GuildPopupsTest, WithdrawalSendsOnlyAmountsInRange)
{
    CGuildInfo guild;
    // More than the 500000 limit, so the guild's own gold and the limit cannot be mistaken for
    // each other in the texts checked below.
    guild.m_guildGold = 777777;
    CGuiPopGuildGoldWithdrawl* popup = m_bed.Build<CGuiPopGuildGoldWithdrawl>();
    popup->SetGuild(&guild);
    ASSERT_TRUE(m_bed.Open(popup));
    m_bed.SetTarget(popup);
    EXPECT_EQ(std::wstring(L"5000"), m_bed.Find("imeGuildNameEnter")->AsEditBox()->GetText());
    EXPECT_NE(std::wstring::npos, TextOf("stMaxGoldEnter").find(L"777777"));
    // One below the minimum, one above the maximum, and twenty digits that overflow even 64 bits
    // and must not wrap round into the range.
    for (const wchar_t* refused : { L"4999", L"500001", L"99999999999999999999" })
    {
        SetLine("imeGuildNameEnter", refused);
        popup->OnCommand(0);
        EXPECT_TRUE(popup->IsOpen()) << refused;
        ASSERT_FALSE(m_bed.Boxes().empty());
        EXPECT_EQ(GuildTexts::Labelled("MSG_MIN_WITHDRAWL_GOLD", 5000) + L"\n" +
                      GuildTexts::Labelled("MSG_MAX_WITHDRAWL_GOLD", 500000),
                  m_bed.Boxes().back().text);
        m_bed.CloseBox();
    }
    EXPECT_TRUE(m_bed.Packets().empty());
    SetLine("imeGuildNameEnter", L"500000");
    popup->OnCommand(0);
    EXPECT_FALSE(popup->IsOpen());
    ASSERT_EQ(1u, m_bed.Packets().size());
    EXPECT_EQ(8233, m_bed.Packets()[0].command);
    // 500000 is 0x0007A120, sent as four bytes with the lowest first.
    EXPECT_EQ((std::vector<uint8_t>{ 0x20, 0xA1, 0x07, 0x00 }), m_bed.Packets()[0].body);
}

TEST_F(GuildPopupsTest, WaitTimeCountsDownAndClosesAtThirtySeconds)
{
    CGuildInfo guild;
    guild.m_name = L"Lobbers";
    CGuiPopGuildWaitTimeMessage* popup = m_bed.Build<CGuiPopGuildWaitTimeMessage>();
    popup->SetMode(CGuiPopGuildWaitTimeMessage::ModeSecession, &guild, nullptr, 0);
    ASSERT_TRUE(m_bed.Open(popup));
    m_bed.SetTarget(popup);
    // The wait is 30 seconds and whole seconds are shown rounded down: after 500 ms 29.5 remain,
    // shown as 29. The next 29 frames leave 0.5, so the popup is still open; the last 500 ms reach
    // zero and close it.
    m_bed.Frames(1, 500.0f);
    const std::wstring seconds = GuildTexts::Text("GUI_SECONDS");
    EXPECT_EQ(GuildTexts::Labelled("GUIPOP_GUILD_REMAIN_TIME", 29) + seconds, TextOf("stRemainTime"));
    m_bed.Frames(29, 1000.0f);
    EXPECT_TRUE(popup->IsOpen());
    m_bed.Frames(1, 500.0f);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(GuildTexts::Labelled("GUIPOP_GUILD_REMAIN_TIME", 0) + seconds, TextOf("stRemainTime"));
    EXPECT_TRUE(m_bed.Packets().empty());
}

TEST_F(GuildPopupsTest, WaitTimeSendsTheModesRequestForTheExactName)
{
    struct Case
    {
        int mode;
        const wchar_t* typed;
        int memberId;
        std::vector<PopupPacket> sent;
        bool closed;
    };
    // A name that differs only in case, or is empty, sends nothing yet still closes the popup.
    // Mode 1 also needs a member id: 9 goes out as four bytes, while 0 sends nothing and leaves
    // the popup open.
    const Case cases[] = {
        { 0, L"Lobbers", 0, { { 8212, {} } }, true },
        { 0, L"lobbers", 0, {}, true },
        { 1, L"Lobbers", 9, { { 8223, { 9, 0, 0, 0 } } }, true },
        { 1, L"Lobbers", 0, {}, false },
        { 2, L"Lobbers", 0, { { 8230, {} } }, true },
        { 2, L"", 0, {}, true },
    };
    CGuildInfo guild;
    guild.m_name = L"Lobbers";
    CGuiPopGuildWaitTimeMessage* popup = m_bed.Build<CGuiPopGuildWaitTimeMessage>();
    m_bed.SetTarget(popup);
    for (const Case& c : cases)
    {
        popup->SetMode(c.mode, &guild, L"Dee", c.memberId);
        ASSERT_TRUE(m_bed.Open(popup));
        // Packets pile up over the cases, so each one is judged by how many it added.
        const size_t before = m_bed.Packets().size();
        SetLine("imeGuildNameEnter", c.typed);
        popup->OnCommand(0);
        ASSERT_EQ(c.sent.size(), m_bed.Packets().size() - before) << c.mode << " " << c.typed;
        if (!c.sent.empty())
        {
            EXPECT_EQ(c.sent[0].command, m_bed.Packets().back().command);
            EXPECT_EQ(c.sent[0].body, m_bed.Packets().back().body);
        }
        EXPECT_EQ(c.closed, !popup->IsOpen()) << c.mode << " " << c.typed;
        // The case with member id 0 leaves the popup open, so it is closed through the owner
        // before the next case opens it again.
        m_bed.Owner().ClosePopup();
        m_bed.Frames(1, 16.0f);
    }
}

TEST_F(GuildPopupsTest, VotePopupsOnlyClose)
{
    CGuiPopGuildMasterVote* vote = BuildOpen<CGuiPopGuildMasterVote>();
    vote->OnCommand(2);
    EXPECT_FALSE(vote->IsOpen());
    m_bed.Frames(1, 16.0f);
    CGuiPopGuildVoteProposal* proposal = BuildOpen<CGuiPopGuildVoteProposal>();
    proposal->OnCommand(0);
    EXPECT_FALSE(proposal->IsOpen());
    EXPECT_TRUE(m_bed.Packets().empty());
}

}
