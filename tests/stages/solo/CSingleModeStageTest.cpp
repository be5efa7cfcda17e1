// The single mode's location menu over the popup test bed (its requests recorded by the bed's main
// session): the layout and its popups, the quest-log request only while the log is stale, the
// unlock rule over its table of cases, the location buttons with no map quests loaded, the
// way to the tutorial, back and to the challenge log, the quest log's answer, and the sample's
// locations with the chosen location's popup coming back.

#include "client/stages/solo/CSingleModeStage.h"
#include "client/MapMgr/quest/MapQuestMgr.h"
#include "client/config/CClientContext.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/net/sessions/CGameNet.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/stages/StageFixture.h"
#include "tests/support/handdown/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class SingleModeStageTest : public StageManagerFixture
{
protected:
    void SetUp() override
    {
        CGameNet::SetQuestLogStale(false);
        StageManagerFixture::SetUp();
        single = static_cast<CSingleModeStage*>(manager->GetStage(17));
        ASSERT_NE(nullptr, single);
        ASSERT_NE(nullptr, single->GetLayout());
    }

    void TearDown() override
    {
        StageManagerFixture::TearDown();
        CGameNet::SetQuestLogStale(false);
    }

    const StageTableRow* StageTable() override
    {
        static StageTableRow table[CStageManager::StageCount];
        for (int index = 0; index < CStageManager::StageCount; ++index)
            table[index] = { MakeStage<FakeStage>, nullptr };
        table[17] = { MakeStage<CSingleModeStage>, nullptr };
        return table;
    }

    // From the main menu, what went out before forgotten.
    void Enter()
    {
        manager->ChangeStage(3);
        m_seen = bed.Packets().size();
        manager->ChangeStage(17);
        ASSERT_EQ(17, manager->GetCurrentIndex());
    }
    std::vector<int> SentCommands() const
    {
        std::vector<int> commands;
        for (size_t index = m_seen; index < bed.Packets().size(); ++index)
            commands.push_back(bed.Packets()[index].command);
        return commands;
    }
    bool IsActive(int id) const { return single->GetControl(id) != nullptr && single->GetControl(id)->IsActive(); }

    CSingleModeStage* single = nullptr;

private:
    size_t m_seen = 0;
};

TEST_F(SingleModeStageTest, LoadsItsLayoutWithEveryLocationButtonAndItsPopups)
{
    EXPECT_STREQ("Map Room", single->GetName());
    for (int id = 0; id < CSingleModeStage::BindingCount; ++id)
        EXPECT_NE(nullptr, single->GetControl(id)) << id;
    EXPECT_NE(nullptr, single->GetMapGameMode().GetLayout());
    EXPECT_NE(nullptr, single->GetProgressLog().GetLayout());
    EXPECT_FALSE(single->GetMapGameMode().IsOpen());
    EXPECT_FALSE(single->GetProgressLog().IsOpen());
    EXPECT_NE(nullptr, single->FindSharedPopup(CStage::PopupMessenger));
    EXPECT_EQ(CSingleModeStage::NoLocation, single->GetSelectedLocation());
}

TEST_F(SingleModeStageTest, AsksForTheQuestLogOnEntryOnlyWhileTheHeldOneIsStale)
{
    Enter();
    EXPECT_TRUE(SentCommands().empty());
    CGameNet::SetQuestLogStale(true);
    Enter();
    EXPECT_EQ(std::vector<int>{ CSingleModeStage::CommandQuestLogRequest }, SentCommands());
    // A session that speaks UDP only sends nothing; the log already held serves.
    bed.SetSessionMode(1);
    Enter();
    EXPECT_TRUE(SentCommands().empty());
    EXPECT_EQ(17, manager->GetCurrentIndex());
}

struct UnlockCase
{
    const char* what;
    bool exists;
    int gameType;
    std::vector<int> states;
    bool unlocked;
};

class SingleModeUnlockRule : public testing::TestWithParam<UnlockCase>
{
};

TEST_P(SingleModeUnlockRule, OpensAChallengeLocationByItsQuestLogEntries)
{
    const UnlockCase& unlock = GetParam();
    CSingleModeStage::LocationFacts facts;
    facts.m_exists = unlock.exists;
    facts.m_gameType = unlock.gameType;
    facts.m_conditionStates = unlock.states;
    EXPECT_EQ(unlock.unlocked, CSingleModeStage::IsLocationUnlocked(facts)) << unlock.what;
}

// States: -1 no quest-log entry, 0 not cleared, 1 cleared.
INSTANTIATE_TEST_SUITE_P(Cases, SingleModeUnlockRule,
                         testing::Values(UnlockCase{ "no location", false, 1, {}, false },
                                         UnlockCase{ "a tutorial location", true, 0, {}, false },
                                         UnlockCase{ "a mini-game location", true, 2, {}, false },
                                         UnlockCase{ "an unknown type", true, -1, {}, false },
                                         UnlockCase{ "a challenge with an empty list", true, 1, {}, true },
                                         UnlockCase{ "only missing entries", true, 1, { -1, -1 }, false },
                                         UnlockCase{ "one cleared entry", true, 1, { 1 }, true },
                                         UnlockCase{ "one entry not cleared", true, 1, { 0 }, false },
                                         UnlockCase{ "a missing entry before a cleared one", true, 1, { -1, 1 }, true },
                                         UnlockCase{ "a cleared entry before a missing one", true, 1, { 1, -1 }, true },
                                         UnlockCase{
                                             "the first not cleared ends the look", true, 1, { 1, 0, 1 }, false },
                                         UnlockCase{ "all cleared", true, 1, { 1, 1, 1 }, true }));

