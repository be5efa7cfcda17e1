/*
 * Speaks the peers' datagram protocol over a CDatagramPort: a hello handshake, pings, and reliable
 * packets delivered in order. Incoming datagrams are decoded, negative commands go to
 * ProcessSystemPacket, and the rest reach the sink only if CheckReliablePacket accepts them.
 * Outgoing reliable packets take the peer's send order and stay kept as encoded bytes, to be sent
 * again on request, until an acknowledgement removes them. ReceivePackets, CheckConnections and
 * PingPeers each do their work only when called, so the owner has to keep calling them.
 */
#include "tests/support/net/LiteralUdpPeer.h"

#include "client/net/packets/PacketCodecTables.h"
#include "engine/include/KepClock.h"

#include <cstring>

using namespace PacketCodecTables;

namespace
{
constexpr int kHeaderSize = 4;
// With the 4-byte header the largest datagram is 255 bytes, and the body size fits the header's
// one size byte.
constexpr int kMaxBodySize = 251;
constexpr int kBufferSize = 8192;
constexpr int kMaxReadsPerCall = 256;

std::vector<uint8_t> PeerIdBody(int32_t peerId)
{
    std::vector<uint8_t> body(4);
    memcpy(body.data(), &peerId, 4);
    return body;
}

bool ReadInt(const std::vector<uint8_t>& body, size_t offset, int32_t* value)
{
    if (body.size() < offset + 4)
        return false;
    memcpy(value, body.data() + offset, 4);
    return true;
}

bool ReadShort(const std::vector<uint8_t>& body, size_t offset, int16_t* value)
{
    if (body.size() < offset + 2)
        return false;
    memcpy(value, body.data() + offset, 2);
    return true;
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}
}

LiteralUdpPeer::LiteralUdpPeer(CDatagramPort* port, int32_t myPeerId)
    : m_port(port), m_myPeerId(myPeerId), m_lastPingTick(0), m_nextPingId(0)
{
}

uint32_t LiteralUdpPeer::Now()
{
    return KepClock::GetCurrent()->GetMilliseconds();
}

// The header is order, command low byte, command high byte and body size. Order 5, command 0x0102
// and a two-byte body give 05 02 01 02 and the body, before each byte is XORed.
std::vector<uint8_t> LiteralUdpPeer::Encode(int order, int16_t command, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> bytes = { uint8_t(order), uint8_t(command & 0xFF), uint8_t((command >> 8) & 0xFF),
                                   uint8_t(body.size()) };
    bytes.insert(bytes.end(), body.begin(), body.end());
    for (uint8_t& byte : bytes)
        byte ^= kUdpScrambleByte;
    return bytes;
}

bool LiteralUdpPeer::Decode(const uint8_t* bytes, int length, Packet* packet)
{
    if (length < kHeaderSize)
        return false;
    uint8_t header[kHeaderSize];
    for (int i = 0; i < kHeaderSize; ++i)
        header[i] = bytes[i] ^ kUdpScrambleByte;
    // The length must match exactly: a size byte of 6 needs 10 bytes received, so a cut datagram
    // and one with bytes left over are both refused.
    if (header[3] > kMaxBodySize || length != kHeaderSize + header[3])
        return false;
    packet->order = header[0];
    // The cast brings back the sign: bytes FF FF become -1, and a negative command marks a system
    // packet.
    packet->command = int16_t(header[1] | (header[2] << 8));
    packet->body.resize(header[3]);
    for (int i = 0; i < header[3]; ++i)
        packet->body[size_t(i)] = bytes[kHeaderSize + i] ^ kUdpScrambleByte;
    return true;
}

// Newer: above the expected order, or across the wrap an expected order of 224 or more with an
// order of 31 or less.
bool LiteralUdpPeer::IsNewer(int order, int expected)
{
    return order > expected || (expected >= 224 && order <= 31);
}

// Reaching the send order: at or past it, except that 224 or more is still behind 31 or less.
bool LiteralUdpPeer::Reaches(int order, int sendOrder)
{
    // A resend starting at 254 with a send order of 3 has to run on across the wrap, so 254 does
    // not reach 3, though it is the larger number.
    return order >= sendOrder && !(order >= 224 && sendOrder <= 31);
}

