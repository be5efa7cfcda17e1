/*
 * Checks that a file is saved whole or not at all. The new bytes go to the target's name plus
 * ".tmp" and take the target's place when they are complete, so a save that fails leaves the old
 * file as it was. The tests drive this with a writer that can stop at a chosen piece, then compare
 * what the target and the temporary name hold. The last test covers the cleanup of temporary files
 * that killed saves left behind.
 */
#include "engine/include/KepWholeFile.h"

#include "engine/include/KepPlatform.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const char kMissing[] = "<missing>";

// Gives the file's bytes, or a marker for a folder or a missing path, so that one comparison
// checks both what stands at the path and what it holds.
std::string Contents(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return kMissing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return "<folder>";
    return TempDirectory::ReadFile(path);
}

// A writer that hands its pieces over one by one and stops after a given number of them, as a
// writer does when its disk fills up or it finds its own data bad halfway. At the moment it stops
// it notes what the target holds, which must still be the old file.
class ScriptedContent : public IKepFileContent
{
public:
    // failAfter is the number of pieces handed over before the stop, and a negative value means no
    // stop. With three pieces and 2, the first two are written and the third is not.
    ScriptedContent(std::vector<std::string> pieces, int failAfter, std::string target)
        : m_pieces(std::move(pieces)), m_failAfter(failAfter), m_target(std::move(target))
    {
    }

    bool WriteTo(IKepFileSink* sink) override
    {
        for (size_t i = 0; i < m_pieces.size(); ++i)
        {
            if (static_cast<int>(i) == m_failAfter)
                return Stop();
            // When the sink itself refuses, the result is false without a visit to Stop, so
            // targetWhenStopped keeps its initial marker.
            if (!sink->Write(m_pieces[i].data(), m_pieces[i].size()))
                return false;
        }
        // Reached when every piece was written. If failAfter equals the number of pieces, the save
        // must still fail, although the sink has all the bytes: the return value decides, not the
        // amount written.
        return m_failAfter < 0 || Stop();
    }

    std::string targetWhenStopped = "<not stopped>";

private:
    bool Stop()
    {
        // Has to be read before returning, while the save is still under way. Later it would show
        // just the final state.
        targetWhenStopped = Contents(m_target);
        return false;
    }

    std::vector<std::string> m_pieces;
    int m_failAfter;
    std::string m_target;
};

}

