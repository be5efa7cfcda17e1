/*
 * Runs CUDPConnector against a scripted port, a manual clock and a client that records delivered
 * packets and failures. A test adds peers, feeds in datagrams or calls the connector, then takes
 * what was sent and looks at the peer's state. The first tests cover receiving, the next ones
 * sending with its window and resends, and the last ones the timed passes for hellos, order
 * reports and pings. Reliable orders run from 1 to 255 and then start at 1 again, so 0 lies
 * outside the sequence.
 */
#include "CCommunicationInfo.h"
#include "CSendPacket.h"
#include "CUDPConnector.h"
#include "NetLogCapture.h"
#include "PacketCodecTables.h"
#include "RecordingClientNet.h"

#include <gtest/gtest.h>

using namespace PacketCodecTables;

namespace
{
// The number fills the first four bytes and the loop pads from there, so a bodySize of 252 means 4
// + 248 bytes. A size below 4 still gives a body of 4.
CSendPacket GamePacket(int32_t number, int bodySize = 4)
{
    CSendPacket packet(100);
    packet.AddInt(number);
    for (int i = 4; i < bodySize; ++i)
        packet.AddByte(uint8_t(i));
    return packet;
}

std::vector<int> OrdersOf(const std::vector<SimDatagram>& datagrams)
{
    std::vector<int> orders;
    for (const SimDatagram& datagram : datagrams)
        orders.push_back(datagram.order);
    return orders;
}

// Orders from first to last, across the wrap when last comes before first.
std::vector<int> Range(int first, int last)
{
    std::vector<int> orders = { first };
    // Equal ends give a single order. The last order must lie within 1 to 255; with 0 the loop
    // would not end, because 255 steps to 1.
    for (int order = first; order != last;)
    {
        order = order == 255 ? 1 : order + 1;
        orders.push_back(order);
    }
    return orders;
}

class UDPConnectorTest : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running on a client that has no bound port.
    void SetUp() override { ASSERT_TRUE(client.bound); }

    ScriptedClientNet client;
    NetLogCapture log;
};

TEST_F(UDPConnectorTest, DeliversInOrderAcknowledgesAndAsksForGapsAcrossTheWrap)
{
    struct Case
    {
        int expected;
        int arriving;
        bool delivered;
        int16_t answer;     // 0: none
        int answerOrder;
        int expectedAfter;
        const char* why;
    };
    // Distances count across the wrap: from 250 to 3 is eight steps forward, so 3 is ahead and
    // something is missing, while 200 is fifty steps back. After a gap the expected order stays
    // put, because the missing packet still has to come.
    const Case cases[] = {
        { 255, 255, true, kSysAck, 255, 1, "255 is followed by 1" },
        { 17, 17, true, kSysAck, 17, 18, "the expected order is taken and acknowledged" },
        { 250, 3, false, kSysResendRequest, 250, 250, "3 after the wrap is newer: resend from 250" },
        { 250, 251, false, kSysResendRequest, 250, 250, "a gap asks for the missing order" },
        { 250, 200, false, 0, 0, 250, "200 is old and dropped" },
        { 18, 17, false, 0, 0, 18, "a duplicate is dropped" },
    };
    for (const Case& c : cases)
    {
        // A new client for each case, so that packets and peer state of the last case cannot leak
        // into the counts.
        ScriptedClientNet fresh;
        ASSERT_TRUE(fresh.bound);
        CCommunicationInfo* peer = fresh.AddPeer();
        peer->m_ExpectedOrder = int16_t(c.expected);
        fresh.Receive(c.arriving, 100, WireBody().Int(5).bytes);
        EXPECT_EQ(c.delivered ? 1u : 0u, fresh.net->packets.size()) << c.why;
        EXPECT_EQ(c.expectedAfter, peer->m_ExpectedOrder) << c.why;
        const std::vector<ScriptedDatagramPort::Sent> sent = fresh.port.TakeSent();
        if (c.answer == 0)
        {
            EXPECT_TRUE(sent.empty()) << c.why;
            continue;
        }
        ASSERT_EQ(1u, sent.size()) << c.why;
        EXPECT_EQ(c.answer, sent[0].datagram.command) << c.why;
        // An answer names its sender in four bytes and then the order in two. For a resend request
        // that is the missing order, not the one that arrived.
        EXPECT_EQ(WireBody().Int(ScriptedClientNet::kMyId).Short(int16_t(c.answerOrder)).bytes, sent[0].datagram.body)
            << c.why;
    }
}

