/*
 * Tests the character popups and their controls by sending commands straight to them and reading
 * back texts, packets, message boxes and owner notifications. A request test queues the server's
 * reply before the command, since the popup waits for its answer within that call; with no queued
 * reply the wait runs out, and Deliver hands over a reply outside of it. The stat panel is tested
 * alone first and then as part of character creation and the debug popup, where its values end up
 * in a packet or in a match player.
 */
#include "client/data/items/CPartsStatSum.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiGauge.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/popups/character/CGuiCtrlCharInfoPreview.h"
#include "client/popups/character/CGuiCtrlCharSlot.h"
#include "client/popups/character/CGuiCtrlCharStats.h"
#include "client/popups/character/CGuiCtrlStatBar.h"
#include "client/popups/character/CGuiPopCharDelete.h"
#include "client/popups/character/CGuiPopCharSelection.h"
#include "client/popups/character/CGuiPopCreateChar.h"
#include "client/popups/character/CGuiPopDebugStats.h"
#include "client/popups/character/IMatchStatsSource.h"
#include "tests/popups/common/LoadedControl.h"
#include "tests/popups/common/PopupsTestFixture.h"

#include <string>

namespace
{
// Adds a ready stat panel and short names for its buttons to the common popup fixture.
class CharacterPopupsTest : public PopupsTest
{
protected:
    // The editable panel with apply of the test popup, with STR 10, STA 20, DEX 30, WIL 40 and
    // 3 points left, sending 7021 on apply; null (and the test failed) when the popup did not load.
    CGuiCtrlCharStats* EditablePanel()
    {
        CGuiPopDebugStats* popup = bed.Build<CGuiPopDebugStats>();
        CGuiCtrlCharStats* panel = static_cast<CGuiCtrlCharStats*>(popup->GetControl(CGuiPopDebugStats::IdStats));
        // Checked together, because without a loaded layout the panel lookup has nothing
        // dependable to return.
        if (popup->GetLayout() == nullptr || panel == nullptr)
        {
            ADD_FAILURE() << "the test popup with its stat panel did not load";
            return nullptr;
        }
        // Takes off the notification the popup had set for apply, so that the button sends its
        // packet instead.
        panel->SetApplyNotify(0, nullptr, 0);
        // Four different values, so a stat written to the wrong place would be noticed.
        const uint8_t stats[4] = { 10, 20, 30, 40 };
        panel->SetStats(500, CGuiCtrlCharStats::PackStats(stats), 3);
        return panel;
    }

    // The button ids of the stats follow one another, so the stat number is simply added to the
    // first id.
    static int Up(int stat) { return CGuiCtrlCharStats::IdFirstUp + stat; }
    static int Down(int stat) { return CGuiCtrlCharStats::IdFirstDown + stat; }
    static bool ApplyEnabled(CGuiCtrlCharStats* panel)
    {
        return panel->GetChild(CGuiCtrlCharStats::IdApply)->GetEnabled();
    }
};

// A match player that keeps the character info given to it and counts how often its stats are
// worked out again.
class RecordingStatsPlayer : public IMatchStatsPlayer
{
public:
    // Stat 0 gives 100 and the others 41, 42 and 43, so both the stat and its source can be told
    // from the number.
    int GetBaseStatCapped(int stat) override { return stat == 0 ? 100 : 40 + stat; }
    // Copies in both directions, so the popup can change its own copy and hand it back without
    // sharing memory with the player.
    void CopyCharInfo(CCharInfo* out) override { out->CopyFrom(info); }
    void SetCharInfo(const CCharInfo& given) override { info.CopyFrom(given); }
    void RecalcStats() override { ++recalculations; }

    CCharInfo info;
    int recalculations = 0;
};

// A match with exactly two players, which leaves index 2 for the case of a missing one.
class TwoPlayerMatch : public IMatchStatsSource
{
public:
    int GetPlayerCount() override { return 2; }
    // Null for an index outside 0 and 1, which the popup must accept.
    IMatchStatsPlayer* GetPlayer(int index) override { return index >= 0 && index < 2 ? &players[index] : nullptr; }

    RecordingStatsPlayer players[2];
};

}

