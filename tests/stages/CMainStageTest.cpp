/*
 * Runs one set of tests over both main menu classes, with the test parameter choosing the class
 * through m_useNewGUI, and one more test over the stage table. Tests send the menu commands and
 * notifications, then check the stage it moves to, the packets it sent and the message box it left
 * open. The account, the configuration, the selected mode and the house visit are shared by the
 * whole program, so tests that go through several cases return to a known state with BackToMenu
 * and count packets from a mark taken before the command.
 */
#include "client/Tennis/TennisGameMgr.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/popups/character/ICharacterViewPlayer.h"
#include "client/popups/quest/CGuiCtrlMainAd.h"
#include "client/stages/CHouseVisit.h"
#include "tests/stages/MainMenuFixture.h"
#include "tests/support/match/MatchEngine.h"

#include <cstring>

namespace
{

// A player the character views may draw, counting its draws.
class CountedPlayer : public ICharacterViewPlayer
{
public:
    explicit CountedPlayer(bool partner) : m_partner(partner) {}

    bool IsPartner() override { return m_partner; }
    D3DXVECTOR3 GetPosition() override { return m_position; }
    void SetPosition(const D3DXVECTOR3& position) override { m_position = position; }
    D3DXVECTOR3 GetDirection() override { return m_direction; }
    void SetDirection(const D3DXVECTOR3& direction) override { m_direction = direction; }
    void SetScale(float) override {}
    void SetAlpha(float) override {}
    bool PlayMotion(int) override { return true; }
    bool IsMotionEnded() override { return false; }
    void UpdateModel(float) override {}
    void UpdateAttachments(float) override {}
    void Render() override { ++draws; }
    void RenderParts() override {}

    int draws = 0;

private:
    bool m_partner;
    D3DXVECTOR3 m_position{ 0.0f, 0.0f, 0.0f };
    D3DXVECTOR3 m_direction{ 0.0f, 0.0f, 1.0f };
};

// The match's local player and its pet as the character views find them, handed down while it
// lives in place of the match manager's.
class ShownPlayers : public ICharacterViewSource
{
public:
    // The old source is saved in the initializer, before the body puts this one in its place; the
    // other order would save this object itself.
    ShownPlayers() : m_previous(GetCharacterViewSource()) { SetCharacterViewSource(this); }
    // Runs before the two players below are destroyed, so the views never hold a source whose
    // players are gone.
    ~ShownPlayers() override { SetCharacterViewSource(m_previous); }

    ICharacterViewPlayer* GetLocalPlayer() override { return &character; }
    ICharacterViewPlayer* GetPetPlayer() override { return &pet; }

    // The flag is what IsPartner answers: false for the character, true for the pet.
    CountedPlayer character{ false };
    CountedPlayer pet{ true };

private:
    ICharacterViewSource* m_previous;
};

// Both classes, by UseNewGUI.
class MainMenuTest : public MainMenuFixture, public testing::WithParamInterface<int>
{
protected:
    void Configure() override { g_clientConfig.m_useNewGUI = GetParam(); }

    bool IsSecondLayout() const { return GetParam() != 0; }

    // Counts over all packets recorded so far, so a caller compares it with a count taken earlier.
    int CountSent(int command) const
    {
        int count = 0;
        for (const PopupPacket& packet : bed.Packets())
            count += packet.command == command ? 1 : 0;
        return count;
    }

    // Back on the main menu with no box open and nothing pending.
    void BackToMenu()
    {
        manager->CloseMessageBox();
        manager->ChangeStage(3);
        // The visit is a single shared object, and one started by an earlier case would otherwise
        // still be active.
        CHouseVisit::GetInstance()->Reset();
    }

    static void GivePet()
    {
        // Fills the account through the packet handler and not by setting fields. A failed
        // assertion ends only this helper.
        ASSERT_TRUE(g_userInfo.HandlePacket(OnePetList().get()));
        ASSERT_EQ(1, g_userInfo.GetPetCount());
    }

