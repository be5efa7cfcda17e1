/*
 * Writes loose files and zip packs to a temporary directory and reads them back through
 * KepResourceManager. SetSearchPaths turns folders and packs into entries that are found by path.
 * OpenFile hands out streams the caller owns, while AcquireResource runs a loader chosen by
 * extension and counts a hold on the entry. ReleaseEntry only lowers that count; PurgeUnused frees
 * the resources nobody holds. The tests follow this through g_loads, which counts loader runs, and
 * s_live, which counts resources not yet freed.
 */
#include "engine/foundation/KepResourceManager.h"
#include "engine/foundation/KepFileSystem.h"
#include "engine/foundation/KepResInstance.h"
#include "engine/foundation/KepResourceEntry.h"
#include "engine/foundation/KepStringPool.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepPlatform.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/files/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace
{

struct TestResource : KepResInstance
{
    // Goes up and down with each object, so a resource that is leaked leaves it above 0.
    static int s_live;
    std::string bytes;
    TestResource() { ++s_live; }
    ~TestResource() override { --s_live; }
};
int TestResource::s_live = 0;

int g_loads = 0;

// Worked out during program start-up, before a fixture changes the current directory.
const std::string g_fixtures = TestProgramPath("fixtures/foundation");

// Reads the whole stream in one call and passes ownership of the new resource to the caller. An
// empty file skips the read, since there is no byte to read into. When a read fails the object is
// deleted before null is returned, which keeps s_live right.
KepResInstance* LoadTestResource(IKepStream* stream)
{
    ++g_loads;
    TestResource* resource = new TestResource;
    resource->bytes.resize(stream->GetSize());
    if (!resource->bytes.empty() && !stream->Read(static_cast<unsigned>(resource->bytes.size()), &resource->bytes[0]))
    {
        delete resource;
        return nullptr;
    }
    return resource;
}

// Plays a loader that cannot use its file, for the failure path of AcquireResource.
KepResInstance* RefuseEverything(IKepStream*)
{
    return nullptr;
}

class KepResourceManagerTest : public testing::Test
{
protected:
    TempDirectory temp;
    // Must follow temp, whose path it needs; it is destroyed before temp for the same reason.
    ScopedCurrentDirectory cwd{ temp.Path() };
    KepResourceManager* manager = nullptr;

    void SetUp() override
    {
        g_loads = 0;
        // The pool is created before the manager and destroyed after it, because entries are made
        // from pooled names.
        KepStringPool::Create();
        KepResourceManager::Create();
        manager = KepResourceManager::GetInstance();
        manager->RegisterLoader(".txt", LoadTestResource);
    }

    void TearDown() override
    {
        KepResourceManager::Destroy();
        KepStringPool::Destroy();
        // Checked after Destroy, so resources that were still cached or held at the end of a test
        // must have been freed by the manager too.
        EXPECT_EQ(0, TestResource::s_live);
    }

    // Sets a single search path; false means it was not accepted.
    bool Search(const char* name)
    {
        const char* names[] = { name };
        return manager->SetSearchPaths(names, 1);
    }

    // The whole file through the search path, or "missing" / "unreadable".
    std::string ReadAll(const char* path)
    {
        std::unique_ptr<IKepStream> stream(manager->OpenFile(path));
        if (!stream)
            return "missing";
        std::string bytes(stream->GetSize(), '\0');
        if (!bytes.empty() && !stream->Read(static_cast<unsigned>(bytes.size()), &bytes[0]))
            return "unreadable";
        return bytes;
    }

    static const std::string& Body(KepResourceEntry* entry)
    {
        // The cast holds only for entries loaded by LoadTestResource, which creates a
        // TestResource.
        return static_cast<TestResource*>(entry->m_resource)->bytes;
    }
};

}

