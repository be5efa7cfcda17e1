#pragma once

#include "engine/include/KepPlatform.h"
#include "tools/netsim/NetImpairment.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Stands between a match's host and its guests on 127.0.0.1: one port for each guest, told to
// the guest as the host's address, so every datagram between them crosses the proxy, lost,
// delayed or doubled by the seeded impairment model. Single-threaded: the server adds the
// sockets to its wait and hands over what is readable and the time.
class UdpProxy
{
public:
    struct Counts
    {
        long long forwarded = 0;  // datagrams passed on (each once, however often delivered)
        long long dropped = 0;    // datagrams the model lost
        long long duplicated = 0; // extra copies delivered
        long long unrouted = 0;   // from the host before its guest sent anything: nowhere to go
    };

    static constexpr size_t kMaxGuests = 3;
    // Datagrams held at once; beyond them a datagram is dropped as a full queue would.
    static constexpr size_t kMaxPending = 4096;

    UdpProxy(const NetImpairmentSettings& settings, uint16_t hostPort);
    ~UdpProxy();
    UdpProxy(const UdpProxy&) = delete;
    UdpProxy& operator=(const UdpProxy&) = delete;

    // Binds a port on 127.0.0.1 for the guest; 0 with the reason when none could be bound.
    uint16_t AddGuest(int guest, std::string* error);
    uint16_t GetHostPort() const { return m_hostPort; }
    void AddToSet(fd_set* readable) const;
    // Reads what arrived on the readable sockets, then sends what is due by now.
    void Serve(const fd_set& readable, uint32_t now);
    void Flush(uint32_t now);
    const Counts& GetCounts() const { return m_counts; }
    // From now on every datagram is dropped (a fault on cue: the players lose each other).
    void SetSilent(bool silent) { m_silent = silent; }
    // "forwarded N, dropped N, duplicated N, unrouted N".
    std::string Describe() const;

private:
    struct Guest
    {
        int id;
        SOCKET socket;
        uint16_t port;
        // Learnt from its first datagram; 0 until then.
        uint16_t guestPort;
    };
    struct Pending
    {
        SOCKET socket;
        uint16_t port;
        std::vector<uint8_t> bytes;
    };

    void Read(Guest* guest, uint32_t now);
    void Schedule(SOCKET socket, uint16_t port, const std::vector<uint8_t>& bytes, uint32_t due);

    NetImpairment m_impairment;
    uint16_t m_hostPort;
    std::vector<Guest> m_guests;
    // By due time, then by the order of scheduling.
    std::map<std::pair<uint32_t, uint64_t>, Pending> m_pending;
    uint64_t m_scheduled;
    Counts m_counts;
    bool m_silent = false;
};
