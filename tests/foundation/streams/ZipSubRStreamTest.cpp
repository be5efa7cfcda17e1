#include "engine/foundation/streams/ZipSubRStream.h"
#include "engine/foundation/streams/KepMemStream.h"
#include "tests/support/files/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

std::string Text(size_t size)
{
    std::string text;
    for (size_t i = 0; text.size() < size; ++i)
        text += "line " + std::to_string(i * 7919 % 1000) + " of the court list\r\n";
    text.resize(size);
    return text;
}

// A deflated entry behind 3 bytes of other data, followed by more bytes that are not its own.
struct Entry
{
    std::string plain;
    std::string pack;
    unsigned compressedSize;
    KepMemStream source;
    ZipSubRStream stream;

    Entry(const std::string& text, const std::string& compressed, const std::string& trailer = "TRAILER")
        : plain(text), pack("hdr" + compressed + trailer), compressedSize(static_cast<unsigned>(compressed.size()))
    {
        source.Attach(&pack[0], static_cast<int>(pack.size()));
        source.Seek(3);
        stream.Attach(&source);
        stream.SetSize(static_cast<unsigned>(plain.size()), compressedSize);
        stream.SetExpectedCrc(ZipWriter::Crc32(plain));
    }

    explicit Entry(const std::string& text) : Entry(text, ZipWriter::Deflate(text)) {}
};

}

TEST(ZipSubRStream, ReadsInPiecesWhatOneReadGives)
{
    Entry whole(Text(30000));
    std::string all(30000, '\0');
    ASSERT_TRUE(whole.stream.Read(30000, &all[0]));
    EXPECT_EQ(whole.plain, all);

    Entry pieces(Text(30000));
    std::string byBytes;
    char byte;
    while (pieces.stream.Read(1, &byte))
        byBytes += byte;
    EXPECT_EQ(whole.plain, byBytes);
    EXPECT_EQ(IKepStream::StreamEOS, pieces.stream.GetStatus());
    EXPECT_EQ(30000u, pieces.stream.Tell());
}

TEST(ZipSubRStream, RewindsOnlyToTheStart)
{
    Entry entry(Text(10000));
    char buffer[100];
    ASSERT_TRUE(entry.stream.Read(100, buffer));
    ASSERT_TRUE(entry.stream.Read(100, buffer));
    EXPECT_FALSE(entry.stream.Seek(10));
    EXPECT_EQ(200u, entry.stream.Tell());
    ASSERT_TRUE(entry.stream.Seek(0));
    ASSERT_TRUE(entry.stream.Read(100, buffer));
    EXPECT_EQ(entry.plain.substr(0, 100), std::string(buffer, 100));
    EXPECT_FALSE(entry.stream.HasAccess(IKepStream::AccessWrite));
    EXPECT_EQ(10000u, entry.stream.GetSize());
}

TEST(ZipSubRStream, ReadBeyondTheSizeDeliversTheRestAndFails)
{
    Entry entry(Text(50));
    char buffer[80];
    EXPECT_FALSE(entry.stream.Read(80, buffer));
    EXPECT_EQ(IKepStream::StreamEOS, entry.stream.GetStatus());
    EXPECT_EQ(entry.plain, std::string(buffer, 50));

    Entry empty("", ZipWriter::Deflate(""));
    EXPECT_FALSE(empty.stream.Read(1, buffer));
    EXPECT_EQ(IKepStream::StreamEOS, empty.stream.GetStatus());
}

TEST(ZipSubRStream, DamagedDataEndsWithAnError)
{
    const std::string plain = Text(40000);
    const std::string compressed = ZipWriter::Deflate(plain);
    std::string garbage = compressed;
    for (size_t i = 10; i < garbage.size(); i += 7)
        garbage[i] = static_cast<char>(garbage[i] ^ 0x5A);

    struct Case
    {
        const char* why;
        std::string plain;
        std::string compressed;
        std::string trailer;
    };
    const Case cases[] = {
        { "cut short", plain, compressed.substr(0, compressed.size() / 2), "TRAILER" },
        // The rest of the stream follows, but input stops at the entry's compressed size.
        { "cut short before valid bytes", plain, compressed.substr(0, compressed.size() / 2),
          compressed.substr(compressed.size() / 2) },
        { "garbage", plain, garbage, "TRAILER" },
        { "wrong crc", plain + "x", ZipWriter::Deflate(plain + "y"), "TRAILER" },
        { "shorter than declared", plain + std::string(100, 'z'), compressed, "TRAILER" },
    };
    for (const Case& c : cases)
    {
        Entry entry(c.plain, c.compressed, c.trailer);
        std::string out(c.plain.size(), '\0');
        EXPECT_FALSE(entry.stream.Read(static_cast<unsigned>(out.size()), &out[0])) << c.why;
        EXPECT_EQ(IKepStream::StreamIOError, entry.stream.GetStatus()) << c.why;
        char byte;
        EXPECT_FALSE(entry.stream.Read(1, &byte)) << c.why;
    }
}

namespace
{

// Little repetition: more compressed bytes than one input buffer holds.
std::string Noisy(size_t size)
{
    std::string text;
    unsigned state = 12345;
    while (text.size() < size)
    {
        state = state * 1103515245u + 12345u;
        text += static_cast<char>('a' + (state >> 16) % 26);
        if ((state >> 8) % 9 == 0)
            text += Text(20 + (state >> 20) % 40);
    }
    text.resize(size);
    return text;
}

}