TEST_F(CharacterPopupsTest, StatPanelMovesPointsWithinItsLimits)
{
    CGuiCtrlCharStats* panel = EditablePanel();
    ASSERT_NE(nullptr, panel);
    // Apply stays off until a point has been moved.
    EXPECT_FALSE(ApplyEnabled(panel));
    panel->OnCommand(Down(0));
    EXPECT_EQ(10, panel->GetStat(0)) << "never below the value given";
    // Uses up the points: STR goes from 10 to 13 and the rest from 3 to 0.
    for (int click = 0; click < 3; ++click)
        panel->OnCommand(Up(0));
    EXPECT_EQ(13, panel->GetStat(0));
    EXPECT_EQ(0, panel->GetRemaining());
    EXPECT_TRUE(ApplyEnabled(panel));
    panel->OnCommand(Up(1));
    EXPECT_EQ(20, panel->GetStat(1)) << "no points left";
    panel->OnCommand(Down(0));
    EXPECT_EQ(1, panel->GetRemaining());
    // The first step down left 12 with 1 point free. Two more return to 10 with 3 free, the state
    // given at the start, and apply goes off again.
    panel->OnCommand(Down(0));
    panel->OnCommand(Down(0));
    EXPECT_FALSE(ApplyEnabled(panel)) << "points moved back";

    // Stats stop at 64: the first click takes STR from 63 to 64, the other two are refused, and 5
    // points become 4.
    const uint8_t high[4] = { 63, 64, 0, 0 };
    panel->SetStats(100, CGuiCtrlCharStats::PackStats(high), 5);
    panel->OnCommand(Up(0));
    panel->OnCommand(Up(0));
    panel->OnCommand(Up(1));
    EXPECT_EQ(64, panel->GetStat(0));
    EXPECT_EQ(64, panel->GetStat(1));
    EXPECT_EQ(4, panel->GetRemaining());
}

TEST_F(CharacterPopupsTest, StatPanelIgnoresHpAndShowsTheBonus)
{
    CGuiCtrlCharStats* panel = EditablePanel();
    ASSERT_NE(nullptr, panel);
    const uint8_t bonus[4] = { 1, 2, 3, 4 };
    const uint8_t stats[4] = { 10, 20, 30, 40 };
    // The bonus is added for display: 500 + 50 HP, and 40 + 4 for the last stat.
    panel->SetStats(500, CGuiCtrlCharStats::PackStats(stats), 3, 50, bonus);
    EXPECT_STREQ(L"550", panel->GetChildStatic(CGuiCtrlCharStats::IdHpText)->GetText());
    EXPECT_EQ(550, panel->GetChild(CGuiCtrlCharStats::IdHpGauge)->AsGauge()->GetValue());
    EXPECT_STREQ(L"44", panel->GetChildStatic(CGuiCtrlCharStats::IdFirstStatText + 3)->GetText());
    EXPECT_STREQ(L"3", panel->GetChildStatic(CGuiCtrlCharStats::IdRemained)->GetText());
    // A bonus is not a moved point, so there is nothing to apply.
    EXPECT_FALSE(ApplyEnabled(panel));
}

TEST_F(CharacterPopupsTest, StatPanelApplySendsTheStatsOrTheConfiguredNotification)
{
    CGuiCtrlCharStats* panel = EditablePanel();
    ASSERT_NE(nullptr, panel);
    panel->OnCommand(Up(2));
    panel->OnCommand(CGuiCtrlCharStats::IdApply);
    ASSERT_EQ(1u, bed.Packets().size());
    EXPECT_EQ(GameProtocol::kApplyStats, bed.Packets()[0].command);
    // The four stats in order, then the points left: DEX rose from 30 to 31 and 3 points became 2.
    EXPECT_EQ(Bytes({ 10, 20, 31, 40, 2 }), bed.Packets()[0].body);

    // The panel still holds a moved point, so the session mode alone is what holds the packet
    // back.
    bed.SetSessionMode(1);
    panel->OnCommand(CGuiCtrlCharStats::IdApply);
    EXPECT_EQ(1u, bed.Packets().size()) << "connection mode 1 sends nothing";
}

TEST_F(CharacterPopupsTest, ReadOnlyPanelHidesItsButtons)
{
    CGuiPopCharSelection* popup = bed.Build<CGuiPopCharSelection>();
    ASSERT_NE(nullptr, popup->GetLayout());
    CGuiCtrlCharStats* panel = static_cast<CGuiCtrlCharStats*>(popup->GetControl(CGuiPopCharSelection::IdStats));
    EXPECT_TRUE(panel->IsReadOnly());
    // The loop runs from the first up button to apply and so relies on these ids following one
    // another.
    for (int id = CGuiCtrlCharStats::IdFirstUp; id <= CGuiCtrlCharStats::IdApply; ++id)
        EXPECT_FALSE(panel->GetChild(id)->IsActive()) << id;
}