TEST_F(UDPConnectorTest, DropsABrokenDatagramAndDeliversTheNext)
{
    client.AddPeer();
    // Both datagrams are queued before a single ReceivePacket call, so a broken one must not end
    // the pass early.
    client.port.QueueBytes({ 1, 2, 3 }, ScriptedClientNet::PeerAddress());
    client.port.Queue(0, 100, WireBody().Int(9).bytes, ScriptedClientNet::PeerAddress());
    client.connector()->ReceivePacket();
    ASSERT_EQ(1u, client.net->packets.size());
    EXPECT_EQ(WireBody().Int(9).bytes, client.net->packets[0].body);
    EXPECT_TRUE(log.Contains(L"Buff under UDP_PACKET_HEADER_LEN"));
}

TEST_F(UDPConnectorTest, TakesGamePacketsOnlyFromListedPeers)
{
    client.AddPeer();
    const sockaddr_in stranger = ScriptedDatagramPort::Address("127.0.0.1", 40099);
    // The stranger tries order 0, which needs no place in the sequence, and then order 1, so
    // neither way in may skip the address check. The listed peer's order 0 is delivered below.
    client.Receive(0, 100, WireBody().Int(1).bytes, stranger);
    client.Receive(1, 100, WireBody().Int(2).bytes, stranger);
    EXPECT_TRUE(client.net->packets.empty());
    client.Receive(0, 100, WireBody().Int(3).bytes);
    ASSERT_EQ(1u, client.net->packets.size());
    EXPECT_EQ(WireBody().Int(3).bytes, client.net->packets[0].body);
}

TEST_F(UDPConnectorTest, TracesTheValueOfAnOldPacketOnlyWhenItsBodyHoldsOne)
{
    CCommunicationInfo* peer = client.AddPeer();
    peer->m_ExpectedOrder = 50;
    // Two bytes are too few for a four-byte value. The line feed right after 40 in the expected
    // text proves that no value was printed.
    client.Receive(40, 100, { 1, 2 });
    EXPECT_TRUE(log.Contains(L"ERROR Order 40\n"));
    client.Receive(41, 100, WireBody().Int(1234).bytes);
    EXPECT_TRUE(log.Contains(L"ERROR Order 41 Value 1234\n"));
}

TEST_F(UDPConnectorTest, SendsBodiesUpTo251BytesAndGivesNoOrderToALongerOne)
{
    client.AddPeer();
    CSendPacket tooLong = GamePacket(1, 252);
    EXPECT_FALSE(client.connector()->SendPacket(&tooLong, ScriptedClientNet::kPeerId, true));
    EXPECT_FALSE(client.connector()->SendPacket(&tooLong, ScriptedClientNet::kPeerId, false));
    CSendPacket longest = GamePacket(2, 251);
    EXPECT_TRUE(client.connector()->SendPacket(&longest, ScriptedClientNet::kPeerId, true));
    const std::vector<SimDatagram> sent = client.TakeSent(100);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(251u, sent[0].body.size());
    // The refused reliable packet took no order. Had it used up order 1, the receiver would wait
    // for a packet that was never sent.
    EXPECT_EQ(1, sent[0].order);
}

TEST_F(UDPConnectorTest, RefusesGamePacketsToUnconnectedPeersButSendsSystemMessages)
{
    client.AddPeer(false);
    CSendPacket game = GamePacket(1);
    EXPECT_FALSE(client.connector()->SendPacket(&game, ScriptedClientNet::kPeerId, false));
    // A hello has to reach a peer that is not connected yet, so the refusal applies to game
    // packets and not to system messages.
    CSendPacket system(kSysHello);
    system.AddInt(ScriptedClientNet::kMyId);
    EXPECT_TRUE(client.connector()->SendPacket(&system, ScriptedClientNet::kPeerId, false));
    EXPECT_EQ(1u, client.TakeSent(kSysHello).size());
    EXPECT_TRUE(client.TakeSent(100).empty());
}

TEST_F(UDPConnectorTest, KeepsAtMostThirtyTwoUnacknowledgedPacketsAndSendsTheRestAsAcksFreeRoom)
{
    CCommunicationInfo* peer = client.AddPeer();
    for (int number = 0; number < 300; ++number)
    {
        CSendPacket packet = GamePacket(number);
        ASSERT_TRUE(client.connector()->SendPacket(&packet, ScriptedClientNet::kPeerId, true));
    }
    EXPECT_EQ(Range(1, 32), OrdersOf(client.TakeSent(100)));
    // 300 packets less the 32 in the window.
    EXPECT_EQ(268, peer->GetWaitingCount());

    // Each acknowledgement frees the copies before it; the order acknowledged stays kept.
    std::vector<int> released;
    // The first acknowledgement, 10, frees the nine copies 1 to 9 and lets 33 to 41 out; each
    // later one frees ten. All 268 are out after 27 rounds, and the limit of 40 only stops a stuck
    // connector from looping on.
    int acked = 0;
    for (int round = 0; round < 40 && released.size() < 268; ++round)
    {
        // Subtracts 255, not 256, because 0 is skipped: 250 + 10 becomes order 5.
        acked = acked + 10 > 255 ? acked + 10 - 255 : acked + 10;
        client.connector()->RemoveAckedPackets(ScriptedClientNet::kPeerId, int16_t(acked));
        for (const SimDatagram& datagram : client.TakeSent(100))
            released.push_back(datagram.order);
        EXPECT_LE(peer->m_KeptPackets.GetCount(), CCommunicationInfo::kWindowSize);
    }
    // 33 to 255 are 223 orders and 1 to 45 another 45, together the 268 that waited.
    std::vector<int> expected = Range(33, 255);
    const std::vector<int> afterWrap = Range(1, 45);
    expected.insert(expected.end(), afterWrap.begin(), afterWrap.end());
    EXPECT_EQ(expected, released);
}