TEST(KepWholeFile, ReplacesTheFileWholeOrLeavesTheOldOneAndNoTemporaryFile)
{
    struct Case
    {
        const char* name;
        const char* oldFile;      // null: none
        const char* leftoverTemp; // null: none; else a killed save's temporary file
        std::vector<std::string> pieces;
        int failAfter; // -1: never
        bool saved;
        const char* expected;
    };
    const Case cases[] = {
        { "new file in pieces", nullptr, nullptr, { "[Option]\r\n", "A=1\r\n" }, -1, true, "[Option]\r\nA=1\r\n" },
        { "old file replaced", "old old old", nullptr, { "new" }, -1, true, "new" },
        { "empty content", "old", nullptr, {}, -1, true, "" },
        { "stops halfway", "old whole", nullptr, { "new ", "half", " never" }, 2, false, "old whole" },
        { "stops before the first byte", "old whole", nullptr, { "new" }, 0, false, "old whole" },
        { "stops after the last piece", "old whole", nullptr, { "all", " of it" }, 2, false, "old whole" },
        { "stops with no old file", nullptr, nullptr, { "new" }, 1, false, kMissing },
        { "a killed save's leftover is overwritten",
          "old",
          "cut by a kill, longer than the new",
          { "new" },
          -1,
          true,
          "new" },
        { "a killed save's leftover goes with a failed save", "old", "cut", { "new" }, 1, false, "old" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDirectory folder;
        const std::string path = folder.Join("Option.ini");
        if (c.oldFile != nullptr)
        {
            ASSERT_TRUE(folder.WriteFile("Option.ini", c.oldFile));
        }
        if (c.leftoverTemp != nullptr)
        {
            // This is the very name the save uses for its own temporary file. In one case the
            // leftover is longer than the new text, so a save that did not truncate it would leave
            // a tail behind "new".
            ASSERT_TRUE(folder.WriteFile("Option.ini.tmp", c.leftoverTemp));
        }
        ScriptedContent content(c.pieces, c.failAfter, path);

        // Cleared so that the code checked below comes from this save and not from an earlier
        // call.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(c.saved, KepWriteWholeFile(path.c_str(), &content));
        if (!c.saved)
        {
            // Read before Contents runs, because its file calls may change the last error.
            EXPECT_EQ(static_cast<DWORD>(ERROR_WRITE_FAULT), GetLastError());
            // With no old file the target must still be missing at the stop, so no part of the new
            // text may appear there early.
            EXPECT_EQ(c.oldFile != nullptr ? c.oldFile : kMissing, content.targetWhenStopped);
        }
        EXPECT_EQ(c.expected, Contents(path));
        EXPECT_EQ(kMissing, Contents(path + ".tmp"));
    }
}

TEST(KepWholeFile, AFailedCreateOrMoveLeavesTheOldFileAndSaysWhy)
{
    struct Case
    {
        const char* name;
        const char* folderInTheWay;
        const char* expected;
    };
    const Case cases[] = {
        // The temporary file cannot be made.
        { "temporary name taken by a folder", "shot.bmp.tmp", "old shot" },
        // The new file is written but cannot take the name: it must not stay behind.
        { "target is a folder", "shot.bmp", "<folder>" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDirectory folder;
        const std::string path = folder.Join("shot.bmp");
        // A file and a folder cannot share a name, so the old file is left out when the folder
        // takes the target's place.
        if (std::string(c.folderInTheWay) != "shot.bmp")
        {
            ASSERT_TRUE(folder.WriteFile("shot.bmp", "old shot"));
        }
        ASSERT_TRUE(folder.MakeFolder(c.folderInTheWay));
        const std::string bytes = "new shot";

        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(KepWriteWholeFile(path.c_str(), bytes.data(), bytes.size()));
        // The two cases fail at different steps, so the test asks for some error and not for a
        // certain one.
        EXPECT_NE(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
        EXPECT_EQ(c.expected, Contents(path));
        // In the other case the ".tmp" name belongs to the folder made above, which is still
        // there.
        if (std::string(c.folderInTheWay) == "shot.bmp")
        {
            EXPECT_EQ(kMissing, Contents(path + ".tmp"));
        }
    }
}

TEST(KepWholeFile, RefusesPathsThatCannotTakeATemporaryName)
{
    // An exact fit: "Save/Option.ini" has 15 characters, ".tmp" adds 4 and the terminator 1. One
    // more character in the path needs 21 and must be refused.
    char tempPath[20];
    EXPECT_TRUE(KepWholeFileTempPath(tempPath, sizeof(tempPath), "Save/Option.ini"));
    EXPECT_STREQ("Save/Option.ini.tmp", tempPath);
    // The cut name would be another file's.
    EXPECT_FALSE(KepWholeFileTempPath(tempPath, sizeof(tempPath), "Save/Option.ini1"));
    EXPECT_FALSE(KepWholeFileTempPath(tempPath, sizeof(tempPath), ""));
    EXPECT_FALSE(KepWholeFileTempPath(tempPath, sizeof(tempPath), nullptr));

    TempDirectory folder;
    // The file name alone has MAX_PATH characters, so the full path with ".tmp" exceeds that limit
    // before anything is written.
    const std::string longPath = folder.Join(std::string(MAX_PATH, 'a'));
    EXPECT_FALSE(KepWriteWholeFile(longPath.c_str(), "x", 1));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    // A null pointer with a size of 1 is refused, and no file may appear for it.
    EXPECT_FALSE(KepWriteWholeFile(folder.Join("a").c_str(), nullptr, 1));
    EXPECT_EQ(kMissing, Contents(folder.Join("a")));
}

TEST(KepWholeFile, DeletesOnlyTheTemporaryFilesKilledSavesOfTheShapesFilesLeft)
{
    struct Case
    {
        // A '#' stands for exactly one digit, and letters match without regard to case. "2026010_"
        // is a digit short, "0001" has one too many and "2026010a" has a letter in a digit's
        // place, so those files stay.
        const char* shape;
        std::vector<const char*> leftovers;
        std::vector<const char*> kept;
        const char* keptFolder;
    };
    // Kept: the whole files themselves, a player's own "*.tmp" files, names near the shape's, and a
    // folder with a leftover's name.
    const Case cases[] = {
        { "Option.ini",
          { "option.INI.tmp" },
          { "Option.ini", "notes.tmp", "Option.ini.tmpx", "Option.ini1.tmp", "MyOption.ini.tmp", "tmp" },
          "Save.tmp" },
        { "ChatMacro.dat", {}, { "ChatMacro.dat" }, "ChatMacro.dat.tmp" },
        { "########_####_##_###.jpg",
          { "20260101_1200_00_000.jpg.TMP", "19991231_2359_59_999.jpg.tmp" },
          { "20260101_1200_00_000.jpg", "holiday.jpg.tmp", "2026010_1200_00_000.jpg.tmp",
            "20260101_1200_00_0001.jpg.tmp", "2026010a_1200_00_000.jpg.tmp", "20260101_1200_00_000.bmp.tmp" },
          "20260101_1200_00_001.jpg.tmp" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shape);
        TempDirectory folder;
        for (const char* name : c.leftovers)
            ASSERT_TRUE(folder.WriteFile(name, "cut"));
        for (const char* name : c.kept)
            ASSERT_TRUE(folder.WriteFile(name, "whole"));
        ASSERT_TRUE(folder.MakeFolder(c.keptFolder));

        // The result counts deleted files. The folder with a matching name is neither deleted nor
        // counted.
        EXPECT_EQ(int(c.leftovers.size()), KepDeleteLeftoverTempFiles(folder.Join(c.shape).c_str()));
        for (const char* name : c.leftovers)
            EXPECT_EQ(kMissing, Contents(folder.Join(name))) << name;
        for (const char* name : c.kept)
            EXPECT_EQ("whole", Contents(folder.Join(name))) << name;
        EXPECT_EQ("<folder>", Contents(folder.Join(c.keptFolder)));
    }
    TempDirectory folder;
    ASSERT_TRUE(folder.WriteFile("Option.ini.tmp", "cut"));
    // A folder that does not exist, a bare file name and a null path each give 0, and the leftover
    // in the test's folder stays.
    EXPECT_EQ(0, KepDeleteLeftoverTempFiles(folder.Join("absent/Option.ini").c_str()));
    EXPECT_EQ(0, KepDeleteLeftoverTempFiles("Option.ini"));
    EXPECT_EQ(0, KepDeleteLeftoverTempFiles(nullptr));
    EXPECT_EQ("cut", Contents(folder.Join("Option.ini.tmp")));
}