TEST_F(KepResourceManagerTest, PackedFilesOpenByTheirPathInAnyCase)
{
    ZipWriter zip;
    zip.AddStored("Menu\\Top.xml", "<top/>");
    zip.AddDeflated("Menu/Big.txt", std::string(20000, 'b'));
    zip.AddStored("Menu/Empty.txt", "");
    zip.AddDeflated("Menu/EmptyDeflated.txt", "");
    temp.WriteFile("Data/Ui.res", zip.Build());
    ASSERT_TRUE(Search("Data"));

    // A pack's contents appear under its own path without the extension, so Data/Ui.res serves
    // Data/Ui/. The entry was stored with a backslash and other case, and both must still match.
    EXPECT_EQ("<top/>", ReadAll("data/ui/menu/TOP.XML"));
    EXPECT_EQ(std::string(20000, 'b'), ReadAll("Data/Ui/Menu/Big.txt"));
    EXPECT_EQ("", ReadAll("Data/Ui/Menu/Empty.txt"));
    EXPECT_EQ("", ReadAll("Data/Ui/Menu/EmptyDeflated.txt"));
    EXPECT_EQ("missing", ReadAll("Data/Ui/Menu/Other.xml"));
    // The pack itself stays a loose file.
    EXPECT_NE("missing", ReadAll("Data/Ui.res"));

    std::unique_ptr<IKepStream> empty(manager->OpenFile("Data/Ui/Menu/Empty.txt"));
    char byte;
    EXPECT_FALSE(empty->Read(1, &byte));
    // Reading past the end of an empty file is reported as the end of the stream, not as an I/O
    // error.
    EXPECT_EQ(IKepStream::StreamEOS, empty->GetStatus());
    EXPECT_EQ("Data", std::string(manager->GetSearchPath()));
}

TEST_F(KepResourceManagerTest, EntryStreamsOfOnePackAreIndependent)
{
    ZipWriter zip;
    const std::string deflated(30000, 'd');
    const std::string stored = "stored bytes of the second entry";
    zip.AddDeflated("A.txt", deflated);
    zip.AddStored("B.txt", stored);
    zip.AddStored("C.txt", "third");
    temp.WriteFile("Res.res", zip.Build());
    ASSERT_TRUE(Search("Res"));

    // Repeated so that streams are also opened after earlier ones on the same pack were closed.
    for (int round = 0; round < 3; ++round)
    {
        std::unique_ptr<IKepStream> a(manager->OpenFile("Res/A.txt"));
        std::unique_ptr<IKepStream> b(manager->OpenFile("Res/B.txt"));
        ASSERT_TRUE(a && b);
        std::string readA;
        std::string readB;
        char chunk[7];
        // Interleaved small reads: each stream keeps its own place in the shared pack file.
        for (int step = 0; step < 10000 && (readA.size() < deflated.size() || readB.size() < stored.size()); ++step)
        {
            // Asks for no more than is left, so no read runs past the end. The 30000 bytes take
            // 4286 reads of up to 7 and the 32 stored bytes take 7 of up to 5, well within the
            // 10000 steps.
            unsigned sizeA = static_cast<unsigned>(std::min<size_t>(7, deflated.size() - readA.size()));
            unsigned sizeB = static_cast<unsigned>(std::min<size_t>(5, stored.size() - readB.size()));
            if (sizeA > 0)
            {
                ASSERT_TRUE(a->Read(sizeA, chunk));
                readA.append(chunk, sizeA);
            }
            if (sizeB > 0)
            {
                ASSERT_TRUE(b->Read(sizeB, chunk));
                readB.append(chunk, sizeB);
            }
        }
        EXPECT_EQ(deflated, readA);
        EXPECT_EQ(stored, readB);
        // Closes one stream while b is still open; the pack must stay usable for a third entry.
        a.reset();
        EXPECT_EQ("third", ReadAll("Res/C.txt"));
    }
    // Closed entry streams leave no handle behind once the search path is set again.
    ASSERT_TRUE(Search("Res"));
    // Windows refuses to delete a file held open without delete sharing, so success here shows
    // that the pack was closed.
    EXPECT_TRUE(DeleteFileA(temp.Join("Res.res").c_str()));
}

TEST_F(KepResourceManagerTest, DamagedEntriesFailToReadWithAnIoError)
{
    ZipWriter zip;
    ZipWriter::Entry entry;
    entry.name = "WrongCrc.txt";
    entry.data = "checked bytes";
    entry.wrongCrc = true;
    zip.Add(entry);
    entry.name = "WrongCrcDeflated.txt";
    // Method 8 is deflate in the zip format. The same entry object is reused, so fields keep their
    // values until they are changed.
    entry.method = 8;
    zip.Add(entry);
    entry.name = "Cut.txt";
    entry.data = std::string(5000, 'c') + "tail";
    // Reset so that only the missing data can make this entry fail. Six bytes are too few to hold
    // the compressed 5004.
    entry.wrongCrc = false;
    entry.cutCompressedTo = 6;
    zip.Add(entry);
    temp.WriteFile("Res.res", zip.Build());
    ASSERT_TRUE(Search("Res"));

    for (const char* path : { "Res/WrongCrc.txt", "Res/WrongCrcDeflated.txt", "Res/Cut.txt" })
    {
        std::unique_ptr<IKepStream> stream(manager->OpenFile(path));
        // The damage does not stop the entry from opening; it shows only when the data is read.
        ASSERT_NE(nullptr, stream) << path;
        std::string bytes(stream->GetSize(), '\0');
        // Reads the full size, because a CRC over the whole entry can be judged only once the last
        // byte is there.
        EXPECT_FALSE(stream->Read(static_cast<unsigned>(bytes.size()), &bytes[0])) << path;
        EXPECT_EQ(IKepStream::StreamIOError, stream->GetStatus()) << path;
    }
}

