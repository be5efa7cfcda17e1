#include "client/net/sockets/CCommunicationInfo.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sockets/CUDPConnector.h"
#include "tests/support/NetLogCapture.h"
#include "client/net/packets/PacketCodecTables.h"
#include "tests/support/RecordingClientNet.h"

#include <gtest/gtest.h>

using namespace PacketCodecTables;

namespace
{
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
        std::vector<int> answerOrders;
        int expectedAfter;
        const char* why;
    };
    const Case cases[] = {
        { 255, 255, true, kSysAck, { 255 }, 1, "255 is followed by 1" },
        { 17, 17, true, kSysAck, { 17 }, 18, "the expected order is taken and acknowledged" },
        { 250, 3, false, kSysResendRequest, Range(250, 2), 250, "3 after the wrap is newer: ask from 250" },
        { 250, 251, false, kSysResendRequest, { 250 }, 250, "a gap asks for the missing order" },
        { 250, 200, false, 0, {}, 250, "200 is old and dropped" },
        { 18, 17, false, 0, {}, 18, "a duplicate is dropped" },
    };
    for (const Case& c : cases)
    {
        ScriptedClientNet fresh;
        ASSERT_TRUE(fresh.bound);
        CCommunicationInfo* peer = fresh.AddPeer();
        peer->m_expectedOrder = int16_t(c.expected);
        fresh.Receive(c.arriving, 100, WireBody().Int(5).bytes);
        EXPECT_EQ(c.delivered ? 1u : 0u, fresh.net->packets.size()) << c.why;
        EXPECT_EQ(c.expectedAfter, peer->m_expectedOrder) << c.why;
        std::vector<int> answerOrders;
        for (const ScriptedDatagramPort::Sent& sent : fresh.port.TakeSent())
        {
            EXPECT_EQ(c.answer, sent.datagram.command) << c.why;
            int32_t peerId;
            int16_t order;
            ASSERT_EQ(6u, sent.datagram.body.size());
            memcpy(&peerId, sent.datagram.body.data(), sizeof peerId);
            memcpy(&order, sent.datagram.body.data() + 4, sizeof order);
            EXPECT_EQ(ScriptedClientNet::kMyId, peerId);
            answerOrders.push_back(order);
        }
        EXPECT_EQ(c.answerOrders, answerOrders) << c.why;
    }
}

TEST_F(UDPConnectorTest, HoldsPacketsThatArriveAheadAndDeliversThemInOrderWithOneAcknowledgement)
{
    CCommunicationInfo* peer = client.AddPeer();
    for (int order : { 3, 2, 1 })
        client.Receive(order, 100, WireBody().Int(order).bytes);
    ASSERT_EQ(3u, client.net->packets.size());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(WireBody().Int(i + 1).bytes, client.net->packets[size_t(i)].body);
    EXPECT_EQ(4, peer->m_expectedOrder);
    const std::vector<SimDatagram> acks = client.TakeSent(kSysAck);
    ASSERT_EQ(2u, acks.size()) << "one for the packet taken, one for the held ones behind it";
    EXPECT_EQ(WireBody().Int(ScriptedClientNet::kMyId).Short(1).bytes, acks[0].body);
    EXPECT_EQ(WireBody().Int(ScriptedClientNet::kMyId).Short(3).bytes, acks[1].body);
    // A packet far ahead of the window is a stale one: nothing is held for it.
    client.Receive(200, 100, WireBody().Int(200).bytes);
    EXPECT_FALSE(peer->IsHeld(200));
}

TEST_F(UDPConnectorTest, DropsABrokenDatagramAndDeliversTheNext)
{
    client.AddPeer();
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
    peer->m_expectedOrder = 50;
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
    EXPECT_EQ(1, sent[0].order);
}

