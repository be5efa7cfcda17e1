#pragma once

#include "engine/include/KepPlatform.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Fixed-size blocks made in batches and handed out one at a time; nothing is given back to the
// system before Destroy. Thread-safe. The two pools of the network layer differ only in how
// they reuse blocks and whether they guard them, which the kind chooses.
class CFixedBlockPool
{
public:
    static constexpr uint32_t kGuardWord = 0xFEFEFEFE;
    static constexpr int kGrowCount = 64;

    enum Kind
    {
        // The most recently freed block is reused first; blocks are zeroed only when made.
        ReuseNewestFirst,
        // Blocks are reused in the order in which they were freed, zeroed when taken and freed,
        // and guarded on both sides.
        ReuseOldestFirstGuarded,
    };

    // Counted for diagnosis only; nothing in the program acts on them.
    struct Statistics
    {
        int32_t made;
        int32_t inUse;
        int32_t peakInUse;
        int32_t takenWhileInUse;
        int32_t freedNotInUse;
        int32_t inUseBelowZero;
        int32_t frontGuardDamaged;
        int32_t backGuardDamaged;
        int32_t emptyWithBlocksMissing;
    };

    explicit CFixedBlockPool(Kind kind);
    virtual ~CFixedBlockPool();

    bool Create(int count, int blockSize);
    bool Grow(int count);
    void* Alloc();
    void Free(void* payload);
    void Destroy();

    bool IsCreated() const { return m_blockSize > 0; }
    int GetBlockSize() const { return m_blockSize; }
    Statistics GetStatistics();

private:
    struct BlockHeader;

    CFixedBlockPool(const CFixedBlockPool&) = delete;
    CFixedBlockPool& operator=(const CFixedBlockPool&) = delete;

    BlockHeader* HeaderOf(void* payload);
    bool GrowLocked(int count);
    BlockHeader* TakeFreeBlock();
    void PutFreeBlock(BlockHeader* header);
    void CheckGuards(BlockHeader* header);
    void ResetPayload(BlockHeader* header);

    const Kind m_kind;
    CRITICAL_SECTION m_lock;
    BlockHeader* m_freeHead;
    BlockHeader* m_freeTail;
    int m_blockSize;
    size_t m_stride;
    uint32_t m_nextStamp;
    std::vector<char*> m_chunks;
    std::vector<int> m_chunkCounts;
    Statistics m_statistics;
};
