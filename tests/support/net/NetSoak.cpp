/*
 * Runs two network endpoints against each other through simulated networks and reports what
 * arrived and at what cost. RunNetSoak opens both ends, puts a NetSimulator in front of each
 * socket and connects them; each step then advances the shared clock, delivers what is due and,
 * while both are connected, sends new messages. The messages are numbered in sequence, which
 * CountArrival on the receiving end uses to tell progress from repeats and gaps. Arrivals are read
 * in step with the simulators' counters, so simulated time decides when a datagram is handled.
 */
#include "tests/support/net/NetSoak.h"

#include "client/net/CClientNet.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sockets/CCommunicationInfo.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/net/LiteralUdpPeer.h"
#include "tests/support/net/ScriptedServer.h"

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kFlushBatch = 64;
constexpr uint32_t kCheckInterval = 1000;
// Loopback hands a datagram over at once; this only bounds a run on a host that loses one.
constexpr double kArrivalWaitSeconds = 1.0;

// The number goes first so that the receiver can check the order: number 3 with size 6 gives the
// bytes 3, 0, 0, 0, 7, 8. A size below 4 still gives 4 bytes.
std::vector<uint8_t> MessageBody(int32_t number, int bodySize)
{
    std::vector<uint8_t> body(4);
    memcpy(body.data(), &number, 4);
    for (int i = 4; i < bodySize; ++i)
        body.push_back(uint8_t(number + i));
    return body;
}

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    address.sin_port = htons(port);
    return address;
}

// Our network client and its connector.
class OurEndpoint : public NetSoakEndpoint, public CClientNet
{
public:
    explicit OurEndpoint(int32_t myPeerId) { SetMyPeerId(myPeerId); }

    void OnReceivePacket(CReceivePacket* packet) override { CountArrival(packet->GetCommand(), packet->GetInt()); }
    void OnUDPConnect(int32_t) override { m_connected = true; }

    bool Open() override { return TryToUDPConnect(0); }
    uint16_t GetPort() const override { return GetUDPPort(); }
    // The connector itself serves as the real socket: the simulator sends and reads through it,
    // while SetNetwork makes the connector use the simulator in turn.
    CDatagramPort* GetSocket() override { return GetUDPConnector(); }
    void SetNetwork(CDatagramPort* network) override { GetUDPConnector()->SetDatagramPort(network); }
    void ConnectTo(uint16_t port, int32_t peerId) override
    {
        m_peerId = peerId;
        ConnectToPeer(L"127.0.0.1", port, peerId);
    }
    void ReceivePackets() override { GetUDPConnector()->ReceivePacket(); }
    void Pump(uint32_t now) override
    {
        GetUDPConnector()->PingPeers(GetMyPeerId());
        // The unsigned difference holds across a wrap of the tick. It must exceed 1000, so with 10
        // ms steps a check comes 1010 ms after the last.
        if (now - GetLastCheckTick() > kCheckInterval)
        {
            GetUDPConnector()->CheckConnections(GetMyPeerId());
            SetLastCheckTick(now);
        }
    }
    void Send(int16_t command, int32_t number, int bodySize, bool reliable) override
    {
        CSendPacket packet(command);
        const std::vector<uint8_t> body = MessageBody(number, bodySize);
        packet.AddData(body.data(), int16_t(body.size()));
        SendToPeers(&packet, reliable);
    }
    int GetBacklog() override
    {
        const CCommunicationInfo* peer = GetUDPConnector()->FindPeer(m_peerId);
        return peer ? peer->m_keptPackets.GetCount() + peer->GetWaitingCount() : 0;
    }

private:
    int32_t m_peerId = 0;
};

// The protocol word for word, on a socket of its own.
class LiteralEndpoint : public NetSoakEndpoint
{
public:
    explicit LiteralEndpoint(int32_t myPeerId) : m_peer(&m_socket, myPeerId), m_lastCheckTick(0)
    {
        m_peer.SetPacketSink(
            [this](int16_t command, int, const std::vector<uint8_t>& body)
            {
                // A body too short for a number leaves -1, which CountArrival counts as repeated
                // for a reliable message, since it is below any count.
                int32_t number = -1;
                if (body.size() >= 4)
                    memcpy(&number, body.data(), 4);
                CountArrival(command, number);
            });
        m_peer.SetConnectHandler([this](int32_t) { m_connected = true; });
    }

