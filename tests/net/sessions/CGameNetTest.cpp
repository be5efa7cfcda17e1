/*
 * Runs the game's network session against scripted servers on the local machine and checks what it
 * sends, what it keeps and what it shows the player. The fixture gives a test a main and a relay
 * session, a manual clock and a recorder of message boxes. Calls that wait for an answer run on
 * the test's own thread, so the server's side is scripted before the call and the commands it
 * received are checked after it. Packets can also be handed straight to a session's handler
 * without a socket. The relay tests connect both sessions and let them share one virtual server,
 * and the host tests put a scripted port under the UDP connector to catch datagrams.
 */
#include "client/net/sessions/CGameNet.h"
#include "client/config/ClientLinks.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameVirtualServer.h"
#include "client/net/sessions/ISessionPlayerData.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/handdown/MessageBoxRecorder.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/net/GameNetHarness.h"
#include "tests/support/net/ScriptedDatagramPort.h"
#include "tests/support/net/ScriptedServer.h"
#include "tests/support/net/SessionHandDown.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace GameProtocol;

namespace
{
// Turns a packet built for sending into one that looks received, by copying its raw bytes. The
// packet length counts the header too, so command and body both arrive.
CReceivePacket MakeReceived(const CSendPacket& sent)
{
    CReceivePacket packet;
    memcpy(packet.GetBuffer(), sent.GetBuffer(), size_t(sent.GetPacketLength()));
    return packet;
}

// Gives an empty string when no box was shown, so that a comparison fails with a message instead
// of calling back() on an empty vector.
std::wstring LastBox(const MessageBoxRecorder& boxes)
{
    return boxes.Boxes().empty() ? std::wstring() : boxes.Boxes().back().text;
}

// The sequence behind a seed differs between C libraries, so a fitting seed is searched for rather
// than written down. SeedForStart(2, 3) gives the first seed whose first rand() leaves 2 when
// divided by 3. The search uses up that first value, so the caller has to call srand again with
// the result. 0 means that no seed below 1000 fits.
int SeedForStart(int start, int count)
{
    for (int seed = 1; seed < 1000; ++seed)
    {
        std::srand(unsigned(seed));
        if (std::rand() % count == start)
            return seed;
    }
    return 0;
}

CServerEntry Entry(uint16_t port)
{
    CServerEntry entry = {};
    wcscpy(entry.m_host, L"127.0.0.1");
    entry.m_port = port;
    return entry;
}

// Only result 0 is followed by the 16 GUID bytes and the 8 bytes of the login value; a refusal
// consists of the result alone.
CSendPacket LoginReply(int16_t result)
{
    CSendPacket reply(kLoginReply);
    reply.AddShort(result);
    if (result == 0)
    {
        // The first three GUID fields are little-endian: 78 56 34 12 reads as 12345678, BC 9A as
        // 9ABC and F0 DE as DEF0. The last eight bytes keep their order, which gives the text the
        // server list test expects.
        const uint8_t guid[16] = { 0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 1, 2, 3, 4, 5, 6, 7, 8 };
        const uint8_t value[8] = { 9, 9, 9, 9, 8, 8, 8, 8 };
        reply.AddData(guid, 16);
        reply.AddData(value, 8);
    }
    return reply;
}

// The current character as the player data would answer it; no room, no messenger.
class CurrentCharacter : public ISessionPlayerData
{
public:
    int GetCurrentCharId() const override { return id; }
    bool IsCurrentCharCreated() const override { return created; }
    bool IsCurrentCharObserver() const override { return false; }
    bool IsOtherRoomUser(int) const override { return true; }
    void ResetMessenger() override {}
    void SetMessengerMemoPage(int, int) override {}

    // The defaults describe a player without a character, so a test has to set both fields before
    // a game server can be entered.
    int id = -1;
    bool created = false;
};

class GameNetTest : public testing::Test
{
protected:
    CGameNet* main() { return sessions.Main(); }
    CGameNet* relay() { return sessions.Relay(); }

    // The main session connected to a server that has sent its key.
    void Connect(CGameNet* net, ScriptedServer& server)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test runs
        // on with an unconnected session.
        ASSERT_TRUE(net->Initialize(CClientNet::kModeBoth, true));
        ASSERT_TRUE(server.Listen());
        // The key is scripted before the client connects, because ConnectServer holds this thread
        // and nothing could be scripted in the meantime.
        server.SendKeyPlain();
        ASSERT_TRUE(net->ConnectServer(L"127.0.0.1", server.GetPort(), 15000, false));
    }

    // Goes past the socket and straight into the session's handler, so it also works on a session
    // that is not connected.
    void Receive(CGameNet* net, const CSendPacket& sent)
    {
        CReceivePacket packet = MakeReceived(sent);
        net->OnReceivePacket(&packet);
    }

    // The clock has to stay the first member: the scoped clock and the harness below refer to it,
    // and members are destroyed in reverse order.
    ManualClock clock;
    ScopedClock scoped{ &clock };
    MessageBoxRecorder boxes;
    GameNetHarness sessions{ clock };
};

