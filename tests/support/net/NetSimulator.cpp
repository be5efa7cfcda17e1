/*
 * Stands between a connector and its socket and decides the fate of each outgoing datagram.
 * SendDatagram classifies and counts it, applies the drop filter and then the impairment draw, and
 * Schedule stores the surviving copies by due time. Nothing reaches the socket until Flush is
 * called with the clock at or past that time.
 */
#include "tests/support/net/NetSimulator.h"

#include "client/net/packets/PacketCodecTables.h"
#include "engine/include/KepClock.h"

NetSimulator::NetSimulator(CDatagramPort* socket, KepClock* clock, const NetSimulatorSettings& settings)
    : m_socket(socket), m_clock(clock), m_impairment(settings), m_scheduled(0)
{
}

int NetSimulator::PollReadable()
{
    return m_socket->PollReadable();
}

int NetSimulator::ReceiveDatagram(uint8_t* buffer, int room, sockaddr_in* source)
{
    const int received = m_socket->ReceiveDatagram(buffer, room, source);
    // The soak run compares this count with the other side's delivered count to know when it has
    // read everything.
    if (received != 0)
        ++m_counts.received;
    return received;
}

bool NetSimulator::Decode(const uint8_t* bytes, int length, SimDatagram* datagram)
{
    if (length < 4)
        return false;
    uint8_t plain[4];
    for (int i = 0; i < 4; ++i)
        plain[i] = bytes[i] ^ PacketCodecTables::kUdpScrambleByte;
    // The fourth byte is the body size: with 10 there, only a datagram of 14 bytes passes.
    if (length != 4 + plain[3])
        return false;
    datagram->order = plain[0];
    datagram->command = int16_t(plain[1] | (plain[2] << 8));
    datagram->body.resize(plain[3]);
    for (int i = 0; i < plain[3]; ++i)
        datagram->body[size_t(i)] = bytes[4 + i] ^ PacketCodecTables::kUdpScrambleByte;
    return true;
}

void NetSimulator::Schedule(const uint8_t* bytes, int length, const sockaddr_in& destination, uint32_t delayMs)
{
    Pending pending;
    pending.bytes.assign(bytes, bytes + length);
    pending.destination = destination;
    const uint32_t due = m_clock->GetMilliseconds() + delayMs;
    // The running number makes each key unique, so copies due on the same tick do not displace one
    // another.
    m_pending.emplace(std::make_pair(due, m_scheduled++), std::move(pending));
}

bool NetSimulator::SendDatagram(const uint8_t* bytes, int length, const sockaddr_in& destination)
{
    ++m_counts.sent;
    SimDatagram datagram = {};
    const bool decoded = Decode(bytes, length, &datagram);
    if (decoded && datagram.command == PacketCodecTables::kSysAck)
        ++m_counts.acks;
    else if (decoded && datagram.command == PacketCodecTables::kSysResendRequest)
        ++m_counts.requests;
    if (decoded && datagram.command < 0)
        ++m_counts.system;
    else if (decoded && datagram.order != 0)
        ++m_counts.reliableData;
    else
        ++m_counts.unreliableData;
    // A filtered datagram returns before the impairment draw, and true makes the loss look like a
    // normal send to the caller. One that cannot be decoded bypasses the filter and has been
    // counted as unreliable data.
    if (decoded && m_dropFilter && m_dropFilter(datagram))
    {
        ++m_counts.lost;
        return true;
    }
    const NetImpairmentFate fate = m_impairment.Next(decoded && datagram.command == PacketCodecTables::kSysAck);
    if (fate.lost)
    {
        ++m_counts.lost;
        return true;
    }
    if (fate.reordered)
        ++m_counts.reordered;
    Schedule(bytes, length, destination, fate.delayMs);
    // Each extra copy has its own delay and is counted again when flushed, so delivered can exceed
    // sent.
    if (fate.duplicated)
    {
        ++m_counts.duplicated;
        Schedule(bytes, length, destination, fate.duplicateDelayMs);
    }
    if (fate.lateAck)
    {
        ++m_counts.lateAcks;
        Schedule(bytes, length, destination, fate.lateAckDelayMs);
    }
    return true;
}

int NetSimulator::Flush(int limit)
{
    const uint32_t now = m_clock->GetMilliseconds();
    int flushed = 0;
    while (flushed < limit && !m_pending.empty())
    {
        auto first = m_pending.begin();
        // Ticks never come near their wrap in a run.
        if (first->first.first > now)
            break;
        m_socket->SendDatagram(first->second.bytes.data(), int(first->second.bytes.size()), first->second.destination);
        m_pending.erase(first);
        ++flushed;
        ++m_counts.delivered;
    }
    return flushed;
}
