/*
 * Checks that calls made through the client's free accessors, such as GetMatchStageHost,
 * GetCharacterViewSource and NotifyStageManager, arrive at the real object behind them once
 * HandDownStageManager has run, and fall back to harmless default answers after
 * TakeBackStageManager. Packets are fed into the sessions, and the effects are read from the fake
 * stages' log, the message box and the process-wide singletons. Those singletons outlive a test,
 * so a test that takes the manager back hands it down again, and changed globals are restored. The
 * last test does the same for the mini-game receiver, without the fixture.
 */
#include "client/app/ClientWiring.h"
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/minigame/fishing/ClientFishingMgr.h"
#include "client/MapMgr/minigame/server/FakeServer.h"
#include "client/MapMgr/objects/IMapEffects.h"
#include "client/MapMgr/quest/MapQuestMgr.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/match/IMatchControls.h"
#include "client/Tennis/match/IMatchMaps.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/app/CClientApp.h"
#include "client/config/CClientContext.h"
#include "client/config/IMatchScripts.h"
#include "client/data/CMatchSetup.h"
#include "client/data/CMessenger.h"
#include "client/data/IStageHost.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/windows/IMessageBoxHost.h"
#include "client/net/GameProtocol.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/character/ICharacterViewPlayer.h"
#include "client/popups/character/IMatchStatsSource.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/quest/IMapQuests.h"
#include "client/popups/results/IMatchResultPlayers.h"
#include "client/stages/CHouseVisit.h"
#include "engine/include/KepExports.h"
#include "tests/stages/StageFixture.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/handdown/PrintSceneKind.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScopedPlayerDataLinks.h"
#include "tests/support/match/MatchEngine.h"
#include "tests/support/net/GameNetHarness.h"
#include "tests/support/net/ScriptedServer.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace
{

using namespace GameProtocol;

// Matches a whole log entry, not a part of one. NotifyStageManager(61, nullptr, 7) with stage 1
// current is found as "stage1.OnNotify 61 7": the stage, the code, then the last argument. A
// negative check must spell the entry exactly, or it passes for the wrong reason.
bool Logged(const std::string& entry)
{
    return std::find(StageLog().begin(), StageLog().end(), entry) != StageLog().end();
}

// An environment variable of the C runtime set for the guard's life, then put back (or removed).
class ScopedEnvironmentValue
{
public:
    ScopedEnvironmentValue(const char* name, const char* value) : m_name(name)
    {
        const char* before = std::getenv(name);
        m_had = before != nullptr;
        // Copied before _putenv_s runs, because the pointer from getenv belongs to the runtime's
        // environment and may not survive a change to it.
        m_before = before != nullptr ? before : "";
        _putenv_s(name, value);
    }
    // _putenv_s with an empty value removes the variable, which is how one that was absent before
    // goes back to being absent.
    ~ScopedEnvironmentValue() { _putenv_s(m_name.c_str(), m_had ? m_before.c_str() : ""); }
    // A copy would restore the variable a second time, possibly over a newer value, so copying is
    // ruled out.
    ScopedEnvironmentValue(const ScopedEnvironmentValue&) = delete;
    ScopedEnvironmentValue& operator=(const ScopedEnvironmentValue&) = delete;

private:
    std::string m_name;
    std::string m_before;
    bool m_had;
};

// Fake stages under the stage manager over the real sessions, handed down by the client's own
// wiring as at start-up.
class ClientWiringTest : public StageManagerFixture
{
protected:
    // The base fixture comes first because the manager used below is its own. A failed ASSERT here
    // makes gtest skip the test body but still run TearDown.
    void SetUp() override
    {
        StageManagerFixture::SetUp();
        ASSERT_TRUE(sessions.Main()->Initialize(CClientNet::kModeBoth, true));
        CMessenger::GetInstance()->Reset();
        CHouseVisit::GetInstance()->Reset();
        manager->ChangeStage(1);
        // Cleared last, so that whatever the change to stage 1 logs cannot satisfy a test's Logged
        // check.
        StageLog().clear();
    }

    // The messenger and the house visit are singletons, so a friend's name or a pending notice
    // left in them would leak into the next test.
    void TearDown() override
    {
        StageManagerFixture::TearDown();
        CHouseVisit::GetInstance()->Reset();
        CMessenger::GetInstance()->Reset();
    }

    // Gives the packet straight to the main session's receive handler, with no socket or
    // connection needed. The converted packet is a temporary that lives until the call returns, so
    // a handler must not keep a pointer to it.
    void Arrive(const CSendPacket& sent) { sessions.Main()->OnReceivePacket(Received(sent).get()); }

    // A friend's answer to a house invitation, which the messenger hands to the house visit.
    static CSendPacket InviteAnswer(const wchar_t* name)
    {
        CSendPacket answer(kHouseInviteAnswer);
        answer.AddShort(0);
        answer.AddWString(name, 12);
        // This field is the channel: the house visit reports 2 as its target channel once the
        // answer has been handled.
        answer.AddShort(2);
        answer.AddInt(5);
        return answer;
    }

    // A character list (4101) of {id, name, level} records, the current one named by its id.
    struct ListedChar
    {
        int id;
        const wchar_t* name;
        uint8_t level;
    };
    // Writes the fields in the order the account reads them, so a field added or moved here has to
    // match that reader. currentId should be the id of one of the records, as the current
    // character is found by it.
    static CSendPacket CharacterList(const std::vector<ListedChar>& chars, int currentId)
    {
        CSendPacket list(kCharacterList);
        list.AddInt(77);
        list.AddInt(1500);
        list.AddByte(3);
        list.AddInt(currentId);
        list.AddByte(0);
        // The count travels as one byte, so a list of more than 255 records would wrap and no
        // longer match the records that follow.
        list.AddByte(uint8_t(chars.size()));
        for (const ListedChar& entry : chars)
        {
            list.AddInt(entry.id);
            list.AddWString(entry.name, 12);
            list.AddByte(entry.level);
            list.AddByte(1);
            list.AddByte(1);
            list.AddInt(300);
            list.AddByte(2);
            // Twelve integers close each record whatever they hold; leaving some out would shift
            // the start of the next record.
            for (int slot = 0; slot < 12; ++slot)
                list.AddInt(0);
        }
        return list;
    }

    // One pass of the main loop: the stage manager's frame, then the network work when it went on.
    void RunMainLoopPass()
    {
        // Network work depends on the frame's result: when Frame returns false the sessions are
        // not pumped in that pass, which is what the lost-device test relies on.
        if (manager->Frame(16.0f))
            PumpGameNetSessions();
    }

    // Answers an empty string when no box is open, so a text left over from a closed box cannot
    // pass for a shown one.
    std::wstring BoxText()
    {
        if (!manager->IsMessageBoxOpen())
            return std::wstring();
        return manager->GetMessageBox().GetStatic(CGuiPopMessageBox::IdMessage)->GetText();
    }

    // Declared ahead of the two members that refer to it. Members are destroyed in reverse order,
    // so the clock outlives both the scoped clock and the sessions.
    ManualClock clock;
    ScopedClock scopedClock{ &clock };
    GameNetHarness sessions{ clock };
};

TEST_F(ClientWiringTest, DialogWindowsAndPopupsShowTheirBoxesInTheStageManagersBox)
{
    const GuiNotifyRecord none = { 0, nullptr, 0 };
    manager->GetStage(1)->ShowMessageBox(L"from a dialog window", CGuiPopMessageBox::ModeOk, none, none);
    EXPECT_EQ(L"from a dialog window", BoxText());
    EXPECT_TRUE(IsPopupMessageOpen());
    // The box was opened by a stage and is closed through the popups' function, which shows that
    // both routes share the one box.
    ClosePopupMessage();
    EXPECT_FALSE(manager->IsMessageBoxOpen());
    EXPECT_TRUE(ShowPopupMessage(L"from a popup", CGuiPopMessageBox::ModeYesNo, 40, nullptr, 3));
    EXPECT_EQ(L"from a popup", BoxText());
    // The popup's code 40 has to end up in the Yes record, since that is what gets sent when the
    // player agrees.
    EXPECT_EQ(40, manager->GetMessageBox().GetYesRecord().m_code);
}

TEST_F(ClientWiringTest, DataModelsAndPopupsReachTheStageManagersNotificationsAndStage)
{
    // The login screen has no kind of its own and reports Other. None is a different answer, given
    // when no stage manager is handed down.
    EXPECT_EQ(SceneKind::Other, GetCurrentScene()) << "the login screen";
    EXPECT_EQ(SceneKind::Other, GetStageHost()->GetCurrentScene());
    NotifyStageManager(61, nullptr, 7);
    EXPECT_TRUE(Logged("stage1.OnNotify 61 7"));
    GetStageHost()->ShowMessageBox(L"from the account", CGuiPopMessageBox::ModeOk, 0, 0);
    EXPECT_EQ(L"from the account", BoxText());
    EXPECT_TRUE(GetStageHost()->IsMessageBoxOpen());
}

TEST_F(ClientWiringTest, APopupsNotificationOfTheMessengerReachesTheMessenger)
{
    CSendPacket notices(kFriendDeletedNotices);
    // One notice follows: an id, then a name field of 12.
    notices.AddByte(1);
    notices.AddInt(4242);
    notices.AddWString(L"Cara", 12);
    Arrive(notices);
    ASSERT_EQ(1, CMessenger::GetInstance()->GetDeletedNoticeCount());
    NotifyStageManager(CMessenger::NotifyDeletedNoticeSeen, CMessenger::GetInstance()->PeekPendingListB(), 0);
    EXPECT_EQ(0, CMessenger::GetInstance()->GetDeletedNoticeCount());
    // The messenger's own notification stops at the messenger; the current stage must not see it
    // as well.
    EXPECT_FALSE(Logged("stage1.OnNotify 56 0"));
}

TEST_F(ClientWiringTest, WhatTheRelaySessionHandsOnReachesItsHandlerToo)
{
    CSendPacket notices(kFriendDeletedNotices);
    notices.AddByte(1);
    notices.AddInt(4242);
    notices.AddWString(L"Cara", 12);
    // The relay session is neither initialized nor connected here. Calling its receive handler
    // directly is enough to show where it passes packets on.
    sessions.Relay()->OnReceivePacket(Received(notices).get());
    EXPECT_EQ(1, CMessenger::GetInstance()->GetDeletedNoticeCount());
}

TEST_F(ClientWiringTest, BothSessionsTellTheStageManager)
{
    sessions.Main()->OnDisconnect();
    EXPECT_STREQ(g_clientContext.GetText("MSG_SERVER_DISCONNECTED_QUIT_APP"), BoxText().c_str());
    EXPECT_EQ(CStageManager::NotifyQuit, manager->GetMessageBox().GetYesRecord().m_code);
    // Closed first, so the text read next can only come from the relay session's error.
    manager->CloseMessageBox();
    sessions.Relay()->ShowNetworkError("NETERR_CONNECT_FAILED", false, 0, 0);
    EXPECT_EQ(L"NETERR_CONNECT_FAILED", BoxText());
}

// The reason byte is signed: the server's database failure, -10, arrives as 0xF6.
TEST_F(ClientWiringTest, TheServersDatabaseFailureShowsItsOwnTextWhenTheMainSessionDrops)
{
    const wchar_t* databaseText = g_clientContext.GetText("MSG_FORCE_DISCONNECTED_QUIT_DB_ERROR");
    ASSERT_NE(nullptr, databaseText);
    // If both keys gave the same text, the final comparison would pass even when the reason was
    // ignored.
    ASSERT_STRNE(g_clientContext.GetText("MSG_SERVER_DISCONNECTED_QUIT_APP"), databaseText);
    CSendPacket reason(kDisconnectReason);
    reason.AddByte(0xF6);
    // The reason has to arrive before the drop: the session remembers it, and OnDisconnect picks
    // the text from it.
    Arrive(reason);
    sessions.Main()->OnDisconnect();
    EXPECT_STREQ(databaseText, BoxText().c_str());
    EXPECT_EQ(CStageManager::NotifyQuit, manager->GetMessageBox().GetYesRecord().m_code);
}

// Lost, the device draws nothing and the session sends no keep-alive however long it stays lost; a
// marker sent afterwards is the first packet the server sees. The frame that draws again brings one.
TEST_F(ClientWiringTest, TheMainSessionSendsNoKeepAliveWhileTheDeviceIsLostAndOneOnceItDrawsAgain)
{
    ASSERT_TRUE(sessions.Relay()->Initialize(CClientNet::kModeBoth, true));
    sessions.Relay()->SetRelaySession(true);
    ScriptedServer server;
    ASSERT_TRUE(server.Listen());
    server.SendKeyPlain();
    ASSERT_TRUE(sessions.Main()->ConnectServer(L"127.0.0.1", server.GetPort(), 15000, false));
    // The frame cannot begin, so Frame must report false and RunMainLoopPass must leave the
    // sessions alone.
    ON_CALL(engine.engine, BeginFrame()).WillByDefault(testing::Return(D3DERR_DEVICELOST));
    // Sixty passes of 1000 ms put the manual clock a full minute ahead without any real waiting,
    // so a keep-alive is long overdue by the end.
    for (int pass = 0; pass < 60; ++pass)
    {
        clock.AdvanceMs(1000);
        RunMainLoopPass();
    }
    // TCP keeps order, so a keep-alive sent during the loop would reach the server ahead of 4999
    // and break the expected list.
    CSendPacket marker(4999);
    ASSERT_TRUE(sessions.Main()->SendTCP(&marker));
    ASSERT_TRUE(server.ExpectCommands({ 4999 }));

    ON_CALL(engine.engine, BeginFrame()).WillByDefault(testing::Return(D3D_OK));
    // The clock is not advanced again: the time that built up while the device was lost is enough
    // to make one keep-alive due. The list checked next still starts with the marker.
    RunMainLoopPass();
    EXPECT_TRUE(server.ExpectCommands({ 4999, kKeepAlive }));
}

// Nothing keeps a pointer to the current character: a character list replaces the account's
// records, and the screens (the account's own), the context and the sessions (the player data
// links) read the new list's current one at once, with a stage current and no switch between.
TEST_F(ClientWiringTest, TheClientsCurrentCharacterIsTheLatestCharacterListsOwn)
{
    ScopedPlayerDataLinks playerData;
    Arrive(CharacterList({ { 5, L"Ann", 40 } }, 5));
    ASSERT_NE(nullptr, g_userInfo.GetCurrentChar());
    // Feature 4 is open at level 40 and closed at level 3, so the same question asked after the
    // second list shows whose level the context reads.
    ASSERT_TRUE(g_clientContext.CanUseFeature(4)) << "level 40";
    StageLog().clear();

    Arrive(CharacterList({ { 8, L"Bob", 3 }, { 5, L"Ann", 40 } }, 8));
    EXPECT_TRUE(Logged("stage1.OnNotify 37 4101")) << "the screen is told";
    // Fetched only after the second list, because a pointer taken earlier would refer to a record
    // that list has replaced.
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    ASSERT_NE(nullptr, current);
    // Compares addresses, not contents: the current character is the account's own first record
    // and not a copy of it.
    EXPECT_EQ(g_userInfo.GetCharByIndex(0), current);
    EXPECT_EQ(8, current->m_charId);
    EXPECT_STREQ(L"Bob", current->m_name);
    EXPECT_FALSE(g_clientContext.CanUseFeature(4)) << "the context reads level 3";
    EXPECT_TRUE(g_clientContext.CanUseFeature(2));
    EXPECT_EQ(8, playerData.links.GetCurrentCharId());
    EXPECT_TRUE(playerData.links.IsCurrentCharCreated());
}

TEST_F(ClientWiringTest, TheMessengerStartsTheHouseVisitFromAnInvitationsAnswer)
{
    Arrive(InviteAnswer(L"Bob"));
    EXPECT_STREQ(L"Bob", CHouseVisit::GetInstance()->GetFriendName());
    // The channel is the packet's second short, 2; the first one is 0.
    EXPECT_EQ(2, CHouseVisit::GetInstance()->GetTargetChannel());
}

// The match asks for the game room and is told the kinds of the stage manager's stages; a kind that
// is no one stage's is refused and the screen stays.
TEST_F(ClientWiringTest, TheMatchChangesStageByKindThroughTheStageManager)
{
    GetMatchStageHost()->ChangeScene(SceneKind::GameRoom);
    EXPECT_EQ(6, manager->GetCurrentIndex());
    EXPECT_EQ(SceneKind::GameRoom, GetMatchStageHost()->GetCurrentScene());
    EXPECT_EQ(SceneKind::GameRoom, GetCurrentScene());
    GetMatchStageHost()->ChangeScene(SceneKind::Other);
    // The refused change leaves the index at 6, the game room reached above, instead of falling
    // back to stage 1, which is also of kind Other.
    EXPECT_EQ(6, manager->GetCurrentIndex());
    GetMatchStageHost()->ChangeScene(SceneKind::Tutorial);
    EXPECT_EQ(11, manager->GetCurrentIndex());
    EXPECT_EQ(SceneKind::Tutorial, GetStageHost()->GetCurrentScene());
}

TEST_F(ClientWiringTest, TheMatchManagerReachesTheStageManagerAndAnswersTheStagesPopupsAndContextWhileItLives)
{
    // Hides the fixture's member of the same name inside this test. It is declared before the
    // match, which holds its address and must be destroyed first.
    RecordingMatchEngine engine;
    const int loginOption = g_clientContext.GetLoginOption();
    EXPECT_EQ(nullptr, Stage(1)->GetMatch());
    {
        // Constructing the match is enough for the manager to find it, with no further call. The
        // inner block ends its life before the checks that follow it.
        TennisGameMgr match(&engine);
        EXPECT_EQ(&match, manager->GetMatch());
        EXPECT_EQ(&match, Stage(1)->GetMatch()) << "a stage asks the manager that made it";
        GetMatchStageHost()->OnNotify(TennisGameMgr::kStageNotification, nullptr, 4);
        EXPECT_TRUE(Logged("stage1.OnNotify 88 4"));
        EXPECT_EQ(SceneKind::Other, GetMatchStageHost()->GetCurrentScene());
        // Creates the player with id 0 and character type 2; the lookups through the results popup
        // read both back below.
        ASSERT_NE(nullptr, match.CreatePlayer(0, 0, 2));
        ICharacterViewPlayer* view = GetCharacterViewSource()->GetLocalPlayer();
        ASSERT_NE(nullptr, view);
        view->SetPosition(D3DXVECTOR3(1, 0, 2));
        // The position set through the popup's view is read from the match itself, so the view is
        // the live player and not a snapshot.
        EXPECT_EQ(D3DXVECTOR3(1, 0, 2), match.GetLocalPlayer()->GetPosition());
        EXPECT_EQ(1, GetMatchStatsSource()->GetPlayerCount());
        ASSERT_NE(nullptr, GetMatchResultPlayers()->FindPlayerById(0));
        EXPECT_EQ(2, GetMatchResultPlayers()->FindPlayerById(0)->GetCharacterType());
        CPetInfo pet;
        pet.m_type = 1;
        EXPECT_TRUE(GetCharacterViewSource()->AddPetPlayer(&pet, 100));
        EXPECT_TRUE(GetCharacterViewSource()->FindPlayerById(100)->IsPartner());
        GetCharacterViewSource()->RemovePlayer(100);
        // The pet with id 100 is gone again, which leaves only the local player.
        EXPECT_EQ(1, match.GetPlayerCount());
        g_clientContext.SetLoginOption(2);
        // Asserted before the first entry is read, as indexing an empty list would be undefined.
        // The login option is set beforehand because the file name depends on it.
        ASSERT_FALSE(match.GetHitFilesLoaded().empty());
        EXPECT_EQ("PlayerAHit_R.txt", match.GetHitFilesLoaded()[0]);
        g_clientContext.SetLoginOption(static_cast<unsigned>(loginOption));
    }
    // With the match destroyed, the accessors answer null or zero and do not keep its address.
    EXPECT_EQ(nullptr, Stage(1)->GetMatch());
    EXPECT_EQ(nullptr, GetCharacterViewSource()->GetLocalPlayer());
    EXPECT_EQ(0, GetMatchStatsSource()->GetPlayerCount());
    EXPECT_EQ(nullptr, GetMatchResultPlayers()->GetLocalPlayer());
}

// A character list from the server empties the live match's roster, and only while handed down.
TEST_F(ClientWiringTest, ACharacterListEmptiesTheLiveMatchsRoster)
{
    RecordingMatchEngine engine;
    TennisGameMgr match(&engine);
    // The same header as CharacterList writes, with a current id of 0 and a count of 0, so no
    // records follow.
    CSendPacket emptyList(kCharacterList);
    emptyList.AddInt(77);
    emptyList.AddInt(1500);
    emptyList.AddByte(0);
    emptyList.AddInt(0);
    emptyList.AddByte(0);
    emptyList.AddByte(0);
    ASSERT_NE(nullptr, match.CreatePlayer(0, 0, 0));
    ASSERT_NE(nullptr, match.CreatePlayer(3, 2, 0));
    Arrive(emptyList);
    EXPECT_EQ(0, match.GetPlayerCount());
    ASSERT_NE(nullptr, match.CreatePlayer(0, 0, 0));
    TakeBackStageManager();
    // Goes to the account directly and not through Arrive, so the surviving player proves that the
    // account has no match to empty, not that the packet was lost on its way.
    g_userInfo.HandlePacket(Received(emptyList).get());
    EXPECT_EQ(1, match.GetPlayerCount()) << "taken back, the account knows no match";
    HandDownStageManager(manager);
}

TEST_F(ClientWiringTest, TakenBackTheStageManagerAnswersItsStagesNoMatchUntilHandedDownAgain)
{
    RecordingMatchEngine engine;
    TennisGameMgr match(&engine);
    TakeBackStageManager();
    // The match object is still alive here; only the link to it is gone. Handing down again finds
    // the same object without a new one being made.
    EXPECT_EQ(nullptr, manager->GetMatch());
    EXPECT_EQ(nullptr, Stage(1)->GetMatch());
    HandDownStageManager(manager);
    EXPECT_EQ(&match, Stage(1)->GetMatch());
}

TEST_F(ClientWiringTest, TheContextAsksTheMatchSetupWhetherALocalMatchIsSingles)
{
    // Keeps the setup singleton's value for the length of the test, since m_singles is changed
    // several times below.
    ScopedValue<CMatchSetup> setup(*CMatchSetup::GetInstance());
    const int gameMode = g_clientContext.GetGameMode();
    // In mode 6 the context has no answer of its own about singles and takes it from the match
    // setup.
    g_clientContext.SetGameMode(6);
    CMatchSetup::GetInstance()->m_singles = 0;
    EXPECT_FALSE(g_clientContext.IsSinglesMatch());
    EXPECT_TRUE(g_clientContext.IsDoublesMatch());
    CMatchSetup::GetInstance()->m_singles = 1;
    EXPECT_TRUE(g_clientContext.IsSinglesMatch());
    EXPECT_FALSE(g_clientContext.IsDoublesMatch());
    TakeBackStageManager();
    // The setup now says doubles, yet the context must answer singles, which shows that it no
    // longer reads the setup.
    CMatchSetup::GetInstance()->m_singles = 0;
    EXPECT_TRUE(g_clientContext.IsSinglesMatch()) << "the stand-in answers the setup's start value";
    HandDownStageManager(manager);
    g_clientContext.SetGameMode(gameMode);
}

TEST_F(ClientWiringTest, TheMatchReadsTheClientsInputAndTheInputSourceNamedWhenHandedDown)
{
    {
        ScopedEnvironmentValue source("KORVEL_MATCH_INPUT", "auto");
        // Handed down while already handed down, which has to work. The guard then restores the
        // variable, so the "auto" checked afterwards can only be the value kept from this call.
        HandDownStageManager(manager);
    }
    EXPECT_STREQ("auto", GetMatchControls()->GetLocalInputSource()) << "read once, when handed down";
    EXPECT_EQ(GetClientInput(), GetMatchControls()->GetInput());
    TakeBackStageManager();
    EXPECT_STREQ("", GetMatchControls()->GetLocalInputSource());
    EXPECT_EQ(nullptr, GetMatchControls()->GetInput());
    POINT cursor = { 7, 7 };
    // The refused call must also leave the caller's point as it was, hence the check for 7.
    EXPECT_FALSE(GetMatchControls()->GetCursorInWindow(nullptr, &cursor));
    EXPECT_EQ(7, cursor.x);
    HandDownStageManager(manager);
    // Holds only where the variable is unset in the environment the tests run in, as the guard
    // puts back whatever it found.
    EXPECT_STREQ("", GetMatchControls()->GetLocalInputSource()) << "production sets none";
}

TEST_F(ClientWiringTest, TheMatchAsksTheMapManagerAboutTheCurrentMapAndTheMapsPlayItsEffects)
{
    // The map added below lives in a singleton, so it is cleared when the test leaves, even after
    // a failure.
    ScopedReset maps([] { MapMgr::GetInstance()->ResetForTests(); });
    EXPECT_FALSE(GetMatchMaps()->IsCurrentMapTown());
    MapMgr::GetInstance()->AddMap("Town", 2, 2, false);
    MapMgr::GetInstance()->ChangeMap(0);
    EXPECT_TRUE(GetMatchMaps()->IsCurrentMapTown());
    EXPECT_FALSE(GetMatchMaps()->IsInHouse());
    int tilesAcross = 0;
    int tilesDown = 0;
    EXPECT_TRUE(GetMatchMaps()->GetTileGridSize(&tilesAcross, &tilesDown));
    EXPECT_EQ(2, tilesAcross);
    EXPECT_EQ(2, tilesDown);
    float width = 0.0f;
    float depth = 0.0f;
    EXPECT_TRUE(GetMatchMaps()->GetWorldSize(&width, &depth));
    EXPECT_FLOAT_EQ(20.0f, width) << "two tiles of 10 units";
    // The depth is negative because the map extends towards negative z: two tiles down give 2 *
    // -10 = -20.
    EXPECT_FLOAT_EQ(-20.0f, depth);
    EXPECT_NE(nullptr, GetMapEffects()) << "the map objects play the match's effects";
    TakeBackStageManager();
    EXPECT_FALSE(GetMatchMaps()->IsCurrentMapTown()) << "the stand-in answers no map";
    EXPECT_FALSE(GetMatchMaps()->GetWorldSize(&width, &depth));
    // The width held 20 from the earlier call, so the failing call has to write zero and not leave
    // the old size in place.
    EXPECT_EQ(0.0f, width);
    EXPECT_EQ(nullptr, GetMapEffects());
    HandDownStageManager(manager);
}

TEST_F(ClientWiringTest, TheSingleModePopupsReadTheMapQuestManagerWhileItIsHandedDown)
{
    EXPECT_EQ(MapQuestMgr::GetInstance(), GetMapQuests());
    TakeBackStageManager();
    EXPECT_NE(MapQuestMgr::GetInstance(), GetMapQuests()) << "the stand-in knows no quest";
    // The accessor still returns an object after taking back, so popups can call it without a null
    // check and simply find no location.
    EXPECT_EQ(nullptr, GetMapQuests()->FindLocation(0));
    HandDownStageManager(manager);
    EXPECT_EQ(MapQuestMgr::GetInstance(), GetMapQuests());
}

TEST_F(ClientWiringTest, TakingBackLeavesEveryCallToItsStandIn)
{
    TakeBackStageManager();
    // None, not the Other that the login screen gives, tells a missing manager apart from a stage
    // without a kind.
    EXPECT_EQ(SceneKind::None, GetMatchStageHost()->GetCurrentScene());
    CSendPacket rooms(kRoomList);
    rooms.AddShort(0);
    Arrive(rooms);
    Arrive(InviteAnswer(L"Bob"));
    EXPECT_FALSE(Logged("stage1.OnPacket 5006"));
    EXPECT_STREQ(L"", CHouseVisit::GetInstance()->GetFriendName());
    EXPECT_EQ(SceneKind::None, GetStageHost()->GetCurrentScene());
    EXPECT_FALSE(GetMessageBoxHost()->IsMessageBoxOpen());
    NotifyStageManager(61, nullptr, 7);
    EXPECT_FALSE(Logged("stage1.OnNotify 61 7"));
    sessions.Main()->OnDisconnect();
    EXPECT_FALSE(manager->IsMessageBoxOpen());
    // Handed down again, as the next start-up would.
    HandDownStageManager(manager);
    // The same packet as before now reaches the stage, so its absence from the log earlier came
    // from the wiring and not from the packet.
    Arrive(rooms);
    EXPECT_TRUE(Logged("stage1.OnPacket 5006"));
}

// The quest map's local server answers the map mode's managers while start-up has them handed
// down: fishing answers reach the client fishing manager (a spawn makes its fish), tree answers
// the gatherer (an empty shake end is too short for it).
TEST(MiniGameWiring, TheLocalServersAnswersReachTheMapModesManagersOnlyWhileHandedDown)
{
    // Ties the receiver to a block, so it is taken back before the second round of answers and
    // also on an early exit.
    struct ScopedMiniGameWiring
    {
        ScopedMiniGameWiring() { HandDownMiniGameReceiver(); }
        ~ScopedMiniGameWiring() { TakeBackMiniGameReceiver(); }
    };
    ScopedReset fishing{ [] { ClientFishingMgr::GetInstance()->ResetForTests(); } };
    ClientFishingMgr::GetInstance()->Initialize(MapMgr::GetInstance());
    // The gatherer's complaint about the empty answer serves as proof that it received it; the
    // text must match the trace character for character.
    const char* const gathererRead = "OnShakeEnd() answer too short (0 bytes).\n";
    // Builds a spawn answer with the fish's id first. The remaining fields are zero but must be
    // there, so that the answer is long enough to be read.
    const auto spawn = [](int16_t id)
    {
        CSendPacket answer(kFishSpawn);
        answer.AddShort(id);
        for (int field = 0; field < 4; ++field)
            answer.AddInt(0);
        answer.AddShort(0);
        return answer;
    };
    CSendPacket shakeEnded(kTreeShakeEnded);
    {
        ScopedMiniGameWiring wiring;
        FakeServer::GetInstance()->SendFishingAnswer(spawn(2));
        FakeServer::GetInstance()->SendTreeAnswer(shakeEnded);
        EXPECT_STREQ(gathererRead, KepGetTraceMsgA());
    }
    FakeServer::GetInstance()->SendFishingAnswer(spawn(3));
    // Replaces the last trace message. Without it the gatherer's text from the first round would
    // still be there, and the next check would fail even though nothing was delivered.
    KepTraceA("taken back\n");
    FakeServer::GetInstance()->SendTreeAnswer(shakeEnded);
    EXPECT_STRNE(gathererRead, KepGetTraceMsgA());
    // Fish 2 was spawned while the receiver was handed down and stays active afterwards; fish 3
    // was sent after it was taken back and must never appear.
    EXPECT_TRUE(ClientFishingMgr::GetInstance()->GetFish(2)->IsActive());
    EXPECT_FALSE(ClientFishingMgr::GetInstance()->GetFish(3)->IsActive());
}

}