// Start index 2 in a list of three gives the order 2, 0, 1: third, first, second. The wrap past
// the end of the list and the move on from a server that stays silent are thus both covered.
TEST_F(GameNetTest, TriesTheServersFromTheRandomStartAroundTheList)
{
    ScriptedServer first, second, third;
    for (ScriptedServer* server : { &first, &second, &third })
        ASSERT_TRUE(server->Listen());
    // Only the second server gets a script; the other two accept the connection and then say
    // nothing.
    second.SendKeyPlain();
    second.AwaitCommand(kLogin);
    second.Send({ ScriptedServer::Packet(LoginReply(0)) });
    sessions.Settings().hasServerList = true;
    sessions.Settings().servers = { Entry(first.GetPort()), Entry(second.GetPort()), Entry(third.GetPort()) };
    ASSERT_TRUE(main()->Initialize(CClientNet::kModeBoth, true));
    ASSERT_TRUE(main()->BuildServerList());
    CGameNet::SetLoginIdentity(L"player", "secret");

    // Seeded directly before the call, because another rand() in between would change the start
    // index.
    std::srand(unsigned(SeedForStart(2, 3)));
    ASSERT_TRUE(main()->ConnectLoginServer());

    // 3 and 1 never send their key; 2 logs in.
    EXPECT_EQ(1, third.GetAcceptCount());
    EXPECT_EQ(1, first.GetAcceptCount());
    EXPECT_EQ(1, second.GetAcceptCount());
    EXPECT_TRUE(main()->IsLoginServer());
    EXPECT_STREQ("{12345678-9ABC-DEF0-0102-030405060708}", CGameNet::GetSessionText());
    const std::vector<ScriptedServer::Received> received = second.GetReceived();
    ASSERT_EQ(1u, received.size());
    // The build number closes the login record.
    int32_t build = 0;
    // Copied with memcpy, since the last four bytes of the body need not be aligned for an
    // int32_t.
    memcpy(&build, received[0].body.data() + received[0].body.size() - 4, 4);
    EXPECT_EQ(kClientBuildNumber, build);
}

// Without a configured list the session still ends up with one entry, whose port is the built-in
// login port.
TEST_F(GameNetTest, BuildsTheBuiltInEntryWithoutAConfiguredList)
{
    sessions.Settings().hasServerList = false;
    sessions.Settings().servers.clear();
    ASSERT_TRUE(main()->BuildServerList());
    ASSERT_EQ(1u, main()->GetServerList().size());
    EXPECT_EQ(kLoginPort, main()->GetServerList()[0].m_port);
}

