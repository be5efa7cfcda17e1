/*
 * Runs the development server as a program of its own and drives the client's network sessions
 * against it over the loopback. The usual path is the login server, the channel list, a channel's
 * game server and then the requests under test; each step needs the one before it, because the
 * channel's address comes out of the list. Packets handed on by a session are kept by the harness,
 * where the tests search them, and also go to the data models, where the tests read their effect.
 * The server's transcript shows the same exchange from the other side. Tests on the default script
 * end by logging out, deleting the sessions and waiting for the server's exit, in that order.
 */
#include "client/MapMgr/dungeon/DungeonGateMgr.h"
#include "client/app/CPacketRoutes.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/data/CCharInfo.h"
#include "client/data/CLobbyRoomList.h"
#include "client/data/CMessenger.h"
#include "client/data/CRoomInfo.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/COwnedItem.h"
#include "client/data/items/ItemLists.h"
#include "client/net/CChannelInfo.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "engine/include/KepExports.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/handdown/MessageBoxRecorder.h"
#include "tests/support/handdown/RecordingIconImages.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScopedPlayerDataLinks.h"
#include "tests/support/net/DevServerProcess.h"
#include "tests/support/net/GameNetHarness.h"
#include "tests/support/net/ScriptedServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using namespace GameProtocol;

namespace
{
// In milliseconds, and shorter than the idle limits the tests give the server (20000 and 30000),
// so that a server which merely idles to its end is normally still running when this wait is over
// and fails the check.
const DWORD kExitWait = 15000;
// The time the default script sends after the character login. It counts in units of 100 ns: the
// test below expects 1500 ms to add 15000000.
const uint64_t kScriptServerTime = 134100000000000000ull;

// Lets the system choose a port by binding to port 0, reads the choice back and gives it up again.
// Nothing holds the port once the socket is closed, so ask for it just before it is used. Winsock
// must already be started.
uint16_t FreePort()
{
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The zeroed structure leaves sin_port at 0, which is what asks bind for any free port.
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof local;
    bind(probe, reinterpret_cast<sockaddr*>(&local), sizeof local);
    // Until this call the structure still says port 0; bind does not write the chosen port into
    // it. The length goes in as the size of the buffer and comes back as the size used.
    getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length);
    closesocket(probe);
    return ntohs(local.sin_port);
}

// True when every text appears in the transcript, each after the one before.
testing::AssertionResult InOrder(const std::string& transcript, const std::vector<std::string>& texts)
{
    // Where the next search begins: just behind the last match.
    size_t at = 0;
    for (const std::string& text : texts)
    {
        at = transcript.find(text, at);
        if (at == std::string::npos)
            return testing::AssertionFailure() << "'" << text << "' missing or out of order in:\n" << transcript;
        // Steps over the whole match, so a text listed twice must also stand twice in the
        // transcript. The messenger test relies on this for its two equal kMemoPageRequest lines.
        at += text.size();
    }
    return testing::AssertionSuccess();
}

// Holds one server process and the client sessions that talk to it. The tests start the server
// themselves, since each chooses its own script; the fixture only connects the sessions to the
// data models and empties the global ones.
class DevServerEndToEnd : public testing::Test
{
protected:
    void SetUp() override
    {
        g_userInfo.Reset();
        // From here on a packet handed on by a session also reaches the data models. It has to be
        // in place before the first connection, or the models would miss what the login brings.
        sessions.ForwardTo(&routes);
    }

    // The default script's server started with a free login port, and the main session logged in
    // to it with any identity.
    void StartDefaultServerAndLogIn()
    {
        folder.WriteFile("Config.ini",
                         "[ServerInfo]\nCount = 1\nIP_1 = 127.0.0.1\nPort_1 = " + std::to_string(FreePort()) + "\n");
        ASSERT_TRUE(server.Start(folder.Path(), "", "--config Config.ini --idle 30000")) << server.GetOutput();
        CServerEntry entry = {};
        wcscpy(entry.m_host, L"127.0.0.1");
        entry.m_port = server.GetPort("login");
        // The settings are filled before the session builds its server list. The one entry holds
        // the loopback address and the port the server itself reports, so the number picked by
        // FreePort need not be kept.
        sessions.Settings().hasServerList = true;
        sessions.Settings().servers = { entry };
        ASSERT_TRUE(main()->Initialize(CClientNet::kModeBoth, true));
        ASSERT_TRUE(main()->BuildServerList());
        // A static call, so the identity belongs to no single session; it is given before the
        // login that sends it. The first test searches the transcript for this very password, so
        // change both together.
        CGameNet::SetLoginIdentity(L"anyone", "any password");
        ASSERT_TRUE(main()->ConnectLoginServer());
    }