    void TearDown() override
    {
        // The visit outlives the fixture, so it is reset here for the next test as well.
        CHouseVisit::GetInstance()->Reset();
        MainMenuFixture::TearDown();
    }
};

// The last argument names the two runs after the class they test in place of the indexes 0 and 1.
INSTANTIATE_TEST_SUITE_P(BothLayouts, MainMenuTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info)
                         { return info.param ? "CMainStage2" : "CMainStage"; });

TEST_P(MainMenuTest, LayoutFromTheBuiltTreeLoadsWithEveryRowBound)
{
    CStage* stage = manager->GetStage(3);
    ASSERT_NE(nullptr, stage);
    // Both casts are checked, so the stage must be the class of the chosen layout and must not be
    // the other one.
    EXPECT_EQ(IsSecondLayout(), dynamic_cast<CMainStage2*>(stage) != nullptr);
    EXPECT_EQ(!IsSecondLayout(), dynamic_cast<CMainStage*>(stage) != nullptr);
    ASSERT_NE(nullptr, Menu()->GetLayout());
    for (int id = 0; id < CMainStageBase::ControlCount; ++id)
        EXPECT_NE(nullptr, Menu()->GetControl(id)) << id;
    ASSERT_NE(nullptr, Menu()->GetAdControl());
    EXPECT_EQ(CGuiCtrlMainAd::TypeId, Menu()->GetAdControl()->GetType());
    EXPECT_EQ(Text("GUI_COPYRIGHT_EU"), Menu()->GetStatic(CMainStageBase::IdCopyRight)->GetText());
    EXPECT_NE(nullptr, Menu()->GetExitPopup().GetLayout());
    EXPECT_FALSE(Menu()->GetExitPopup().IsOpen());
    const std::wstring tooltip = Menu()->GetControl(5)->GetTooltip();
    EXPECT_EQ(IsSecondLayout() ? Text("TIP_MAIN_SINGLEPLAYER") : L"", tooltip);
    // If the text itself were empty, the comparison above could not tell a tooltip from none.
    EXPECT_NE(L"", Text("TIP_MAIN_SINGLEPLAYER"));
}

TEST_P(MainMenuTest, EveryVisitRefreshesAndAnnouncesItselfOnlyWhileTcpIsUsed)
{
    AddCharacter(true)->m_statPoints = 2;
    g_userInfo.SetGold(4321);
    for (int mode : { 0, 1, 2 })
    {
        bed.SetSessionMode(mode);
        // Goes away first, so that the change to stage 3 is a real entry in each round.
        manager->ChangeStage(2);
        const int before = CountSent(9081);
        manager->ChangeStage(3);
        // The packets of earlier rounds are still in the list, hence the difference: modes 0 and 2
        // add one 9081, mode 1 adds none.
        EXPECT_EQ(mode == 1 ? 0 : 1, CountSent(9081) - before) << mode;
    }
    EXPECT_STREQ(L"4321", Menu()->GetStatic(CMainStageBase::IdGold)->GetText());
    EXPECT_TRUE(Menu()->GetControl(CMainStageBase::IdMyInfoNotify)->IsActive());
    g_userInfo.GetCurrentChar()->m_statPoints = 0;
    g_userInfo.SetGold(5);
    // Notification 37 brings the gold and the info mark up to date without leaving the menu: 4321
    // becomes 5, and with no stat points left the mark goes out.
    manager->OnNotify(37, nullptr, 0);
    EXPECT_STREQ(L"5", Menu()->GetStatic(CMainStageBase::IdGold)->GetText());
    EXPECT_FALSE(Menu()->GetControl(CMainStageBase::IdMyInfoNotify)->IsActive());
    // The cast is there because the notification takes a pointer to non-const.
    manager->OnNotify(9, const_cast<wchar_t*>(L"Courts close at noon"), 0);
    EXPECT_STREQ(L"Courts close at noon", Menu()->GetStatic(CMainStageBase::IdNotice)->GetText());
}