TEST_F(GameNetTest, ShowsTheReasonOfEachLoginReplyAndWipesTheTypedPassword)
{
    struct Case
    {
        int16_t result;
        bool loginScreen;
        const wchar_t* text;
    };
    // The scripted settings give the message key back as its text, so the boxes show keys. Result
    // -1 is the one tried both on and off the login screen, and its text differs between them. The
    // unlisted result 7 gets the same text as -5, but keeps its own number in the code line.
    const Case cases[] = {
        { -1, true, L"MSG_INVAILD_PASSWORD\n\n( code = 4002, -1 )" },
        { -1, false, L"NETERR_LOGIN\n\n( code = 4002, -1 )" },
        { -2, true, L"NETERR_ALREADY_LOGINED\n\n( code = 4002, -2 )" },
        { -3, true, L"NETERR_EXPIRED_USER_ID\n\n( code = 4002, -3 )" },
        { -4, true, L"NETERR_INVAILD_USER_ID\n\n( code = 4002, -4 )" },
        { -5, true, L"NETERR_CONNECT_FAILED\n\n( code = 4002, -5 )" },
        { -6, true, L"NETERR_BLOCKED_USER_ID\n\n( code = 4002, -6 )" },
        { 7, true, L"NETERR_CONNECT_FAILED\n\n( code = 4002, 7 )" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        sessions.Settings().loginScreen = c.loginScreen;
        ScriptedServer server;
        // The one main session is initialised and connected again for every case, each time to a
        // new server.
        Connect(main(), server);
        server.AwaitCommand(kLogin);
        server.Send({ ScriptedServer::Packet(LoginReply(c.result)) });
        // Has to be set anew for every case, because the failed login before it has emptied the
        // text.
        CGameNet::SetLoginIdentity(L"player", "secret");
        EXPECT_FALSE(main()->SendLogin(L"127.0.0.1", server.GetPort()));
        EXPECT_EQ(c.text, LastBox(boxes));
        EXPECT_EQ(L"Error", boxes.Boxes().back().caption);
        // The second string of the login identity is gone after the refusal, so it does not stay
        // behind as the session text.
        EXPECT_STREQ("", CGameNet::GetSessionText());
        EXPECT_FALSE(main()->IsLoggedIn());
    }
}

TEST_F(GameNetTest, ShowsErrorsInTheStageBoxWhileAStageIsCurrent)
{
    RecordingSessionEvents screens;
    // Declared after the recorder, so that the hand-down ends before the recorder it points to is
    // destroyed.
    ScopedSessionEvents handed(main(), &screens);
    // With no text to be found for the key, the fixed English sentence takes its place.
    sessions.Settings().texts = ScriptedSessionSettings::NoTexts;
    // Two zero codes leave out the code line; 1002 and -1 in the next call bring it in. The second
    // argument comes out as the quit flag of the stage box.
    main()->ShowNetworkError("NETERR_LOGIN", true, 0, 0);
    main()->ShowNetworkError("NETERR_LOGIN", false, 1002, -1);
    ASSERT_EQ(2u, screens.errors.size());
    EXPECT_EQ(L"Unknown Network Error", screens.errors[0].text);
    EXPECT_TRUE(screens.errors[0].quit);
    EXPECT_EQ(L"Unknown Network Error\n\n( code = 1002, -1 )", screens.errors[1].text);
    EXPECT_FALSE(screens.errors[1].quit);
    EXPECT_TRUE(boxes.Boxes().empty());

    // With no screen up the error falls back to the ordinary message box, and the stage recorder
    // stays at two entries.
    screens.screenUp = false;
    main()->ShowNetworkError("NETERR_LOGIN", false, 0, 0);
    EXPECT_EQ(2u, screens.errors.size());
    EXPECT_EQ(L"Unknown Network Error", LastBox(boxes));
}

TEST_F(GameNetTest, TellsTheScreensOfTheMainSessionsDisconnectWithTheServersReason)
{
    RecordingSessionEvents screens;
    ScopedSessionEvents mainHanded(main(), &screens);
    ScopedSessionEvents relayHanded(relay(), &screens);
    // No reason has arrived yet, so the screens are told {false, 0}.
    main()->OnDisconnect();
    // The reason is a signed byte: the server's database failure, -10, arrives as 0xF6.
    for (uint8_t byte : { 1, 0xF6 })
    {
        CSendPacket reason(kDisconnectReason);
        reason.AddByte(byte);
        Receive(main(), reason);
        main()->OnDisconnect();
    }
    // The relay session's end only sends match traffic back to UDP.
    relay()->SetRelaySession(true);
    relay()->OnDisconnect();
    // Four disconnects give three entries, because the relay session's adds none although the same
    // recorder is handed to it. Read as a signed byte, 0xF6 is 246 - 256 = -10.
    EXPECT_EQ((std::vector<std::pair<bool, int>>{ { false, 0 }, { true, 1 }, { true, -10 } }), screens.disconnects);
}

TEST_F(GameNetTest, RelogsInWithTheGuidOfTheLoginReply)
{
    ScriptedServer server;
    Connect(main(), server);
    // The login reply is handed in directly; the session keeps its GUID and login value for the
    // relogin below.
    Receive(main(), LoginReply(0));
    ASSERT_TRUE(main()->IsLoggedIn());
    CSendPacket answer(kReloginReply);
    answer.AddShort(0);
    server.AwaitCommand(kRelogin);
    server.Send({ ScriptedServer::Packet(answer) });

    // The GUID goes in as the text the session made of it, in the place where a first login has
    // the password.
    CGameNet::SetLoginIdentity(L"ab", CGameNet::GetSessionText());
    EXPECT_TRUE(main()->SendRelogin());

    const std::vector<ScriptedServer::Received> received = server.GetReceived();
    ASSERT_EQ(1u, received.size());
    // "ab" and its terminator, then the GUID as the login reply gave it, then the login value.
    const uint8_t expected[] = { 'a', 0, 'b', 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 1,
                                 2,   3, 4,   5, 6, 7, 8,    9,    9,    9,    9,    8,    8,    8,    8 };
    // 6 bytes of name, 16 of GUID and 8 of login value make 30. The GUID is sent in its binary
    // form, with the byte order the reply had, not as text.
    EXPECT_EQ(std::vector<uint8_t>(expected, expected + sizeof expected), received[0].body);
}

// Three ways to have no usable character: no player data handed down, an id without a created
// character, and a created character with the id -1. Both the id and the created flag have to be
// right.
TEST_F(GameNetTest, EntersNoGameServerWithoutACreatedCurrentCharacter)
{
    EXPECT_FALSE(main()->ConnectGameServer(L"127.0.0.1", 1, false));
    CurrentCharacter player;
    ScopedHandDown<ISessionPlayerData, CGameNet::SetPlayerData> handed(&player);
    player.id = 5;
    player.created = false;
    EXPECT_FALSE(main()->ConnectGameServer(L"127.0.0.1", 1, false));
    player.id = -1;
    player.created = true;
    EXPECT_FALSE(main()->ConnectGameServer(L"127.0.0.1", 1, false));
}

TEST_F(GameNetTest, TellsTheSettingsTheOptionOfASuccessfulCharacterLoginOnly)
{
    CurrentCharacter player;
    player.id = 5;
    player.created = true;
    ScopedHandDown<ISessionPlayerData, CGameNet::SetPlayerData> handed(&player);
    ASSERT_TRUE(main()->Initialize(CClientNet::kModeBoth, true));
    struct Case
    {
        int16_t result;
        bool entered;
        std::vector<unsigned> options;
    };
    const Case cases[] = { { 0, true, { 3 } }, { -1, false, {} } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        // The settings outlive a case, so the option noted for the successful login has to be
        // cleared before the refused one.
        sessions.Settings().loginOptions.clear();
        ScriptedServer server;
        ASSERT_TRUE(server.Listen());
        server.SendKeyPlain();
        server.AwaitCommand(kCharacterLogin);
        CSendPacket reply(kCharacterLoginReply);
        reply.AddShort(c.result);
        // Sent with the refusal as well, so that the empty list in the second case shows the
        // result deciding, not a missing byte.
        reply.AddByte(3);
        server.Send({ ScriptedServer::Packet(reply) });
        EXPECT_EQ(c.entered, main()->ConnectGameServer(L"127.0.0.1", server.GetPort(), false));
        EXPECT_EQ(c.options, sessions.Settings().loginOptions);
    }
}

// Logout returns true and ends the login in every case. The missing answer matters only together
// with the report flag, which then brings up one box.
TEST_F(GameNetTest, LogoutEndsTheLoginWhetherOrNotTheServerAnswers)
{
    struct Case
    {
        bool answered;
        bool report;
        std::wstring box;
    };
    // The box of a failed logout has one line break before the code line, where the login boxes
    // have two.
    const Case cases[] = {
        { true, true, L"" },
        { false, false, L"" },
        { false, true, L"NETERR_CONNECT_FAILED\n( code = 4008, 0 )" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.answered) * 10 + int(c.report));
        // The recorder keeps the boxes of earlier cases, so each case compares with the count it
        // started from.
        const size_t boxesBefore = boxes.Boxes().size();
        ScriptedServer server;
        Connect(main(), server);
        Receive(main(), LoginReply(0));
        ASSERT_TRUE(main()->IsLoggedIn());
        if (c.answered)
        {
            server.AwaitCommand(kLogout);
            server.Send({ ScriptedServer::Packet(CSendPacket(kLogoutReply)) });
        }
        EXPECT_TRUE(main()->Logout(c.report));
        EXPECT_FALSE(main()->IsLoggedIn());
        ASSERT_EQ(boxesBefore + (c.box.empty() ? 0 : 1), boxes.Boxes().size());
        if (!c.box.empty())
        {
            EXPECT_EQ(c.box, LastBox(boxes));
        }
        // Logged out already: nothing is sent and nothing waited for.
        EXPECT_TRUE(main()->Logout(c.report));
    }
}