    // The singletons and globals outlive the fixture, so friends, items, text tables and
    // characters left by one test would be found by the next. It stands here and not at the end of
    // the tests because an ASSERT leaves a test early, while TearDown still runs.
    void TearDown() override
    {
        CMessenger::GetInstance()->Reset();
        CInventory::GetInstance()->Clear();
        ClearItemLists();
        g_clientContext.Reset();
        KepSetDataKey(nullptr);
        g_userInfo.Reset();
    }

    CGameNet* main() { return sessions.Main(); }
    CGameNet* relay() { return sessions.Relay(); }
    // Null as long as no packet with this command has been handed on. The waiting loops use that
    // as their condition, and the tests check for it before they read through the pointer.
    const CReceivePacket* FindStagePacket(int16_t command) const { return sessions.FindStagePacket(command); }

    // Gives the server a script written out in the test. False means that the server did not come
    // up; its exit code and output can still be read then, as the test of the bad script does.
    bool StartWithScript(const std::string& text)
    {
        folder.WriteFile("test.script", text);
        return server.Start(folder.Path(), folder.Join("test.script"), "--idle 20000");
    }

    // One of the test scripts that stand beside the program.
    bool StartWithScriptFile(const std::string& name)
    {
        // The folder is what stands before the last forward slash, so the program's path has to
        // use that separator: bin/server.exe gives bin/DevServerScripts/ and the name behind it.
        const std::string program = DevServerProcess::ProgramPath();
        const std::string scripts = program.substr(0, program.find_last_of('/')) + "/DevServerScripts/";
        return server.Start(folder.Path(), scripts + name, "--idle 20000");
    }

    // The order of these members matters, as they are destroyed in reverse. Winsock comes first,
    // so it is there before any socket and goes after the last one; the server comes before the
    // sessions, so the client's side is taken down while the server still stands.
    WinsockSession winsock;
    ManualClock clock;
    // Keeps a pointer to the clock above, which therefore has to be declared first and outlive it.
    // Time moves for the client only when a test advances that clock.
    ScopedClock scoped{ &clock };
    MessageBoxRecorder boxes;
    TempDirectory folder;
    DevServerProcess server;
    GameNetHarness sessions{ clock, ScriptedSessionSettings::NoTexts };
    // What the session hands on goes to the data models by the client's own command table.
    CPacketRoutes routes{ sessions.Main(), nullptr };
    ScopedPlayerDataLinks playerData;
};

