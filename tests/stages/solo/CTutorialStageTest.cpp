/*
 * Drives the tutorial stage through its manager with a scripted talk in place of the real guide's
 * dialogue, and checks buttons, talks, lessons, message boxes and the free-play matches. A test
 * sets the account's progress and enters stage 11 through Open, then sends commands and
 * notifications by hand. A command for a lesson selects a talk, acknowledging the talk's lines
 * starts the lesson, and reaching the lesson's target leads to the success talk after a wait. The
 * stage, the guide, the global client data and the recorded labels are shared state, so tests that
 * look at several cases leave the stage or clear the labels between them.
 */
#include "client/Tennis/tutorial/CInGameTutorial.h"
#include "client/data/items/ItemPartsList.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "tests/stages/solo/SoloStageFixture.h"
#include "tests/support/match/EffectSoundLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// The guide's talk: every label known, each talk `lines` lines long; the labels selected in order.
class ScriptedTalk : public ITutorialTalk
{
public:
    // Accepts whatever label it gets and starts over at the first line, even in the middle of
    // another talk. A null label is recorded as an empty string, so the list has one entry per
    // call.
    bool SelectTalk(const char* label) override
    {
        selected.push_back(label != nullptr ? label : "");
        m_line = 0;
        m_active = true;
        return true;
    }
    void NextLine() override
    {
        // Counts before comparing, so with one line the first call gives 1 >= 1 and ends the talk.
        if (++m_line >= lines)
            m_active = false;
    }
    bool IsActive() override { return m_active; }
    const char* GetLineText() override { return "TXT_MSG_TUTO_EXIT"; }
    void GetLinePictures(int* left, int* middle, int* right) override
    {
        *left = 0;
        *middle = -1;
        *right = 1;
    }

    int lines = 1;
    // Grows until a test clears it; a test that expects an exact list or an empty one has to allow
    // for talks selected earlier.
    std::vector<std::string> selected;

private:
    int m_line = 0;
    bool m_active = false;
};

}

class TutorialStageTest : public SoloStageFixture
{
protected:
    void SetUp() override
    {
        // The base set-up goes first because Tutorial() looks the stage up in the manager prepared
        // there.
        SoloStageFixture::SetUp();
        Tutorial()->SetTalk(&talk);
    }
    void TearDown() override
    {
        // The stage was handed a bare pointer to a member of the fixture, so the link is cut while
        // the manager can still find the stage.
        Tutorial()->SetTalk(nullptr);
        SoloStageFixture::TearDown();
    }

    // Progress is stored before the change of stage because the entry decides by it between the
    // first talk and the menu. The value is narrowed to 8 bits, so keep it within 0 to 255. A
    // failed assertion here leaves this helper but not the test that called it.
    void Open(int progress)
    {
        g_userInfo.SetTutorialProgress(uint8_t(progress));
        manager->ChangeStage(11);
        ASSERT_EQ(11, manager->GetCurrentIndex()) << "the tutorial opened on the sample court";
        ASSERT_EQ(5, g_clientContext.GetGameMode());
    }

    CInGameTutorial* Guide() { return CInGameTutorial::GetInstance(); }

    // Buttons 0-14 as "1" enabled, "0" disabled.
    std::string Buttons()
    {
        std::string shown;
        // Relies on the button ids running from 0 without a gap, so a character's position in the
        // string is its control id.
        for (int id = 0; id <= CTutorialStage::IdFreePetBattle; ++id)
            shown += Tutorial()->GetControl(id)->GetEnabled() ? '1' : '0';
        return shown;
    }
    // Asks whether the two pet buttons are shown, which is separate from being enabled: with pets
    // off they still read as "1" in Buttons() but are not active.
    bool ArePetButtonsShown()
    {
        return Tutorial()->GetControl(CTutorialStage::IdFreePet)->IsActive() &&
               Tutorial()->GetControl(CTutorialStage::IdFreePetBattle)->IsActive();
    }

    // The dialogue's OK for every line of the talk shown.
    void AcknowledgeTalk()
    {
        // The bound of 10 keeps a talk that never ends from hanging the test. Where the end of one
        // talk starts the next at once, the loop goes on and acknowledges that one too.
        for (int line = 0; line < 10 && talk.IsActive(); ++line)
            Tutorial()->OnNotify(CTutorialStage::NotifyTalkOk, nullptr, 0);
    }

    ScriptedTalk talk;
};