// Builds the list as it is sent: a count byte, then for each channel its id, type, host, port and
// load. A row has to hold the three values id, type and load; the port is derived as 7000 + id.
CSendPacket ChannelList(const std::vector<std::vector<int>>& channels)
{
    CSendPacket list(kChannelList);
    list.AddByte(uint8_t(channels.size()));
    for (const std::vector<int>& channel : channels)
    {
        list.AddShort(int16_t(channel[0]));
        list.AddByte(uint8_t(channel[1]));
        list.AddWString(L"10.0.0.1", 256);
        list.AddShort(int16_t(7000 + channel[0]));
        list.AddShort(int16_t(channel[2]));
    }
    return list;
}

// Six channels go in and four stay: ids 1 and 2 of type 1, ids 4 and 7 of type 3. Id 9 of type 9
// and id 3 of type 12 are dropped. The numbers start again from 0 within each type.
TEST_F(GameNetTest, SortsAndNumbersTheChannelsDropsTypeNineAndPassesTheListOn)
{
    // {id, type, load}
    Receive(main(), ChannelList({ { 7, 3, 0 }, { 2, 1, 0 }, { 9, 9, 0 }, { 4, 3, 0 }, { 1, 1, 0 }, { 3, 12, 0 } }));
    ASSERT_TRUE(main()->HasChannelList());
    ASSERT_EQ(4, main()->GetChannelCount());
    const int expected[][3] = { { 1, 1, 0 }, { 2, 1, 1 }, { 4, 3, 0 }, { 7, 3, 1 } };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i][0], main()->GetChannel(i)->m_id);
        EXPECT_EQ(expected[i][1], main()->GetChannel(i)->m_type);
        EXPECT_EQ(expected[i][2], main()->GetChannel(i)->m_number);
        EXPECT_STREQ(L"10.0.0.1", main()->GetChannel(i)->m_host);
    }
    EXPECT_EQ(nullptr, main()->FindChannel(9));
    // An index equal to the count gives null rather than reading past the last channel.
    EXPECT_EQ(nullptr, main()->GetChannel(4));
    EXPECT_EQ(std::vector<int16_t>{ kChannelList }, sessions.StageCommands());
}

TEST_F(GameNetTest, FindsTheBestChannelOfAType)
{
    struct Case
    {
        std::vector<int> loads;
        int chosen;
    };
    // The lowest load wins: 26 among 30, 40 and 26 gives index 2. When all loads are above 100, or
    // no channel is listed, there is no best channel.
    const Case cases[] = {
        { { 30, 40, 26 }, 2 }, { { 30, 10, 50 }, 1 }, { { 5, 90 }, 0 }, { { 101, 150, 120 }, -1 }, { {}, -1 },
    };
    for (const Case& c : cases)
    {
        std::vector<std::vector<int>> channels;
        // Rising ids of a single type keep the sorted list in the order of the loads, so the
        // chosen index fits both.
        for (size_t i = 0; i < c.loads.size(); ++i)
            channels.push_back({ int(i + 1), 2, c.loads[i] });
        // Each list replaces the one before it; otherwise the row of overloaded channels would
        // still find one from the row above.
        Receive(main(), ChannelList(channels));
        const CChannelInfo* best = GetMainSession()->FindBestChannel(2);
        if (c.chosen < 0)
            EXPECT_EQ(nullptr, best);
        else
            EXPECT_EQ(main()->GetChannel(c.chosen), best);
    }
}

TEST_F(GameNetTest, KeepsAliveAndReportsTheUdpTestOverTcp)
{
    ScriptedServer server;
    Connect(main(), server);
    // Two of the main session's three calls send a packet: the third follows the second with no
    // time passed.
    main()->SendKeepAlive();
    clock.AdvanceMs(10001);
    main()->SendKeepAlive();
    main()->SendKeepAlive();
    clock.AdvanceMs(10001);
    relay()->SetRelaySession(true);
    relay()->SendKeepAlive();

    Receive(main(), CSendPacket(kUdpTestStart));
    // Six seconds without a result bring exactly one no-answer report; further updates do not
    // repeat it.
    for (int step = 0; step < 6; ++step)
    {
        clock.AdvanceMs(1000);
        main()->UpdateUdpTest();
    }
    // A second start runs the test afresh. The result arrives after one second, so this time the
    // report says answered.
    Receive(main(), CSendPacket(kUdpTestStart));
    clock.AdvanceMs(1000);
    main()->UpdateUdpTest();
    Receive(main(), CSendPacket(kUdpTestResult));
    clock.AdvanceMs(1000);
    main()->UpdateUdpTest();

    ASSERT_TRUE(server.ExpectCommands({ kKeepAlive, kKeepAlive, kUdpTestReport, kUdpTestReport }));
    const std::vector<ScriptedServer::Received> received = server.GetReceived();
    EXPECT_EQ(std::vector<uint8_t>{ kUdpTestNoAnswer }, received[2].body);
    EXPECT_EQ(std::vector<uint8_t>{ kUdpTestAnswered }, received[3].body);
    // Nothing beyond the two keep-alives and the two reports may have been sent.
    EXPECT_EQ(4u, received.size());
}