// Follows one client through the login server and a match channel, checks the models after each
// step and at the end compares the whole conversation with the transcript.
TEST_F(DevServerEndToEnd, WalksTheDefaultScriptFromLoginToTheLobbyRoomList)
{
    // An ASSERT inside the helper leaves only the helper. This wrapper turns its failure into the
    // end of the test, which would otherwise go on without a connection.
    ASSERT_NO_FATAL_FAILURE(StartDefaultServerAndLogIn());
    EXPECT_STREQ("{6B29FC40-CA47-1067-B31D-00DD010662DA}", CGameNet::GetSessionText());
    // The character list follows the login reply without being asked for, ahead of this request,
    // as the transcript below shows. Once the channel list has arrived, the characters can be
    // checked as well.
    ASSERT_TRUE(main()->RequestChannelList(true));
    ASSERT_EQ(2, g_userInfo.GetCharCount());
    EXPECT_EQ(std::wstring(L"Ria"), g_userInfo.GetCharByIndex(0)->m_name);
    EXPECT_EQ(1002, g_userInfo.GetCurrentCharId());
    // Three match channels and the chat channel, whose lobby makes chat and house rooms.
    ASSERT_EQ(4, main()->GetChannelCount());
    // Asked for 0 the search gives the chat channel, asked for 1 a match channel. Comparing ports
    // with the names in the script tells which server was really chosen.
    const CChannelInfo* chat = main()->FindBestChannel(0);
    ASSERT_NE(nullptr, chat);
    EXPECT_EQ(server.GetPort("chat0"), uint16_t(chat->m_port));
    const CChannelInfo* channel = main()->FindBestChannel(1);
    ASSERT_NE(nullptr, channel);
    EXPECT_EQ(server.GetPort("channel1"), uint16_t(channel->m_port));

    ASSERT_TRUE(main()->ConnectGameServer(channel->m_host, uint16_t(channel->m_port), false));
    EXPECT_TRUE(main()->IsLoggedIn());
    // The replies behind 4202 may have come with it, inside the login's own wait.
    for (int i = 0; i < 5000 && !FindStagePacket(kHouseInfo); ++i)
    {
        // Packets are taken in while the connectors are pumped, so sleeping alone would wait for
        // nothing. After 5000 rounds, at least some five seconds, the loop gives up and the check
        // below reports the missing packet.
        main()->PumpConnectors();
        Sleep(1);
    }
    // The house information is the last of the replies behind the login, so once it is here the
    // current character and the server time have been handed on too.
    ASSERT_NE(nullptr, FindStagePacket(kHouseInfo));
    EXPECT_NE(nullptr, FindStagePacket(kCurrentCharacter));
    EXPECT_EQ(2, g_userInfo.GetHouseLevel());
    EXPECT_EQ(kScriptServerTime, main()->GetServerClock());
    // 1500 ms are 15000000 units of 100 ns, so the server clock must have gone forward by at least
    // that much once it is updated. Before this the manual clock stood still, which allows the
    // exact comparison above.
    clock.AdvanceMs(1500);
    main()->UpdateServerClock();
    EXPECT_LE(kScriptServerTime + 15000000ull, main()->GetServerClock());

    CSendPacket request(kRoomListRequest);
    request.AddByte(1);
    request.AddShort(0);
    request.AddByte(2);
    request.AddByte(1);
    ASSERT_TRUE(main()->SendTCP(&request));
    ASSERT_TRUE(main()->WaitForPacket(kRoomList, 10000));
    // The lobby's reader: more than a page listed, the first six kept in order of number.
    CReceivePacket rooms = *FindStagePacket(kRoomList);
    // The list is read from a copy, because reading moves the packet's cursor and the kept packet
    // is only given out as const.
    CLobbyRoomList list;
    ASSERT_EQ(6, list.ReadRoomList(&rooms));
    EXPECT_FALSE(rooms.HasReadError());
    // The three arrays run side by side by index: index 5 is room 7, game type 0, without a
    // password. Room number and index are not tied, since no room 6 is listed.
    const int16_t numbers[] = { 1, 2, 3, 4, 5, 7 };
    const uint8_t gameTypes[] = { 0, 2, 0, 1, 1, 0 };
    // "Ria's house" (4) is open, so the road walks into it without a password.
    const uint8_t privateFlags[] = { 0, 1, 0, 0, 0, 0 };
    for (unsigned i = 0; i < 6; ++i)
    {
        CRoomInfo room;
        list.GetRoom(&room, i);
        EXPECT_EQ(numbers[i], room.m_roomNumber);
        EXPECT_EQ(gameTypes[i], room.m_mode);
        EXPECT_EQ(privateFlags[i], room.m_flag);
    }

    // Both connections say goodbye, as the two kLogout lines in the transcript show. The sessions
    // are then deleted before the wait, because the server ends with "done" after its clients have
    // left; waiting first would run into the time limit.
    EXPECT_TRUE(main()->Logout(true));
    DeleteGameNets();
    EXPECT_EQ(0, server.WaitForExit(kExitWait)) << server.GetOutput();
    EXPECT_TRUE(InOrder(server.ReadTranscript(),
                        { "login#1 <- kLogin 4001", "login#1 -> kLoginReply 4002", "login#1 -> kCharacterList 4101",
                          "login#1 <- kChannelListRequest 4111", "login#1 -> kChannelList 4112",
                          "login#1 <- kLogout 4007", "login#1 -> kLogoutReply 4008",
                          "channel1#2 <- kCharacterLogin 4201", "channel1#2 -> kCharacterLoginReply 4202",
                          "channel1#2 -> kCurrentCharacter 4205", "channel1#2 -> kServerTime 4012",
                          "channel1#2 -> kHouseInfo 5401", "channel1#2 <- kEnterGameServer 4011",
                          "channel1#2 <- kRoomListRequest 5005", "channel1#2 -> kRoomList 5006",
                          "channel1#2 <- kLogout 4007", "channel1#2 -> kLogoutReply 4008", "ended: done" }));
    // The transcript writes out packet contents, so this makes sure that the login's password is
    // kept out of it. The text must stay the one given to SetLoginIdentity, or the check can no
    // longer fail.
    EXPECT_EQ(std::string::npos, server.ReadTranscript().find("any password"));
}