TEST_F(UDPConnectorTest, RefusesGamePacketsToUnconnectedPeersButSendsSystemMessages)
{
    client.AddPeer(false);
    CSendPacket game = GamePacket(1);
    EXPECT_FALSE(client.connector()->SendPacket(&game, ScriptedClientNet::kPeerId, false));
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
    EXPECT_EQ(268, peer->GetWaitingCount());

    // Each acknowledgement frees the copies before it; the order acknowledged stays kept.
    std::vector<int> released;
    int acked = 0;
    for (int round = 0; round < 40 && released.size() < 268; ++round)
    {
        acked = acked + 10 > 255 ? acked + 10 - 255 : acked + 10;
        client.connector()->RemoveAckedPackets(ScriptedClientNet::kPeerId, int16_t(acked));
        for (const SimDatagram& datagram : client.TakeSent(100))
            released.push_back(datagram.order);
        EXPECT_LE(peer->m_keptPackets.GetCount(), CCommunicationInfo::kWindowSize);
    }
    std::vector<int> expected = Range(33, 255);
    const std::vector<int> afterWrap = Range(1, 45);
    expected.insert(expected.end(), afterWrap.begin(), afterWrap.end());
    EXPECT_EQ(expected, released);
}

TEST_F(UDPConnectorTest, RefusesAReliablePacketWhenTooManyWaitRatherThanLeaveAGap)
{
    CCommunicationInfo* peer = client.AddPeer();
    const int accepted = CCommunicationInfo::kWindowSize + CCommunicationInfo::kMaxWaitingPackets;
    for (int number = 0; number < accepted; ++number)
    {
        CSendPacket packet = GamePacket(number);
        ASSERT_TRUE(client.connector()->SendPacket(&packet, ScriptedClientNet::kPeerId, true));
    }
    CSendPacket refused = GamePacket(accepted);
    EXPECT_FALSE(client.connector()->SendPacket(&refused, ScriptedClientNet::kPeerId, true));
    EXPECT_TRUE(log.Contains(L"Waiting Packets Full"));
    EXPECT_EQ(CCommunicationInfo::kMaxWaitingPackets, peer->GetWaitingCount());
}

TEST_F(UDPConnectorTest, AsksForEachMissingOrderOncePerResendInterval)
{
    CCommunicationInfo* peer = client.AddPeer();
    peer->m_expectedOrder = 10;
    for (int order : { 11, 12, 13 })
        client.Receive(order, 100, WireBody().Int(order).bytes);
    const std::vector<SimDatagram> first = client.TakeSent(kSysResendRequest);
    ASSERT_EQ(1u, first.size()) << "one request for three arrivals behind the gap";
    EXPECT_EQ(WireBody().Int(ScriptedClientNet::kMyId).Short(10).bytes, first[0].body);
    client.clock.AdvanceMs(CUDPConnector::kDefaultResendInterval);
    client.Receive(14, 100, WireBody().Int(14).bytes);
    EXPECT_EQ(1u, client.TakeSent(kSysResendRequest).size()) << "asked again after the interval";
    client.Receive(10, 100, WireBody().Int(10).bytes);
    EXPECT_EQ(5u, client.net->packets.size()) << "10 and the four held behind it";
    client.Receive(17, 100, WireBody().Int(17).bytes);
    const std::vector<SimDatagram> requests = client.TakeSent(kSysResendRequest);
    ASSERT_EQ(2u, requests.size()) << "new missing orders are asked at once";
    EXPECT_EQ(WireBody().Int(ScriptedClientNet::kMyId).Short(15).bytes, requests[0].body);
    EXPECT_EQ(WireBody().Int(ScriptedClientNet::kMyId).Short(16).bytes, requests[1].body);
}

TEST_F(UDPConnectorTest, AnswersASendOrderReportByTheSameWrapRuleAsArrivingPackets)
{
    struct Case
    {
        int expected;
        int reported;
        size_t requests;    // one for each order from the expected one up to the reported one
    };
    const Case cases[] = { { 250, 5, 10 }, { 250, 251, 1 }, { 5, 5, 0 }, { 5, 4, 0 }, { 250, 250, 0 } };
    for (const Case& c : cases)
    {
        ScriptedClientNet fresh;
        ASSERT_TRUE(fresh.bound);
        fresh.AddPeer()->m_expectedOrder = int16_t(c.expected);
        fresh.connector()->CheckPeerSendOrder(ScriptedClientNet::kPeerId, int16_t(c.reported));
        EXPECT_EQ(c.requests, fresh.TakeSent(kSysResendRequest).size()) << c.expected << " " << c.reported;
    }
}