// The clock counts 10,000 units to the millisecond and stays 0 until the server has sent its time.
// After 999 ms it has not moved. At 1500 ms a full second has passed and the whole elapsed time is
// added: 5,000,000 + 15,000,000 = 20,000,000.
TEST_F(GameNetTest, RunsTheServerClockInWholeSeconds)
{
    CSendPacket time(kServerTime);
    time.AddInt64(5000000, 0);
    main()->UpdateServerClock();
    EXPECT_EQ(0u, main()->GetServerClock());
    Receive(main(), time);
    clock.AdvanceMs(999);
    main()->UpdateServerClock();
    EXPECT_EQ(5000000u, main()->GetServerClock());
    clock.AdvanceMs(501);
    main()->UpdateServerClock();
    EXPECT_EQ(20000000u, main()->GetServerClock());
    EXPECT_EQ(5u, main()->GetTimeUntil(20000005u));
    // A moment already past gives 0; a plain unsigned subtraction would wrap round to a huge
    // value.
    EXPECT_EQ(0u, main()->GetTimeUntil(10u));
}

TEST_F(GameNetTest, WaitForPacketTimesOutOnTheSessionClock)
{
    ScriptedServer server;
    Connect(main(), server);
    const unsigned start = clock.GetMilliseconds();
    // No packet 4999 is scripted, so the wait can end only by its time-out. The test does not move
    // the clock itself, so the difference is the time that passed during the wait.
    EXPECT_FALSE(main()->WaitForPacket(4999, 2000));
    EXPECT_GE(clock.GetMilliseconds() - start, 2000u);
    EXPECT_LT(clock.GetMilliseconds() - start, 2100u);
}

// The drop tells the screens once; the waiting caller still hears of it only at the time-out.
TEST_F(GameNetTest, WaitForPacketWaitsItsTimeOutThoughTheServerClosesTheConnection)
{
    RecordingSessionEvents screens;
    ScopedSessionEvents handed(main(), &screens);
    ScriptedServer server;
    Connect(main(), server);
    server.CloseClient();
    // Lets the server finish closing first, so that the drop is already on its way when the wait
    // begins.
    ASSERT_TRUE(server.WaitIdle());
    const unsigned start = clock.GetMilliseconds();
    EXPECT_FALSE(main()->WaitForPacket(4999, 10000));
    EXPECT_GE(clock.GetMilliseconds() - start, 10000u);
    EXPECT_FALSE(main()->IsConnected());
    EXPECT_EQ((std::vector<std::pair<bool, int>>{ { false, 0 } }), screens.disconnects);
}

