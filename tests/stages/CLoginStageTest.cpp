/*
 * Plays the login screen through typed text, clicks and keys, and checks the stage that follows,
 * the id that is remembered, the options file and the message box left open. Open puts the
 * remembered id and its flag into the shared client context before it enters the stage, so the
 * screen starts from them. The tests that log in first queue the server's answers, then fill the
 * boxes and submit, and look at results only after WaitIdle, since the exchange must be over by
 * then.
 */
#include "tests/stages/SessionStageFixture.h"

#include "client/config/CClientContext.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/net/GameProtocol.h"
#include "tests/support/handdown/RecordingWebPages.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class LoginStageTest : public SessionStageFixture
{
protected:
    // The id must not be null, because its first character decides the flag: "ace" sets
    // m_rememberId to 1, an empty text sets it to 0.
    CLoginStage* Open(const wchar_t* rememberedId)
    {
        CClientOptions& options = g_clientContext.GetOptions();
        g_clientContext.SetUserIdText(rememberedId);
        options.m_rememberId = rememberedId[0] != L'\0' ? 1 : 0;
        return Enter<CLoginStage>(CStageManager::StageLogin);
    }

    // The focus belongs to the dialog class, not to one dialog, so the answer is false whenever a
    // control elsewhere holds it.
    bool HasFocus(KepGuiControl* control) const { return KepGuiDialog::GetFocusControl() == control; }

    // Reads the file itself, so a test sees what was saved and not just what the options hold in
    // memory.
    std::string SavedOptions() const { return TempDirectory::ReadFile(temp.Join("Save/Option.ini")); }
};

TEST_F(LoginStageTest, LayoutBindsEveryControlAndMasksAPasswordOfSixteenCharacters)
{
    // The stage is looked up without being entered: the layout, the controls and the legal text
    // must be in place before the first visit.
    CLoginStage* stage = static_cast<CLoginStage*>(manager->GetStage(CStageManager::StageLogin));
    ASSERT_NE(nullptr, stage->GetLayout());
    for (int id = 0; id < CLoginStage::BindingCount; ++id)
        EXPECT_NE(nullptr, stage->GetControl(id)) << id;
    EXPECT_STREQ(g_clientContext.GetLegalText(), stage->GetStatic(CLoginStage::IdCopyRight)->GetText());

    Open(L"");
    // Seventeen letters go in, a to q. The q must be lost, while the shown text is sixteen U+25CF
    // circles and the real text stays readable through GetText.
    bed.Type("ebPassword", L"abcdefghijklmnopq");
    EXPECT_STREQ(L"abcdefghijklmnop", stage->GetPasswordBox()->GetText());
    EXPECT_EQ(std::wstring(16, wchar_t(0x25CF)), stage->GetPasswordBox()->GetBuffer()->GetShownText());
}

TEST_F(LoginStageTest, HoldsTheFullScreenNoticeBuiltUnderItAndClosed)
{
    CLoginStage* stage = static_cast<CLoginStage*>(manager->GetStage(CStageManager::StageLogin));
    CGuiPopFullSizeMsg& notice = stage->GetFullSizeMsg();
    EXPECT_EQ(stage, notice.GetParent());
    EXPECT_NE(nullptr, notice.GetLayout());
    EXPECT_FALSE(notice.IsOpen());
    // Entering the stage is the moment at which the notice could come up, so it is checked on both
    // sides of it.
    Open(L"");
    EXPECT_FALSE(notice.IsOpen()) << "nothing opens it";
}

TEST_F(LoginStageTest, FocusStartsInTheIdBoxOnlyWithoutARememberedIdAndTabSwitchesBoxes)
{
    CLoginStage* stage = Open(L"ace");
    EXPECT_STREQ(L"ace", stage->GetUserIdBox()->GetText());
    EXPECT_TRUE(stage->GetRememberBox()->GetChecked());
    EXPECT_TRUE(HasFocus(stage->GetPasswordBox()));
    // With "ace" filled in, the focus starts on the password; one Tab takes it to the id and the
    // next one back, so the two boxes form a ring.
    bed.Send(WM_KEYDOWN, VK_TAB, 0);
    EXPECT_TRUE(HasFocus(stage->GetUserIdBox()));
    bed.Send(WM_KEYDOWN, VK_TAB, 0);
    EXPECT_TRUE(HasFocus(stage->GetPasswordBox()));

    // Another stage comes between, so that the second Open is a new entry and sets the boxes and
    // the focus afresh.
    manager->ChangeStage(5);
    stage = Open(L"");
    EXPECT_FALSE(stage->GetRememberBox()->GetChecked());
    EXPECT_TRUE(HasFocus(stage->GetUserIdBox()));
}

struct LoginCase
{
    int16_t result;
    int stageAfter;
    const wchar_t* rememberedAfter;
    const wchar_t* box; // the start of the message left open
};

// googletest finds this by the argument's type, so it has to stay in the namespace of LoginCase.
// Without it a failing case is printed as raw bytes.
void PrintTo(const LoginCase& test, std::ostream* out)
{
    *out << "result " << test.result;
}

const LoginCase kLoginCases[] = {
    { 0, CStageManager::StageCharSelect, L"serve", L"" },
    // The session's own message stays; "Failed to login." finds the box taken.
    { -1, CStageManager::StageLogin, L"old", L"MSG_INVAILD_PASSWORD" },
};

class LoginReplyTest : public LoginStageTest, public testing::WithParamInterface<LoginCase>
{
};

