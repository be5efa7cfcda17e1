/*
 * Deciphers known blocks with CRijndael and checks which key setups it turns down. FromHex turns
 * the hex table into raw bytes, InitKey sets each key, and DecryptBlock must then give back the
 * one plaintext shared by all three key lengths. InitKey has to succeed before a block is
 * deciphered, so its result is asserted and not merely expected.
 */
#include "CRijndael.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string FromHex(const char* hex)
{
    std::string bytes;
    // Takes two digits a step, so "0a1b" gives 0x0A and 0x1B; testing both stops an odd last digit
    // from being read as a pair.
    for (size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16));
    return bytes;
}

}

// The example vectors of FIPS-197, appendix C, deciphered.
TEST(CRijndael, DecryptsThePublishedExampleVectors)
{
    struct Case
    {
        const char* key;
        const char* cipherText;
    };
    const Case cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
    };
    const std::string plain = FromHex("00112233445566778899aabbccddeeff");
    for (const Case& c : cases)
    {
        const std::string key = FromHex(c.key);
        const std::string cipherText = FromHex(c.cipherText);
        CRijndael cipher;
        const char chain[16] = {};
        ASSERT_TRUE(cipher.InitKey(key.data(), chain, static_cast<int>(key.size()), 16)) << c.key;
        char out[16];
        cipher.DecryptBlock(cipherText.data(), out);
        // The length is spelled out because out has no terminator and the plaintext starts with a
        // zero byte.
        EXPECT_EQ(plain, std::string(out, 16)) << c.key;

        // In place, as the file reader may do.
        char block[16];
        cipherText.copy(block, 16);
        cipher.DecryptBlock(block, block);
        EXPECT_EQ(plain, std::string(block, 16)) << c.key;
    }
}

TEST(CRijndael, RefusesMissingKeysAndUnsupportedSizes)
{
    const char key[32] = {};
    struct Case
    {
        const char* key;
        int keyLength;
        int blockSize;
    };
    const Case cases[] = {{nullptr, 16, 16}, {key, 20, 16}, {key, 0, 16}, {key, 16, 24}, {key, 16, 32}};
    for (const Case& c : cases)
    {
        CRijndael cipher;
        EXPECT_FALSE(cipher.InitKey(c.key, nullptr, c.keyLength, c.blockSize)) << c.keyLength << "/" << c.blockSize;
        EXPECT_FALSE(cipher.IsKeyReady());
    }
}