TEST_P(MainMenuTest, ShowsTheCharacterInTheMatchSceneWhileAMatchManagerExists)
{
    AddCharacter(true);
    manager->ChangeStage(2);
    // A first visit without a match manager, which the menu has to get through as well.
    manager->ChangeStage(3);
    RecordingMatchEngine engine;
    TennisGameMgr match(&engine);
    // The character is stood up on entry, so the menu is left and entered again now that the
    // manager exists.
    manager->ChangeStage(2);
    manager->ChangeStage(3);
    ASSERT_NE(nullptr, match.GetLocalPlayer());
    EXPECT_EQ(g_userInfo.GetCurrentChar()->m_charType, match.GetLocalPlayer()->GetModel());
    manager->ChangeStage(2);
    // Leaving the menu takes its players out of the match again.
    EXPECT_EQ(0, match.GetPlayerCount());
}

// The menu's own drawing shows the character and pet the match scene stands up for it (no one
// draws that scene while the menu is up): the layout's character view draws both.
TEST_P(MainMenuTest, DrawingTheMenuDrawsTheShownCharacterAndItsPet)
{
    AddCharacter(true);
    manager->ChangeStage(3);
    // Put in place after the menu is open, so only the Render below can add to the counts.
    ShownPlayers shown;
    Menu()->Render();
    EXPECT_EQ(1, shown.character.draws);
    EXPECT_EQ(1, shown.pet.draws);
}

TEST_P(MainMenuTest, CommandsGoWhereTheirSwitchesAndTheAccountAllow)
{
    struct Case
    {
        int layout; // 0 CMainStage, 1 CMainStage2, -1 both
        int id;
        int housing;
        int pet;
        int singleMode;
        // In the rows where the tutorial matters, 3 brings up the question and 4 lets the command
        // through.
        uint8_t tutorial;
        bool withPet;
        int stageAfter;
        // The game modes the command must send, in order; empty when it must send none.
        std::vector<int> gameModes;
        const char* box;
    };
    // The same id can lead elsewhere in each layout: with housing on, stage 15 is reached by 5 in
    // the first and by 4 in the second. In the second, 5 goes to stage 17 with single mode on and
    // to 11 with it off.
    const Case cases[] = {
        { 0, 4, 1, 1, 1, 3, false, 11, { 5 }, nullptr },
        { 0, 5, 1, 1, 1, 4, false, 15, { 3 }, nullptr },
        { 0, 5, 0, 1, 1, 4, false, 3, {}, "MSG_WORK_IN_PROGRESS" },
        { 0, 5, 1, 1, 1, 3, false, 3, {}, "MSG_NEED_FINISH_BASIC_TUTO" },
        { 0, 8, 1, 1, 1, 4, false, 3, {}, "MSG_NO_PET" },
        { 1, 4, 1, 1, 1, 3, false, 15, { 3 }, nullptr },
        { 1, 4, 0, 1, 1, 4, false, 3, {}, "MSG_WORK_IN_PROGRESS" },
        { 1, 5, 1, 1, 1, 3, false, 17, { 5 }, nullptr },
        { 1, 5, 1, 1, 0, 3, false, 11, { 5 }, nullptr },
        { -1, 6, 1, 1, 1, 4, false, 5, { 0 }, nullptr },
        { -1, 6, 1, 1, 1, 3, false, 3, {}, "MSG_NEED_FINISH_BASIC_TUTO" },
        { -1, 7, 1, 1, 1, 4, false, 3, {}, "MSG_WORK_IN_PROGRESS" },
        { -1, 10, 1, 1, 1, 4, false, 3, {}, nullptr },
        { -1, 12, 1, 1, 1, 4, false, 3, {}, nullptr },
        // From here on the account has a pet.
        { 0, 8, 1, 1, 1, 4, true, 5, { 2 }, nullptr },
        { 0, 8, 0, 0, 1, 4, true, 3, {}, "MSG_WORK_IN_PROGRESS" },
        { 0, 8, 1, 1, 1, 3, true, 3, {}, "MSG_NEED_FINISH_BASIC_TUTO" },
        { 1, 8, 1, 1, 1, 4, true, 3, {}, "MSG_WORK_IN_PROGRESS" },
    };
    AddCharacter(true);
    for (const Case& test : cases)
    {
        // Rows marked -1 run for both layouts, the others only for their own.
        if (test.layout >= 0 && test.layout != GetParam())
            continue;
        SCOPED_TRACE(testing::Message() << "id " << test.id << " tutorial " << int(test.tutorial) << " housing "
                                        << test.housing << " pet " << test.withPet << " single " << test.singleMode);
        // The switches and the progress are set before BackToMenu, so they hold both when the menu
        // is entered and when the command runs.
        g_clientConfig.m_enableHousing = test.housing;
        g_clientConfig.m_enablePet = test.pet;
        g_clientConfig.m_enableSingleMode = test.singleMode;
        g_userInfo.SetTutorialProgress(test.tutorial);
        // A pet is given once and stays for the remaining rows, which is why the rows without one
        // must come first.
        if (test.withPet && g_userInfo.GetPetCount() == 0)
            GivePet();
        ASSERT_EQ(test.withPet, g_userInfo.GetPetCount() > 0) << "rows without a pet come first";
        BackToMenu();
        // Taken after BackToMenu, so packets sent on entering the menu are not counted as the
        // command's.
        const size_t sent = bed.Packets().size();
        Menu()->OnCommand(test.id);
        EXPECT_EQ(test.stageAfter, manager->GetCurrentIndex());
        EXPECT_EQ(test.gameModes, GameModesSentSince(sent));
        EXPECT_EQ(test.box != nullptr ? Text(test.box) : L"", BoxText());
        if (test.box == nullptr)
            continue;
        // Only the tutorial message is a yes or no question; the others have just an OK button.
        const bool question = std::strcmp(test.box, "MSG_NEED_FINISH_BASIC_TUTO") == 0;
        EXPECT_EQ(question ? CGuiPopMessageBox::ModeYesNo : CGuiPopMessageBox::ModeOk,
                  manager->GetMessageBox().GetMode());
    }
}

