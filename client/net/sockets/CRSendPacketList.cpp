#include "client/net/sockets/CRSendPacketList.h"

#include "client/net/packets/CSendPacket.h"

CRSendPacketList::~CRSendPacketList()
{
    Clear();
}

uint8_t CRSendPacketList::OrderOf(const CSendPacket* packet)
{
    return uint8_t(packet->GetSerial() & 0xFF);
}

bool CRSendPacketList::AddPacket(const CSendPacket* packet, uint32_t sentTick)
{
    if (!packet || FindPacket(OrderOf(packet)))
        return false;
    CSendPacket* copy = new CSendPacket(*packet);
    if (!copy)
        return false;
    m_packets.push_back({ copy, sentTick, false });
    return true;
}

int CRSendPacketList::IndexOf(uint8_t order) const
{
    for (size_t index = 0; index < m_packets.size(); ++index)
    {
        if (OrderOf(m_packets[index].packet) == order)
            return int(index);
    }
    return -1;
}

CSendPacket* CRSendPacketList::FindPacket(uint8_t order) const
{
    const int index = IndexOf(order);
    return index < 0 ? nullptr : GetAt(index);
}

// The copies are kept in the order they were sent, so an acknowledgement covers exactly the
// copies in front of its own. Deciding by wrap arithmetic instead let a late acknowledgement
// delete copies sent after it that the peer never received.
void CRSendPacketList::RemoveAcked(uint8_t order)
{
    if (!FindPacket(order))
        return;
    while (OrderOf(m_packets.front().packet) != order)
    {
        delete m_packets.front().packet;
        m_packets.pop_front();
    }
}

void CRSendPacketList::Clear()
{
    for (const KeptPacket& kept : m_packets)
        delete kept.packet;
    m_packets.clear();
}

uint8_t CRSendPacketList::GetOldestOrder() const
{
    return m_packets.empty() ? 0 : OrderOf(m_packets.front().packet);
}
