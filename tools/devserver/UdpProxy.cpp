/*
 * Relays datagrams between a match's host and its guests through one socket for each guest. The
 * server puts the sockets in its wait with AddToSet, then calls Serve, which reads the ready ones
 * and flushes the queue. Read works out the direction from the source port and asks the impairment
 * model for the datagram's fate; Schedule queues it by due time, and Flush sends it from the same
 * guest's socket.
 */
#include "tools/devserver/UdpProxy.h"

#include <cstdio>

namespace
{
// The largest datagram the game's UDP sends is far below this.
const int kDatagramRoom = 2048;
// Bounds the reads for one guest in a round, so a steady stream cannot hold up the other guests or
// the flush.
const int kBurst = 64;

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}
}

UdpProxy::UdpProxy(const NetImpairmentSettings& settings, uint16_t hostPort)
    : m_impairment(settings), m_hostPort(hostPort), m_scheduled(0)
{
}

// Datagrams still queued are discarded with the proxy, not sent.
UdpProxy::~UdpProxy()
{
    for (const Guest& guest : m_guests)
        closesocket(guest.socket);
}

uint16_t UdpProxy::AddGuest(int guest, std::string* error)
{
    if (m_guests.size() >= kMaxGuests)
    {
        *error = "the proxy has a port for every guest a match can have";
        return 0;
    }
    const SOCKET socketHandle = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socketHandle == INVALID_SOCKET)
    {
        *error = "no socket for the proxy";
        return 0;
    }
    // Port 0 lets the system pick a free port; getsockname then reads back which one it was.
    sockaddr_in local = Loopback(0);
    int length = sizeof local;
    if (bind(socketHandle, reinterpret_cast<sockaddr*>(&local), sizeof local) == SOCKET_ERROR ||
        getsockname(socketHandle, reinterpret_cast<sockaddr*>(&local), &length) == SOCKET_ERROR)
    {
        *error = "the proxy's port did not bind (error " + std::to_string(WSAGetLastError()) + ")";
        // The error text is built before this call, since closesocket may replace the code
        // WSAGetLastError returns.
        closesocket(socketHandle);
        return 0;
    }
    m_guests.push_back({ guest, socketHandle, ntohs(local.sin_port), 0 });
    return m_guests.back().port;
}

void UdpProxy::AddToSet(fd_set* readable) const
{
    for (const Guest& guest : m_guests)
        FD_SET(guest.socket, readable);
}

void UdpProxy::Serve(const fd_set& readable, uint32_t now)
{
    for (Guest& guest : m_guests)
    {
        if (!FD_ISSET(guest.socket, &readable))
            continue;
        // A burst is read whole, a bounded number at a time, so it does not wait for the next round.
        for (int i = 0; i < kBurst; ++i)
        {
            // The first read relies on the caller's wait having marked the socket; later ones
            // happen only after a select with no waiting time finds more.
            Read(&guest, now);
            fd_set more;
            FD_ZERO(&more);
            FD_SET(guest.socket, &more);
            timeval none = { 0, 0 };
            if (select(0, &more, nullptr, nullptr, &none) <= 0)
                break;
        }
    }
    // Flushing after the reads lets a datagram with no delay leave in the round it arrived in.
    Flush(now);
}

void UdpProxy::Read(Guest* guest, uint32_t now)
{
    std::vector<uint8_t> bytes(kDatagramRoom);
    sockaddr_in source = {};
    int sourceLength = sizeof source;
    const int received = recvfrom(guest->socket, reinterpret_cast<char*>(bytes.data()), kDatagramRoom, 0,
                                  reinterpret_cast<sockaddr*>(&source), &sourceLength);
    // Windows reports an earlier send's unreachable port on the next receive: nothing to read.
    if (received <= 0)
        return;
    // Loopback only: anything else is not the match's.
    if (source.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
        return;
    bytes.resize(size_t(received));
    const uint16_t from = ntohs(source.sin_port);
    // With the host on port 5000, a datagram from 6000 records 6000 as the guest's port and goes
    // to 5000; one from 5000 goes to the recorded 6000.
    uint16_t to = m_hostPort;
    if (from == m_hostPort)
    {
        if (guest->guestPort == 0)
        {
            ++m_counts.unrouted;
            return;
        }
        to = guest->guestPort;
    }
    else
    {
        // The guest's own port, as its latest datagram shows it.
        guest->guestPort = from;
    }
    // The guest's port has been learnt by now, so routing works at once when silence is lifted.
    // Datagrams queued before the silence are still sent.
    if (m_silent)
    {
        ++m_counts.dropped;
        return;
    }
    // A fate is drawn before the queue's size is looked at, so a full queue does not shift the
    // model's sequence for later datagrams.
    const NetImpairmentFate fate = m_impairment.Next(false);
    if (fate.lost || m_pending.size() >= kMaxPending)
    {
        ++m_counts.dropped;
        return;
    }
    ++m_counts.forwarded;
    Schedule(guest->socket, to, bytes, now + fate.delayMs);
    if (fate.duplicated)
    {
        ++m_counts.duplicated;
        Schedule(guest->socket, to, bytes, now + fate.duplicateDelayMs);
    }
}

void UdpProxy::Schedule(SOCKET socketHandle, uint16_t port, const std::vector<uint8_t>& bytes, uint32_t due)
{
    // The running number keeps datagrams with the same due time in arrival order and makes each
    // key unique, so emplace does not reject one.
    m_pending.emplace(std::make_pair(due, m_scheduled++), Pending{ socketHandle, port, bytes });
}

void UdpProxy::Flush(uint32_t now)
{
    while (!m_pending.empty())
    {
        auto first = m_pending.begin();
        // The difference is read as signed: at 1000 a datagram due at 1020 gives -20 and ends the
        // pass, while one due at 990 gives 10 and is sent.
        if (int32_t(now - first->first.first) < 0)
            return;
        const sockaddr_in destination = Loopback(first->second.port);
        sendto(first->second.socket, reinterpret_cast<const char*>(first->second.bytes.data()),
               int(first->second.bytes.size()), 0, reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
        m_pending.erase(first);
    }
}

std::string UdpProxy::Describe() const
{
    // Large enough for the fixed words and four 64-bit numbers at their longest, 20 characters
    // each.
    char text[160];
    snprintf(text, sizeof text, "forwarded %lld, dropped %lld, duplicated %lld, unrouted %lld", m_counts.forwarded,
             m_counts.dropped, m_counts.duplicated, m_counts.unrouted);
    return text;
}
