/*
 * Opens enciphered files through KepStreamFactory and compares the stream's bytes with the plain
 * sources they were made from. A stored file is one pad-count byte followed by whole 16-byte
 * blocks; the key comes from the caller or, when that is null, from the data key held by
 * KepSetDataKey. The fixture sets that shared key and the working directory before a test and
 * clears the key after it, so a test may change the key freely. The rest covers refusals, the
 * change of extension, the search path and files long enough to be read in chunks.
 */
#include "engine/foundation/crypto/KepEncryptedFile.h"
#include "engine/foundation/crypto/KepFileCipher.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/support/engine/ScopedResources.h"
#include "tests/support/files/DataFixtures.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace
{

const std::string g_fixtures = DataFixturesPath();

// The expected bytes come from the Source tree, while the tests open their files relative to
// Install.
std::string Source(const std::string& relativePath)
{
    return TempDirectory::ReadFile(g_fixtures + "/Source/" + relativePath);
}

// The whole stream, or "null" when there is none.
std::string ReadAll(IKepStream* stream)
{
    std::unique_ptr<IKepStream> owned(stream);
    if (!owned)
        return "null";
    EXPECT_EQ(0u, owned->Tell());
    std::string bytes(owned->GetSize(), '\0');
    if (!bytes.empty() && !owned->Read(static_cast<unsigned>(bytes.size()), &bytes[0]))
        return "unreadable";
    return bytes;
}

class KepEncryptedFileTest : public testing::Test
{
protected:
    // As a member it is constructed before SetUp and destroyed after TearDown, so relative paths
    // such as "Loose/Plain20.set" hold for the whole test.
    ScopedCurrentDirectory cwd{ g_fixtures + "/Install" };

    void SetUp() override { KepSetDataKey(kDataFixturesKey); }
    // A null key leaves no data key set; without this the key would carry over into the next test
    // in the process.
    void TearDown() override { KepSetDataKey(nullptr); }
};

}

TEST_F(KepEncryptedFileTest, FilesMadeByTheDataToolOpenToTheirSourceBytes)
{
    struct Case
    {
        const char* installed;
        const char* source;
        int padCount;
    };
    // Both sources take two blocks: 20 + 12 and 32 + 0 are each 32, and the pad byte makes 33. The
    // files are equally long, so only the first byte tells how much of the last block is text.
    const Case cases[] = {
        { "Loose/Plain20.set", "Loose/Plain20.txt", 12 },
        { "Loose/Plain32.set", "Loose/Plain32.txt", 0 },
    };
    for (const Case& c : cases)
    {
        const std::string stored = TempDirectory::ReadFile(c.installed);
        ASSERT_EQ(33u, stored.size()) << c.installed;
        EXPECT_EQ(c.padCount, stored[0]) << c.installed;
        const std::string plain = Source(c.source);
        ASSERT_FALSE(plain.empty()) << "fixture missing";
        EXPECT_EQ(plain, ReadAll(KepStreamFactory::OpenFromEncryptedFile(c.installed, nullptr))) << c.installed;
        // The path of the source is given here, and its "txt" becomes "set" before the file is
        // opened.
        EXPECT_EQ(plain, ReadAll(KepStreamFactory::OpenFromEncryptedFileExt(c.source, "set", nullptr))) << c.source;
    }
}

TEST_F(KepEncryptedFileTest, KeyTextCountsUpToSixteenCharacters)
{
    const std::string plain = Source("Loose/Plain20.txt");
    struct Case
    {
        const char* file;
        const char* key;
        bool opensToPlain;
    };
    // Characters after the sixteenth are ignored, so the 20-character text, its first 16 and
    // another ending all open Key20. Below sixteen the length matters: 15 characters, or a sixth
    // one added to "ABCDE", make a different key.
    const Case cases[] = {
        { "../Keys/Key20.set", "ABCDEFGHIJKLMNOPQRST", true },
        { "../Keys/Key20.set", "ABCDEFGHIJKLMNOP", true },
        { "../Keys/Key20.set", "ABCDEFGHIJKLMNOPxyz", true },
        { "../Keys/Key20.set", "ABCDEFGHIJKLMNO", false },
        { "../Keys/Key5.set", "ABCDE", true },
        { "../Keys/Key5.set", "ABCDEF", false },
    };
    for (const Case& c : cases)
    {
        const std::string read = ReadAll(KepStreamFactory::OpenFromEncryptedFile(c.file, c.key));
        // A wrong key is not detected: the stream holds whatever deciphering gives.
        EXPECT_EQ(20u, read.size()) << c.file << " " << c.key;
        EXPECT_EQ(c.opensToPlain, read == plain) << c.file << " " << c.key;
    }
}