// First checks what the messenger loads by itself on entering a channel, then sends one request of
// each kind and waits for the answer that belongs to it.
TEST_F(DevServerEndToEnd, TheMessengerLoadsTheDefaultScriptsFriendsMemosGiftAndParcelAndItsRequestsAreAnswered)
{
    CMessenger::GetInstance()->Reset();
    ASSERT_NO_FATAL_FAILURE(StartDefaultServerAndLogIn());
    ASSERT_TRUE(main()->RequestChannelList(true));
    const CChannelInfo* channel = main()->FindBestChannel(1);
    ASSERT_NE(nullptr, channel);

    // The last argument is true here and false in the other tests. The friends and memos are
    // checked straight after the call, with no pumping in between, so they have to arrive within
    // it.
    ASSERT_TRUE(main()->ConnectGameServer(channel->m_host, uint16_t(channel->m_port), true));
    CMessenger* messenger = CMessenger::GetInstance();
    ASSERT_EQ(2, messenger->GetFriendCount());
    EXPECT_EQ(std::wstring(L"Cara"), messenger->GetFriend(0)->m_name);
    EXPECT_EQ(2, messenger->GetFriend(0)->m_channel);
    EXPECT_EQ(-1, messenger->GetFriend(1)->m_channel);
    // The first argument selects a memo list: 0 holds the received memo, 1 the sent one looked at
    // further down, and 2 the gift, which names a product and its option.
    ASSERT_EQ(1, messenger->GetMemoCount(0));
    EXPECT_EQ(21, messenger->GetMemo(0, 0)->m_memoId);
    EXPECT_EQ(std::wstring(L"Rally tonight?"), messenger->GetMemo(0, 0)->m_text);
    ASSERT_EQ(1, messenger->GetMemoCount(2));
    EXPECT_EQ(22, messenger->GetMemo(2, 0)->m_memoId);
    EXPECT_EQ(201, messenger->GetMemo(2, 0)->m_product) << "a product of the sample shop";
    EXPECT_EQ(1, messenger->GetMemo(2, 0)->m_productOption);
    // Parcels are read by page, so a page is chosen before they are counted.
    messenger->SetParcelPage(0, 0);
    ASSERT_EQ(1, messenger->GetParcelCount(0));
    EXPECT_EQ(51, messenger->GetParcel(0, 0)->m_parcelId);
    EXPECT_EQ(std::wstring(L"Dee"), messenger->GetParcel(0, 0)->m_name);

    // The messenger window's and the personal information's requests, each answered.
    const struct
    {
        // The command sent and the command that must come back. The names do not always pair up:
        // kFriendInvite is answered by kHouseInviteResult.
        int16_t request;
        int16_t answer;
    } exchanges[] = { { GameProtocol::kFriendRequest, GameProtocol::kFriendRequestResult },
                      { GameProtocol::kMemoSend, GameProtocol::kMemoSent },
                      { GameProtocol::kParcelCancel, GameProtocol::kParcelCancelResult },
                      { GameProtocol::kParcelReturn, GameProtocol::kParcelReturnResult },
                      { GameProtocol::kParcelAccept, GameProtocol::kParcelAcceptResult },
                      { GameProtocol::kFriendInvite, GameProtocol::kHouseInviteResult } };
    for (const auto& exchange : exchanges)
    {
        SCOPED_TRACE(exchange.request);
        CSendPacket request(exchange.request);
        // 51 is the id of the parcel checked above. The other requests carry it merely as some
        // body, for this loop looks at the answer's command and not at its contents.
        request.AddInt(51);
        ASSERT_TRUE(main()->SendTCP(&request));
        // Each request waits for an answer command of its own, so an answer to an earlier round
        // cannot satisfy a later one.
        EXPECT_TRUE(main()->WaitForPacket(exchange.answer, 5000));
    }
    ASSERT_EQ(1, messenger->GetMemoCount(1)) << "the sent memo of the answer";

    EXPECT_TRUE(main()->Logout(true));
    DeleteGameNets();
    EXPECT_EQ(0, server.WaitForExit(kExitWait)) << server.GetOutput();
    EXPECT_TRUE(
        InOrder(server.ReadTranscript(), { "channel1#2 <- kQuestLogRequest 8009", "channel1#2 -> kFriendList 8010",
                                           "channel1#2 <- kMemoPageRequest 8035", "channel1#2 -> kMemoPage 8036",
                                           "channel1#2 <- kMemoPageRequest 8035", "channel1#2 -> kMemoPage 8036" }));
}

