/*
 * Checks how CUDPConnector builds ordered, reliable delivery on datagrams: orders and
 * acknowledgements, requests for missing orders, resends, the send window, handshakes and pings.
 * ScriptedClientNet supplies a clock moved by hand and a scripted port, so a test can stop one
 * millisecond before a limit and then step onto it. Receive brings in one datagram, ReceivePacket
 * also does the work that has fallen due, and TakeSent removes and returns what went out with one
 * command. Orders run from 1 to 255 and start again at 1, while 0 marks a packet without an order.
 * A test has to empty TakeSent before a step whose output it wants to see alone.
 */
#include "client/net/sockets/CUDPConnector.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/packets/PacketCodecTables.h"
#include "client/net/sockets/CCommunicationInfo.h"
#include "tests/support/net/NetLogCapture.h"
#include "tests/support/net/RecordingClientNet.h"

#include <gtest/gtest.h>

using namespace PacketCodecTables;

namespace
{
// The number fills the first four body bytes and bodySize includes them, so a size below 4 still
// gives a body of 4.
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

// Orders from one to the other, counting forward across the wrap.
int OrderDistance(int from, int to)
{
    // Shifting both orders down by one maps 1 to 255 onto 0 to 254, and adding 255 keeps the
    // difference from going negative. From 250 to 2 this gives (1 - 249 + 255) % 255 = 7: five
    // steps to 255, one to 1 and one to 2.
    return ((to - 1) - (from - 1) + 255) % 255;
}

// Orders from first to last, across the wrap when last comes before first.
std::vector<int> Range(int first, int last)
{
    std::vector<int> orders = { first };
    // The first order is already in the list, so equal ends give one entry. Range(250, 4) gives
    // ten: 250 to 255, then 1 to 4, since 255 is followed by 1 and not by 0.
    for (int order = first; order != last;)
    {
        order = order == 255 ? 1 : order + 1;
        orders.push_back(order);
    }
    return orders;
}

// The order field of each control message (resend request, acknowledgement) sent.
std::vector<int> ControlOrders(const std::vector<SimDatagram>& datagrams)
{
    std::vector<int> orders;
    for (const SimDatagram& datagram : datagrams)
    {
        // A control body is a 4-byte id followed by a 2-byte order. One of another size is listed
        // as -1, which no expected list contains, so it fails the comparison instead of being
        // passed over.
        int16_t order = -1;
        if (datagram.body.size() == 6)
            memcpy(&order, datagram.body.data() + 4, sizeof order);
        orders.push_back(order);
    }
    return orders;
}

const uint32_t kInterval = CUDPConnector::kDefaultResendInterval;
// With nothing measured yet, a copy waits one and a half intervals before it is sent again by
// itself. Tests that set up a peer without a handshake count on this value.
const uint32_t kTimeout = kInterval * 3 / 2;
const uint32_t kAskAfter = CUDPConnector::kAskAfterIntervals * kInterval;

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
        std::vector<int> acks;
        std::vector<int> requests; // once the order has been missing long enough
        int expectedAfter;
        const char* why;
    };
    // Whether an arriving order is newer is judged by its distance forward from the expected one,
    // not by its size. From 250, order 3 is 8 steps ahead and shows a gap, while 200 is 205 steps
    // ahead and so counts as old.
    const Case cases[] = {
        { 255, 255, true, { 255 }, {}, 1, "255 is followed by 1" },
        { 17, 17, true, { 17 }, {}, 18, "the expected order is taken and acknowledged" },
        { 250, 3, false, {}, { 250 }, 250, "3 after the wrap is newer: ask for 250" },
        { 250, 251, false, {}, { 250 }, 250, "a gap asks for the missing order" },
        { 250, 200, false, {}, {}, 250, "200 is old and dropped" },
        { 18, 17, false, {}, {}, 18, "a duplicate is dropped" },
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
        EXPECT_EQ(c.acks, ControlOrders(fresh.TakeSent(kSysAck))) << c.why;
        EXPECT_TRUE(fresh.TakeSent(kSysResendRequest).empty()) << c.why << ": not at once";
        // The request is made by a later pump, not by the arrival itself, so the clock has to move
        // on and ReceivePacket has to run once more with nothing coming in.
        fresh.clock.AdvanceMs(kAskAfter);
        fresh.connector()->ReceivePacket();
        const std::vector<SimDatagram> requests = fresh.TakeSent(kSysResendRequest);
        EXPECT_EQ(c.requests, ControlOrders(requests)) << c.why;
        for (const SimDatagram& request : requests)
            EXPECT_EQ(WireBody().Int(ScriptedClientNet::kMyId).Short(int16_t(c.expected)).bytes, request.body);
    }
}