TEST_F(CharacterPopupsTest, StatBarShowsTheValueAboveItsMinimum)
{
    for (int type : { 22, 23 })
    {
        // Loaded anew for each type, so neither bar sees the other's range or value.
        LoadedControl<CGuiCtrlStatBar> bar(type);
        ASSERT_TRUE(bar.Load(nullptr));
        // The gauge starts at the minimum: 50 - 20 = 30 out of 120 - 20 = 100. The label beside it
        // still shows the full 50.
        bar.SetRange(20, 120);
        bar.SetValue(50);
        KepGuiGauge* gauge = bar.GetChild(CGuiCtrlStatBar::IdGauge)->AsGauge();
        EXPECT_EQ(30, gauge->GetValue());
        EXPECT_EQ(100, gauge->GetRange());
        EXPECT_STREQ(L"30/100", gauge->GetText());
        EXPECT_STREQ(L"50", bar.GetChildStatic(CGuiCtrlStatBar::IdValue)->GetText());
        // The two types differ in their layout, seen here in the width of the value label.
        EXPECT_EQ(type == 22 ? 24 : 54, bar.GetChild(CGuiCtrlStatBar::IdValue)->GetWidth());
    }
}

TEST_F(CharacterPopupsTest, ModelSelectionAsksThenSendsAndAddsTheCharacter)
{
    CGuiPopCharSelection* popup = bed.Build<CGuiPopCharSelection>();
    ASSERT_TRUE(bed.Open(popup));
    // A model is already selected on opening, so OK has something to send without a click.
    EXPECT_EQ(0, popup->GetSelected());
    popup->OnCommand(CGuiPopCharSelection::IdPemPem);
    EXPECT_EQ(1, popup->GetSelected());
    popup->OnCommand(CGuiPopCharSelection::IdOk);
    ASSERT_EQ(1u, bed.Boxes().size());
    EXPECT_EQ("MSG_CHAR_SELECT_AGREE", bed.Boxes()[0].key);
    EXPECT_EQ(2, bed.Boxes()[0].mode);
    // The yes answer comes back to the popup as code 40, and until then no packet goes out.
    EXPECT_EQ(40, bed.Boxes()[0].yes.m_code);
    EXPECT_TRUE(bed.Packets().empty());

    // A successful reply holds a short result of 0, the new character's id as an int and its type
    // as a byte.
    std::vector<uint8_t> reply;
    PopupTestBed::AddShort(&reply, 0);
    PopupTestBed::AddInt(&reply, 4321);
    reply.push_back(1);
    // Queued before the box is answered, because the yes answer sends the request and waits for
    // the reply at once.
    bed.QueueReply(GameProtocol::kSelectModelReply, reply);
    EXPECT_TRUE(bed.AnswerBox(PopupTestBed::Yes));
    ASSERT_FALSE(bed.Packets().empty());
    EXPECT_EQ(GameProtocol::kSelectModel, bed.Packets().back().command);
    // The body is just the selected model's number, one byte.
    EXPECT_EQ(Bytes({ 1 }), bed.Packets().back().body);
    // The character is added from the reply and not from the request, so the id is the server's
    // 4321.
    ASSERT_EQ(1, g_userInfo.GetCharCount());
    EXPECT_EQ(4321, g_userInfo.GetCharByIndex(0)->m_charId);
    EXPECT_EQ(1, g_userInfo.GetCharByIndex(0)->m_charType);
    EXPECT_EQ("MSG_CHAR_SELECTED", LastBoxKey());
    EXPECT_EQ(38, bed.Boxes().back().yes.m_code);
    EXPECT_FALSE(popup->IsOpen());
    bool told = false;
    // Searched for in the whole list, as the popup may tell its owner other things around it.
    for (const PopupNotification& notification : bed.Notifications())
        told = told || notification.code == 37;
    EXPECT_TRUE(told);
}