// The directory promises data the pack does not hold: that entry does not open, the others do.
TEST_F(KepResourceManagerTest, AnEntryOutsideThePackFailsToOpenAndTheRestRead)
{
    ZipWriter zip;
    zip.AddStored("Far.txt", "far bytes");
    zip.AddDeflated("Near.txt", std::string(400, 'n'));
    std::string pack = zip.Build();
    // The zip end record is 22 bytes long when it has no comment, and the offset of the central
    // directory is stored 16 bytes into it, low byte first. Two of its four bytes are enough, as
    // this pack is far smaller than 64 KB.
    const size_t end = pack.size() - 22;
    const unsigned directoryOffset =
        static_cast<unsigned char>(pack[end + 16]) | static_cast<unsigned char>(pack[end + 17]) << 8;
    // The first central header's local header offset.
    for (int i = 0; i < 4; ++i)
        pack[directoryOffset + 42 + i] = static_cast<char>((0x10000000u >> (8 * i)) & 0xFF);
    // Far.txt now claims to start at 0x10000000, 256 MB into a pack of a few hundred bytes at
    // most.
    temp.WriteFile("Res.res", pack);
    ASSERT_TRUE(Search("Res"));

    // The entry is still listed from the directory; only opening it fails.
    EXPECT_NE(nullptr, manager->FindEntry("Res/Far.txt"));
    EXPECT_EQ("missing", ReadAll("Res/Far.txt"));
    EXPECT_EQ(std::string(400, 'n'), ReadAll("Res/Near.txt"));
}

TEST_F(KepResourceManagerTest, LooseFilesShadowPackedOnes)
{
    ZipWriter zip;
    zip.AddStored("A.set", "packed");
    zip.AddStored("OnlyPacked.set", "only in the pack");
    temp.WriteFile("Res/Script.res", zip.Build());
    temp.WriteFile("Res/Script/A.set", "loose");
    ASSERT_TRUE(Search("Res"));

    // The pack and the folder both supply this path. The entry found must be the loose one, while
    // files that only the pack has stay readable.
    KepResourceEntry* entry = manager->FindEntry("res/script/a.set");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(static_cast<unsigned>(KepResourceEntry::FlagLoose), entry->m_flags);
    EXPECT_EQ("loose", ReadAll("Res/Script/A.set"));
    EXPECT_EQ("only in the pack", ReadAll("Res/Script/OnlyPacked.set"));
}

TEST_F(KepResourceManagerTest, PackRegisteredLastIsFoundFirst)
{
    // Res.res is registered before the scan of Res finds Res/Script.res; both hold Res/Script/X.dat.
    ZipWriter outer;
    outer.AddStored("Script/X.dat", "outer");
    outer.AddStored("Script/OuterOnly.dat", "outer only");
    temp.WriteFile("Res.res", outer.Build());
    ZipWriter inner;
    inner.AddStored("X.dat", "inner");
    temp.WriteFile("Res/Script.res", inner.Build());
    ASSERT_TRUE(Search("Res"));
    EXPECT_EQ("inner", ReadAll("Res/Script/X.dat"));
    // The pack asked first lacks this file, so the lookup has to go on to Res.res.
    EXPECT_EQ("outer only", ReadAll("Res/Script/OuterOnly.dat"));
}

TEST_F(KepResourceManagerTest, PackNamedLikeTheSearchPathRegistersWithoutDirectory)
{
    ZipWriter zip;
    zip.AddStored("Script/X.set", "from Res.res");
    temp.WriteFile("Res.res", zip.Build());
    // There is no folder Res here, so the pack alone has to make the search path valid.
    ASSERT_TRUE(Search("Res"));
    KepResourceEntry* pack = manager->FindEntry("Res.res");
    ASSERT_NE(nullptr, pack);
    // A pack in the current directory has no folder part, which is stored as null and not as an
    // empty string.
    EXPECT_EQ(nullptr, pack->m_directory);
    EXPECT_EQ("from Res.res", ReadAll("res/script/x.set"));
}