TEST_F(KepEncryptedFileTest, NullKeyTakesTheDataKey)
{
    const std::string plain = Source("Loose/Plain20.txt");
    // Replaces the key from SetUp, which shows that null is resolved when the file is opened.
    KepSetDataKey("ABCDE");
    EXPECT_EQ(plain, ReadAll(KepStreamFactory::OpenFromEncryptedFile("../Keys/Key5.set", nullptr)));
    // The same first 16 characters make the same key.
    KepSetDataKey("Korvel fixtures other ending");
    // The sixteenth character is the blank after "fixtures", so the words that follow it change
    // nothing.
    EXPECT_EQ(plain, ReadAll(KepStreamFactory::OpenFromEncryptedFile("Loose/Plain20.set", nullptr)));
}

TEST_F(KepEncryptedFileTest, WithoutDataKeyNothingOpensAndTheTraceNamesTheSetting)
{
    // The cast gives both elements the type const char*; with a bare nullptr the list would have
    // no common type. An empty key text counts as no key, just like null.
    for (const char* forget : { static_cast<const char*>(nullptr), "" })
    {
        KepSetDataKey(forget);
        EXPECT_FALSE(KepHasDataKey());
        EXPECT_EQ("null", ReadAll(KepStreamFactory::OpenFromEncryptedFile("Loose/Plain20.set", nullptr)));
        // Copied at once, before another call can change the trace text.
        const std::string trace = KepGetTraceMsgA();
        EXPECT_NE(std::string::npos, trace.find("DataKey")) << trace;
        EXPECT_NE(std::string::npos, trace.find("Config.ini")) << trace;
    }
    // An explicit key still works.
    EXPECT_EQ(Source("Loose/Plain20.txt"),
              ReadAll(KepStreamFactory::OpenFromEncryptedFile("Loose/Plain20.set", kDataFixturesKey)));
}

TEST_F(KepEncryptedFileTest, TheKeyNeverAppearsInTraces)
{
    // The result can be dropped, since a missing file gives null. The next call may give a stream,
    // so it goes through ReadAll, which deletes it.
    KepStreamFactory::OpenFromEncryptedFile("Loose/Missing.set", nullptr);
    ReadAll(KepStreamFactory::OpenFromEncryptedFile("Save/Config.ini", nullptr));
    EXPECT_EQ(std::string::npos, std::string(KepGetTraceMsgA()).find("Korvel fixtures"));
}

TEST_F(KepEncryptedFileTest, MalformedFilesAreRefused)
{
    const std::string good = TempDirectory::ReadFile("Loose/Plain20.set");
    ASSERT_EQ(33u, good.size());
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // A well-formed file is 1 + 16 * n bytes with n at least 1, and its first byte is 0 to 15. The
    // good file has 33 bytes, so 32 and 34 both break the length rule. A count of 16 would be a
    // whole block of filler, and 255 is -1 where char is signed. The zero byte is built with
    // std::string(1, '\0') because the literal "\0" would give an empty string.
    const Case cases[] = {
        { "empty", "" },
        { "pad byte alone", std::string(1, '\0') },
        { "pad byte alone claiming pad", std::string(1, '\x05') },
        { "one byte short", good.substr(0, 32) },
        { "one byte over", good + "x" },
        { "pad count 16", std::string(1, '\x10') + good.substr(1) },
        { "pad count 255", std::string(1, '\xff') + good.substr(1) },
    };
    TempDirectory temp;
    for (const Case& c : cases)
    {
        ASSERT_TRUE(temp.WriteFile("Bad.set", c.bytes));
        EXPECT_EQ("null", ReadAll(KepStreamFactory::OpenFromEncryptedFile(temp.Join("Bad.set").c_str(), nullptr)))
            << c.name;
        // The length check alone must already say no, with a result of zero or less.
        EXPECT_GE(0, KepFileCipher::GetPlainLength(c.bytes.data(), static_cast<int>(c.bytes.size()))) << c.name;
    }
}

TEST_F(KepEncryptedFileTest, CipherRefusesAnOutputBufferTooSmall)
{
    const std::string stored = TempDirectory::ReadFile("Loose/Plain20.set");
    KepFileCipher cipher;
    ASSERT_TRUE(cipher.SetKey(nullptr));
    // Exactly the plain length. The second block deciphers to 4 bytes of text and 12 of filler, so
    // writing it out whole would run 12 bytes past the end; one byte less room is refused with -1.
    char out[20];
    EXPECT_EQ(-1, cipher.Decrypt(stored.data(), static_cast<int>(stored.size()), out, 19));
    EXPECT_EQ(20, cipher.Decrypt(stored.data(), static_cast<int>(stored.size()), out, 20));
    EXPECT_EQ(Source("Loose/Plain20.txt"), std::string(out, 20));
}

TEST_F(KepEncryptedFileTest, MissingFilesGiveNull)
{
    EXPECT_EQ("null", ReadAll(KepStreamFactory::OpenFromEncryptedFile("Loose/Missing.set", nullptr)));
    EXPECT_EQ("null", ReadAll(KepStreamFactory::OpenFromEncryptedFileExt("Loose/Missing.txt", "set", nullptr)));
    // A null path ends like a missing file, in both forms of the call.
    EXPECT_EQ("null", ReadAll(KepStreamFactory::OpenFromEncryptedFile(nullptr, nullptr)));
    EXPECT_EQ("null", ReadAll(KepStreamFactory::OpenFromEncryptedFileExt(nullptr, "set", nullptr)));
}