TEST_F(CharacterPopupsTest, ModelSelectionFailureAndCancel)
{
    CGuiPopCharSelection* popup = bed.Build<CGuiPopCharSelection>();
    ASSERT_TRUE(bed.Open(popup));
    std::vector<uint8_t> refused;
    // A refusal carries nothing after its negative result, so the popup must not try to read an
    // id.
    PopupTestBed::AddShort(&refused, -3);
    EXPECT_TRUE(bed.Deliver(GameProtocol::kSelectModelReply, refused));
    EXPECT_EQ("MSG_FAILED_CHAR_SELECTION", LastBoxKey());
    EXPECT_EQ(0, g_userInfo.GetCharCount());
    // The popup stays open so that the player can choose again.
    EXPECT_TRUE(popup->IsOpen());

    // Takes the failure box away first, so that the question about quitting comes from the cancel
    // button.
    bed.CloseBox();
    popup->OnCommand(CGuiPopCharSelection::IdCancel);
    EXPECT_EQ("MSG_WANNA_QUIT_GAME", LastBoxKey());
    EXPECT_EQ(7, bed.Boxes().back().yes.m_code);
}

TEST_F(CharacterPopupsTest, NamesAreCheckedBeforeAnythingIsSent)
{
    struct Case
    {
        const wchar_t* name;
        // A null key means that the name is accepted.
        const char* key;
    } cases[] = {
        { L"", "MSG_ENTER_NICK" },
        { L"A", "MSG_NICKNAME_LENGTH_LIMIT" },
        { L"Ab", nullptr },
        { L"Abcdefghijkl", nullptr },
        { L"Abcdefghijklm", "MSG_NICKNAME_LENGTH_LIMIT" },
        { L"Ace Two", "MSG_INVAILD_NICK" },
        { L"Ac\x00E9", "MSG_INVAILD_NICK" },
        { L"admin", "MSG_INVAILD_NICK" },
    };
    for (const Case& test : cases)
    {
        const char* key = CGuiPopCreateChar::CheckName(test.name);
        EXPECT_STREQ(test.key, key) << std::wstring(test.name).size();
    }

    AddCurrentCharacter(0, 77, L"", false);
    CGuiPopCreateChar* popup = bed.Build<CGuiPopCreateChar>();
    ASSERT_TRUE(bed.Open(popup));
    KepGuiIMEEditBox* field = popup->GetControl(CGuiPopCreateChar::IdNickName)->AsIMEEditBox();
    field->SetText(L"admin", false);
    // Creating and checking apply the same name rule, so each shows its own box and neither sends
    // a packet.
    popup->OnCommand(CGuiPopCreateChar::IdCreate);
    bed.CloseBox();
    popup->OnCommand(CGuiPopCreateChar::IdCheck);
    EXPECT_TRUE(bed.Packets().empty());
    ASSERT_EQ(2u, bed.Boxes().size());
    EXPECT_EQ("MSG_INVAILD_NICK", bed.Boxes()[0].key);
    EXPECT_EQ("MSG_INVAILD_NICK", bed.Boxes()[1].key);
}

TEST_F(CharacterPopupsTest, NameCheckAndCreationSendTheirRequestsAndReadTheReplies)
{
    // The 77 returns as the first four bytes of the creation request, and the 2 matches the type
    // of the base stats fetched below.
    CCharInfo* character = AddCurrentCharacter(2, 77, L"", false);
    CGuiPopCreateChar* popup = bed.Build<CGuiPopCreateChar>();
    ASSERT_TRUE(bed.Open(popup));
    // Opening the popup has given the character its 5 points to spend.
    EXPECT_EQ(5, character->m_statPoints);
    popup->GetControl(CGuiPopCreateChar::IdNickName)->AsIMEEditBox()->SetText(L"Ace", false);

    std::vector<uint8_t> free;
    PopupTestBed::AddShort(&free, 0);
    bed.QueueReply(GameProtocol::kNameCheckReply, free);
    popup->OnCommand(CGuiPopCreateChar::IdCheck);
    ASSERT_EQ(1u, bed.Packets().size());
    EXPECT_EQ(GameProtocol::kNameCheck, bed.Packets()[0].command);
    // The name goes out as two-byte units, low byte first, with a zero unit at the end.
    EXPECT_EQ(Bytes({ 'A', 0, 'c', 0, 'e', 0, 0, 0 }), bed.Packets()[0].body);
    EXPECT_EQ("MSG_VAILD_NICK", LastBoxKey());

    CGuiCtrlCharStats* panel = static_cast<CGuiCtrlCharStats*>(popup->GetControl(CGuiPopCreateChar::IdStats));
    // Moves one point to the first stat, which leaves 4 of the 5.
    panel->OnCommand(CGuiCtrlCharStats::IdFirstUp);
    uint8_t base[4] = {};
    // The expected stats are read from the game's own base values, so a change of those does not
    // break the test.
    GetCharacterBaseStats(base, 2);
    std::vector<uint8_t> created;
    PopupTestBed::AddShort(&created, 0);
    bed.CloseBox();
    bed.QueueReply(GameProtocol::kCreateCharacterReply, created);
    popup->OnCommand(CGuiPopCreateChar::IdCreate);
    ASSERT_EQ(2u, bed.Packets().size());
    EXPECT_EQ(GameProtocol::kCreateCharacter, bed.Packets()[1].command);
    // Four bytes of id, the name with its end, the four stats and the points left: 4 + 8 + 4 + 1 =
    // 17 bytes.
    EXPECT_EQ(Bytes({ 77, 0, 0, 0, 'A', 0, 'c', 0, 'e', 0, 0, 0, base[0] + 1, base[1], base[2], base[3], 4 }),
              bed.Packets()[1].body);
    // The name, the stats and the points reach the character record once the server has agreed.
    EXPECT_STREQ(L"Ace", character->m_name);
    EXPECT_EQ(1, character->m_created);
    EXPECT_EQ(base[0] + 1, character->m_stats[0]);
    EXPECT_EQ(4, character->m_statPoints);
    EXPECT_EQ("MSG_CHAR_CREATED", LastBoxKey());
    EXPECT_FALSE(popup->IsOpen());
    // Opening is refused because m_created is now 1.
    EXPECT_FALSE(bed.Open(popup)) << "a created character is not named again";
}