// The copies an acknowledgement of k deletes, by the protocol's wrap rules; k itself stays.
bool LiteralUdpPeer::IsAckedBy(int copyOrder, int ackOrder)
{
    // An acknowledgement of 3 deletes 1, 2 and 224 to 255 from before the wrap. One of 240 deletes
    // 33 to 239 and keeps 1 to 32, which count as sent after the wrap.
    if (ackOrder >= 1 && ackOrder <= 31)
        return copyOrder < ackOrder || copyOrder > 223;
    if (ackOrder >= 224 && ackOrder <= 255)
        return copyOrder < ackOrder && copyOrder > 32;
    return copyOrder < ackOrder;
}

LiteralUdpPeer::Peer* LiteralUdpPeer::FindPeer(int32_t peerId)
{
    for (Peer& peer : m_peers)
    {
        if (peer.peerId == peerId)
            return &peer;
    }
    return nullptr;
}

LiteralUdpPeer::Peer* LiteralUdpPeer::FindPeerByAddress(const sockaddr_in& address)
{
    for (Peer& peer : m_peers)
    {
        if (SameAddress(peer.address, address))
            return &peer;
    }
    return nullptr;
}

int LiteralUdpPeer::GetConnectedCount() const
{
    int connected = 0;
    for (const Peer& peer : m_peers)
        connected += peer.connected ? 1 : 0;
    return connected;
}

// A known id keeps its address and orders, and the result is false. Orders start at 1 because 0
// marks an unreliable packet.
bool LiteralUdpPeer::AddPeer(const sockaddr_in& address, int32_t peerId)
{
    if (FindPeer(peerId))
        return false;
    Peer peer = {};
    peer.address = address;
    peer.peerId = peerId;
    peer.sendOrder = 1;
    peer.expectedOrder = 1;
    m_peers.push_back(peer);
    return true;
}

void LiteralUdpPeer::ConnectToPeer(const sockaddr_in& address, int32_t peerId)
{
    // The result is ignored on purpose: a peer already known is greeted again, at its stored
    // address rather than the one given here.
    AddPeer(address, peerId);
    if (const Peer* peer = FindPeer(peerId))
        Send(*peer, kSysHello, PeerIdBody(m_myPeerId));
}

void LiteralUdpPeer::Send(const Peer& peer, int16_t command, const std::vector<uint8_t>& body)
{
    // Order 0 means no acknowledgement and no kept copy, and nothing here asks for a connection,
    // so the handshake can use it.
    const std::vector<uint8_t> bytes = Encode(0, command, body);
    m_port->SendDatagram(bytes.data(), int(bytes.size()), peer.address);
}

void LiteralUdpPeer::SendControl(const Peer& peer, int16_t command, int16_t order)
{
    // The order follows the 4-byte peer id, which is why the receiving side reads it at offset 4.
    std::vector<uint8_t> body = PeerIdBody(m_myPeerId);
    body.push_back(uint8_t(order & 0xFF));
    body.push_back(uint8_t((order >> 8) & 0xFF));
    Send(peer, command, body);
}

bool LiteralUdpPeer::SendToPeer(Peer* peer, int16_t command, const std::vector<uint8_t>& body, bool reliable)
{
    // Commands of 0 or less may go out before the handshake is done; positive ones are refused
    // without using up an order.
    if (!peer->connected && command > 0)
        return false;
    if (body.size() > size_t(kMaxBodySize))
        return false;
    const int order = reliable ? peer->sendOrder : 0;
    if (reliable)
        peer->sendOrder = Next(peer->sendOrder);
    const std::vector<uint8_t> bytes = Encode(order, command, body);
    m_port->SendDatagram(bytes.data(), int(bytes.size()), peer->address);
    if (!reliable)
        return true;
    // Nothing is kept when a copy with the same order still is.
    for (const KeptCopy& kept : peer->kept)
    {
        if (kept.order == order)
            return true;
    }
    // The encoded bytes are kept, order included, so a resend is identical to the first sending.
    peer->kept.push_back({ order, bytes });
    return true;
}

bool LiteralUdpPeer::SendPacket(int32_t peerId, int16_t command, const std::vector<uint8_t>& body, bool reliable)
{
    Peer* peer = FindPeer(peerId);
    // An unknown peer counts as sent; false means that SendToPeer refused the packet.
    return !peer || SendToPeer(peer, command, body, reliable);
}

