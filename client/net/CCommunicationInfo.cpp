/*
 * Keeps the state of one UDP peer: its address, the packets waiting in a queue, the packets held
 * by order number and the times of resend requests. Both stores own copies, so the packets passed
 * in stay the caller's, while a Take function hands ownership out. Held packets and requests are
 * indexed by a one-byte order. The objects themselves live in one shared pool that the class's own
 * operator new and delete use.
 */
#include "CCommunicationInfo.h"

#include "CLogManager.h"
#include "CObjectPool.h"
#include "CReceivePacket.h"
#include "CSendPacket.h"

CCommunicationInfo::CCommunicationInfo(const sockaddr_in& address, int32_t peerId)
    : m_Address(address), m_Connected(false), m_PeerId(peerId), m_SendOrder(1), m_ExpectedOrder(1), m_HelloCount(0),
      m_AckedOrder(0), m_TakenOrder(0), m_HeldPackets(), m_Requested(), m_RequestTicks()
{
    CLogManager::GetInstance()->WriteLog(L"Send order : %d\r\n", m_SendOrder);
}

CCommunicationInfo::~CCommunicationInfo()
{
    // Whatever was not taken by now still belongs to this object and is deleted with it.
    while (CSendPacket* packet = TakeWaitingPacket())
        delete packet;
    for (CReceivePacket* packet : m_HeldPackets)
        delete packet;
}

bool CCommunicationInfo::HoldPacket(uint8_t order, const CReceivePacket* packet)
{
    // An occupied slot is not overwritten: a second packet of order 5 is refused and the first one
    // stays.
    if (!packet || m_HeldPackets[order])
        return false;
    m_HeldPackets[order] = new CReceivePacket(*packet);
    return m_HeldPackets[order] != nullptr;
}

CReceivePacket* CCommunicationInfo::TakeHeldPacket(uint8_t order)
{
    CReceivePacket* packet = m_HeldPackets[order];
    // Emptying the slot passes the packet to the caller and frees the order for reuse, since after
    // 255 the byte starts again at 0.
    m_HeldPackets[order] = nullptr;
    return packet;
}

bool CCommunicationInfo::MayRequest(uint8_t order, uint32_t now, uint32_t interval) const
{
    // The unsigned difference stays right when the tick counter wraps: a request noted at
    // 0xFFFFFFFB and asked about at 5 is 10 ticks old.
    return !m_Requested[order] || now - m_RequestTicks[order] >= interval;
}

void CCommunicationInfo::NoteRequest(uint8_t order, uint32_t now)
{
    m_Requested[order] = true;
    m_RequestTicks[order] = now;
}

bool CCommunicationInfo::AddWaitingPacket(const CSendPacket* packet)
{
    // A full queue refuses the new packet and drops none of the older ones.
    if (!packet || GetWaitingCount() >= kMaxWaitingPackets)
        return false;
    CSendPacket* copy = new CSendPacket(*packet);
    if (!copy)
        return false;
    m_WaitingPackets.push_back(copy);
    return true;
}

CSendPacket* CCommunicationInfo::TakeWaitingPacket()
{
    if (m_WaitingPackets.empty())
        return nullptr;
    CSendPacket* packet = m_WaitingPackets.front();
    m_WaitingPackets.pop_front();
    return packet;
}

bool CCommunicationInfo::HasAddress(const sockaddr_in& address) const
{
    // Both sides are in network byte order, so they compare without conversion.
    return m_Address.sin_addr.s_addr == address.sin_addr.s_addr && m_Address.sin_port == address.sin_port;
}

CObjectPool& CCommunicationInfo::GetPool()
{
    static CObjectPool pool;
    return pool;
}

void CCommunicationInfo::CreatePool(int count)
{
    // Only the first call sets the size. A different count has to be given before the first object
    // is made, because operator new creates the pool with 256.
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
    // The pool's blocks fit exactly this class, so a larger derived class gets null. As the
    // operator is noexcept, the new expression then yields null without running a constructor, and
    // callers have to test for it.
    if (size > sizeof(CCommunicationInfo))
        return nullptr;
    return GetPool().Alloc();
}

void CCommunicationInfo::operator delete(void* payload) noexcept
{
    if (payload)
        GetPool().Free(payload);
}
