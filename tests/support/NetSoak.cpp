/*
 * Plays two clients against each other in fixed steps of a manual clock. Each step delivers the
 * datagrams that are due, pumps both clients, and then sends new messages chosen by a seeded
 * schedule. Each client's traffic leaves through its own simulator, while the receiving endpoint
 * checks the message numbers. The run ends when both sides have every reliable message in order,
 * or when the simulated time is used up. Real time serves only to bound the wait for loopback and
 * to report the duration.
 */
#include "tests/support/NetSoak.h"

#include "client/net/CClientNet.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedServer.h"

#include <memory>
#include <random>

namespace
{
constexpr int16_t kReliableCommand = 100;
constexpr int16_t kUnreliableCommand = 101;
constexpr int kFlushBatch = 64;
constexpr uint32_t kCheckInterval = 1000;
// Loopback hands a datagram over at once; this only bounds a run on a host that loses one.
constexpr double kArrivalWaitSeconds = 1.0;

// One player: counts what arrives and checks that the numbered messages come in order.
class SoakEndpoint : public CClientNet
{
public:
    void OnReceivePacket(CReceivePacket* packet) override
    {
        const int32_t number = packet->GetInt();
        if (packet->GetCommand() == kUnreliableCommand)
        {
            ++m_stats.unreliableDelivered;
            return;
        }
        if (packet->GetCommand() != kReliableCommand)
            return;
        // Numbers start at 0, so the delivered count is also the next number expected. After 0, 1
        // and 2 the count is 3: a 3 raises it, a 2 is a repeat, and a 5 is out of order and leaves
        // it at 3.
        if (number == m_stats.delivered)
            ++m_stats.delivered;
        else if (number < m_stats.delivered)
            ++m_stats.repeated;
        else
            ++m_stats.outOfOrder;
    }
    void OnUDPConnect(int32_t) override { m_connected = true; }

    void Pump(uint32_t now)
    {
        GetUDPConnector()->PingPeers(GetMyPeerId());
        // The comparison is strict: with 5 ms steps, checks come 1005 ms apart.
        if (now - GetLastCheckTick() > kCheckInterval)
        {
            GetUDPConnector()->CheckConnections(GetMyPeerId());
            SetLastCheckTick(now);
        }
    }

    void Send(int16_t command, int32_t number, int bodySize, bool reliable)
    {
        CSendPacket packet(command);
        packet.AddInt(number);
        // The number fills the first 4 bytes, so a body size of 24 adds 20 filler bytes. A size
        // below 4 still sends the number.
        for (int i = 4; i < bodySize; ++i)
            packet.AddByte(uint8_t(number + i));
        SendToPeers(&packet, reliable);
    }

    bool m_connected = false;
    NetSoakSide m_stats;
};

double WallSeconds();

// Pumps a receiver until it has read every datagram the other side's network handed to its
// socket, so each datagram is handled in the step it is due, whatever the host's timing.
void ReadArrivals(NetSimulator* network, const NetSimulator* otherNetwork, SoakEndpoint* receiver)
{
    const double deadline = WallSeconds() + kArrivalWaitSeconds;
    // Compares running totals from both simulators: what the other side put on the wire against
    // what this side has read. The deadline ends the wait if a datagram never comes.
    while (network->GetCounts().received < otherNetwork->GetCounts().delivered && WallSeconds() < deadline)
        receiver->GetUDPConnector()->ReceivePacket();
}

// Everything due goes out in small batches, each read before the next, so the sockets' buffers
// never overflow and lose what the simulator did not mean to lose.
void Deliver(NetSimulator* networks[2], SoakEndpoint* endpoints[2], uint32_t now)
{
    for (;;)
    {
        // At most 64 datagrams per side go out in one turn. Reading them can make an endpoint
        // queue replies, and those already due leave on the next turn, so the loop ends only when
        // neither side has anything due.
        const int flushed = networks[0]->Flush(kFlushBatch) + networks[1]->Flush(kFlushBatch);
        if (flushed == 0)
            break;
        ReadArrivals(networks[1], networks[0], endpoints[1]);
        ReadArrivals(networks[0], networks[1], endpoints[0]);
    }
    // Pings and connection checks run after the deliveries, so they judge the peers with
    // everything due in this step already handled.
    endpoints[0]->Pump(now);
    endpoints[1]->Pump(now);
}

double WallSeconds()
{
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) / double(frequency.QuadPart);
}
}

long long NetSoakResult::Resends() const
{
    // Each message needs one reliable datagram, so the surplus is resends: 2,100 and 2,050
    // datagrams for 2,000 messages each way make 150. Copies made by the simulator are not in
    // these counts.
    return sides[0].wire.reliableData + sides[1].wire.reliableData - sides[0].sent - sides[1].sent;
}