TEST_F(CharacterPopupsTest, CreationRepliesAndALateReplyAfterTheWait)
{
    CCharInfo* character = AddCurrentCharacter(0, 77, L"", false);
    CGuiPopCreateChar* popup = bed.Build<CGuiPopCreateChar>();
    ASSERT_TRUE(bed.Open(popup));
    KepGuiIMEEditBox* field = popup->GetControl(CGuiPopCreateChar::IdNickName)->AsIMEEditBox();
    field->SetText(L"First", false);
    // No reply is queued, so the wait of 10 seconds runs out and the popup stays open for a reply
    // that comes late.
    popup->OnCommand(CGuiPopCreateChar::IdCreate);
    ASSERT_EQ(1u, bed.Waits().size());
    EXPECT_FALSE(bed.Waits()[0].answered);
    EXPECT_EQ(10000u, bed.Waits()[0].timeout);
    EXPECT_EQ("MSG_NO_RESPONSE_FROM_SERVER", LastBoxKey());
    EXPECT_TRUE(popup->IsOpen());

    // Result -1 blames the name, while -7 gets the general failure message. Both are delivered
    // after the wait has ended.
    for (const auto& reply : { std::make_pair(-1, "MSG_INVAILD_NICK"), std::make_pair(-7, "MSG_FAILED_CREATE_CHAR") })
    {
        bed.CloseBox();
        std::vector<uint8_t> body;
        PopupTestBed::AddShort(&body, reply.first);
        bed.Deliver(GameProtocol::kCreateCharacterReply, body);
        EXPECT_EQ(reply.second, LastBoxKey());
        // A refusal must leave the record uncreated, or the popup could not be used for a second
        // try.
        EXPECT_EQ(0, character->m_created);
    }

    // The field and panel change after the request; the late success stores what was sent.
    field->SetText(L"Second", false);
    CGuiCtrlCharStats* panel = static_cast<CGuiCtrlCharStats*>(popup->GetControl(CGuiPopCreateChar::IdStats));
    // The panel now has 4 points left and the field another name. A popup that read its controls
    // on success would store Second and 4.
    panel->OnCommand(CGuiCtrlCharStats::IdFirstUp);
    bed.CloseBox();
    std::vector<uint8_t> body;
    PopupTestBed::AddShort(&body, 0);
    bed.Deliver(GameProtocol::kCreateCharacterReply, body);
    // The popup has to keep the name, stats and points it sent until the reply arrives, as these
    // checks expect First and 5.
    EXPECT_STREQ(L"First", character->m_name);
    EXPECT_EQ(5, character->m_statPoints);
    EXPECT_EQ(1, character->m_created);
}

