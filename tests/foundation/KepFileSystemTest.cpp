/*
 * Checks folder lookup, file listing, path joining and splitting, and the CRC of a stream, mostly
 * against a temporary directory or fixed strings. Folder and file names come back as pooled
 * strings, so the tests compare them with KepIntern by address and not by text. The pool is shared
 * by the whole process and is destroyed after each test.
 */
#include "engine/foundation/KepFileSystem.h"
#include "engine/foundation/KepCrc32.h"
#include "engine/foundation/KepStringPool.h"
#include "engine/foundation/streams/KepMemStream.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace
{

class KepFileSystemTest : public testing::Test
{
protected:
    void TearDown() override { KepStringPool::Destroy(); }
};

}

TEST_F(KepFileSystemTest, SubdirectoryNamesMatchExactly)
{
    TempDirectory temp;
    temp.MakeFolder("Res");
    temp.WriteFile("File.txt", "x");
    EXPECT_TRUE(KepHasSubdirectory(temp.Path().c_str(), "Res"));
    // A file system that ignores case would accept this name, so the check has to compare the
    // stored spelling.
    EXPECT_FALSE(KepHasSubdirectory(temp.Path().c_str(), "res"));
    EXPECT_FALSE(KepHasSubdirectory(temp.Path().c_str(), "File.txt"));
    EXPECT_FALSE(KepHasSubdirectory(nullptr, "Res"));
    EXPECT_FALSE(KepHasSubdirectory(temp.Path().c_str(), ""));
}

TEST_F(KepFileSystemTest, ListsFilesRecursivelyWithPooledNamesAndSizes)
{
    TempDirectory temp;
    temp.WriteFile("Res/A.txt", "aaa");
    temp.WriteFile("Res/Sub/B.bin", "bbbbb");
    temp.WriteFile("Res/Sub/Deeper/C", "");
    ScopedCurrentDirectory cwd(temp.Path());

    KepFileList files;
    KepListAllFiles("Res", &files);
    std::map<std::string, unsigned> found;
    // The map puts the results in a fixed order, so the test does not depend on the order of the
    // listing.
    for (int i = 0; i < files.GetCount(); ++i)
        found[std::string(files[i].directory) + "|" + files[i].name] = files[i].size;
    const std::map<std::string, unsigned> expected = { { "Res|A.txt", 3 },
                                                       { "Res/Sub|B.bin", 5 },
                                                       { "Res/Sub/Deeper|C", 0 } };
    EXPECT_EQ(expected, found);
    for (int i = 0; i < files.GetCount(); ++i)
    {
        if (std::strcmp(files[i].name, "B.bin") == 0)
        {
            // Spellings that differ only in case share one pooled pointer, so "RES/SUB" must give
            // the very address stored for Res/Sub.
            EXPECT_EQ(KepIntern("RES/SUB", false), files[i].directory);
        }
    }

    KepFileList none;
    EXPECT_FALSE(KepListFiles("NoSuchFolder", "*", &none));
    EXPECT_EQ(0, none.GetCount());

    EXPECT_TRUE(KepFileExists("Res/A.txt"));
    EXPECT_FALSE(KepFileExists("Res/Missing.txt"));
}

TEST_F(KepFileSystemTest, CurrentDirectoryIsPooledOnce)
{
    const char* first = KepGetCurrentDirPooled();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(nullptr, std::strchr(first, '\\'));
    // Compares addresses: a second call must find the string already in the pool.
    EXPECT_EQ(first, KepGetCurrentDirPooled());
}

TEST_F(KepFileSystemTest, JoinAndSplitPaths)
{
    EXPECT_STREQ("Res/Script/A.set", KepJoinPath("Res/Script", "A.set"));
    EXPECT_STREQ("A.set", KepJoinPath(nullptr, "A.set"));
    // A path that does not fit is refused, never cut into another path.
    EXPECT_EQ(nullptr, KepJoinPath(std::string(1020, 'd').c_str(), "name"));

    struct Case
    {
        const char* path;
        const char* dir;
        const char* name;
    };
    const Case cases[] = {
        { "Res/Script/ETC/X.set", "Res/Script/ETC", "X.set" },
        { "Res\\Script\\X.set", "Res\\Script", "X.set" },
        { "Res\\Mixed/X.set", "Res\\Mixed", "X.set" },
        { "Bare.res", nullptr, "Bare.res" },
    };
    for (const Case& c : cases)
    {
        const char* dir = "unset";
        const char* name = "unset";
        const char* result = KepSplitPath(c.path, &dir, &name);
        EXPECT_EQ(c.dir ? KepIntern(c.dir, false) : nullptr, dir) << c.path;
        EXPECT_EQ(KepIntern(c.name, false), name) << c.path;
        // The return value is the folder when there is one and otherwise the name, as for
        // "Bare.res".
        EXPECT_EQ(dir ? dir : name, result) << c.path;
    }
    const char* dir = "unset";
    const char* name = "unset";
    // The 1100-letter folder is too long. Both outputs must be set to null, not left at "unset" or
    // filled with a shortened path.
    KepSplitPath((std::string(1100, 'd') + "/name").c_str(), &dir, &name);
    EXPECT_EQ(nullptr, dir);
    EXPECT_EQ(nullptr, name);
}

TEST_F(KepFileSystemTest, StreamCrcCoversTheWholeStreamAndRewinds)
{
    char abc[] = "abc";
    KepMemStream stream;
    stream.Attach(abc, 3);
    stream.Seek(2);
    // Starting at position 2 shows that the CRC covers all of "abc" and not just "c". The expected
    // value is the usual CRC-32 of "abc", 0x352441C2, without its final inversion.
    EXPECT_EQ(0xCADBBE3Du, KepStreamCrc32(&stream, 0xFFFFFFFFu));
    EXPECT_EQ(0u, stream.Tell());

    std::string big(10000, 'q');
    KepMemStream bigStream;
    bigStream.Attach(&big[0], static_cast<int>(big.size()));
    unsigned direct = KepCrc32Update(reinterpret_cast<const unsigned char*>(big.data()), 10000, 0xFFFFFFFFu);
    EXPECT_EQ(direct, KepStreamCrc32(&bigStream, 0xFFFFFFFFu));
}
