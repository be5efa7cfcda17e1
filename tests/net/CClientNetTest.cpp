/*
 * Tests how a client's net treats key, handshake, ping and ordering messages, and how it sends and
 * relays packets to peers. Bodies are built by hand and mostly passed straight to
 * ProcessSystemPacket; the scripted port then yields the datagrams that went out, while peer
 * records and recorded callbacks show the rest. A source address stands for a message over UDP, a
 * null one for the server's connection. Taking the sent datagrams empties the port, so a check
 * sees what came since the last one.
 */
#include "client/net/CVirtualServer.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/packets/PacketCodecTables.h"
#include "client/net/sockets/CCommunicationInfo.h"
#include "tests/support/net/NetLogCapture.h"
#include "tests/support/net/RecordingClientNet.h"

#include <gtest/gtest.h>

using namespace PacketCodecTables;

namespace
{
const int32_t kMyId = ScriptedClientNet::kMyId;
const int32_t kPeerId = ScriptedClientNet::kPeerId;

// An order of 0 marks a packet sent without one. The copy is skipped for an empty body, whose data
// pointer may be null.
CReceivePacket MakeReceived(int16_t command, const std::vector<uint8_t>& body, int order = 0)
{
    CReceivePacket packet;
    packet.SetCommand(command);
    packet.SetSerial(int16_t(order));
    packet.SetBodySize(int16_t(body.size()));
    if (!body.empty())
        memcpy(packet.GetBuffer() + kPacketHeaderSize, body.data(), body.size());
    return packet;
}

class ClientNetTest : public testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a port that
    // failed to bind.
    void SetUp() override { ASSERT_TRUE(client.bound); }

    CClientNet* net() { return client.net.get(); }

    void System(int16_t command, const std::vector<uint8_t>& body, const sockaddr_in* source)
    {
        CReceivePacket packet = MakeReceived(command, body);
        net()->ProcessSystemPacket(&packet, source);
    }

    ScriptedClientNet client;
    NetLogCapture log;
};

// A plain key message is taken with 0 or 7 bytes alike, an XOR key with 16 but not 12 or 20, and a
// Blowfish key with 32 but not 31. A wrong size must neither mark the key received nor report one.
TEST_F(ClientNetTest, TakesKeyMessagesOfTheRightSizeOnly)
{
    struct Case
    {
        int16_t command;
        size_t bodySize;
        bool taken;
    };
    const Case cases[] = {
        { kSysKeyPlain, 0, true },      { kSysKeyPlain, 7, true }, { kSysKeyXor, 16, true },
        { kSysKeyXor, 12, false },      { kSysKeyXor, 20, false }, { kSysKeyBlowFish, 32, true },
        { kSysKeyBlowFish, 31, false },
    };
    for (const Case& c : cases)
    {
        // A received key would stay set for the next case, so each case gets its own net.
        RecordingClientNet fresh;
        ASSERT_TRUE(fresh.GetTCPConnector()->Initialize(&fresh, true));
        CReceivePacket key = MakeReceived(c.command, std::vector<uint8_t>(c.bodySize, 0));
        fresh.ProcessSystemPacket(&key, nullptr);
        EXPECT_EQ(c.taken, fresh.GetTCPConnector()->IsKeyReceived()) << c.command << " " << c.bodySize;
        EXPECT_EQ(c.taken ? 1 : 0, fresh.keys) << c.command << " " << c.bodySize;
    }
}

// A hello alone lists the peer under its source address but does not connect it. The answer
// carries the client's own id and the 3 given to SetLocalAddress.
TEST_F(ClientNetTest, AnswersAHelloFromAnUnknownPeerAndListsItUnconnected)
{
    net()->SetLocalAddress("127.0.0.1", 3);
    const sockaddr_in source = ScriptedClientNet::PeerAddress();
    System(kSysHello, WireBody().Int(kPeerId).bytes, &source);
    const CCommunicationInfo* peer = client.connector()->FindPeer(kPeerId);
    ASSERT_NE(nullptr, peer);
    EXPECT_FALSE(peer->m_connected);
    EXPECT_TRUE(peer->HasAddress(source));
    const std::vector<SimDatagram> answers = client.TakeSent(kSysHelloAnswer);
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(WireBody().Int(kMyId).Byte(3).bytes, answers[0].body);
}

