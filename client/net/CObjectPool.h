#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Unlocked fixed-block pool for small network records; the most recently freed block is
// reused first. Nothing is given back to the system before Destroy.
class CObjectPool
{
public:
    static constexpr int kGrowCount = 64;

    struct Statistics
    {
        int32_t made;
        int32_t inUse;
        int32_t peakInUse;
        int32_t takenWhileInUse;
        int32_t freedNotInUse;
        int32_t inUseBelowZero;
        int32_t emptyWithBlocksMissing;
    };

    CObjectPool();
    virtual ~CObjectPool();

    bool Create(int count, int blockSize);
    bool Grow(int count);
    void* Alloc();
    void Free(void* payload);
    void Destroy();

    bool IsCreated() const { return m_BlockSize > 0; }
    const Statistics& GetStatistics() const { return m_Statistics; }

private:
    struct BlockHeader
    {
        BlockHeader* next;
        int32_t inUse;
    };

    BlockHeader* HeaderOf(void* payload);

    BlockHeader* m_FreeHead;
    int m_BlockSize;
    size_t m_Stride;
    std::vector<char*> m_Chunks;
    std::vector<int> m_ChunkCounts;
    Statistics m_Statistics;
};
