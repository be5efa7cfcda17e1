/*
 * Checks how the stage manager switches screens, runs frames and passes packets, notifications and
 * window messages on to the current stage. Most tests run it over fake stages that write each call
 * they receive to one shared log, so the tests compare log entries or their order; that log is
 * cleared just before the step under test. Outgoing packets are read from the popup bed's record,
 * drawing from a mocked engine, and keys from a fake input. Requests reach the manager directly,
 * through the host interfaces the lower layers use, or from a stage during its own frame, and the
 * last kind waits for the frame's end. An open message box stands before the stage and takes its
 * messages until it is answered.
 */
#include "client/stages/CStageManager.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/config/CClientContext.h"
#include "client/data/CMessenger.h"
#include "client/data/IStageHost.h"
#include "client/data/UserInfo.h"
#include "client/gui/windows/IMessageBoxHost.h"
#include "client/net/GameProtocol.h"
#include "client/net/sessions/CGameNet.h"
#include "tests/stages/StageFixture.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/handdown/PrintSceneKind.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/StderrCapture.h"
#include "tests/support/match/MatchEngine.h"
#include "tests/support/net/GameNetHarness.h"
#include "tests/support/screens/ClientFigures.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace
{

using testing::Return;

// Compares whole entries, so the text must match the fake stage's wording exactly, numbers
// included: "stage8.OnNotify 9 0" is the code followed by the value.
int Count(const std::string& entry)
{
    return static_cast<int>(std::count(StageLog().begin(), StageLog().end(), entry));
}

bool Logged(const std::string& entry)
{
    return Count(entry) > 0;
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class StageManagerTest : public StageManagerFixture
{
};

// The layers below the screens are told a stage's kind, and ask for a stage by its kind: every
// number has the kind its screen is, and every kind a lower layer asks for leads back to it.
TEST(StageScenes, EachStageNumberIsToldAsItsKindAndEachOwnKindLeadsBackToIt)
{
    struct Case
    {
        int stage;
        SceneKind scene;
        // True where the kind belongs to one stage only, so that StageOfScene must lead back to
        // that stage.
        bool ownKind;
    };
    // The numbers -1 and 19 lie just outside the valid 0 to 18 and must be told as None. A new
    // stage needs its row here, and ownKind may be true only if no other stage has the same kind.
    const Case cases[] = {
        { -1, SceneKind::None, false },     { 0, SceneKind::Other, false },     { 1, SceneKind::Other, false },
        { 2, SceneKind::Other, false },     { 3, SceneKind::MainMenu, true },   { 4, SceneKind::Other, false },
        { 5, SceneKind::Lobby, true },      { 6, SceneKind::GameRoom, true },   { 7, SceneKind::ChatRoom, true },
        { 8, SceneKind::HouseRoom, true },  { 9, SceneKind::Other, false },     { 10, SceneKind::Match, true },
        { 11, SceneKind::Tutorial, true },  { 12, SceneKind::Pocket, true },    { 13, SceneKind::QuestMap, true },
        { 14, SceneKind::QuestRoom, true }, { 15, SceneKind::Other, false },    { 16, SceneKind::Other, false },
        { 17, SceneKind::Other, false },    { 18, SceneKind::Challenge, true }, { 19, SceneKind::None, false },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.scene, CStageManager::SceneOfStage(c.stage)) << c.stage;
        if (c.ownKind)
        {
            EXPECT_EQ(c.stage, CStageManager::StageOfScene(c.scene)) << c.scene;
        }
    }
    EXPECT_EQ(-1, CStageManager::StageOfScene(SceneKind::Other)) << "many screens: none of them";
    EXPECT_EQ(-1, CStageManager::StageOfScene(SceneKind::None));
}

TEST_F(StageManagerTest, InitMakesEveryBuiltStageClosedAndLeavesUnbuiltSlotsNull)
{
    for (int index = 0; index < CStageManager::StageCount; ++index)
    {
        CStage* stage = manager->GetStage(index);
        // The fixture's table leaves slots 3 and 9 unbuilt, so the manager must cope with gaps
        // inside the valid range.
        if (index == 3 || index == 9)
        {
            EXPECT_EQ(nullptr, stage) << index;
            continue;
        }
        ASSERT_NE(nullptr, stage) << index;
        EXPECT_EQ(index, stage->GetId());
        EXPECT_FALSE(stage->IsOpen());
        EXPECT_EQ(manager, stage->GetParent());
    }
    EXPECT_EQ(nullptr, manager->GetStage(-1));
    EXPECT_EQ(nullptr, manager->GetStage(19));
    EXPECT_FALSE(manager->IsMessageBoxOpen());
    // Building the stages opens none of them; the first ChangeStage does that.
    EXPECT_EQ(nullptr, manager->GetCurrentStage());
}

TEST_F(StageManagerTest, BuiltInTableHasEveryScreenAndTheNewLayoutsOfMainMenuLobbyAndRoom)
{
    // This is the program's own table, not the fixture's: here slots 3 and 9 have makers too.
    const StageTableRow* table = CStageManager::GetStageTable();
    for (int index = 0; index < CStageManager::StageCount; ++index)
    {
        ASSERT_NE(nullptr, table[index].m_classic) << index;
        // The test holds both ways: stages 3, 5 and 6 must have a new layout, and the others must
        // have none.
        EXPECT_EQ(index == 3 || index == 5 || index == 6, table[index].m_newGui != nullptr) << index;
    }
}

TEST_F(StageManagerTest, SwitchClosesTheOldStageOpensTheNewAndRemembersThePrevious)
{
    manager->ChangeStage(1);
    manager->ChangeStage(2);
    EXPECT_EQ(2, manager->GetCurrentIndex());
    EXPECT_EQ(1, manager->GetPreviousIndex());
    EXPECT_TRUE(Stage(2)->IsOpen());
    EXPECT_FALSE(Stage(1)->IsOpen());
    // The old stage closes before the new one opens, so the two are never open together.
    const std::vector<std::string> expected = { "stage1.OnOpen", "stage1.OnClose", "stage2.OnOpen" };
    EXPECT_EQ(expected, StageLog());
    // Going back is itself a switch, so the stage just left becomes the previous one: the pair (2,
    // 1) turns into (1, 2).
    manager->BackToPrevious();
    EXPECT_EQ(1, manager->GetCurrentIndex());
    EXPECT_EQ(2, manager->GetPreviousIndex());
}

TEST_F(StageManagerTest, RefusesIndicesOutsideTheTableUnbuiltSlotsAndAMissingPreviousStage)
{
    // No stage has been opened yet, so there is nothing to go back to and the call does nothing.
    manager->BackToPrevious();
    EXPECT_EQ(nullptr, manager->GetCurrentStage());
    manager->ChangeStage(1);
    StageLog().clear();
    // The values -1, 19 and 1000 fall outside the table, while 3 and 9 are inside it but unbuilt.
    // Both ways of switching must refuse them without closing the current stage.
    for (int index : { -1, 19, 3, 9, 1000 })
    {
        manager->ChangeStage(index);
        manager->SwitchTo(index);
        EXPECT_EQ(1, manager->GetCurrentIndex()) << index;
    }
    // Stage 1 was the first one opened, so there is still no previous stage. The refused numbers
    // must not have been remembered as one.
    manager->BackToPrevious();
    EXPECT_EQ(1, manager->GetCurrentIndex());
    EXPECT_TRUE(StageLog().empty());
}

TEST_F(StageManagerTest, EverySwitchButTheLogoStartsTheHalfSecondFadeIn)
{
    for (int index = 0; index < CStageManager::StageCount; ++index)
    {
        if (manager->GetStage(index) == nullptr)
            continue;
        // Ends the fade left by the last round; otherwise an active fade would not prove that this
        // switch started it.
        manager->GetSwitchFade().Stop();
        manager->ChangeStage(index);
        const CScreenFade& fade = manager->GetSwitchFade();
        EXPECT_EQ(index != CStageManager::StageLogo, fade.IsActive()) << index;
        if (index == CStageManager::StageLogo)
            continue;
        EXPECT_EQ(CScreenFade::ModeIn, fade.GetMode());
        EXPECT_FLOAT_EQ(0.5f, fade.GetDuration());
    }
}

// The frame that ends a switch's fade traces it once (every test program runs as an automated run,
// KORVEL_NO_MODAL_BOXES): the whole-client walks look at a screen only from then on. A screen left
// during its fade never shows bare, and the logo, which fades by itself, is never traced.
TEST_F(StageManagerTest, TracesTheEndOfASwitchsFadeOnceByTheFrameThatEndsIt)
{
    StderrCapture captured;
    manager->ChangeStage(1);
    // After 400 of the fade's 500 milliseconds the stage is not yet reported as shown.
    manager->Frame(400.0f);
    EXPECT_EQ(std::string::npos, captured.Text().find(" shown")) << captured.Text();
    // This frame brings the total to 600 ms and ends the fade, so it writes the line. The next
    // frame must not write it again.
    manager->Frame(200.0f);
    manager->Frame(200.0f);
    manager->ChangeStage(2);
    // Stage 2 is left after 300 ms, before its fade ends, so no "shown" line for it may appear.
    // Stage 5 then gets its full 500 ms from two frames of 300.
    manager->Frame(300.0f);
    manager->ChangeStage(5);
    manager->Frame(300.0f);
    manager->Frame(300.0f);
    manager->ChangeStage(CStageManager::StageLogo);
    manager->Frame(600.0f);
    const std::string text = captured.Text();
    // Comparing the whole text also rules out extra lines, such as a second one for stage 1 or one
    // for the logo, stage 4.
    EXPECT_EQ("stage -1 -> 1\nstage 1 shown\nstage 1 -> 2\nstage 2 -> 5\nstage 5 shown\nstage 5 -> 4\n", text);
}

// Asked for (KORVEL_RESOURCE_COUNTS, the long-play runs), every switch traces what the engine, the
// GUI's font cache and the sound manager hold, right after the switch's own line, once the stage
// left has let go and the new one has opened; unasked, nothing.
TEST_F(StageManagerTest, TracesTheResourceCountsAfterEachSwitchOnlyWhenAsked)
{
    {
        // The inner block ends this capture before the second one starts.
        StderrCapture captured;
        manager->ChangeStage(1);
        EXPECT_EQ("stage -1 -> 1\n", captured.Text());
    }
    // The variable is set between two switches, so the manager has to look at it when it switches,
    // not once at the start.
    ScopedEnvironmentVariable asked("KORVEL_RESOURCE_COUNTS", "1");
    StderrCapture captured;
    manager->ChangeStage(2);
    const std::string text = captured.Text();
    // Position 0 is required: the resource line must come directly after the switch's own line,
    // with nothing before them.
    EXPECT_EQ(0u, text.find("stage 1 -> 2\nresources: files ")) << text;
    std::vector<std::string> names;
    for (const auto& count : LastResourceCounts(text))
    {
        names.push_back(count.first);
        EXPECT_GE(count.second, 0) << count.first;
    }
    // The order counts as well as the names, since the two lists are compared element by element.
    const std::vector<std::string> expected = { "files",     "loaded",   "held",    "textures", "detached", "handles",
                                                "meshes",    "objects",  "effects", "fonts",    "emitters", "playing",
                                                "collision", "guifonts", "sounds",  "delayed" };
    EXPECT_EQ(expected, names) << text;
}

TEST_F(StageManagerTest, RequestsDuringAFrameSwitchOnceToTheLastAtTheFrameEnd)
{
    manager->ChangeStage(1);
    // The fake stage asks for stage 2 and then stage 5 from within its own frame.
    Stage(1)->m_frameRequests = { 2, 5 };
    StageLog().clear();
    manager->Frame(16.0f);
    EXPECT_EQ(5, manager->GetCurrentIndex());
    // The switch waits until FrameMove has returned, so a stage is not closed while its own code
    // is running. Only the last request counts: stage 2 is neither opened nor closed.
    const std::vector<std::string> expected = { "stage1.FrameMove", "stage1.OnClose", "stage5.OnOpen" };
    EXPECT_EQ(expected, StageLog());
    // -1 means that no request is waiting; a leftover one would switch again at the end of the
    // next frame.
    EXPECT_EQ(-1, manager->GetPendingIndex());
}

TEST_F(StageManagerTest, APacketHandlersRequestSwitchesAtOnce)
{
    manager->ChangeStage(1);
    // The value carries the stage number. No frame is running here, so there is no frame end to
    // wait for and the switch is complete when the call returns.
    GetStageHost()->OnNotify(CStageManager::NotifyChangeStage, nullptr, 6);
    EXPECT_EQ(6, manager->GetCurrentIndex());
}

TEST_F(StageManagerTest, FrameReturnsTheStagesAnswerAndSkipsDrawingWhileTheDeviceIsLost)
{
    manager->ChangeStage(1);
    // The stage's answer becomes the result of Frame(), but that frame is still drawn and
    // presented once.
    Stage(1)->m_frameAnswer = false;
    EXPECT_CALL(engine.engine, Present(nullptr, nullptr)).Times(1);
    EXPECT_FALSE(manager->Frame(16.0f));
    // Checks the first expectation and drops it, so that it does not mix with the one for the lost
    // device.
    testing::Mock::VerifyAndClearExpectations(&engine.engine);
    ON_CALL(engine.engine, BeginFrame()).WillByDefault(Return(D3DERR_DEVICELOST));
    EXPECT_CALL(engine.engine, Present(testing::_, testing::_)).Times(0);
    StageLog().clear();
    // With the device lost, the frame reports true so that the program goes on, and the stage's
    // FrameMove is not called at all.
    EXPECT_TRUE(manager->Frame(16.0f));
    EXPECT_TRUE(StageLog().empty());
}

TEST_F(StageManagerTest, EachFrameClearsToTheColourTheScreensLastSet)
{
    manager->ChangeStage(1);
    // Black comes first and is never set: it checks the colour the manager starts with. The other
    // two are set before their frames.
    for (D3DCOLOR colour : { D3DCOLOR(0xFF000000), CStageManager::MatchClearColour, CStageManager::RoomClearColour })
    {
        if (colour != 0xFF000000)
            manager->SetClearColour(colour);
        // The mock tries the newest expectation first. The wanted colour therefore meets the
        // second line, and any other colour falls through to this one and fails.
        EXPECT_CALL(engine.engine, Clear(testing::_)).Times(0);
        EXPECT_CALL(engine.engine, Clear(colour)).Times(1);
        manager->Frame(16.0f);
        testing::Mock::VerifyAndClearExpectations(&engine.engine);
    }
    manager->Destroy();
    EXPECT_EQ(D3DCOLOR(0xFF000000), manager->GetClearColour()) << "a new run starts from black again";
}

TEST_F(StageManagerTest, TheMainSessionsKeepAlivePausesWhileTheDeviceIsLostAndResumesOnceItDraws)
{
    ManualClock clock;
    GameNetHarness sessions{ clock };
    struct Case
    {
        HRESULT begun;
        bool keepAlive;
    };
    // The cases run in order on the same session, so each starts from the state the last one left.
    // A second lost frame must not switch the keep-alive back on, and a device that waits for its
    // reset counts as lost too.
    const Case cases[] = {
        { D3DERR_DEVICELOST, false },
        { D3DERR_DEVICELOST, false },
        { D3D_OK, true },
        { D3DERR_DEVICENOTRESET, false },
        { D3D_OK, true },
    };
    for (const Case& c : cases)
    {
        ON_CALL(engine.engine, BeginFrame()).WillByDefault(Return(c.begun));
        manager->Frame(16.0f);
        EXPECT_EQ(c.keepAlive, sessions.Main()->IsKeepAliveEnabled()) << std::hex << c.begun;
    }
}

TEST_F(StageManagerTest, VersionOverlayTogglesWithControlAltV)
{
    // One held key is not enough: the toggle needs both 0x1D and 0x38 while 0x2F is pressed.
    input.m_pressed = { 0x2F };
    input.m_held = { 0x1D };
    manager->Frame(16.0f);
    EXPECT_FALSE(manager->IsVersionShown());
    input.m_held = { 0x1D, 0x38 };
    manager->Frame(16.0f);
    EXPECT_TRUE(manager->IsVersionShown());
    // The fake input keeps reporting the same press, so every further frame toggles again and this
    // one hides the version.
    manager->Frame(16.0f);
    EXPECT_FALSE(manager->IsVersionShown());
}

TEST_F(StageManagerTest, DebugKeyTogglesTheDisplaySwitchesOnlyWhenEnabled)
{
    g_clientConfig.m_unkeyedScreenSwitch1 = 0;
    g_clientConfig.m_unkeyedScreenSwitch2 = 0;
    input.m_pressed = { 0x57 };
    // The key is already down here, but the debug key is not yet enabled, so the switch must stay
    // at 0.
    manager->Frame(16.0f);
    EXPECT_EQ(0, g_clientConfig.m_unkeyedScreenSwitch1);
    g_clientConfig.m_enableDebugKey = 1;
    manager->Frame(16.0f);
    EXPECT_EQ(1, g_clientConfig.m_unkeyedScreenSwitch1);
    // With this key held as well, the same press acts on the second switch.
    input.m_held = { 0xB8 };
    manager->Frame(16.0f);
    EXPECT_EQ(1, g_clientConfig.m_unkeyedScreenSwitch2);
}

// The live match draws as the switches stand when a frame begins: F11 toggles the interface,
// Alt+F11 the scene (the toggles are read at the end of a frame).
TEST_F(StageManagerTest, TheLiveMatchDrawsByTheDisplaySwitches)
{
    RecordingMatchEngine matchEngine;
    TennisGameMgr match(&matchEngine);
    g_clientConfig.m_enableDebugKey = 1;
    g_clientConfig.m_unkeyedScreenSwitch1 = 1;
    g_clientConfig.m_unkeyedScreenSwitch2 = 1;
    struct Case
    {
        std::set<int> held; // Alt on the right, on the left
        bool interfaceShown;
        bool sceneShown;
    };
    // The cases build on each other, starting from both switches on: each round flips one of them.
    // After the four rounds both are on again, and either Alt key has worked on the scene.
    const Case cases[] = {
        { {}, false, true },
        { { 0xB8 }, false, false },
        { {}, true, false },
        { { 0x38 }, true, true },
    };
    for (const Case& c : cases)
    {
        input.m_pressed = { 0x57 };
        input.m_held = c.held;
        // This frame still draws by the old switches and toggles them at its end; only the next
        // frame hands the new state to the match. The keys are released in between, or the second
        // frame would toggle straight back.
        manager->Frame(16.0f);
        input.m_pressed.clear();
        input.m_held.clear();
        manager->Frame(16.0f);
        EXPECT_EQ(c.interfaceShown, match.IsInterfaceShown()) << c.held.size();
        EXPECT_EQ(c.sceneShown, match.IsSceneShown()) << c.held.size();
    }
}

TEST_F(StageManagerTest, ReadsItsOwnCommandsOnlyAndLeavesTheRestToTheCommandTable)
{
    manager->ChangeStage(8);
    const uint8_t buddy[1] = { 2 };
    // The size is 0, so the manager claims its own commands by number alone, even if their body is
    // empty.
    for (int16_t command : { GameProtocol::kNotice, GameProtocol::kMoneyUpdate, GameProtocol::kEventNotice })
        EXPECT_TRUE(manager->HandlePacket(CommandPacket(command, buddy, 0).get())) << command;
    StageLog().clear();
    // For these the answer is false, which leaves them to the command table, and the stage must
    // not hear of them either.
    for (int16_t command : { GameProtocol::kRelayServer, GameProtocol::kCharacterList, GameProtocol::kRoomList,
                             GameProtocol::kDungeonGateOpened, int16_t(5555) })
        EXPECT_FALSE(manager->HandlePacket(CommandPacket(command, buddy, 1).get())) << command;
    EXPECT_TRUE(StageLog().empty());
    EXPECT_FALSE(manager->HandlePacket(nullptr));
}

TEST_F(StageManagerTest, ShortNoticeMoneyAndEventBodiesChangeNothing)
{
    g_userInfo.AddChar(1, 77, false);
    manager->ChangeStage(8);
    // Two different values other than zero, so that a short body of zeros written over either of
    // them would show.
    g_userInfo.SetCash(11);
    g_userInfo.SetGold(22);
    const uint8_t shortBody[7] = {};
    struct Case
    {
        int16_t command;
        int16_t size;
    };
    // Money needs two ints, an event its kind byte.
    const Case cases[] = { { 7009, 0 }, { 7009, 4 }, { 7009, 7 }, { 8501, 0 } };
    for (const Case& test : cases)
    {
        const int16_t command = test.command;
        const int16_t size = test.size;
        {
            StageLog().clear();
            auto packet = CommandPacket(command, shortBody, size);
            manager->HandlePacket(packet.get());
            EXPECT_TRUE(StageLog().empty()) << command << " " << size;
            EXPECT_FALSE(manager->IsMessageBoxOpen());
        }
    }
    // Five bytes: the kind 0 and four more. The kind can be read but the rest is cut, so no box
    // opens and the amounts stay at 11 and 22.
    const uint8_t goldEventCut[5] = { 0, 1, 2, 3, 4 };
    auto packet = CommandPacket(8501, goldEventCut, sizeof(goldEventCut));
    manager->HandlePacket(packet.get());
    EXPECT_FALSE(manager->IsMessageBoxOpen());
    EXPECT_EQ(11, g_userInfo.GetCash());
    EXPECT_EQ(22, g_userInfo.GetGold());
}

// A notice cut before its terminator is an empty notice: it replaces the stored one and reaches the
// stage, as one of only the terminator does.
TEST_F(StageManagerTest, ANoticeCutBeforeItsTerminatorIsAnEmptyNotice)
{
    manager->ChangeStage(8);
    const uint8_t terminator[2] = {};
    // No byte, half a terminator and a whole one must all have the same result.
    for (int16_t size : { 0, 1, 2 })
    {
        SCOPED_TRACE(size);
        // A real notice is stored first in each round, so that its replacement by an empty one can
        // be seen.
        CSendPacket notice(4006);
        notice.AddWString(L"Courts close at noon", 100);
        manager->HandlePacket(Received(notice).get());
        ASSERT_STREQ(L"Courts close at noon", g_clientContext.GetNotice());
        // Removes the entry of the first notice, which has the same code and value as the one
        // expected next.
        StageLog().clear();
        manager->HandlePacket(CommandPacket(4006, terminator, size).get());
        EXPECT_STREQ(L"", g_clientContext.GetNotice());
        EXPECT_TRUE(Logged("stage8.OnNotify 9 0"));
        EXPECT_STREQ(L"", static_cast<const wchar_t*>(Stage(8)->lastObject));
    }
}

TEST_F(StageManagerTest, MoneyNoticeAndBuddyEventReachTheStage)
{
    g_userInfo.AddChar(1, 77, false);
    manager->ChangeStage(8);
    // Cash comes first and gold second, both as four-byte ints.
    const int32_t money[2] = { 300, 4000 };
    auto moneyPacket = CommandPacket(7009, money, sizeof(money));
    manager->HandlePacket(moneyPacket.get());
    EXPECT_EQ(300, g_userInfo.GetCash());
    EXPECT_EQ(4000, g_userInfo.GetGold());
    EXPECT_TRUE(Logged("stage8.Refresh"));
    CSendPacket notice(4006);
    notice.AddWString(L"Courts close at noon", 100);
    manager->HandlePacket(Received(notice).get());
    EXPECT_TRUE(Logged("stage8.OnNotify 9 0"));
    EXPECT_STREQ(L"Courts close at noon", static_cast<const wchar_t*>(Stage(8)->lastObject));
    const uint8_t buddy[1] = { 2 };
    // Stage 8 takes this event itself as notification 10, so no box opens. In stage 1, below, the
    // same packet opens a message box instead.
    manager->HandlePacket(CommandPacket(8501, buddy, 1).get());
    EXPECT_TRUE(Logged("stage8.OnNotify 10 0"));
    EXPECT_FALSE(manager->IsMessageBoxOpen());
    manager->ChangeStage(1);
    manager->HandlePacket(CommandPacket(8501, buddy, 1).get());
    EXPECT_TRUE(manager->IsMessageBoxOpen());
}

TEST_F(StageManagerTest, NotificationsGoToTheirHandlersThenTheMessengerThenTheStage)
{
    CMessenger::GetInstance()->Reset();
    CFriendInfo cara = {};
    // The number 4242 is 0x1092, so the body sent for it is 92 10 00 00, low byte first, as the
    // last check expects.
    cara.m_charId = 4242;
    manager->ChangeStage(1);
    struct Case
    {
        int code;
        void* object;
        int value;
        int stageAfter;
        bool reachesStage;
        std::vector<int> sent;
    };
    // The messenger takes its own codes (57 deletes a friend: it sends 8021); the rest reach the stage.
    const Case cases[] = {
        { 5, nullptr, 2, 2, false, {} },
        { 5, nullptr, 19, 1, false, {} },
        { 5, nullptr, -1, 1, false, {} },
        { 5, nullptr, -5, 1, false, {} },
        { 66, nullptr, 0, 1, false, {} },
        { CMessenger::NotifyDeleteFriend, &cara, 0, 1, false, { GameProtocol::kFriendDelete } },
        { CMessenger::NotifyDeletedNoticeSeen, nullptr, 0, 1, false, {} },
        { CMessenger::NotifyAnswerSeen, nullptr, 0, 1, false, {} },
        { 61, nullptr, 7, 1, true, {} },
    };
    for (const Case& test : cases)
    {
        // The first case ends in stage 2, so each round returns to stage 1 before the log is
        // cleared.
        manager->ChangeStage(1);
        StageLog().clear();
        const size_t sentBefore = bed.Packets().size();
        manager->OnNotify(test.code, test.object, test.value);
        std::vector<int> sent;
        for (size_t index = sentBefore; index < bed.Packets().size(); ++index)
            sent.push_back(bed.Packets()[index].command);
        EXPECT_EQ(test.sent, sent) << test.code << " " << test.value;
        EXPECT_EQ(test.stageAfter, manager->GetCurrentIndex()) << test.code << " " << test.value;
        EXPECT_EQ(test.reachesStage,
                  Logged("stage1.OnNotify " + std::to_string(test.code) + " " + std::to_string(test.value)))
            << test.code;
    }
    // Only the friend deletion sends anything, and it is followed by cases that send nothing, so
    // its packet is still the last one recorded.
    ASSERT_FALSE(bed.Packets().empty());
    EXPECT_EQ((std::vector<uint8_t>{ 0x92, 0x10, 0, 0 }), bed.Packets().back().body);
}

TEST_F(StageManagerTest, QuitNotificationClosesTheMainWindow)
{
    // Quitting goes through a close message posted to the window; the fixture reports whether one
    // was posted.
    manager->OnNotify(CStageManager::NotifyQuit, nullptr, 0);
    EXPECT_TRUE(WasClosePosted());
}

TEST_F(StageManagerTest, DisconnectReasonsPickTheirTexts)
{
    struct Case
    {
        bool forced;
        int reason;
        const char* key;
    };
    // The reason counts only when the disconnect was forced: 3 gives the general text unforced and
    // its own text forced. Forced reasons without a text of their own, such as 4 and -1, fall back
    // to the general one.
    const Case cases[] = {
        { false, 0, "MSG_SERVER_DISCONNECTED_QUIT_APP" },
        { false, 3, "MSG_SERVER_DISCONNECTED_QUIT_APP" },
        { true, 0, "MSG_FORCE_DISCONNECTED_QUIT_APP_BY_ANOTHER_LOGIN" },
        { true, 1, "MSG_FORCE_DISCONNECTED_QUIT_APP_BY_GM" },
        { true, 2, "MSG_FORCE_DISCONNECTED_INVAILD_VER" },
        { true, 3, "MSG_FORCE_HACKING" },
        { true, -10, "MSG_FORCE_DISCONNECTED_QUIT_DB_ERROR" },
        { true, 4, "MSG_SERVER_DISCONNECTED_QUIT_APP" },
        { true, -1, "MSG_SERVER_DISCONNECTED_QUIT_APP" },
    };
    for (const Case& test : cases)
        EXPECT_STREQ(test.key, CStageManager::GetDisconnectReasonKey(test.forced, test.reason)) << test.reason;
    // Every key has its text in the sample tables.
    for (const Case& test : cases)
        EXPECT_NE(nullptr, g_clientContext.GetText(test.key)) << test.key;
}

TEST_F(StageManagerTest, ADisconnectReplacesAYesNoBoxAndAcknowledgingItQuits)
{
    manager->ChangeStage(1);
    manager->ShowMessageBox(L"Leave the room?", CGuiPopMessageBox::ModeYesNo, 40, nullptr, 0);
    ASSERT_TRUE(manager->IsMessageBoxOpen());
    // An ordinary request would be ignored while a box is open; a disconnect has to take its
    // place.
    manager->ShowDisconnectReason(true, 1);
    CGuiPopMessageBox& box = manager->GetMessageBox();
    EXPECT_TRUE(manager->IsMessageBoxOpen());
    EXPECT_EQ(CGuiPopMessageBox::ModeOk, box.GetMode());
    // The only answer left is the quit notification, so acknowledging the box closes the program.
    EXPECT_EQ(CStageManager::NotifyQuit, box.GetYesRecord().m_code);
    box.OnCommand(CGuiPopMessageBox::IdOk);
    EXPECT_FALSE(manager->IsMessageBoxOpen());
    EXPECT_TRUE(WasClosePosted());
    // The replaced question is dropped without an answer: the stage never receives its code 40.
    EXPECT_FALSE(Logged("stage1.OnNotify 40 0"));
}

TEST_F(StageManagerTest, AnOpenBoxTakesEveryMessageAndIgnoresASecondRequest)
{
    manager->ChangeStage(1);
    manager->ShowMessageBox(L"first", CGuiPopMessageBox::ModeYesNo, 40, nullptr, 3);
    manager->ShowMessageBox(L"second", CGuiPopMessageBox::ModeOk, 41, nullptr, 0);
    // The first box keeps its own record, so the later answer still belongs to the question the
    // player saw.
    EXPECT_EQ(40, manager->GetMessageBox().GetYesRecord().m_code);
    StageLog().clear();
    for (UINT message : { WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN, WM_MOUSEMOVE })
        manager->MsgProc(message, 'A', 0);
    EXPECT_TRUE(StageLog().empty());
    manager->GetMessageBox().OnCommand(CGuiPopMessageBox::IdYes);
    // Answering sends the stored code and value to the stage and closes the box, after which
    // messages reach the stage again.
    EXPECT_TRUE(Logged("stage1.OnNotify 40 3"));
    StageLog().clear();
    manager->MsgProc(WM_CHAR, 'A', 0);
    // 258 is the decimal value of WM_CHAR (0x0102).
    EXPECT_TRUE(Logged("stage1.MsgProc 258"));
}

TEST_F(StageManagerTest, BoxAnswersCarryTheirObjectToTheStageAndNoSendsItsOwnRecord)
{
    manager->ChangeStage(1);
    // Only the address matters: the box passes the pointer on to the stage without reading what it
    // points to.
    int marker = 0;
    const GuiNotifyRecord yes = { 0, nullptr, 0 };
    const GuiNotifyRecord no = { 70, &marker, 1 };
    manager->ShowMessageBox(L"Sell it?", CGuiPopMessageBox::ModeYesNo, yes, no);
    manager->GetMessageBox().OnCommand(CGuiPopMessageBox::IdNo);
    EXPECT_FALSE(manager->IsMessageBoxOpen());
    EXPECT_TRUE(Logged("stage1.OnNotify 70 1"));
    EXPECT_EQ(&marker, Stage(1)->lastObject);
}

TEST_F(StageManagerTest, CountdownBoxAnswersNoAfterFifteenSeconds)
{
    manager->ChangeStage(1);
    const GuiNotifyRecord yes = { 40, nullptr, 1 };
    const GuiNotifyRecord no = { 41, nullptr, 2 };
    manager->ShowMessageBox(L"Join?", CGuiPopMessageBox::ModeCountdown, yes, no);
    // Fourteen frames of 1000 ms make 14 seconds, one short of the limit, so the box must still be
    // open.
    for (int frame = 0; frame < 14; ++frame)
        manager->Frame(1000.0f);
    EXPECT_TRUE(manager->IsMessageBoxOpen());
    // Two more frames bring the total to 16 seconds. The check therefore passes whether the box
    // closes exactly at fifteen seconds or in the first frame beyond.
    manager->Frame(1000.0f);
    manager->Frame(1000.0f);
    EXPECT_FALSE(manager->IsMessageBoxOpen());
    // Running out of time counts as a no, so the stage gets the second record (41, 2) and not the
    // first.
    EXPECT_TRUE(Logged("stage1.OnNotify 41 2"));
}

TEST_F(StageManagerTest, DialogWindowsShowTheirBoxesThroughTheManager)
{
    CStage* stage = manager->GetStage(1);
    const GuiNotifyRecord none = { 0, nullptr, 0 };
    stage->ShowMessageBox(L"from a dialog", CGuiPopMessageBox::ModeOk, none, none);
    EXPECT_TRUE(manager->IsMessageBoxOpen());
    // Both host interfaces lead to the same manager, so lower layers see a box whichever stage or
    // dialog opened it.
    EXPECT_TRUE(GetMessageBoxHost()->IsMessageBoxOpen());
    EXPECT_TRUE(GetStageHost()->IsMessageBoxOpen());
    stage->CloseMessageBox();
    EXPECT_FALSE(manager->IsMessageBoxOpen());
}

TEST_F(StageManagerTest, DestroyLeavesNoCurrentStage)
{
    EXPECT_EQ(-1, manager->GetCurrentStageIndex());
    EXPECT_EQ(SceneKind::None, GetStageHost()->GetCurrentScene());
    manager->ChangeStage(2);
    EXPECT_EQ(2, manager->GetCurrentStageIndex());
    // Stage 2 shares its kind with many screens, so the host reports Other although a stage is
    // open; None is kept for no stage at all.
    EXPECT_EQ(SceneKind::Other, GetStageHost()->GetCurrentScene());
    manager->Destroy();
    EXPECT_EQ(-1, manager->GetCurrentStageIndex());
    EXPECT_EQ(SceneKind::None, GetStageHost()->GetCurrentScene());
    EXPECT_TRUE(manager->GetChildren().empty());
    // The slot is emptied when the stages are destroyed, so a later lookup gives null and not a
    // pointer to a deleted stage.
    EXPECT_EQ(nullptr, manager->GetStage(2));
}

}
