#pragma once

#include "KepPlatform.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Locked fixed-block pool for packets: blocks are made in batches, zeroed when taken, guarded
// on both sides, and reused in the order in which they were freed. Nothing is given back to the
// system before Destroy.
class CPacketPool
{
public:
    static constexpr uint32_t kGuardWord = 0xFEFEFEFE;
    static constexpr int kGrowCount = 64;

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

    CPacketPool();
    virtual ~CPacketPool();

    bool Create(int count, int blockSize);
    bool Grow(int count);
    void* Alloc();
    void Free(void* payload);
    void Destroy();

    bool IsCreated() const { return m_BlockSize > 0; }
    int GetBlockSize() const { return m_BlockSize; }
    Statistics GetStatistics();

private:
    struct BlockHeader;

    BlockHeader* HeaderOf(void* payload);
    bool GrowLocked(int count);

    CRITICAL_SECTION m_Lock;
    BlockHeader* m_FreeHead;
    BlockHeader* m_FreeTail;
    int m_BlockSize;
    size_t m_Stride;
    uint32_t m_NextStamp;
    std::vector<char*> m_Chunks;
    std::vector<int> m_ChunkCounts;
    Statistics m_Statistics;
};