    bool Open() override
    {
        return m_socket.Initialize(CSocketBase::kTypeDatagram, IPPROTO_UDP, 0, 0) && m_socket.Bind(nullptr, 0);
    }
    uint16_t GetPort() const override { return m_socket.GetPort(); }
    CDatagramPort* GetSocket() override { return &m_socket; }
    void SetNetwork(CDatagramPort* network) override { m_peer.SetPort(network ? network : &m_socket); }
    void ConnectTo(uint16_t port, int32_t peerId) override
    {
        m_peerId = peerId;
        m_peer.ConnectToPeer(Loopback(port), peerId);
    }
    void ReceivePackets() override { m_peer.ReceivePackets(); }
    void Pump(uint32_t now) override
    {
        m_peer.PingPeers();
        if (now - m_lastCheckTick > kCheckInterval)
        {
            m_peer.CheckConnections();
            m_lastCheckTick = now;
        }
    }
    void Send(int16_t command, int32_t number, int bodySize, bool reliable) override
    {
        m_peer.Broadcast(command, MessageBody(number, bodySize), reliable);
    }
    int GetBacklog() override
    {
        const LiteralUdpPeer::Peer* peer = m_peer.FindPeer(m_peerId);
        return peer ? int(peer->kept.size()) : 0;
    }

private:
    // Declared before m_peer, which is given its address, so it is built first and destroyed last.
    CUDPSocket m_socket;
    LiteralUdpPeer m_peer;
    int32_t m_peerId = 0;
    uint32_t m_lastCheckTick;
};

double WallSeconds();

// Pumps a receiver until it has read every datagram the other side's network handed to its
// socket, so each datagram is handled in the step it is due, whatever the host's timing.
void ReadArrivals(NetSimulator* network, const NetSimulator* otherNetwork, NetSoakEndpoint* receiver)
{
    // The limit is in wall time because nothing advances the simulated clock during this loop.
    const double deadline = WallSeconds() + kArrivalWaitSeconds;
    while (network->GetCounts().received < otherNetwork->GetCounts().delivered && WallSeconds() < deadline)
        receiver->ReceivePackets();
}

