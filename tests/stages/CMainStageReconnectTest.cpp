/*
 * Leaves the main menu through the exit popup while a scripted server on the same machine answers
 * the relogin, then checks the stage and the login state. SetUp points the server list at the
 * script's port and gives the session an identity to log in with again. LeaveThroughTheExitMenu
 * queues the answer before it presses the button; result 0 leads to stage 2, and -1 leaves the
 * menu at stage 3.
 */
#include "client/net/GameProtocol.h"
#include "tests/stages/MainMenuFixture.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/handdown/MessageBoxRecorder.h"
#include "tests/support/net/GameNetHarness.h"
#include "tests/support/net/ScriptedServer.h"

#include <cwchar>

namespace
{

// The exit menu's way back to the character selection over the real main session: the login
// server is played by a script that answers the relogin.
class MainMenuReconnectTest : public MainMenuFixture
{
protected:
    void SetUp() override
    {
        MainMenuFixture::SetUp();
        // Listening comes first, because the port written into the server entry below is the one
        // the script listens on.
        ASSERT_TRUE(server.Listen());
        CServerEntry entry = {};
        std::wcscpy(entry.m_host, L"127.0.0.1");
        entry.m_port = server.GetPort();
        sessions.Settings().hasServerList = true;
        sessions.Settings().servers = { entry };
        ASSERT_TRUE(GetGameNet()->Initialize(CClientNet::kModeBoth, true));
        ASSERT_TRUE(GetGameNet()->BuildServerList());
        CGameNet::SetLoginIdentity(L"player", "{12345678-9ABC-DEF0-0102-030405060708}");
    }

    static CSendPacket ReloginReply(int16_t result)
    {
        CSendPacket reply(GameProtocol::kReloginReply);
        // A refusal carries the result alone; the GUID and the eight bytes follow only a 0.
        reply.AddShort(result);
        if (result != 0)
            return reply;
        // The first three GUID fields are little-endian: 78 56 34 12 reads as 12345678, so these
        // bytes spell the identity set in SetUp.
        const uint8_t guid[16] = { 0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 1, 2, 3, 4, 5, 6, 7, 8 };
        const uint8_t value[8] = { 9, 9, 9, 9, 8, 8, 8, 8 };
        reply.AddData(guid, 16);
        reply.AddData(value, 8);
        return reply;
    }

    // The stage after the exit menu's first button, with the relogin answered by result.
    int LeaveThroughTheExitMenu(int16_t result)
    {
        manager->ChangeStage(3);
        server.SendKeyPlain();
        server.AwaitCommand(GameProtocol::kRelogin);
        server.Send({ ScriptedServer::Packet(ReloginReply(result)) });
        Menu()->OnCommand(CMainStageBase::IdExit);
        EXPECT_TRUE(Menu()->GetExitPopup().IsOpen());
        Menu()->GetExitPopup().OnCommand(0);
        // Plain expectations, since googletest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(server.WaitIdle());
        EXPECT_EQ(1, server.GetAcceptCount());
        return manager->GetCurrentIndex();
    }

    // Declared first because the members below take its address or a reference to it; members are
    // built in this order and destroyed in reverse.
    ManualClock clock;
    ScopedClock scoped{ &clock };
    MessageBoxRecorder boxes;
    GameNetHarness sessions{ clock };
    ScriptedServer server;
};

TEST_F(MainMenuReconnectTest, ExitMenuReturnsToTheCharacterSelectionWhenTheReloginSucceeds)
{
    EXPECT_EQ(2, LeaveThroughTheExitMenu(0));
    EXPECT_TRUE(GetGameNet()->IsLoggedIn());
}

TEST_F(MainMenuReconnectTest, ExitMenuStaysOnTheMainMenuWhenTheReloginIsRefused)
{
    EXPECT_EQ(3, LeaveThroughTheExitMenu(-1));
    EXPECT_FALSE(GetGameNet()->IsLoggedIn());
}

}
