/*
 * Runs the messenger over a real connection to a scripted local server and checks which page
 * requests it sends and how it stores the answers. A test writes the server's script first, as a
 * sequence of awaited commands and replies, and then makes the client calls that set it off.
 * Afterwards it waits for the server to go idle and inspects the requests received. The fixture
 * swaps the recorded main session for the real one and back again.
 */
#include "client/net/NetworkPools.h"
#include "client/net/sessions/CGameNet.h"
#include "tests/data/MessengerFixture.h"
#include "tests/support/handdown/ScopedCommandTable.h"
#include "tests/support/net/ScriptedServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{

// The messenger behind the real main session: page requests go out on its connection and their
// answers come back through the client's command table while WaitForPacket pumps.
class MessengerSession : public MessengerTest
{
protected:
    void SetUp() override
    {
        MessengerTest::SetUp();
        CreateNetworkPools();
        CreateGameNets();
        UseRealMainSession();
        // The command table is built on the game net, so it comes after CreateGameNets and is
        // released first in TearDown, before the nets are deleted.
        commandTable.reset(new ScopedCommandTable(GetGameNet()));
        ASSERT_TRUE(GetGameNet()->Initialize(CClientNet::kModeBoth, true));
    }

    void TearDown() override
    {
        commandTable.reset();
        UseRecordedMainSession();
        DeleteGameNets();
        DestroyNetworkPools();
        MessengerTest::TearDown();
    }

    static std::vector<ScriptedServer::Received> Commands(ScriptedServer& server, int16_t command)
    {
        std::vector<ScriptedServer::Received> matching;
        for (const ScriptedServer::Received& received : server.GetReceived())
        {
            if (received.command == command)
                matching.push_back(received);
        }
        return matching;
    }

    // Reads the memo key from a page request, whose body is one box byte followed by a 4-byte key.
    // A body of another size gives -1, which matches none of the expected keys.
    static int32_t KeyOf(const ScriptedServer::Received& request)
    {
        int32_t key = -1;
        if (request.body.size() == 5)
            std::memcpy(&key, request.body.data() + 1, 4);
        return key;
    }

    std::unique_ptr<ScopedCommandTable> commandTable;
};

TEST_F(MessengerSession, PagesAreAskedForOnceAndByTheOldestMemo)
{
    ScriptedServer server;
    ASSERT_TRUE(server.Listen());
    server.SendKeyPlain();
    ASSERT_TRUE(GetGameNet()->ConnectServer(L"127.0.0.1", server.GetPort(), 15000, false));
    // Scripted before the client asks: the reply has to be ready when SetMemoPage sends its
    // request and waits for the answer.
    server.AwaitCommand(8035);
    server.Send({ ScriptedServer::Packet(
        MemoPage(0, { { 11, 50, 0 }, { 12, 40, 1 }, { 13, 30, 1 }, { 14, 20, 1 }, { 15, 10, 1 } })) });

    Messenger()->SetMemoPage(0, 0);
    // Asking for a page that is already loaded must send nothing; the total of two requests at the
    // end proves it.
    Messenger()->SetMemoPage(0, 0);
    ASSERT_EQ(5, Messenger()->GetMemoCount(0));
    // Memo 11 is the one unread memo of the page, and it is enough to raise the flag.
    EXPECT_TRUE(Messenger()->HasNewMemo());

    server.AwaitCommand(8035, ScriptedServer::kDefaultWait, 2);
    server.Send({ ScriptedServer::Packet(MemoPage(0, {})) });
    // The request for page 1 carries key 15, the id of the oldest memo held (time 10). The answer
    // is empty, so page 2 on the next line is not asked for at all.
    Messenger()->SetMemoPage(0, 1);
    Messenger()->SetMemoPage(0, 2);
    ASSERT_TRUE(server.WaitIdle());

    const std::vector<ScriptedServer::Received> requests = Commands(server, 8035);
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(0, KeyOf(requests[0]));
    EXPECT_EQ(15, KeyOf(requests[1]));
    EXPECT_EQ(5, Messenger()->GetMemoCount(0));
    server.CloseClient();
}

TEST_F(MessengerSession, EnteringTheGameServerLoadsFriendsAndTheFirstPages)
{
    Deliver(CharacterList({ { 5, L"Ann" } }, 5));
    ScriptedServer server;
    ASSERT_TRUE(server.Listen());
    server.SendKeyPlain();
    CSendPacket login(4202);
    login.AddShort(0);
    login.AddByte(0);
    server.AwaitCommand(4201);
    server.Send({ ScriptedServer::Packet(login) });
    CSendPacket friends(8010);
    friends.AddByte(2);
    AddFriend(&friends, 31, L"Cara", 2);
    AddFriend(&friends, 32, L"Dee", -1);
    server.AwaitCommand(8009);
    server.Send({ ScriptedServer::Packet(friends) });
    server.AwaitCommand(8035);
    server.Send({ ScriptedServer::Packet(MemoPage(0, { { 21, 7, 0 }, { 22, 8, 1 } })) });
    // Waits for the second 8035, which asks for the first page of box 2; the one before it was for
    // box 0.
    server.AwaitCommand(8035, ScriptedServer::kDefaultWait, 2);
    server.Send({ ScriptedServer::Packet(MemoPage(2, { { 23, 9, 0 } })) });

    ASSERT_TRUE(GetGameNet()->ConnectGameServer(L"127.0.0.1", server.GetPort(), true));
    ASSERT_TRUE(server.WaitIdle());

    ASSERT_EQ(2, Messenger()->GetFriendCount());
    EXPECT_EQ(2, Messenger()->GetFriend(0)->m_channel);
    EXPECT_EQ(-1, Messenger()->GetFriend(1)->m_channel);
    // The page arrived with time 7 before time 8, yet 22 comes first: memos are kept newest first.
    EXPECT_EQ((std::vector<int32_t>{ 22, 21 }), MemoIds(0));
    EXPECT_EQ((std::vector<int32_t>{ 23 }), MemoIds(2));
    EXPECT_TRUE(CPlayerDataLinks().HasPendingMessengerRequest());
    const std::vector<ScriptedServer::Received> requests = Commands(server, 8035);
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(2, requests[1].body[0]);
    server.CloseClient();
}

}