TEST(KepEncryptedFile, ExtensionIsReplacedInTheFileNameOnly)
{
    struct Case
    {
        const char* path;
        const char* expected;
    };
    // Only a dot after the last slash or backslash starts an extension, so "Script.v2" and "Old.d"
    // are kept. Of several dots the last one counts: "Item.a.xml" gives "Item.a.set". With no
    // extension, or an empty name, ".set" is appended.
    const Case cases[] = {
        { "Res/Script/Item.xml", "Res/Script/Item.set" },
        { "Res/Script/Item", "Res/Script/Item.set" },
        { "Res/Script.v2/Item", "Res/Script.v2/Item.set" },
        { "Res\\Old.d\\Item.a.xml", "Res\\Old.d\\Item.a.set" },
        { "Item.", "Item.set" },
        { "", ".set" },
    };
    for (const Case& c : cases)
    {
        char out[260];
        ASSERT_TRUE(KepReplaceExtension(out, sizeof(out), c.path, "set")) << c.path;
        EXPECT_STREQ(c.expected, out) << c.path;
    }
}

TEST(KepEncryptedFile, ChangedPathsThatDoNotFitAreRefused)
{
    char out[260];
    // 255 characters and ".set" are 259, which with the terminator fill the 260 bytes exactly.
    const std::string fits = std::string(255, 'a') + ".xml";
    EXPECT_TRUE(KepReplaceExtension(out, sizeof(out), fits.c_str(), "set"));
    // At 258 characters this path would fit as it stands; with ".set" it needs 260 and a
    // terminator, one byte too many. The output is then left as an empty string, not a cut path.
    const std::string tooLong = std::string(256, 'a') + ".x";
    EXPECT_FALSE(KepReplaceExtension(out, sizeof(out), tooLong.c_str(), "set"));
    EXPECT_STREQ("", out);
    // The key is passed in because this test runs without the fixture and so has no data key to
    // fall back on.
    EXPECT_EQ(nullptr, KepStreamFactory::OpenFromEncryptedFileExt(tooLong.c_str(), "set", "key"));
}

TEST_F(KepEncryptedFileTest, OpensThroughTheSearchPathFromAPack)
{
    // Must outlive the streams opened below; ReadAll deletes each of them before it returns.
    ScopedResources resources;
    const char* names[] = { "Res" };
    ASSERT_TRUE(resources.Get()->SetSearchPaths(names, 1));
    EXPECT_EQ(Source("Res/Script/Item.xml"),
              ReadAll(KepStreamFactory::OpenFromEncryptedFileExt("Res/Script/Item.xml", "set", nullptr)));
    EXPECT_EQ(Source("Res/Script/Text/Text_Gui.xml"),
              ReadAll(KepStreamFactory::OpenFromEncryptedFileExt("Res/Script/Text/Text_Gui.xml", "set", nullptr)));
    // Loose files of the tree come through the same path.
    EXPECT_EQ(Source("Res/Readme.txt"), ReadAll(KepStreamFactory::OpenFromFile("Res/Readme.txt")));
}

// The file reader deciphers in chunks straight into the stream's block: across chunk borders,
// with and without filler in the last block, it gives what the cipher gives in memory.
TEST_F(KepEncryptedFileTest, LargeFilesOpenToWhatTheCipherGivesInMemory)
{
    struct Case
    {
        int blocks;
        int padCount;
    };
    // 8192 blocks are 131072 bytes. The cases are a single plain byte (16 - 15), two such runs and
    // three blocks more, and one run exactly, where the filler falls at its very end.
    const Case cases[] = { { 1, 15 }, { 2 * 8192 + 3, 0 }, { 2 * 8192 + 3, 9 }, { 8192, 1 }, { 8192, 0 } };
    std::mt19937 random(2026);
    KepFileCipher cipher;
    ASSERT_TRUE(cipher.SetKey(nullptr));
    TempDirectory temp;
    for (const Case& c : cases)
    {
        // Deciphering is a permutation of blocks: any bytes make a well-formed file.
        std::string file(1 + 16 * c.blocks, '\0');
        file[0] = static_cast<char>(c.padCount);
        for (size_t i = 1; i < file.size(); ++i)
            file[i] = static_cast<char>(random());
        // Sized to the plain length, without room for the filler, so Decrypt must drop the filler
        // itself.
        std::string expected(16 * c.blocks - c.padCount, '\0');
        ASSERT_EQ(static_cast<int>(expected.size()), cipher.Decrypt(file.data(), static_cast<int>(file.size()),
                                                                    &expected[0], static_cast<int>(expected.size())));
        ASSERT_TRUE(temp.WriteFile("Large.set", file));
        EXPECT_EQ(expected, ReadAll(KepStreamFactory::OpenFromEncryptedFile(temp.Join("Large.set").c_str(), nullptr)))
            << c.blocks << "/" << c.padCount;
    }
}