TEST_F(UDPConnectorTest, HoldsPacketsThatArriveAheadAndDeliversThemInOrderWithOneAcknowledgement)
{
    CCommunicationInfo* peer = client.AddPeer();
    // 3 and 2 are held because 1 is missing. When 1 arrives all three are delivered, the expected
    // order moves to 4, and one acknowledgement naming 3 goes out.
    for (int order : { 3, 2, 1 })
        client.Receive(order, 100, WireBody().Int(order).bytes);
    ASSERT_EQ(3u, client.net->packets.size());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(WireBody().Int(i + 1).bytes, client.net->packets[size_t(i)].body);
    EXPECT_EQ(4, peer->m_expectedOrder);
    const std::vector<SimDatagram> acks = client.TakeSent(kSysAck);
    ASSERT_EQ(1u, acks.size()) << "the last of the held ones covers the packet taken too";
    EXPECT_EQ(WireBody().Int(ScriptedClientNet::kMyId).Short(3).bytes, acks[0].body);
    // A packet far ahead of the window is a stale one: nothing is held for it.
    client.Receive(200, 100, WireBody().Int(200).bytes);
    EXPECT_FALSE(peer->IsHeld(200));
}

TEST_F(UDPConnectorTest, DropsABrokenDatagramAndDeliversTheNext)
{
    client.AddPeer();
    // Three bytes are too few for a datagram header. Both datagrams are queued before the single
    // pump below, so the test also shows that a broken one does not end the reading pass.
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
    // The stranger sends one packet without an order and one with the order a new peer would be
    // expected to start with; the unlisted address stops both.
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
    // Order 40 is behind the expected 50. Its body has two bytes, too few for the int that would
    // be traced as its value, so the line ends after the order.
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
    // The refused reliable packet must not have used up an order. Had it taken 1, this one would
    // be 2 and the receiver would wait for an order that was never sent.
    EXPECT_EQ(1, sent[0].order);
}

