#pragma once

#include "tests/support/NetSimulator.h"

#include <cstdint>
#include <functional>

// Two network clients on 127.0.0.1 that exchange numbered reliable messages both ways, with
// unreliable ones between, through a network simulator each, on a manual clock. Shared by the
// soak tests and the network benchmark.
struct NetSoakSettings
{
    // Each side's simulator takes this, with the seed changed per side.
    NetSimulatorSettings network;
    int reliableMessages = 2000;    // each way
    int stepMs = 5;                 // one frame
    int trickleEveryMs = 50;        // one reliable message this often on average
    int burstEveryMs = 2000;        // and a burst this often (0: none) ...
    int burstSize = 40;             // ... larger than the window
    int unreliablePercent = 30;     // frames that also send an unreliable message
    int bodySize = 24;
    uint32_t maxSimulatedMs = 300000;
    // Per side (0 or 1); sees the side's datagrams before its network does, true drops one.
    std::function<bool(int side, const SimDatagram&)> dropFilter;
};

struct NetSoakSide
{
    int sent = 0;                   // reliable messages handed to the connector
    int delivered = 0;              // reliable messages that reached the other side in order
    int outOfOrder = 0;             // reliable messages that arrived ahead of a missing one
    int repeated = 0;               // reliable messages that arrived a second time
    int unreliableSent = 0;
    int unreliableDelivered = 0;
    NetSimulator::Counts wire;      // datagrams this side sent
};

struct NetSoakResult
{
    bool connected = false;
    bool finished = false;          // everything delivered before the simulated-time bound
    uint32_t simulatedMs = 0;
    double wallSeconds = 0;
    NetSoakSide sides[2];

    long long Datagrams() const { return sides[0].wire.sent + sides[1].wire.sent; }
    long long Resends() const;
    int Delivered() const { return sides[0].delivered + sides[1].delivered; }
};

NetSoakResult RunNetSoak(const NetSoakSettings& settings);