bool LiteralUdpPeer::Broadcast(int16_t command, const std::vector<uint8_t>& body, bool reliable)
{
    bool sent = true;
    // The send stands before the && so that a refusal by one peer does not keep the packet from
    // the others.
    for (Peer& peer : m_peers)
        sent = SendToPeer(&peer, command, body, reliable) && sent;
    return sent;
}

void LiteralUdpPeer::ReceivePackets()
{
    uint8_t buffer[kBufferSize];
    // The limit keeps a steady stream from holding the caller; what is left waits for the next
    // call.
    for (int read = 0; read < kMaxReadsPerCall && m_port->PollReadable() > 0; ++read)
    {
        sockaddr_in source = {};
        const int received = m_port->ReceiveDatagram(buffer, kBufferSize, &source);
        if (received <= 0)
            return;
        HandleDatagram(buffer, received, source);
    }
}

void LiteralUdpPeer::HandleDatagram(const uint8_t* bytes, int length, const sockaddr_in& source)
{
    Packet packet;
    if (!Decode(bytes, length, &packet))
    {
        ++m_counts.brokenDatagrams;
        return;
    }
    if (packet.command < 0)
    {
        // Handled before the order check, because a hello may add the very peer that check looks
        // up by address. The check's result is not used: a system packet takes effect whatever its
        // order.
        ProcessSystemPacket(packet, source);
        CheckReliablePacket(packet, source);
        return;
    }
    if (CheckReliablePacket(packet, source) && m_sink)
        m_sink(packet.command, packet.order, packet.body);
}

void LiteralUdpPeer::ProcessSystemPacket(const Packet& packet, const sockaddr_in& source)
{
    int32_t peerId;
    if (!ReadInt(packet.body, 0, &peerId))
        return;
    int16_t order = 0;
    switch (packet.command)
    {
    case kSysHello:
    {
        // A repeated hello adds nothing but is answered again, which makes up for a lost answer.
        AddPeer(source, peerId);
        std::vector<uint8_t> answer = PeerIdBody(m_myPeerId);
        answer.push_back(1);
        if (const Peer* peer = FindPeer(peerId))
            Send(*peer, kSysHelloAnswer, answer);
        break;
    }
    case kSysHelloAnswer:
    case kSysHelloConfirm:
    {
        Peer* peer = FindPeer(peerId);
        // Leaving when already connected keeps a repeated answer or confirmation from calling
        // m_onConnect again. An answer needs 5 bytes because its fifth is read below.
        if (!peer || peer->connected || (packet.command == kSysHelloAnswer && packet.body.size() < 5))
            break;
        peer->connected = true;
        if (packet.command == kSysHelloAnswer && packet.body[4] > 1)
            peer->address = source;
        // The greeting side connects on the answer and confirms it; the greeted side connects on
        // that confirmation and sends nothing more.
        if (packet.command == kSysHelloAnswer)
            Send(*peer, kSysHelloConfirm, PeerIdBody(m_myPeerId));
        if (m_onConnect)
            m_onConnect(peerId);
        break;
    }
    case kSysPing:
        if (const Peer* peer = FindPeer(peerId))
        {
            if (packet.body.size() < 8)
                break;
            std::vector<uint8_t> answer = PeerIdBody(m_myPeerId);
            // The four bytes after the peer id go back unchanged, so the sender can match the
            // answer to its ping.
            answer.insert(answer.end(), packet.body.begin() + 4, packet.body.begin() + 8);
            Send(*peer, kSysPingAnswer, answer);
        }
        break;
    case kSysResendRequest:
        if (ReadShort(packet.body, 4, &order))
            SendReliablePacketAgain(peerId, order);
        break;
    case kSysAck:
        if (ReadShort(packet.body, 4, &order))
            RemoveAckedPackets(peerId, order);
        break;
    case kSysSendOrderReport:
        if (ReadShort(packet.body, 4, &order))
            CheckPeerSendOrder(peerId, order);
        break;
    default:
        break;
    }
}

