/*
 * Checks the message box from ShowMessage to its answer. A mode picks the buttons, their hot keys
 * and whether a countdown runs; a key, a click or the end of the countdown then presses a button,
 * which closes the box and sends that button's record to the parent. The test bed supplies the
 * parent, passes input on and collects the notifications. An open box refuses further messages, so
 * tests that show several must close or answer each one first.
 */
#include "client/popups/common/CGuiPopMessageBox.h"
#include "client/config/CClientContext.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/PopupText.h"
#include "engine/include/KepExports.h"
#include "tests/support/handdown/MessageBoxRecorder.h"
#include "tests/support/platform/DrawLog.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace
{

// The box under the bed's owner, which stands for the stage manager; keys go to the box itself.
class MessageBoxTest : public testing::Test
{
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can use the box and
    // its controls without checking for a layout again.
    void SetUp() override
    {
        box = bed.Build<CGuiPopMessageBox>();
        ASSERT_NE(nullptr, box->GetLayout());
        bed.SetInputWindow(box);
    }

    // A control that is not found counts as not shown, the same as a hidden one.
    bool Shown(const char* name) const
    {
        KepGuiControl* control = bed.Find(name);
        return control != nullptr && control->IsVisible();
    }

    std::wstring TimeLeft() const { return box->GetStatic(CGuiPopMessageBox::IdTimeLeft)->GetText(); }

    PopupTestBed bed;
    CGuiPopMessageBox* box = nullptr;
    int payload = 0;
    // The two records share a payload but differ in code and value, so a notification tells which
    // button was pressed.
    const MessageBoxNotify yes = { 41, &payload, 7 };
    const MessageBoxNotify no = { 42, &payload, 8 };
};

}

TEST_F(MessageBoxTest, IsBuiltClosedWithTheTextAndButtonsOfItsLayout)
{
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(CGuiPopMessageBox::ModeOk, box->GetMode());
    for (int id = CGuiPopMessageBox::IdMessage; id <= CGuiPopMessageBox::IdNo; ++id)
        EXPECT_NE(nullptr, box->GetControl(id)) << id;
    EXPECT_STREQ(L"Yes", box->GetButton(CGuiPopMessageBox::IdYes)->GetText());
}

TEST_F(MessageBoxTest, EachModeShowsItsButtonsWithTheirHotKeys)
{
    struct Case
    {
        int mode;
        bool ok, yesNo, timeLeft;
    };
    // Modes 0 and 7 have no buttons of their own, yet the box still opens and shows its text.
    const Case cases[] = {
        { 1, true, false, false },  { 2, false, true, false },  { 3, false, true, true },
        { 0, false, false, false }, { 7, false, false, false },
    };
    for (const Case& test : cases)
    {
        // Closes the box left open by the previous case, since ShowMessage would otherwise return
        // 0.
        box->SetOpen(false);
        ASSERT_EQ(1, box->ShowMessage(L"Question?", test.mode, &yes, &no)) << test.mode;
        EXPECT_TRUE(box->IsOpen());
        EXPECT_STREQ(L"Question?", box->GetStatic(CGuiPopMessageBox::IdMessage)->GetText());
        EXPECT_EQ(test.ok, Shown("btOK")) << test.mode;
        EXPECT_EQ(test.yesNo, Shown("btYes")) << test.mode;
        EXPECT_EQ(test.yesNo, Shown("btNO")) << test.mode;
        EXPECT_EQ(test.timeLeft, Shown("stTimeLeft")) << test.mode;
        // 13 is the Enter key and 27 is Escape. OK and Yes both use Enter, so the button that is
        // not shown must have its hot key cleared to 0, or two buttons would claim the same key.
        EXPECT_EQ(test.ok ? 13 : 0, box->GetButton(CGuiPopMessageBox::IdOk)->GetHotkey()) << test.mode;
        EXPECT_EQ(test.yesNo ? 13 : 0, box->GetButton(CGuiPopMessageBox::IdYes)->GetHotkey()) << test.mode;
        EXPECT_EQ(test.yesNo ? 27 : 0, box->GetButton(CGuiPopMessageBox::IdNo)->GetHotkey()) << test.mode;
    }
}