TEST_F(UDPConnectorTest, ResendsOnlyTheRequestedCopyOncePerHalfIntervalAndIgnoresLateRequests)
{
    CCommunicationInfo* peer = client.AddPeer();
    peer->m_sendOrder = 250;
    for (int number = 0; number < 10; ++number)
    {
        CSendPacket packet = GamePacket(number);
        client.connector()->SendPacket(&packet, ScriptedClientNet::kPeerId, true);
    }
    EXPECT_EQ(Range(250, 4), OrdersOf(client.TakeSent(100)));
    client.connector()->RemoveAckedPackets(ScriptedClientNet::kPeerId, 252);
    const int halfInterval = int(CUDPConnector::kDefaultResendInterval / 2);
    struct Step
    {
        int advanceMs;
        int requested;
        std::vector<int> resent;
        const char* why;
    };
    const Step steps[] = {
        { 0, 2, {}, "asked before the first copy could arrive" },
        { halfInterval, 2, { 2 }, "only the order asked for, across the wrap" },
        { 10, 2, {}, "a repeat while the resend travels" },
        { halfInterval, 2, { 2 }, "a repeat after half the interval" },
        { 0, 254, { 254 }, "another order" },
        { 0, 252, {}, "the acknowledged order" },
        { 0, 250, {}, "an order no longer kept" },
        { 0, 40, {}, "an order never sent" },
    };
    for (const Step& step : steps)
    {
        client.clock.AdvanceMs(step.advanceMs);
        client.connector()->SendReliablePacketAgain(ScriptedClientNet::kPeerId, int16_t(step.requested));
        EXPECT_EQ(step.resent, OrdersOf(client.TakeSent(100))) << step.why;
    }
}

TEST_F(UDPConnectorTest, AcknowledgesTheNewestTakenOrderAgainWhenTheSenderSeemsToWaitForIt)
{
    CCommunicationInfo* peer = client.AddPeer();
    client.connector()->CheckPeerSendOrder(ScriptedClientNet::kPeerId, 1);
    EXPECT_TRUE(client.TakeSent(kSysAck).empty()) << "nothing taken yet";
    client.Receive(1, 100, WireBody().Int(1).bytes);
    EXPECT_EQ(1u, client.TakeSent(kSysAck).size());
    // The sender reports nothing newer than what we took: it may be waiting for a lost ack.
    client.connector()->CheckPeerSendOrder(ScriptedClientNet::kPeerId, 2);
    // The sender repeats a packet we took.
    client.Receive(1, 100, WireBody().Int(1).bytes);
    const std::vector<SimDatagram> acks = client.TakeSent(kSysAck);
    ASSERT_EQ(2u, acks.size());
    for (const SimDatagram& ack : acks)
        EXPECT_EQ(WireBody().Int(ScriptedClientNet::kMyId).Short(1).bytes, ack.body);
    EXPECT_EQ(2, peer->m_expectedOrder);
    EXPECT_EQ(1u, client.net->packets.size());
}

TEST_F(UDPConnectorTest, SaysHelloTwentyTimesThenReportsTheFailureAndDropsThePeer)
{
    client.AddPeer(false);
    int hellos = 0;
    for (int second = 0; second < 25 && client.net->failures.empty(); ++second)
    {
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
    peer->m_sendOrder = 42;
    client.connector()->CheckConnections(ScriptedClientNet::kMyId);
    const std::vector<SimDatagram> reports = client.TakeSent(kSysSendOrderReport);
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(WireBody().Int(ScriptedClientNet::kMyId).Short(42).bytes, reports[0].body);
}

TEST_F(UDPConnectorTest, PingsConnectedPeersAtOnceThenEveryFiveSecondsAndSkipsTheFirstInTheAverage)
{
    client.AddPeer();
    client.AddPeer(false, 3);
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
            memcpy(&id, ping.body.data() + 4, sizeof id);
            client.connector()->ReceivePingReply(ScriptedClientNet::kPeerId, id);
        }
    }
    // Passes at 0 and 5001 ms, none at 40; the first ping, answered after 40 ms, does not count.
    ASSERT_EQ(2u, pings.size());
    EXPECT_EQ(60, client.connector()->GetPingTime(ScriptedClientNet::kPeerId));
    EXPECT_EQ(0, client.connector()->GetPingTime(3));
    EXPECT_EQ(CUDPConnector::kUnknownPingTime, client.connector()->GetPingTime(99));
}
}
