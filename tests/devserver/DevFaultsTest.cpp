/*
 * Tests how a development server takes faults: as text, as startup options, and as lines of a cue
 * file read while it runs. The server runs inside the test itself, so it answers only while a
 * client's Read or ServeUntil is serving it. What a client receives shows whether the request was
 * answered, and the server's transcript shows which connection was hit and why.
 */
#include "tools/devserver/DevFaults.h"
#include "client/net/GameProtocol.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/net/RawDevClient.h"
#include "tools/devserver/DevServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace GameProtocol;

namespace
{
// A read that should stay empty uses up its whole wait, so this one is short; kWait is for packets
// that should come.
const DWORD kQuietWait = 300;

// Matches any part of a line, so a test can name just the words it depends on.
bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
    {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// Two servers that answer a keep-alive with a logout reply, faults as given.
const char kScript[] = "server login a free\nserver game b free\n"
                       "on login kKeepAlive\n  send kLogoutReply\n  end\nend\n"
                       "on game kKeepAlive\n  send kLogoutReply\n  end\nend\n";

// Parse and Start share one error text, and Start is not reached after a failed Parse, so the text
// reported belongs to the step that failed. Callers wrap this in ASSERT_TRUE, since ADD_FAILURE
// alone does not stop a test.
bool StartServer(DevServer* server, const DevServerOptions& options)
{
    DevScript script;
    std::string error;
    if (!script.Parse(kScript, &error) || !server->Start(script, options, &error))
    {
        ADD_FAILURE() << error;
        return false;
    }
    return true;
}

// Until the server's transcript holds the text, serving it meanwhile.
bool ServeUntil(DevServer* server, const std::string& text)
{
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kWait)
    {
        server->Step(5);
        if (Contains(server->GetTranscript(), text))
            return true;
    }
    return false;
}
}

TEST(DevFaults, ReadsAFaultAsAnActionAServerAndOnRequestsACommand)
{
    struct Case
    {
        const char* text;
        bool withCommand;
        bool read;
        const char* described;
    };
    // The flag decides whether a command must follow: "close game" is read without it and refused
    // with it, "close game kLogin" the other way round. The proxy can only be silenced, and only
    // without a command.
    const Case cases[] = {
        { "close game kBuyProducts", true, true, "close game on kBuyProducts" },
        { "silence login kLogin", true, true, "silence login on kLogin" },
        { "close game", false, true, "close game" },
        { "silence proxy", false, true, "silence proxy" },
        { "close proxy", false, false, "" },
        { "silence proxy kLogin", true, false, "" },
        { "close game", true, false, "" },
        { "close game kLogin", false, false, "" },
        { "drop game kLogin", true, false, "" },
        { "close game kNoSuchCommand", true, false, "" },
        { "close game kLogin more", true, false, "" },
        { "", false, false, "" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        DevFault fault;
        std::string error;
        EXPECT_EQ(c.read, DevFaults::Parse(c.text, c.withCommand, &fault, &error)) << error;
        if (c.read)
            EXPECT_EQ(c.described, fault.Describe());
        else
            EXPECT_FALSE(error.empty());
    }
}

// A request fault sets off on its own server's (or kind's) request only, in place of the answer;
// a silenced connection stays open, its later requests logged and never answered.
TEST(DevFaults, ARequestClosesOrSilencesItsConnectionInPlaceOfTheAnswer)
{
    struct Case
    {
        const char* fault;
        const char* server;
        const char* note;
        bool answered;
    };
    // The first two rows reach the same server by its kind and by its name. In the last two, the
    // other kind or another command is named, so the normal answer must still come.
    const Case cases[] = {
        { "close login kKeepAlive", "a", "a#1 closed by a fault on kKeepAlive", false },
        { "close a kKeepAlive", "a", "a#1 closed by a fault on kKeepAlive", false },
        { "silence game kKeepAlive", "b", "b#1 silenced by a fault on kKeepAlive", false },
        { "close game kKeepAlive", "a", "a#1 -> kLogoutReply 4008", true },
        { "close game kLogout", "b", "b#1 -> kLogoutReply 4008", true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fault);
        // A new server for each case starts the connection numbers again, which is why the notes
        // can expect #1.
        DevServer server;
        DevServerOptions options;
        options.faults.push_back(c.fault);
        ASSERT_TRUE(StartServer(&server, options));
        RawClient client;
        ASSERT_TRUE(client.Connect(server.GetPort(c.server)));
        // Takes the packet sent on connecting, so the later reads count answers only.
        ASSERT_EQ(1u, client.Read(&server, 1).size());
        client.Write(PlainPacket(kKeepAlive, false));
        EXPECT_EQ(c.answered ? 1u : 0u, client.Read(&server, 1, c.answered ? kWait : kQuietWait).size());
        EXPECT_TRUE(Contains(server.GetTranscript(), c.note));
        // Only a silenced connection can carry a second request; a closed one has nothing left to
        // test.
        if (std::string(c.fault).find("silence") == 0)
        {
            client.Write(PlainPacket(kKeepAlive, false));
            EXPECT_TRUE(client.Read(&server, 1, kQuietWait).empty());
            EXPECT_TRUE(ServeUntil(&server, "b#1 <- kKeepAlive 4003, 2 bytes: 0100 (silenced, not answered)"));
        }
    }
}

// The cue file's whole lines, each once: a line still being written waits for its end, a line the
// server cannot read is noted, a cue without a connection to hit is noted too.
TEST(DevFaults, TakesEachWholeLineOfTheCueFileOnce)
{
    // Declared before the server, so it is destroyed after it and the cue path outlives its
    // reader.
    TempDirectory folder;
    DevServer server;
    DevServerOptions options;
    options.cuePath = folder.Join("cues.txt");
    ASSERT_TRUE(StartServer(&server, options));
    // The numbers run on across both servers: login connects first and becomes a#1, game becomes
    // b#2. The cue notes below rely on this order.
    RawClient login;
    RawClient game;
    ASSERT_TRUE(login.Connect(server.GetPort("a")));
    ASSERT_EQ(1u, login.Read(&server, 1).size());
    ASSERT_TRUE(game.Connect(server.GetPort("b")));
    ASSERT_EQ(1u, game.Read(&server, 1).size());

    // The second line has no line end yet. Had the server acted on it early, the login connection
    // would not get its answer below.
    ASSERT_TRUE(folder.WriteFile("cues.txt", "silence game\nclose lo"));
    ASSERT_TRUE(ServeUntil(&server, "b#2 silenced by a fault on cue"));
    game.Write(PlainPacket(kKeepAlive, false));
    EXPECT_TRUE(game.Read(&server, 1, kQuietWait).empty());
    login.Write(PlainPacket(kKeepAlive, false));
    EXPECT_EQ(1u, login.Read(&server, 1).size());

    // Repeats the line already taken and completes the unfinished one. Of the new lines, one has
    // an unknown action and the other is a readable fault with no connection to hit.
    ASSERT_TRUE(folder.WriteFile("cues.txt", "silence game\nclose login\nshut game\nclose relay\n"));
    ASSERT_TRUE(ServeUntil(&server, "a#1 closed by a fault on cue"));
    EXPECT_TRUE(ServeUntil(&server, "cue not taken: a fault is \"<close|silence> <server>\", not \"shut game\""));
    EXPECT_TRUE(ServeUntil(&server, "fault: close relay on cue found no connection"));
    // Reading the file again from its start would silence the game connection a second time, so
    // exactly one such note proves that the first line was not repeated.
    size_t silenced = 0;
    for (const std::string& line : server.GetTranscript())
        silenced += line.find("silenced by a fault") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1u, silenced);
}