TEST_F(DevServerEndToEnd, TheInventoryHoldsTheDefaultScriptsItemsAfterTheCharacterLogin)
{
    // The item tables of the sample tree, which the inventory checks every record against; the
    // sample's settings only for as long as they are read.
    {
        // Puts the global settings back when the block ends. The current directory is likewise the
        // sample's only in here, so that the relative path to its settings is found; the server is
        // started after both are restored.
        ScopedValue<CClientConfig> config(g_clientConfig);
        ScopedCurrentDirectory sample(TestProgramPath("fixtures/data-items/Sample"));
        ASSERT_EQ(1, g_clientConfig.Load("Save/Config.ini"));
        // The steps build on each other: settings, language, text tables, then the item lists. The
        // lists stay after this block and are cleared in TearDown.
        g_clientContext.SetLanguage(3);
        ASSERT_TRUE(g_clientContext.LoadTextTables());
        RecordingIconImages icons;
        ASSERT_TRUE(CreateItemLists(&icons));
    }
    // Items left from before would be counted with those of the server and spoil the exact count
    // of 11.
    CInventory::GetInstance()->Clear();
    ASSERT_NO_FATAL_FAILURE(StartDefaultServerAndLogIn());
    ASSERT_TRUE(main()->RequestChannelList(true));
    const CChannelInfo* channel = main()->FindBestChannel(1);
    ASSERT_NE(nullptr, channel);

    ASSERT_TRUE(main()->ConnectGameServer(channel->m_host, uint16_t(channel->m_port), false));
    CInventory* inventory = CInventory::GetInstance();
    // The list and the tool slots behind it may come inside the character login's own wait, or
    // just behind it.
    const auto toolsSlotted = []
    {
        // Looked up anew at each call, since there may be no current character yet. Slot 1, the
        // second, is the one tested, as 0 there means that nothing has been slotted.
        const CCharInfo* character = g_userInfo.GetCurrentChar();
        return character != nullptr && character->m_toolSlots[1] != 0;
    };
    // Both parts are awaited, because the items and the slots come in separate packets. Too many
    // items end the loop as well and are then caught by the exact comparison behind it.
    for (int i = 0; i < 5000 && !(inventory->GetItemCount() >= 11 && toolsSlotted()); ++i)
    {
        main()->PumpConnectors();
        Sleep(1);
    }
    ASSERT_EQ(11, inventory->GetItemCount());
    // The fishing rod and the basket in the first two tool slots, as the house yard asks.
    ASSERT_TRUE(toolsSlotted());
    const CCharInfo* character = g_userInfo.GetCurrentChar();
    // A tool slot holds the uid of an owned item, not its item index. The way is slot, uid,
    // inventory record, and only that record tells that it is item 6001 or 6002.
    const COwnedItem* rod = inventory->FindByUid(character->m_toolSlots[0]);
    const COwnedItem* basket = inventory->FindByUid(character->m_toolSlots[1]);
    ASSERT_NE(nullptr, rod);
    ASSERT_NE(nullptr, basket);
    EXPECT_EQ(6001, rod->m_itemIndex);
    EXPECT_EQ(6002, basket->m_itemIndex);
    EXPECT_EQ(0, character->m_toolSlots[2]);
    EXPECT_EQ(1101, inventory->FindByUid(501)->m_itemIndex);
    EXPECT_EQ(12, inventory->FindByUid(504)->m_count);
    EXPECT_EQ(1u, inventory->GetTimedItems().size());
    // The recipe one trout short, and the lottery coin.
    EXPECT_EQ(11003, inventory->FindByUid(505)->m_itemIndex);
    EXPECT_EQ(4, inventory->FindByUid(507)->m_count);
    EXPECT_EQ(7, inventory->FindByUid(506)->m_count);

    // A pull is answered with two prizes: the result, the ball colour, the count and two records.
    CSendPacket pull(kLotteryPull);
    // Names the lottery coin by its uid, the record just seen with a count of 7.
    pull.AddInt(506);
    ASSERT_TRUE(main()->SendTCP(&pull));
    ASSERT_TRUE(main()->WaitForPacket(kLotteryResult, 10000));
    const CReceivePacket* prizes = FindStagePacket(kLotteryResult);
    ASSERT_NE(nullptr, prizes);
    // One byte for the result, one for the ball colour, two for the count, then two records of
    // fixed size. Any other number of prizes would change the sum.
    ASSERT_EQ(1 + 1 + 2 + 2 * kOwnedItemWireSize, prizes->GetBodySize());
    EXPECT_EQ(0, prizes->GetBuffer()[kPacketHeaderSize]);
    // This byte, at offset 1, is the ball colour, which happens to be 2. The count of two prizes
    // stands behind it at offset 2 and is covered by the size check.
    EXPECT_EQ(2, prizes->GetBuffer()[kPacketHeaderSize + 1]);

    EXPECT_TRUE(main()->Logout(true));
    DeleteGameNets();
    EXPECT_EQ(0, server.WaitForExit(kExitWait)) << server.GetOutput();
}

