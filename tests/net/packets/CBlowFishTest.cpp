/*
 * Tests the block cipher by itself, below any packet logic. Single blocks are compared with known
 * vectors, then the same eight bytes are coded both as a buffer and as two words, which ties the
 * buffer functions to the block function. Padding, in-place decoding and refused arguments follow.
 * SetKey comes before any coding, so the coding tests key their own cipher object first.
 */
#include "client/net/packets/CBlowFish.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
void KeyBytes(uint64_t key, uint8_t* bytes)
{
    // The shifts run 56, 48 and so on down to 0, which puts the most significant byte first:
    // 0x0123456789ABCDEF becomes 01 23 45 and so on to EF, whatever the byte order of the host.
    for (int i = 0; i < 8; ++i)
        bytes[i] = uint8_t(key >> (56 - 8 * i));
}
}

// Published 8-byte-key vectors of the cipher (key, plaintext, ciphertext as big-endian words).
TEST(BlowFish, MatchesKnownAnswerVectors)
{
    struct Case
    {
        uint64_t key;
        uint64_t plain;
        uint64_t cipher;
    };
    const Case cases[] = {
        { 0x0000000000000000ull, 0x0000000000000000ull, 0x4EF997456198DD78ull },
        { 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull, 0x51866FD5B85ECB8Aull },
        { 0x3000000000000000ull, 0x1000000000000001ull, 0x7D856F9A613063F2ull },
        { 0x1111111111111111ull, 0x1111111111111111ull, 0x2466DD878B963C9Dull },
        { 0x0123456789ABCDEFull, 0x1111111111111111ull, 0x61F9C3802281B096ull },
        { 0xFEDCBA9876543210ull, 0x0123456789ABCDEFull, 0x0ACEAB0FC6A0A28Dull },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.key);
        uint8_t key[8];
        KeyBytes(c.key, key);
        CBlowFish cipher;
        ASSERT_TRUE(cipher.SetKey(key, sizeof key));
        uint32_t left = uint32_t(c.plain >> 32);
        uint32_t right = uint32_t(c.plain);
        cipher.EncryptBlock(&left, &right);
        EXPECT_EQ(uint32_t(c.cipher >> 32), left);
        EXPECT_EQ(uint32_t(c.cipher), right);
        // Deciphers the words just produced, in place, so the round trip starts from the real
        // output and not from the table.
        cipher.DecryptBlock(&left, &right);
        EXPECT_EQ(uint32_t(c.plain >> 32), left);
        EXPECT_EQ(uint32_t(c.plain), right);
    }
}

TEST(BlowFish, BuffersAreBlocksOfLittleEndianWords)
{
    const uint8_t key[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    CBlowFish cipher;
    cipher.SetKey(key, sizeof key);
    const uint8_t plain[8] = { 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80 };
    uint8_t coded[8];
    ASSERT_EQ(8, cipher.EncryptBuffer(plain, coded, 8));
    // The bytes 10 20 30 40 read with the lowest first make 0x40302010. Big-endian words would
    // give 0x10203040 and a different block.
    uint32_t left = 0x40302010;
    uint32_t right = 0x80706050;
    cipher.EncryptBlock(&left, &right);
    // The top byte is widened to unsigned before the shift, because a value of 0x80 or more moved
    // up by 24 bits does not fit a signed int.
    EXPECT_EQ(left, uint32_t(coded[0] | coded[1] << 8 | coded[2] << 16 | uint32_t(coded[3]) << 24));
    EXPECT_EQ(right, uint32_t(coded[4] | coded[5] << 8 | coded[6] << 16 | uint32_t(coded[7]) << 24));
}

TEST(BlowFish, PadsTheLastBlockWithZerosAndDecipersInPlace)
{
    const uint8_t key[4] = { 0xDE, 0xAD, 0xBE, 0xEF };
    CBlowFish cipher;
    cipher.SetKey(key, sizeof key);
    for (int length : { 0, 1, 7, 8, 9, 16, 21 })
    {
        SCOPED_TRACE(length);
        std::vector<uint8_t> plain(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i)
            plain[size_t(i)] = uint8_t(i * 37 + 1);
        const int padded = CBlowFish::GetPaddedLength(length);
        // Together these two checks allow 9 to become 16 but not 24.
        EXPECT_EQ(0, padded % 8);
        EXPECT_LT(padded - length, 8);
        // The spare byte at the end keeps its 0xEE only if the encoder stops in time. It also
        // gives the buffer one element when the length is 0.
        std::vector<uint8_t> buffer(size_t(padded) + 1, 0xEE);
        ASSERT_EQ(padded, cipher.EncryptBuffer(plain.data(), buffer.data(), length));
        EXPECT_EQ(0xEE, buffer[size_t(padded)]) << "nothing written past the padded length";
        ASSERT_EQ(padded, cipher.DecryptBuffer(buffer.data(), buffer.data(), padded));
        // The comparison runs over the padding too: with length 9, bytes 9 to 15 must come back as
        // zeros.
        for (int i = 0; i < padded; ++i)
            EXPECT_EQ(i < length ? plain[size_t(i)] : 0, buffer[size_t(i)]) << i;
    }
}

TEST(BlowFish, RefusesPartialBlocksAndEmptyKeys)
{
    CBlowFish cipher;
    uint8_t buffer[16] = {};
    // Twelve bytes are one and a half blocks. Encoding would pad such a length, but decoding has
    // nothing to fill the gap with and answers -1.
    EXPECT_EQ(-1, cipher.DecryptBuffer(buffer, buffer, 12));
    EXPECT_EQ(-1, cipher.EncryptBuffer(buffer, buffer, -1));
    EXPECT_FALSE(cipher.SetKey(buffer, 0));
    EXPECT_FALSE(cipher.SetKey(nullptr, 8));
}