TEST_F(KepResourceManagerTest, ResourcesAreCountedAndPurged)
{
    temp.WriteFile("Res/A.txt", "alpha");
    temp.WriteFile("Res/B.txt", "beta");
    ASSERT_TRUE(Search("Res"));

    KepResourceEntry* entry = manager->AcquireResource("Res/A.txt", false);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ("alpha", Body(entry));
    EXPECT_STREQ("Res", KepGetLoadDirectory());
    manager->ReleaseEntry(entry);
    // The count is back at 0 but nothing was purged, so the cached resource is handed out again
    // and g_loads stays at 1.
    EXPECT_EQ(entry, manager->AcquireResource("res/a.txt", false));
    EXPECT_EQ(1, g_loads);
    manager->ReleaseEntry(entry);
    manager->PurgeUnused();
    // The purge frees the resource but keeps the entry, as its file is still there. The old
    // pointer therefore matches the next acquire, which has to load again.
    EXPECT_EQ(nullptr, entry->m_resource);
    EXPECT_EQ(entry, manager->AcquireResource("Res/A.txt", false));
    EXPECT_EQ(2, g_loads);

    // Held twice, released once: survives the purge.
    manager->AcquireResource("Res/A.txt", false);
    manager->ReleaseEntry(entry);
    manager->PurgeUnused();
    EXPECT_NE(nullptr, entry->m_resource);
    manager->ReleaseEntry(entry);
    // One release more than there were holds: the count must stop at 0 and not go negative.
    manager->ReleaseEntry(entry);
    EXPECT_EQ(0, entry->m_refCount);

    // A reload replaces an unheld resource and computes the CRC.
    KepResourceEntry* b = manager->AcquireResource("Res/B.txt", true);
    ASSERT_NE(nullptr, b);
    // The entry keeps the CRC without the final inversion, so it is the complement of the value a
    // zip stores.
    EXPECT_EQ(~ZipWriter::Crc32("beta"), b->m_crc);
    EXPECT_EQ(3, g_loads);
}

TEST_F(KepResourceManagerTest, LoadersAreChosenByExtension)
{
    temp.WriteFile("Res/Mesh.Dat", "mesh");
    temp.WriteFile("Res/NoLoader.bin", "bin");
    temp.WriteFile("Res/Refused.eft", "eft");
    ASSERT_TRUE(Search("Res"));
    EXPECT_FALSE(manager->RegisterLoader("dat", LoadTestResource));
    EXPECT_TRUE(manager->RegisterLoader(".Dat", RefuseEverything));
    // Only the part from the dot counts, in any case. This therefore replaces the loader just set
    // for ".Dat", and Court.dat gets LoadTestResource as well. A name without a dot, like "dat"
    // above, is refused.
    EXPECT_TRUE(manager->RegisterLoader("mesh.DAT", LoadTestResource));
    EXPECT_TRUE(manager->RegisterLoader(".eft", RefuseEverything));

    EXPECT_EQ(&LoadTestResource, manager->FindLoader("Court.dat"));
    EXPECT_EQ(nullptr, manager->FindLoader("NoExtension"));
    EXPECT_EQ(nullptr, manager->FindLoader("x.bin"));

    KepResourceEntry* mesh = manager->AcquireResource("Res/Mesh.Dat", false);
    ASSERT_NE(nullptr, mesh);
    // The loader does not set m_entry, so the manager has to link the resource to its entry after
    // loading.
    EXPECT_EQ(mesh, mesh->m_resource->m_entry);
    manager->ReleaseEntry(mesh);

    KepResourceEntry* refused = manager->FindEntry("Res/Refused.eft");
    EXPECT_EQ(nullptr, manager->AcquireResource("Res/Refused.eft", false));
    // A load that fails must not leave a hold behind, or the entry could never be purged.
    EXPECT_EQ(0, refused->m_refCount);
    EXPECT_EQ(nullptr, manager->AcquireResource("Res/NoLoader.bin", false));
    EXPECT_EQ(nullptr, manager->AcquireResource("Res/Missing.txt", false));

    // Loaded by path: a new resource, not the entry's own.
    std::unique_ptr<KepResInstance> loose(manager->LoadByPath("Res/Mesh.Dat", false));
    ASSERT_NE(nullptr, loose);
    // The entry was released but not purged, so it still has its own resource to compare with. The
    // one loaded by path belongs to the caller.
    EXPECT_NE(mesh->m_resource, loose.get());
}