// The client's own id is refused before a hook is set, then the hook turns 4 away and lets 3 in.
TEST_F(ClientNetTest, AdmitsUnknownHellosOnlyThroughTheOwnersHook)
{
    const sockaddr_in source = ScriptedClientNet::PeerAddress();
    System(kSysHello, WireBody().Int(kMyId).bytes, &source);
    EXPECT_EQ(nullptr, client.connector()->FindPeer(kMyId));
    client.net->admit = [](int32_t peerId) { return peerId == 3; };
    System(kSysHello, WireBody().Int(4).bytes, &source);
    EXPECT_EQ(nullptr, client.connector()->FindPeer(4));
    // Read before the admitted hello arrives, so the empty port speaks for the two refused ones.
    EXPECT_TRUE(client.port.TakeSent().empty());
    System(kSysHello, WireBody().Int(3).bytes, &source);
    EXPECT_NE(nullptr, client.connector()->FindPeer(3));
}

// Over the server's connection (no source address) a handshake message names no peer address:
// it neither lists a peer nor connects one, and nothing is answered.
TEST_F(ClientNetTest, TakesNoHandshakeMessageFromTheServerConnection)
{
    System(kSysHello, WireBody().Int(kPeerId).bytes, nullptr);
    EXPECT_EQ(nullptr, client.connector()->FindPeer(kPeerId));
    // Lists the peer first, so a connection that fails to appear is due to the missing address and
    // not to an unknown peer.
    client.AddPeer(false);
    System(kSysHelloAnswer, WireBody().Int(kPeerId).Byte(2).bytes, nullptr);
    System(kSysHelloConfirm, WireBody().Int(kPeerId).bytes, nullptr);
    EXPECT_FALSE(client.connector()->FindPeer(kPeerId)->m_connected);
    EXPECT_TRUE(client.net->connects.empty());
    EXPECT_TRUE(client.port.TakeSent().empty());
}

TEST_F(ClientNetTest, ReportsAConnectionOnceAndConfirmsItOnce)
{
    client.AddPeer(false);
    const sockaddr_in source = ScriptedClientNet::PeerAddress();
    System(kSysHelloAnswer, WireBody().Int(kPeerId).Byte(1).bytes, &source);
    // The repeated answer meets a peer that is already connected, as when UDP delivers a datagram
    // twice; it must add neither a second callback nor a second confirmation.
    System(kSysHelloAnswer, WireBody().Int(kPeerId).Byte(1).bytes, &source);
    EXPECT_EQ(std::vector<int32_t>{ kPeerId }, client.net->connects);
    const std::vector<SimDatagram> confirmations = client.TakeSent(kSysHelloConfirm);
    ASSERT_EQ(1u, confirmations.size());
    EXPECT_EQ(WireBody().Int(kMyId).bytes, confirmations[0].body);
}

// The byte after the id is the peer's address count. The answer connects the peer in both runs,
// but the address it came from is taken over only when the count is 2.
TEST_F(ClientNetTest, TakesTheAnsweringAddressOnlyFromAPeerWithSeveralAddresses)
{
    const sockaddr_in other = ScriptedDatagramPort::Address("127.0.0.1", 40050);
    for (uint8_t count : { uint8_t(1), uint8_t(2) })
    {
        ScriptedClientNet fresh;
        ASSERT_TRUE(fresh.bound);
        fresh.AddPeer(false);
        CReceivePacket answer = MakeReceived(kSysHelloAnswer, WireBody().Int(kPeerId).Byte(count).bytes);
        fresh.net->ProcessSystemPacket(&answer, &other);
        EXPECT_TRUE(fresh.connector()->FindPeer(kPeerId)->m_connected);
        EXPECT_EQ(count > 1, fresh.connector()->FindPeer(kPeerId)->HasAddress(other)) << int(count);
    }
}