TEST_P(MainMenuTest, TutorialQuestionLeadsOnToTheLobbyOnNoAndToTheTutorialOnYes)
{
    AddCharacter(true);
    g_userInfo.SetTutorialProgress(3);
    struct Case
    {
        int answer;
        int stageAfter;
        std::vector<int> gameModes;
        int selectedMode;
    };
    // No goes on to the lobby, stage 5, and sends mode 0; Yes goes to stage 11.
    const Case cases[] = {
        { CGuiPopMessageBox::IdNo, 5, { 0 }, 0 },
        // The tutorial's game type is not asked for on this road.
        { CGuiPopMessageBox::IdYes, 11, {}, -1 },
    };
    for (const Case& test : cases)
    {
        BackToMenu();
        // A value neither answer selects: it must still be -1 after Yes and become 0 after No.
        g_clientContext.SetSelectedMode(-1);
        const size_t sent = bed.Packets().size();
        Menu()->OnCommand(CMainStageBase::IdMultiplayer);
        // Ends the test if no box came up, as the answer below is given to that box.
        ASSERT_TRUE(manager->IsMessageBoxOpen());
        manager->GetMessageBox().OnCommand(test.answer);
        EXPECT_FALSE(manager->IsMessageBoxOpen());
        EXPECT_EQ(test.stageAfter, manager->GetCurrentIndex()) << test.answer;
        EXPECT_EQ(test.gameModes, GameModesSentSince(sent)) << test.answer;
        EXPECT_EQ(test.selectedMode, g_clientContext.GetSelectedMode()) << test.answer;
    }
}

