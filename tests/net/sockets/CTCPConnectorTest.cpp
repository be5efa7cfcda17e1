/*
 * Runs CTCPConnector against a scripted server on the loopback and checks the key exchange, packet
 * framing, checksums, serials and closing. The server queues a key message and packets, Connect
 * takes the key, and repeated ReceivePacket calls hand complete packets to RecordingOwner. The
 * owner has to pass key messages back through ApplyKeyMessage, as the connector refuses to send
 * until a key has been applied. Since packets arrive only while the connector is pumped, tests
 * wait for a condition with PumpUntil and then pump a few times more to show that nothing extra
 * comes.
 */
#include "client/net/sockets/CTCPConnector.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sockets/CTCPConnectorOwner.h"
#include "tests/support/net/NetLogCapture.h"
#include "tests/support/net/ScriptedServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Takes key messages as the client network object does, and records everything else.
class RecordingOwner : public CTCPConnectorOwner
{
public:
    struct Packet
    {
        int16_t command;
        std::vector<uint8_t> body;
    };

    explicit RecordingOwner(CTCPConnector* connector) : connector(connector) {}

    void OnReceivePacket(CReceivePacket* packet) override { packets.push_back(Copy(packet)); }
    void OnDisconnect() override { ++disconnects; }
    // Runs from within the connector's receive pass and calls back into the same connector. The
    // key is applied here, before the packets behind it are decoded. A stream connection passes no
    // source address, hence the null check.
    void ProcessSystemPacket(CReceivePacket* packet, const sockaddr_in* source) override
    {
        EXPECT_EQ(nullptr, source);
        systemPackets.push_back(Copy(packet));
        connector->ApplyKeyMessage(packet);
    }

    // Keeps the bytes between the header and the packet's full length, so that tests can compare
    // bodies after the callback has returned.
    static Packet Copy(const CReceivePacket* packet)
    {
        return { packet->GetCommand(), std::vector<uint8_t>(packet->GetBuffer() + kPacketHeaderSize,
                                                            packet->GetBuffer() + packet->GetPacketLength()) };
    }

    CTCPConnector* connector;
    std::vector<Packet> packets;
    std::vector<Packet> systemPackets;
    int disconnects = 0;
};

// The pattern depends on the command and is cut to a byte, so that neighbouring bytes and bodies
// of different commands differ: command 503 starts with 247, then 254, then 5.
CSendPacket MakePacket(int16_t command, int bodySize)
{
    CSendPacket packet(command);
    for (int i = 0; i < bodySize; ++i)
        packet.AddByte(uint8_t(i * 7 + command));
    return packet;
}

std::vector<uint8_t> BodyOf(const CSendPacket& packet)
{
    return std::vector<uint8_t>(packet.GetBuffer() + kPacketHeaderSize, packet.GetBuffer() + packet.GetPacketLength());
}

const uint8_t kClientSendKey[16] = { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 22, 33, 44, 55, 66 };
const uint8_t kClientReceiveKey[16] = { 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };

// The members are built in the order they are declared: Winsock has to be started before the
// server opens a socket, and the connector has to exist before the owner takes its pointer.
class TCPConnectorTest : public testing::Test
{
protected:
    TCPConnectorTest() : connector(new CTCPConnector), owner(connector.get()) {}

    void SetUp() override
    {
        ASSERT_TRUE(winsock.IsStarted());
        ASSERT_TRUE(server.Listen());
        ASSERT_TRUE(connector->Initialize(&owner, true));
    }

    // Pumps the connector like the frame does, until the condition holds or time runs out.
    bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 5000)
    {
        const ULONGLONG deadline = GetTickCount64() + milliseconds;
        // The condition is tested before the first pump, so one that already holds reads nothing
        // further from the socket.
        while (!done())
        {
            if (GetTickCount64() > deadline)
                return false;
            connector->ReceivePacket();
            Sleep(1);
        }
        return true;
    }

    // Pumps that come after what the test waited for: whatever they could still bring is already
    // in, so a few suffice and no time has to pass.
    void PumpAFewMore()
    {
        for (int pump = 0; pump < 10; ++pump)
            connector->ReceivePacket();
    }

    bool Connect() { return connector->Connect("127.0.0.1", server.GetPort(), true); }

    NetLogCapture log;
    WinsockSession winsock;
    ScriptedServer server;
    std::unique_ptr<CTCPConnector> connector;
    RecordingOwner owner;
};
}

