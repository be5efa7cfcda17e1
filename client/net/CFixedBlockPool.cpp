/*
 * Carves aligned chunks into equal blocks, each laid out as header, payload and trailing guard
 * word, and links the unused ones into a free list. Alloc takes from the head, growing the pool
 * when the list is empty. Free finds the header from the payload address and puts the block back
 * at the end that the kind selects. The private helpers expect their caller to hold the lock.
 */
#include "client/net/CFixedBlockPool.h"

#include <cstdlib>
#include <cstring>

// With 8-byte pointers the fields take 28 bytes, padded to 32, which just fits kHeaderSpace. A
// larger header needs that constant raised in steps of 16 to keep payloads aligned.
struct CFixedBlockPool::BlockHeader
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
// Rounds up to a multiple of 16: 33 gives 48 / 16 * 16 = 48, and 32 stays 32.
constexpr size_t RoundUp(size_t value)
{
    return (value + kAlignment - 1) / kAlignment * kAlignment;
}
constexpr size_t kHeaderSpace = 32;

// Holds the pool's lock for one member function.
class PoolLock
{
public:
    explicit PoolLock(CRITICAL_SECTION* lock) : m_lock(lock) { EnterCriticalSection(m_lock); }
    // Runs on every return path, so an early return cannot leave the lock held.
    ~PoolLock() { LeaveCriticalSection(m_lock); }

private:
    CRITICAL_SECTION* m_lock;
};
}

CFixedBlockPool::CFixedBlockPool(Kind kind)
    : m_kind(kind), m_freeHead(nullptr), m_freeTail(nullptr), m_blockSize(0), m_stride(0), m_nextStamp(0),
      m_statistics()
{
    static_assert(sizeof(BlockHeader) <= kHeaderSpace, "block header room");
    InitializeCriticalSection(&m_lock);
}

CFixedBlockPool::~CFixedBlockPool()
{
    Destroy();
    DeleteCriticalSection(&m_lock);
}

bool CFixedBlockPool::Create(int count, int blockSize)
{
    PoolLock lock(&m_lock);
    if (IsCreated() || blockSize > (1 << 24))
        return false;
    m_blockSize = blockSize < 4 ? 4 : blockSize;
    // A 100-byte block needs 32 + 100 + 4 = 136 bytes, rounded to a stride of 144, so the next
    // header and payload stay aligned.
    m_stride = RoundUp(kHeaderSpace + size_t(m_blockSize) + sizeof(uint32_t));
    return GrowLocked(count);
}

bool CFixedBlockPool::Grow(int count)
{
    PoolLock lock(&m_lock);
    return IsCreated() && GrowLocked(count);
}

bool CFixedBlockPool::GrowLocked(int count)
{
    if (count <= 0)
        return count == 0;
    char* chunk = static_cast<char*>(_aligned_malloc(m_stride * size_t(count), kAlignment));
    if (!chunk)
        return false;
    // Zeroing also sets next to null and inUse to 0, so the last block linked ends the list.
    memset(chunk, 0, m_stride * size_t(count));
    m_chunks.push_back(chunk);
    m_chunkCounts.push_back(count);
    // Linked in address order: a fresh batch hands out its first block first either way.
    for (int i = 0; i < count; ++i)
    {
        char* block = chunk + m_stride * size_t(i);
        BlockHeader* header = reinterpret_cast<BlockHeader*>(block);
        header->number = m_statistics.made++;
        header->payloadSize = m_blockSize;
        header->frontGuard = kGuardWord;
        memcpy(block + kHeaderSpace + m_blockSize, &kGuardWord, sizeof kGuardWord);
        if (m_freeTail)
            m_freeTail->next = header;
        else
            m_freeHead = header;
        m_freeTail = header;
    }
    return true;
}

CFixedBlockPool::BlockHeader* CFixedBlockPool::TakeFreeBlock()
{
    BlockHeader* header = m_freeHead;
    if (header == nullptr)
        return nullptr;
    m_freeHead = header->next;
    // A tail left on a taken block would make the next append hang free blocks behind it.
    if (m_freeHead == nullptr)
        m_freeTail = nullptr;
    header->next = nullptr;
    return header;
}

