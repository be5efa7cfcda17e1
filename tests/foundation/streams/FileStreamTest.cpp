/*
 * Tests a file-backed stream against real files in a temporary directory. A stream is opened in a
 * numeric mode (0 reads, 1 writes, 2 does both), moved with Seek, Read and Write, and judged by
 * its bytes, its boolean results and GetStatus. Longer files hold Pattern data, so bytes from a
 * wrong place show up as a mismatch. Written files are compared only after Close, because bytes
 * may wait in the stream's buffer until then.
 */
#include "engine/foundation/streams/FileStream.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Builds repeatable bytes in which a shift is visible. The i * 131 term alone would repeat every
// 256 bytes; i / 251 adds a slow drift, so byte 0 is 0 but byte 256 is 1. Bytes 8192 apart differ
// by 32 or 33 modulo 256, so a block from the wrong place cannot match.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return bytes;
}

}

TEST(FileStream, WritesAndReadsBackAcrossBlockBoundaries)
{
    TempDirectory temp;
    const std::string path = temp.Join("blocks.bin");
    const std::string bytes = Pattern(50000);
    // Small pieces stay in the block buffer; large ones go straight to the file.
    const unsigned pieces[] = { 1, 7, 8180, 3, 20000, 2, 16384, 5423 };

    FileStream writer;
    ASSERT_TRUE(writer.Open(path.c_str(), 1));
    size_t offset = 0;
    for (unsigned piece : pieces)
    {
        ASSERT_TRUE(writer.Write(piece, bytes.data() + offset));
        offset += piece;
    }
    ASSERT_EQ(bytes.size(), offset);
    EXPECT_EQ(bytes.size(), writer.GetSize());
    writer.Close();
    EXPECT_EQ(bytes, TempDirectory::ReadFile(path));

    // Cut differently from the writes but also adding up to 50000, so the last read stops exactly
    // at the end of the file.
    const unsigned readPieces[] = { 5, 9000, 1, 1, 8192, 30000, 2801 };
    FileStream reader;
    ASSERT_TRUE(reader.Open(path.c_str(), 0));
    EXPECT_EQ(bytes.size(), reader.GetSize());
    std::string read;
    for (unsigned piece : readPieces)
    {
        std::vector<char> chunk(piece);
        ASSERT_TRUE(reader.Read(piece, chunk.data())) << "at " << read.size();
        read.append(chunk.data(), piece);
    }
    EXPECT_EQ(bytes, read);
    // Taking the last byte is not yet the end: StreamEOS appears only once a read asks for more.
    EXPECT_EQ(IKepStream::StreamOk, reader.GetStatus());
    char extra;
    EXPECT_FALSE(reader.Read(1, &extra));
    EXPECT_EQ(IKepStream::StreamEOS, reader.GetStatus());
}

TEST(FileStream, ReadThatRunsPastTheEndFails)
{
    TempDirectory temp;
    temp.WriteFile("short.bin", "abcdef");
    FileStream stream;
    ASSERT_TRUE(stream.Open(temp.Join("short.bin").c_str(), 0));
    ASSERT_TRUE(stream.Seek(4));
    int value = 5;
    // Two bytes remain after offset 4 and the int needs four, so nothing is stored.
    EXPECT_FALSE(stream.ReadInt32(&value));
    EXPECT_EQ(5, value);
    EXPECT_EQ(IKepStream::StreamEOS, stream.GetStatus());

    // Seeking back makes the stream readable again.
    EXPECT_TRUE(stream.Seek(0));
    char buffer[6];
    EXPECT_TRUE(stream.Read(6, buffer));
    // Seeking to the size succeeds but reports StreamEOS at once, unlike a read that stops there.
    EXPECT_TRUE(stream.Seek(6));
    EXPECT_EQ(IKepStream::StreamEOS, stream.GetStatus());
}

