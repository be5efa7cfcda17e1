#pragma once

#include "client/net/sockets/CDatagramPort.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

// A match player's UDP layer done word for word as the protocol has it, to run our connector
// against a peer that follows it and nothing more. As a receiver it takes only the order it
// expects: whatever arrives after a gap is dropped and answered with a resend request for the
// expected order, a duplicate is dropped unanswered, and a send-order report is compared without
// the wrap. As a sender it keeps a copy of every reliable packet with no window, sends every kept
// copy from the asked order up to its send order on each request, and deletes copies on an
// acknowledgement by the protocol's wrap rules, a late acknowledgement too. Time is the current
// KepClock's.
class LiteralUdpPeer
{
public:
    static constexpr int kMaxHellos = 20;
    static constexpr uint32_t kPingInterval = 5001;

    struct KeptCopy
    {
        int order;
        std::vector<uint8_t> datagram; // as it went out the first time
    };

    struct Peer
    {
        sockaddr_in address;
        bool connected;
        int32_t peerId;
        int sendOrder;
        int expectedOrder;
        int helloCount;
        std::deque<KeptCopy> kept; // oldest first
    };

    // What it sent again and asked for, and what it dropped or could not find.
    struct Counts
    {
        long long requestsSent = 0;
        long long copiesResent = 0;
        long long missingCopies = 0; // a resend asked for a copy no longer kept
        long long unknownOrders = 0; // duplicates and old packets dropped
        long long droppedAhead = 0;  // packets dropped because they came after a gap
        long long brokenDatagrams = 0;
    };

    typedef std::function<void(int16_t command, int order, const std::vector<uint8_t>& body)> PacketSink;
    typedef std::function<void(int32_t peerId)> PeerEvent;

    LiteralUdpPeer(CDatagramPort* port, int32_t myPeerId);

    void SetPort(CDatagramPort* port) { m_port = port; }
    void SetPacketSink(const PacketSink& sink) { m_sink = sink; }
    void SetConnectHandler(const PeerEvent& handler) { m_onConnect = handler; }

    // Lists the peer unconnected (nothing when its id is listed) and says hello.
    void ConnectToPeer(const sockaddr_in& address, int32_t peerId);
    bool AddPeer(const sockaddr_in& address, int32_t peerId);
    // False when refused: a game packet to an unconnected peer, or a body longer than 251 bytes.
    bool SendPacket(int32_t peerId, int16_t command, const std::vector<uint8_t>& body, bool reliable);
    bool Broadcast(int16_t command, const std::vector<uint8_t>& body, bool reliable);

    // Reads and handles every datagram waiting.
    void ReceivePackets();
    // Once a second: send-order reports to connected peers, hellos to the others.
    void CheckConnections();
    // Every frame; pings connected peers every five seconds.
    void PingPeers();

    Peer* FindPeer(int32_t peerId);
    int GetConnectedCount() const;
    const Counts& GetCounts() const { return m_counts; }

    static std::vector<uint8_t> Encode(int order, int16_t command, const std::vector<uint8_t>& body);

private:
    struct Packet
    {
        int order;
        int16_t command;
        std::vector<uint8_t> body;
    };

    static bool Decode(const uint8_t* bytes, int length, Packet* packet);
    static bool IsNewer(int order, int expected);
    static bool Reaches(int order, int sendOrder);
    static bool IsAckedBy(int copyOrder, int ackOrder);
    static int Next(int order) { return order >= 255 ? 1 : order + 1; }
    static uint32_t Now();

    Peer* FindPeerByAddress(const sockaddr_in& address);
    void Send(const Peer& peer, int16_t command, const std::vector<uint8_t>& body);
    void SendControl(const Peer& peer, int16_t command, int16_t order);
    bool SendToPeer(Peer* peer, int16_t command, const std::vector<uint8_t>& body, bool reliable);
    void HandleDatagram(const uint8_t* bytes, int length, const sockaddr_in& source);
    void ProcessSystemPacket(const Packet& packet, const sockaddr_in& source);
    bool CheckReliablePacket(const Packet& packet, const sockaddr_in& source);
    void SendReliablePacketAgain(int32_t peerId, int order);
    void RemoveAckedPackets(int32_t peerId, int order);
    void CheckPeerSendOrder(int32_t peerId, int sendOrder);

    CDatagramPort* m_port;
    int32_t m_myPeerId;
    std::vector<Peer> m_peers;
    uint32_t m_lastPingTick;
    int32_t m_nextPingId;
    PacketSink m_sink;
    PeerEvent m_onConnect;
    Counts m_counts;
};