TEST_F(GameNetTest, TakesPingListsOfUpToFourPlayers)
{
    struct Case
    {
        int16_t count;
        int32_t myId;
        std::vector<int32_t> expected;
    };
    // The packet carries 0, 10, 20, 30, cut off at the count. With two entries the missing ones
    // count as 0 and also get a added, which gives 10. Five entries are refused and leave the
    // table at zero. Id 6 has no entry in the list, so nothing is added.
    const Case cases[] = {
        // a = 10 is my entry: the host's (0) becomes a, mine 2a, the rest their value + a. Four
        // entries is the list a doubles host sends.
        { 4, 1, { 10, 20, 30, 40 } },
        { 2, 1, { 10, 20, 10, 10 } },
        { 5, 1, { 0, 0, 0, 0 } },
        // An observer keeps the host's figures.
        { 4, 6, { 0, 10, 20, 30 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count * 10 + c.myId);
        // A new session for every case, so that a refused list shows an untouched table and not
        // the figures of the case before.
        CGameNet session;
        session.SetMyPeerId(c.myId);
        CSendPacket list(kPingList);
        list.AddShort(c.count);
        for (int i = 0; i < c.count; ++i)
            list.AddInt(i * 10);
        Receive(&session, list);
        EXPECT_EQ(c.expected, std::vector<int32_t>(session.GetPingTable(), session.GetPingTable() + 4));
    }
}

TEST_F(GameNetTest, ChoosesTheLastPublicAddress)
{
    // inet_addr gives the address in network byte order, which is the form ChooseLocalAddress is
    // handed here.
    const auto address = [](const char* text) { return uint32_t(inet_addr(text)); };
    struct Case
    {
        std::vector<const char*> addresses;
        int chosen;
    };
    const Case cases[] = {
        { { "192.168.1.2", "10.0.0.3", "172.20.0.1", "169.254.3.3" }, 0 },
        { { "10.0.0.3", "8.8.4.4", "192.0.2.7" }, 2 },
        { { "172.15.0.1", "172.32.0.1", "172.16.0.1" }, 1 },
        { { "100.64.0.1" }, 0 },
        // Public addresses that merely begin with "169" or "192", and a private 172.16/12 one
        // (a virtual adapter's) after the LAN address.
        { { "192.168.1.5", "169.1.2.3", "10.1.1.1" }, 1 },
        { { "192.168.1.5", "172.23.0.1" }, 0 },
        // The host name resolving to a loopback address beside the real one.
        { { "192.168.1.5", "127.0.1.1" }, 0 },
    };
    for (const Case& c : cases)
    {
        std::vector<uint32_t> list;
        for (const char* text : c.addresses)
            list.push_back(address(text));
        EXPECT_EQ(c.chosen, CGameNet::ChooseLocalAddress(list)) << c.addresses[0];
    }
}

class RelayTest : public GameNetTest
{
protected:
    void ConnectBoth()
    {
        Connect(main(), gameServer);
        // The session is marked as the relay before it connects, so it already has that role when
        // the connection is made.
        relay()->SetRelaySession(true);
        Connect(relay(), relayServer);
        // One virtual server is shared by both sessions. The flag is true just for the main
        // session, which gets the new object; the test does not delete it itself.
        main()->SetVirtualServer(new CGameVirtualServer(main()), true);
        relay()->SetVirtualServer(main()->GetVirtualServer(), false);
    }

    ScriptedServer gameServer;
    ScriptedServer relayServer;
};

TEST_F(RelayTest, RefusesAPeerInfoWithoutARelayServer)
{
    ConnectBoth();
    CSendPacket info(kRelayPeerInfo);
    info.AddByte(0);
    for (int i = 0; i < 5; ++i)
        info.AddInt(i);
    CReceivePacket packet = MakeReceived(info);
    // True means that the packet was a relay command and has been dealt with, not that the request
    // was accepted; the refusal shows in what the game server receives.
    EXPECT_TRUE(main()->HandleRelayPacket(&packet));
    EXPECT_TRUE(gameServer.ExpectCommands({ kRelayRefused }));
}

TEST_F(RelayTest, HostInRelayModeIgnoresANewRelayServer)
{
    ConnectBoth();
    main()->SetHost(true);
    CSendPacket server(kRelayServer);
    server.AddWString(L"127.0.0.1", 256);
    server.AddShort(1);
    for (int i = 0; i < 5; ++i)
        server.AddInt(i);
    CReceivePacket packet = MakeReceived(server);
    EXPECT_TRUE(main()->HandleRelayPacket(&packet));
    // The marker is sent last on both connections. If it is the first command to arrive, nothing
    // went out before it, and the relay session is still connected to its old server.
    CSendPacket marker(4999);
    main()->SendTCP(&marker);
    relay()->SendTCP(&marker);
    EXPECT_TRUE(gameServer.ExpectCommands({ 4999 }));
    EXPECT_TRUE(relayServer.ExpectCommands({ 4999 }));
}

TEST_F(RelayTest, WrapsMatchPacketsWholeOrNotAtAll)
{
    ConnectBoth();
    CSendPacket match(kNetObject);
    match.AddByte(1);
    match.AddInt(77);
    EXPECT_TRUE(main()->SendToPeers(&match, true));
    CSendPacket tooLarge(kNetObject);
    // 8180 bytes still fit into a packet, as the ASSERT below shows, but no longer once that
    // packet is wrapped in another with its own header.
    std::vector<uint8_t> bulk(8180, 1);
    ASSERT_TRUE(tooLarge.AddData(bulk.data(), int16_t(bulk.size())));
    EXPECT_FALSE(main()->SendToPeers(&tooLarge, true));
    // Follows the refused packet on the same connection, so any part of it that had been sent
    // would turn up before the marker.
    CSendPacket marker(4999);
    relay()->SendTCP(&marker);

    ASSERT_TRUE(relayServer.ExpectCommands({ kRelayWrapped, 4999 }));
    const std::vector<uint8_t> body = relayServer.GetReceived()[0].body;
    ASSERT_EQ(size_t(match.GetPacketLength()), body.size());
    // The wrapped body is the whole match packet with its header, hence the equal sizes. The
    // comparison leaves out the first four bytes of that header.
    EXPECT_EQ(0, memcmp(match.GetBuffer() + 4, body.data() + 4, body.size() - 4));
}

TEST_F(RelayTest, CountsTheMatchPacketsTheRelayCarriesBothWaysUntilTheMatchsEndTracesThem)
{
    CSendPacket beforeRelay(kNetObject);
    beforeRelay.AddByte(1);
    // Sending to peers succeeds without a relay too, but must not be counted as relayed.
    EXPECT_TRUE(main()->SendToPeers(&beforeRelay, true));
    EXPECT_TRUE(relay()->GetRelayedCounts().empty()) << "without the relay nothing is relayed";
    ConnectBoth();
    // kRemoteObject is sent with false as the second argument and the others with true; it is
    // counted all the same.
    for (int16_t command : { kNetObject, kNetObject, kFieldItemSpawn, kRemoteObject })
    {
        CSendPacket packet(command);
        packet.AddByte(1);
        EXPECT_TRUE(main()->SendToPeers(&packet, command != kRemoteObject));
    }
    CSendPacket item(kFieldItemPickup);
    item.AddByte(3);
    item.AddInt(1);
    // The same packet reaches both sessions, but only the relay session's copy raises the taken
    // count, which therefore ends at 1 and not 2.
    Receive(relay(), item);
    Receive(main(), item);

    // A reference into the relay session, not a copy, so the counts have to be checked before the
    // trace below empties them.
    const std::map<int16_t, CUDPConnector::ReliableCount>& counts = relay()->GetRelayedCounts();
    ASSERT_EQ(4u, counts.size());
    EXPECT_EQ(2, counts.at(kNetObject).sent);
    EXPECT_EQ(1, counts.at(kFieldItemSpawn).sent);
    EXPECT_EQ(1, counts.at(kRemoteObject).sent);
    EXPECT_EQ(0, counts.at(kFieldItemPickup).sent);
    EXPECT_EQ(1, counts.at(kFieldItemPickup).taken) << "only what came through the relay";
    EXPECT_TRUE(main()->GetRelayedCounts().empty());
    // Called on the main session, yet it clears the counts that the relay session holds.
    main()->TraceReliableCounts();
    EXPECT_TRUE(relay()->GetRelayedCounts().empty());
}

// The values are all different in kind and order, so that the login sent later can be compared
// with them byte by byte.
CSendPacket RelayInfo()
{
    CSendPacket info(kRelayInfo);
    info.AddWString(L"a", 256);
    info.AddWString(L"b", 256);
    for (int i = 0; i < 3; ++i)
        info.AddByte(uint8_t(i));
    info.AddShort(1);
    info.AddShort(2);
    return info;
}

// Left pending, the record would stand in for every later address answer and follow every later
// character login.
TEST_F(RelayTest, RelayEndAndLogoutClearThePendingRelayLogin)
{
    ConnectBoth();
    // The relay server closing the connection ends relay mode.
    Receive(main(), RelayInfo());
    relayServer.CloseClient();
    ASSERT_TRUE(relayServer.WaitIdle());
    // The closing of a real socket takes real time, which the manual clock does not supply. The
    // loop pumps and sleeps until the drop is noticed, and gives up after 5000 rounds.
    for (int pump = 0; pump < 5000 && relay()->IsConnected(); ++pump)
    {
        relay()->PumpConnectors();
        Sleep(1);
    }
    EXPECT_FALSE(relay()->IsConnected());
    // The relay session lost the connection, but the pending record is kept by the main session
    // and has to go as well.
    EXPECT_FALSE(main()->IsRelayLoginPending());
    for (int16_t end : { kRelayFailed, kRelayClosed })
    {
        Receive(main(), RelayInfo());
        // Makes sure that the record is pending again, since otherwise the check after the packet
        // would prove nothing.
        ASSERT_TRUE(main()->IsRelayLoginPending());
        CReceivePacket packet = MakeReceived(CSendPacket(end));
        main()->HandleRelayPacket(&packet);
        EXPECT_FALSE(main()->IsRelayLoginPending());
        EXPECT_FALSE(relay()->IsConnected());
    }
    Receive(main(), RelayInfo());
    // The main session is not logged in here, so Logout sends nothing, but it still has to clear
    // the pending record.
    main()->Logout(false);
    EXPECT_FALSE(main()->IsRelayLoginPending());
    Receive(main(), CSendPacket(kAddressRequest));
    // The ordinary address answer comes first, where a record still pending would have sent a
    // relay login.
    EXPECT_TRUE(gameServer.ExpectCommands({ kAddressAnswer }));
}

TEST_F(RelayTest, PendingRelayLoginAnswersTheAddressRequest)
{
    ConnectBoth();
    Receive(main(), RelayInfo());
    Receive(main(), CSendPacket(kAddressRequest));
    ASSERT_TRUE(gameServer.ExpectCommands({ kRelayLogin }));
    // The record comes back unchanged: two strings of 4 bytes each with their terminators, the
    // bytes 0, 1, 2 and the shorts 1 and 2, 15 bytes in all.
    const uint8_t expected[] = { 'a', 0, 0, 0, 'b', 0, 0, 0, 0, 1, 2, 1, 0, 2, 0 };
    EXPECT_EQ(std::vector<uint8_t>(expected, expected + sizeof expected), gameServer.GetReceived()[0].body);
}

TEST(GameVirtualServerTest, PausedHostDropsOnlyPlayerPacketsAndEmptyOnesNeverPass)
{
    CGameNet owner;
    owner.SetMode(CClientNet::kModeTCP);
    CGameVirtualServer server(&owner);
    CSendPacket player(kNetObject);
    player.AddByte(1);
    // This packet has no body either and still passes, even while paused; being empty counts
    // against the player packet only.
    CSendPacket other(kPingList);
    CReceivePacket playerPacket = MakeReceived(player);
    CReceivePacket otherPacket = MakeReceived(other);
    CReceivePacket emptyPlayer = MakeReceived(CSendPacket(kNetObject));
    EXPECT_TRUE(server.FilterPacket(&playerPacket));
    EXPECT_FALSE(server.FilterPacket(&emptyPlayer));
    server.SetPaused(true);
    EXPECT_FALSE(server.FilterPacket(&playerPacket));
    EXPECT_TRUE(server.FilterPacket(&otherPacket));
}
}

