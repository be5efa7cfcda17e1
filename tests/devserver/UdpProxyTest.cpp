/*
 * Runs a UdpProxy between loopback peers that stand for a match's host and its guests, and checks
 * routing, counters and simulated loss. The proxy is driven from the test itself: datagrams sent
 * to its ports move on only while some peer's Receive calls Serve. So each test sends first, then
 * receives, and reads GetCounts last.
 */
#include "tools/devserver/UdpProxy.h"
#include "tests/support/net/LoopbackUdpPeer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// An upper limit, not a delay: Receive returns as soon as the expected count is in.
const DWORD kWait = 5000;
// Long enough for the loopback to deliver a datagram that must not come.
const DWORD kQuietWait = 200;

// A match player's port that serves the proxy while it waits.
class Peer : public LoopbackUdpPeer
{
public:
    // What arrived, serving the proxy meanwhile, until count datagrams came or the wait ended.
    std::vector<std::string> Receive(UdpProxy* proxy, size_t count, DWORD wait)
    {
        std::vector<std::string> received;
        const DWORD start = GetTickCount();
        // The unsigned difference stays right when the tick count wraps to 0. One pass may drain
        // several datagrams, so the result can hold more than count.
        while (received.size() < count && GetTickCount() - start < wait)
        {
            fd_set readable;
            FD_ZERO(&readable);
            proxy->AddToSet(&readable);
            // 2000 microseconds, so the proxy is served about every 2 ms even when no socket
            // becomes readable.
            timeval step = { 0, 2000 };
            // After a timeout or an error no socket may pass for readable, yet Serve still runs
            // with the current time.
            if (select(0, &readable, nullptr, nullptr, &step) <= 0)
                FD_ZERO(&readable);
            proxy->Serve(readable, GetTickCount());
            for (std::string datagram = TryReceive(); !datagram.empty(); datagram = TryReceive())
                received.push_back(datagram);
        }
        return received;
    }
};

TEST(UdpProxyTest, EachGuestHasItsOwnPortAndEveryDatagramCrossesIt)
{
    Peer host;
    Peer first;
    Peer second;
    UdpProxy proxy(NetImpairmentSettings(), host.Port());
    std::string error;
    const uint16_t firstPort = proxy.AddGuest(1, &error);
    const uint16_t secondPort = proxy.AddGuest(2, &error);
    ASSERT_NE(0, firstPort) << error;
    ASSERT_NE(0, secondPort) << error;
    EXPECT_NE(firstPort, secondPort);

    // The host sees each guest at its own proxy port and answers there.
    first.SendTo(firstPort, "from first");
    second.SendTo(secondPort, "from second");
    EXPECT_EQ(2u, host.Receive(&proxy, 2, kWait).size());
    host.SendTo(secondPort, "to second");
    EXPECT_EQ(std::vector<std::string>({ "to second" }), second.Receive(&proxy, 1, kWait));
    EXPECT_TRUE(first.Receive(&proxy, 1, kQuietWait).empty());
    // Two datagrams from the guests to the host and one back.
    EXPECT_EQ(3, proxy.GetCounts().forwarded);
    EXPECT_EQ("forwarded 3, dropped 0, duplicated 0, unrouted 0", proxy.Describe());

    // A third guest has a port; a match has no fourth.
    EXPECT_NE(0, proxy.AddGuest(3, &error));
    EXPECT_EQ(0, proxy.AddGuest(4, &error));
    EXPECT_FALSE(error.empty());
}

TEST(UdpProxyTest, TheHostBeforeItsGuestHasNowhereToSend)
{
    Peer host;
    UdpProxy proxy(NetImpairmentSettings(), host.Port());
    std::string error;
    const uint16_t port = proxy.AddGuest(1, &error);
    host.SendTo(port, "too early");
    // The result is not needed; the call serves the proxy for 200 ms so that it reads the early
    // datagram.
    host.Receive(&proxy, 1, kQuietWait);
    EXPECT_EQ(1, proxy.GetCounts().unrouted);
    EXPECT_EQ(0, proxy.GetCounts().forwarded);
}

TEST(UdpProxyTest, TheSeedDecidesWhatIsLostAndDoubledAsTheSharedModelDoes)
{
    NetImpairmentSettings settings;
    settings.seed = 7;
    settings.lossPercent = 20;
    settings.duplicatePercent = 5;
    settings.latencyMs = 2;
    settings.jitterMs = 2;
    const int kSent = 200;
    // Same settings and seed as the proxy's, asked once per datagram, so its fates are the
    // expected counts.
    NetImpairment model(settings);
    long long lost = 0;
    long long doubled = 0;
    for (int i = 0; i < kSent; ++i)
    {
        const NetImpairmentFate fate = model.Next(false);
        lost += fate.lost ? 1 : 0;
        doubled += fate.duplicated ? 1 : 0;
    }
    // Without a loss and a double among the 200, the comparisons below would prove little.
    ASSERT_GT(lost, 0);
    ASSERT_GT(doubled, 0);

    Peer host;
    Peer guest;
    UdpProxy proxy(settings, host.Port());
    std::string error;
    const uint16_t port = proxy.AddGuest(1, &error);
    // One at a time, so the loopback never drops one on its own.
    size_t arrived = 0;
    for (int i = 0; i < kSent; ++i)
    {
        guest.SendTo(port, "datagram " + std::to_string(i));
        arrived += host.Receive(&proxy, 1, 20).size();
    }
    // Collects late datagrams and second copies that the 20 ms waits missed.
    arrived += host.Receive(&proxy, size_t(kSent), kQuietWait).size();
    EXPECT_EQ(lost, proxy.GetCounts().dropped);
    EXPECT_EQ(doubled, proxy.GetCounts().duplicated);
    EXPECT_EQ(kSent - lost, proxy.GetCounts().forwarded);
    // With 40 lost and 8 doubled, 160 count as forwarded and 168 arrive, since a copy adds only to
    // the arrivals.
    EXPECT_EQ(size_t(kSent - lost + doubled), arrived);
}

TEST(UdpProxyTest, AtFullLossNothingGetsThrough)
{
    NetImpairmentSettings settings;
    settings.lossPercent = 100;
    Peer host;
    Peer guest;
    UdpProxy proxy(settings, host.Port());
    std::string error;
    const uint16_t port = proxy.AddGuest(1, &error);
    for (int i = 0; i < 20; ++i)
        guest.SendTo(port, "lost");
    EXPECT_TRUE(host.Receive(&proxy, 1, kQuietWait).empty());
    EXPECT_EQ(20, proxy.GetCounts().dropped);
    EXPECT_EQ(0, proxy.GetCounts().forwarded);
}
}