NetSoakResult RunNetSoak(const NetSoakSettings& settings)
{
    NetSoakResult result;
    WinsockSession winsock;
    // Declared ahead of the clients and simulators, so it is destroyed after them.
    ManualClock clock;
    ScopedClock scopedClock(&clock);
    std::unique_ptr<SoakEndpoint> ends[2] = { std::unique_ptr<SoakEndpoint>(new SoakEndpoint),
                                              std::unique_ptr<SoakEndpoint>(new SoakEndpoint) };
    std::unique_ptr<NetSimulator> networks[2];
    for (int side = 0; side < 2; ++side)
    {
        ends[side]->SetMyPeerId(side + 1);
        // A failed start returns the result with connected and finished still false.
        if (!winsock.IsStarted() || !ends[side]->TryToUDPConnect(0))
            return result;
        NetSimulatorSettings network = settings.network;
        // A seed of 7 becomes 14 and 15, and 8 becomes 16 and 17, so neither the two sides nor
        // neighbouring runs share a seed.
        network.seed = settings.network.seed * 2 + uint32_t(side);
        networks[side].reset(new NetSimulator(ends[side]->GetUDPConnector(), &clock, network));
        // The connector becomes the simulator's way out, and the simulator becomes the connector's
        // port. Doing this before ConnectToPeer puts the connection traffic through the simulators
        // too.
        ends[side]->GetUDPConnector()->SetDatagramPort(networks[side].get());
        if (settings.dropFilter)
            networks[side]->SetDropFilter([&settings, side](const SimDatagram& datagram) {
                return settings.dropFilter(side, datagram);
            });
    }
    ends[0]->ConnectToPeer(L"127.0.0.1", ends[1]->GetUDPPort(), 2);
    ends[1]->ConnectToPeer(L"127.0.0.1", ends[0]->GetUDPPort(), 1);

    NetSimulator* simulators[2] = { networks[0].get(), networks[1].get() };
    SoakEndpoint* endpoints[2] = { ends[0].get(), ends[1].get() };
    // Separate from the simulators' generators, so the number of network draws does not shift the
    // message schedule.
    std::mt19937 schedule(settings.network.seed);
    const double wallStart = WallSeconds();
    const uint32_t start = clock.GetMilliseconds();
    // 50 ms at 5 ms steps gives 10: one frame in ten sends a message on average. An interval
    // shorter than a step gives 0, which turns the trickle off.
    const int trickleChance = settings.trickleEveryMs > 0 ? settings.trickleEveryMs / settings.stepMs : 0;
    for (;;)
    {
        clock.AdvanceMs(settings.stepMs);
        const uint32_t now = clock.GetMilliseconds();
        result.simulatedMs = now - start;
        Deliver(simulators, endpoints, now);
        const bool connected = endpoints[0]->m_connected && endpoints[1]->m_connected;
        // Stays true once both sides have been connected in the same step, even if the connection
        // is lost later.
        result.connected = result.connected || connected;
        if (endpoints[0]->m_stats.delivered >= settings.reliableMessages &&
            endpoints[1]->m_stats.delivered >= settings.reliableMessages)
        {
            result.finished = true;
            break;
        }
        if (result.simulatedMs > settings.maxSimulatedMs)
            break;
        if (!connected)
            continue;
        // Fires only when the elapsed time is an exact multiple of the interval. Steps of 5 ms hit
        // 2000 and 4000; steps of 7 ms would first hit at 14000.
        const bool burst = settings.burstEveryMs > 0 && result.simulatedMs % uint32_t(settings.burstEveryMs) == 0;
        for (int side = 0; side < 2; ++side)
        {
            // What arrives is counted by the receiving side; what leaves, here.
            int& sent = result.sides[side].sent;
            int count = burst ? settings.burstSize : 0;
            if (!burst && trickleChance > 0 && schedule() % uint32_t(trickleChance) == 0)
                count = 1;
            // The old value of the counter is sent, so numbering starts at 0 as the receiver
            // expects. The total caps the last burst.
            for (; count > 0 && sent < settings.reliableMessages; --count)
                endpoints[side]->Send(kReliableCommand, sent++, settings.bodySize, true);
            // Unreliable messages stop once the side has sent its last reliable one.
            if (sent < settings.reliableMessages && int(schedule() % 100) < settings.unreliablePercent)
            {
                int& unreliable = result.sides[side].unreliableSent;
                endpoints[side]->Send(kUnreliableCommand, unreliable++, settings.bodySize, false);
            }
        }
    }
    result.wallSeconds = WallSeconds() - wallStart;
    for (int side = 0; side < 2; ++side)
    {
        // What a side received describes the other side's messages.
        const NetSoakSide& received = endpoints[1 - side]->m_stats;
        result.sides[side].delivered = received.delivered;
        result.sides[side].outOfOrder = received.outOfOrder;
        result.sides[side].repeated = received.repeated;
        result.sides[side].unreliableDelivered = received.unreliableDelivered;
        // Wire counts stay with the sender, so they are taken from this side's own simulator.
        result.sides[side].wire = simulators[side]->GetCounts();
    }
    return result;
}
