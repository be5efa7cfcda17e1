/*
 * Tests what KepStream builds on a few raw operations: typed values, lines, and length-prefixed or
 * pooled strings. StringStream supplies those operations over a std::string, so a test can write
 * and examine the exact bytes, or start from chosen bytes and read them. Reads and writes move one
 * shared position, so a test has to Seek(0) before it reads back what it wrote. Byte strings that
 * contain zeros are built with an explicit length, since they would otherwise end at the first
 * zero.
 */
#include "engine/foundation/streams/KepStream.h"
#include "tests/support/engine/ScopedResources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// The base class alone, over a string that grows as it is written.
class StringStream : public KepStream
{
public:
    explicit StringStream(const std::string& bytes = std::string()) : m_bytes(bytes), m_position(0)
    {
        m_status = StreamOk;
    }

    bool HasAccess(unsigned) override { return true; }
    unsigned Tell() override { return static_cast<unsigned>(m_position); }
    // Takes any position, with no limit and no status change. Past the end, the next non-empty
    // ReadRaw fails, while WriteRaw would throw std::out_of_range from replace.
    bool Seek(unsigned position) override
    {
        m_position = position;
        return true;
    }
    unsigned GetSize() override { return static_cast<unsigned>(m_bytes.size()); }
    // All or nothing: a short read copies nothing and leaves the position, so with 2 bytes left a
    // 4-byte read fails and those 2 can still be read.
    bool ReadRaw(unsigned size, void* buffer) override
    {
        if (m_position + size > m_bytes.size())
        {
            m_status = StreamEOS;
            return false;
        }
        std::memcpy(buffer, m_bytes.data() + m_position, size);
        m_position += size;
        m_status = StreamOk;
        return true;
    }
    // Overwrites what is there and grows the string for the rest: writing 4 bytes at position 8 of
    // 10 gives 12.
    bool WriteRaw(unsigned size, const void* buffer) override
    {
        m_bytes.replace(m_position, size, static_cast<const char*>(buffer), size);
        m_position += size;
        return true;
    }

    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    size_t m_position;
};

}

