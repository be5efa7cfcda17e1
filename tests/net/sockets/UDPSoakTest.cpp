#include "tests/support/net/NetSoak.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>

namespace
{
// The most reliable messages may cost between two of our connectors at 20 % loss: datagrams on
// the wire per message delivered, unreliable ones aside (the benchmark's figure before a resend
// request was answered with every copy from the asked order on).
constexpr double kMaxOursToOursDatagramsPerMessage = 2.44;

const char* PeerName(NetSoakPeer kind)
{
    return kind == NetSoakPeer::kOurs ? "ours" : "literal";
}

// Unreliable messages are on the wire too; without them, what the reliable ones cost.
double ReliableCostPerMessage(const NetSoakResult& result)
{
    const double delivered = double(result.Delivered() > 0 ? result.Delivered() : 1);
    const long long reliableCost = result.sides[0].wire.reliableData + result.sides[0].wire.system +
                                   result.sides[1].wire.reliableData + result.sides[1].wire.system;
    return double(reliableCost) / delivered;
}

void Report(const char* name, const NetSoakSettings& settings, const NetSoakResult& result)
{
    for (int side = 0; side < 2; ++side)
    {
        const NetSoakSide& s = result.sides[side];
        printf("%s side %d: reliable %d/%d delivered (%d ahead of a gap dropped, %d repeats dropped), "
               "unreliable %d/%d, datagrams sent %lld (reliable data %lld, system %lld, lost %lld)\n",
               name, side, s.delivered, s.sent, s.outOfOrder, s.repeated, s.unreliableDelivered, s.unreliableSent,
               s.wire.sent, s.wire.reliableData, s.wire.system, s.wire.lost);
    }
    const double delivered = double(result.Delivered() > 0 ? result.Delivered() : 1);
    printf("%s: resends %lld, datagrams per reliable message %.2f (%.2f without the unreliable ones), "
           "simulated %.1f s, wall %.2f s\n",
           name, result.Resends(), double(result.Datagrams()) / delivered, ReliableCostPerMessage(result),
           result.simulatedMs / 1000.0, result.wallSeconds);
    for (int side = 0; side < 2; ++side)
    {
        printf("%s: %s -> %s, %.2f datagrams per message (its reliable data, the other's acks and requests)\n", name,
               PeerName(settings.peers[side]), PeerName(settings.peers[1 - side]),
               result.DatagramsPerMessageFrom(side));
    }
}

void ExpectEverythingOnceInOrder(const NetSoakSettings& settings, const NetSoakResult& result)
{
    EXPECT_TRUE(result.connected);
    EXPECT_TRUE(result.finished) << "not all delivered within " << settings.maxSimulatedMs << " ms";
    for (const NetSoakSide& side : result.sides)
    {
        EXPECT_EQ(settings.reliableMessages, side.sent);
        // The receiver counts a message only when it is the next number: in order, once.
        EXPECT_EQ(settings.reliableMessages, side.delivered);
        EXPECT_EQ(0, side.outOfOrder);
        EXPECT_EQ(0, side.repeated);
        EXPECT_GT(side.unreliableDelivered, 0);
    }
}

NetSoakSettings LossyNetwork()
{
    NetSoakSettings settings;
    settings.network.seed = 24;
    settings.network.lossPercent = 20;
    settings.network.duplicatePercent = 5;
    settings.network.latencyMs = 50;
    settings.network.jitterMs = 30;
    settings.reliableMessages = 2000;
    settings.maxSimulatedMs = 10 * 60 * 1000;
    return settings;
}

TEST(UDPSoak, DeliversEveryReliableMessageOnceAndInOrderUnderLossDuplicationAndReordering)
{
    const NetSoakSettings settings = LossyNetwork();
    const NetSoakResult result = RunNetSoak(settings);
    Report("loss 20%, duplicates 5%, 50+-30 ms", settings, result);
    ExpectEverythingOnceInOrder(settings, result);
    EXPECT_GT(result.Resends(), 0);
    EXPECT_LE(ReliableCostPerMessage(result), kMaxOursToOursDatagramsPerMessage);
}

TEST(UDPSoak, SurvivesLateDuplicateAcknowledgements)
{
    NetSoakSettings settings = LossyNetwork();
    settings.network.seed = 49;
    settings.network.lateAckPercent = 3;
    settings.reliableMessages = 1000;
    const NetSoakResult result = RunNetSoak(settings);
    Report("with late duplicate acks", settings, result);
    ExpectEverythingOnceInOrder(settings, result);
    EXPECT_GT(result.sides[0].wire.lateAcks + result.sides[1].wire.lateAcks, 0);
}

TEST(UDPSoak, RecoversATailLostJustAfterTheWrapWhenNothingFollows)
{
    NetSoakSettings settings = LossyNetwork();
    settings.network.seed = 50;
    settings.network.lateAckPercent = 3;
    // Messages 249..259 go out with the orders 250..255 and 1..5; each is lost the first time.
    settings.reliableMessages = 260;
    settings.maxSimulatedMs = 120 * 1000;
    std::set<int32_t> lostOnce[2];
    settings.dropFilter = [&lostOnce](int side, const SimDatagram& datagram)
    {
        if (datagram.command != 100 || datagram.order == 0 || datagram.body.size() < 4)
            return false;
        int32_t number;
        memcpy(&number, datagram.body.data(), sizeof number);
        return number >= 249 && lostOnce[side].insert(number).second;
    };
    const NetSoakResult result = RunNetSoak(settings);
    Report("tail lost after the wrap", settings, result);
    ExpectEverythingOnceInOrder(settings, result);
    EXPECT_EQ(11u, lostOnce[0].size());
    EXPECT_EQ(11u, lostOnce[1].size());
}

// Loss, duplicates and reordering both ways. Bursts stay small: a sender with no window that
// follows the protocol to the letter cannot resend at all once its send order has run about 32
// past a missing order across the wrap, whatever its receiver does.
NetSoakSettings LiteralPeerNetwork()
{
    NetSoakSettings settings;
    settings.network.seed = 31;
    settings.network.lossPercent = 20;
    settings.network.duplicatePercent = 5;
    settings.network.reorderPercent = 10;
    settings.network.latencyMs = 50;
    settings.reliableMessages = 600;
    settings.burstSize = 8;
    settings.maxSimulatedMs = 45 * 1000;
    return settings;
}

// A peer that does only what the protocol requires takes only the order it expects and asks only
// for that one; what we send it must still arrive, and what it sends us, and our own peers must
// not pay for it.
TEST(UDPSoak, ExchangesEverythingBothWaysAtOnceWithAPeerThatFollowsTheProtocolToTheLetter)
{
    struct Case
    {
        NetSoakPeer other;
        const char* name;
    };
    const Case cases[] = {
        { NetSoakPeer::kLiteral, "ours and a literal peer" },
        { NetSoakPeer::kOurs, "ours and ours" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetSoakSettings settings = LiteralPeerNetwork();
        settings.peers[1] = c.other;
        const NetSoakResult result = RunNetSoak(settings);
        Report(c.name, settings, result);
        ExpectEverythingOnceInOrder(settings, result);
        // Answering a request with a whole run must not make our own peers pay more.
        if (c.other == NetSoakPeer::kOurs)
        {
            EXPECT_LE(ReliableCostPerMessage(result), kMaxOursToOursDatagramsPerMessage);
        }
    }
}
}