TEST_F(ClientNetTest, ConfirmsTheHandshakeWithAConfirmation)
{
    client.AddPeer(false);
    const sockaddr_in source = ScriptedClientNet::PeerAddress();
    System(kSysHelloConfirm, WireBody().Int(kPeerId).bytes, &source);
    System(kSysHelloConfirm, WireBody().Int(kPeerId).bytes, &source);
    EXPECT_EQ(std::vector<int32_t>{ kPeerId }, client.net->connects);
}

// The four bytes after the sender's id come back unchanged behind the client's own id; all four
// differ, so a changed byte order would show.
TEST_F(ClientNetTest, AnswersAPingWithItsOwnFourBytes)
{
    client.AddPeer();
    const sockaddr_in source = ScriptedClientNet::PeerAddress();
    System(kSysPing, WireBody().Int(kPeerId).Int(0x0A0B0C0D).bytes, &source);
    const std::vector<SimDatagram> answers = client.TakeSent(kSysPingAnswer);
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(WireBody().Int(kMyId).Int(0x0A0B0C0D).bytes, answers[0].body);
}

// Messages to a connected peer 2 that keeps the copies 1..3, expects 5 and waits for ping 0.
struct PeerMessage
{
    int16_t command;
    std::vector<uint8_t> body;
};

// The values fit the state ApplyToPeer sets up: copy 1 is asked for again, order 3 acknowledges
// kept copies, ping 0 is the one waiting, and order 9 is ahead of the expected 5, which leads to a
// request. Each body is exactly as long as its fields, so one byte less is too short.
std::vector<PeerMessage> PeerMessages()
{
    return {
        { kSysHelloConfirm, WireBody().Int(kPeerId).bytes },
        { kSysPing, WireBody().Int(kPeerId).Int(1).bytes },
        { kSysPingAnswer, WireBody().Int(kPeerId).Int(0).bytes },
        { kSysResendRequest, WireBody().Int(kPeerId).Short(1).bytes },
        { kSysAck, WireBody().Int(kPeerId).Short(3).bytes },
        { kSysSendOrderReport, WireBody().Int(kPeerId).Short(9).bytes },
    };
}

// A peer record's observable state after one message: sent datagrams, kept copies, pings
// waiting for an answer, connection.
struct PeerEffect
{
    size_t sent;
    int kept;
    int pings;
    bool connected;
    bool operator==(const PeerEffect& other) const
    {
        return sent == other.sent && kept == other.kept && pings == other.pings && connected == other.connected;
    }
};

// Builds the same peer from nothing, delivers one message with cutBytes taken off its end and
// returns the state afterwards. As calls for one message start alike, their results can be
// compared directly. cutBytes must not exceed the body's size, or the new size wraps to a huge
// number.
PeerEffect ApplyToPeer(const PeerMessage& message, const sockaddr_in* source, int cutBytes)
{
    ScriptedClientNet fresh;
    EXPECT_TRUE(fresh.bound);
    // A confirmation shows its effect by connecting the peer, so for it alone the peer starts
    // unconnected and the reliable packets below are not sent.
    CCommunicationInfo* peer = fresh.AddPeer(message.command != kSysHelloConfirm);
    for (int number = 0; number < 3; ++number)
    {
        CSendPacket packet(100);
        packet.AddInt(number);
        if (peer->m_connected)
            fresh.connector()->SendPacket(&packet, kPeerId, true);
    }
    peer->m_expectedOrder = 5;
    // Long enough for a resend request to find the copies no longer on their way.
    fresh.clock.AdvanceMs(1000);
    fresh.connector()->PingPeers(kMyId);
    // Discards what the setup sent, so only later datagrams are counted.
    fresh.port.TakeSent();
    std::vector<uint8_t> body = message.body;
    body.resize(body.size() - size_t(cutBytes));
    CReceivePacket packet = MakeReceived(message.command, body);
    fresh.net->ProcessSystemPacket(&packet, source);
    // What waits for time (a request after a send-order report) goes out on a later frame.
    fresh.clock.AdvanceMs(CUDPConnector::kAskAfterIntervals * CUDPConnector::kDefaultResendInterval);
    fresh.connector()->ReceivePacket();
    return { fresh.port.TakeSent().size(), peer->m_keptPackets.GetCount(), peer->m_pings.GetCount(),
             peer->m_connected };
}

