#include "client/app/ClientLinksWiring.h"

#include "client/app/CClientApp.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/ErrorMessage.h"
#include "client/config/ICursorClip.h"
#include "client/config/IMainSession.h"
#include "client/data/CRoomUserList.h"
#include "client/data/UserInfo.h"
#include "client/gui/windows/IGuiSystem.h"
#include "client/net/NetworkPools.h"
#include "client/net/sessions/CGameNet.h"
#include "client/net/sessions/ISessionSettings.h"
#include "tests/support/engine/MockKepEngine.h"
#include "tests/support/handdown/MessageBoxRecorder.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/EffectSoundLog.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <cwchar>

namespace
{

// The sessions made as start-up makes them, with a current character of level 12 in room
// place 1; everything handed down is taken back, the cursor released and the account and the
// context emptied when it goes.
class StartUpLinks
{
public:
    // The pools are made before the sessions and the destructor goes the other way round. The
    // character has to be added and selected before GetCurrentChar() can give the one whose fields
    // are filled in here.
    StartUpLinks()
    {
        CreateNetworkPools();
        CreateGameNets();
        g_userInfo.ResetForTests();
        g_userInfo.AddChar(0, 7, true);
        g_userInfo.SelectChar(0);
        CCharInfo* current = g_userInfo.GetCurrentChar();
        current->m_level = 12;
        current->m_created = 1;
        current->m_roomId = 1;
        std::wcscpy(current->m_name, L"Me");
    }
    ~StartUpLinks()
    {
        // The links go first, so that no slot still leads to a session while the sessions are
        // deleted. A test that has already taken them back makes this a second call, which must do
        // no harm; after a failed assertion it is the only one.
        TakeBackClientLinks();
        ClipCursorToWindow(nullptr);
        g_clientContext.Reset();
        g_userInfo.ResetForTests();
        DeleteGameNets();
        DestroyNetworkPools();
    }
};

// Asks the session whether a peer may join under this room place. The address is the same each
// time, so a different answer can only come from the place or from what was handed down.
bool Admits(int32_t peerId)
{
    sockaddr_in source = {};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    source.sin_port = htons(9);
    return GetGameNet()->AdmitPeer(peerId, source);
}

}

TEST(ClientLinksWiring, StartUpHandsTheMainSessionAndThePlayerDataToTheContextAndTheSessions)
{
    StartUpLinks links;
    // The session is started before the hand-down, so the -1 below comes from the empty slot and
    // not from a session that has no mode yet.
    ASSERT_TRUE(GetGameNet()->Initialize(CClientNet::kModeBoth, true));
    // Before the hand-down: no session, no character, every peer admitted.
    EXPECT_EQ(-1, GetMainSession()->GetSessionMode());
    EXPECT_FALSE(g_clientContext.CanUseFeature(0));
    EXPECT_EQ(nullptr, g_clientContext.GetRoomUserList());
    EXPECT_TRUE(Admits(1));

    HandDownSessionLinks();
    // Both sides are compared as IMainSession pointers, since a base class pointer may differ in
    // value from the pointer to the whole object.
    EXPECT_EQ(static_cast<IMainSession*>(GetGameNet()), GetMainSession());
    EXPECT_EQ(CClientNet::kModeBoth, GetMainSession()->GetSessionMode());
    EXPECT_TRUE(g_clientContext.CanUseFeature(3)) << "level 12 reaches the context";
    // Feature 2 stays closed at the same level 12, so the answer depends on the feature asked for
    // and not merely on having a character.
    EXPECT_FALSE(g_clientContext.CanUseFeature(2));
    CRoomUserList* room = g_clientContext.GetRoomUserList();
    ASSERT_NE(nullptr, room) << "the account makes the context's room user list";
    CCharInfo other;
    // With the player in place 1 and this one in place 2, the session must refuse 1 as the
    // player's own, admit 2, and refuse 3, where nobody is.
    other.m_roomId = 2;
    std::wcscpy(other.m_name, L"Other");
    room->Add(other);
    EXPECT_FALSE(Admits(1)) << "the session asks the account: place 1 is the player's own";
    EXPECT_TRUE(Admits(2));
    EXPECT_FALSE(Admits(3));

    TakeBackClientLinks();
    EXPECT_EQ(-1, GetMainSession()->GetSessionMode());
    EXPECT_FALSE(g_clientContext.CanUseFeature(0));
    EXPECT_EQ(nullptr, g_clientContext.GetRoomUserList()) << "the room user list went with the player data";
    // Place 3 was refused a moment ago; without the account to ask, the session admits everyone
    // again.
    EXPECT_TRUE(Admits(3));
}