TEST_F(TutorialStageTest, LoadsItsLayoutOverTheMatchScreensAndBindsEveryControl)
{
    EXPECT_STREQ("Tutorial", Tutorial()->GetName());
    for (int id = 0; id < CTutorialStage::BindingCount; ++id)
        EXPECT_NE(nullptr, Tutorial()->GetControl(id)) << id;
    EXPECT_NE(nullptr, Tutorial()->GetChatBox());
    EXPECT_NE(nullptr, Tutorial()->GetResultRank());
}

TEST_F(TutorialStageTest, OpeningTellsTheServerTheTutorialsGameType)
{
    // The count is taken before the entry so that packets recorded earlier stay out of the
    // comparison.
    const size_t first = bed.Packets().size();
    Open(0);
    EXPECT_EQ(std::vector<int>{ 5 }, GameModesSentSince(first));
}

TEST_F(TutorialStageTest, HoldsTheMatchTestPanelBuiltUnderItAndClosed)
{
    CGuiPopDebugStats& panel = Tutorial()->GetDebugStats();
    EXPECT_EQ(Tutorial(), panel.GetParent());
    EXPECT_NE(nullptr, panel.GetLayout());
    EXPECT_FALSE(panel.IsOpen());
    Open(0);
    EXPECT_FALSE(panel.IsOpen()) << "nothing opens it";
}

TEST_F(TutorialStageTest, AFreshAccountOpensInTheFirstLessonsTalkWithOnlyMovingEnabled)
{
    Open(0);
    EXPECT_EQ((std::vector<std::string>{ "TK_Tuto_Move" }), talk.selected);
    EXPECT_TRUE(Tutorial()->GetDialogue().IsOpen());
    EXPECT_EQ(CTutorialStage::NotifyTalkOk, Tutorial()->GetDialogue().GetCode());
    EXPECT_EQ("100000000000000", Buttons());
    EXPECT_TRUE(Guide()->IsActive());
    EXPECT_EQ(0, Guide()->GetLesson());
    EXPECT_STREQ(L"0/0", Tutorial()->GetStatic(CTutorialStage::IdNum)->GetText());
    // Up to here the guide is active but its lesson waits for the talk to be acknowledged.
    AcknowledgeTalk();
    EXPECT_TRUE(Guide()->IsLessonRunning()) << "the talk's end starts the lesson";
}

TEST_F(TutorialStageTest, EnablesTheLessonsUpToTheProgressAndFreePlayAfterAll)
{
    struct Case
    {
        int progress;
        bool pets;
        std::string buttons;
    };
    // Progress is the highest lesson id enabled: 3 gives ids 0 to 3, four ones. At 11 the
    // free-play buttons open as well, and 200 is held to 11.
    const Case cases[] = {
        { 3, true, "111100000000000" },
        { 11, true, "111111111111111" },
        { 11, false, "111111111111111" },
        { 200, true, "111111111111111" },
    };
    for (const Case& c : cases)
    {
        g_clientConfig.m_enablePet = c.pets ? 1 : 0;
        Open(c.progress);
        EXPECT_EQ(c.buttons, Buttons()) << c.progress << " pets " << c.pets;
        EXPECT_TRUE(Tutorial()->GetControl(CTutorialStage::IdFree)->IsActive()) << "the menu shows";
        EXPECT_EQ(c.pets, ArePetButtonsShown()) << c.progress;
        // The labels are not cleared between the cases, so this also covers the entries before it.
        EXPECT_TRUE(talk.selected.empty()) << "the menu, no talk";
        EXPECT_EQ(std::min(c.progress, 11), Tutorial()->GetProgress());
        // Leaves the tutorial so that the next case enters it anew with its own progress.
        manager->ChangeStage(3);
    }
}

