#pragma once

#include <cstdint>
#include <deque>

class CSendPacket;

// Copies of the reliable packets sent to one peer and not yet acknowledged, oldest first, each
// with the tick it last went out; the copies come from the send-packet pool.
class CRSendPacketList
{
public:
    CRSendPacketList() {}
    ~CRSendPacketList();

    // A copy of the packet at the end; false (nothing kept) when a copy with its order is kept.
    bool AddPacket(const CSendPacket* packet, uint32_t sentTick = 0);
    CSendPacket* FindPacket(uint8_t order) const;
    // When the copy with that order last went out; false when none is kept.
    bool GetSentTick(uint8_t order, uint32_t* sentTick) const;
    void SetSentTick(uint8_t order, uint32_t sentTick);
    // Deletes the copies sent before the acknowledged one; that copy stays. An order that is not
    // kept (a late or repeated acknowledgement, or one never sent) deletes nothing.
    void RemoveAcked(uint8_t order);
    void Clear();

    int GetCount() const { return int(m_packets.size()); }
    // Order of the oldest copy, 0 when none is kept.
    uint8_t GetOldestOrder() const;

private:
    struct KeptPacket
    {
        CSendPacket* packet;
        uint32_t sentTick;
    };

    CRSendPacketList(const CRSendPacketList&) = delete;
    CRSendPacketList& operator=(const CRSendPacketList&) = delete;

    static uint8_t OrderOf(const CSendPacket* packet);
    const KeptPacket* Find(uint8_t order) const;

    std::deque<KeptPacket> m_packets;
};