TEST_F(MessageBoxTest, AnswersSendTheirRecordToTheParentAndCloseTheBox)
{
    struct Case
    {
        int mode;
        // A pointer to a member function lets each row name the key to press; it is called on the
        // bed below.
        void (PopupTestBed::*key)();
        PopupNotification expected;
    };
    const Case cases[] = {
        { 1, &PopupTestBed::Enter, { 41, &payload, 7 } },
        { 2, &PopupTestBed::Enter, { 41, &payload, 7 } },
        { 2, &PopupTestBed::Escape, { 42, &payload, 8 } },
        { 3, &PopupTestBed::Escape, { 42, &payload, 8 } },
    };
    for (const Case& test : cases)
    {
        // The bed is shared by all cases, so the answer of the previous one has to be removed
        // before comparing the whole list.
        bed.Owner().notifications.clear();
        ASSERT_EQ(1, box->ShowMessage(L"Sure?", test.mode, &yes, &no));
        (bed.*test.key)();
        EXPECT_FALSE(box->IsOpen()) << test.mode;
        EXPECT_EQ((std::vector<PopupNotification>{ test.expected }), bed.Notifications()) << test.mode;
    }
}

TEST_F(MessageBoxTest, AClickOnYesAnswersLikeEnter)
{
    ASSERT_EQ(1, box->ShowMessage(L"Sure?", 2, &yes, &no));
    ASSERT_TRUE(bed.Click("btYes"));
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ((std::vector<PopupNotification>{ { 41, &payload, 7 } }), bed.Notifications());
}

TEST_F(MessageBoxTest, ARecordWithCodeZeroOrNoneNotifiesNobody)
{
    // Two ways to ask for no notification: a record with code 0, even though its payload is set,
    // and a null record. The box closes in both cases.
    const MessageBoxNotify empty = { 0, &payload, 3 };
    ASSERT_EQ(1, box->ShowMessage(L"Information", 1, &empty, nullptr));
    bed.Enter();
    EXPECT_FALSE(box->IsOpen());
    // A Yes/No box with an OK/Yes record only, as CStageManager::MessageBox makes it.
    ASSERT_EQ(1, box->ShowMessage(L"Sure?", 2, &yes, nullptr));
    bed.Escape();
    EXPECT_FALSE(box->IsOpen());
    EXPECT_TRUE(bed.Notifications().empty());
}

TEST_F(MessageBoxTest, ModeZeroIgnoresEnterAndEscapeUntilClosed)
{
    ASSERT_EQ(1, box->ShowMessage(L"Buying...", 0, &yes, &no));
    bed.Enter();
    bed.Escape();
    // 20 seconds is longer than the countdown of 15, which shows that time has no effect in this
    // mode.
    box->FrameMove(20.0f);
    EXPECT_TRUE(box->IsOpen());
    box->SetOpen(false);
    EXPECT_TRUE(bed.Notifications().empty());
}

TEST_F(MessageBoxTest, ASecondMessageWhileOneIsOpenIsRefusedAndTraced)
{
    ASSERT_EQ(1, box->ShowMessage(L"First", 2, &yes, &no));
    // The refused call must leave everything about the first message alone: its text, its mode and
    // its records. Enter therefore still sends code 41, although the second call passed no
    // records.
    EXPECT_EQ(0, box->ShowMessage(L"Second", 1, nullptr, nullptr));
    EXPECT_NE(nullptr, std::wcsstr(KepGetTraceMsgW(), L"not shown: Second")) << KepGetTraceMsgW();
    EXPECT_STREQ(L"First", box->GetStatic(CGuiPopMessageBox::IdMessage)->GetText());
    EXPECT_EQ(2, box->GetMode());
    bed.Enter();
    EXPECT_EQ((std::vector<PopupNotification>{ { 41, &payload, 7 } }), bed.Notifications());
}

// Built in a tree without its layout: such a box could never be answered and would take every
// message, so the text goes to the system box (unattended in tests) and nothing opens.
TEST_F(MessageBoxTest, WithoutItsLayoutTheTextGoesToTheSystemBoxAndNothingOpens)
{
    TempDirectory empty;
    CGuiPopMessageBox* bare = nullptr;
    {
        // The current directory is changed only while the box is built, because that is when the
        // layout is looked up; the closing brace restores it for the rest of the test.
        ScopedCurrentDirectory cwd(empty.Path());
        bare = bed.Build<CGuiPopMessageBox>();
    }
    ASSERT_EQ(nullptr, bare->GetLayout());
    // Has to exist before ShowMessage, so that the system box is recorded.
    MessageBoxRecorder systemBoxes;
    EXPECT_EQ(0, bare->ShowMessage(L"Connection lost", CGuiPopMessageBox::ModeOk, &yes, nullptr));
    EXPECT_FALSE(bare->IsOpen());
    ASSERT_EQ(1u, systemBoxes.Boxes().size());
    EXPECT_EQ(L"Connection lost", systemBoxes.Boxes()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_OK), systemBoxes.Boxes()[0].type);
    EXPECT_TRUE(bed.Notifications().empty());
}

