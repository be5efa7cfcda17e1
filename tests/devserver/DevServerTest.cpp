/*
 * Runs the development server inside the test's own process and talks to it through a bare socket
 * client that writes and reads plain packets. A test parses a short script, or loads the default
 * one beside the program, starts the server on free ports, connects, takes the greeting packet and
 * then compares answers byte by byte or through the client's own readers. Read is given the server
 * as well as the number of packets wanted, and is also called where the server merely has to take
 * in what was written. What cannot be seen in an answer, such as a dropped packet or a removed
 * mark, is looked up in the transcript.
 */
#include "tools/devserver/DevServer.h"
#include "client/data/CGuildData.h"
#include "client/data/CRoomInfo.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CPacketBuffer.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/guild/CGuildPackets.h"
#include "client/stages/rooms/RoomPackets.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/net/DevServerProcess.h"
#include "tests/support/net/RawDevClient.h"
#include "tests/support/net/ScriptedServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace GameProtocol;

namespace
{
// Long enough for the loopback to deliver an answer that must not come.
const DWORD kQuietWait = 300;

// Matches a text anywhere within a single line, so callers can leave out what differs from run to
// run. A text spread over two lines is not found.
bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
    {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// Parses and starts a script with default options. ADD_FAILURE records the reason without leaving
// the test; the returned false is what lets the caller's ASSERT_TRUE stop it.
bool StartServer(DevServer* server, const std::string& text)
{
    DevScript script;
    std::string error;
    if (!script.Parse(text, &error))
    {
        ADD_FAILURE() << error;
        return false;
    }
    if (!server->Start(script, DevServerOptions(), &error))
    {
        ADD_FAILURE() << error;
        return false;
    }
    return true;
}

// Uses one server of each of the four kinds, so that a kind with a binding of its own cannot
// escape the check.
TEST(DevServer, BindsEveryServerToTheLoopbackOnly)
{
    DevServer server;
    ASSERT_TRUE(
        StartServer(&server, "server login a free\nserver game b free\nserver relay c free\nserver udp d free\n"));
    const std::vector<sockaddr_in> addresses = server.GetBoundAddresses();
    // One address for each server line. The count comes first, because a server missing from the
    // list would otherwise pass the loop unnoticed.
    ASSERT_EQ(4u, addresses.size());
    for (const sockaddr_in& address : addresses)
    {
        EXPECT_EQ(htonl(INADDR_LOOPBACK), address.sin_addr.s_addr);
        // A script says "free" and the system picks the port; the address given here must already
        // hold the picked number and not the 0 that was asked for.
        EXPECT_NE(0, address.sin_port);
    }
}

// Covers three reasons to refuse, each told apart by its message: a port taken by another server,
// a settings file without a login port and a settings file that is not there.
TEST(DevServer, RefusesToStartOnAPortInUseOrWithoutTheLoginPort)
{
    DevServer first;
    ASSERT_TRUE(StartServer(&first, "server login a free\n"));
    DevScript script;
    std::string error;
    // The second script names the very port the first server was given. The first has to stay
    // alive until the second has tried, since that is what keeps the port in use.
    ASSERT_TRUE(script.Parse("server login b " + std::to_string(first.GetPort("a")) + "\n", &error));
    DevServer second;
    EXPECT_FALSE(second.Start(script, DevServerOptions(), &error));
    EXPECT_NE(std::string::npos, error.find("is in use")) << error;

    TempDirectory folder;
    // One server is announced with an address but without Port_1, so "login b config" has nowhere
    // to take its port from.
    folder.WriteFile("Config.ini", "[ServerInfo]\nCount = 1\nIP_1 = 127.0.0.1\n");
    ASSERT_TRUE(script.Parse("server login b config\n", &error));
    DevServerOptions options;
    options.configPath = folder.Join("Config.ini");
    DevServer third;
    EXPECT_FALSE(third.Start(script, options, &error));
    EXPECT_NE(std::string::npos, error.find("names no login port")) << error;
    // The same script again with only the path changed, so the different message comes from the
    // missing file alone.
    options.configPath = folder.Join("Missing.ini");
    DevServer fourth;
    EXPECT_FALSE(fourth.Start(script, options, &error));
    EXPECT_NE(std::string::npos, error.find("cannot read the settings file")) << error;
}

// Sets one limit low enough to be reached in each case, so the reason given at the end shows which
// limit was at work.
TEST(DevServer, EndsByItselfAtItsLimits)
{
    struct Case
    {
        const char* why;
        const char* limits;
        // What the client does in this case: one of Nobody, Stays and Leaves.
        int client;
        // Expected twice: as the result of Run and behind "ended: " in the transcript.
        const char* reason;
    };
    enum
    {
        Nobody,
        Stays,
        Leaves,
    };
    // The limit not under test is set far out of reach: with idle at 60000, the second case can
    // only end by its lifetime of 400 and the third by the 100 of linger after the client has
    // gone.
    const Case cases[] = {
        { "nobody connects", "limits idle 200\n", Nobody, "idle" },
        { "a silent client stays", "limits idle 60000 lifetime 400\n", Stays, "lifetime" },
        { "the client leaves", "limits idle 60000 linger 100\n", Leaves, "done" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        DevServer server;
        ASSERT_TRUE(StartServer(&server, std::string(c.limits) + "server login a free\n"));
        RawClient client;
        if (c.client != Nobody)
        {
            ASSERT_TRUE(client.Connect(server.GetPort("a")));
            // Taking the greeting makes sure that the server has accepted the client. Without it,
            // a client that closes at once could be gone before the server had counted it.
            client.Read(&server, 1);
        }
        if (c.client == Leaves)
            client.Close();
        // The difference is unsigned, so it is right even when the tick counter wraps around
        // during the run.
        const DWORD start = GetTickCount();
        // Returns only when the server ends by itself, with the reason as its result.
        EXPECT_EQ(c.reason, server.Run());
        EXPECT_LT(GetTickCount() - start, kWait);
        EXPECT_TRUE(Contains(server.GetTranscript(), std::string("ended: ") + c.reason));
    }
}

// Puts each kind of field a script can name into one packet and compares its whole body, so a
// wrong width or byte order anywhere moves what follows.
TEST(DevServer, WritesEveryFieldKindLittleEndian)
{
    DevServer server;
    // The text is written in the script as UTF-8, where C3 A9 is one character, and has to arrive
    // as the single 16-bit unit E9 00. The "str" field stays at one byte a character.
    ASSERT_TRUE(StartServer(&server, "server login a free\n"
                                     "on a connect\n"
                                     "  send kLoginReply\n"
                                     "    i8 -1 u8 255 i16 -2 u16 65535 i32 -3 u32 0x80000000 i64 0x0102030405060708\n"
                                     "    text \"H\xc3\xa9\" str \"ok\" guid {12345678-9ABC-DEF0-0102-030405060708}\n"
                                     "    bytes 0a0B port a\n"
                                     "    records i16\n"
                                     "      record u8 1 text \"\"\n"
                                     "      record u8 2 text \"x\"\n"
                                     "    end\n"
                                     "  end\n"
                                     "end\n"));
    RawClient client;
    ASSERT_TRUE(client.Connect(server.GetPort("a")));
    // The first packet is the greeting that tells the coding, here plain; the second is the
    // script's own. This is why the other tests read one packet right after they connect.
    const std::vector<CReceivePacket> packets = client.Read(&server, 2);
    ASSERT_EQ(2u, packets.size());
    EXPECT_EQ(CPacketCoder::kModePlain, packets[0].GetCommand());
    EXPECT_EQ(kLoginReply, packets[1].GetCommand());
    // The system chose the port, so the two bytes expected for "port a" are worked out at run
    // time, low byte first.
    const uint16_t port = server.GetPort("a");
    // In the script's order: -2 is FE FF, 0x80000000 is 00 00 00 80, and texts end in a zero of
    // their own character size. The guid swaps its first three groups (78 56 34 12, BC 9A, F0 DE)
    // and keeps its last eight bytes as written. The records begin with their count as an i16, 2
    // 0; the first is 1 and an empty text, 1 0 0, the second 2 and "x", 2 'x' 0 0 0.
    const std::vector<uint8_t> expected = {
        0xFF,
        0xFF,
        0xFE,
        0xFF,
        0xFF,
        0xFF,
        0xFD,
        0xFF,
        0xFF,
        0xFF,
        0x00,
        0x00,
        0x00,
        0x80,
        8,
        7,
        6,
        5,
        4,
        3,
        2,
        1,
        'H',
        0,
        0xE9,
        0,
        0,
        0,
        'o',
        'k',
        0,
        0x78,
        0x56,
        0x34,
        0x12,
        0xBC,
        0x9A,
        0xF0,
        0xDE,
        1,
        2,
        3,
        4,
        5,
        6,
        7,
        8,
        0x0A,
        0x0B,
        uint8_t(port & 0xFF),
        uint8_t(port >> 8),
        2,
        0,
        1,
        0,
        0,
        2,
        'x',
        0,
        0,
        0,
    };
    EXPECT_EQ(expected, Body(packets[1]));
}

// Sends a packet with a wrong checksum, the same one intact and then a broken header on one
// connection, to show that a bad checksum costs only the packet itself.
TEST(DevServer, LogsAndDropsMalformedPacketsWithoutAnsweringThem)
{
    DevServer server;
    ASSERT_TRUE(StartServer(&server, "server login a free\non a kKeepAlive\n  send kLogoutReply\n  end\nend\n"));
    RawClient client;
    ASSERT_TRUE(client.Connect(server.GetPort("a")));
    ASSERT_EQ(1u, client.Read(&server, 1).size());
    // The second argument spoils the checksum. With no body given the packet carries two bytes, 01
    // 00, which the transcript line below repeats.
    client.Write(PlainPacket(kKeepAlive, true));
    EXPECT_TRUE(client.Read(&server, 1, kQuietWait).empty());
    // The same command is answered now, so the silence before was due to the checksum, and the
    // connection has survived it.
    client.Write(PlainPacket(kKeepAlive, false));
    const std::vector<CReceivePacket> answer = client.Read(&server, 1);
    ASSERT_EQ(1u, answer.size());
    EXPECT_EQ(kLogoutReply, answer[0].GetCommand());
    // A header whose body size no packet can have breaks the stream.
    client.Write({ 0, 0, 0, 0, 0xA3, 0x0F, 0xFF, 0x7F });
    // In the header above, A3 0F is the command 4003 and FF 7F a body size of 32767. No answer is
    // expected; the read gives the server time to take the bytes before the transcript is fetched.
    client.Read(&server, 1, kQuietWait);
    const std::vector<std::string> transcript = server.GetTranscript();
    EXPECT_TRUE(Contains(transcript, "a#1 <- kKeepAlive 4003, 2 bytes: 0100 (bad checksum, dropped)"));
    EXPECT_TRUE(Contains(transcript, "a#1 -> kLogoutReply 4008, 0 bytes"));
    EXPECT_TRUE(Contains(transcript, "a#1 <- malformed stream, its bytes dropped"));
}

// An echoed u16 as f32 is the number the u16 holds (0x1234: 4660.0, bytes 00A09145).
TEST(DevServer, EchoesBytesOfTheRequestAndSendsNothingForATooShortOne)
{
    DevServer server;
    // The number behind an echoed kind is an offset in the request's body: the byte at 0, a
    // literal 0, the short at 1, and the same short once more as a float.
    ASSERT_TRUE(StartServer(&server, "server game a free\n"
                                     "on a kMemoPageRequest\n  send kMemoPage\n"
                                     "    echo i8 0 i8 0 echo i16 1 echo u16f32 1\n  end\nend\n"));
    RawClient client;
    ASSERT_TRUE(client.Connect(server.GetPort("a")));
    ASSERT_EQ(1u, client.Read(&server, 1).size());
    // The byte at offset 0 is 2 and the short at offset 1 is 0x1234, so the answer is 2, the
    // literal 0, 34 12 and then 4660.0 as 00 A0 91 45.
    client.Write(PlainPacket(kMemoPageRequest, false, { 2, 0x34, 0x12, 0, 0 }));
    const std::vector<CReceivePacket> answer = client.Read(&server, 1);
    ASSERT_EQ(1u, answer.size());
    EXPECT_EQ(std::vector<uint8_t>({ 2, 0, 0x34, 0x12, 0x00, 0xA0, 0x91, 0x45 }), Body(answer[0]));
    // The short at offset 1 needs a body of three bytes and this one has two. The byte at offset 0
    // could still be echoed, but the answer is left out as a whole and not sent in part.
    client.Write(PlainPacket(kMemoPageRequest, false, { 2, 0x34 }));
    EXPECT_TRUE(client.Read(&server, 1, kQuietWait).empty());
    EXPECT_TRUE(Contains(server.GetTranscript(), "its request is too short to echo; not sent"));
}

// The handler's "body 00000000" is compared with the first four bytes only. There is no other
// handler for the command, so a request that does not match gets no answer at all.
TEST(DevServer, AnswersOnlyTheRequestsWhoseBodyStartsAsItsHandlerSays)
{
    DevServer server;
    ASSERT_TRUE(StartServer(&server,
                            "server game a free\n"
                            "on a kGuildMembersRequest body 00000000\n  send kGuildMembers\n    i16 0\n  end\nend\n"));
    RawClient client;
    ASSERT_TRUE(client.Connect(server.GetPort("a")));
    ASSERT_EQ(1u, client.Read(&server, 1).size());
    struct Case
    {
        const char* why;
        std::vector<uint8_t> body;
        bool answered;
    };
    // Both ways to fail are here, a differing byte and a body that ends too early, next to both
    // ways to match, exactly and with a further byte behind the start.
    const Case cases[] = {
        { "the first records", { 0, 0, 0, 0 }, true },
        { "more after record 33", { 33, 0, 0, 0 }, false },
        { "a body shorter than the start", { 0, 0 }, false },
        { "the start and more", { 0, 0, 0, 0, 9 }, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        client.Write(PlainPacket(kGuildMembersRequest, false, c.body));
        // An expected answer gets the long wait and returns as soon as it is there. Silence has to
        // be sat out in full, so it gets the short one.
        const std::vector<CReceivePacket> answer = client.Read(&server, 1, c.answered ? kWait : kQuietWait);
        ASSERT_EQ(c.answered ? 1u : 0u, answer.size());
        if (c.answered)
        {
            EXPECT_EQ(kGuildMembers, answer[0].GetCommand());
        }
    }
}

TEST(DevServer, AnswersARequestWithTheFirstHandlerWhoseFieldMatchesElseTheFallback)
{
    DevServer server;
    // The first two handlers have the same condition and differ only in their answer, 3 or 30,
    // which shows which one was taken. The last has no condition and serves as the fallback.
    ASSERT_TRUE(StartServer(&server,
                            "server game a free\n"
                            "on a kEnterRoom when i16 0 3\n  send kEnterRoomResult\n    i16 3\n  end\nend\n"
                            "on a kEnterRoom when i16 0 3\n  send kEnterRoomResult\n    i16 30\n  end\nend\n"
                            "on a kEnterRoom when text 2 \"Ann\"\n  send kEnterRoomResult\n    i16 7\n  end\nend\n"
                            "on a kEnterRoom\n  send kEnterRoomResult\n    i16 -1\n  end\nend\n"));
    RawClient client;
    ASSERT_TRUE(client.Connect(server.GetPort("a")));
    ASSERT_EQ(1u, client.Read(&server, 1).size());
    struct Case
    {
        const char* why;
        std::vector<uint8_t> body;
        int16_t answer;
    };
    // "i16 0 3" wants the short at offset 0 to be 3, "text 2" a text that starts at offset 2. A
    // text counts up to its closing zero, so "Anna" is not "Ann", and a body of one byte cannot
    // hold the short and falls through.
    const Case cases[] = {
        { "the first of two matching handlers", { 3, 0 }, 3 },
        { "a text field", { 9, 0, 'A', 0, 'n', 0, 'n', 0, 0, 0 }, 7 },
        { "a longer text is another", { 9, 0, 'A', 0, 'n', 0, 'n', 0, 'a', 0, 0, 0 }, -1 },
        { "no condition matches: the fallback", { 4, 0 }, -1 },
        { "a request too short for the field: the fallback", { 3 }, -1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        client.Write(PlainPacket(kEnterRoom, false, c.body));
        const std::vector<CReceivePacket> answer = client.Read(&server, 1);
        ASSERT_EQ(1u, answer.size());
        // The answer is a single short, low byte first, so the fallback's -1 is FF FF.
        EXPECT_EQ(std::vector<uint8_t>({ uint8_t(c.answer & 0xFF), uint8_t((c.answer >> 8) & 0xFF) }), Body(answer[0]));
    }
    // Repeats the request that two handlers match and listens on after the first answer: the
    // second handler must not add its 30.
    client.Write(PlainPacket(kEnterRoom, false, { 3, 0 }));
    ASSERT_EQ(1u, client.Read(&server, 1).size());
    EXPECT_TRUE(client.Read(&server, 1, kQuietWait).empty()) << "one answer only";
}

// A mark is state kept for a connection and changed by handlers. Two clients on the same server
// show that it is not shared between them.
TEST(DevServer, ChoosesAHandlerByTheConnectionsOwnMarkUntilItIsCleared)
{
    DevServer server;
    // kQuickJoin sets the mark and kRoomLeave removes it, both without sending anything. The
    // marked handler for kRoomStart stands before the plain one, and the answer, 7 or 1, tells
    // which was used.
    ASSERT_TRUE(StartServer(&server, "server game a free\n"
                                     "on a kQuickJoin\n  mark room\nend\n"
                                     "on a kRoomLeave\n  unmark room\nend\n"
                                     "on a kRoomStart when marked room\n  send kRoomMatchHost\n    u8 7\n  end\nend\n"
                                     "on a kRoomStart\n  send kRoomMatchHost\n    u8 1\n  end\nend\n"));
    RawClient marked;
    RawClient other;
    for (RawClient* client : { &marked, &other })
    {
        ASSERT_TRUE(client->Connect(server.GetPort("a")));
        ASSERT_EQ(1u, client->Read(&server, 1).size());
    }
    struct Case
    {
        const char* why;
        RawClient* client;
        // A command sent just before the start to change the mark; 0 sends none. It gets no
        // answer, so the next packet read belongs to the start.
        int16_t before;
        uint8_t answer;
    };
    // The cases run in this order on purpose, each on the marks left by those before it. The last
    // one finds a connection marked twice, and a single kRoomLeave is enough to clear it.
    const Case cases[] = {
        { "no mark yet: the fallback", &marked, 0, 1 },
        { "marked: the marked handler alone", &marked, kQuickJoin, 7 },
        { "the mark is the connection's own", &other, 0, 1 },
        { "marked twice is marked once", &marked, kQuickJoin, 7 },
        { "unmarked: the fallback again", &marked, kRoomLeave, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        if (c.before != 0)
            c.client->Write(PlainPacket(c.before, false, {}));
        c.client->Write(PlainPacket(kRoomStart, false, {}));
        const std::vector<CReceivePacket> answer = c.client->Read(&server, 1);
        ASSERT_EQ(1u, answer.size());
        EXPECT_EQ(std::vector<uint8_t>{ c.answer }, Body(answer[0]));
    }
    // The last start was answered with 1; a 7 behind it would mean that both handlers had run.
    EXPECT_TRUE(marked.Read(&server, 1, kQuietWait).empty()) << "one answer only";
    bool noted = false;
    for (const std::string& line : server.GetTranscript())
        noted = noted || line.find("unmarked room") != std::string::npos;
    EXPECT_TRUE(noted);
}

// The default script's guardian room: the lobby's guardian quick join enters it with its record
// (match type 2, four places) and its guardian slots as the room screens read them; its start is
// the guardian battle's, and leaving it leaves the made room's start to the basic match. A quick
// join of any other room finds none, so the lobby makes one.
TEST(DevServer, TheDefaultScriptsGuardianRoomIsQuickJoinedWithItsGuardianSlots)
{
    // The default script has the program's name. Cutting four characters takes off ".exe", so
    // server.exe leads to server.script in the same folder.
    const std::string program = DevServerProcess::ProgramPath();
    DevScript script;
    std::string error;
    ASSERT_TRUE(script.Load(program.substr(0, program.size() - 4) + ".script", &error)) << error;
    // Changed between loading and starting, because Start is what binds the ports. With free ports
    // the test neither needs a settings file nor meets a server already running.
    for (ScriptServer& scriptServer : script.m_servers)
        scriptServer.portKind = ScriptServer::FreePort;
    script.m_coding = DevScript::CodingPlain;
    DevServer server;
    ASSERT_TRUE(server.Start(script, DevServerOptions(), &error)) << error;
    RawClient client;
    ASSERT_TRUE(client.Connect(server.GetPort("channel1")));
    ASSERT_EQ(1u, client.Read(&server, 1).size());

    // The second byte is the match type wanted. With 0 the script finds no room and answers -3, FD
    // FF as a short; the 2 sent next is the guardian type.
    client.Write(PlainPacket(kQuickJoin, false, { 0, 0, 0, 0 }));
    std::vector<CReceivePacket> answers = client.Read(&server, 1);
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(kEnterRoomResult, answers[0].GetCommand());
    EXPECT_EQ(std::vector<uint8_t>({ 0xFD, 0xFF, 0, 0, 0, 0, 0, 0 }), Body(answers[0])) << "-3: no such room";

    client.Write(PlainPacket(kQuickJoin, false, { 0, 2, 0, 0 }));
    // Six packets follow one request: the result, the users, the room's record, the closed places,
    // the guardian slots and the details of those slots. The checks below go by this order.
    answers = client.Read(&server, 6);
    ASSERT_EQ(6u, answers.size());
    EXPECT_EQ(kEnterRoomResult, answers[0].GetCommand());
    EXPECT_EQ(std::vector<uint8_t>({ 0, 0, 0, 0, 0, 0, 0, 7 }), Body(answers[0])) << "result 0, a game room on court 7";
    ASSERT_EQ(kRoomUserList, answers[1].GetCommand());
    int count = 0;
    // The list begins with its count. Reading it moves the packet's cursor to the first user, so
    // it has to come before ReadRoomUserEntry.
    ASSERT_TRUE(ReadRoomShort(&answers[1], &count));
    ASSERT_EQ(1, count) << "the client alone";
    RoomUserEntry entry;
    ASSERT_TRUE(ReadRoomUserEntry(&answers[1], false, false, &entry));
    EXPECT_EQ(L"Tomas", std::wstring(entry.m_user.m_name));
    ASSERT_EQ(kRoomInfo, answers[2].GetCommand());
    CRoomInfo room;
    ASSERT_TRUE(room.ReadFromPacket(&answers[2], false));
    EXPECT_EQ(2, room.m_settings[0]) << "match type 2, guardian";
    EXPECT_EQ(4, room.m_settings[2]) << "four places";
    ASSERT_EQ(kRoomPlacesClosed, answers[3].GetCommand());
    uint8_t closed[8] = {};
    ASSERT_TRUE(ReadRoomPlacesClosed(&answers[3], 8, closed));
    // One byte for each of eight places, 1 for closed: the client sits in place 0 and places 1 to
    // 3 are shut.
    EXPECT_EQ(std::vector<uint8_t>({ 0, 1, 1, 1, 0, 0, 0, 0 }), std::vector<uint8_t>(closed, closed + 8))
        << "the places around the client's closed, so it may start alone";
    ASSERT_EQ(kRoomGuardianSlots, answers[4].GetCommand());
    uint8_t guardians[3] = {};
    ASSERT_TRUE(ReadRoomGuardianSlots(&answers[4], guardians));
    EXPECT_EQ(std::vector<uint8_t>({ 1, 0, 0 }), std::vector<uint8_t>(guardians, guardians + 3)) << "Titanor alone";
    ASSERT_EQ(kRoomGuardianSlotInfo, answers[5].GetCommand());
    std::vector<RoomGuardianSlotInfo> slots;
    ASSERT_TRUE(ReadRoomGuardianSlotInfo(&answers[5], &slots));
    // Only the filled slot has details, so there is one entry for the three slots of the packet
    // before.
    ASSERT_EQ(1u, slots.size());
    EXPECT_EQ(0, slots[0].m_slot);
    EXPECT_EQ(100, slots[0].m_value);
    EXPECT_EQ(std::vector<uint8_t>({ 40, 50, 30, 30 }), std::vector<uint8_t>(slots[0].m_bytes, slots[0].m_bytes + 4));

    // Leaving takes the guardian mark off the connection again, which decides how the next start
    // is handled.
    client.Write(PlainPacket(kRoomLeave, false, {}));
    answers = client.Read(&server, 1);
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(kRoomClosed, answers[0].GetCommand());
    // The start of a match. Its answer is only counted here; which match it was is read from the
    // transcript, where the basic one names players 0 and 1.
    client.Write(PlainPacket(kPeersConnected, false, {}));
    ASSERT_EQ(1u, client.Read(&server, 1).size());
    bool unmarked = false;
    bool basic = false;
    for (const std::string& line : server.GetTranscript())
    {
        unmarked = unmarked || line.find("unmarked guardian") != std::string::npos;
        basic = basic || line.find("starts a match of players 0 1,") != std::string::npos;
    }
    EXPECT_TRUE(unmarked);
    EXPECT_TRUE(basic) << "out of the guardian room, the made room's match";
}

// The default script's chat room: entering "Town square" answers with the chat room's kind, its
// users with their places (read as the chat room reads them) and its record; a floor click comes
// back to the sender as the walk of its avatar to the clicked target.
TEST(DevServer, TheDefaultScriptsTownSquareListsItsUsersWithPlacesAndWalksTheSendersAvatar)
{
    const std::string program = DevServerProcess::ProgramPath();
    DevScript script;
    std::string error;
    ASSERT_TRUE(script.Load(program.substr(0, program.size() - 4) + ".script", &error)) << error;
    for (ScriptServer& scriptServer : script.m_servers)
        scriptServer.portKind = ScriptServer::FreePort;
    script.m_coding = DevScript::CodingPlain;
    DevServer server;
    ASSERT_TRUE(server.Start(script, DevServerOptions(), &error)) << error;
    RawClient client;
    ASSERT_TRUE(client.Connect(server.GetPort("channel1")));
    ASSERT_EQ(1u, client.Read(&server, 1).size());

    // The room number as a short, 5, and one more byte. Room 5 is a chat room, so its answers have
    // another form than those of the game room above.
    client.Write(PlainPacket(kEnterRoom, false, { 5, 0, 0 }));
    std::vector<CReceivePacket> answers = client.Read(&server, 3);
    ASSERT_EQ(3u, answers.size());
    EXPECT_EQ(kEnterRoomResult, answers[0].GetCommand());
    EXPECT_EQ(std::vector<uint8_t>({ 0, 0, 1, 0, 0, 0, 0, 1 }), Body(answers[0])) << "result 0, chat kind 0, court 1";
    ASSERT_EQ(kRoomUserList, answers[1].GetCommand());
    int count = 0;
    ASSERT_TRUE(ReadRoomShort(&answers[1], &count));
    ASSERT_EQ(3, count);
    std::vector<std::wstring> names;
    // Used again for each user, so after the loop it holds the last one, Dee, whose place and
    // target are checked below.
    RoomUserEntry entry;
    for (int index = 0; index < count; ++index)
    {
        // The first flag is true for a chat room, whose entries carry a place and a target; the
        // guardian room's list is read with false. A wrong flag would put the cursor out of step
        // for the users that follow.
        ASSERT_TRUE(ReadRoomUserEntry(&answers[1], true, false, &entry)) << index;
        names.push_back(entry.m_user.m_name);
    }
    EXPECT_EQ(std::vector<std::wstring>({ L"Tomas", L"Cara", L"Dee" }), names);
    // The cursor must stand exactly at the packet's end. The names alone would not show fields
    // left over behind the last user.
    EXPECT_EQ(answers[1].GetPacketLength(), answers[1].GetCursor()) << "bytes left behind the users";
    EXPECT_FLOAT_EQ(30.0f, entry.m_x);
    EXPECT_FLOAT_EQ(-20.0f, entry.m_targetZ) << "Dee walks across";
    EXPECT_EQ(kRoomInfo, answers[2].GetCommand());

    // u8 0, the place (0, 0) and the target (42.5, -17).
    std::vector<uint8_t> body(17, 0);
    // The body has one byte, two floats for the place and two for the target: 1 + 8 + 8 = 17. The
    // target therefore starts at offset 9, and the place stays zero.
    const float target[2] = { 42.5f, -17.0f };
    std::memcpy(body.data() + 9, target, sizeof target);
    client.Write(PlainPacket(kChatRoomMove, false, body));
    answers = client.Read(&server, 1);
    ASSERT_EQ(1u, answers.size());
    ASSERT_EQ(kChatRoomWalk, answers[0].GetCommand());
    ChatRoomWalkRecord walk = {};
    ASSERT_TRUE(ReadChatRoomWalk(&answers[0], &walk));
    // The id of the sender's own avatar, which is the first user in the list above.
    EXPECT_EQ(0, walk.m_id);
    EXPECT_FLOAT_EQ(42.5f, walk.m_targetX);
    EXPECT_FLOAT_EQ(-17.0f, walk.m_targetZ);
}

// The guild data of one test, put back on every way out.
struct ScopedGuildData
{
    // Also cleared on the way in, because the guild data is a singleton and may still hold what
    // ran before.
    ScopedGuildData() { CGuildData::GetInstance()->ResetForTests(); }
    ~ScopedGuildData() { CGuildData::GetInstance()->ResetForTests(); }
};

// Asks for each of the guild window's lists once, reads the answers with the client's own readers
// and only then looks at the stored data.
TEST(DevServer, TheDefaultScriptAnswersTheGuildWindowsRequestsWithRecordsItsReadersTake)
{
    // The script beside the program, its servers on free ports and its packets plain for the bare client.
    const std::string program = DevServerProcess::ProgramPath();
    DevScript script;
    std::string error;
    ASSERT_TRUE(script.Load(program.substr(0, program.size() - 4) + ".script", &error)) << error;
    for (ScriptServer& scriptServer : script.m_servers)
        scriptServer.portKind = ScriptServer::FreePort;
    script.m_coding = DevScript::CodingPlain;
    DevServer server;
    ASSERT_TRUE(server.Start(script, DevServerOptions(), &error)) << error;
    RawClient client;
    ASSERT_TRUE(client.Connect(server.GetPort("channel1")));
    ASSERT_EQ(1u, client.Read(&server, 1).size());
    // Declared before the first answer is read, so that the data is emptied even when an ASSERT in
    // the loop ends the test early.
    ScopedGuildData scoped;
    CGuildData* guild = CGuildData::GetInstance();

    struct Case
    {
        int16_t request;
        std::vector<uint8_t> body;
        int16_t answer;
        // The reader for the records of this answer. It continues at the cursor where ReadReply
        // has left the packet.
        std::function<bool(CReceivePacket*)> read;
    };
    // Four zero bytes ask for the first records, the form the list handlers of the script answer
    // to; the own guild is asked for without a body.
    const std::vector<uint8_t> fromStart = { 0, 0, 0, 0 };
    const Case cases[] = {
        { kGuildOwnRequest, {}, kGuildOwn, [&](CReceivePacket* packet) { return guild->ReadOwnGuild(packet); } },
        { kGuildListRequest, fromStart, kGuildList,
          [&](CReceivePacket* packet) { return guild->ReadGuildList(packet); } },
        { kGuildMembersRequest, fromStart, kGuildMembers,
          [&](CReceivePacket* packet) { return guild->ReadMembers(packet); } },
        { kGuildApplicantsRequest, fromStart, kGuildApplicants,
          [&](CReceivePacket* packet) { return guild->ReadApplicants(packet); } },
        { kGuildGoldLogRequest, fromStart, kGuildGoldLog,
          [&](CReceivePacket* packet) { return guild->ReadGoldLog(packet); } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(GetCommandName(c.request));
        client.Write(PlainPacket(c.request, false, c.body));
        std::vector<CReceivePacket> answer = client.Read(&server, 1);
        ASSERT_EQ(1u, answer.size());
        ASSERT_EQ(c.answer, answer[0].GetCommand());
        // The guild window's own way: the head of the answer, then the records behind it, to the end.
        GuildReply reply;
        ASSERT_TRUE(CGuildPackets::ReadReply(&answer[0], &reply));
        // A result of 0 is success. It belongs to the head, which has to be read first, since the
        // record readers take the packet from behind it.
        EXPECT_EQ(0, reply.m_result);
        EXPECT_TRUE(c.read(&answer[0]));
        EXPECT_FALSE(answer[0].HasReadError());
        // Together with the read error check this holds script and reader to the same record
        // layout: one finds records too short, the other records too long.
        EXPECT_EQ(answer[0].GetPacketLength(), answer[0].GetCursor()) << "bytes left behind the records";
    }

    // Looked at after all five answers, so it also shows that no reader wipes out what another has
    // stored.
    const CGuildInfo& own = guild->GetOwnGuild();
    EXPECT_EQ(L"Baseliners", own.m_name);
    EXPECT_EQ(L"Tomas", own.m_masterName);
    EXPECT_EQ(std::vector<std::wstring>{ L"Ria" }, own.m_subMasterNames);
    EXPECT_EQ(2, own.m_applicantCount);
    ASSERT_EQ(4, guild->GetGuildCount());
    EXPECT_EQ(L"Aces High", guild->GetGuild(3)->m_name);
    EXPECT_EQ((std::vector<uint8_t>{ 0, 1, 2, 3, 4 }), guild->GetGuild(3)->m_entryChecks);
    ASSERT_EQ(4, guild->GetMemberCount());
    EXPECT_EQ(3, guild->GetMember(0)->m_grade);
    EXPECT_STREQ(L"Emil", guild->GetMember(3)->m_name);
    ASSERT_EQ(2, guild->GetApplicantCount());
    EXPECT_STREQ(L"Gus", guild->GetApplicant(1)->m_name);
    ASSERT_EQ(2, guild->GetGoldLogCount());
    // Amounts in the gold log are signed, and a negative one has to come through the reader
    // unchanged.
    EXPECT_EQ(-2000, guild->GetGoldLog(1)->m_amount);

    // Asking for more after the last record held gets nothing: the lists hold no duplicates.
    for (int16_t request : { kGuildListRequest, kGuildMembersRequest, kGuildApplicantsRequest })
    {
        SCOPED_TRACE(GetCommandName(request));
        // The body is 44 as a four-byte number, the last record already held. The script answers
        // these lists only from the start, so silence is the right reply here.
        client.Write(PlainPacket(request, false, { 44, 0, 0, 0 }));
        EXPECT_TRUE(client.Read(&server, 1, kQuietWait).empty());
    }
}
}