TEST_F(ClientNetTest, TakesPeerMessagesOnlyWholeAndFromTheListedAddress)
{
    const sockaddr_in listed = ScriptedClientNet::PeerAddress();
    const sockaddr_in stranger = ScriptedDatagramPort::Address("127.0.0.1", 40077);
    for (const PeerMessage& message : PeerMessages())
    {
        // The baseline cuts the whole body away: the message does nothing, yet the clock runs the
        // same, so whatever time alone sends is on both sides of a comparison.
        const PeerEffect none = ApplyToPeer(message, &listed, int(message.body.size()));
        const PeerEffect taken = ApplyToPeer(message, &listed, 0);
        EXPECT_FALSE(taken == none) << message.command << " has an effect from the listed address";
        EXPECT_TRUE(ApplyToPeer(message, &stranger, 0) == none) << message.command << " from another address";
        EXPECT_TRUE(ApplyToPeer(message, nullptr, 0) == none) << message.command << " without an address";
        EXPECT_TRUE(ApplyToPeer(message, &listed, 1) == none) << message.command << " one byte short";
    }
}

// A system message the client does not take is logged as dropped: an unknown one (a server's
// garbage over TCP), one from no peer, one shorter than its fields. A whole one is not.
TEST_F(ClientNetTest, LogsTheSystemMessagesItDrops)
{
    client.AddPeer();
    const sockaddr_in listed = ScriptedClientNet::PeerAddress();
    struct Case
    {
        int16_t command;
        std::vector<uint8_t> body;
        const sockaddr_in* source;
        const wchar_t* logged;
    };
    // A ping needs 8 bytes, its id and the four to be returned; the third case has only 4. The
    // null text of the last case means that no drop may be logged.
    const Case cases[] = {
        { int16_t(-12345), WireBody().Int(kPeerId).bytes, nullptr,
          L"System message -12345 of 4 bytes (unknown) dropped" },
        { kSysPing, WireBody().Int(kPeerId).Int(7).bytes, nullptr, L"(not from a peer) dropped" },
        { kSysPing, WireBody().Int(kPeerId).bytes, &listed, L"(cut short) dropped" },
        { kSysPing, WireBody().Int(kPeerId).Int(7).bytes, &listed, nullptr },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.command);
        // The capture keeps the lines of earlier cases, so only those from this index on are
        // searched.
        const size_t before = log.Lines().size();
        System(test.command, test.body, test.source);
        const std::vector<std::wstring> lines = log.Lines();
        bool dropped = false;
        for (size_t index = before; index < lines.size(); ++index)
            dropped = dropped || lines[index].find(L" dropped") != std::wstring::npos;
        EXPECT_EQ(test.logged != nullptr, dropped);
        // When dropped is true there is at least one line, which lines.back() needs.
        if (test.logged != nullptr && dropped)
        {
            EXPECT_NE(std::wstring::npos, lines.back().find(test.logged))
                << std::string(lines.back().begin(), lines.back().end());
        }
    }
}

TEST_F(ClientNetTest, ConnectsToAPeerWithAHello)
{
    // Port 40002 has to match PeerAddress, since the listed address is compared with it below.
    EXPECT_TRUE(net()->ConnectToPeer(L"127.0.0.1", 40002, kPeerId));
    const CCommunicationInfo* peer = client.connector()->FindPeer(kPeerId);
    ASSERT_NE(nullptr, peer);
    EXPECT_TRUE(peer->HasAddress(ScriptedClientNet::PeerAddress()));
    const std::vector<SimDatagram> hellos = client.TakeSent(kSysHello);
    ASSERT_EQ(1u, hellos.size());
    EXPECT_EQ(WireBody().Int(kMyId).bytes, hellos[0].body);
}