TEST_F(CharacterPopupsTest, DeleteIsEnabledOnlyByExactlyOK)
{
    CGuiPopCharDelete* popup = bed.Build<CGuiPopCharDelete>();
    ASSERT_TRUE(bed.Open(popup));
    KepGuiControl* yes = popup->GetControl(CGuiPopCharDelete::IdYes);
    EXPECT_FALSE(yes->GetEnabled());
    struct Case
    {
        // The match is exact in letter case and length: a trailing space or more letters after OK
        // turn the button off again.
        const wchar_t* text;
        bool enabled;
    } cases[] = { { L"ok", false }, { L"OK ", false }, { L"O", false }, { L"OK", true }, { L"OKAY", false } };
    for (const Case& test : cases)
    {
        popup->GetControl(CGuiPopCharDelete::IdConfirm)->AsEditBox()->SetText(test.text, false);
        // The popup judges the text when the field reports a change, so that event is handed to it
        // directly after the text is set.
        popup->OnGuiEvent(0x602, CGuiPopCharDelete::IdConfirm, popup->GetControl(CGuiPopCharDelete::IdConfirm));
        EXPECT_EQ(test.enabled, yes->GetEnabled()) << std::wstring(test.text).size();
    }
    popup->OnCommand(CGuiPopCharDelete::IdYes);
    EXPECT_FALSE(popup->IsOpen());
    ASSERT_FALSE(bed.Notifications().empty());
    // The popup closes and leaves the deletion to its owner, which is told by code 30.
    EXPECT_EQ(30, bed.Notifications().back().code);
}

TEST_F(CharacterPopupsTest, DebugStatsPicksAPlayerAndAppliesThePanelsStats)
{
    TwoPlayerMatch match;
    // Must be set before the popup opens, because opening already picks the first player and reads
    // its stats.
    SetMatchStatsSource(&match);
    CGuiPopDebugStats* popup = bed.Build<CGuiPopDebugStats>();
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_EQ(&match.players[0], popup->GetPlayer());
    CGuiCtrlCharStats* panel = static_cast<CGuiCtrlCharStats*>(popup->GetControl(CGuiPopDebugStats::IdStats));
    // The value 100 is shown as the player gives it, although clicks alone would stop at 64.
    EXPECT_EQ(100, panel->GetStat(0));
    EXPECT_EQ(255, panel->GetRemaining());

    // Commands 0 to 2 choose the player of that index.
    popup->OnCommand(1);
    EXPECT_EQ(&match.players[1], popup->GetPlayer());
    popup->OnCommand(2);
    EXPECT_EQ(nullptr, popup->GetPlayer()) << "a third player the match does not have";
    // With no player behind it the panel is emptied, so the last player's numbers do not stay on
    // show.
    EXPECT_EQ(0, panel->GetStat(0));

    popup->OnCommand(1);
    // Raises stat 1 of the second player from 40 + 1 = 41 to 42.
    panel->OnCommand(CGuiCtrlCharStats::IdFirstUp + 1);
    panel->OnCommand(CGuiCtrlCharStats::IdApply);
    EXPECT_EQ(42, match.players[1].info.m_stats[1]);
    // Apply writes the info back and then has the stats worked out once. It reaches the popup as a
    // notification, so no packet is sent.
    EXPECT_EQ(1, match.players[1].recalculations);
    EXPECT_TRUE(bed.Packets().empty());
    // The match is a local variable, so the source must be withdrawn before the test returns.
    SetMatchStatsSource(nullptr);
}

TEST_F(CharacterPopupsTest, TheCharacterRowAndSummaryPanelLoadFromTheirLayoutsAndShowTheCharacter)
{
    AddCurrentCharacter(0, 5, L"Ace", true);
    LoadedControl<CGuiCtrlCharSlot> row;
    // The row is loaded without a popup around it, so the bed's owner serves as its parent.
    ASSERT_TRUE(row.Load(&bed.Owner()));
    row.SetCharIndex(0);
    // Setting the index alone is not relied on to fill the row; the view is updated before its
    // text is read.
    row.UpdateView();
    EXPECT_STREQ(L"Ace", row.GetChildStatic(CGuiCtrlCharSlot::IdName)->GetText());

    LoadedControl<CGuiCtrlCharInfoPreview> summary;
    ASSERT_TRUE(summary.Load(&bed.Owner()));
    // Searches for the name within the label, which may hold more than the name.
    EXPECT_NE(std::wstring::npos,
              std::wstring(summary.GetChildStatic(CGuiCtrlCharInfoPreview::IdName)->GetText()).find(L"Ace"));
    ASSERT_NE(nullptr, summary.GetChild(CGuiCtrlCharInfoPreview::IdStats));
    // Type 24 tells the panel in the summary apart from the editable one.
    EXPECT_EQ(24, summary.GetChild(CGuiCtrlCharInfoPreview::IdStats)->GetType()) << "the read-only stat panel inside";
}
