/*
 * Serves packets from equal blocks in aligned chunks, with a guard word on each side of the
 * payload. The free list is a queue: Alloc takes the head and Free appends at the tail, so if A is
 * freed before B, A is reused first. Payloads are wiped on both Alloc and Free, and guard damage
 * is counted on Free. The methods enter and leave the lock by hand, so a return added between the
 * two must leave it first.
 */
#include "CPacketPool.h"

#include <cstdlib>
#include <cstring>

// frontGuard is the last field, so a write running backwards from the payload reaches it before
// the links.
struct CPacketPool::BlockHeader
{
    BlockHeader* next;
    int32_t inUse;
    int32_t number;
    uint32_t stamp;
    int32_t payloadSize;
    uint32_t frontGuard;
};

namespace
{
// Payloads hold objects with virtual tables, so they start on a 16-byte boundary.
constexpr size_t kAlignment = 16;
constexpr size_t RoundUp(size_t value) { return (value + kAlignment - 1) / kAlignment * kAlignment; }
constexpr size_t kHeaderSpace = 32;
}

CPacketPool::CPacketPool()
    : m_FreeHead(nullptr), m_FreeTail(nullptr), m_BlockSize(0), m_Stride(0), m_NextStamp(0), m_Statistics()
{
    static_assert(sizeof(BlockHeader) <= kHeaderSpace, "block header room");
    InitializeCriticalSection(&m_Lock);
}

CPacketPool::~CPacketPool()
{
    // Destroy enters the lock, so it must finish before the lock is deleted.
    Destroy();
    DeleteCriticalSection(&m_Lock);
}

bool CPacketPool::Create(int count, int blockSize)
{
    EnterCriticalSection(&m_Lock);
    bool made = false;
    if (!IsCreated() && blockSize <= (1 << 24))
    {
        m_BlockSize = blockSize < 4 ? 4 : blockSize;
        // For 50 bytes: 32 + 50 + 4 = 86, rounded to a stride of 96.
        m_Stride = RoundUp(kHeaderSpace + size_t(m_BlockSize) + sizeof(uint32_t));
        made = GrowLocked(count);
    }
    LeaveCriticalSection(&m_Lock);
    return made;
}

bool CPacketPool::Grow(int count)
{
    EnterCriticalSection(&m_Lock);
    const bool grown = IsCreated() && GrowLocked(count);
    LeaveCriticalSection(&m_Lock);
    return grown;
}

// Expects the lock held and the stride set. New blocks join behind those already free; a count of
// 0 succeeds without a chunk, and a negative one fails.
bool CPacketPool::GrowLocked(int count)
{
    if (count <= 0)
        return count == 0;
    char* chunk = static_cast<char*>(_aligned_malloc(m_Stride * size_t(count), kAlignment));
    if (!chunk)
        return false;
    m_Chunks.push_back(chunk);
    m_ChunkCounts.push_back(count);
    for (int i = 0; i < count; ++i)
    {
        char* block = chunk + m_Stride * size_t(i);
        memset(block, 0, m_Stride);
        BlockHeader* header = reinterpret_cast<BlockHeader*>(block);
        // Numbers run on across chunks: after a first batch of 64, the next block gets 64.
        header->number = m_Statistics.made++;
        header->payloadSize = m_BlockSize;
        header->frontGuard = kGuardWord;
        // Copied bytewise because the word may be unaligned: with 50-byte payloads it sits at
        // offset 82.
        memcpy(block + kHeaderSpace + m_BlockSize, &kGuardWord, sizeof kGuardWord);
        if (m_FreeTail)
            m_FreeTail->next = header;
        else
            m_FreeHead = header;
        m_FreeTail = header;
    }
    return true;
}

