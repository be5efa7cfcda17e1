/*
 * Hands out fixed-size blocks through a linked free list used as a stack, so the block freed last
 * is taken first. Alloc grows the pool when the list runs dry, and Free maps a payload back to its
 * header before relinking it. No method here takes a lock, so concurrent callers must serialise
 * their calls. Only new chunks are zeroed; a reused block still holds its old bytes.
 */
#include "CObjectPool.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr size_t kAlignment = 16;
constexpr size_t kHeaderSpace = 16;
constexpr size_t RoundUp(size_t value) { return (value + kAlignment - 1) / kAlignment * kAlignment; }
}

CObjectPool::CObjectPool() : m_FreeHead(nullptr), m_BlockSize(0), m_Stride(0), m_Statistics()
{
    static_assert(sizeof(BlockHeader) <= kHeaderSpace, "block header room");
}

CObjectPool::~CObjectPool()
{
    Destroy();
}

bool CObjectPool::Create(int count, int blockSize)
{
    if (IsCreated() || blockSize > (1 << 24))
        return false;
    m_BlockSize = blockSize < 4 ? 4 : blockSize;
    // A 20-byte block needs 16 + 20 = 36 bytes, giving a stride of 48.
    m_Stride = RoundUp(kHeaderSpace + size_t(m_BlockSize));
    return Grow(count);
}

bool CObjectPool::Grow(int count)
{
    if (!IsCreated() || count < 0)
        return false;
    if (count == 0)
        return true;
    char* chunk = static_cast<char*>(_aligned_malloc(m_Stride * size_t(count), kAlignment));
    if (!chunk)
        return false;
    memset(chunk, 0, m_Stride * size_t(count));
    m_Chunks.push_back(chunk);
    m_ChunkCounts.push_back(count);
    // Pushing from the last block down leaves the lowest address on top: with count 3 the order is
    // 2, 1, 0, and block 0 goes out first.
    for (int i = count - 1; i >= 0; --i)
    {
        BlockHeader* header = reinterpret_cast<BlockHeader*>(chunk + m_Stride * size_t(i));
        header->next = m_FreeHead;
        m_FreeHead = header;
    }
    m_Statistics.made += count;
    return true;
}

void* CObjectPool::Alloc()
{
    if (!IsCreated())
        return nullptr;
    if (!m_FreeHead)
    {
        // With the list empty, made and inUse should agree; a gap means that blocks have gone
        // astray.
        if (m_Statistics.inUse != m_Statistics.made)
            ++m_Statistics.emptyWithBlocksMissing;
        if (!Grow(kGrowCount))
            return nullptr;
    }
    BlockHeader* header = m_FreeHead;
    m_FreeHead = header->next;
    header->next = nullptr;
    if (header->inUse)
        ++m_Statistics.takenWhileInUse;
    header->inUse = 1;
    if (++m_Statistics.inUse > m_Statistics.peakInUse)
        m_Statistics.peakInUse = m_Statistics.inUse;
    return reinterpret_cast<char*>(header) + kHeaderSpace;
}

CObjectPool::BlockHeader* CObjectPool::HeaderOf(void* payload)
{
    char* address = static_cast<char*>(payload);
    for (size_t i = 0; i < m_Chunks.size(); ++i)
    {
        char* chunk = m_Chunks[i];
        if (address < chunk || address >= chunk + m_Stride * size_t(m_ChunkCounts[i]))
            continue;
        // At stride 48 payloads sit at 16, 64, 112 and so on; an address inside a payload is
        // refused.
        if (size_t(address - chunk) % m_Stride != kHeaderSpace)
            return nullptr;
        return reinterpret_cast<BlockHeader*>(address - kHeaderSpace);
    }
    return nullptr;
}

void CObjectPool::Free(void* payload)
{
    if (!payload)
        return;
    BlockHeader* header = HeaderOf(payload);
    // The inUse test stops a second free from linking the block twice, which would hand it to two
    // owners.
    if (!header || !header->inUse)
    {
        ++m_Statistics.freedNotInUse;
        return;
    }
    header->inUse = 0;
    if (--m_Statistics.inUse < 0)
        ++m_Statistics.inUseBelowZero;
    header->next = m_FreeHead;
    m_FreeHead = header;
}

void CObjectPool::Destroy()
{
    for (char* chunk : m_Chunks)
        _aligned_free(chunk);
    m_Chunks.clear();
    m_ChunkCounts.clear();
    m_FreeHead = nullptr;
    m_BlockSize = 0;
    m_Stride = 0;
    m_Statistics = Statistics();
}
