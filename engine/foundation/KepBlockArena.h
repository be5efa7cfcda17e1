#pragma once

#include <cstddef>

// Pieces taken from large blocks and freed only all together. A piece larger than the block
// size gets a block of its own, so it can never overrun one.
class KepBlockArena
{
public:
    explicit KepBlockArena(unsigned blockSize);
    ~KepBlockArena();

    // Null when memory runs out. Pieces are aligned for pointers.
    void* Alloc(size_t size);
    void FreeAll();

    unsigned GetBlockSize() const { return m_blockSize; }
    int GetBlockCount() const;

private:
    KepBlockArena(const KepBlockArena&) = delete;
    KepBlockArena& operator=(const KepBlockArena&) = delete;

    struct alignas(16) Block
    {
        Block* next;
        size_t size;
        size_t used;
    };

    static Block* NewBlock(size_t size);

    Block* m_head;
    unsigned m_blockSize;
};
