/*
 * Checks how the central directory of a zip archive becomes a list of virtual paths. An entry that
 * cannot be used is dropped alone, while a damaged directory refuses the whole pack. Most tests
 * build an archive in memory, pass it through Register and compare the resulting set, so the order
 * of entries does not matter. Damage is made by overwriting single fields, addressed from the end
 * record or from the first directory header.
 */
#include "engine/foundation/KepZipDirectory.h"
#include "engine/foundation/KepStringPool.h"
#include "engine/foundation/streams/KepMemStream.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/files/ZipWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

class KepZipDirectoryTest : public testing::Test
{
protected:
    TempDirectory temp;

    void TearDown() override { KepStringPool::Destroy(); }

    // Opens the archive as Data/Ui.res; the virtual paths of its entries, or "refused".
    std::set<std::string> Register(const std::string& archive)
    {
        temp.WriteFile("Data/Ui.res", archive);
        // Entry paths start with the pack's own path less its extension, so the pack is opened by
        // the relative name "Data/Ui.res" to give "Data/Ui". That name resolves just while the
        // current directory is the temporary one.
        ScopedCurrentDirectory cwd(temp.Path());
        KepZipDirectory directory;
        if (!directory.Open("Data/Ui.res"))
            return { "refused" };
        std::set<std::string> paths;
        for (int i = 0; i < directory.GetEntryCount(); ++i)
        {
            const KepZipDirEntry& entry = directory.GetEntry(i);
            // The bar shows where a path is split into directory and name, which a plain slash
            // would hide.
            paths.insert(std::string(entry.directory) + "|" + entry.name);
        }
        return paths;
    }

    // A stored A.txt and a deflated B.txt.
    static ZipWriter TwoEntries()
    {
        ZipWriter zip;
        zip.AddStored("A.txt", "aaaa");
        zip.AddDeflated("B.txt", std::string(300, 'b'));
        return zip;
    }

    // Where the central directory starts, as the end record says (the low 16 bits do here).
    static unsigned DirectoryOffset(const std::string& archive)
    {
        // An end record without a comment is 22 bytes long and closes the file. The directory's
        // offset is at byte 16 of it, low byte first. The casts keep bytes above 0x7F from turning
        // negative.
        const size_t end = archive.size() - 22;
        return static_cast<unsigned char>(archive[end + 16]) | static_cast<unsigned char>(archive[end + 17]) << 8;
    }

