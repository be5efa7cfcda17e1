#pragma once

#include <cstdint>
#include <deque>

class CSendPacket;

// Copies of the reliable packets sent to one peer and not yet acknowledged, oldest first; the
// copies come from the send-packet pool.
class CRSendPacketList
{
public:
    CRSendPacketList() {}
    ~CRSendPacketList();

    // A copy of the packet at the end; false (nothing kept) when a copy with its order is kept.
    bool AddPacket(const CSendPacket* packet);
    CSendPacket* FindPacket(uint8_t order) const;
    // Deletes the copies older than the acknowledged order; the copy with that order stays.
    void RemoveAcked(uint8_t order);
    void Clear();

    int GetCount() const { return int(m_Packets.size()); }
    // Order of the oldest copy, 0 when none is kept.
    uint8_t GetOldestOrder() const;

private:
    CRSendPacketList(const CRSendPacketList&) = delete;
    CRSendPacketList& operator=(const CRSendPacketList&) = delete;

    static uint8_t OrderOf(const CSendPacket* packet);
    static bool IsAckedBy(uint8_t order, uint8_t ackOrder);

    std::deque<CSendPacket*> m_Packets;
};