// FilterPacket answers whether a packet received from a peer may go on. For every command listed
// it has to be the exact opposite of IsHostOnlyCommand, so a new host-only command needs a row
// here.
TEST(GameVirtualServerTest, TheHostPassesOnNoPeerCopyOfTheCommandsOnlyItSends)
{
    CGameNet owner;
    owner.SetMode(CClientNet::kModeTCP);
    CGameVirtualServer server(&owner);
    struct Case
    {
        int16_t command;
        bool passes;
    };
    // The host's own field items and battle-skill objects, then the peers' requests and touches it
    // acts on, and a chat line.
    const Case cases[] = { { kFieldItemSpawn, false },   { kFieldItemExpire, false },     { kFieldItemGive, false },
                           { kDropObjectPlaced, false }, { kDropObjectTriggered, false }, { kAreaObjectRemoved, false },
                           { kAreaSkillPlaced, false },  { kAreaObjectSpawned, false },   { kFieldItemPickup, true },
                           { kDropObjectTouched, true }, { kAreaObjectTouched, true },    { kRoomChat, true } };
    for (const Case& c : cases)
    {
        CSendPacket sent(c.command);
        // One byte of body, so that no command is refused merely for being empty.
        sent.AddByte(1);
        CReceivePacket received = MakeReceived(sent);
        EXPECT_EQ(c.passes, server.FilterPacket(&received)) << c.command;
        EXPECT_EQ(!c.passes, CGameVirtualServer::IsHostOnlyCommand(c.command)) << c.command;
    }
}