// Everything due goes out in small batches, each read before the next, so the sockets' buffers
// never overflow and lose what the simulator did not mean to lose.
void Deliver(NetSimulator* networks[2], NetSoakEndpoint* endpoints[2], uint32_t now)
{
    // Reading can make an endpoint answer at once, and an answer without delay is due in this same
    // step, so the loop goes on until neither network has anything due. What Pump sends afterwards
    // waits for the next step.
    for (;;)
    {
        const int flushed = networks[0]->Flush(kFlushBatch) + networks[1]->Flush(kFlushBatch);
        if (flushed == 0)
            break;
        ReadArrivals(networks[1], networks[0], endpoints[1]);
        ReadArrivals(networks[0], networks[1], endpoints[0]);
    }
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

std::unique_ptr<NetSoakEndpoint> NetSoakEndpoint::Make(NetSoakPeer kind, int32_t myPeerId)
{
    if (kind == NetSoakPeer::kLiteral)
        return std::unique_ptr<NetSoakEndpoint>(new LiteralEndpoint(myPeerId));
    return std::unique_ptr<NetSoakEndpoint>(new OurEndpoint(myPeerId));
}

void NetSoakEndpoint::CountArrival(int16_t command, int32_t number)
{
    if (command == kUnreliableCommand)
    {
        ++m_received.unreliableDelivered;
        return;
    }
    if (command != kReliableCommand)
        return;
    // The delivered count is also the next number expected. At 5, number 5 makes it 6, number 4 is
    // a repeat, and number 7 is out of order and leaves it at 5, so a gap never counts as
    // progress.
    if (number == m_received.delivered)
        ++m_received.delivered;
    else if (number < m_received.delivered)
        ++m_received.repeated;
    else
        ++m_received.outOfOrder;
}

// The wire count includes resends and is taken before any loss, so the excess over the messages
// sent is resends: 60 + 55 on the wire for 50 + 50 sent gives 15.
long long NetSoakResult::Resends() const
{
    return sides[0].wire.reliableData + sides[1].wire.reliableData - sides[0].sent - sides[1].sent;
}

// Acknowledgements and resend requests come from the receiver, so they are taken from the other
// side's counts: 120 data, 100 acknowledgements and 5 requests for 100 delivered give 2.25. With
// none delivered the divisor is 1.
double NetSoakResult::DatagramsPerMessageFrom(int side) const
{
    const NetSimulator::Counts& sender = sides[side].wire;
    const NetSimulator::Counts& receiver = sides[1 - side].wire;
    const int delivered = sides[side].delivered > 0 ? sides[side].delivered : 1;
    return double(sender.reliableData + receiver.acks + receiver.requests) / double(delivered);
}

NetSoakResult RunNetSoak(const NetSoakSettings& settings)
{
    NetSoakResult result;
    // Destruction runs in reverse, so the Winsock session and the clock outlast the endpoints and
    // networks declared after them.
    WinsockSession winsock;
    ManualClock clock;
    ScopedClock scopedClock(&clock);
    std::unique_ptr<NetSoakEndpoint> ends[2] = { NetSoakEndpoint::Make(settings.peers[0], 1),
                                                 NetSoakEndpoint::Make(settings.peers[1], 2) };
    std::unique_ptr<NetSimulator> networks[2];
    for (int side = 0; side < 2; ++side)
    {
        if (!winsock.IsStarted() || !ends[side]->Open())
            return result;
        NetSimulatorSettings network = settings.network;
        // Seed 7 gives the networks 14 and 15, seed 8 gives 16 and 17, so the two directions
        // differ and neighbouring runs share no seed.
        network.seed = settings.network.seed * 2 + uint32_t(side);
        networks[side].reset(new NetSimulator(ends[side]->GetSocket(), &clock, network));
        ends[side]->SetNetwork(networks[side].get());
        if (settings.dropFilter)
            networks[side]->SetDropFilter([&settings, side](const SimDatagram& datagram)
                                          { return settings.dropFilter(side, datagram); });
    }
    // Each end needs the other's port, so both must be open by now. Both networks are in place
    // too, so the first hello already goes through them.
    ends[0]->ConnectTo(ends[1]->GetPort(), 2);
    ends[1]->ConnectTo(ends[0]->GetPort(), 1);

    NetSimulator* simulators[2] = { networks[0].get(), networks[1].get() };
    NetSoakEndpoint* endpoints[2] = { ends[0].get(), ends[1].get() };
    std::mt19937 schedule(settings.network.seed);
    const double wallStart = WallSeconds();
    const uint32_t start = clock.GetMilliseconds();
    // 50 ms with 10 ms steps gives 5, a one in five chance per step. An interval of 0 or shorter
    // than a step gives 0, which turns the trickle off.
    const int trickleChance = settings.trickleEveryMs > 0 ? settings.trickleEveryMs / settings.stepMs : 0;
    for (;;)
    {
        clock.AdvanceMs(settings.stepMs);
        const uint32_t now = clock.GetMilliseconds();
        result.simulatedMs = now - start;
        Deliver(simulators, endpoints, now);
        const bool connected = endpoints[0]->IsConnected() && endpoints[1]->IsConnected();
        // This stays true after a later disconnect, while the sending below depends on the present
        // state.
        result.connected = result.connected || connected;
        if (endpoints[0]->GetReceived().delivered >= settings.reliableMessages &&
            endpoints[1]->GetReceived().delivered >= settings.reliableMessages)
        {
            result.finished = true;
            break;
        }
        if (result.simulatedMs > settings.maxSimulatedMs)
            break;
        if (!connected)
            continue;
        // The elapsed time must be an exact multiple: a burst every 500 ms comes at 500 and 1000
        // with 10 ms steps, but first at 1500 with 30 ms steps.
        const bool burst = settings.burstEveryMs > 0 && result.simulatedMs % uint32_t(settings.burstEveryMs) == 0;
        for (int side = 0; side < 2; ++side)
        {
            // What arrives is counted by the receiving side; what leaves, here.
            int& sent = result.sides[side].sent;
            int count = burst ? settings.burstSize : 0;
            if (!burst && trickleChance > 0 && schedule() % uint32_t(trickleChance) == 0)
                count = 1;
            // The total also cuts a burst short, and sent++ numbers the messages without gaps, as
            // CountArrival expects.
            for (; count > 0 && sent < settings.reliableMessages; --count)
                endpoints[side]->Send(NetSoakEndpoint::kReliableCommand, sent++, settings.bodySize, true);
            // Unreliable messages stop once the last reliable one has been sent; 20 percent means
            // a draw of 0 to 19.
            if (sent < settings.reliableMessages && int(schedule() % 100) < settings.unreliablePercent)
            {
                int& unreliable = result.sides[side].unreliableSent;
                endpoints[side]->Send(NetSoakEndpoint::kUnreliableCommand, unreliable++, settings.bodySize, false);
            }
        }
    }
    result.wallSeconds = WallSeconds() - wallStart;
    for (int side = 0; side < 2; ++side)
    {
        // What a side received describes the other side's messages.
        const NetSoakSide& received = endpoints[1 - side]->GetReceived();
        result.sides[side].delivered = received.delivered;
        result.sides[side].outOfOrder = received.outOfOrder;
        result.sides[side].repeated = received.repeated;
        result.sides[side].unreliableDelivered = received.unreliableDelivered;
        // The wire counts are not crossed over: they come from the simulator this side sends
        // through.
        result.sides[side].wire = simulators[side]->GetCounts();
    }
    return result;
}