TEST_P(LoginReplyTest, DecidesTheStageTheRememberedIdAndWhatTheSessionKeeps)
{
    const LoginCase& test = GetParam();
    // The script is queued before the login starts: the key goes out, then the reply waits until
    // command 4001 has arrived.
    server.SendKeyPlain();
    server.AwaitCommand(4001);
    server.Send({ ScriptedServer::Packet(LoginReply(test.result)) });
    CLoginStage* stage = Open(L"old");
    // The typed id differs from the remembered "old", so the id found afterwards tells whether the
    // login replaced it.
    stage->GetUserIdBox()->SetText(L"serve", false);
    bed.Type("ebPassword", L"volley");
    bed.Click("btLogin");
    ASSERT_TRUE(server.WaitIdle());

    EXPECT_EQ(test.stageAfter, manager->GetCurrentIndex());
    EXPECT_STREQ(test.rememberedAfter, g_clientContext.GetOptions().m_userId);
    EXPECT_EQ(0u, BoxText().find(test.box));
    // The search above finds an empty text at position 0 of any message, so this check is the one
    // that tells an open box from none.
    EXPECT_EQ(test.box[0] != L'\0', manager->IsMessageBoxOpen());
    // The password went to the server once; the session keeps the GUID text or nothing. (A
    // keep-alive may follow: the sessions' waits move the test clock on, 20 ms a pause, so a
    // loaded machine's wait for the reply can pass its interval.)
    std::vector<std::string> logins;
    for (const ScriptedServer::Received& packet : server.GetReceived())
    {
        const std::string body(packet.body.begin(), packet.body.end());
        if (packet.command == GameProtocol::kLogin)
            logins.push_back(body);
        else
            EXPECT_EQ(std::string::npos, body.find("volley")) << "command " << packet.command;
    }
    // An assertion that ends the test, because the next line reads the first element.
    ASSERT_EQ(1u, logins.size());
    EXPECT_NE(std::string::npos, logins[0].find("volley"));
    if (test.result == 0)
    {
        EXPECT_STREQ("{12345678-9ABC-DEF0-0102-030405060708}", CGameNet::GetSessionText());
        EXPECT_NE(std::string::npos, SavedOptions().find("serve"));
    }
    else
    {
        // A refused login writes no options file and leaves the typed id in its box for another
        // try.
        EXPECT_STREQ("", CGameNet::GetSessionText());
        EXPECT_TRUE(SavedOptions().empty());
        EXPECT_STREQ(L"serve", stage->GetUserIdBox()->GetText());
    }
}

INSTANTIATE_TEST_SUITE_P(Results, LoginReplyTest, testing::ValuesIn(kLoginCases));

TEST_F(LoginStageTest, AnUncheckedBoxForgetsTheRememberedId)
{
    server.SendKeyPlain();
    server.AwaitCommand(4001);
    server.Send({ ScriptedServer::Packet(LoginReply(0)) });
    CLoginStage* stage = Open(L"old");
    // Open has checked the box because an id was remembered, so one click unchecks it.
    bed.Click("chkRememberID");
    EXPECT_FALSE(stage->GetRememberBox()->GetChecked());
    bed.Type("ebPassword", L"volley");
    // The login is sent with the Enter key here, not with the button.
    bed.Enter();
    ASSERT_TRUE(server.WaitIdle());

    EXPECT_EQ(CStageManager::StageCharSelect, manager->GetCurrentIndex());
    EXPECT_STREQ(L"", g_clientContext.GetOptions().m_userId);
    EXPECT_EQ(0, g_clientContext.GetOptions().m_rememberId);
    // The file is written even though the id is forgotten, unlike after a refused login.
    EXPECT_FALSE(SavedOptions().empty());
}

TEST_F(LoginStageTest, ButtonsAskBeforeQuittingAndSayWhenAPageCannotOpen)
{
    struct Case
    {
        const char* button;
        bool pageOpens;
        const char* key; // null: no message
        int mode;
        int yesCode;
    };
    const Case cases[] = {
        { "btExit", true, "MSG_WANNA_QUIT_GAME", CGuiPopMessageBox::ModeYesNo, CStageManager::NotifyQuit },
        { "btSignUp", true, nullptr, 0, 0 },
        { "btSignUp", false, "MSG_WORK_IN_PROGRESS", CGuiPopMessageBox::ModeOk, 0 },
        { "btChangePasswd", false, "MSG_WORK_IN_PROGRESS", CGuiPopMessageBox::ModeOk, 0 },
    };
    RecordingWebPages pages;
    Open(L"");
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.button);
        // Set before the click, since the click is what tries to open the page.
        pages.opens = test.pageOpens;
        bed.Click(test.button);
        EXPECT_EQ(test.key != nullptr, manager->IsMessageBoxOpen());
        if (test.key == nullptr)
            continue;
        EXPECT_EQ(std::wstring(g_clientContext.GetText(test.key)), BoxText());
        EXPECT_EQ(test.mode, manager->GetMessageBox().GetMode());
        EXPECT_EQ(test.yesCode, manager->GetMessageBox().GetYesRecord().m_code);
        // The next row's check for an open box would otherwise see this one.
        manager->CloseMessageBox();
    }
    // The three rows for btSignUp and btChangePasswd each count, also where the page failed to
    // open; btExit asks for no page.
    EXPECT_EQ(3u, pages.opened.size());
}

}