TEST_F(TCPConnectorTest, ExchangesPacketsInEveryCodingAfterTheKey)
{
    // Covers an empty body, one that is no multiple of BlowFish's 8-byte block, one and two whole
    // blocks, and the largest body allowed.
    const int bodySizes[] = { 0, 5, 8, 16, kPacketMaxBodySize };
    const std::function<void(ScriptedServer&)> keys[] = {
        [](ScriptedServer& s) { s.SendKeyPlain(); },
        [](ScriptedServer& s) { s.SendKeyXor(0x11223344, 0xA5A55A5A, 2, 6); },
        [](ScriptedServer& s) { s.SendKeyBlowFish(kClientSendKey, kClientReceiveKey); },
    };
    const int16_t modes[] = { CPacketCoder::kModePlain, CPacketCoder::kModeXor, CPacketCoder::kModeBlowFish };
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(modes[k]);
        // Each coding gets a server and client of its own, so no key or serial state carries over
        // from the round before.
        ScriptedServer modeServer;
        ASSERT_TRUE(modeServer.Listen());
        CTCPConnector client;
        RecordingOwner clientOwner(&client);
        ASSERT_TRUE(client.Initialize(&clientOwner, true));

        // The key goes in ahead of the packets, because they are coded with what it sets and the
        // client can read them only after applying it.
        keys[k](modeServer);
        std::vector<ScriptedServer::Packet> toClient;
        for (int bodySize : bodySizes)
            toClient.push_back(ScriptedServer::Packet(MakePacket(int16_t(100 + bodySize % 1000), bodySize)));
        modeServer.Send(toClient);

        ASSERT_TRUE(client.Connect("127.0.0.1", modeServer.GetPort(), true));
        EXPECT_TRUE(client.IsKeyReceived());
        EXPECT_EQ(modes[k], client.GetReceiveBuffer().GetMode());
        const ULONGLONG deadline = GetTickCount64() + 5000;
        while (clientOwner.packets.size() < toClient.size() && GetTickCount64() < deadline)
        {
            client.ReceivePacket();
            Sleep(1);
        }
        // The loop above also ends when its time is up; this stops the test before the indexed
        // comparisons run past the packets that came.
        ASSERT_EQ(toClient.size(), clientOwner.packets.size());
        for (size_t i = 0; i < toClient.size(); ++i)
        {
            EXPECT_EQ(toClient[i].packet.GetCommand(), clientOwner.packets[i].command);
            EXPECT_EQ(BodyOf(toClient[i].packet), clientOwner.packets[i].body);
        }

        // Now the other direction: the server decodes the requests and reports for each whether
        // its checksum and serial fit.
        std::vector<int16_t> commands;
        for (int bodySize : bodySizes)
        {
            CSendPacket request = MakePacket(int16_t(2000 + bodySize % 1000), bodySize);
            ASSERT_TRUE(client.SendPacket(&request, true));
            commands.push_back(request.GetCommand());
        }
        ASSERT_TRUE(modeServer.ExpectCommands(commands));
        const std::vector<ScriptedServer::Received> received = modeServer.GetReceived();
        for (size_t i = 0; i < received.size(); ++i)
        {
            EXPECT_TRUE(received[i].checkSumOk) << i;
            EXPECT_TRUE(received[i].serialOk) << i;
            EXPECT_EQ(bodySizes[i], int(received[i].body.size()));
        }
    }
}

TEST_F(TCPConnectorTest, HandsOverTwoOfTwoAndAHalfAndKeepsTheHalf)
{
    server.SendKeyXor(1, 2, 0, 1);
    // The 20 passed to Send below holds back the last 20 bytes of this packet. Its header and the
    // first 20 of its 40 body bytes arrive, which is what the receive buffer must still contain
    // after 501 and 502 are handed over.
    const CSendPacket third = MakePacket(503, 40);
    server.Send({ ScriptedServer::Packet(MakePacket(501, 10)), ScriptedServer::Packet(MakePacket(502, 0)),
                  ScriptedServer::Packet(third) },
                20);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(server.WaitIdle());
    // Every byte sent so far is in once the third packet's first part waits in the buffer.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return owner.packets.size() >= 2 &&
                   connector->GetReceiveBuffer().GetLength() == third.GetPacketLength() - 20;
        }));
    PumpAFewMore();
    ASSERT_EQ(2u, owner.packets.size());
    EXPECT_EQ(501, owner.packets[0].command);
    EXPECT_EQ(502, owner.packets[1].command);
    EXPECT_EQ(third.GetPacketLength() - 20, connector->GetReceiveBuffer().GetLength());

    server.ReleaseHeld();
    ASSERT_TRUE(PumpUntil([&] { return owner.packets.size() == 3; }));
    EXPECT_EQ(BodyOf(third), owner.packets[2].body);
    EXPECT_EQ(0, connector->GetReceiveBuffer().GetLength());
}