TEST_F(UDPConnectorTest, RefusesGamePacketsToUnconnectedPeersButSendsSystemMessages)
{
    client.AddPeer(false);
    CSendPacket game = GamePacket(1);
    EXPECT_FALSE(client.connector()->SendPacket(&game, ScriptedClientNet::kPeerId, false));
    // A system message has to pass before the peer counts as connected, because the connection
    // itself is made by exchanging hellos.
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
    // The first 32 packets fill the window and go out at once. The other 268 wait, and they take
    // up orders 33 to 255 and then 1 to 45.
    EXPECT_EQ(Range(1, 32), OrdersOf(client.TakeSent(100)));
    EXPECT_EQ(268, peer->GetWaitingCount());

    // Each acknowledgement frees the copies before it; the order acknowledged stays kept.
    std::vector<int> released;
    int acked = 0;
    // An acknowledgement of 10 frees orders 1 to 9, so nine waiting packets, 33 to 41, go out at
    // once without a pump; each later round frees ten. 27 rounds are enough to release the 268,
    // and the limit of 40 ends the loop should packets stop coming.
    for (int round = 0; round < 40 && released.size() < 268; ++round)
    {
        // Steps over the wrap without passing through 0: 250 is followed by 260 - 255 = 5.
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
    // One full window in flight plus a full waiting queue; the next packet has room in neither.
    const int accepted = CCommunicationInfo::kWindowSize + CCommunicationInfo::kMaxWaitingPackets;
    for (int number = 0; number < accepted; ++number)
    {
        CSendPacket packet = GamePacket(number);
        ASSERT_TRUE(client.connector()->SendPacket(&packet, ScriptedClientNet::kPeerId, true));
    }
    CSendPacket refused = GamePacket(accepted);
    // The caller learns of the refusal from the result. Accepting the packet and dropping it later
    // would leave an order missing that the peer could ask for without end.
    EXPECT_FALSE(client.connector()->SendPacket(&refused, ScriptedClientNet::kPeerId, true));
    EXPECT_TRUE(log.Contains(L"Waiting Packets Full"));
    EXPECT_EQ(CCommunicationInfo::kMaxWaitingPackets, peer->GetWaitingCount());
}

TEST_F(UDPConnectorTest, AsksOnlyForTheLowestMissingOrderOnceItHasBeenMissingAWhileAndNotPerGap)
{
    CCommunicationInfo* peer = client.AddPeer();
    peer->m_expectedOrder = 10;
    // 10 and 12 are missing.
    for (int order : { 11, 13 })
        client.Receive(order, 100, WireBody().Int(order).bytes);
    struct Step
    {
        uint32_t advanceMs;
        int arriving; // 0: none, only the frame's pump
        std::vector<int> requests;
        const char* why;
    };
    // The steps share one clock and one peer, so their times add up. A request is due kAskAfter
    // after the gap was seen or last asked about. Filling the gap at 10 moves the lowest missing
    // order to 12, whose time starts then and not when 13 arrived.
    const Step steps[] = {
        { kAskAfter - 1, 0, {}, "a packet only overtaken has time to arrive" },
        { 1, 0, { 10 }, "one request, for the lowest missing order" },
        { kAskAfter - 1, 14, {}, "more arrivals behind the gap ask nothing more" },
        { 1, 0, { 10 }, "asked again while it stays missing" },
        { 0, 10, {}, "10 and 11 delivered; 12 is now the lowest missing, and gets its own time" },
        { kAskAfter, 0, { 12 }, "then it is asked for" },
        { 0, 12, {}, "12, 13 and 14 delivered" },
        { kAskAfter, 0, {}, "nothing is missing" },
    };
    for (const Step& step : steps)
    {
        client.clock.AdvanceMs(step.advanceMs);
        if (step.arriving != 0)
            client.Receive(step.arriving, 100, WireBody().Int(step.arriving).bytes);
        else
            client.connector()->ReceivePacket();
        EXPECT_EQ(step.requests, ControlOrders(client.TakeSent(kSysResendRequest))) << step.why;
    }
    // 10 to 14 are delivered once each, so the next order expected is 15.
    EXPECT_EQ(5u, client.net->packets.size());
    EXPECT_EQ(15, peer->m_expectedOrder);
}

TEST_F(UDPConnectorTest, AnswersASendOrderReportByTheSameWrapRuleAsArrivingPackets)
{
    struct Case
    {
        int expected;
        int reported;
        std::vector<int> requests;
    };
    // A report names the order the sender will give out next. If 250 is expected and 251 reported,
    // then 250 was sent and has not arrived. A report equal to the expected order, or behind it,
    // shows nothing missing.
    const Case cases[] = { { 250, 5, { 250 } }, { 250, 251, { 250 } }, { 5, 5, {} }, { 5, 4, {} }, { 250, 250, {} } };
    for (const Case& c : cases)
    {
        ScriptedClientNet fresh;
        ASSERT_TRUE(fresh.bound);
        fresh.AddPeer()->m_expectedOrder = int16_t(c.expected);
        fresh.connector()->CheckPeerSendOrder(ScriptedClientNet::kPeerId, int16_t(c.reported));
        fresh.clock.AdvanceMs(kAskAfter);
        fresh.connector()->ReceivePacket();
        EXPECT_EQ(c.requests, ControlOrders(fresh.TakeSent(kSysResendRequest))) << c.expected << " " << c.reported;
    }
}

TEST_F(UDPConnectorTest, ResendsEveryKeptCopyFromTheAskedOrderOnAtMostOncePerIntervalAndIgnoresLateRequests)
{
    CCommunicationInfo* peer = client.AddPeer();
    // m_sendOrder is the order the next reliable packet gets, so the ten packets go out as 250 to
    // 255 and 1 to 4.
    peer->m_sendOrder = 250;
    for (int number = 0; number < 10; ++number)
    {
        CSendPacket packet = GamePacket(number);
        client.connector()->SendPacket(&packet, ScriptedClientNet::kPeerId, true);
    }
    const std::vector<SimDatagram> originals = client.TakeSent(100);
    EXPECT_EQ(Range(250, 4), OrdersOf(originals));
    // Frees 250 and 251. 252 stays in the list as the acknowledged order, yet a request for it is
    // not answered, as a later step shows.
    client.connector()->RemoveAckedPackets(ScriptedClientNet::kPeerId, 252);
    struct Step
    {
        uint32_t advanceMs;
        int requested;
        std::vector<int> resent;
        const char* why;
    };
    // Copies are sent again when a request comes at least an interval after the last sending; the
    // fourth and fifth steps stand on either side of that limit. The last three requests come
    // after the interval has passed, so it is the order asked for that keeps them unanswered.
    // ReceivePacket is not called here, so resends by time-out do not mix in.
    const Step steps[] = {
        { 0, 253, {}, "asked before the copies could arrive" },
        { kInterval, 253, Range(253, 4), "every kept copy from the asked order on, across the wrap" },
        { kInterval - 1, 253, {}, "a repeat within the interval" },
        { 0, 2, {}, "an order inside the run just sent" },
        { 1, 2, Range(2, 4), "after the interval, from the order asked" },
        { kInterval, 252, {}, "the acknowledged order" },
        { 0, 250, {}, "an order no longer kept" },
        { 0, 40, {}, "an order never sent" },
    };
    for (const Step& step : steps)
    {
        client.clock.AdvanceMs(step.advanceMs);
        client.connector()->SendReliablePacketAgain(ScriptedClientNet::kPeerId, int16_t(step.requested));
        const std::vector<SimDatagram> resent = client.TakeSent(100);
        EXPECT_EQ(step.resent, OrdersOf(resent)) << step.why;
        // Unchanged: each copy as it first went out.
        for (const SimDatagram& copy : resent)
            EXPECT_EQ(originals[size_t(OrderDistance(250, copy.order))].body, copy.body) << step.why;
    }
}

TEST_F(UDPConnectorTest, AnswersARequestThatHadToWaitOnceItsCopiesHadTheirTimeUnlessAcknowledgedMeanwhile)
{
    client.AddPeer();
    for (int number = 0; number < 3; ++number)
    {
        CSendPacket packet = GamePacket(number);
        client.connector()->SendPacket(&packet, ScriptedClientNet::kPeerId, true);
    }
    client.TakeSent(100);
    // A peer that asks on every arrival after a gap may send all its requests too early.
    client.clock.AdvanceMs(10);
    // Both requests come 10 ms after the sending, too soon to be answered, so they are remembered.
    // The second names an earlier order and has to move the start back from 2 to 1.
    client.connector()->SendReliablePacketAgain(ScriptedClientNet::kPeerId, 2);
    client.connector()->SendReliablePacketAgain(ScriptedClientNet::kPeerId, 1);
    client.connector()->ReceivePacket();
    EXPECT_TRUE(client.TakeSent(100).empty());
    // Brings the time since the sending to exactly kTimeout. A time-out alone would send just
    // order 1 again, so seeing 1 to 3 shows that the remembered request was served.
    client.clock.AdvanceMs(kTimeout - 10);
    client.connector()->ReceivePacket();
    EXPECT_EQ(Range(1, 3), OrdersOf(client.TakeSent(100))) << "from the earliest order asked";

    client.clock.AdvanceMs(10);
    client.connector()->SendReliablePacketAgain(ScriptedClientNet::kPeerId, 3);
    // This acknowledges the very order just asked for. Copy 3 stays in the list, but neither the
    // remembered request nor the time-out may send it again.
    client.connector()->RemoveAckedPackets(ScriptedClientNet::kPeerId, 3);
    client.clock.AdvanceMs(kTimeout);
    client.connector()->ReceivePacket();
    EXPECT_TRUE(client.TakeSent(100).empty()) << "the acknowledgement answered it";
}

TEST_F(UDPConnectorTest, SendsTheOldestUnacknowledgedCopyAgainByItselfThenEveryCopyFromItWhenThatGoesUnanswered)
{
    CCommunicationInfo* peer = client.AddPeer();
    for (int number = 0; number < 3; ++number)
    {
        CSendPacket packet = GamePacket(number);
        client.connector()->SendPacket(&packet, ScriptedClientNet::kPeerId, true);
    }
    client.TakeSent(100);
    struct Step
    {
        uint32_t advanceMs;
        int acked; // 0: none
        std::vector<int> resent;
        const char* why;
    };
    // The waits are one time-out, one more, then two, then four. The first two resends carry just
    // the oldest copy; after that the whole run from it goes out. Acknowledging 1 sets both the
    // waiting time and the count of tries back, so 2 is sent alone after a single time-out.
    const Step steps[] = {
        { kTimeout - 1, 0, {}, "the copy may still arrive" },
        { 1, 0, { 1 }, "the oldest alone" },
        { kTimeout - 1, 0, {}, "that one may still arrive" },
        { 1, 0, { 1 }, "again alone" },
        { 2 * kTimeout - 1, 0, {}, "each further time without an answer waits twice as long" },
        { 1, 0, { 1, 2, 3 }, "twice unanswered: every copy from it on" },
        { 4 * kTimeout, 0, { 1, 2, 3 }, "and again, later still" },
        { 0, 1, {}, "an acknowledgement of something new starts over" },
        { kTimeout, 0, { 2 }, "the next oldest alone" },
    };
    for (const Step& step : steps)
    {
        client.clock.AdvanceMs(step.advanceMs);
        if (step.acked != 0)
            client.connector()->RemoveAckedPackets(ScriptedClientNet::kPeerId, int16_t(step.acked));
        client.connector()->ReceivePacket();
        EXPECT_EQ(step.resent, OrdersOf(client.TakeSent(100))) << step.why;
    }
    // An acknowledgement frees the copies before the order it names, so 1 is still kept next to 2
    // and 3 although it is no longer sent again.
    EXPECT_EQ(3, peer->m_keptPackets.GetCount());
}

TEST_F(UDPConnectorTest, TimesTheResendIntervalFromTheHandshakeAndFromAcknowledgementsOfCopiesSentOnce)
{
    EXPECT_TRUE(client.net->ConnectToPeer(L"127.0.0.1", 40002, ScriptedClientNet::kPeerId));
    const CCommunicationInfo* peer = client.connector()->FindPeer(ScriptedClientNet::kPeerId);
    ASSERT_NE(nullptr, peer);
    EXPECT_EQ(kInterval, CUDPConnector::GetResendInterval(peer)) << "nothing measured yet";
    // The 60 ms between the hello and its answer are the first measure and replace the default
    // interval outright instead of being averaged with it.
    client.clock.AdvanceMs(60);
    client.Receive(0, kSysHelloAnswer, WireBody().Int(ScriptedClientNet::kPeerId).Byte(1).bytes);
    ASSERT_TRUE(peer->m_connected);
    EXPECT_EQ(60u, CUDPConnector::GetResendInterval(peer));

    for (int number = 0; number < 2; ++number)
    {
        CSendPacket packet = GamePacket(number);
        client.connector()->SendPacket(&packet, ScriptedClientNet::kPeerId, true);
    }
    client.clock.AdvanceMs(140);
    client.connector()->RemoveAckedPackets(ScriptedClientNet::kPeerId, 1);
    // A new round trip counts for one eighth: (7 * 60 + 140) / 8 = 70.
    EXPECT_EQ((7 * 60 + 140) / 8u, CUDPConnector::GetResendInterval(peer)) << "smoothed";
    // Copy 2 has gone out again by now: its acknowledgement cannot tell which send it answers.
    client.clock.AdvanceMs(kTimeout);
    client.connector()->ReceivePacket();
    client.clock.AdvanceMs(500);
    // Order 2 was sent twice, so a round trip taken from this acknowledgement could be far off
    // whichever sending it was counted from. It is left out and the interval stays at 70.
    client.connector()->RemoveAckedPackets(ScriptedClientNet::kPeerId, 2);
    EXPECT_EQ((7 * 60 + 140) / 8u, CUDPConnector::GetResendInterval(peer));
}

TEST_F(UDPConnectorTest, TakesAHandshakeAnsweredWithinTheSameMillisecondAsTheShortestRoundTrip)
{
    // On a local network the answer comes within the clock's millisecond: that is a measure too,
    // not the default's five times slower resends until the pings have one.
    EXPECT_TRUE(client.net->ConnectToPeer(L"127.0.0.1", 40002, ScriptedClientNet::kPeerId));
    const CCommunicationInfo* peer = client.connector()->FindPeer(ScriptedClientNet::kPeerId);
    ASSERT_NE(nullptr, peer);
    // No time passes between the hello and this answer, so the round trip is 0. That must be told
    // apart from nothing measured, and it is raised to the smallest interval allowed.
    client.Receive(0, kSysHelloAnswer, WireBody().Int(ScriptedClientNet::kPeerId).Byte(1).bytes);
    ASSERT_TRUE(peer->m_connected);
    EXPECT_EQ(CUDPConnector::kMinResendInterval, CUDPConnector::GetResendInterval(peer));
}

// On a short round trip a stalled frame at either end must not pass for a loss: a copy waits to
// be sent again by itself for as long as the round trips' spread asks, and a steady peer's no
// longer than one and a half of them.
TEST_F(UDPConnectorTest, WaitsLongerBeforeSendingACopyAgainWhenTheRoundTripsStray)
{
    struct Case
    {
        std::vector<uint32_t> roundTrips;
        bool strays;
        const char* why;
    };
    const Case cases[] = {
        { { 4, 4, 4, 4, 4, 4 }, false, "steady" },
        { { 2, 14, 2, 14, 2, 14 }, true, "straying" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        ScriptedClientNet fresh;
        ASSERT_TRUE(fresh.bound);
        EXPECT_TRUE(fresh.net->ConnectToPeer(L"127.0.0.1", 40002, ScriptedClientNet::kPeerId));
        const CCommunicationInfo* peer = fresh.connector()->FindPeer(ScriptedClientNet::kPeerId);
        ASSERT_NE(nullptr, peer);
        fresh.clock.AdvanceMs(4);
        fresh.Receive(0, kSysHelloAnswer, WireBody().Int(ScriptedClientNet::kPeerId).Byte(1).bytes);
        ASSERT_TRUE(peer->m_connected);
        int16_t order = 0;
        // One packet is in flight at a time, so each acknowledgement measures exactly the round
        // trip listed. Orders start at 1 while the numbers start at 0, hence the increment before
        // acknowledging.
        for (uint32_t roundTrip : c.roundTrips)
        {
            CSendPacket packet = GamePacket(order);
            fresh.connector()->SendPacket(&packet, ScriptedClientNet::kPeerId, true);
            fresh.clock.AdvanceMs(roundTrip);
            fresh.connector()->RemoveAckedPackets(ScriptedClientNet::kPeerId, ++order);
        }
        fresh.TakeSent(100);
        // This packet is not acknowledged. After six round trips it has order 7, and it is the
        // copy whose resend time is measured below.
        CSendPacket last = GamePacket(order);
        fresh.connector()->SendPacket(&last, ScriptedClientNet::kPeerId, true);
        fresh.TakeSent(100);

        const uint32_t oneAndAHalf = CUDPConnector::GetResendInterval(peer) * 3 / 2;
        fresh.clock.AdvanceMs(oneAndAHalf);
        fresh.connector()->ReceivePacket();
        // With steady round trips the copy is sent again here. With straying ones the time-out
        // must be longer, so nothing may have gone out yet.
        EXPECT_EQ(c.strays ? 0u : 1u, fresh.TakeSent(100).size()) << "after one and a half round trips";
        if (!c.strays)
            continue;
        const uint32_t timeout = CUDPConnector::GetResendTimeout(peer);
        // The listed trips of 2 and 14 ms lie 12 ms apart, so the allowance for the spread may not
        // be more than kSpreadsAllowed times 12.
        EXPECT_LE(timeout, oneAndAHalf + CUDPConnector::kSpreadsAllowed * 12) << "no more than the spread asks";
        // The values are unsigned, so this needs a time-out longer than one and a half round
        // trips; the check above that nothing was sent has shown that. The clock then stands one
        // millisecond before the resend.
        fresh.clock.AdvanceMs(timeout - oneAndAHalf - 1);
        fresh.connector()->ReceivePacket();
        EXPECT_TRUE(fresh.TakeSent(100).empty());
        fresh.clock.AdvanceMs(1);
        fresh.connector()->ReceivePacket();
        EXPECT_EQ(std::vector<int>{ order + 1 }, OrdersOf(fresh.TakeSent(100)));
    }
}

TEST_F(UDPConnectorTest, AcknowledgesTheNewestTakenOrderAgainWhenTheSenderSeemsToWaitForIt)
{
    CCommunicationInfo* peer = client.AddPeer();
    // The report says the sender's next order is 1, so it has sent nothing yet and there is no
    // order to acknowledge.
    client.connector()->CheckPeerSendOrder(ScriptedClientNet::kPeerId, 1);
    EXPECT_TRUE(client.TakeSent(kSysAck).empty()) << "nothing taken yet";
    client.Receive(1, 100, WireBody().Int(1).bytes);
    EXPECT_EQ(1u, client.TakeSent(kSysAck).size());
    // The sender reports nothing newer than what we took: it may be waiting for a lost ack.
    client.connector()->CheckPeerSendOrder(ScriptedClientNet::kPeerId, 2);
    EXPECT_EQ(std::vector<int>{ 1 }, ControlOrders(client.TakeSent(kSysAck)));
    // The sender repeats a packet we took: within the interval the one answer stands for both.
    client.Receive(1, 100, WireBody().Int(1).bytes);
    EXPECT_TRUE(client.TakeSent(kSysAck).empty());
    client.clock.AdvanceMs(kInterval);
    for (int repeat = 0; repeat < 3; ++repeat)
        client.Receive(1, 100, WireBody().Int(1).bytes);
    const std::vector<SimDatagram> acks = client.TakeSent(kSysAck);
    ASSERT_EQ(1u, acks.size()) << "once per interval, however many repeats";
    EXPECT_EQ(WireBody().Int(ScriptedClientNet::kMyId).Short(1).bytes, acks[0].body);
    // The repeats were answered but not taken: the expected order stays at 2 and the packet was
    // handed over once.
    EXPECT_EQ(2, peer->m_expectedOrder);
    EXPECT_EQ(1u, client.net->packets.size());
}

TEST_F(UDPConnectorTest, SaysHelloTwentyTimesThenReportsTheFailureAndDropsThePeer)
{
    client.AddPeer(false);
    int hellos = 0;
    // The step of 1001 ms is just over the second between hellos, so each pass may send one. The
    // loop ends with the reported failure, and the limit of 25 leaves room for passes after the
    // twentieth hello.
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
    // 42 is the order the next packet would get, so the report tells the peer that orders up to 41
    // have been sent. The first check after the peer is added already sends it.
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
    // The clock moves on by these values after each pass, so PingPeers runs at 0, 40 and 5001 ms.
    // It sends at the first and the last of them, and the replies come after 40 and 60 ms.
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
            // The id that the reply has to return follows the first four bytes of the body.
            memcpy(&id, ping.body.data() + 4, sizeof id);
            client.connector()->ReceivePingReply(ScriptedClientNet::kPeerId, id);
        }
    }
    // Passes at 0 and 5001 ms, none at 40; the first ping, answered after 40 ms, does not count.
    ASSERT_EQ(2u, pings.size());
    // Had the first ping counted, the average would be (40 + 60) / 2 = 50. Peer 3 is listed but
    // not connected and got no ping, so its time is 0, while 99 is not listed and gives the value
    // for unknown.
    EXPECT_EQ(60, client.connector()->GetPingTime(ScriptedClientNet::kPeerId));
    EXPECT_EQ(0, client.connector()->GetPingTime(3));
    EXPECT_EQ(CUDPConnector::kUnknownPingTime, client.connector()->GetPingTime(99));
}
}

