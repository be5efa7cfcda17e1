#pragma once

#include "client/net/sockets/CCommunicationInfoList.h"
#include "client/net/sockets/CUDPPacketBuffer.h"
#include "client/net/sockets/CUDPSocket.h"

#include <cstdint>
#include <map>

class CClientNet;
class CCommunicationInfo;
class CReceivePacket;
class CSendPacket;

// The peers of a match over UDP: scrambled datagrams, ordered delivery of reliable packets with
// acknowledgements, resend requests and resends of lost copies by themselves, the once-a-second
// connection check that also drives the hello handshake, and pings. Polled from the frame.
class CUDPConnector : public CUDPSocket
{
public:
    static constexpr int kHostNameMax = 257;
    static constexpr int kMaxHellos = 20;
    static constexpr uint32_t kPingInterval = 5001;
    static constexpr int32_t kUnknownPingTime = 10000000;
    // Datagrams read per pump, so a flooding peer cannot hold the frame.
    static constexpr int kMaxReadsPerPump = 256;
    // The time unit of resending: the peer's round trip (from pings, or until they have one from
    // the handshake and acknowledgements), held to these bounds, or the default while none has
    // been measured. A request for a copy sent within one interval waits; a missing order is
    // asked for after kAskAfterIntervals; a copy is taken as lost after one and a half. Both of
    // the last waits also allow kSpreadsAllowed times the round trips' spread: on a short round
    // trip a stalled frame at either end would otherwise pass for a loss.
    static constexpr uint32_t kDefaultResendInterval = 200;
    // Round trips are measured in the clock's whole milliseconds: one measured as 1 may take
    // almost 2, and a wait of n ticks may last little more than n - 1. At two, a copy is taken as
    // lost after three ticks and a missing one asked for after four, both longer than any round
    // trip a local peer measured as 1 can take.
    static constexpr uint32_t kMinResendInterval = 2;
    static constexpr uint32_t kMaxResendInterval = 1000;
    static constexpr uint32_t kAskAfterIntervals = 2;
    static constexpr uint32_t kSpreadsAllowed = 4;
    // ... or after one, when the peer has sent this many orders past the missing one.
    static constexpr int kHurryLead = 16;
    // A copy sent again by itself this many times without an acknowledgement is sent again with
    // every copy after it; from the second time each waits twice as long, up to
    // 2^kMaxResendDoublings timeouts.
    static constexpr int kResendsBeforeRun = 2;
    static constexpr int kMaxResendDoublings = 3;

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

    // Reliable game packets by command since the counts last started: first copies sent (a resend
    // is not counted again) and packets taken in order, so a lossy link shows none lost or doubled;
    // and the copies sent again, by themselves or asked for, which show what the loss cost.
    struct ReliableCount
    {
        int sent = 0;
        int taken = 0;
        int resent = 0;
    };
    const std::map<int16_t, ReliableCount>& GetReliableCounts() const { return m_reliableCounts; }
    void ClearReliableCounts() { m_reliableCounts.clear(); }

    // True when order comes after expected, across the wrap too (orders 1..255).
    static bool IsNewerOrder(int order, int expected);
    static uint32_t GetResendInterval(const CCommunicationInfo* peer);
    static uint32_t GetResendTimeout(const CCommunicationInfo* peer);
    // What a wait for a loss adds for the round trips' spread, at most kMaxResendInterval.
    static uint32_t GetSpreadAllowance(const CCommunicationInfo* peer);

private:
    static bool ResolveAddress(const char* host, uint16_t port, sockaddr_in* address);
    static bool ToNarrowHost(const wchar_t* host, char* narrow);
    static uint32_t Now();

    int32_t GetMyPeerId() const;
    bool SendDatagram(const CSendPacket* packet, const sockaddr_in& address);
    bool SendControl(CCommunicationInfo* peer, int16_t command, int16_t value);
    static void NoteHello(CCommunicationInfo* peer, int16_t command);
    bool SendToPeer(CCommunicationInfo* peer, CSendPacket* packet, bool reliable);
    bool TransmitReliable(CCommunicationInfo* peer, CSendPacket* packet);
    void SendWaitingPackets(CCommunicationInfo* peer);
    void ReadDatagrams();
    void KeepReliableStreamsMoving();
    void TakeExpectedOrder(CCommunicationInfo* peer);
    void NoteMissing(CCommunicationInfo* peer, int newerOrder);
    void AskForMissing(CCommunicationInfo* peer, uint32_t now);
    static void KeepWaitingRequest(CCommunicationInfo* peer, int16_t order);
    void ResendFrom(CCommunicationInfo* peer, int index, uint32_t now);
    void CountResend(const CSendPacket* packet);
    bool AnswerWaitingRequest(CCommunicationInfo* peer, uint32_t now);
    void SendOldestAgain(CCommunicationInfo* peer, uint32_t now);
    void MeasureRoundTrip(CCommunicationInfo* peer, int16_t order);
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
    std::map<int16_t, ReliableCount> m_reliableCounts;
};
