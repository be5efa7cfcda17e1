/*
 * Checks MD5 digests of byte strings against known vectors, then uses the one-call digest as the
 * reference for the piecewise and the file digest. A failure in the vector test therefore makes
 * the results of the other two say little.
 */
#include "launcher/patch/CMD5Checksum.h"

#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>

TEST(MD5Checksum, MatchesTheVectorsOfRfc1321)
{
    struct Case
    {
        const char* message;
        const char* digest;
    };
    const Case cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
          "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.digest, CMD5Checksum::DigestBytes(c.message, std::string(c.message).size())) << c.message;
}

TEST(MD5Checksum, GivesTheSameDigestWhateverTheSplitOfTheBytes)
{
    // 3000 bytes are 46 blocks of 64 and 56 bytes over. Those 56 leave no room for the padding
    // byte and the 8-byte length, so the padding spills into one more block.
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += static_cast<char>(i * 7);
    const std::string whole = CMD5Checksum::DigestBytes(bytes.data(), bytes.size());
    // Sizes just under, at and just over the 64-byte block make part blocks carry over between
    // calls in different ways; 1000 spans several blocks in one call.
    for (size_t piece : { 1u, 55u, 63u, 64u, 65u, 1000u })
    {
        CMD5Checksum checksum;
        for (size_t offset = 0; offset < bytes.size(); offset += piece)
        {
            // The last piece is cut to what remains, for example 3000 - 46 * 65 = 10 bytes for
            // pieces of 65.
            size_t count = std::min(piece, bytes.size() - offset);
            checksum.Update(reinterpret_cast<const unsigned char*>(bytes.data() + offset), count);
        }
        EXPECT_EQ(whole, checksum.Final()) << piece;
    }
}

TEST(MD5Checksum, DigestsFilesAndRefusesMissingOnes)
{
    TempDirectory folder;
    std::string bytes(2500, 'k');
    ASSERT_TRUE(folder.WriteFile("file.bin", bytes));
    std::string digest;
    ASSERT_TRUE(CMD5Checksum::DigestFile(&digest, folder.Join("file.bin").c_str()));
    EXPECT_EQ(CMD5Checksum::DigestBytes(bytes.data(), bytes.size()), digest);
    EXPECT_FALSE(CMD5Checksum::DigestFile(&digest, folder.Join("missing.bin").c_str()));
}