TEST(ClientLinksWiring, StartUpHandsTheEngineAndTheCursorClipToTheContext)
{
    StartUpLinks links;
    // A nice mock stays quiet about calls the test does not expect, so only the ones named below
    // matter.
    testing::NiceMock<MockKepEngine> engine;
    const HWND window = GetDesktopWindow();
    ON_CALL(engine, GetWindowHandle()).WillByDefault(testing::Return(window));
    HandDownDisplayLinks(&engine);
    EXPECT_EQ(&engine, GetDisplayEngine());
    // Showing an error must ask the engine exactly once to leave full screen. This is set after
    // the hand-down and before the message, the call that has to meet it.
    EXPECT_CALL(engine, SetFullScreen(false)).WillOnce(testing::Return(0));
    MessageBoxRecorder boxes;
    ShowErrorMessage("over the engine");
    EXPECT_EQ(1u, boxes.Boxes().size());

    // Start-up's own clip: it confines the cursor only while the ClipCursor option is on.
    g_clientContext.GetOptions().m_clipCursor = 0;
    // The option is changed after the hand-down and the answer follows it, so the clip reads it at
    // each call and keeps no copy.
    EXPECT_FALSE(GetCursorClip()->ClipCursorToWindow(window));
    g_clientContext.GetOptions().m_clipCursor = 1;
    EXPECT_TRUE(GetCursorClip()->ClipCursorToWindow(window));
    EXPECT_TRUE(GetCursorClip()->ClipCursorToWindow(nullptr));

    TakeBackClientLinks();
    EXPECT_EQ(nullptr, GetDisplayEngine());
}

TEST(ClientLinksWiring, StartUpHandsTheWindowTreeTheSystemsCursorTickAndSoundManager)
{
    StartUpLinks links;
    testing::NiceMock<MockKepEngine> engine;
    const HWND desktop = GetDesktopWindow();
    // Kept so that the end of the test can show that the very same object is back in the slot.
    IGuiSystem* standIn = GetGuiSystem();
    EXPECT_EQ(-1, standIn->CursorInClient(desktop).x) << "before the hand-down: no cursor";

    HandDownDisplayLinks(&engine);
    IGuiSystem* system = GetGuiSystem();
    ASSERT_NE(standIn, system);
    // The desktop window's client area begins at the screen's origin, so screen and client
    // coordinates are the same numbers here.
    system->SetCursorPosition(52, 61);
    const CGuiPoint cursor = system->CursorInClient(desktop);
    EXPECT_EQ(52, cursor.x);
    EXPECT_EQ(61, cursor.y);
    const DWORD before = GetTickCount();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32. A tick earlier than the first reading would give a huge number and fail.
    EXPECT_LE(system->TickCount() - before, 1000u);
    EXPECT_EQ(nullptr, system->DrawEngine()) << "the GUI root's engine draws";
    // The log has to be in place before the sound is played, as it can only list what is played
    // while it exists.
    EffectSoundLog played;
    ASSERT_TRUE(played.IsLoaded());
    system->PlayEffectSound(15);
    EXPECT_EQ(std::vector<int>{ 15 }, played.Played());

    TakeBackClientLinks();
    EXPECT_EQ(standIn, GetGuiSystem());
}

TEST(ClientLinksWiring, StartUpHandsTheSessionsTheConfigurationsServersAndTheContextsRoom)
{
    StartUpLinks links;
    // The test overwrites the global configuration, which StartUpLinks does not reset, so it is
    // guarded separately.
    ScopedValue<CClientConfig> config(g_clientConfig);
    CServerEntry entry = {};
    std::wcscpy(entry.m_host, L"10.0.0.7");
    entry.m_port = 9100;
    g_clientConfig.m_serversPresent = 1;
    g_clientConfig.m_servers = { entry };
    g_clientConfig.m_loginScreen = 0;
    ISessionSettings* standIn = GetSessionSettings();
    EXPECT_FALSE(standIn->HasServerList()) << "before the hand-down: the defaults";
    EXPECT_TRUE(standIn->ShowsLoginScreen());

    HandDownSessionSettings();
    ISessionSettings* settings = GetSessionSettings();
    ASSERT_NE(standIn, settings);
    EXPECT_TRUE(settings->HasServerList());
    ASSERT_EQ(1u, settings->GetServerList().size());
    EXPECT_STREQ(L"10.0.0.7", settings->GetServerList()[0].m_host);
    EXPECT_EQ(9100, settings->GetServerList()[0].m_port);
    EXPECT_FALSE(settings->ShowsLoginScreen());
    // The list is built only now, because the session takes its servers from whatever settings are
    // in the slot at the time.
    ASSERT_TRUE(GetGameNet()->BuildServerList());
    ASSERT_EQ(1u, GetGameNet()->GetServerList().size());
    EXPECT_EQ(9100, GetGameNet()->GetServerList()[0].m_port) << "the session builds its list from them";
    // The settings work in both directions: the login option is written through to the context,
    // and the game type is read from it.
    settings->SetLoginOption(4);
    EXPECT_EQ(4, g_clientContext.GetLoginOption());
    g_clientContext.SetGameMode(0);
    EXPECT_EQ(g_clientContext.GetGameMode(), settings->GetGameType());

    TakeBackClientLinks();
    EXPECT_EQ(standIn, GetSessionSettings());
}
