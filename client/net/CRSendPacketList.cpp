/*
 * Keeps copies of sent packets in a deque, identified by the low byte of their serial, so one can
 * be looked up until it is acknowledged. The list owns the copies: RemoveAcked, Clear and the
 * destructor delete them. A pointer from FindPacket therefore dangles once its copy is removed.
 */
#include "CRSendPacketList.h"

#include "CSendPacket.h"

CRSendPacketList::~CRSendPacketList()
{
    Clear();
}

uint8_t CRSendPacketList::OrderOf(const CSendPacket* packet)
{
    return uint8_t(packet->GetSerial() & 0xFF);
}

bool CRSendPacketList::AddPacket(const CSendPacket* packet)
{
    if (!packet || FindPacket(OrderOf(packet)))
        return false;
    CSendPacket* copy = new CSendPacket(*packet);
    if (!copy)
        return false;
    m_Packets.push_back(copy);
    return true;
}

CSendPacket* CRSendPacketList::FindPacket(uint8_t order) const
{
    for (CSendPacket* packet : m_Packets)
    {
        if (OrderOf(packet) == order)
            return packet;
    }
    return nullptr;
}

// Orders wrap from 255 to 1; these rules hold while the kept copies span at most 32 orders,
// which the connector's window guarantees.
bool CRSendPacketList::IsAckedBy(uint8_t order, uint8_t ackOrder)
{
    // Just past the wrap, high orders are the older ones: ack 5 covers 250 and 4 but not 5.
    if (ackOrder >= 1 && ackOrder <= 31)
        return order < ackOrder || order > 223;
    // Just before the wrap, low orders are the newer ones: ack 250 covers 240 but keeps 3.
    if (ackOrder >= 224)
        return order < ackOrder && order > 32;
    return order < ackOrder;
}

void CRSendPacketList::RemoveAcked(uint8_t order)
{
    std::deque<CSendPacket*> kept;
    for (CSendPacket* packet : m_Packets)
    {
        if (IsAckedBy(OrderOf(packet), order))
            delete packet;
        else
            kept.push_back(packet);
    }
    m_Packets.swap(kept);
}

void CRSendPacketList::Clear()
{
    for (CSendPacket* packet : m_Packets)
        delete packet;
    m_Packets.clear();
}

uint8_t CRSendPacketList::GetOldestOrder() const
{
    return m_Packets.empty() ? 0 : OrderOf(m_Packets.front());
}