TEST_F(ClientNetTest, SendsToPeersOnlyInTheModesThatUseUDP)
{
    client.AddPeer();
    for (int mode : { CClientNet::kModeTCP, CClientNet::kModeUDP, CClientNet::kModeBoth })
    {
        net()->SetMode(mode);
        CSendPacket packet(100);
        // The call reports success in TCP mode as well, although no datagram goes to the peer
        // then.
        EXPECT_TRUE(net()->SendToPeers(&packet, false));
        EXPECT_EQ(mode == CClientNet::kModeTCP ? 0u : 1u, client.TakeSent(100).size()) << mode;
    }
}

// The peer at the source address is left out, so of two connected peers only the third gets the
// packet. Order 0 stays 0, while 9 comes out as 1: the packet is numbered anew for the third peer
// and does not keep the sender's number.
TEST_F(ClientNetTest, RelaysToEveryOtherConnectedPeerReliablyWhenThePacketHadAnOrder)
{
    client.AddPeer();
    const sockaddr_in third = ScriptedDatagramPort::Address("127.0.0.1", 40003);
    client.connector()->AddPeer(third, 3);
    client.connector()->SetPeerConnected(3, nullptr);
    const sockaddr_in source = ScriptedClientNet::PeerAddress();
    for (int order : { 0, 9 })
    {
        CReceivePacket packet = MakeReceived(100, WireBody().Int(order).bytes, order);
        net()->RelayPacket(&packet, &source);
        const std::vector<ScriptedDatagramPort::Sent> sent = client.port.TakeSent();
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(third.sin_port, sent[0].destination.sin_port);
        EXPECT_EQ(order == 0 ? 0 : 1, sent[0].datagram.order);
        EXPECT_EQ(WireBody().Int(order).bytes, sent[0].datagram.body);
    }
    // Sizes one step past either end of 0 to kPacketMaxBodySize must send nothing.
    for (int bodySize : { -1, kPacketMaxBodySize + 1 })
    {
        CReceivePacket broken = MakeReceived(100, {});
        broken.SetBodySize(int16_t(bodySize));
        net()->RelayPacket(&broken, &source);
        EXPECT_TRUE(client.port.TakeSent().empty()) << bodySize;
    }
}

class RefusingServer : public CVirtualServer
{
public:
    explicit RefusingServer(CClientNet* owner) : CVirtualServer(owner) {}
    // Returning false refuses a packet, here just command 200.
    bool FilterPacket(CReceivePacket* packet) override { return packet->GetCommand() != 200; }
};

// The filter's verdict decides delivery and relay together: 200 reaches neither the client nor the
// third peer, while 100 reaches both and is not echoed to its sender.
TEST_F(ClientNetTest, OnTheHostDeliversAndRelaysOnlyWhatTheVirtualServerPasses)
{
    net()->SetHost(true);
    net()->SetVirtualServer(new RefusingServer(net()), true);
    client.AddPeer();
    const sockaddr_in third = ScriptedDatagramPort::Address("127.0.0.1", 40003);
    client.connector()->AddPeer(third, 3);
    client.connector()->SetPeerConnected(3, nullptr);
    client.Receive(0, 100, WireBody().Int(1).bytes);
    client.Receive(0, 200, WireBody().Int(2).bytes);
    ASSERT_EQ(1u, client.net->packets.size());
    EXPECT_EQ(100, client.net->packets[0].command);
    const std::vector<ScriptedDatagramPort::Sent> relayed = client.port.TakeSent();
    ASSERT_EQ(1u, relayed.size());
    EXPECT_EQ(100, relayed[0].datagram.command);
    EXPECT_EQ(third.sin_port, relayed[0].destination.sin_port);
}
}
