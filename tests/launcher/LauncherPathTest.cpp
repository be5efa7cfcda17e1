/*
 * Exercises the launcher's path rules: which relative paths are accepted, whether a full path lies
 * below a folder, and how a tree is deleted. The first test works on strings alone. The other two
 * use a temporary folder on disk, with its path turned to backslashes before it is compared or
 * removed.
 */
#include "launcher/LauncherPath.h"

#include "tests/support/files/TempDirectory.h"

#include <windows.h>

#include <gtest/gtest.h>

TEST(LauncherPath, AcceptsOnlyPathsThatStayBelowTheirFolder)
{
    struct Case
    {
        const char* path;
        bool safe;
    };
    // Device names are refused in either letter case and with an extension, so nul.txt fails,
    // while console.txt and com10.txt merely start like one and pass.
    const Case cases[] = {
        { "Readme.txt", true },
        { "Res\\Script\\Gui.xml", true },
        { "Res/Script/Gui.xml", true },
        { "a.b.c", true },
        { "", false },
        { "\\Windows\\evil.dll", false },
        { "/etc/evil", false },
        { "C:\\evil.dll", false },
        { "C:evil.dll", false },
        { "Res\\..\\..\\evil.dll", false },
        { "..", false },
        { ".\\a.txt", false },
        { "Res\\\\a.txt", false },
        { "Res\\", false },
        { "\\\\server\\share\\a", false },
        { "a.txt:stream", false },
        { "Res\\CON", false },
        { "nul.txt", false },
        { "Com1.dat", false },
        { "lpt9", false },
        { "CONIN$", false },
        { "console.txt", true },
        { "com10.txt", true },
        { "name.", false },
        { "name ", false },
        { "wild*.txt", false },
        { "bell\a.txt", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.safe, IsSafeRelativePath(c.path)) << c.path;
}

TEST(LauncherPath, TellsWhetherAPathLiesInsideAFolder)
{
    TempDirectory folder;
    const std::string base = ToBackslashes(folder.Path());
    EXPECT_TRUE(IsInsideFolder(base, base + "\\a\\b.txt"));
    EXPECT_FALSE(IsInsideFolder(base, base));
    EXPECT_FALSE(IsInsideFolder(base, base + "\\..\\b.txt"));
    // This sibling shares the folder's leading characters, so a bare prefix comparison would
    // accept it.
    EXPECT_FALSE(IsInsideFolder(base, base + "-other\\b.txt"));
}

TEST(LauncherPath, RemovesATreeWithReadOnlyFiles)
{
    TempDirectory folder;
    ASSERT_TRUE(folder.WriteFile("tree/a/b/c.txt", "c"));
    ASSERT_TRUE(folder.WriteFile("tree/d.txt", "d"));
    // Windows refuses to delete a file with this attribute, so RemoveTree has to deal with it
    // first.
    SetFileAttributesA(folder.Join("tree/d.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(RemoveTree(ToBackslashes(folder.Join("tree"))));
    EXPECT_FALSE(FolderExists(folder.Join("tree")));
    EXPECT_TRUE(RemoveTree(ToBackslashes(folder.Join("missing"))));
}