TEST_F(TutorialStageTest, StartsTheSkillLessonOnlyWithALocalPlayer)
{
    Open(10);
    CTennisPlayer* local = match->GetLocalPlayer();
    ASSERT_NE(nullptr, local);
    // On the tutorial court a racket without specials plays with the first ones: the default
    // racket and a plain racket item alike (the sample's racket made plain for the second).
    const ItemParts* racket = ItemPartsList::GetInstance()->FindItem(1301);
    ASSERT_NE(nullptr, racket);
    // The item list is shared and hands out constant items, hence the cast; the scoped value puts
    // the racket's own number back when the test ends.
    ScopedValue<int32_t> plain(const_cast<ItemParts*>(racket)->m_stat.m_further[0], 0);
    for (int item : { 0, 1301 })
    {
        std::vector<int32_t> parts(12, 0);
        parts[7] = item;
        // Zeroed before the costume is put together, so the second racket cannot pass on values
        // left by the first.
        local->SetRacketStats(0, 0);
        local->AssembleCostume(parts.data());
        talk.selected.clear();
        Tutorial()->OnCommand(CTutorialStage::IdSkill);
        EXPECT_EQ(L"", BoxText()) << "racket item " << item;
        EXPECT_EQ((std::vector<std::string>{ "TK_Tuto_Skill" }), talk.selected) << "racket item " << item;
        AcknowledgeTalk();
    }
    // Comes last because the rounds above need the local player.
    match->RemovePlayer(local->GetId());
    talk.selected.clear();
    Tutorial()->OnCommand(CTutorialStage::IdSkill);
    EXPECT_TRUE(talk.selected.empty()) << "nobody to teach";
}

TEST_F(TutorialStageTest, ExitAsksAtTheMenuAndPlaysTheFailureTalkInALesson)
{
    // With single mode off, answering yes to the exit question leads to stage 3, which the last
    // check expects.
    g_clientConfig.m_enableSingleMode = 0;
    Open(3);
    // A lesson's command id is its number, and 2 lies within the progress of 3 opened above.
    Tutorial()->OnCommand(2);
    AcknowledgeTalk();
    ASSERT_TRUE(Guide()->IsLessonRunning());
    // Puts a warning up by hand so the exit has something to take down, checked below.
    Tutorial()->ShowLessonText("GUI_TUT_WARNING_CHARGE");
    Tutorial()->OnCommand(CTutorialStage::IdExit);
    EXPECT_EQ(L"", BoxText()) << "no question in a lesson";
    EXPECT_EQ("TK_Tuto_faile", talk.selected.back());
    EXPECT_FALSE(Tutorial()->IsWarningShown());
    EXPECT_FALSE(Guide()->IsLessonRunning());
    AcknowledgeTalk();
    EXPECT_EQ(11, manager->GetCurrentIndex()) << "back at the menu";

    Tutorial()->OnCommand(CTutorialStage::IdExit);
    EXPECT_EQ(Text("TXT_MSG_TUTO_EXIT"), BoxText());
    EXPECT_EQ(CGuiPopMessageBox::ModeYesNo, manager->GetMessageBox().GetMode());
    // Closing the box and sending its code by hand stands for the player pressing yes.
    manager->CloseMessageBox();
    manager->OnNotify(CTutorialStage::NotifyExitYes, nullptr, 0);
    EXPECT_EQ(3, manager->GetCurrentIndex()) << "the main menu without the single-player map";
}

TEST_F(TutorialStageTest, HidesAWarningFourSecondsAfterItShowed)
{
    Open(3);
    Tutorial()->OnCommand(1);
    AcknowledgeTalk();
    Tutorial()->ShowLessonText("GUI_TUT_WARNING_CHARGE");
    EXPECT_TRUE(Tutorial()->GetControl(CTutorialStage::IdWarning)->IsActive());
    EXPECT_STREQ(Text("GUI_TUT_WARNING_CHARGE").c_str(), Tutorial()->GetStatic(CTutorialStage::IdWarning)->GetText());
    match->SetPaused(true);
    // 39 frames of 100 ms make 3900 ms, just short of the four seconds; the 150 ms frame after
    // them brings it to 4050.
    for (int frame = 0; frame < 39; ++frame)
        Tutorial()->FrameMove(100.0f);
    EXPECT_TRUE(Tutorial()->IsWarningShown());
    Tutorial()->FrameMove(150.0f);
    EXPECT_FALSE(Tutorial()->IsWarningShown());
    EXPECT_FALSE(Tutorial()->GetControl(CTutorialStage::IdWarning)->IsActive());
}

