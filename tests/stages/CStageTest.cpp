/*
 * Checks how a stage makes, finds, opens and drops its shared popups. GetSharedPopup makes a popup
 * on the first request and returns the same one afterwards, FindSharedPopup only looks, and
 * OpenSharedPopup succeeds only for a popup already made. The tests therefore ask for a popup
 * before opening it, then read its parent, layout and open state. Later tests drive the manager's
 * frames and stage changes, and the notifications a stage passes on.
 */
#include "client/stages/CStage.h"
#include "client/data/UserInfo.h"
#include "client/popups/character/CGuiPopMyInfo.h"
#include "client/popups/guild/CGuiPopGuildSystem.h"
#include "client/popups/messenger/CGuiPopMessenger.h"
#include "client/popups/options/CGuiPopOption.h"
#include "tests/stages/StageFixture.h"
#include "tests/support/handdown/StderrCapture.h"

#include <algorithm>
#include <string>

namespace
{

// Stages of the manager over the popup test bed: every one makes its own shared popups.
class StageTest : public StageManagerFixture
{
protected:
    static int Refreshes(int stage)
    {
        // Whole entries are compared, so "stage1.Refresh" does not count one logged by stage 10.
        // The count covers the entire log, not just the latest step.
        const std::string entry = "stage" + std::to_string(stage) + ".Refresh";
        return static_cast<int>(std::count(StageLog().begin(), StageLog().end(), entry));
    }
};

TEST_F(StageTest, UnknownPopupTypesGiveNullAndMakeNothing)
{
    CStage* stage = Stage(1);
    // Counted before the bad requests, so a popup attached to the stage but not returned would
    // still show.
    const size_t children = stage->GetChildren().size();
    EXPECT_EQ(nullptr, stage->GetSharedPopup(4));
    EXPECT_EQ(nullptr, stage->GetSharedPopup(-1));
    EXPECT_FALSE(stage->OpenSharedPopup(4));
    EXPECT_EQ(children, stage->GetChildren().size());
    // Looking must not make anything either; this also shows the refused requests left no known
    // popup behind.
    for (int type = 0; type < CStage::SharedPopupCount; ++type)
        EXPECT_EQ(nullptr, stage->FindSharedPopup(type)) << type;
}

TEST_F(StageTest, TheOptionAndGuildPopupsAreMadeClosedInTheStageThatAsked)
{
    CStage* stage = Stage(1);
    CGuiDialogWindow* option = stage->GetSharedPopup(CStage::PopupOption);
    CGuiDialogWindow* guild = stage->GetSharedPopup(CStage::PopupGuildSystem);
    // A null pointer and a popup of the wrong class both fail this cast, and the test stops before
    // the loop dereferences them.
    ASSERT_NE(nullptr, dynamic_cast<CGuiPopOption*>(option));
    ASSERT_NE(nullptr, dynamic_cast<CGuiPopGuildSystem*>(guild));
    for (CGuiDialogWindow* popup : { option, guild })
    {
        EXPECT_NE(nullptr, popup->GetLayout());
        EXPECT_EQ(stage, popup->GetParent());
        EXPECT_FALSE(popup->IsOpen());
    }
    EXPECT_EQ(option, stage->FindSharedPopup(CStage::PopupOption));
    EXPECT_EQ(guild, stage->FindSharedPopup(CStage::PopupGuildSystem));
}

TEST_F(StageTest, OpeningAPopupBeforeItWasMadeFails)
{
    CStage* stage = Stage(1);
    EXPECT_FALSE(stage->OpenSharedPopup(CStage::PopupOption));
    // The refused open must not have made the popup as a side effect.
    EXPECT_EQ(nullptr, stage->FindSharedPopup(CStage::PopupOption));
    ASSERT_NE(nullptr, stage->GetSharedPopup(CStage::PopupOption));
    EXPECT_TRUE(stage->OpenSharedPopup(CStage::PopupOption));
    EXPECT_EQ(stage->GetSharedPopup(CStage::PopupOption), stage->GetActivePopup());
}

TEST_F(StageTest, APopupAndItsWindowAreMadeOnceAndAnOpenPopupStaysOpen)
{
    CStage* stage = Stage(1);
    const size_t children = stage->GetChildren().size();
    CGuiDialogWindow* first = stage->GetSharedPopup(CStage::PopupOption);
    // Opened between the two requests, so a second request that remade or closed the popup would
    // be noticed.
    ASSERT_TRUE(stage->OpenSharedPopup(CStage::PopupOption));
    CGuiDialogWindow* again = stage->GetSharedPopup(CStage::PopupOption);
    EXPECT_EQ(first, again);
    EXPECT_TRUE(first->IsOpen());
    // The count was taken before the first request, so two requests may add just one child.
    EXPECT_EQ(children + 1, stage->GetChildren().size());
}

TEST_F(StageTest, EachStageHasItsOwnPopups)
{
    for (int type : { CStage::PopupOption, CStage::PopupGuildSystem })
    {
        CGuiDialogWindow* lobby = Stage(5)->GetSharedPopup(type);
        CGuiDialogWindow* room = Stage(6)->GetSharedPopup(type);
        ASSERT_NE(nullptr, lobby);
        EXPECT_NE(lobby, room) << type;
        // Separate pointers alone would not show that the second popup hangs under the stage that
        // asked.
        EXPECT_EQ(Stage(6), room->GetParent());
    }
}

TEST_F(StageTest, DestroyingAStageDestroysThePopupsItMade)
{
    CStage* stage = Stage(1);
    CGuiDialogWindow* option = stage->GetSharedPopup(CStage::PopupOption);
    CGuiDialogWindow* guild = stage->GetSharedPopup(CStage::PopupGuildSystem);
    ASSERT_NE(nullptr, option);
    ASSERT_NE(nullptr, guild);
    // Only the guild popup is opened, so Destroy meets one open and one closed popup.
    ASSERT_TRUE(stage->OpenSharedPopup(CStage::PopupGuildSystem));
    stage->Destroy();
    // Both popups are read after Destroy, so the test relies on the objects outliving it with
    // their layouts released.
    EXPECT_EQ(nullptr, option->GetLayout());
    EXPECT_EQ(nullptr, guild->GetLayout());
    EXPECT_EQ(nullptr, stage->GetActivePopup());
}

// The shared popups' openings and closings are traced by name for the whole-client walks (every
// test program runs as an automated run, KORVEL_NO_MODAL_BOXES): a popup opened, then closed by
// itself and seen so after the stage's next frame, or closed by the switch that leaves the stage.
// A popup never made opens nothing and traces nothing.
TEST_F(StageTest, TracesTheSharedPopupsOpenedAndClosedOnce)
{
    StderrCapture captured;
    manager->ChangeStage(1);
    CStage* stage = Stage(1);
    EXPECT_FALSE(stage->OpenSharedPopup(CStage::PopupGuildSystem));
    CGuiDialogWindow* option = stage->GetSharedPopup(CStage::PopupOption);
    ASSERT_NE(nullptr, option);
    ASSERT_NE(nullptr, stage->GetSharedPopup(CStage::PopupMyInfo));
    ASSERT_TRUE(stage->OpenSharedPopup(CStage::PopupOption));
    // A frame passes with the popup open, so the closing is seen as a change from one frame to the
    // next.
    manager->Frame(16.0f);
    option->SetOpen(false);
    manager->Frame(16.0f);
    // A second frame after the closing shows that the line is not written again.
    manager->Frame(16.0f);
    ASSERT_TRUE(stage->OpenSharedPopup(CStage::PopupMyInfo));
    // The personal information is still open here, so its closing line has to come from the stage
    // change.
    manager->ChangeStage(2);
    manager->Frame(16.0f);

    std::string popupLines;
    const std::string text = captured.Text();
    // Each piece runs through its newline: "popup options opened" starting at 0 has its newline at
    // 20, so 21 characters are taken. Other output on stderr is skipped.
    for (size_t at = text.find("popup "); at != std::string::npos; at = text.find("popup ", at + 1))
        popupLines += text.substr(at, text.find('\n', at) + 1 - at);
    EXPECT_EQ("popup options opened\npopup options closed\npopup my info opened\npopup my info closed\n", popupLines)
        << text;
}

// The messenger and the personal information are made once, closed, in the stage that asked; a
// change of the account's data (37) shows the current character again, a change of the
// messenger's data (59) refreshes the stage.
TEST_F(StageTest, TheMessengerAndPersonalInformationAreMadeOnceAndFollowTheirData)
{
    CStage* stage = Stage(1);
    CGuiDialogWindow* messenger = stage->GetSharedPopup(CStage::PopupMessenger);
    CGuiPopMyInfo* myInfo = dynamic_cast<CGuiPopMyInfo*>(stage->GetSharedPopup(CStage::PopupMyInfo));
    ASSERT_NE(nullptr, dynamic_cast<CGuiPopMessenger*>(messenger));
    ASSERT_NE(nullptr, myInfo);
    for (CGuiDialogWindow* popup : { messenger, static_cast<CGuiDialogWindow*>(myInfo) })
    {
        EXPECT_NE(nullptr, popup->GetLayout());
        EXPECT_EQ(stage, popup->GetParent());
        EXPECT_FALSE(popup->IsOpen());
    }
    EXPECT_EQ(messenger, stage->GetSharedPopup(CStage::PopupMessenger));
    EXPECT_EQ(myInfo, stage->GetSharedPopup(CStage::PopupMyInfo));

    g_userInfo.AddChar(1, 77, true);
    ASSERT_NE(nullptr, g_userInfo.GetCurrentChar());
    // A different character, 91, is shown first, so finding 77 afterwards proves the notification
    // replaced it.
    CCharInfo other;
    other.m_charId = 91;
    myInfo->SetCharInfo(other);
    stage->OnNotify(CStage::NotifyPlayerChanged, nullptr, 0);
    EXPECT_EQ(77, myInfo->GetCharInfo().m_charId);
    EXPECT_TRUE(myInfo->IsOwn());

    stage->OnNotify(CStage::NotifyMessengerChanged, nullptr, 0);
    // As the whole log is counted, 1 also shows that the player change above did not refresh the
    // stage.
    EXPECT_EQ(1, Refreshes(1));
}

}
