#pragma once

#include <cstddef>
#include <cstdint>

class CObjectPool;

// One ping sent to a peer; made from the ping pool.
class CPing
{
public:
    CPing(int32_t id, uint32_t sendTick) : m_Answered(false), m_Id(id), m_SendTick(sendTick), m_ReplyTick(0) {}
    virtual ~CPing() {}

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* payload) noexcept;
    static void CreatePool(int count);
    static void DestroyPool();
    static CObjectPool& GetPool();

    bool m_Answered;
    int32_t m_Id;
    uint32_t m_SendTick;
    uint32_t m_ReplyTick;
};