TEST_F(MessageBoxTest, TheCountdownShowsFifteenThenFourteenPressesNoOnceAndStaysAtZero)
{
    ASSERT_EQ(1, box->ShowMessage(L"Delete?", 3, &yes, &no));
    EXPECT_EQ(L"15", TimeLeft());
    // The display drops the fraction: 14.9 seconds left already reads 14.
    box->FrameMove(0.1f);
    EXPECT_EQ(L"14", TimeLeft());
    // Together with the first step this makes 149 steps of 0.1, so about 0.1 seconds remain and
    // the box is still open. The next step of 0.2 clearly passes zero, whatever rounding error has
    // built up.
    for (int frame = 0; frame < 148; ++frame)
        box->FrameMove(0.1f);
    EXPECT_TRUE(box->IsOpen()) << box->GetCountdown();
    EXPECT_TRUE(bed.Notifications().empty());
    box->FrameMove(0.2f);
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(L"0", TimeLeft());
    EXPECT_EQ((std::vector<PopupNotification>{ { 42, &payload, 8 } }), bed.Notifications());
    // Time goes on after the box has closed; the display must not go below 0 and No must not be
    // pressed a second time.
    box->FrameMove(1.0f);
    EXPECT_EQ(L"0", TimeLeft());
    EXPECT_EQ(1u, bed.Notifications().size());
}

TEST_F(MessageBoxTest, ACountdownEndingExactlyAtZeroPressesNoToo)
{
    ASSERT_EQ(1, box->ShowMessage(L"Delete?", 3, &yes, &no));
    // One step that lands exactly on zero, so the end test has to include zero and not only
    // negative values.
    box->FrameMove(15.0f);
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ((std::vector<PopupNotification>{ { 42, &payload, 8 } }), bed.Notifications());
}

TEST_F(MessageBoxTest, TheCountdownOfAMessageBoxQuestionEndsWithoutANotification)
{
    // Without a No record the countdown still closes the box, but there is nothing to send to the
    // parent.
    ASSERT_EQ(1, box->ShowMessage(L"Delete?", 3, &yes, nullptr));
    box->FrameMove(16.0f);
    EXPECT_FALSE(box->IsOpen());
    EXPECT_TRUE(bed.Notifications().empty());
}

TEST_F(MessageBoxTest, DrawsItsTextAndTheShownButtonsLabelsOnly)
{
    ASSERT_EQ(1, box->ShowMessage(L"Ready to play?", 2, &yes, &no));
    // Clears what was drawn before, so the log holds only the text of the one frame that follows.
    bed.Log().Clear();
    bed.Frames(1, 16.0f);
    std::vector<std::wstring> texts;
    for (const DrawLogEntry& entry : bed.Log().Of("font.DrawTextW"))
        texts.push_back(entry.text);
    auto drawn = [&texts](const wchar_t* text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    EXPECT_TRUE(drawn(L"Ready to play?"));
    EXPECT_TRUE(drawn(L"Yes"));
    EXPECT_TRUE(drawn(L"No"));
    // OK is hidden in mode 2, and a hidden button must not draw its label either.
    EXPECT_FALSE(drawn(L"OK"));
}

TEST(MessageBoxTexts, EveryClientLanguageHasTheBoxesAndFramesTexts)
{
    PopupTestBed bed;
    for (int language : { 2, 3, 4, 5, 6, 7 })
    {
        // The language has to be set before the tables are loaded, because the load is what brings
        // in the texts of that language.
        g_clientContext.SetLanguage(language);
        ASSERT_TRUE(g_clientContext.LoadTextTables()) << language;
        for (const char* key : { "GUI_MSGBOX_OK", "GUI_MSGBOX_YES", "GUI_MSGBOX_NO", "MSG_NO_RESPONSE_FROM_SERVER" })
        {
            const wchar_t* text = g_clientContext.GetText(key);
            EXPECT_TRUE(text != nullptr && text[0] != L'\0')
                << key << " in " << g_clientContext.GetLanguageSuffix(true);
        }
        // This text is a format that takes one name, so each translation must accept exactly that
        // argument; a translation with other placeholders would fail here and not when a player is
        // kicked.
        EXPECT_TRUE(PopupFormatMatches(g_clientContext.GetText("MSG_KICK_CHAR"), { L"Ace" })) << language;
    }
}