TEST_F(SingleModeStageTest, ShowsNoChallengeLocationWithoutTheMapQuestsAndKeepsTheTutorial)
{
    ScopedReset quests{ [] { MapQuestMgr::GetInstance()->Clear(); } };
    Enter();
    EXPECT_TRUE(IsActive(CSingleModeStage::IdFirstLocation));
    for (int location = 1; location < CSingleModeStage::LocationCount; ++location)
        EXPECT_FALSE(IsActive(CSingleModeStage::IdFirstLocation + location)) << location;
    // A location the popup does not know leaves it closed and the selection as it was.
    single->OnCommand(CSingleModeStage::IdFirstLocation + 3);
    EXPECT_FALSE(single->GetMapGameMode().IsOpen());
    EXPECT_EQ(CSingleModeStage::NoLocation, single->GetSelectedLocation());
}

TEST_F(SingleModeStageTest, TheFirstLocationLeadsToTheTutorialInTheTutorialGameMode)
{
    Enter();
    single->OnCommand(CSingleModeStage::IdFirstLocation);
    EXPECT_EQ(CSingleModeStage::StageTutorial, manager->GetCurrentIndex());
    EXPECT_EQ(CSingleModeStage::GameModeTutorial, g_clientContext.GetGameMode());
}

TEST_F(SingleModeStageTest, BackGoesToTheMainMenuAndTheLogOpensOverTheMenu)
{
    Enter();
    single->OnCommand(CSingleModeStage::IdQuestLog);
    EXPECT_TRUE(single->GetProgressLog().IsOpen());
    EXPECT_EQ(&single->GetProgressLog(), single->GetActivePopup());
    single->ClosePopup();
    single->OnCommand(CSingleModeStage::IdBack);
    EXPECT_EQ(CSingleModeStage::StageMainMenu, manager->GetCurrentIndex());
}

TEST_F(SingleModeStageTest, TheQuestLogAnswerLeavesTheOpenLogOpen)
{
    Enter();
    single->OnCommand(CSingleModeStage::IdQuestLog);
    const uint8_t body[] = { 0, 0 };
    auto answer = CommandPacket(CSingleModeStage::CommandQuestLog, body, sizeof body);
    single->OnPacket(answer.get());
    EXPECT_TRUE(single->GetProgressLog().IsOpen());
}

// The sample's map quests: location 1 is open at once, location 3 once the log's second entry
// (challenge 102) is won, which the log's answer tells only the next entry. The location chosen
// gets its popup back on every entry until the popup is closed.
TEST_F(SingleModeStageTest, OpensTheSampleLocationsByTheLogAndBringsTheChosenPopupBack)
{
    ScopedReset quests{ [] { MapQuestMgr::GetInstance()->Clear(); } };
    {
        SampleFixtureTree sample;
        ASSERT_TRUE(MapQuestMgr::GetInstance()->LoadMapQuestFile("Res/Script/ETC/MapQuest.xml"));
    }
    Enter();
    EXPECT_TRUE(IsActive(CSingleModeStage::IdFirstLocation + 1));
    EXPECT_FALSE(IsActive(CSingleModeStage::IdFirstLocation + 2)) << "a mini-game location";
    EXPECT_FALSE(IsActive(CSingleModeStage::IdFirstLocation + 3));
    // 8711: one entry, challenge 102 won once in one attempt.
    const uint8_t body[] = { 1, 0, 102, 0, 1, 0, 1, 0 };
    auto answer = CommandPacket(CSingleModeStage::CommandQuestLog, body, sizeof body);
    single->OnPacket(answer.get());
    EXPECT_FALSE(IsActive(CSingleModeStage::IdFirstLocation + 3)) << "until the next entry";
    Enter();
    EXPECT_TRUE(IsActive(CSingleModeStage::IdFirstLocation + 3));

    single->OnCommand(CSingleModeStage::IdFirstLocation + 3);
    EXPECT_TRUE(single->GetMapGameMode().IsOpen());
    EXPECT_EQ(3, single->GetSelectedLocation());
    single->ClosePopup();
    manager->ChangeStage(CSingleModeStage::StageTutorial);
    Enter();
    EXPECT_TRUE(single->GetMapGameMode().IsOpen()) << "back from the tutorial or a challenge";
    EXPECT_EQ(3, single->GetMapGameMode().GetLocationId());
    // btClose (control 2 of the popup's layout) forgets the location.
    single->GetMapGameMode().OnCommand(2);
    EXPECT_EQ(CSingleModeStage::NoLocation, single->GetSelectedLocation());
    Enter();
    EXPECT_FALSE(single->GetMapGameMode().IsOpen());
}

TEST_F(SingleModeStageTest, TheMessengerMarkFollowsTheMessenger)
{
    Enter();
    single->Refresh();
    EXPECT_EQ(g_clientContext.GetMessengerFirstEntry(), IsActive(CSingleModeStage::IdMessengerNotify));
}

}
