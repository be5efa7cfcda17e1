/*
 * Checks how the object and house lists are read and searched. INI text goes in from memory or
 * from installed fixture files, and the resulting list is flattened to one string, so number, id,
 * path and order are compared together. Both lists are singletons that keep their entries between
 * calls, so tests clear or reload them before comparing.
 */
#include "client/MapMgr/files/MapHouseRes.h"
#include "client/MapMgr/files/MapObjRes.h"

#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"
#include "tests/MapMgr/MapFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// "number:id:path" of every entry, '|' between them.
std::string Entries(const MapObjRes& list)
{
    std::string text;
    for (int index = 0; index < list.GetCount(); ++index)
    {
        const MapResEntry* entry = list.GetByIndex(index);
        // The separator goes in front of each entry but the first. A key that was missing shows as
        // its default, so an entry with no keys at all reads "0: : ".
        text += (text.empty() ? "" : "|") + std::to_string(entry->m_number) + ":" + entry->m_id + ":" + entry->m_path;
    }
    return text;
}

// Takes the text by value because the stream wants a writable pointer; the copy also outlives the
// stream, which is destroyed first. The list is cleared beforehand so that the result holds this
// text's entries alone.
std::string ReadObjects(std::string text)
{
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromMemory(reinterpret_cast<unsigned char*>(&text[0]),
                                                                        static_cast<unsigned>(text.size())));
    MapObjRes* list = MapObjRes::GetInstance();
    list->Clear();
    list->ReadIni(stream.get());
    return Entries(*list);
}

struct ListCase
{
    const char* what;
    const char* text;
    const char* entries;
};

// The second case shows that position matters, not the name: [Tree] is skipped as the first
// section, [Default] itself becomes the blank entry "0: : " and [Rock] follows as "0:Rock: ". A
// Default section somewhere is still needed for anything to be read.
const ListCase kListCases[] = {
    { "every section after Default is an entry, names repeating",
      "[Default]\r\n[Object]\r\nObj_Number = 3\r\nObj_ID = Tree\r\nObj_Path = Res/MapRes/Tree.dat\r\n"
      "[Object]\r\nObj_Number = 4\r\nObj_ID = Rock\r\nObj_Path = Res/MapRes/Rock.dat\r\n",
      "3:Tree:Res/MapRes/Tree.dat|4:Rock:Res/MapRes/Rock.dat" },
    { "the first section is never an entry, even when Default comes later",
      "[Tree]\r\nObj_ID = Tree\r\n[Default]\r\n[Rock]\r\nObj_ID = Rock\r\n", "0: : |0:Rock: " },
    { "missing keys read as 0 and a single space", "[Default]\r\n[Object]\r\nObj_ID = Bush\r\n", "0:Bush: " },
    { "without a Default section nothing is read", "[Object]\r\nObj_ID = Tree\r\n[Object]\r\nObj_ID = Rock\r\n", "" },
    { "a text that is no INI file reads nothing", "", "" },
};

TEST(MapObjRes, ReadsEverySectionAfterTheFirstOnceTheFileHasADefault)
{
    ScopedMapResources lists;
    for (const ListCase& list : kListCases)
    {
        SCOPED_TRACE(list.what);
        EXPECT_EQ(list.entries, ReadObjects(list.text));
    }
}

// Tree_A and tree_a differ only in case, so a search by id meets both and must return the earlier
// one, A.dat; the later one is still reachable by position 2. The whole id has to match, so Tree
// finds nothing.
TEST(MapObjRes, LooksEntriesUpByPositionAndByIdIgnoringCase)
{
    ScopedMapResources lists;
    ReadObjects(
        "[Default]\r\n[O]\r\nObj_ID = Tree_A\r\nObj_Path = A.dat\r\n[O]\r\nObj_ID = Rock\r\nObj_Path = B.dat\r\n"
        "[O]\r\nObj_ID = tree_a\r\nObj_Path = C.dat\r\n");
    MapObjRes* list = MapObjRes::GetInstance();
    ASSERT_EQ(3, list->GetCount());
    EXPECT_EQ(nullptr, list->GetByIndex(-1));
    EXPECT_EQ(nullptr, list->GetByIndex(3));
    ASSERT_NE(nullptr, list->GetByIndex(2));
    EXPECT_STREQ("C.dat", list->GetByIndex(2)->m_path);
    ASSERT_NE(nullptr, list->FindById("TREE_a"));
    EXPECT_STREQ("A.dat", list->FindById("TREE_a")->m_path);
    EXPECT_EQ(nullptr, list->FindById("Tree"));
}

TEST(MapObjRes, LoadsTheInstalledListAndAReloadReplacesIt)
{
    MapFixtureTree tree;
    MapObjRes* list = MapObjRes::GetInstance();
    list->Load();
    const int count = list->GetCount();
    EXPECT_EQ(3, count);
    // A second load must replace the entries: the count stays 3 instead of growing to 6.
    list->Load();
    EXPECT_EQ(count, list->GetCount());
    ASSERT_NE(nullptr, list->FindById("Bush"));
    EXPECT_STREQ("Res/MapRes/Object/Bush.dat", list->FindById("Bush")->m_path);
    list->Clear();
    EXPECT_EQ(0, list->GetCount());
}

TEST(MapObjRes, InstalledCaseListsReadAsTheirSectionsSay)
{
    MapFixtureTree tree;
    struct Case
    {
        const char* file;
        const char* entries;
    } const cases[] = {
        { "Res/MapSet/Script/Cases/DefaultSecond.ini", "0: : |7:Well:Res/MapRes/Object/Well.dat" },
        { "Res/MapSet/Script/Cases/NoPath.ini", "1:Tree: |2:Rock:Res/MapRes/Object/Rock.dat" },
        { "Res/MapSet/Script/Cases/NoDefault.ini", "" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(c.file, "set", nullptr));
        ASSERT_NE(nullptr, stream);
        MapObjRes::GetInstance()->Clear();
        MapObjRes::GetInstance()->ReadIni(stream.get());
        EXPECT_EQ(c.entries, Entries(*MapObjRes::GetInstance()));
    }
}

TEST(MapObjRes, AMissingFileLeavesTheListEmpty)
{
    ScopedMapResources lists;
    ScopedCurrentDirectory cwd(MapFixturesPath("Install/Res"));
    // Puts an entry in first, so that the empty list below shows that Load drops old entries even
    // when it finds no file.
    ReadObjects("[Default]\r\n[O]\r\nObj_ID = Tree\r\n");
    MapObjRes::GetInstance()->Load();
    EXPECT_EQ(0, MapObjRes::GetInstance()->GetCount());
}

TEST(MapHouseRes, LoadsTheInstalledShellsAndFindsThemByHouseIndex)
{
    MapFixtureTree tree;
    MapHouseRes* list = MapHouseRes::GetInstance();
    list->Load();
    list->Load();
    EXPECT_EQ(2, list->GetCount());
    // The argument is the house's own index, not a position: the list holds two shells, at
    // positions 0 and 1, yet 2 finds House_L02.
    ASSERT_NE(nullptr, list->FindByIndex(2));
    EXPECT_STREQ("House_L02", list->FindByIndex(2)->m_id);
    EXPECT_STREQ("Res/MapRes/InHouseRes/Mesh00/L02.dat", list->FindByIndex(2)->m_path);
    EXPECT_EQ(nullptr, list->FindByIndex(3));
}

}