void CFixedBlockPool::PutFreeBlock(BlockHeader* header)
{
    header->next = nullptr;
    if (m_kind == ReuseNewestFirst)
    {
        header->next = m_freeHead;
        m_freeHead = header;
        // GrowLocked appends through the tail, so this kind must keep it valid too; with a null
        // tail it would overwrite the head.
        if (m_freeTail == nullptr)
            m_freeTail = header;
        return;
    }
    if (m_freeTail)
        m_freeTail->next = header;
    else
        m_freeHead = header;
    m_freeTail = header;
}

void CFixedBlockPool::ResetPayload(BlockHeader* header)
{
    char* block = reinterpret_cast<char*>(header);
    memset(block + kHeaderSpace, 0, size_t(m_blockSize));
    header->frontGuard = kGuardWord;
    memcpy(block + kHeaderSpace + m_blockSize, &kGuardWord, sizeof kGuardWord);
}

void CFixedBlockPool::CheckGuards(BlockHeader* header)
{
    uint32_t backGuard;
    memcpy(&backGuard, reinterpret_cast<char*>(header) + kHeaderSpace + m_blockSize, sizeof backGuard);
    if (header->frontGuard != kGuardWord)
        ++m_statistics.frontGuardDamaged;
    if (backGuard != kGuardWord)
        ++m_statistics.backGuardDamaged;
}

void* CFixedBlockPool::Alloc()
{
    PoolLock lock(&m_lock);
    if (!IsCreated())
        return nullptr;
    if (!m_freeHead)
    {
        if (m_statistics.inUse != m_statistics.made)
            ++m_statistics.emptyWithBlocksMissing;
        // A failed growth leaves the list empty, and TakeFreeBlock then returns null.
        GrowLocked(kGrowCount);
    }
    BlockHeader* header = TakeFreeBlock();
    if (header == nullptr)
        return nullptr;
    if (header->inUse)
        ++m_statistics.takenWhileInUse;
    if (m_kind == ReuseOldestFirstGuarded)
        ResetPayload(header);
    header->inUse = 1;
    header->stamp = m_nextStamp++;
    if (++m_statistics.inUse > m_statistics.peakInUse)
        m_statistics.peakInUse = m_statistics.inUse;
    return reinterpret_cast<char*>(header) + kHeaderSpace;
}

// Finds the chunk whose range holds the address, then demands an exact payload offset: at stride
// 144 the offsets 32 and 176 pass, while 40 gives null.
CFixedBlockPool::BlockHeader* CFixedBlockPool::HeaderOf(void* payload)
{
    char* address = static_cast<char*>(payload);
    for (size_t i = 0; i < m_chunks.size(); ++i)
    {
        char* chunk = m_chunks[i];
        if (address < chunk || address >= chunk + m_stride * size_t(m_chunkCounts[i]))
            continue;
        if (size_t(address - chunk) % m_stride != kHeaderSpace)
            return nullptr;
        return reinterpret_cast<BlockHeader*>(address - kHeaderSpace);
    }
    return nullptr;
}

void CFixedBlockPool::Free(void* payload)
{
    if (!payload)
        return;
    PoolLock lock(&m_lock);
    BlockHeader* header = HeaderOf(payload);
    if (!header || !header->inUse)
    {
        // A second free, or a pointer this pool never gave out: counted, never relinked.
        ++m_statistics.freedNotInUse;
        return;
    }
    if (m_kind == ReuseOldestFirstGuarded)
    {
        // The check must come first, because ResetPayload rewrites both guard words.
        CheckGuards(header);
        ResetPayload(header);
    }
    header->inUse = 0;
    if (--m_statistics.inUse < 0)
        ++m_statistics.inUseBelowZero;
    PutFreeBlock(header);
}

void CFixedBlockPool::Destroy()
{
    PoolLock lock(&m_lock);
    for (char* chunk : m_chunks)
        _aligned_free(chunk);
    m_chunks.clear();
    m_chunkCounts.clear();
    m_freeHead = nullptr;
    m_freeTail = nullptr;
    // A zero block size makes IsCreated false, so Alloc returns null and Create may run again.
    // Payloads still held elsewhere are gone with their chunks.
    m_blockSize = 0;
    m_stride = 0;
    m_nextStamp = 0;
    m_statistics = Statistics();
}

CFixedBlockPool::Statistics CFixedBlockPool::GetStatistics()
{
    PoolLock lock(&m_lock);
    return m_statistics;
}