TEST_P(MainMenuTest, ModeChoiceTwoIsPetMatchesOrTheOwnHouseWalk)
{
    AddCharacter(true);
    GivePet();
    manager->ChangeStage(3);
    const size_t sent = bed.Packets().size();
    manager->OnNotify(8, nullptr, 2);
    if (IsSecondLayout())
    {
        // The second layout stays at stage 3 and starts the walk through the own house, with no
        // game mode sent.
        EXPECT_EQ(3, manager->GetCurrentIndex());
        EXPECT_TRUE(CHouseVisit::GetInstance()->IsActive());
        EXPECT_TRUE(CHouseVisit::GetInstance()->IsOwnHouse());
        EXPECT_TRUE(GameModesSentSince(sent).empty());
        return;
    }
    // The first layout goes to the lobby with mode 2, just as its pet button does.
    EXPECT_EQ(5, manager->GetCurrentIndex());
    EXPECT_EQ(std::vector<int>{ 2 }, GameModesSentSince(sent));
    EXPECT_EQ(2, g_clientContext.GetSelectedMode());
    EXPECT_FALSE(CHouseVisit::GetInstance()->IsActive());
}

TEST_P(MainMenuTest, OnlyTheFirstLayoutHoldsItsModeButtonsUntilTheCharacterIsNamed)
{
    CCharInfo* character = AddCharacter(false);
    manager->ChangeStage(3);
    for (bool named : { false, true })
    {
        character->m_created = named ? 1 : 0;
        // The buttons are set again by the refresh, not by the change of m_created alone.
        manager->OnNotify(37, nullptr, 0);
        for (int id = 4; id <= 8; ++id)
        {
            // Without a name the first layout leaves only button 4 enabled and holds 5 to 8; the
            // second holds none.
            const bool expected = IsSecondLayout() || named || id == 4;
            EXPECT_EQ(expected, Menu()->GetControl(id)->GetEnabled()) << id << " named " << named;
        }
    }
}

TEST_P(MainMenuTest, AdvertPanelAndItsButtonTakeTurns)
{
    manager->ChangeStage(3);
    KepGuiControl* adButton = Menu()->GetControl(CMainStageBase::IdAd);
    Menu()->OnCommand(CMainStageBase::IdAd);
    EXPECT_TRUE(Menu()->GetAdControl()->IsActive());
    EXPECT_FALSE(adButton->IsActive());
    // Sends the notification the panel's close uses, so the menu itself has to swap the two back.
    manager->OnNotify(CGuiCtrlMainAd::NotifyClose, nullptr, 0);
    EXPECT_FALSE(Menu()->GetAdControl()->IsActive());
    EXPECT_TRUE(adButton->IsActive());
}

TEST_P(MainMenuTest, ExitButtonOpensTheExitMenuAndNotification67ActsAsMultiplayer)
{
    AddCharacter(true);
    // At 3 the multiplayer command would stop at the tutorial question and not reach stage 5.
    g_userInfo.SetTutorialProgress(4);
    manager->ChangeStage(3);
    Menu()->OnCommand(CMainStageBase::IdExit);
    EXPECT_TRUE(Menu()->GetExitPopup().IsOpen());
    EXPECT_EQ(&Menu()->GetExitPopup(), Menu()->GetActivePopup());
    Menu()->ClosePopup();
    manager->OnNotify(67, nullptr, 0);
    EXPECT_EQ(5, manager->GetCurrentIndex());
}

TEST(MainMenuTable, SlotThreeHoldsTheMainMenuOfEachLayout)
{
    const StageTableRow& row = CStageManager::GetStageTable()[3];
    ASSERT_NE(nullptr, row.m_classic);
    ASSERT_NE(nullptr, row.m_newGui);
    // The table holds functions that make a stage, so each call gives a new object that the test
    // has to delete.
    CStage* classic = row.m_classic();
    CStage* second = row.m_newGui();
    EXPECT_NE(nullptr, dynamic_cast<CMainStage*>(classic));
    EXPECT_NE(nullptr, dynamic_cast<CMainStage2*>(second));
    delete classic;
    delete second;
}

}
