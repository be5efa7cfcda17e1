/*
 * Tests the functions that create streams over memory or files. The caller owns the returned
 * stream and gets null when a file cannot be opened or created. Without resources a file path is
 * opened as given; once they exist with search paths, reading goes through those paths instead.
 */
#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"
#include "tests/support/engine/ScopedResources.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(KepStreamFactory, MemoryStreamsReadTheCallersOrTheirOwnBlock)
{
    unsigned char data[4] = { 1, 2, 3, 4 };
    std::unique_ptr<IKepStream> borrowed(KepStreamFactory::OpenFromMemory(data, 4));
    ASSERT_NE(nullptr, borrowed);
    unsigned value = 0;
    EXPECT_TRUE(borrowed->ReadUInt32(&value));
    // The first byte is the lowest one.
    EXPECT_EQ(0x04030201u, value);

    unsigned char* block = nullptr;
    std::unique_ptr<IKepStream> owned(KepStreamFactory::OpenWithNewMemory(2, &block));
    ASSERT_NE(nullptr, owned);
    ASSERT_NE(nullptr, block);
    // The block is filled after the stream was opened, so the stream has to read it in place.
    block[0] = 0x34;
    block[1] = 0x12;
    unsigned short half = 0;
    EXPECT_TRUE(owned->ReadUInt16(&half));
    EXPECT_EQ(0x1234, half);
}

TEST(KepStreamFactory, FilesAreCreatedAndOpenedWithoutTheEngine)
{
    TempDirectory temp;
    const std::string path = temp.Join("made.bin");
    {
        // The inner scope destroys the writing stream, so the file is closed before it is opened
        // for reading.
        std::unique_ptr<IKepStream> created(KepStreamFactory::CreateFileA(path.c_str()));
        ASSERT_NE(nullptr, created);
        EXPECT_TRUE(created->WriteLine("hello"));
    }
    std::unique_ptr<IKepStream> opened(KepStreamFactory::OpenFromFile(path.c_str()));
    ASSERT_NE(nullptr, opened);
    char line[16];
    EXPECT_TRUE(opened->ReadLine(line, sizeof(line)));
    EXPECT_STREQ("hello", line);

    EXPECT_EQ(nullptr, KepStreamFactory::OpenFromFile(temp.Join("missing.bin").c_str()));
    EXPECT_EQ(nullptr, KepStreamFactory::CreateFileA(temp.Join("no/such/folder.bin").c_str()));
}

TEST(KepStreamFactory, OpensThroughTheSearchPathOnceResourcesExist)
{
    TempDirectory temp;
    temp.WriteFile("Res/Script/Config.txt", "from the search path");
    temp.WriteFile("Outside.txt", "outside");
    ScopedCurrentDirectory cwd(temp.Path());
    ScopedResources resources;
    // A relative name, so the current directory has to be set before the search paths.
    const char* names[] = { "Res" };
    ASSERT_TRUE(resources.Get()->SetSearchPaths(names, 1));

    // Differs from the file's name only in letter case, which the lookup ignores.
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromFile("res/script/CONFIG.txt"));
    ASSERT_NE(nullptr, stream);
    std::string text(stream->GetSize(), '\0');
    EXPECT_TRUE(stream->Read(static_cast<unsigned>(text.size()), &text[0]));
    EXPECT_EQ("from the search path", text);
    EXPECT_EQ(nullptr, KepStreamFactory::OpenFromFile("Res/Script/Missing.txt"));
    // This file exists in the current directory but outside Res, so there is no fallback to a
    // plain open.
    EXPECT_EQ(nullptr, KepStreamFactory::OpenFromFile("Outside.txt"));
}
