/*
 * Stands between a connector and its real socket to imitate a poor network. Outgoing datagrams are
 * counted, then dropped or queued under a due time, sometimes with extra copies; incoming ones
 * pass straight through. Nothing queued leaves until Flush is called after the clock has reached
 * its due time. All chances come from one seeded generator, so the same sends under the same
 * settings meet the same fate.
 */
#include "NetSimulator.h"

#include "KepClock.h"
#include "PacketCodecTables.h"

NetSimulator::NetSimulator(CDatagramPort* socket, KepClock* clock, const NetSimulatorSettings& settings)
    : m_Socket(socket), m_Clock(clock), m_Settings(settings), m_Random(settings.seed), m_Scheduled(0)
{
}

int NetSimulator::PollReadable()
{
    return m_Socket->PollReadable();
}

int NetSimulator::ReceiveDatagram(uint8_t* buffer, int room, sockaddr_in* source)
{
    const int received = m_Socket->ReceiveDatagram(buffer, room, source);
    if (received != 0)
        ++m_Counts.received;
    return received;
}

bool NetSimulator::Decode(const uint8_t* bytes, int length, SimDatagram* datagram)
{
    if (length < 4)
        return false;
    uint8_t plain[4];
    for (int i = 0; i < 4; ++i)
        plain[i] = bytes[i] ^ PacketCodecTables::kUdpScrambleByte;
    // The length must match exactly: a fourth header byte of 24 needs 28 bytes in all.
    // SendDatagram still forwards what fails here, but counts it as unreliable data and does not
    // show it to the drop filter.
    if (length != 4 + plain[3])
        return false;
    datagram->order = plain[0];
    datagram->command = int16_t(plain[1] | (plain[2] << 8));
    datagram->body.resize(plain[3]);
    for (int i = 0; i < plain[3]; ++i)
        datagram->body[size_t(i)] = bytes[4 + i] ^ PacketCodecTables::kUdpScrambleByte;
    return true;
}

int NetSimulator::Random(int below)
{
    return below <= 0 ? 0 : int(m_Random() % uint32_t(below));
}

uint32_t NetSimulator::NextLatency()
{
    // With a latency of 50 and a jitter of 10 the draw is 0 to 20, giving 40 to 60 ms.
    const int latency = m_Settings.latencyMs + Random(2 * m_Settings.jitterMs + 1) - m_Settings.jitterMs;
    return latency > 0 ? uint32_t(latency) : 0;
}

void NetSimulator::Schedule(const uint8_t* bytes, int length, const sockaddr_in& destination, uint32_t delayMs)
{
    Pending pending;
    pending.bytes.assign(bytes, bytes + length);
    pending.destination = destination;
    const uint32_t due = m_Clock->GetMilliseconds() + delayMs;
    // The running number settles ties: datagrams due in the same millisecond keep the order in
    // which they were scheduled.
    m_Pending.emplace(std::make_pair(due, m_Scheduled++), std::move(pending));
}

bool NetSimulator::SendDatagram(const uint8_t* bytes, int length, const sockaddr_in& destination)
{
    ++m_Counts.sent;
    SimDatagram datagram = {};
    const bool decoded = Decode(bytes, length, &datagram);
    if (decoded && datagram.command < 0)
        ++m_Counts.system;
    else if (decoded && datagram.order != 0)
        ++m_Counts.reliableData;
    else
        ++m_Counts.unreliableData;
    if (decoded && m_DropFilter && m_DropFilter(datagram))
    {
        ++m_Counts.lost;
        // A loss reports success, since a UDP sender is not told when the network drops a
        // datagram.
        return true;
    }
    if (Random(100) < m_Settings.lossPercent)
    {
        ++m_Counts.lost;
        return true;
    }
    Schedule(bytes, length, destination, NextLatency());
    if (Random(100) < m_Settings.duplicatePercent)
    {
        ++m_Counts.duplicated;
        // The copy draws its own latency, so it can arrive before the first one.
        Schedule(bytes, length, destination, NextLatency());
    }
    if (decoded && datagram.command == PacketCodecTables::kSysAck && Random(100) < m_Settings.lateAckPercent)
    {
        ++m_Counts.lateAcks;
        const int spread = m_Settings.lateAckMaxMs - m_Settings.lateAckMinMs;
        // This is an additional copy; the first acknowledgement is already queued. Limits of 200
        // and 500 give a spread of 300, so the copy comes 200 to 500 ms after an ordinary latency.
        Schedule(bytes, length, destination, NextLatency() + uint32_t(m_Settings.lateAckMinMs + Random(spread + 1)));
    }
    return true;
}

int NetSimulator::Flush(int limit)
{
    const uint32_t now = m_Clock->GetMilliseconds();
    int flushed = 0;
    while (flushed < limit && !m_Pending.empty())
    {
        auto first = m_Pending.begin();
        // Ticks never come near their wrap in a run.
        if (first->first.first > now)
            break;
        m_Socket->SendDatagram(first->second.bytes.data(), int(first->second.bytes.size()), first->second.destination);
        // Erased only after the send, which reads the bytes out of this entry.
        m_Pending.erase(first);
        ++flushed;
        ++m_Counts.delivered;
    }
    return flushed;
}
