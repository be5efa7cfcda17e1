#pragma once

#include "client/net/sockets/CCommunicationInfoList.h"
#include "client/net/sockets/CUDPPacketBuffer.h"
#include "client/net/sockets/CUDPSocket.h"

#include <cstdint>

class CClientNet;
class CCommunicationInfo;
class CReceivePacket;
class CSendPacket;

// The peers of a match over UDP: scrambled datagrams, ordered delivery of reliable packets with
// acknowledgements and resend requests, the once-a-second connection check that also drives the
// hello handshake, and pings. Polled from the frame.
class CUDPConnector : public CUDPSocket
{
public:
    static constexpr int kHostNameMax = 257;
    static constexpr int kMaxHellos = 20;
    static constexpr uint32_t kPingInterval = 5001;
    static constexpr int32_t kUnknownPingTime = 10000000;
    // Datagrams read per pump, so a flooding peer cannot hold the frame.
    static constexpr int kMaxReadsPerPump = 256;
    // How long a resend request waits for its answer before the same order is asked again (and
    // half of it, how recently sent a copy must be for a request to pass it by): the peer's
    // average round trip, held to these bounds, or the default while none has been measured.
    static constexpr uint32_t kDefaultResendInterval = 200;
    static constexpr uint32_t kMinResendInterval = 20;
    static constexpr uint32_t kMaxResendInterval = 1000;

    CUDPConnector();
    ~CUDPConnector() override;

    bool Initialize(CClientNet* owner);
    // The datagrams' way in and out; null restores the connector's own socket.
    void SetDatagramPort(CDatagramPort* port);

    bool AddPeer(const char* host, uint16_t port, int32_t peerId);
    bool AddPeerW(const wchar_t* host, uint16_t port, int32_t peerId);
    bool AddPeer(const sockaddr_in& address, int32_t peerId);
    bool SetPeerConnected(int32_t peerId, const sockaddr_in* address);
    int GetConnectedCount() const;
    void RemoveAllPeers();
    CCommunicationInfo* FindPeer(int32_t peerId) const { return m_peers.FindById(peerId); }
    const CCommunicationInfoList& GetPeers() const { return m_peers; }

    bool SendPacket(CSendPacket* packet, int32_t peerId, bool reliable);
    bool Broadcast(CSendPacket* packet, bool reliable, const sockaddr_in* excluded);
    bool SendPacketTo(CSendPacket* packet, const char* host, uint16_t port);
    bool SendPacketToW(CSendPacket* packet, const wchar_t* host, uint16_t port);

    void ReceivePacket();
    bool CheckReliablePacket(CReceivePacket* packet, const sockaddr_in& source);
    void SendReliablePacketAgain(int32_t peerId, int16_t order);
    void RemoveAckedPackets(int32_t peerId, int16_t order);
    void CheckPeerSendOrder(int32_t peerId, int16_t sendOrder);
    void CheckConnections(int32_t myPeerId);
    void PingPeers(int32_t myPeerId);
    void ReceivePingReply(int32_t peerId, int32_t pingId);
    int32_t GetPingTime(int32_t peerId) const;

    // True when order comes after expected, across the wrap too (orders 1..255).
    static bool IsNewerOrder(int order, int expected);
    static uint32_t GetResendInterval(const CCommunicationInfo* peer);

private:
    static bool ResolveAddress(const char* host, uint16_t port, sockaddr_in* address);
    static bool ToNarrowHost(const wchar_t* host, char* narrow);
    static uint32_t Now();

    int32_t GetMyPeerId() const;
    bool SendDatagram(const CSendPacket* packet, const sockaddr_in& address);
    bool SendControl(CCommunicationInfo* peer, int16_t command, int16_t value);
    bool SendToPeer(CCommunicationInfo* peer, CSendPacket* packet, bool reliable);
    bool TransmitReliable(CCommunicationInfo* peer, CSendPacket* packet);
    void SendWaitingPackets(CCommunicationInfo* peer);
    void RequestMissing(CCommunicationInfo* peer, int endOrder);
    void AcknowledgeAgain(CCommunicationInfo* peer);
    void DeliverPacket(CReceivePacket* packet, const sockaddr_in& source);
    void DeliverGamePacket(CReceivePacket* packet, const sockaddr_in& source);
    void DeliverHeldPackets(const sockaddr_in& source);
    void TraceUnknownOrder(const CReceivePacket* packet, int order);

    CCommunicationInfoList m_peers;
    CUDPPacketBuffer m_receiveBuffer;
    CUDPPacketBuffer m_sendBuffer;
    CClientNet* m_owner;
    uint32_t m_lastPingTick;
    CDatagramPort* m_datagramPort;
};
