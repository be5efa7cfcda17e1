#pragma once

#include "client/net/sockets/CDatagramPort.h"
#include "tools/netsim/NetImpairment.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class KepClock;

// The simulated network draws from the model the development server's UDP proxy shares.
typedef NetImpairmentSettings NetSimulatorSettings;

// One datagram as the simulator sees it, unscrambled.
struct SimDatagram
{
    int order;
    int16_t command;
    std::vector<uint8_t> body;
};

// A network between a UDP connector and its socket, on the injected clock: sent datagrams are
// lost, duplicated, delayed and reordered, then handed to the real socket when they are due.
// Receiving goes straight through.
class NetSimulator : public CDatagramPort
{
public:
    struct Counts
    {
        long long sent = 0;           // datagrams the connector handed over
        long long reliableData = 0;   // of those: game packets with an order, resends included
        long long unreliableData = 0; // of those: game packets without an order
        long long system = 0;         // of those: system messages
        long long acks = 0;           // of the system messages: acknowledgements
        long long requests = 0;       // of the system messages: resend requests
        long long lost = 0;
        long long duplicated = 0;
        long long reordered = 0;
        long long lateAcks = 0;
        long long delivered = 0; // datagrams handed to the real socket
        long long received = 0;  // datagrams the connector read through the simulator
    };

    // True drops the datagram before the network sees it (it still counts as sent).
    typedef std::function<bool(const SimDatagram&)> DropFilter;

    NetSimulator(CDatagramPort* socket, KepClock* clock, const NetSimulatorSettings& settings);

    int PollReadable() override;
    int ReceiveDatagram(uint8_t* buffer, int room, sockaddr_in* source) override;
    bool SendDatagram(const uint8_t* bytes, int length, const sockaddr_in& destination) override;

    // Hands at most limit due datagrams to the socket, earliest first; returns how many.
    int Flush(int limit);
    bool HasPending() const { return !m_pending.empty(); }
    void SetDropFilter(const DropFilter& filter) { m_dropFilter = filter; }
    const Counts& GetCounts() const { return m_counts; }

    // Unscrambles one datagram; false when it is too short or its length is not its own.
    static bool Decode(const uint8_t* bytes, int length, SimDatagram* datagram);

private:
    struct Pending
    {
        std::vector<uint8_t> bytes;
        sockaddr_in destination;
    };

    void Schedule(const uint8_t* bytes, int length, const sockaddr_in& destination, uint32_t delayMs);

    CDatagramPort* m_socket;
    KepClock* m_clock;
    NetImpairment m_impairment;
    DropFilter m_dropFilter;
    // Keyed by due tick, then by the order of scheduling, so equal ticks keep their order.
    std::map<std::pair<uint32_t, uint64_t>, Pending> m_pending;
    uint64_t m_scheduled;
    Counts m_counts;
};
