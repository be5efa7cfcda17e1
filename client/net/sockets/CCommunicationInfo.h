#pragma once

#include "client/net/sockets/CPingManager.h"
#include "client/net/sockets/CRSendPacketList.h"

#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <deque>

class CObjectPool;
class CReceivePacket;
class CSendPacket;

// One peer of the match: its address, handshake state, order counters, the reliable copies it
// has not acknowledged, the reliable packets waiting for room, and its pings. Made from the
// peer pool.
class CCommunicationInfo
{
public:
    // Reliable packets a peer may have unacknowledged at once: the ack's wrap rules hold
    // only while the kept copies span at most this many orders.
    static constexpr int kWindowSize = 32;
    // Reliable packets that may wait for room; a peer that stopped answering cannot make
    // the sender hold packets without end.
    static constexpr int kMaxWaitingPackets = 1024;

    CCommunicationInfo(const sockaddr_in& address, int32_t peerId);
    virtual ~CCommunicationInfo();

    bool HasWindowRoom() const { return m_keptPackets.GetCount() < kWindowSize; }
    // Keeps a copy of a reliable packet that must wait for room; false when too many wait.
    bool AddWaitingPacket(const CSendPacket* packet);
    // The oldest waiting packet, now the caller's to delete; null when none waits.
    CSendPacket* TakeWaitingPacket();
    int GetWaitingCount() const { return int(m_waitingPackets.size()); }
    bool HasAddress(const sockaddr_in& address) const;

    // Packets that arrived ahead of a missing one wait here, by order, until it comes.
    bool HoldPacket(uint8_t order, const CReceivePacket* packet);
    bool IsHeld(uint8_t order) const { return m_heldPackets[order] != nullptr; }
    int GetHeldCount() const { return m_heldCount; }
    // The held packet with that order, now the caller's to delete; null when none is held.
    CReceivePacket* TakeHeldPacket(uint8_t order);

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* payload) noexcept;
    static void CreatePool(int count);
    static void DestroyPool();
    static CObjectPool& GetPool();

    CRSendPacketList m_keptPackets;
    CPingManager m_pings;
    sockaddr_in m_address;
    bool m_connected;
    int32_t m_peerId;
    int16_t m_sendOrder;
    int16_t m_expectedOrder;
    int32_t m_helloCount;
    // The newest order the peer acknowledged, and the newest order taken from it (0: none yet).
    int16_t m_ackedOrder;
    int16_t m_takenOrder;
    // A resend request from the peer that came while its copy could still arrive, answered once
    // that copy has had its time (0: none).
    int16_t m_waitingRequest;
    // Copies sent again by themselves since the peer last acknowledged anything new.
    int m_unansweredResends;
    // Whether the expected order is missing while something after it came (or was reported),
    // and since when, or since it was last asked for.
    bool m_missing;
    uint32_t m_missingTick;
    // How many orders past the expected one the peer has been seen to send.
    int m_lead;
    // Whether and when the newest order taken was last acknowledged again.
    bool m_reacked;
    uint32_t m_reackTick;
    // When our last hello left, and the round trip timed from the handshake and from
    // acknowledgements, until pings measure it (0: none yet).
    uint32_t m_helloTick;
    uint32_t m_ackRoundTrip;
    // How far the acknowledgements' round trips stray from it, smoothed (0 until one has been
    // timed against an earlier measure).
    uint32_t m_ackRoundTripSpread;

private:
    CCommunicationInfo(const CCommunicationInfo&) = delete;
    CCommunicationInfo& operator=(const CCommunicationInfo&) = delete;

    std::deque<CSendPacket*> m_waitingPackets;
    CReceivePacket* m_heldPackets[256];
    int m_heldCount;
};

// After 255 comes 1: 0 marks an unreliable packet.
inline int16_t NextOrder(int16_t order)
{
    return order >= 255 ? 1 : int16_t(order + 1);
}