// A short read never passes for a whole one: the caller learns no count, so a true result would
// have it use the unfilled rest of its buffer as data (a half-read int, a cut record).
TEST(FileStream, AShortReadFailsWhicheverWayItReachesTheFile)
{
    struct Case
    {
        const char* why;
        unsigned position;
        unsigned size;
    };
    const unsigned fileSize = 10000;
    // Each case runs past byte 10000, for example 8000 + 2100 = 10100.
    const Case cases[] = {
        { "inside the first block, through the buffer", 9000, 2000 },
        { "from the buffered bytes on into the file", 8000, 2100 },
        { "past the next block, straight from the file", 100, 20000 },
        { "one byte short", 0, fileSize + 1 },
    };
    TempDirectory temp;
    temp.WriteFile("short.bin", Pattern(fileSize));
    for (const Case& c : cases)
    {
        FileStream stream;
        ASSERT_TRUE(stream.Open(temp.Join("short.bin").c_str(), 0)) << c.why;
        // Fill the block buffer first, so that both its bytes and the file's are met.
        char first;
        ASSERT_TRUE(stream.Read(1, &first)) << c.why;
        ASSERT_TRUE(stream.Seek(c.position)) << c.why;
        std::vector<char> buffer(c.size);
        EXPECT_FALSE(stream.Read(c.size, buffer.data())) << c.why;
        EXPECT_EQ(IKepStream::StreamEOS, stream.GetStatus()) << c.why;
        // The failed read must not leave the bytes before the end readable, so even one byte is
        // refused.
        EXPECT_FALSE(stream.Read(1, buffer.data())) << c.why;
    }
}

TEST(FileStream, ModesGrantTheirAccessAndRefuseTheRest)
{
    TempDirectory temp;
    temp.WriteFile("file.bin", "0123456789");
    const std::string path = temp.Join("file.bin");

    FileStream reader;
    ASSERT_TRUE(reader.Open(path.c_str(), 0));
    EXPECT_FALSE(reader.HasAccess(IKepStream::AccessWrite));
    EXPECT_FALSE(reader.Write(1, "x"));
    EXPECT_EQ(IKepStream::StreamIllegalCall, reader.GetStatus());
    reader.Close();

    FileStream writer;
    ASSERT_TRUE(writer.Open(temp.Join("other.bin").c_str(), 1));
    EXPECT_FALSE(writer.HasAccess(IKepStream::AccessRead));
    char byte;
    EXPECT_FALSE(writer.Read(1, &byte));
    EXPECT_EQ(IKepStream::StreamIllegalCall, writer.GetStatus());
    writer.Close();
    EXPECT_EQ(IKepStream::StreamClosed, writer.GetStatus());

    FileStream missing;
    EXPECT_FALSE(missing.Open(temp.Join("missing.bin").c_str(), 0));
    EXPECT_EQ(IKepStream::StreamIOError, missing.GetStatus());
    // The file exists, so it is mode 4 that is refused.
    EXPECT_FALSE(missing.Open(path.c_str(), 4));
}

TEST(FileStream, ReadWriteModeOverwritesInPlace)
{
    TempDirectory temp;
    const std::string original = Pattern(20000);
    temp.WriteFile("rw.bin", original);
    FileStream stream;
    ASSERT_TRUE(stream.Open(temp.Join("rw.bin").c_str(), 2));
    // Bytes 8190 to 8193 lie on both sides of offset 8192. The change must survive the seek and
    // read that follow without a Close.
    ASSERT_TRUE(stream.Seek(8190));
    ASSERT_TRUE(stream.Write(4, "WXYZ"));
    ASSERT_TRUE(stream.Seek(10));
    char buffer[2];
    ASSERT_TRUE(stream.Read(2, buffer));
    EXPECT_EQ(original.substr(10, 2), std::string(buffer, 2));
    ASSERT_TRUE(stream.Seek(19999));
    // The first byte replaces the last old one and two extend the file: 19999 + 3 = 20002.
    ASSERT_TRUE(stream.Write(3, "end"));
    EXPECT_EQ(20002u, stream.GetSize());
    stream.Close();

    std::string expected = original;
    expected.replace(8190, 4, "WXYZ");
    expected.replace(19999, 1, "end");
    EXPECT_EQ(expected, TempDirectory::ReadFile(temp.Join("rw.bin")));
}