TEST_F(DevServerEndToEnd, TheDefaultScriptOpensADungeonGateWithItsSeedEchoingTheRequestAndClosesIt)
{
    // The gate manager is a singleton that TearDown does not touch, so this test brings its own
    // reset. Declared first, it also covers an early return by a failed ASSERT.
    ScopedReset gate{ [] { DungeonGateMgr::GetInstance()->ResetForTests(); } };
    ASSERT_NO_FATAL_FAILURE(StartDefaultServerAndLogIn());
    ASSERT_TRUE(main()->RequestChannelList(true));
    const CChannelInfo* channel = main()->FindBestChannel(1);
    ASSERT_NE(nullptr, channel);
    ASSERT_TRUE(main()->ConnectGameServer(channel->m_host, uint16_t(channel->m_port), false));

    // The body is the quest index as an int, then a byte each for the gate's column, its row and
    // the map it stands on. The answer echoes them, so 2, 7, 8 and 1 are expected again below.
    CSendPacket open(kDungeonGateOpen);
    open.AddInt(2);
    open.AddByte(7);
    open.AddByte(8);
    open.AddByte(1);
    ASSERT_TRUE(main()->SendTCP(&open));
    ASSERT_TRUE(main()->WaitForPacket(kDungeonGateOpened, 10000));
    DungeonGateMgr* gateMgr = DungeonGateMgr::GetInstance();
    EXPECT_EQ(2, gateMgr->GetQuestIndex());
    // Not part of the request, so this value can only have come from the script's answer.
    EXPECT_EQ(7316, gateMgr->GetSeed());
    int col = 0, row = 0;
    gateMgr->GetGateCell(&col, &row);
    EXPECT_EQ(7, col);
    EXPECT_EQ(8, row);
    EXPECT_EQ(1, gateMgr->GetOriginMap());
    EXPECT_TRUE(boxes.Boxes().empty()) << "no error";
    // Behind the gate, two monsters on the first floor, each followed by its step east.
    using Sent = std::pair<int, std::vector<uint8_t>>;
    // Picks the spawns and steps out of what the sessions have handed on so far, in the order of
    // arrival. It starts afresh at each call, so the loop below can ask until four are there.
    const auto monsterPackets = [this]
    {
        std::vector<Sent> sent;
        for (const CReceivePacket& packet : sessions.StagePackets())
        {
            if (packet.GetCommand() == kMonsterSpawn || packet.GetCommand() == kMapMonsterStep)
            {
                // The body starts behind the packet header. It is copied whole, so that the
                // comparison covers the length and each byte of a packet.
                const uint8_t* body = packet.GetBuffer() + kPacketHeaderSize;
                sent.emplace_back(packet.GetCommand(), std::vector<uint8_t>(body, body + packet.GetBodySize()));
            }
        }
        return sent;
    };
    for (int i = 0; i < 5000 && monsterPackets().size() < 4; ++i)
    {
        main()->PumpConnectors();
        Sleep(1);
    }
    // Spawns: id, map, column, row, kind; steps: id, map, column, row, direction (east), motion.
    const std::vector<Sent> expected = {
        { kMonsterSpawn, { 1, 0, 3, 5, 0, 9, 0, 1, 0 } },
        { kMapMonsterStep, { 1, 0, 3, 6, 0, 9, 0, 3, 1 } },
        { kMonsterSpawn, { 2, 0, 3, 6, 0, 7, 0, 1, 0 } },
        { kMapMonsterStep, { 2, 0, 3, 7, 0, 7, 0, 3, 1 } },
    };
    // Numbers are little-endian. The first spawn reads as monster 1 on map 3 at column 5, row 9,
    // kind 1; its step has column 6 with direction 3 and motion 1. The order counts too, each step
    // right behind its spawn.
    EXPECT_EQ(expected, monsterPackets());

    CSendPacket close(kDungeonGateClose);
    ASSERT_TRUE(main()->SendTCP(&close));
    EXPECT_TRUE(main()->WaitForPacket(kDungeonGateClosed, 10000));

    EXPECT_TRUE(main()->Logout(true));
    DeleteGameNets();
    EXPECT_EQ(0, server.WaitForExit(kExitWait)) << server.GetOutput();
}

