/*
 * Checks the three-section container that KepDatBuffer writes and reads: a header of three 32-bit
 * words (total, start of the 16-bit section, start of the byte section, all counted in words after
 * the header), then the 32-bit words, the 16-bit values and the bytes. The write test takes its
 * result through a real file, while the read tests pass hand-built images through a memory stream.
 * The tests share one buffer instance, so each closes the read or write it has begun.
 */
#include "engine/scene/meshes/KepDatBuffer.h"
#include "engine/foundation/streams/FileStream.h"
#include "engine/foundation/streams/KepMemStream.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::string Words(const std::vector<uint32_t>& words)
{
    return std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4);
}

bool BeginReadOf(std::string& bytes)
{
    // The stream dies when this returns while the callers go on reading, so BeginRead must have
    // taken in the file's contents by then.
    KepMemStream stream;
    stream.Attach(&bytes[0], static_cast<int>(bytes.size()));
    return KepDatBuffer::GetInstance()->BeginRead(&stream);
}

std::string WrittenBytes()
{
    TempDirectory folder;
    const std::string path = folder.Join("written.bin");
    FileStream stream;
    EXPECT_TRUE(stream.Open(path.c_str(), 1));
    EXPECT_TRUE(KepDatBuffer::GetInstance()->EndWrite(&stream));
    stream.Close();
    return TempDirectory::ReadFile(path);
}
}

TEST(DatBuffer, WritesOddShortCountsWithTwoPaddingBytesAndTheHeaderTheyNeed)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    buffer->BeginWrite();
    buffer->WriteWord(7);
    const uint16_t shorts[3] = { 1, 2, 3 };
    buffer->WriteUInt16s(3, shorts);
    // The count of 6 includes the terminator: five letters and a zero are stored, and two more
    // zeros pad the section to a whole word.
    buffer->WriteText(6, "abcdefgh");
    const std::string bytes = WrittenBytes();
    // W = 1, S = 3 (two words), B = 6 (two words).
    const std::vector<uint32_t> header = { 5, 1, 3 };
    ASSERT_EQ(12u + 5 * 4, bytes.size());
    EXPECT_EQ(0, memcmp(bytes.data(), header.data(), 12));
    EXPECT_EQ(std::string("\x01\x00\x02\x00\x03\x00\x00\x00", 8), bytes.substr(16, 8));
    EXPECT_EQ(std::string("abcde\0\0\0", 8), bytes.substr(24, 8));
}

TEST(DatBuffer, GrowsItsArraysInStepsOf1024Elements)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    buffer->BeginWrite();
    buffer->WriteWord(1);
    EXPECT_EQ(1024u, buffer->GetWordCapacity());
    std::vector<uint32_t> many(1500);
    buffer->WriteWords(1500, many.data());
    // (1500 + 1024) / 1024 is 2 in whole numbers, so the array grows to 3 x 1024 = 3072 elements,
    // one step more than the 1501 words need.
    EXPECT_EQ(((1500 + 1024) / 1024 + 1) * 1024u, buffer->GetWordCapacity());
    buffer->EndWrite(nullptr);
}

TEST(DatBuffer, ReadsEachSectionByItsOwnCursorAndRefusesReadsPastItsEnd)
{
    // One word, then the 16-bit values 4 and 5, then A, B, C, D, as a little-endian word stores
    // its low part first. The sections are read back to front, which a single shared cursor could
    // not serve.
    std::string bytes = Words({ 3, 1, 2, 0xAABBCCDD, 0x00050004, 0x44434241 });
    ASSERT_TRUE(BeginReadOf(bytes));
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    uint8_t byte = 0;
    uint16_t shorts[2] = {};
    uint32_t word = 0;
    ASSERT_TRUE(buffer->ReadByte(&byte));
    EXPECT_EQ('A', byte);
    ASSERT_TRUE(buffer->ReadUInt16s(2, shorts));
    EXPECT_EQ(5, shorts[1]);
    ASSERT_TRUE(buffer->ReadWord(&word));
    EXPECT_EQ(0xAABBCCDDu, word);
    EXPECT_FALSE(buffer->ReadWord(&word)) << "the word section holds one word";
    EXPECT_TRUE(buffer->Failed());
    EXPECT_FALSE(buffer->ReadByte(&byte)) << "a failed read stays failed";
    buffer->EndRead();
}

// A shorter file after a longer one ends where its own header says, not where the last file's
// bytes did; each file's block is freed once it has been read.
TEST(DatBuffer, AShorterFileAfterALongerOneEndsAtItsOwnSections)
{
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    std::string longer = Words({ 4, 1, 2, 7, 0x00020001, 0x44434241, 0x48474645 });
    ASSERT_TRUE(BeginReadOf(longer));
    EXPECT_EQ(8u, buffer->BytesLeft());
    EXPECT_TRUE(buffer->HoldsBlock());
    buffer->EndRead();
    EXPECT_FALSE(buffer->HoldsBlock());

    std::string shorter = Words({ 2, 0, 1, 0x00040003, 0x64636261 });
    ASSERT_TRUE(BeginReadOf(shorter));
    EXPECT_EQ(0u, buffer->WordsLeft());
    EXPECT_EQ(2u, buffer->UInt16sLeft());
    EXPECT_EQ(4u, buffer->BytesLeft());
    char bytes[5] = {};
    EXPECT_FALSE(buffer->ReadBytes(5, bytes)) << "the last file's bytes lie past this one's end";
    buffer->EndRead();
    // The refused read left the buffer failed, so the file is begun again to clear that before
    // reading on.
    ASSERT_TRUE(BeginReadOf(shorter));
    ASSERT_TRUE(buffer->ReadBytes(4, bytes));
    EXPECT_EQ(std::string("abcd"), std::string(bytes, 4));
    uint16_t shorts[2] = {};
    ASSERT_TRUE(buffer->ReadUInt16s(2, shorts));
    EXPECT_EQ(4, shorts[1]);
    buffer->EndRead();
}

TEST(DatBuffer, RefusesHeadersThatDoNotDescribeSectionsInsideTheFile)
{
    struct Case
    {
        std::vector<uint32_t> words;
        const char* why;
    };
    // The third case promises three words where two follow. In the fourth, 0xFFFFFFFF x 4 wraps to
    // 0xFFFFFFFC in 32 bits, so a wrapped product must not decide whether the file is long enough.
    const Case cases[] = {
        { { 2, 2, 1, 0, 0 }, "the 16-bit section starts after the byte section" },
        { { 2, 1, 3, 0, 0 }, "the byte section starts past total" },
        { { 3, 1, 2, 0, 0 }, "total runs past the file" },
        { { 0xFFFFFFFFu, 0, 0 }, "total x 4 overflows" },
        { { 1, 1 }, "the header is cut short" },
    };
    for (const Case& c : cases)
    {
        std::string bytes = Words(c.words);
        EXPECT_FALSE(BeginReadOf(bytes)) << c.why;
        KepDatBuffer::GetInstance()->EndRead();
    }
    // Both starts may equal the total: the 16-bit and byte sections are then empty, which is
    // legal.
    std::string empty = Words({ 1, 1, 1, 0 });
    EXPECT_TRUE(BeginReadOf(empty));
    KepDatBuffer::GetInstance()->EndRead();
}
