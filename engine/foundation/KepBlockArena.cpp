/*
 * Hands out pieces from a linked list of malloc blocks. Alloc carves from the head block only;
 * when that lacks room a fresh block becomes the head and the old one's rest stays unused. FreeAll
 * leaves the arena empty but usable, and pieces handed out before it are then invalid.
 */
#include "engine/foundation/KepBlockArena.h"

#include <cstdlib>
#include <new>

KepBlockArena::KepBlockArena(unsigned blockSize) : m_head(nullptr), m_blockSize(blockSize)
{
}

KepBlockArena::~KepBlockArena()
{
    FreeAll();
}

KepBlockArena::Block* KepBlockArena::NewBlock(size_t size)
{
    // Without this the sum below could wrap and malloc a block far too small.
    if (size > static_cast<size_t>(-1) - sizeof(Block))
        return nullptr;
    void* memory = std::malloc(sizeof(Block) + size);
    if (memory == nullptr)
        return nullptr;
    Block* block = new (memory) Block;
    block->next = nullptr;
    block->size = size;
    block->used = 0;
    return block;
}

void* KepBlockArena::Alloc(size_t size)
{
    const size_t kAlign = sizeof(void*);
    if (size > static_cast<size_t>(-1) - kAlign)
        return nullptr;
    // With 8-byte pointers 13 becomes 20 / 8 * 8 = 16; 0 stays 0.
    size_t rounded = (size + kAlign - 1) / kAlign * kAlign;

    if (rounded > m_blockSize)
    {
        // Linked behind the head, so the head keeps serving small pieces.
        Block* own = NewBlock(rounded);
        if (own == nullptr)
            return nullptr;
        // Marked full, so if it is the head, the next non-empty piece starts a new block.
        own->used = rounded;
        if (m_head == nullptr)
        {
            m_head = own;
        }
        else
        {
            own->next = m_head->next;
            m_head->next = own;
        }
        return own + 1;
    }

    if (m_head == nullptr || m_head->size - m_head->used < rounded)
    {
        Block* block = NewBlock(m_blockSize);
        if (block == nullptr)
            return nullptr;
        block->next = m_head;
        m_head = block;
    }
    void* piece = reinterpret_cast<char*>(m_head + 1) + m_head->used;
    m_head->used += rounded;
    return piece;
}

void KepBlockArena::FreeAll()
{
    while (m_head != nullptr)
    {
        Block* next = m_head->next;
        m_head->~Block();
        std::free(m_head);
        m_head = next;
    }
}

int KepBlockArena::GetBlockCount() const
{
    int count = 0;
    for (const Block* block = m_head; block != nullptr; block = block->next)
        ++count;
    return count;
}