TEST_F(UDPConnectorTest, ResendsEveryKeptCopyFromTheRequestedOrderUpToTheSendOrder)
{
    CCommunicationInfo* peer = client.AddPeer();
    // The next order to be given. Ten packets take 250 to 255 and 1 to 4, which leaves it at 5,
    // and they all fit in the window.
    peer->m_SendOrder = 250;
    for (int number = 0; number < 10; ++number)
    {
        CSendPacket packet = GamePacket(number);
        client.connector()->SendPacket(&packet, ScriptedClientNet::kPeerId, true);
    }
    EXPECT_EQ(Range(250, 4), OrdersOf(client.TakeSent(100)));
    client.connector()->SendReliablePacketAgain(ScriptedClientNet::kPeerId, 253);
    // Seven copies: 253, 254, 255, 1, 2, 3 and 4.
    EXPECT_EQ(Range(253, 4), OrdersOf(client.TakeSent(100)));
}

TEST_F(UDPConnectorTest, SaysHelloTwentyTimesThenReportsTheFailureAndDropsThePeer)
{
    client.AddPeer(false);
    int hellos = 0;
    // The limit of 25 leaves room for passes after the twentieth hello, yet ends the loop if no
    // failure is ever reported.
    for (int second = 0; second < 25 && client.net->failures.empty(); ++second)
    {
        // Just over a second, so every pass finds the next hello due.
        client.clock.AdvanceMs(1001);
        client.connector()->CheckConnections(ScriptedClientNet::kMyId);
        hellos += int(client.TakeSent(kSysHello).size());
    }
    EXPECT_EQ(20, hellos);
    EXPECT_EQ(std::vector<int32_t>{ ScriptedClientNet::kPeerId }, client.net->failures);
    EXPECT_EQ(nullptr, client.connector()->FindPeer(ScriptedClientNet::kPeerId));
}

TEST_F(UDPConnectorTest, ReportsTheSendOrderOfConnectedPeersEverySecond)
{
    CCommunicationInfo* peer = client.AddPeer();
    peer->m_SendOrder = 42;
    // The first pass already reports, without moving the clock.
    client.connector()->CheckConnections(ScriptedClientNet::kMyId);
    const std::vector<SimDatagram> reports = client.TakeSent(kSysSendOrderReport);
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(WireBody().Int(ScriptedClientNet::kMyId).Short(42).bytes, reports[0].body);
}

TEST_F(UDPConnectorTest, PingsConnectedPeersAtOnceThenEveryFiveSecondsAndSkipsTheFirstInTheAverage)
{
    client.AddPeer();
    // This peer is not connected. A ping to it would raise the count checked below, and its
    // average stays 0.
    client.AddPeer(false, 3);
    // The passes fall at 0, 40 and 5001 ms. The last delay is only the time the second ping waits
    // for its reply.
    const int delays[] = { 40, 5001 - 40, 60 };
    std::vector<SimDatagram> pings;
    for (int delay : delays)
    {
        client.connector()->PingPeers(ScriptedClientNet::kMyId);
        const std::vector<SimDatagram> sent = client.TakeSent(kSysPing);
        pings.insert(pings.end(), sent.begin(), sent.end());
        client.clock.AdvanceMs(delay);
        for (const SimDatagram& ping : sent)
        {
            int32_t id;
            // The ping's own id follows the first four bytes of the body; the reply must return it
            // to be matched with the time of sending.
            memcpy(&id, ping.body.data() + 4, sizeof id);
            client.connector()->ReceivePingReply(ScriptedClientNet::kPeerId, id);
        }
    }
    // Passes at 0 and 5001 ms, none at 40; the first ping, answered after 40 ms, does not count.
    ASSERT_EQ(2u, pings.size());
    // Counting the first reply as well would give (40 + 60) / 2 = 50.
    EXPECT_EQ(60, client.connector()->GetPingTime(ScriptedClientNet::kPeerId));
    EXPECT_EQ(0, client.connector()->GetPingTime(3));
    EXPECT_EQ(CUDPConnector::kUnknownPingTime, client.connector()->GetPingTime(99));
}
}