TEST_F(UDPConnectorTest, CountsReliablePacketsByCommandOnceSentAndOnceTakenWhateverTheLinkRepeats)
{
    client.AddPeer();
    for (int number = 0; number < 2; ++number)
    {
        CSendPacket packet = GamePacket(number);
        ASSERT_TRUE(client.connector()->SendPacket(&packet, ScriptedClientNet::kPeerId, true));
    }
    CSendPacket loose = GamePacket(9);
    ASSERT_TRUE(client.connector()->SendPacket(&loose, ScriptedClientNet::kPeerId, false));
    // After one time-out the oldest copy goes out again alone, which gives the fourth datagram
    // counted below and the one resend in the counts.
    client.clock.AdvanceMs(kTimeout);
    client.connector()->ReceivePacket();
    ASSERT_EQ(4u, client.TakeSent(100).size()) << "the two, the loose one and the oldest again";
    // Taken: order 2 held until 1 comes, 1 twice, and a packet without an order.
    client.Receive(2, 101, WireBody().Int(2).bytes);
    client.Receive(1, 101, WireBody().Int(1).bytes);
    client.Receive(1, 101, WireBody().Int(1).bytes);
    client.Receive(0, 101, WireBody().Int(0).bytes);
    // Orders 1 and 2 and the packet without an order are handed over; the second copy of 1 is not.
    ASSERT_EQ(3u, client.net->packets.size());
    const std::map<int16_t, CUDPConnector::ReliableCount>& counts = client.connector()->GetReliableCounts();
    ASSERT_EQ(2u, counts.size());
    // The loose packet does not count as sent, nor does the repeated copy, which is counted under
    // resent. In the same way 101 has two taken, not three, because the packet without an order is
    // not a reliable one.
    EXPECT_EQ(2, counts.at(100).sent);
    EXPECT_EQ(0, counts.at(100).taken);
    EXPECT_EQ(1, counts.at(100).resent) << "the oldest, sent again by itself";
    EXPECT_EQ(0, counts.at(101).sent);
    EXPECT_EQ(2, counts.at(101).taken);
    client.connector()->ClearReliableCounts();
    EXPECT_TRUE(client.connector()->GetReliableCounts().empty());
}