TEST_F(KepResourceManagerTest, SearchPathsDropWhatIsNoLongerThere)
{
    temp.WriteFile("Res/A.txt", "alpha");
    temp.WriteFile("Res/Held.txt", "held");
    temp.WriteFile("Other/C.txt", "gamma");
    ASSERT_TRUE(Search("Res"));
    const int resEntries = manager->GetEntryCount();
    KepResourceEntry* held = manager->AcquireResource("Res/Held.txt", false);
    ASSERT_NE(nullptr, held);

    // Neither a folder nor a pack: nothing changes but every entry is known by name only.
    EXPECT_FALSE(Search("Nowhere"));
    EXPECT_STREQ("Res", manager->GetSearchPath());
    EXPECT_EQ(resEntries, manager->GetEntryCount());
    // The entry still exists but no longer says where its data is, so it cannot be opened.
    EXPECT_EQ("missing", ReadAll("Res/A.txt"));
    // Entry lookups ignore case, but the folder named as a search path must match exactly.
    EXPECT_FALSE(Search("res"));

    ASSERT_TRUE(Search("Other"));
    EXPECT_STREQ("Other", manager->GetSearchPath());
    EXPECT_EQ(nullptr, manager->FindEntry("Res/A.txt"));
    EXPECT_EQ("gamma", ReadAll("Other/C.txt"));
    // The held entry stays until released and purged.
    EXPECT_EQ(held, manager->FindEntry("Res/Held.txt"));
    // The hold keeps the entry and its loaded resource, yet the file itself is outside the new
    // search path and does not open.
    EXPECT_EQ("missing", ReadAll("Res/Held.txt"));
    manager->ReleaseEntry(held);
    manager->PurgeUnused();
    // With the hold gone and no file behind it, the purge removes the entry itself and not just
    // its resource.
    EXPECT_EQ(nullptr, manager->FindEntry("Res/Held.txt"));

    const char* both[] = { "Res", "Other" };
    ASSERT_TRUE(manager->SetSearchPaths(both, 2));
    EXPECT_STREQ("Res;Other", manager->GetSearchPath());
    EXPECT_EQ("alpha", ReadAll("Res/A.txt"));
}

TEST_F(KepResourceManagerTest, PathsBeyondTheSharedBuffersAreRefused)
{
    temp.MakeFolder("Res");
    ASSERT_TRUE(Search("Res"));
    const std::string longPath = "Res/" + std::string(1500, 'p') + "/File.txt";
    EXPECT_EQ(nullptr, manager->FindEntry(longPath.c_str()));
    EXPECT_EQ(nullptr, manager->AcquireResource(longPath.c_str(), false));
    const char* longDir = KepIntern(("Res/" + std::string(1030, 'q')).c_str(), false);
    // Adds the entry from ready-made parts, so the length is first tested when the stream is
    // opened. The folder alone has 1034 characters, and FlagLoose makes the manager look for a
    // file on disk, for which it must build the full path.
    KepResourceEntry* entry = manager->GetOrAddEntry(longDir, KepIntern("File.txt", false));
    entry->m_flags = KepResourceEntry::FlagLoose;
    EXPECT_EQ(nullptr, manager->OpenEntryStream(entry));
}

TEST_F(KepResourceManagerTest, PackOfACommonZipToolReadsByteIdentical)
{
    const std::string& fixtures = g_fixtures;
    const std::string pack = TempDirectory::ReadFile(fixtures + "/CommonTool.res");
    ASSERT_FALSE(pack.empty()) << "fixture missing";
    temp.WriteFile("CommonTool.res", pack);
    ASSERT_TRUE(Search("CommonTool"));
    for (const char* name : { "Script/Lobby.xml", "Script/ETC/Big.txt", "Script/ETC/Noise.bin", "Mesh/Court.Dat",
                              "Empty.txt", "Stored.txt" })
    {
        // The expected bytes come from unpacked copies next to the fixture pack. Only the pack was
        // written to the temporary directory, so ReadAll cannot pick up a loose file instead.
        const std::string expected = TempDirectory::ReadFile(fixtures + "/CommonTool/" + name);
        EXPECT_EQ(expected, ReadAll(("CommonTool/" + std::string(name)).c_str())) << name;
    }
}
