/*
 * Takes the memory of pings from one shared pool, which the first allocation creates with room for
 * 256 unless CreatePool ran earlier with another count.
 */
#include "client/net/sockets/CPing.h"

#include "client/net/CObjectPool.h"

CObjectPool& CPing::GetPool()
{
    static CObjectPool pool;
    return pool;
}

void CPing::CreatePool(int count)
{
    if (!GetPool().IsCreated())
        GetPool().Create(count, int(sizeof(CPing)));
}

void CPing::DestroyPool()
{
    GetPool().Destroy();
}

void* CPing::operator new(size_t size) noexcept
{
    CreatePool(256);
    if (size > sizeof(CPing))
        return nullptr;
    return GetPool().Alloc();
}

void CPing::operator delete(void* payload) noexcept
{
    if (payload)
        GetPool().Free(payload);
}
