/*
 * Tests a read-only stream over a block of memory, either the caller's through Attach or the
 * stream's own through Allocate. A seek or read beyond the block stops at its end with StreamEOS,
 * and seeking back makes it readable again. Before a block is set and after Close, the status is
 * StreamClosed.
 */
#include "engine/foundation/streams/KepMemStream.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(KepMemStream, SeekStopsAtTheEnd)
{
    char data[10] = "012345678";
    KepMemStream stream;
    ASSERT_TRUE(stream.Attach(data, 10));
    // The position is cut to 10 and the call still returns true; only the status tells.
    EXPECT_TRUE(stream.Seek(20));
    EXPECT_EQ(10u, stream.Tell());
    EXPECT_EQ(IKepStream::StreamEOS, stream.GetStatus());
    EXPECT_TRUE(stream.Seek(3));
    EXPECT_EQ(IKepStream::StreamOk, stream.GetStatus());
}

TEST(KepMemStream, ReadPastTheEndReportsFailure)
{
    char data[10] = "012345678";
    KepMemStream stream;
    stream.Attach(data, 10);
    stream.Seek(8);
    char buffer[4] = {};
    // Two bytes remain for a read of four: it fails, yet moves the position to the end.
    EXPECT_FALSE(stream.Read(4, buffer));
    EXPECT_EQ(IKepStream::StreamEOS, stream.GetStatus());
    EXPECT_EQ(10u, stream.Tell());
    EXPECT_FALSE(stream.Read(1, buffer));
    EXPECT_EQ(IKepStream::StreamEOS, stream.GetStatus());

    stream.Seek(6);
    EXPECT_TRUE(stream.Read(4, buffer));
    EXPECT_EQ(0, std::memcmp("678", buffer, 3));
    // Reading nothing succeeds even at the end.
    EXPECT_TRUE(stream.Read(0, buffer));
}

TEST(KepMemStream, RefusesWritesAndSaysSo)
{
    char data[4] = "abc";
    KepMemStream stream;
    stream.Attach(data, 4);
    EXPECT_FALSE(stream.HasAccess(IKepStream::AccessWrite));
    EXPECT_TRUE(stream.HasAccess(IKepStream::AccessRead | IKepStream::AccessReposition));
    EXPECT_FALSE(stream.Write(1, "x"));
    EXPECT_EQ(IKepStream::StreamIllegalCall, stream.GetStatus());
    EXPECT_STREQ("abc", data);
}

TEST(KepMemStream, OwnedBlockIsFilledByTheCallerAndClosedToStreamClosed)
{
    KepMemStream stream;
    EXPECT_EQ(IKepStream::StreamClosed, stream.GetStatus());
    char* block = nullptr;
    ASSERT_TRUE(stream.Allocate(3, &block));
    ASSERT_NE(nullptr, block);
    // Filled after Allocate returns, so Read has to use this very block.
    std::memcpy(block, "xyz", 3);
    char buffer[3];
    EXPECT_TRUE(stream.Read(3, buffer));
    EXPECT_EQ(0, std::memcmp("xyz", buffer, 3));
    stream.Close();
    EXPECT_EQ(IKepStream::StreamClosed, stream.GetStatus());
    EXPECT_FALSE(stream.Read(1, buffer));
    EXPECT_FALSE(stream.Attach(nullptr, -1));
}