// The house yard's requests of the client's member (room position 1), answered in order: the way
// out's change of map to the yard (map 1) with the move and two fish in its pond, the dungeon's
// (map 3) with the move alone; a cast granted and nothing for the float's landing; the reel-in
// taking the bait away; a shake of the fruit tree (14, 10) with fruit on it, a failed song ending
// the shake and a scored one dropping the fruit, both for the yard's tree.
TEST_F(DevServerEndToEnd, TheDefaultScriptAnswersTheHouseYardsWayOutFishingAndFruitTree)
{
    ASSERT_NO_FATAL_FAILURE(StartDefaultServerAndLogIn());
    ASSERT_TRUE(main()->RequestChannelList(true));
    const CChannelInfo* channel = main()->FindBestChannel(1);
    ASSERT_NE(nullptr, channel);
    ASSERT_TRUE(main()->ConnectGameServer(channel->m_host, uint16_t(channel->m_port), false));

    using Bytes = std::vector<uint8_t>;
    // Lays floats out as they lie in memory, which on this little-endian platform is their order
    // in the packet: 60.0f is 0x42700000 and becomes 00 00 70 42.
    const auto floats = [](std::initializer_list<float> values)
    {
        Bytes bytes;
        for (float value : values)
        {
            uint8_t raw[4];
            std::memcpy(raw, &value, 4);
            bytes.insert(bytes.end(), raw, raw + 4);
        }
        return bytes;
    };
    const auto join = [](std::initializer_list<Bytes> parts)
    {
        Bytes bytes;
        for (const Bytes& part : parts)
            bytes.insert(bytes.end(), part.begin(), part.end());
        return bytes;
    };
    // A map change is the map's byte and two four-byte numbers: the first asks for map 1 with 12
    // and 10, the second for map 3 with 4 and 9. The tree is named by two shorts, 14 and 10.
    const std::pair<int16_t, Bytes> requests[] = {
        { kMapChangeRequest, { 1, 12, 0, 0, 0, 10, 0, 0, 0 } },
        { kMapChangeRequest, { 3, 4, 0, 0, 0, 9, 0, 0, 0 } },
        { kStartFishing, {} },
        { kCreateBait, floats({ 60.0f, -3.0f, -70.0f }) },
        { kReelIn, {} },
        { kShakeTree, { 14, 0, 10, 0 } },
        { kEndShake, {} },
        { kTreeResult, { 2, 100, 0 } },
    };
    using Answer = std::pair<int, Bytes>;
    // Eight requests bring nine answers: three for the first, none for kCreateBait and one for
    // each of the other six. The map moves, fishing and tree answers begin with the member's room
    // position as a short, 1 0; the fish begin with their own number, 0 or 1.
    const std::vector<Answer> expected = {
        { kHouseMapMove, { 1, 0, 1, 12, 0, 0, 0, 10, 0, 0, 0 } },
        { kFishSpawn, join({ { 0, 0 }, floats({ 56.0f, -2.0f, -67.0f, 0.6f }), { 1 } }) },
        { kFishSpawn, join({ { 1, 0 }, floats({ 64.0f, -2.0f, -74.0f, 2.5f }), { 1 } }) },
        { kHouseMapMove, { 1, 0, 3, 4, 0, 0, 0, 9, 0, 0, 0 } },
        { kStartFishingReply, { 1, 0, 0 } },
        { kBaitRemoved, { 1, 0 } },
        { kShakeTreeReply, { 1, 0, 14, 0, 10, 0, 1 } },
        { kTreeShakeEnded, { 1, 0, 14, 0, 10, 0, 1, 0 } },
        { kFruitDropped, { 1, 0, 14, 0, 10, 0, 1, 0 } },
    };
    // The requests go out without waiting for answers in between. They share one connection, which
    // keeps their order, so the answers can be compared as one sequence.
    for (const auto& request : requests)
    {
        CSendPacket packet(request.first);
        // Some requests have no body, and the data pointer of an empty vector may be null, so
        // nothing is added for them.
        if (!request.second.empty())
            packet.AddData(request.second.data(), int16_t(request.second.size()));
        ASSERT_TRUE(main()->SendTCP(&packet));
    }
    const auto yardPackets = [this]
    {
        std::vector<Answer> answers;
        for (const CReceivePacket& packet : sessions.StagePackets())
        {
            const int command = packet.GetCommand();
            // Leaves out what the login itself brings, such as the house information. The range
            // relies on the numeric order of the commands from kFishSpawn to kFishCaught.
            if (command == kHouseMapMove || (command >= kFishSpawn && command <= kFishCaught))
            {
                const uint8_t* body = packet.GetBuffer() + kPacketHeaderSize;
                answers.emplace_back(command, Bytes(body, body + packet.GetBodySize()));
            }
        }
        return answers;
    };
    for (int i = 0; i < 5000 && yardPackets().size() < expected.size(); ++i)
    {
        main()->PumpConnectors();
        Sleep(1);
    }
    EXPECT_EQ(expected, yardPackets());
    // With no answer to look for, the transcript is the only sign that the request arrived. Later
    // requests on the same connection have been answered by now, so the line must be there without
    // waiting.
    EXPECT_TRUE(server.WaitForTranscript("kCreateBait 11208", 0)) << "taken without an answer";

    EXPECT_TRUE(main()->Logout(true));
    DeleteGameNets();
    EXPECT_EQ(0, server.WaitForExit(kExitWait)) << server.GetOutput();
}