bool LiteralUdpPeer::CheckReliablePacket(const Packet& packet, const sockaddr_in& source)
{
    if (packet.order == 0)
        return true;
    // Looked up by address, since ordinary packets carry no peer id; a reliable packet from an
    // unknown source is refused.
    Peer* peer = FindPeerByAddress(source);
    if (!peer)
        return false;
    if (packet.order == peer->expectedOrder)
    {
        peer->expectedOrder = Next(peer->expectedOrder);
        SendControl(*peer, kSysAck, int16_t(packet.order));
        return true;
    }
    if (IsNewer(packet.order, peer->expectedOrder))
    {
        // Packets ahead are dropped, not stored. Expecting 5 and getting 7, it asks for 5, and the
        // sender repeats everything from 5 up to its send order, 7 included.
        ++m_counts.droppedAhead;
        ++m_counts.requestsSent;
        SendControl(*peer, kSysResendRequest, int16_t(peer->expectedOrder));
        return false;
    }
    // Neither expected nor ahead, such as a second copy of 4 when 5 is expected: it is not
    // delivered and not acknowledged again.
    ++m_counts.unknownOrders;
    return false;
}

void LiteralUdpPeer::SendReliablePacketAgain(int32_t peerId, int order)
{
    Peer* peer = FindPeer(peerId);
    if (!peer)
        return;
    // Bounded only so a hostile order cannot hold the test; a valid one ends within 255 steps.
    for (int step = 0; step < 256 && !Reaches(order, peer->sendOrder); ++step, order = Next(order))
    {
        const KeptCopy* copy = nullptr;
        for (const KeptCopy& kept : peer->kept)
        {
            if (kept.order == order)
            {
                copy = &kept;
                break;
            }
        }
        if (!copy)
        {
            // A missing copy is counted and passed over, so the later orders are still sent.
            ++m_counts.missingCopies;
            continue;
        }
        ++m_counts.copiesResent;
        m_port->SendDatagram(copy->datagram.data(), int(copy->datagram.size()), peer->address);
    }
}

void LiteralUdpPeer::RemoveAckedPackets(int32_t peerId, int order)
{
    Peer* peer = FindPeer(peerId);
    if (!peer)
        return;
    std::deque<KeptCopy> kept;
    for (KeptCopy& copy : peer->kept)
    {
        if (!IsAckedBy(copy.order, order))
            kept.push_back(std::move(copy));
    }
    peer->kept.swap(kept);
}

void LiteralUdpPeer::CheckPeerSendOrder(int32_t peerId, int sendOrder)
{
    Peer* peer = FindPeer(peerId);
    // Compared plainly: across the wrap a receiver expecting 250 does not ask a sender at 5.
    if (peer && peer->expectedOrder < sendOrder)
    {
        // This uncovers a loss at the end of a run, when no later packet shows the gap: expecting
        // 7 with a reported send order of 9 means 7 and 8 are missing.
        ++m_counts.requestsSent;
        SendControl(*peer, kSysResendRequest, int16_t(peer->expectedOrder));
    }
}

void LiteralUdpPeer::CheckConnections()
{
    for (size_t i = 0; i < m_peers.size();)
    {
        Peer& peer = m_peers[i];
        if (peer.connected)
        {
            SendControl(peer, kSysSendOrderReport, int16_t(peer.sendOrder));
        }
        else if (peer.helloCount >= kMaxHellos)
        {
            // The peer goes on the call after its last counted hello; the one from ConnectToPeer
            // is not counted. Erasing moves the next peer to index i, so i must not advance.
            m_peers.erase(m_peers.begin() + std::ptrdiff_t(i));
            continue;
        }
        else
        {
            ++peer.helloCount;
            Send(peer, kSysHello, PeerIdBody(m_myPeerId));
        }
        ++i;
    }
}

void LiteralUdpPeer::PingPeers()
{
    const uint32_t now = Now();
    // A tick of 0 means no ping round yet, so the first call goes straight on. The unsigned
    // difference stays right when the millisecond counter wraps.
    if (m_lastPingTick != 0 && now - m_lastPingTick < kPingInterval)
        return;
    for (const Peer& peer : m_peers)
    {
        if (!peer.connected)
            continue;
        std::vector<uint8_t> body = PeerIdBody(m_myPeerId);
        // PeerIdBody serves here just to pack a 4-byte number; the counter moves on for each
        // connected peer, so peers in one round get different ids.
        const std::vector<uint8_t> pingId = PeerIdBody(m_nextPingId++);
        body.insert(body.end(), pingId.begin(), pingId.end());
        Send(peer, kSysPing, body);
    }
    m_lastPingTick = now;
}
