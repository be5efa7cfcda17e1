/*
 * Holds what must be remembered about one peer of the match between datagrams. Packets that cannot
 * go out yet queue oldest first, and packets that came early sit in a table indexed by their
 * one-byte order. Both places hold copies made here, so the caller keeps its own packet, and
 * whoever takes a copy out must delete it. The objects themselves come from one shared pool,
 * created at the first allocation.
 */
#include "client/net/sockets/CCommunicationInfo.h"

#include "client/net/CLogManager.h"
#include "client/net/CObjectPool.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"

CCommunicationInfo::CCommunicationInfo(const sockaddr_in& address, int32_t peerId)
    : m_address(address), m_connected(false), m_peerId(peerId), m_sendOrder(1), m_expectedOrder(1), m_helloCount(0),
      m_ackedOrder(0), m_takenOrder(0), m_waitingRequest(0), m_unansweredResends(0), m_missing(false), m_missingTick(0),
      m_lead(0), m_reacked(false), m_reackTick(0), m_helloTick(0), m_ackRoundTrip(0), m_ackRoundTripSpread(0),
      m_heldPackets(), m_heldCount(0)
{
    CLogManager::GetInstance()->WriteLog(L"Send order : %d\r\n", m_sendOrder);
}

CCommunicationInfo::~CCommunicationInfo()
{
    // The unacknowledged copies and the pings are freed by their own members' destructors.
    while (CSendPacket* packet = TakeWaitingPacket())
        delete packet;
    for (CReceivePacket* packet : m_heldPackets)
        delete packet;
}

bool CCommunicationInfo::HoldPacket(uint8_t order, const CReceivePacket* packet)
{
    // An order already held is refused, so a packet that arrives twice neither leaks the first
    // copy nor counts twice.
    if (!packet || m_heldPackets[order])
        return false;
    m_heldPackets[order] = new CReceivePacket(*packet);
    if (!m_heldPackets[order])
        return false;
    ++m_heldCount;
    return true;
}

CReceivePacket* CCommunicationInfo::TakeHeldPacket(uint8_t order)
{
    CReceivePacket* packet = m_heldPackets[order];
    m_heldPackets[order] = nullptr;
    if (packet)
        --m_heldCount;
    return packet;
}

bool CCommunicationInfo::AddWaitingPacket(const CSendPacket* packet)
{
    // With 1024 packets waiting the next one is refused, and the caller learns it from the false.
    if (!packet || GetWaitingCount() >= kMaxWaitingPackets)
        return false;
    CSendPacket* copy = new CSendPacket(*packet);
    if (!copy)
        return false;
    m_waitingPackets.push_back(copy);
    return true;
}

CSendPacket* CCommunicationInfo::TakeWaitingPacket()
{
    if (m_waitingPackets.empty())
        return nullptr;
    CSendPacket* packet = m_waitingPackets.front();
    m_waitingPackets.pop_front();
    return packet;
}

bool CCommunicationInfo::HasAddress(const sockaddr_in& address) const
{
    return m_address.sin_addr.s_addr == address.sin_addr.s_addr && m_address.sin_port == address.sin_port;
}

CObjectPool& CCommunicationInfo::GetPool()
{
    static CObjectPool pool;
    return pool;
}

void CCommunicationInfo::CreatePool(int count)
{
    // The count matters only in the call that creates the pool; later calls leave its size alone.
    if (!GetPool().IsCreated())
        GetPool().Create(count, int(sizeof(CCommunicationInfo)));
}

void CCommunicationInfo::DestroyPool()
{
    GetPool().Destroy();
}

void* CCommunicationInfo::operator new(size_t size) noexcept
{
    CreatePool(256);
    if (size > sizeof(CCommunicationInfo))
        return nullptr;
    // As this operator is noexcept, a null from it makes the new expression yield null without
    // running the constructor.
    return GetPool().Alloc();
}

void CCommunicationInfo::operator delete(void* payload) noexcept
{
    if (payload)
        GetPool().Free(payload);
}
