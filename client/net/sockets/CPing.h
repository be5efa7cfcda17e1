#pragma once

#include <cstddef>
#include <cstdint>

class CObjectPool;

// One ping sent to a peer; made from the ping pool.
class CPing
{
public:
    CPing(int32_t id, uint32_t sendTick) : m_answered(false), m_id(id), m_sendTick(sendTick), m_replyTick(0) {}
    virtual ~CPing() {}

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* payload) noexcept;
    static void CreatePool(int count);
    static void DestroyPool();
    static CObjectPool& GetPool();

    bool m_answered;
    int32_t m_id;
    uint32_t m_sendTick;
    uint32_t m_replyTick;
};