TEST_F(TCPConnectorTest, DropsOnlyTheGamePacketWithABadChecksum)
{
    server.SendKeyBlowFish(kClientSendKey, kClientReceiveKey);
    // The true marks a packet sent with a bad checksum: game packet 602 and system message -7 have
    // one, 601 and 603 do not.
    server.Send({ ScriptedServer::Packet(MakePacket(601, 3)), ScriptedServer::Packet(MakePacket(602, 3), true),
                  ScriptedServer::Packet(MakePacket(-7, 3), true), ScriptedServer::Packet(MakePacket(603, 3)) });
    ASSERT_TRUE(Connect());
    // 603 is the last packet sent: once it is in, so is everything before it.
    ASSERT_TRUE(PumpUntil([&] { return owner.packets.size() == 2 && owner.packets[1].command == 603; }));
    PumpAFewMore();
    ASSERT_EQ(2u, owner.packets.size());
    EXPECT_EQ(601, owner.packets[0].command);
    EXPECT_EQ(603, owner.packets[1].command);
    EXPECT_TRUE(log.Contains(L"CheckSum Error\n"));
    // A system message is handed over unchecked.
    ASSERT_EQ(2u, owner.systemPackets.size());
    // The key message is itself a system message and comes first; its command is the number of the
    // coding it sets.
    EXPECT_EQ(CPacketCoder::kModeBlowFish, owner.systemPackets[0].command);
    EXPECT_EQ(-7, owner.systemPackets[1].command);
}

TEST_F(TCPConnectorTest, ReportsAPeerCloseOnce)
{
    server.SendKeyPlain();
    ASSERT_TRUE(Connect());
    server.CloseClient();
    ASSERT_TRUE(PumpUntil([&] { return owner.disconnects > 0; }));
    PumpAFewMore();
    EXPECT_EQ(1, owner.disconnects);
    EXPECT_FALSE(connector->IsConnected());
    EXPECT_FALSE(connector->IsKeyReceived());
    EXPECT_STREQ("", connector->GetHostName());
    CSendPacket request(1);
    EXPECT_FALSE(connector->SendPacket(&request, true));
    EXPECT_TRUE(log.Contains(L"ERROR CTCPSocket::Receive Disconnect\n"));

    // Initialised again, it connects anew.
    server.SendKeyPlain();
    // After a close the connector has to be initialised before it can connect again. The key is
    // queued first so that Connect finds it.
    ASSERT_TRUE(connector->Initialize(&owner, true));
    ASSERT_TRUE(Connect());
    EXPECT_EQ(2, server.GetAcceptCount());
}

TEST_F(TCPConnectorTest, DropsRequestsSentBeforeTheKey)
{
    // No key is queued yet, so Connect uses up the whole key wait; a small value keeps the test
    // short.
    connector->SetKeyWait(100);
    ASSERT_TRUE(Connect()) << "without its key a connection still counts as made";
    EXPECT_FALSE(connector->IsKeyReceived());
    EXPECT_TRUE(log.Contains(L"Not Received KEY\n"));
    CSendPacket early(701);
    EXPECT_FALSE(connector->SendPacket(&early, true));

    server.SendKeyPlain();
    ASSERT_TRUE(PumpUntil([&] { return connector->IsKeyReceived(); }));
    CSendPacket late(702);
    ASSERT_TRUE(connector->SendPacket(&late, true));
    ASSERT_TRUE(server.ExpectCommands({ 702 }));
    // TCP keeps the order of what is sent, so once 703 is in, a 701 that had gone out would have
    // arrived too. The count of 2 then shows that it was dropped and not merely late.
    CSendPacket marker(703);
    ASSERT_TRUE(connector->SendPacket(&marker, true));
    ASSERT_TRUE(server.ExpectCommands({ 702, 703 }));
    EXPECT_EQ(2u, server.GetReceived().size());
}

TEST_F(TCPConnectorTest, IgnoresKeyMessagesOfTheWrongSizeOrSerialRow)
{
    connector->SetKeyWait(100);
    // Three ints make a body too short for this kind of key. The second key has the right size but
    // names row 8, which is refused. Neither may change the coding, so the send buffer stays in
    // plain mode.
    CSendPacket shortKey(CPacketCoder::kModeXor);
    for (int i = 0; i < 3; ++i)
        shortKey.AddInt(1);
    ScriptedServer::Packet shortMessage(shortKey);
    server.Send({ shortMessage });
    server.SendKeyXor(1, 2, 3, 8);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(server.WaitIdle());
    // The key of the wrong serial row is the last message sent; its refusal is traced.
    ASSERT_TRUE(PumpUntil([&] { return log.Contains(L"serial rows 3, 8"); }));
    PumpAFewMore();
    EXPECT_FALSE(connector->IsKeyReceived());
    EXPECT_EQ(CPacketCoder::kModePlain, connector->GetSendBuffer().GetMode());
}