// The first connection joins as a plain peer, the second as host. What the main session sends to
// its peers travels wrapped over the host's connection, and the server passes the inner packet on
// to the first one.
TEST_F(DevServerEndToEnd, TwoRelaySessionsExchangeAWrappedPacketThroughTheRelayServer)
{
    ASSERT_TRUE(StartWithScriptFile("Relay.script")) << server.GetOutput();
    const uint16_t port = server.GetPort("relay");
    CGameNet other;
    // This session is made by the test and not by the harness, so its packets have to be kept
    // explicitly; otherwise FindStagePacket could not find the forwarded one.
    sessions.KeepPacketsOf(&other);
    ASSERT_TRUE(other.Initialize(CClientNet::kModeBoth, true));
    ASSERT_TRUE(other.ConnectServer(L"127.0.0.1", port, 15000, true));
    CSendPacket join(kRelayJoin);
    join.AddInt(77);
    join.AddByte(0);
    for (int i = 0; i < 4; ++i)
        join.AddInt(i);
    ASSERT_TRUE(other.SendTCP(&join));
    // Two connections have no order between them. The test therefore waits until the server has
    // read this join before the host connects and sends something to forward.
    ASSERT_TRUE(server.WaitForTranscript("relay#1 <- kRelayJoin", 5000));

    // Set before the session is initialized and connected, so that it is a relay session from its
    // first packet on.
    relay()->SetRelaySession(true);
    ASSERT_TRUE(relay()->Initialize(CClientNet::kModeBoth, true));
    ASSERT_TRUE(relay()->ConnectServer(L"127.0.0.1", port, 15000, false));
    CSendPacket hostJoin(kRelayHostJoin);
    hostJoin.AddByte(1);
    ASSERT_TRUE(relay()->SendTCP(&hostJoin));
    CSendPacket match(kPeersConnected);
    match.AddInt(42);
    // The main session sends, although only the relay session is connected; the transcript shows
    // the packet coming in on relay#2 as kRelayWrapped.
    ASSERT_TRUE(main()->SendToPeers(&match, true));

    ASSERT_TRUE(other.WaitForPacket(kPeersConnected, 10000));
    const CReceivePacket* forwarded = FindStagePacket(kPeersConnected);
    ASSERT_NE(nullptr, forwarded);
    // Four bytes are just the int of the inner packet, so the wrapping is gone. 42 is 0x2a, in the
    // transcript 2a000000.
    ASSERT_EQ(4, forwarded->GetBodySize());
    EXPECT_EQ(42, forwarded->GetBuffer()[kPacketHeaderSize]);
    EXPECT_TRUE(InOrder(server.ReadTranscript(), { "relay#2 <- kRelayHostJoin 1025", "relay#2 <- kRelayWrapped 1044",
                                                   "relay#1 -> kPeersConnected 6107, 4 bytes: 2a000000" }));
}

TEST_F(DevServerEndToEnd, TheUdpTestEndsInAnAnsweredReport)
{
    ASSERT_TRUE(StartWithScriptFile("UdpTest.script")) << server.GetOutput();
    ASSERT_TRUE(main()->Initialize(CClientNet::kModeBoth, true));
    // The UDP side is set up before the TCP connection, because the script starts the UDP test on
    // that connection and the probe must then be able to go out.
    ASSERT_TRUE(main()->TryToUDPConnect(0));
    ASSERT_TRUE(main()->ConnectServer(L"127.0.0.1", server.GetPort("game"), 15000, false));
    ASSERT_TRUE(main()->WaitForPacket(kUdpTestResult, 10000));
    EXPECT_EQ(0, main()->GetUdpTestCountdown());
    // No logout is needed here: the script closes the connection itself after the client's report,
    // and the server then ends with "done".
    EXPECT_EQ(0, server.WaitForExit(kExitWait)) << server.GetOutput();
    EXPECT_TRUE(
        InOrder(server.ReadTranscript(),
                { "game#1 -> kUdpTestStart 5904", "udptest <- kUdpTestProbe 5903", "game#1 -> kUdpTestResult 5906",
                  "game#1 <- kUdpTestReport 5905, 1 bytes: 03", "game#1 closed by the script", "ended: done" }));
}

TEST_F(DevServerEndToEnd, RefusesABadScriptAtStartWithItsLine)
{
    EXPECT_FALSE(StartWithScript("server login a free\non a kNoSuchCommand\nend\n"));
    EXPECT_EQ(1, server.WaitForExit(kExitWait));
    EXPECT_NE(std::string::npos, server.GetOutput().find("line 2: unknown command 'kNoSuchCommand'"))
        << server.GetOutput();
}
}
