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
    // Where the copy with that order stands, oldest first; -1 when none is kept. The copies after
    // it were sent after it, across the wrap too.
    int IndexOf(uint8_t order) const;
    CSendPacket* GetAt(int index) const { return m_packets[size_t(index)].packet; }
    // When the copy at index last went out, and whether it went out more than once.
    uint32_t GetSentTickAt(int index) const { return m_packets[size_t(index)].sentTick; }
    bool WasResentAt(int index) const { return m_packets[size_t(index)].resent; }
    void SetResentAt(int index, uint32_t sentTick)
    {
        m_packets[size_t(index)].sentTick = sentTick;
        m_packets[size_t(index)].resent = true;
    }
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
        bool resent;
    };

    CRSendPacketList(const CRSendPacketList&) = delete;
    CRSendPacketList& operator=(const CRSendPacketList&) = delete;

    static uint8_t OrderOf(const CSendPacket* packet);

    std::deque<KeptPacket> m_packets;
};