TEST_F(TutorialStageTest, PlaysTheSuccessTalkWithItsSoundAndOpensTheFinishedBoxes)
{
    EffectSoundLog sounds(256);
    // A null box means the success talk runs straight into the next lesson's talk, and an empty
    // next means that no further talk follows. The code is the notification sent once the box is
    // closed.
    struct Case
    {
        int progress;
        const char* box;
        int code;
        std::string next;
    };
    const Case cases[] = {
        { 3, "MSG_BASIC_TUTO_FINISHED", CTutorialStage::NotifyBasicFinished, "TK_Tuto_Volley" },
        { 10, "MSG_ALL_TUTO_FINISHED", CTutorialStage::NotifyAllFinished, "" },
        { 1, nullptr, 0, "TK_Tuto_Charge" },
    };
    for (const Case& c : cases)
    {
        Open(c.progress);
        talk.selected.clear();
        // Progress doubles as the id of the newest open lesson, so finishing it raises the
        // progress by one.
        Tutorial()->OnCommand(c.progress);
        AcknowledgeTalk();
        ASSERT_TRUE(Guide()->IsLessonRunning()) << c.progress;
        match->SetPaused(true);
        // The lesson's target reached: the guide reports it done at the next frame.
        for (int hit = 0; hit < Guide()->GetTarget(); ++hit)
            Guide()->OnItemUsed();
        const auto successSounds = [&sounds]
        {
            const std::vector<int> played = sounds.Played();
            return std::count(played.begin(), played.end(), int(CTutorialStage::SoundSuccess));
        };
        // The log keeps sounds from earlier cases, so the check compares a difference of one
        // instead of a total.
        const auto before = successSounds();
        Tutorial()->FrameMove(16.0f);
        EXPECT_TRUE(Tutorial()->IsSuccessPending()) << c.progress;
        EXPECT_EQ(c.progress + 1, Tutorial()->GetProgress());
        // After the frame that noticed the success, 1400 ms stays under the 1500 ms wait even with
        // that frame's 16 ms added, and the next 100 ms reaches it.
        Tutorial()->FrameMove(1400.0f);
        EXPECT_EQ(CTutorialStage::TalkLabel(c.progress), talk.selected.back()) << "1.5 s not yet";
        Tutorial()->FrameMove(100.0f);
        EXPECT_EQ("TK_Tuto_success", talk.selected.back());
        EXPECT_EQ(before + 1, successSounds()) << c.progress;
        AcknowledgeTalk();
        if (c.box != nullptr)
        {
            EXPECT_EQ(Text(c.box), BoxText()) << c.progress;
            // The layout is hidden while the box is up and returns with the box's notification,
            // not with its closing.
            EXPECT_FALSE(Tutorial()->GetLayout()->IsActive());
            manager->CloseMessageBox();
            manager->OnNotify(c.code, nullptr, 0);
            EXPECT_TRUE(Tutorial()->GetLayout()->IsActive());
        }
        // After the last lesson no new talk is selected, so the success label is still the latest
        // one.
        EXPECT_EQ(c.next.empty() ? "TK_Tuto_success" : c.next, talk.selected.back())
            << "the next lesson's talk, or the menu";
        manager->ChangeStage(3);
    }
}

TEST_F(TutorialStageTest, SetsUpTheFreePlayMatchesOfTheQuestRoom)
{
    // Pets are switched on so that the refusal at the end comes from having no pet out.
    g_clientConfig.m_enablePet = 1;
    struct Case
    {
        int id;
        uint8_t singles;
        int matchType;
        int secondKind;
    };
    const Case cases[] = {
        { CTutorialStage::IdFree, 1, 0, -1 },
        { CTutorialStage::IdFreeBattle, 1, 1, -1 },
    };
    // Both buttons must lead to the quest room with a singles match and the same computer-played
    // character on side 0; the match type is what tells them apart.
    for (const Case& c : cases)
    {
        Open(11);
        Tutorial()->OnCommand(c.id);
        EXPECT_EQ(14, manager->GetCurrentIndex()) << c.id;
        const CMatchSetup* setup = CMatchSetup::GetInstance();
        EXPECT_EQ(c.singles, setup->m_singles);
        EXPECT_EQ(c.matchType, g_clientContext.GetMatchType());
        const CMatchSide& side = setup->m_sides[0];
        EXPECT_EQ(CMatchSide::KindCharacter, side.m_kind);
        EXPECT_EQ(13, side.m_aiLevel);
        EXPECT_EQ(1, side.m_charInfo.m_level);
        EXPECT_STREQ(GetCharacterName(1), side.m_charInfo.m_name);
        manager->ChangeStage(3);
    }
    // The pet matches need a pet that is out.
    Open(11);
    Tutorial()->OnCommand(CTutorialStage::IdFreePet);
    EXPECT_EQ(11, manager->GetCurrentIndex());
    EXPECT_EQ(Text("MSG_NO_PET"), BoxText());
}
