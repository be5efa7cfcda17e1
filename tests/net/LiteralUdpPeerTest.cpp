// The literal peer double must do what the protocol says and nothing kinder, or the soak
// against it proves nothing.
#include "tests/support/net/LiteralUdpPeer.h"
#include "client/net/packets/PacketCodecTables.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/net/RecordingClientNet.h"
#include "tests/support/net/ScriptedDatagramPort.h"

#include <gtest/gtest.h>

using namespace PacketCodecTables;

namespace
{
// The id of the double itself; kPeerId is the other side, whose datagrams the tests make up.
constexpr int32_t kMyId = 7;
constexpr int32_t kPeerId = 2;

// Both ends are included: Range(253, 4) gives 253, 254, 255, 1, 2, 3, 4.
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

// Holds the double with one connected peer on a scripted port. Tests set the peer's orders
// directly, feed datagrams through Receive or ReceiveControl, and read the outcome from delivered,
// KeptOrders and TakeSent.
class LiteralUdpPeerTest : public testing::Test
{
protected:
    LiteralUdpPeerTest() : scopedClock(&clock), literal(&port, kMyId)
    {
        literal.AddPeer(PeerAddress(), kPeerId);
        peer()->connected = true;
        literal.SetPacketSink([this](int16_t, int order, const std::vector<uint8_t>&) { delivered.push_back(order); });
    }

    static sockaddr_in PeerAddress() { return ScriptedDatagramPort::Address("127.0.0.1", 40002); }
    LiteralUdpPeer::Peer* peer() { return literal.FindPeer(kPeerId); }

    void Receive(int order, int16_t command, const std::vector<uint8_t>& body)
    {
        port.Queue(order, command, body, PeerAddress());
        literal.ReceivePackets();
    }
    void ReceiveControl(int16_t command, int order)
    {
        // The datagram's own order is 0, since control messages stand outside the sequence; the
        // order they speak of travels in the body, after the four-byte sender id.
        Receive(0, command, WireBody().Int(kPeerId).Short(int16_t(order)).bytes);
    }

    // Sends reliable packets until the next one would get nextOrder, forgetting what went out.
    void SendUntil(int nextOrder, int count)
    {
        // The first packet takes nextOrder itself: SendUntil(250, 10) sends 250 to 255 and 1 to 4
        // and leaves the send order at 5.
        peer()->sendOrder = nextOrder;
        for (int i = 0; i < count; ++i)
            literal.SendPacket(kPeerId, 100, WireBody().Int(i).bytes, true);
        port.TakeSent();
    }

    std::vector<int> KeptOrders()
    {
        std::vector<int> orders;
        for (const LiteralUdpPeer::KeptCopy& kept : peer()->kept)
            orders.push_back(kept.order);
        return orders;
    }

    // The order field of each datagram sent with command, or the order of each game packet.
    std::vector<int> TakeSent(int16_t command)
    {
        // Taking empties the port, so datagrams with other commands are dropped here too and
        // cannot be asked for afterwards.
        std::vector<int> orders;
        for (const ScriptedDatagramPort::Sent& sent : port.TakeSent())
        {
            if (sent.datagram.command != command)
                continue;
            int16_t order = int16_t(sent.datagram.order);
            // System commands are negative and carry their order in bytes 4 and 5 of the body; a
            // game packet has it in the header.
            if (command < 0 && sent.datagram.body.size() >= 6)
                memcpy(&order, sent.datagram.body.data() + 4, sizeof order);
            orders.push_back(order);
        }
        return orders;
    }