    // Writes the low byte first, as zip fields are stored: 0x7FFFFFF0 becomes F0 FF FF 7F.
    static void Poke32(std::string* archive, size_t offset, unsigned value)
    {
        for (int i = 0; i < 4; ++i)
            (*archive)[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
};

}

TEST_F(KepZipDirectoryTest, EntriesBecomePathsBelowThePacksName)
{
    ZipWriter zip;
    // Backslashes separate folders just as slashes do. The empty file below is listed, but the two
    // folder entries give no path of their own.
    zip.AddStored("Menu\\Top.xml", "<top/>");
    zip.AddDeflated("Menu/Sub/Deep.txt", std::string(500, 'd'));
    zip.AddStored("Root.txt", "");
    zip.AddFolder("Menu/");
    zip.AddFolder("Empty\\");
    const std::set<std::string> expected = { "Data/Ui/Menu|Top.xml", "Data/Ui/Menu/Sub|Deep.txt", "Data/Ui|Root.txt" };
    EXPECT_EQ(expected, Register(zip.Build()));
}

TEST_F(KepZipDirectoryTest, UnusableEntriesAreLeftOutAndTheRestKept)
{
    struct Case
    {
        const char* why;
        // A std::string, because one name holds a zero byte. That case passes its length of 9, or
        // the text would end at "Zero".
        std::string name;
        unsigned short method;
        unsigned short flags;
    };
    const Case cases[] = {
        { "unsupported method", "Method12.bin", 12, 0 },
        { "encrypted", "Secret.bin", 0, 1 },
        { "name too long", std::string(214, 'n'), 0, 0 },
        { "parent folder", "../Escape.txt", 0, 0 },
        { "parent folder inside", "Menu/../../Escape.txt", 0, 0 },
        { "absolute", "/etc/passwd", 0, 0 },
        { "absolute backslash", "\\Windows\\win.ini", 0, 0 },
        { "drive", "C:/boot.ini", 0, 0 },
        { "stream name", "File.txt:hidden", 0, 0 },
        { "name with a zero byte", std::string("Zero\0.txt", 9), 0, 0 },
    };
    for (const Case& c : cases)
    {
        ZipWriter zip;
        // The good entry tells a dropped neighbour from a refused pack: the result must be exactly
        // this one path.
        zip.AddStored("Kept.txt", "kept");
        ZipWriter::Entry entry;
        entry.name = c.name;
        entry.data = "bad";
        entry.method = c.method;
        entry.flags = c.flags;
        zip.Add(entry);
        EXPECT_EQ(std::set<std::string>{ "Data/Ui|Kept.txt" }, Register(zip.Build())) << c.why;
    }
    // 213 characters is the longest name accepted in this pack, and the 214 above are dropped. A
    // refused pack would also give a set of one, hence the second check.
    ZipWriter longest;
    longest.AddStored(std::string(213, 'n'), "x");
    EXPECT_EQ(1u, Register(longest.Build()).size());
    EXPECT_EQ(0u, Register(longest.Build()).count("refused"));
}

TEST_F(KepZipDirectoryTest, DamagedDirectoriesRefuseThePack)
{
    const std::string good = TwoEntries().Build();
    const size_t end = good.size() - 22;
    // The undamaged archive has to open, or the refusals below would prove nothing.
    ASSERT_EQ(2u, Register(good).size());

    struct Case
    {
        const char* why;
        std::string archive;
    };
    std::vector<Case> cases;
    ZipWriter commented = TwoEntries();
    // The comment follows the end record, which then no longer fills the last 22 bytes.
    commented.SetComment("made by hand");
    cases.push_back({ "archive comment", commented.Build() });
    cases.push_back({ "too short", good.substr(0, 21) });
    // Takes the last 10 bytes out of the directory but keeps the end record, which still states
    // the old size.
    cases.push_back({ "cut in the directory", good.substr(0, end - 10) + good.substr(end) });
    std::string archive = good;
    // The end record holds the entry count twice, for this disk and in total. Both become 3, so
    // they agree with each other and clash with the two headers present.
    archive[end + 10] = 3;
    archive[end + 8] = 3;
    cases.push_back({ "more entries than the directory holds", archive });
    archive = good;
    Poke32(&archive, end + 16, 0x7FFFFFF0);
    cases.push_back({ "directory offset outside the file", archive });
    archive = good;
    // Added to the directory's offset in 32 bits, this size would wrap round to a small number
    // that looks valid.
    Poke32(&archive, end + 12, 0xFFFFFFF0);
    cases.push_back({ "directory size outside the file", archive });
    archive = good;
    archive[end + 4] = 1;
    cases.push_back({ "spans disks", archive });
    archive = good;
    const unsigned directoryOffset = DirectoryOffset(good);
    // The two bytes form the extra field length of the first header, 0x7FF0 or 32752 bytes, far
    // more than the directory has left.
    archive[directoryOffset + 30] = static_cast<char>(0xF0);
    archive[directoryOffset + 31] = 0x7F;
    cases.push_back({ "extra field past the directory", archive });
    archive = good;
    archive[directoryOffset] = 'X';
    cases.push_back({ "bad header signature", archive });

    for (const Case& c : cases)
        EXPECT_EQ(std::set<std::string>{ "refused" }, Register(c.archive)) << c.why;
}

// An entry that promises data outside the pack is listed like the rest: opening it fails (the
// resource manager's test), the pack's other files still read.
TEST_F(KepZipDirectoryTest, EntriesWhoseDataLiesOutsideThePackAreStillListed)
{
    const std::string good = TwoEntries().Build();
    const unsigned directoryOffset = DirectoryOffset(good);
    struct Case
    {
        const char* why;
        // Offsets within a directory header: 42 is the position of the local header, 20 the
        // compressed size and 24 the uncompressed size.
        std::vector<size_t> fields;
    };
    // A stored entry's two sizes must agree, so both grow.
    const Case cases[] = {
        { "local header outside the file", { 42 } },
        { "sizes outside the file", { 20, 24 } },
    };
    for (const Case& c : cases)
    {
        std::string archive = good;
        // Changes the first header, that of A.txt. The value is 256 MB, well past the end of this
        // small archive.
        for (size_t field : c.fields)
            Poke32(&archive, directoryOffset + field, 0x10000000);
        EXPECT_EQ((std::set<std::string>{ "Data/Ui|A.txt", "Data/Ui|B.txt" }), Register(archive)) << c.why;
    }
}

TEST_F(KepZipDirectoryTest, ReadsThePackOfACommonZipTool)
{
    const std::string pack = TempDirectory::ReadFile(TestProgramPath("fixtures/foundation/CommonTool.res"));
    // Without this, a missing fixture would show up as a refused pack.
    ASSERT_FALSE(pack.empty()) << "fixture missing";
    const std::set<std::string> expected = {
        "Data/Ui/Script|Lobby.xml", "Data/Ui/Script/ETC|Big.txt", "Data/Ui/Script/ETC|Noise.bin",
        "Data/Ui/Mesh|Court.Dat",   "Data/Ui|Empty.txt",          "Data/Ui|Stored.txt",
    };
    EXPECT_EQ(expected, Register(pack));
}

TEST_F(KepZipDirectoryTest, ReadingLeavesTheStreamAfterTheDirectory)
{
    ZipWriter zip;
    zip.AddStored("A.txt", "aaaa");
    std::string archive = zip.Build();
    KepMemStream stream;
    stream.Attach(&archive[0], static_cast<int>(archive.size()));
    KepZipDirectory directory;
    ASSERT_TRUE(directory.ReadCentralDirectory(&stream));
    // The directory ends where the 22-byte end record begins, so the stream stands there and not
    // at the end of the file.
    EXPECT_EQ(archive.size() - 22, stream.Tell());

    std::string broken = archive.substr(0, archive.size() - 1);
    KepMemStream brokenStream;
    brokenStream.Attach(&broken[0], static_cast<int>(broken.size()));
    // A start other than 0 shows that a failed read puts the stream back where it was, not at the
    // beginning.
    brokenStream.Seek(5);
    EXPECT_FALSE(directory.ReadCentralDirectory(&brokenStream));
    EXPECT_EQ(5u, brokenStream.Tell());
    // The same object listed A.txt a moment ago, so a failed read must also drop the earlier
    // entries.
    EXPECT_EQ(0, directory.GetEntryCount());
}