void* CPacketPool::Alloc()
{
    EnterCriticalSection(&m_Lock);
    void* payload = nullptr;
    if (IsCreated())
    {
        if (!m_FreeHead)
        {
            if (m_Statistics.inUse != m_Statistics.made)
                ++m_Statistics.emptyWithBlocksMissing;
            // On failure the head stays null, and so does the returned payload.
            GrowLocked(kGrowCount);
        }
        BlockHeader* header = m_FreeHead;
        if (header)
        {
            m_FreeHead = header->next;
            // Without this, the next free would append to a block already handed out and the head
            // would stay null.
            if (!m_FreeHead)
                m_FreeTail = nullptr;
            header->next = nullptr;
            if (header->inUse)
                ++m_Statistics.takenWhileInUse;
            char* block = reinterpret_cast<char*>(header);
            payload = block + kHeaderSpace;
            // Wiping here as well clears anything written through an old pointer while the block
            // was free.
            memset(payload, 0, size_t(m_BlockSize));
            header->frontGuard = kGuardWord;
            memcpy(block + kHeaderSpace + m_BlockSize, &kGuardWord, sizeof kGuardWord);
            header->inUse = 1;
            header->stamp = m_NextStamp++;
            if (++m_Statistics.inUse > m_Statistics.peakInUse)
                m_Statistics.peakInUse = m_Statistics.inUse;
        }
    }
    LeaveCriticalSection(&m_Lock);
    return payload;
}

CPacketPool::BlockHeader* CPacketPool::HeaderOf(void* payload)
{
    char* address = static_cast<char*>(payload);
    for (size_t i = 0; i < m_Chunks.size(); ++i)
    {
        char* chunk = m_Chunks[i];
        if (address < chunk || address >= chunk + m_Stride * size_t(m_ChunkCounts[i]))
            continue;
        const size_t offset = size_t(address - chunk);
        // At stride 96 only offsets 32, 128, 224 and so on are payload starts.
        if (offset % m_Stride != kHeaderSpace)
            return nullptr;
        return reinterpret_cast<BlockHeader*>(address - kHeaderSpace);
    }
    return nullptr;
}

void CPacketPool::Free(void* payload)
{
    if (!payload)
        return;
    EnterCriticalSection(&m_Lock);
    BlockHeader* header = HeaderOf(payload);
    if (!header || !header->inUse)
    {
        // A second free, or a pointer this pool never gave out: counted, never relinked.
        ++m_Statistics.freedNotInUse;
        LeaveCriticalSection(&m_Lock);
        return;
    }
    char* block = reinterpret_cast<char*>(header);
    uint32_t backGuard;
    // Both guards must be read before they are rewritten below.
    memcpy(&backGuard, block + kHeaderSpace + m_BlockSize, sizeof backGuard);
    if (header->frontGuard != kGuardWord)
        ++m_Statistics.frontGuardDamaged;
    if (backGuard != kGuardWord)
        ++m_Statistics.backGuardDamaged;
    memset(payload, 0, size_t(m_BlockSize));
    header->frontGuard = kGuardWord;
    memcpy(block + kHeaderSpace + m_BlockSize, &kGuardWord, sizeof kGuardWord);
    header->inUse = 0;
    // The block becomes the tail, so its link must end the list.
    header->next = nullptr;
    if (--m_Statistics.inUse < 0)
        ++m_Statistics.inUseBelowZero;
    if (m_FreeTail)
        m_FreeTail->next = header;
    else
        m_FreeHead = header;
    m_FreeTail = header;
    LeaveCriticalSection(&m_Lock);
}

void CPacketPool::Destroy()
{
    EnterCriticalSection(&m_Lock);
    for (char* chunk : m_Chunks)
        _aligned_free(chunk);
    m_Chunks.clear();
    m_ChunkCounts.clear();
    m_FreeHead = nullptr;
    m_FreeTail = nullptr;
    // IsCreated turns false here, so a later Create may choose another block size.
    m_BlockSize = 0;
    m_Stride = 0;
    m_NextStamp = 0;
    m_Statistics = Statistics();
    LeaveCriticalSection(&m_Lock);
}

CPacketPool::Statistics CPacketPool::GetStatistics()
{
    EnterCriticalSection(&m_Lock);
    // Copied under the lock, so the counters all belong to one moment.
    const Statistics statistics = m_Statistics;
    LeaveCriticalSection(&m_Lock);
    return statistics;
}
