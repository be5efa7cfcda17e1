/*
 * Checks where the arena places small, oversized and unevenly sized pieces, using 64-byte blocks.
 */
#include "engine/foundation/KepBlockArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(KepBlockArena, LargePiecesGetABlockOfTheirOwn)
{
    KepBlockArena arena(64);
    char* small = static_cast<char*>(arena.Alloc(10));
    ASSERT_NE(nullptr, small);
    std::memset(small, 's', 10);
    char* large = static_cast<char*>(arena.Alloc(1000));
    ASSERT_NE(nullptr, large);
    std::memset(large, 'L', 1000);
    // The head block still serves small pieces after the large one.
    char* next = static_cast<char*>(arena.Alloc(10));
    // The 10 bytes asked for take up 16, so the next piece starts at offset 16 of the first block.
    EXPECT_EQ(small + 16, next);
    EXPECT_EQ(2, arena.GetBlockCount());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ('s', small[i]);
    arena.FreeAll();
    EXPECT_EQ(0, arena.GetBlockCount());
}

TEST(KepBlockArena, PiecesAreAlignedAndNewBlocksStartWhenFull)
{
    KepBlockArena arena(64);
    for (int i = 0; i < 40; ++i)
    {
        // Sizes run from 1 to 7, and 40 pointer-aligned pieces cannot fit in one 64-byte block.
        void* piece = arena.Alloc(static_cast<size_t>(i % 7 + 1));
        ASSERT_NE(nullptr, piece);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(piece) % sizeof(void*));
    }
    EXPECT_GT(arena.GetBlockCount(), 1);
}