TEST_F(TCPConnectorTest, SerialsStayInStepPastTheEndOfTheRow)
{
    server.SendKeyXor(0xCAFEBABE, 0x01020304, 7, 0);
    ASSERT_TRUE(Connect());
    std::vector<int16_t> commands;
    // 125 requests go twice through a row of 60 serials and five steps into a third pass, so an
    // error in starting the row again shows in serialOk. Body sizes run from 0 to 8 to vary the
    // coded length.
    for (int i = 0; i < 2 * 60 + 5; ++i)
    {
        CSendPacket request = MakePacket(int16_t(i + 1), i % 9);
        ASSERT_TRUE(connector->SendPacket(&request, true));
        commands.push_back(request.GetCommand());
    }
    ASSERT_TRUE(server.ExpectCommands(commands));
    for (const ScriptedServer::Received& received : server.GetReceived())
    {
        EXPECT_TRUE(received.serialOk) << received.command;
        EXPECT_TRUE(received.checkSumOk) << received.command;
    }
}

TEST_F(TCPConnectorTest, ClearsABrokenStreamAndReadsOn)
{
    server.SendKeyPlain();
    ASSERT_TRUE(Connect());
    CSendPacket liar(800);
    // The header announces a body of 8185 bytes, but only the first eight bytes are sent. Nothing
    // of this packet follows them, so once the buffer is cleared the next bytes are the start of
    // packet 801.
    liar.SetBodySize(8185);
    server.SendRaw(std::vector<uint8_t>(liar.GetBuffer(), liar.GetBuffer() + 8));
    ASSERT_TRUE(PumpUntil([&] { return log.Contains(L"ERROR sBodySize overflow"); }));
    EXPECT_EQ(0, connector->GetReceiveBuffer().GetLength());
    server.Send({ ScriptedServer::Packet(MakePacket(801, 2)) });
    ASSERT_TRUE(PumpUntil([&] { return owner.packets.size() == 1; }));
    EXPECT_EQ(801, owner.packets[0].command);
    EXPECT_TRUE(connector->IsConnected());
}

TEST_F(TCPConnectorTest, RefusesASecondConnectWhileConnected)
{
    server.SendKeyPlain();
    ASSERT_TRUE(Connect());
    // The refused call must leave the running connection as it was: host name and port still name
    // the first server, which has accepted one connection.
    EXPECT_FALSE(connector->Connect("127.0.0.1", 1, false));
    EXPECT_TRUE(connector->IsConnected());
    EXPECT_STREQ("127.0.0.1", connector->GetHostName());
    EXPECT_EQ(server.GetPort(), connector->GetHostPort());
    EXPECT_EQ(1, server.GetAcceptCount());
}

TEST_F(TCPConnectorTest, AFailedConnectDoesNotWaitForAKey)
{
    // A port that was just free: nothing listens there.
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The port stays zero, so bind picks a free one and getsockname writes it back into local.
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof local;
    ASSERT_EQ(0, bind(probe, reinterpret_cast<sockaddr*>(&local), sizeof local));
    ASSERT_EQ(0, getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length));
    closesocket(probe);

    EXPECT_FALSE(connector->Connect("127.0.0.1", ntohs(local.sin_port), false));
    EXPECT_FALSE(connector->IsConnected());
    // Waiting for a key in vain traces a line that ends in KEY, so its absence shows that the wait
    // was skipped.
    EXPECT_FALSE(log.Contains(L"KEY\n"));
    EXPECT_TRUE(log.Contains(L"Error CTCPSocket::Connect (127.0.0.1, "));
}

TEST_F(TCPConnectorTest, DisconnectClosesWithoutTellingTheOwner)
{
    server.SendKeyPlain();
    ASSERT_TRUE(Connect());
    // OnDisconnect is for a close that comes from the peer. Here the caller closes by itself, so
    // the server sees the close while the owner's count stays at 0.
    connector->Disconnect();
    EXPECT_FALSE(connector->IsConnected());
    EXPECT_TRUE(server.WaitForClientClose());
    PumpAFewMore();
    EXPECT_EQ(0, owner.disconnects);
}