    // Order matters: scopedClock and literal take the addresses of clock and port, which must be
    // built before them and destroyed after them.
    ManualClock clock;
    ScopedClock scopedClock;
    ScriptedDatagramPort port;
    LiteralUdpPeer literal;
    std::vector<int> delivered;
};

TEST_F(LiteralUdpPeerTest, TakesOnlyTheExpectedOrderAndAsksForItOnEveryArrivalAfterAGap)
{
    struct Case
    {
        int expected;
        int arriving;
        std::vector<int> delivered;
        std::vector<int> acks;
        std::vector<int> requests;
        const char* why;
    };
    // In the last case 250 is only fifteen steps behind 10 across the wrap, but it is the larger
    // number, so it is answered like a gap.
    const Case cases[] = {
        { 255, 255, { 255 }, { 255 }, {}, "255 is followed by 1" },
        { 250, 3, {}, {}, { 250 }, "3 after the wrap is newer: ask for 250" },
        { 250, 251, {}, {}, { 250 }, "what comes after a gap is dropped, not held" },
        { 250, 200, {}, {}, {}, "200 is old: dropped with no answer" },
        { 18, 17, {}, {}, {}, "a duplicate is not acknowledged again" },
        { 10, 250, {}, {}, { 10 }, "an old order above the expected one counts as newer" },
    };
    for (const Case& c : cases)
    {
        delivered.clear();
        // Overwrites whatever order the previous case left behind.
        peer()->expectedOrder = c.expected;
        Receive(c.arriving, 100, WireBody().Int(1).bytes);
        EXPECT_EQ(c.delivered, delivered) << c.why;
        const std::vector<ScriptedDatagramPort::Sent> sent = port.TakeSent();
        std::vector<int> acks;
        std::vector<int> requests;
        for (const ScriptedDatagramPort::Sent& answer : sent)
        {
            int16_t order;
            // Guards the copy below, which reads bytes 4 and 5.
            ASSERT_EQ(6u, answer.datagram.body.size());
            memcpy(&order, answer.datagram.body.data() + 4, sizeof order);
            (answer.datagram.command == kSysAck ? acks : requests).push_back(order);
        }
        EXPECT_EQ(c.acks, acks) << c.why;
        EXPECT_EQ(c.requests, requests) << c.why;
    }
    // Order 5 never arrives, so 7, 8 and 9 each bring a request for 5.
    peer()->expectedOrder = 5;
    for (int order : { 7, 8, 9 })
        Receive(order, 100, WireBody().Int(order).bytes);
    EXPECT_EQ(std::vector<int>({ 5, 5, 5 }), TakeSent(kSysResendRequest)) << "one request per arrival";
}

TEST_F(LiteralUdpPeerTest, DeletesAcknowledgedCopiesByTheWrapRulesEvenWhenTheAcknowledgementIsLate)
{
    struct Case
    {
        int acked;
        std::vector<int> kept;
    };
    std::vector<int> fiveTo223 = Range(5, 223);
    // Copies are listed in the order they were sent, so 1 to 32 come before 230 to 255.
    std::vector<int> upTo32AndFrom230 = Range(1, 32);
    for (int order : Range(230, 255))
        upTo32AndFrom230.push_back(order);
    // Starting from 1 to 255, acknowledging 5 deletes 1 to 4 and also 224 to 255, taken as sent
    // before the wrap. For 230 the low orders 1 to 32 count as newer and stay, while 33 to 229 go.
    // For 100 no wrap is involved and just 1 to 99 go.
    const Case cases[] = {
        { 5, fiveTo223 },
        { 230, upTo32AndFrom230 },
        { 100, Range(100, 255) },
    };
    for (const Case& c : cases)
    {
        peer()->kept.clear();
        SendUntil(1, 255);
        ReceiveControl(kSysAck, c.acked);
        EXPECT_EQ(c.kept, KeptOrders()) << c.acked;
    }
    // A late acknowledgement of 3 after the orders wrapped deletes copies never received.
    peer()->kept.clear();
    // Keeps 240 to 249, which all lie in the range that a low acknowledgement takes as older.
    SendUntil(240, 10);
    ReceiveControl(kSysAck, 3);
    EXPECT_TRUE(KeptOrders().empty());
}

TEST_F(LiteralUdpPeerTest, ResendsEveryKeptCopyFromTheAskedOrderUpToItsSendOrder)
{
    SendUntil(250, 10);
    // Drops 250 and 251; the copy of 252 itself stays, which is why the request for 250 below
    // starts there.
    ReceiveControl(kSysAck, 252);
    ReceiveControl(kSysResendRequest, 253);
    EXPECT_EQ(Range(253, 4), TakeSent(100)) << "across the wrap";
    ReceiveControl(kSysResendRequest, 253);
    EXPECT_EQ(Range(253, 4), TakeSent(100)) << "every time it is asked";
    ReceiveControl(kSysResendRequest, 250);
    EXPECT_EQ(Range(252, 4), TakeSent(100)) << "copies no longer kept are passed over";
    // 5 is the next order to be given, so no copy of it exists yet.
    ReceiveControl(kSysResendRequest, 5);
    EXPECT_TRUE(TakeSent(100).empty()) << "the send order itself";
}

TEST_F(LiteralUdpPeerTest, ComparesASendOrderReportWithoutTheWrap)
{
    struct Case
    {
        int expected;
        int reported;
        std::vector<int> requests;
    };
    // The reported order is the next one the sender will give, so 5 against 5 means nothing is
    // missing. From 250 to 5 is ten steps forward across the wrap, but as a plain number 5 is
    // smaller and brings no request.
    const Case cases[] = { { 5, 9, { 5 } }, { 5, 5, {} }, { 250, 5, {} }, { 250, 251, { 250 } } };
    for (const Case& c : cases)
    {
        peer()->expectedOrder = c.expected;
        ReceiveControl(kSysSendOrderReport, c.reported);
        EXPECT_EQ(c.requests, TakeSent(kSysResendRequest)) << c.expected << " " << c.reported;
    }
}
}
