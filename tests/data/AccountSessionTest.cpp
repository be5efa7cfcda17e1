/*
 * Runs the account behind a real main session instead of a recorded one. One test sends a
 * character list from a scripted server over a loopback connection; the other hands hello packets
 * straight to the session's system packet handler. The fixture builds pools, game nets, main
 * session and command table in that order, and takes them down in reverse.
 */
#include "client/net/NetworkPools.h"
#include "client/net/packets/PacketCodecTables.h"
#include "client/net/sessions/CGameNet.h"
#include "tests/data/AccountFixture.h"
#include "tests/support/handdown/ScopedCommandTable.h"
#include "tests/support/net/ScriptedServer.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>

namespace
{

// The account behind the real main session: the client's command table hands it its commands.
class AccountSession : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        CreateNetworkPools();
        CreateGameNets();
        UseRealMainSession();
        commandTable.reset(new ScopedCommandTable(GetGameNet()));
    }

    void TearDown() override
    {
        // The table was built on the main game net, so it has to go before the nets are deleted.
        commandTable.reset();
        UseRecordedMainSession();
        DeleteGameNets();
        DestroyNetworkPools();
        AccountTest::TearDown();
    }

    std::unique_ptr<ScopedCommandTable> commandTable;
};

TEST_F(AccountSession, CharacterListFromTheServerReachesTheAccount)
{
    ScriptedServer server;
    CGameNet* main = GetGameNet();
    ASSERT_TRUE(main->Initialize(CClientNet::kModeBoth, true));
    ASSERT_TRUE(server.Listen());
    server.SendKeyPlain();
    ASSERT_TRUE(main->ConnectServer(L"127.0.0.1", server.GetPort(), 15000, false));
    server.Send({ ScriptedServer::Packet(CharacterList({ { 5, L"Ann" }, { 8, L"Bob" } }, 8)) });
    // The list gets through only while the connectors are pumped. 500 passes of 10 ms bound the
    // wait to about five seconds.
    for (int pass = 0; pass < 500 && !g_userInfo.IsListReceived(); ++pass)
    {
        main->PumpConnectors();
        Sleep(10);
    }
    ASSERT_TRUE(g_userInfo.IsListReceived());
    EXPECT_EQ(8, g_userInfo.GetCurrentCharId());
    CPlayerDataLinks playerData;
    EXPECT_EQ(8, playerData.GetCurrentCharId());
    EXPECT_TRUE(playerData.IsCurrentCharCreated());
    EXPECT_EQ(12, playerData.GetCurrentCharLevel());
    server.CloseClient();
}

TEST_F(AccountSession, OnlyOtherUsersOfTheRoomMayGreetTheMatchPort)
{
    CGameNet* main = GetGameNet();
    ASSERT_TRUE(main->Initialize(CClientNet::kModeBoth, true));
    Deliver(CharacterList({ { 5, L"Me" } }, 5));
    CRoomUserList* room = g_clientContext.GetRoomUserList();
    ASSERT_NE(nullptr, room);
    for (int16_t id : { 1, 2, 6 })
    {
        CCharInfo user;
        user.m_roomId = id;
        wcscpy(user.m_name, id == 1 ? L"Me" : L"Other");
        room->Add(user);
    }
    sockaddr_in source = {};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    source.sin_port = htons(9);
    struct Case
    {
        int32_t peerId;
        bool admitted;
    };
    // Users 2 and 6 are in the room under another name. User 3 is not in the room, and user 1
    // bears the current character's own name, so neither becomes a peer.
    const Case cases[] = { { 2, true }, { 6, true }, { 3, false }, { 1, false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.peerId);
        CSendPacket hello(PacketCodecTables::kSysHello);
        hello.AddInt(c.peerId);
        main->ProcessSystemPacket(Received(hello).get(), &source);
        EXPECT_EQ(c.admitted, main->GetUDPConnector()->FindPeer(c.peerId) != nullptr);
    }
    room->RemoveAll();
}

}
