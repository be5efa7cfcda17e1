/*
 * Tests a filter that shows part of another stream as a stream of its own. Attach joins it to the
 * source, SetWindow then picks an offset and size, and positions count from the window's start.
 * Filters can share one source because each keeps its own position and puts the source's back
 * after reading. A filter can also check a CRC over its window and take ownership of the source.
 */
#include "engine/foundation/streams/FilterStream.h"
#include "engine/foundation/streams/KepMemStream.h"
#include "tests/support/files/ZipWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct WindowFixture
{
    // Sixteen characters and a terminator that Attach leaves out, so each offset equals the hex
    // digit stored there.
    char data[17] = "0123456789abcdef";
    KepMemStream source;

    WindowFixture() { source.Attach(data, 16); }
};

}

TEST(ResizeFilterStream, ReadsItsWindowAndRestoresTheSource)
{
    WindowFixture f;
    f.source.Seek(2);
    ResizeFilterStream first;
    ResizeFilterStream second;
    first.Attach(&f.source);
    second.Attach(&f.source);
    ASSERT_TRUE(first.SetWindow(4, 6));
    ASSERT_TRUE(second.SetWindow(10, 6));
    EXPECT_EQ(6u, first.GetSize());

    char buffer[8] = {};
    EXPECT_TRUE(first.Read(2, buffer));
    EXPECT_EQ("45", std::string(buffer, 2));
    EXPECT_TRUE(second.Read(3, buffer));
    EXPECT_EQ("abc", std::string(buffer, 3));
    EXPECT_TRUE(first.Read(2, buffer));
    EXPECT_EQ("67", std::string(buffer, 2));
    EXPECT_EQ(2u, f.source.Tell());
    EXPECT_FALSE(first.HasAccess(IKepStream::AccessWrite));
}

TEST(ResizeFilterStream, ReadPastTheWindowFails)
{
    WindowFixture f;
    ResizeFilterStream window;
    window.Attach(&f.source);
    ASSERT_TRUE(window.SetWindow(4, 6));
    char buffer[8];
    ASSERT_TRUE(window.Seek(4));
    // Only 2 of the window's 6 bytes are left. The source has more after them, so it is the
    // window's edge that stops the read.
    EXPECT_FALSE(window.Read(4, buffer));
    EXPECT_EQ(IKepStream::StreamEOS, window.GetStatus());
    EXPECT_FALSE(window.Read(1, buffer));
    EXPECT_EQ(IKepStream::StreamEOS, window.GetStatus());
}

TEST(ResizeFilterStream, SeekToTheWindowSizeFails)
{
    WindowFixture f;
    ResizeFilterStream window;
    window.Attach(&f.source);
    ASSERT_TRUE(window.SetWindow(4, 6));
    // The seek fails but still moves to the end, so a caller cannot count on the old position
    // after a false result.
    EXPECT_FALSE(window.Seek(6));
    EXPECT_EQ(6u, window.Tell());
    EXPECT_TRUE(window.Seek(5));
    EXPECT_EQ(5u, window.Tell());
}

TEST(ResizeFilterStream, WindowMustLieInsideTheSource)
{
    WindowFixture f;
    ResizeFilterStream window;
    EXPECT_FALSE(window.SetWindow(0, 1));
    window.Attach(&f.source);
    EXPECT_EQ(16u, window.GetSize());
    EXPECT_FALSE(window.SetWindow(16, 1));
    EXPECT_FALSE(window.SetWindow(10, 7));
    // In 32 bits this sum wraps to 0x10, which is 16 and would pass a plain offset + size check.
    EXPECT_FALSE(window.SetWindow(0xFFFFFFF0u, 0x20));
    EXPECT_TRUE(window.SetWindow(10, 0));
    EXPECT_EQ(IKepStream::StreamEOS, window.GetStatus());
    window.Detach();
    EXPECT_EQ(IKepStream::StreamClosed, window.GetStatus());
    char byte;
    EXPECT_FALSE(window.Read(1, &byte));
}

TEST(ResizeFilterStream, ChecksTheExpectedCrcOnceReadWhole)
{
    WindowFixture f;
    const unsigned crc = ZipWriter::Crc32("456789");
    for (unsigned expected : { crc, crc ^ 1u })
    {
        ResizeFilterStream window;
        window.Attach(&f.source);
        ASSERT_TRUE(window.SetWindow(4, 6));
        window.SetExpectedCrc(expected);
        char buffer[6];
        ASSERT_TRUE(window.Read(3, buffer));
        // The CRC is compared on the read that delivers the last byte; the first three bytes pass
        // even when it is wrong.
        EXPECT_EQ(expected == crc, window.Read(3, buffer + 3));
        EXPECT_EQ(expected == crc ? IKepStream::StreamOk : IKepStream::StreamIOError, window.GetStatus());
        // A rewind checks again from the start.
        ASSERT_TRUE(window.Seek(0));
        EXPECT_EQ(expected == crc, window.Read(6, buffer));
    }
}

TEST(ResizeFilterStream, OwnedSourceGoesWithTheFilter)
{
    struct Tracked : KepMemStream
    {
        bool* gone;
        ~Tracked() override { *gone = true; }
    };
    bool gone = false;
    Tracked* source = new Tracked;
    source->gone = &gone;
    {
        ResizeFilterStream window;
        window.Attach(source);
        // From here the window deletes the source, so it has to come from new and the test must
        // not delete it.
        window.SetOwnsSource(true);
    }
    EXPECT_TRUE(gone);
}
