/*
 * Tests two kinds of block pool and the packet classes that take their heap objects from such
 * pools. A pool is made with a block count and a size, Alloc hands blocks out and Free takes them
 * back, while the counters from GetStatistics show what happened inside. The packet pool reuses
 * blocks in the order they were freed; the object pool gives out the last freed one first. The
 * packet classes share their pools across tests, so a fixture destroys them before and after each
 * of its tests.
 */
#include "client/net/packets/CPacketPool.h"
#include "client/net/CObjectPool.h"
#include "client/net/NetworkPools.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PacketPool, GrowsBy64WhenTheFirstBatchIsUsedUp)
{
    CPacketPool pool;
    ASSERT_TRUE(pool.Create(256, 100));
    std::vector<void*> taken;
    for (int i = 0; i < 256; ++i)
        taken.push_back(pool.Alloc());
    // The first 256 blocks come from the initial batch without growth.
    EXPECT_EQ(256, pool.GetStatistics().made);
    taken.push_back(pool.Alloc());
    ASSERT_NE(nullptr, taken.back());
    const CPacketPool::Statistics statistics = pool.GetStatistics();
    // Block 257 adds a whole batch: 256 + 64 = 320 made, although only one more is in use.
    EXPECT_EQ(320, statistics.made);
    EXPECT_EQ(257, statistics.inUse);
    EXPECT_EQ(257, statistics.peakInUse);
    for (void* payload : taken)
        pool.Free(payload);
    EXPECT_EQ(0, pool.GetStatistics().inUse);
    // Freed blocks stay with the pool, so the number made does not drop.
    EXPECT_EQ(320, pool.GetStatistics().made);
}

TEST(PacketPool, ReusesBlocksInTheOrderTheyWereFreed)
{
    CPacketPool pool;
    ASSERT_TRUE(pool.Create(2, 16));
    void* first = pool.Alloc();
    void* second = pool.Alloc();
    // Frees the second block first, so a last-in, first-out list would fail here by returning the
    // first one.
    pool.Free(second);
    pool.Free(first);
    EXPECT_EQ(second, pool.Alloc());
    EXPECT_EQ(first, pool.Alloc());
}

TEST(PacketPool, GivesZeroedPayloads)
{
    CPacketPool pool;
    ASSERT_TRUE(pool.Create(1, 64));
    unsigned char* payload = static_cast<unsigned char*>(pool.Alloc());
    // The pool has a single block. Filling it before it is freed makes sure that the zeros seen
    // later are not just left over from its creation.
    memset(payload, 0x5C, 64);
    pool.Free(payload);
    payload = static_cast<unsigned char*>(pool.Alloc());
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(0, payload[i]) << i;
}

TEST(PacketPool, CountsWrongFreesAndLeavesTheBlocksAlone)
{
    CPacketPool pool;
    ASSERT_TRUE(pool.Create(4, 32));
    void* payload = pool.Alloc();
    pool.Free(payload);
    // The first of three wrong frees: a block already returned, the address of a local variable,
    // and a pointer one byte into a block. The last one leaves its block in use, hence the count
    // of 1 below.
    pool.Free(payload);
    int foreign = 0;
    pool.Free(&foreign);
    pool.Free(static_cast<char*>(pool.Alloc()) + 1);
    const CPacketPool::Statistics statistics = pool.GetStatistics();
    EXPECT_EQ(3, statistics.freedNotInUse);
    EXPECT_EQ(1, statistics.inUse);
    EXPECT_EQ(0, statistics.inUseBelowZero);
}

TEST(PacketPool, CountsADamagedBackGuard)
{
    CPacketPool pool;
    ASSERT_TRUE(pool.Create(1, 10));
    unsigned char* payload = static_cast<unsigned char*>(pool.Alloc());
    // The back guard lies directly behind the payload.
    payload[10] = 0;
    pool.Free(payload);
    EXPECT_EQ(1, pool.GetStatistics().backGuardDamaged);
    EXPECT_EQ(0, pool.GetStatistics().frontGuardDamaged);
    // A damaged guard is counted but does not stop the pool from handing out blocks.
    EXPECT_NE(nullptr, pool.Alloc());
}

TEST(PacketPool, RaisesTinyBlocksToFourBytes)
{
    CPacketPool pool;
    ASSERT_TRUE(pool.Create(1, 1));
    EXPECT_EQ(4, pool.GetBlockSize());
    EXPECT_FALSE(pool.Create(1, 8)) << "a pool is made once";
}

TEST(ObjectPool, ReusesTheMostRecentlyFreedBlockFirst)
{
    CObjectPool pool;
    ASSERT_TRUE(pool.Create(2, 24));
    void* first = pool.Alloc();
    void* second = pool.Alloc();
    // Frees in the order taken, so the expected order below is the reverse.
    pool.Free(first);
    pool.Free(second);
    EXPECT_EQ(second, pool.Alloc());
    EXPECT_EQ(first, pool.Alloc());
    // Both blocks are out again, so this call makes the pool grow.
    EXPECT_NE(nullptr, pool.Alloc());
    EXPECT_EQ(2 + CObjectPool::kGrowCount, pool.GetStatistics().made);
    pool.Free(first);
    pool.Free(first);
    EXPECT_EQ(1, pool.GetStatistics().freedNotInUse);
    // Two blocks are still out at this point. After Destroy the pool must answer null and not make
    // itself anew.
    pool.Destroy();
    EXPECT_EQ(nullptr, pool.Alloc());
}

class NetworkPoolsTest : public testing::Test
{
protected:
    // The pools may still exist from an earlier test in the same process, and their counters would
    // then not start at zero.
    void SetUp() override { DestroyNetworkPools(); }
    void TearDown() override { DestroyNetworkPools(); }
};

TEST_F(NetworkPoolsTest, HeapPacketsComeFromTheirPools)
{
    CreateNetworkPools();
    // The second call must change nothing; the counts stay at 256.
    CreateNetworkPools();
    EXPECT_EQ(256, CSendPacket::GetPool().GetStatistics().made);
    EXPECT_EQ(256, CReceivePacket::GetPool().GetStatistics().made);

    CSendPacket* sent = new CSendPacket(12);
    CReceivePacket* received = new CReceivePacket;
    ASSERT_NE(nullptr, sent);
    ASSERT_NE(nullptr, received);
    EXPECT_EQ(12, sent->GetCommand());
    EXPECT_EQ(1, CSendPacket::GetPool().GetStatistics().inUse);
    EXPECT_EQ(1, CReceivePacket::GetPool().GetStatistics().inUse);
    delete sent;
    delete received;
    EXPECT_EQ(0, CSendPacket::GetPool().GetStatistics().inUse);
    EXPECT_EQ(0, CReceivePacket::GetPool().GetStatistics().inUse);
}

TEST_F(NetworkPoolsTest, FirstHeapPacketMakesItsPool)
{
    // No CreateNetworkPools before this: the first packet made with new has to create the pool by
    // itself.
    CSendPacket* sent = new CSendPacket;
    ASSERT_NE(nullptr, sent);
    EXPECT_TRUE(CSendPacket::GetPool().IsCreated());
    delete sent;
}
