/*
 * Deciphers known AES blocks with CRijndael and compares the result with the expected plain text.
 * Hex strings become bytes first, InitKey sets the key, and only then do blocks go to DecryptBlock
 * or DecryptBlocks. The cipher has one path of processor instructions and one of tables:
 * MakeCipher picks a path and Decipher runs it block by block or in bulk, so the two can be held
 * against each other, against published vectors and against a stored fixture file.
 */
#include "engine/foundation/crypto/CRijndael.h"
#include "tests/support/files/DataFixtures.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace
{

// Takes two digits at a time, so "69c4" gives the bytes 0x69 and 0xc4, and an odd last digit is
// dropped. In the loop condition hex[i] must be tested first: that keeps hex[i + 1] from reading
// past the terminator.
std::string FromHex(const char* hex)
{
    std::string bytes;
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
        { "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a" },
        { "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191" },
        { "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089" },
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
        EXPECT_EQ(plain, std::string(out, 16)) << c.key;

        // In place, as the file reader may do.
        char block[16];
        // copy adds no terminator, so the 16 bytes fill the array exactly.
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
    // Each row has one thing wrong: no key, a key length other than 16, 24 or 32, or a block size
    // other than 16. Rijndael as a cipher also knows blocks of 24 and 32 bytes, but this class
    // must refuse them.
    const Case cases[] = { { nullptr, 16, 16 }, { key, 20, 16 }, { key, 0, 16 }, { key, 16, 24 }, { key, 16, 32 } };
    for (const Case& c : cases)
    {
        CRijndael cipher;
        EXPECT_FALSE(cipher.InitKey(c.key, nullptr, c.keyLength, c.blockSize)) << c.keyLength << "/" << c.blockSize;
        EXPECT_FALSE(cipher.IsKeyReady());
    }
}

namespace
{

// The cipher on one path, or null when the processor has no AES instructions.
std::unique_ptr<CRijndael> MakeCipher(const std::string& key, bool instructions)
{
    std::unique_ptr<CRijndael> cipher(new CRijndael);
    // The path is settled before InitKey is called. The result is compared with the request, so a
    // cipher that stayed on the other path is never handed out under the wrong label.
    if (cipher->UseAesInstructions(instructions) != instructions)
        return nullptr;
    EXPECT_TRUE(cipher->InitKey(key.data(), nullptr, static_cast<int>(key.size()), 16));
    return cipher;
}

std::string Decipher(const CRijndael& cipher, const std::string& blocks, bool oneByOne)
{
    std::string out(blocks.size(), '\0');
    // Only whole blocks are counted; the callers pass multiples of 16 bytes.
    int count = static_cast<int>(blocks.size() / 16);
    if (oneByOne)
    {
        for (int i = 0; i < count; ++i)
            cipher.DecryptBlock(blocks.data() + 16 * i, &out[16 * i]);
        return out;
    }
    // In place, as the file reader does.
    out = blocks;
    cipher.DecryptBlocks(&out[0], &out[0], count);
    return out;
}

}

// The instructions take eight blocks at a time: every count up to three rounds of eight and a
// tail, for each key length, against the tables one block at a time.
TEST(CRijndael, InstructionsAndTablesDecipherTheSameBytes)
{
    if (!CRijndael().UseAesInstructions(true))
        GTEST_SKIP() << "this processor has no AES instructions";
    // The fixed seed makes a failing key and count come back on the next run.
    std::mt19937 random(1197);
    for (int keyLength : { 16, 24, 32 })
    {
        std::string key(keyLength, '\0');
        for (char& byte : key)
            byte = static_cast<char>(random());
        std::unique_ptr<CRijndael> tables = MakeCipher(key, false);
        std::unique_ptr<CRijndael> instructions = MakeCipher(key, true);
        ASSERT_TRUE(tables && instructions);
        for (int count = 1; count <= 27; ++count)
        {
            std::string blocks(16 * count, '\0');
            for (char& byte : blocks)
                byte = static_cast<char>(random());
            const std::string expected = Decipher(*tables, blocks, true);
            EXPECT_EQ(expected, Decipher(*instructions, blocks, false)) << keyLength << "/" << count;
            EXPECT_EQ(expected, Decipher(*instructions, blocks, true)) << keyLength << "/" << count;
            EXPECT_EQ(expected, Decipher(*tables, blocks, false)) << keyLength << "/" << count;
        }
    }
}

TEST(CRijndael, BothPathsDecipherTheVectorsAndADataToolFile)
{
    const std::string plain = FromHex("00112233445566778899aabbccddeeff");
    const std::string key = FromHex("000102030405060708090a0b0c0d0e0f");
    const std::string vector = FromHex("69c4e0d86a7b0430d8cdb78070b4c55a");
    // Made by the data tool with the key text ABCDEFGHIJKLMNOPQRST, of which 16 characters count.
    const std::string file = TempDirectory::ReadFile(DataFixturesPath() + "/Keys/TextGui.set");
    const std::string source = TempDirectory::ReadFile(DataFixturesPath() + "/Source/Res/Script/Text/Text_Gui.xml");
    // More than 144 bytes means the pad byte and at least nine blocks, enough for one round of
    // eight and a block over.
    ASSERT_GT(file.size(), 16u * 9) << "fixture missing";
    ASSERT_EQ(0u, (file.size() - 1) % 16);
    // The first byte holds the number of filler bytes at the end. It is read as unsigned because
    // char may be signed.
    ASSERT_EQ(source.size(), file.size() - 1 - static_cast<unsigned char>(file[0]));
    for (bool instructions : { false, true })
    {
        std::unique_ptr<CRijndael> cipher = MakeCipher(key, instructions);
        if (!cipher)
            continue;
        EXPECT_EQ(plain, Decipher(*cipher, vector, false)) << instructions;
        std::unique_ptr<CRijndael> fileCipher = MakeCipher("ABCDEFGHIJKLMNOP", instructions);
        // substr(1) drops the pad byte, which is not enciphered; the outer substr cuts the filler
        // off the deciphered text.
        EXPECT_EQ(source, Decipher(*fileCipher, file.substr(1), false).substr(0, source.size())) << instructions;
    }
}
