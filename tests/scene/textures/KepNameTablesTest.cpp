/*
 * Checks the lookups that turn blend and sub-texture size names into numbers, and the loader's
 * handling of comment lines and mesh files. Both lookups are exact and answer unknown, empty or
 * null names with a fallback instead of an error, so a misspelt name passes silently.
 */
#include "engine/scene/textures/KepNameTables.h"
#include "engine/scene/textures/KepFileLoader.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

TEST(NameTables, BlendNamesMatchExactlyAndFallBackToZero)
{
    struct Case
    {
        const char* name;
        uint32_t value;
    };
    // The numbers are those of Direct3D 9's D3DBLEND, so they must not be renumbered. The fallback
    // is therefore 1, the value of the zero blend factor, and not the number 0.
    const Case cases[] = {
        { "KEPBLEND_ZERO", 1 },
        { "KEPBLEND_ONE", 2 },
        { "KEPBLEND_SRCCOLOR", 3 },
        { "KEPBLEND_INVSRCCOLOR", 4 },
        { "KEPBLEND_SRCALPHA", 5 },
        { "KEPBLEND_INVSRCALPHA", 6 },
        { "KEPBLEND_DESTALPHA", 7 },
        { "KEPBLEND_INVDESTALPHA", 8 },
        { "KEPBLEND_DESTCOLOR", 9 },
        { "KEPBLEND_INVDESTCOLOR", 10 },
        { "KEPBLEND_SRCALPHASAT", 11 },
        { "KEPBLEND_BOTHSRCALPHA", 12 },
        { "KEPBLEND_BOTHINVSRCALPHA", 13 },
        { "KEPBLEND_BLENDFACTOR", 14 },
        { "KEPBLEND_INVBLENDFACTOR", 15 },
        { "KEPBLEND_FORCE_DWORD", 0x7FFFFFFF },
        // Unknown, other case, a prefix and nothing all count as KEPBLEND_ZERO.
        { "kepblend_one", 1 },
        { "KEPBLEND_ON", 1 },
        { "KEPBLEND_ONE ", 1 },
        { "", 1 },
        { nullptr, 1 },
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.value, KepBlendFromName(test.name)) << (test.name ? test.name : "(null)");
}

TEST(NameTables, SubTextureSizesMatchExactlyAndFallBackToZero)
{
    struct Case
    {
        const char* name;
        uint32_t value;
    };
    // Here the fallback is the number 0, which matches no real size, so a caller can tell it
    // apart. A well-formed name outside the table, such as STS_1024, gets it too.
    const Case cases[] = {
        { "STS_32", 32 },  { "STS_64", 64 }, { "STS_128", 128 }, { "STS_256", 256 }, { "STS_512", 512 },
        { "STS_1024", 0 }, { "sts_64", 0 },  { "", 0 },          { nullptr, 0 },
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.value, KepSubTextureSizeFromName(test.name)) << (test.name ? test.name : "(null)");
}

TEST(FileLoader, SkipsCommentLinesAndRefusesEveryMeshFile)
{
    TempDirectory root;
    // The second line shows that no space is needed after the mark. The comment after the text
    // must not be reached, because skipping stops at the first ordinary line.
    ASSERT_TRUE(root.WriteFile("effect.txt", "# one\n#two\nfirst line\n# after\n"));
    ASSERT_TRUE(root.WriteFile("comments.txt", "# only\n"));
    KepFileLoader* loader = KepFileLoader::GetInstance();
    char buffer[KepFileLoader::LineSize];

    FILE* file = fopen(root.Join("effect.txt").c_str(), "r");
    ASSERT_NE(nullptr, file);
    // The line that ends the skipping has already been read from the file, so the caller must take
    // it from the buffer, newline included, and not read again.
    EXPECT_TRUE(loader->SkipCommentLines(file, buffer));
    EXPECT_STREQ("first line\n", buffer);
    fclose(file);

    file = fopen(root.Join("comments.txt").c_str(), "r");
    ASSERT_NE(nullptr, file);
    // When the file ends with nothing but comments, the buffer comes back empty instead of holding
    // the last comment.
    EXPECT_FALSE(loader->SkipCommentLines(file, buffer));
    EXPECT_STREQ("", buffer);
    fclose(file);

    int error = 0;
    // A non-null start value that is never dereferenced, so the null check below proves that the
    // call cleared the pointer.
    IKepMesh* mesh = reinterpret_cast<IKepMesh*>(1);
    EXPECT_FALSE(loader->CheckMeshFile("court.Dat", "Res", &error, &mesh));
    EXPECT_EQ(2, error);
    EXPECT_EQ(nullptr, mesh);
}
