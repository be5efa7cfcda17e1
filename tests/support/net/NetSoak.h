#pragma once

#include "tests/support/net/NetSimulator.h"

#include <cstdint>
#include <functional>
#include <memory>

// Which UDP layer plays a side of a soak.
enum class NetSoakPeer
{
    kOurs,    // our network client and its connector
    kLiteral, // LiteralUdpPeer: the protocol word for word
};

// Two players on 127.0.0.1 that exchange numbered reliable messages both ways, with unreliable
// ones between, through a network simulator each, on a manual clock. Shared by the soak tests
// and the network benchmark.
struct NetSoakSettings
{
    // Each side's simulator takes this, with the seed changed per side.
    NetSimulatorSettings network;
    NetSoakPeer peers[2] = { NetSoakPeer::kOurs, NetSoakPeer::kOurs };
    int reliableMessages = 2000; // each way
    int stepMs = 5;              // one frame
    int trickleEveryMs = 50;     // one reliable message this often on average
    int burstEveryMs = 2000;     // and a burst this often (0: none) ...
    int burstSize = 40;          // ... larger than the window
    int unreliablePercent = 30;  // frames that also send an unreliable message
    int bodySize = 24;
    uint32_t maxSimulatedMs = 300000;
    // Per side (0 or 1); sees the side's datagrams before its network does, true drops one.
    std::function<bool(int side, const SimDatagram&)> dropFilter;
};

struct NetSoakSide
{
    int sent = 0;       // reliable messages handed to the connector
    int delivered = 0;  // reliable messages that reached the other side in order
    int outOfOrder = 0; // reliable messages that arrived ahead of a missing one
    int repeated = 0;   // reliable messages that arrived a second time
    int unreliableSent = 0;
    int unreliableDelivered = 0;
    NetSimulator::Counts wire; // datagrams this side sent
};

struct NetSoakResult
{
    bool connected = false;
    bool finished = false; // everything delivered before the simulated-time bound
    uint32_t simulatedMs = 0;
    double wallSeconds = 0;
    NetSoakSide sides[2];

    long long Datagrams() const { return sides[0].wire.sent + sides[1].wire.sent; }
    long long Resends() const;
    int Delivered() const { return sides[0].delivered + sides[1].delivered; }
    // What it cost to carry one side's reliable messages, per message delivered: its game packets
    // with an order, resends included, and the other side's acknowledgements and resend requests.
    double DatagramsPerMessageFrom(int side) const;
};

NetSoakResult RunNetSoak(const NetSoakSettings& settings);

// One player of a soak on 127.0.0.1, either UDP layer: sends numbered messages and counts those
// that reach it, and whether they come in order.
class NetSoakEndpoint
{
public:
    static constexpr int16_t kReliableCommand = 100;
    static constexpr int16_t kUnreliableCommand = 101;

    static std::unique_ptr<NetSoakEndpoint> Make(NetSoakPeer kind, int32_t myPeerId);
    virtual ~NetSoakEndpoint() {}

    // Binds a free port; false when the socket could not be made.
    virtual bool Open() = 0;
    virtual uint16_t GetPort() const = 0;
    // The endpoint's own socket, and the port its datagrams go through instead (a simulator
    // standing in front of that socket).
    virtual CDatagramPort* GetSocket() = 0;
    virtual void SetNetwork(CDatagramPort* network) = 0;
    virtual void ConnectTo(uint16_t port, int32_t peerId) = 0;
    virtual void ReceivePackets() = 0;
    // What the frame drives besides receiving: pings, and the connection check once a second.
    virtual void Pump(uint32_t now) = 0;
    // A message numbered number, bodySize bytes, to the peer.
    virtual void Send(int16_t command, int32_t number, int bodySize, bool reliable) = 0;
    // Reliable messages sent and not acknowledged yet, or waiting to be sent.
    virtual int GetBacklog() = 0;

    bool IsConnected() const { return m_connected; }
    // What arrived here from the other side.
    const NetSoakSide& GetReceived() const { return m_received; }

protected:
    void CountArrival(int16_t command, int32_t number);

    bool m_connected = false;
    NetSoakSide m_received;
};