// The host's main session with a connected peer for each player id of a doubles match, each at a
// port of its own (40000 + its id), the datagrams it sends kept by a scripted port.
class HostForwardTest : public RelayTest
{
protected:
    // The scripted port is a member of this class and is destroyed before the sessions in the base
    // fixture, so the connector has to let go of its pointer first.
    ~HostForwardTest() override { main()->GetUDPConnector()->SetDatagramPort(nullptr); }

    static uint16_t PeerPort(int peerId) { return uint16_t(40000 + peerId); }

    void AddPeers()
    {
        ASSERT_TRUE(main()->Initialize(CClientNet::kModeBoth, true));
        main()->SetHost(true);
        // Put in before the first peer is added, so that whatever the connector sends for a peer
        // goes to the scripted port too.
        main()->GetUDPConnector()->SetDatagramPort(&port);
        for (int peerId = 0; peerId < 4; ++peerId)
        {
            ASSERT_TRUE(main()->GetUDPConnector()->AddPeer(ScriptedDatagramPort::Address("127.0.0.1", PeerPort(peerId)),
                                                           peerId));
            ASSERT_TRUE(main()->GetUDPConnector()->SetPeerConnected(peerId, nullptr));
        }
    }

    ScriptedDatagramPort port;
};

// A peer's player packet names its target player in its last byte, in a pet match modulo 2 (the
// pet's side); the host sends a copy to that one player over UDP, or, in relay mode, through the
// relay to every player with nothing over UDP.
TEST_F(HostForwardTest, SendsAPlayerPacketToThePlayerItsLastByteNamesOrThroughTheRelay)
{
    const int kPetGame = 2;
    const int kMatchGame = 0;
    struct Case
    {
        int gameType;
        std::vector<uint8_t> body;
        int target;
    };
    // The first byte, the net id, names another player than the last.
    const Case cases[] = {
        { kMatchGame, { 3, 0x55, 2 }, 2 }, { kMatchGame, { 2, 0x55, 3 }, 3 }, { kMatchGame, { 1, 0 }, 0 },
        { kMatchGame, { 0, 7, 7, 1 }, 1 }, { kPetGame, { 0, 0x55, 3 }, 1 },   { kPetGame, { 1, 0x55, 2 }, 0 },
        { kPetGame, { 3, 1 }, 1 },
    };
    AddPeers();
    CGameVirtualServer server(main());
    // Direct sending has to come first: once the relay session is connected it stays so for the
    // rest of the test.
    for (bool relayMode : { false, true })
    {
        if (relayMode)
        {
            relay()->SetRelaySession(true);
            Connect(relay(), relayServer);
        }
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "relay " << relayMode << ", game " << c.gameType << ", to " << c.target);
            sessions.Settings().gameType = c.gameType;
            CSendPacket sent(kNetObject);
            sent.AddData(c.body.data(), int16_t(c.body.size()));
            CReceivePacket received = MakeReceived(sent);
            EXPECT_TRUE(server.FilterPacket(&received));
            std::vector<ScriptedDatagramPort::Sent> datagrams;
            // Takes the datagrams of this case only. Other commands, such as the connector's own
            // traffic, are left out of the count.
            for (const ScriptedDatagramPort::Sent& datagram : port.TakeSent())
            {
                if (datagram.datagram.command == kNetObject)
                    datagrams.push_back(datagram);
            }
            if (relayMode)
            {
                EXPECT_TRUE(datagrams.empty());
                continue;
            }
            ASSERT_EQ(1u, datagrams.size());
            // The port in the address is in network byte order. It tells the receiver, since peer
            // 2, for example, sits at port 40002.
            EXPECT_EQ(PeerPort(c.target), ntohs(datagrams[0].destination.sin_port));
            EXPECT_EQ(c.body, datagrams[0].datagram.body);
        }
    }
    const size_t count = sizeof cases / sizeof cases[0];
    // One wrapped packet for each case, all from the second pass; the direct pass must have left
    // nothing at the relay server.
    ASSERT_TRUE(relayServer.ExpectCommands(std::vector<int16_t>(count, kRelayWrapped)));
    const std::vector<ScriptedServer::Received> wrapped = relayServer.GetReceived();
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        CReceivePacket inner;
        // Checked before the copy and the slice below, which both rely on a complete inner header.
        ASSERT_GE(wrapped[i].body.size(), size_t(kPacketHeaderSize));
        memcpy(inner.GetBuffer(), wrapped[i].body.data(), wrapped[i].body.size());
        EXPECT_EQ(kNetObject, inner.GetCommand());
        // The body is passed on unchanged, with its last byte still naming the target, although
        // the relay carries it to all players.
        EXPECT_EQ(cases[i].body,
                  std::vector<uint8_t>(wrapped[i].body.begin() + kPacketHeaderSize, wrapped[i].body.end()));
    }
}