TEST(KepStream, StatusNamesIncludeTheInvalidValue)
{
    struct Case
    {
        int status;
        const char* name;
    };
    // Value 6 lies past the last status and must still yield a name.
    const Case cases[] = {
        { 0, "StreamOk" },
        { 1, "StreamIOError" },
        { 2, "StreamEOS" },
        { 3, "StreamIllegalCall" },
        { 4, "StreamClosed" },
        { 5, "StreamUnknownError" },
        { 6, "Invalid KepStream::Status" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.name, IKepStream::getStatusString(static_cast<IKepStream::Status>(c.status)));
}

TEST(KepStream, TypedValuesTravelLittleEndianAndReadBack)
{
    StringStream stream;
    stream.WriteInt32(0x01020304);
    stream.WriteUInt16(0xA1B2);
    stream.WriteBool(true);
    stream.WriteInt8(-2);
    stream.WriteFloat(1.5f);
    stream.WriteDouble(-0.25);
    stream.WriteInt16(-300);
    stream.WriteUInt32(0xFFFFFFFEu);
    stream.WriteUInt8(200);
    // 0x01020304 gives 04 03 02 01, 0xA1B2 gives B2 A1, true gives 01 and -2 gives FE.
    const std::string expectedStart("\x04\x03\x02\x01\xB2\xA1\x01\xFE", 8);
    EXPECT_EQ(expectedStart, stream.Bytes().substr(0, 8));
    ASSERT_EQ(8u + 4 + 8 + 2 + 4 + 1, stream.Bytes().size());

    stream.Seek(0);
    int i32 = 0;
    unsigned short u16 = 0;
    bool flag = false;
    char i8 = 0;
    float f = 0;
    double d = 0;
    short i16 = 0;
    unsigned u32 = 0;
    unsigned char u8 = 0;
    // The bytes carry no type tags, so the reads must repeat the order of the writes; && runs them
    // left to right and stops at the first failure.
    EXPECT_TRUE(stream.ReadInt32(&i32) && stream.ReadUInt16(&u16) && stream.ReadBool(&flag) && stream.ReadInt8(&i8) &&
                stream.ReadFloat(&f) && stream.ReadDouble(&d) && stream.ReadInt16(&i16) && stream.ReadUInt32(&u32) &&
                stream.ReadUInt8(&u8));
    EXPECT_EQ(0x01020304, i32);
    EXPECT_EQ(0xA1B2, u16);
    EXPECT_TRUE(flag);
    EXPECT_EQ(-2, i8);
    EXPECT_EQ(1.5f, f);
    EXPECT_EQ(-0.25, d);
    EXPECT_EQ(-300, i16);
    EXPECT_EQ(0xFFFFFFFEu, u32);
    EXPECT_EQ(200, u8);
}

TEST(KepStream, TypedReadWithoutItsFullWidthFailsAndLeavesTheValue)
{
    StringStream stream(std::string("\x01\x02", 2));
    int value = 77;
    EXPECT_FALSE(stream.ReadInt32(&value));
    EXPECT_EQ(77, value);
    EXPECT_EQ(IKepStream::StreamEOS, stream.GetStatus());
    double wide = 3.0;
    EXPECT_FALSE(stream.ReadDouble(&wide));
    EXPECT_EQ(3.0, wide);
}

TEST(KepStream, ReadLineSplitsLinesAndDropsCarriageReturns)
{
    struct Case
    {
        std::string bytes;
        int bufferSize;
        // One entry per call: the text left in the buffer and the result. False means the data
        // ended before a line feed or a full buffer, but the text can still be a last unfinished
        // line, like abc in the first case.
        std::vector<std::pair<std::string, bool>> lines;
    };
    const Case cases[] = {
        { "\r\r\nabc", 16, { { "", true }, { "abc", false } } },
        { "ab\r\ncd\nlast\n", 16, { { "ab", true }, { "cd", true }, { "last", true }, { "", false } } },
        { "a\rb\n", 16, { { "ab", true } } },
        // What does not fit stays for the next call: nothing is lost. A line that fills the
        // buffer exactly leaves its LF behind, which reads as an empty line.
        { "abcdefg\n", 4, { { "abc", true }, { "def", true }, { "g", true }, { "", false } } },
        { "abcdef\n", 4, { { "abc", true }, { "def", true }, { "", true }, { "", false } } },
        { "", 8, { { "", false } } },
    };
    for (const Case& c : cases)
    {
        StringStream stream(c.bytes);
        for (const auto& line : c.lines)
        {
            // Larger than each bufferSize and filled with X, so a byte written just past the
            // stated size is noticed.
            char buffer[32];
            std::memset(buffer, 'X', sizeof(buffer));
            EXPECT_EQ(line.second, stream.ReadLine(buffer, c.bufferSize)) << c.bytes;
            EXPECT_EQ(line.first, std::string(buffer)) << c.bytes;
            EXPECT_EQ('X', buffer[c.bufferSize]) << "wrote past the buffer: " << c.bytes;
        }
    }
}

TEST(KepStream, ReadLineWKeepsUnitsBelowTheBufferSize)
{
    std::wstring longLine(1500, L'\x4E2D');
    longLine += L"\r\n";
    // Counts two bytes for each wchar_t.
    StringStream stream(std::string(reinterpret_cast<const char*>(longLine.data()), longLine.size() * 2));

    wchar_t buffer[1100];
    std::wmemset(buffer, L'X', 1100);
    EXPECT_TRUE(stream.ReadLineW(buffer, 1024));
    // The size counts units, not bytes: 1024 holds 1023 and the terminator, and the remaining 477
    // come with the next call.
    EXPECT_EQ(1023u, std::wcslen(buffer));
    EXPECT_EQ(L'X', buffer[1024]);
    EXPECT_TRUE(stream.ReadLineW(buffer, 1024));
    EXPECT_EQ(1500u - 1023u, std::wcslen(buffer));
}

TEST(KepStream, ReadLineRefusesBuffersThatHoldNoCharacter)
{
    StringStream stream("abc\n");
    char cell = 'X';
    // A size of 1 has room only for the terminator, so no call could ever advance. The status is
    // StreamIOError, which tells this apart from data that has run out.
    EXPECT_FALSE(stream.ReadLine(&cell, 1));
    EXPECT_EQ('\0', cell);
    EXPECT_EQ(IKepStream::StreamIOError, stream.GetStatus());
}

TEST(KepStream, WriteLineAddsCrLf)
{
    StringStream stream;
    stream.WriteLine("ab");
    stream.WriteLineW(L"c");
    EXPECT_EQ(std::string("ab\r\nc\0\r\0\n\0", 10), stream.Bytes());
}

TEST(KepStream, LengthPrefixedStrings)
{
    StringStream stream;
    // A null text is written as an empty one: a single zero length byte.
    EXPECT_TRUE(stream.WriteString8(nullptr, 10));
    // The number limits the text, which is cut to hel; the 100 in the next call exceeds five
    // letters and changes nothing.
    EXPECT_TRUE(stream.WriteString8("hello", 3));
    EXPECT_TRUE(stream.WriteString32(100, "world"));
    // One length byte: a longer text is cut to 255 rather than written with a wrapped length.
    EXPECT_TRUE(stream.WriteString8(std::string(300, 'z').c_str(), 1000));
    EXPECT_EQ(std::string("\0\x03hel\x05\0\0\0world\xFF", 14), stream.Bytes().substr(0, 14));

    stream.Seek(0);
    // ReadString8 is given no buffer size, so the buffer must hold the longest text, 255 bytes,
    // and its terminator.
    char buffer[256];
    EXPECT_TRUE(stream.ReadString8(buffer));
    EXPECT_STREQ("", buffer);
    EXPECT_TRUE(stream.ReadString8(buffer));
    EXPECT_STREQ("hel", buffer);
    EXPECT_TRUE(stream.ReadString32(5, buffer));
    EXPECT_STREQ("world", buffer);
    EXPECT_TRUE(stream.ReadString8(buffer));
    EXPECT_EQ(255u, std::strlen(buffer));
}

TEST(KepStream, ReadString32OverTheLimitReadsNoText)
{
    StringStream stream(std::string("\x05\0\0\0world", 9));
    char buffer[8] = "keep";
    EXPECT_FALSE(stream.ReadString32(4, buffer));
    EXPECT_EQ(IKepStream::StreamIOError, stream.GetStatus());
    EXPECT_STREQ("keep", buffer);
    // The four length bytes are consumed but the text is not, so the position stands at the start
    // of world.
    EXPECT_EQ(4u, stream.Tell());
}

TEST(KepStream, PooledStringsAreInterned)
{
    ScopedStringPool pool;
    // The literal is split because D and a are hex digits and would otherwise join the escape
    // before them.
    StringStream stream(std::string("\x04"
                                    "Data"
                                    "\x04"
                                    "DATA",
                                    10));
    const char* first = stream.ReadPooledString(false);
    const char* second = stream.ReadPooledString(false);
    ASSERT_NE(nullptr, first);
    // The texts differ only in case and still share one address.
    EXPECT_EQ(first, second);
    EXPECT_EQ(nullptr, stream.ReadPooledString(false));
}