// A whole read from the start inflates in one call; every other read goes piece by piece. Both
// must give the same bytes, positions and ends.
TEST(ZipSubRStream, WholeReadsAndPieceReadsAgree)
{
    const std::string plain = Noisy(300000);
    ASSERT_GT(ZipWriter::Deflate(plain).size(), static_cast<size_t>(ZipSubRStream::InputSize));
    Entry entry(plain);
    std::string whole(plain.size(), '\0');
    ASSERT_TRUE(entry.stream.Read(static_cast<unsigned>(whole.size()), &whole[0]));
    EXPECT_EQ(plain, whole);
    EXPECT_EQ(plain.size(), entry.stream.Tell());
    char byte;
    EXPECT_FALSE(entry.stream.Read(1, &byte));
    EXPECT_EQ(IKepStream::StreamEOS, entry.stream.GetStatus());

    // After a rewind: first a piece, then the rest, which is no longer a whole read.
    ASSERT_TRUE(entry.stream.Seek(0));
    std::string again(plain.size(), '\0');
    ASSERT_TRUE(entry.stream.Read(1000, &again[0]));
    ASSERT_TRUE(entry.stream.Read(static_cast<unsigned>(again.size() - 1000), &again[1000]));
    EXPECT_EQ(plain, again);

    // And a whole read once more after the next rewind.
    ASSERT_TRUE(entry.stream.Seek(0));
    std::string third(plain.size() + 10, '\0');
    EXPECT_FALSE(entry.stream.Read(static_cast<unsigned>(third.size()), &third[0]));
    EXPECT_EQ(IKepStream::StreamEOS, entry.stream.GetStatus());
    EXPECT_EQ(plain, third.substr(0, plain.size()));
}

// Data that inflates to more than the declared size gives the declared bytes, as reading piece
// by piece always did; a whole read must not refuse it.
TEST(ZipSubRStream, DataLongerThanDeclaredGivesTheDeclaredBytes)
{
    const std::string plain = Text(20000);
    const std::string declared = plain.substr(0, 15000);
    Entry entry(declared, ZipWriter::Deflate(plain));
    std::string out(declared.size(), '\0');
    ASSERT_TRUE(entry.stream.Read(static_cast<unsigned>(out.size()), &out[0]));
    EXPECT_EQ(declared, out);
}

// Readers take a field at a time from a buffer of one piece of inflated bytes, reads of a piece or
// more going straight to the caller. Reads of every size, across the pieces' edges, give the
// bytes, positions and end that a single read gives.
TEST(ZipSubRStream, FieldSizedReadsAgreeWithOneRead)
{
    const std::string plain = Noisy(200000);
    const unsigned sizes[] = { 4, 1, 2, 255, ZipSubRStream::PieceSize - 3, 8, ZipSubRStream::PieceSize + 5, 3, 40000 };
    Entry entry(plain);
    for (int pass = 0; pass < 2; ++pass)
    {
        std::string read;
        for (size_t i = 0; read.size() < plain.size(); ++i)
        {
            const unsigned size = static_cast<unsigned>(std::min<size_t>(sizes[i % 9], plain.size() - read.size()));
            std::string piece(size, '\0');
            ASSERT_TRUE(entry.stream.Read(size, &piece[0])) << "at " << read.size();
            read += piece;
            ASSERT_EQ(read.size(), entry.stream.Tell());
        }
        EXPECT_EQ(plain, read) << "pass " << pass;
        char byte;
        EXPECT_FALSE(entry.stream.Read(1, &byte));
        EXPECT_EQ(IKepStream::StreamEOS, entry.stream.GetStatus());
        // Read again after a rewind, with the CRC checked again too.
        ASSERT_TRUE(entry.stream.Seek(0));
    }
}

// A field read inflates one piece, not the whole entry ahead of the reads: the source gives no
// more compressed bytes than that piece needs.
TEST(ZipSubRStream, AFieldReadInflatesOnlyThePieceItNeeds)
{
    const std::string plain = Noisy(1000000);
    const std::string compressed = ZipWriter::Deflate(plain);
    ASSERT_GT(compressed.size(), 4u * ZipSubRStream::InputSize);
    Entry entry(plain, compressed);
    char field[4];
    ASSERT_TRUE(entry.stream.Read(sizeof field, field));
    EXPECT_EQ(plain.substr(0, 4), std::string(field, 4));
    EXPECT_LE(entry.source.Tell() - 3, 2u * ZipSubRStream::InputSize);
}

// Buffering ahead must not move where damage shows: the reads before it deliver their bytes, the
// one that reaches it fails, and so does every read after it.
TEST(ZipSubRStream, DamageReadAheadFailsOnlyTheReadThatReachesIt)
{
    const std::string plain = Noisy(200000);
    const std::string compressed = ZipWriter::Deflate(plain);
    // Cut at half its compressed bytes: the first pieces inflate, a later one cannot.
    Entry entry(plain, compressed.substr(0, compressed.size() / 2));
    std::string read;
    char field[4];
    while (entry.stream.Read(sizeof field, field))
        read.append(field, sizeof field);
    EXPECT_EQ(IKepStream::StreamIOError, entry.stream.GetStatus());
    EXPECT_GT(read.size(), static_cast<size_t>(ZipSubRStream::PieceSize));
    EXPECT_LT(read.size(), plain.size());
    EXPECT_EQ(plain.substr(0, read.size()), read);
    EXPECT_FALSE(entry.stream.Read(1, field));
}
