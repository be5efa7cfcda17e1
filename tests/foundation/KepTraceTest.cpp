/*
 * Checks the trace, format and error helpers, mainly where they cut a text and who owns the buffer
 * they return. Traces are read back per thread, while a temporary text lasts until the next call.
 * Errors are observed through a recorder that collects the message boxes, and the debug pointers
 * live in a small table that outlasts a test.
 */
#include "engine/foundation/KepTrace.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepText.h"
#include "tests/support/handdown/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

TEST(KepTrace, TracesAreKeptAndCutToTheirBuffers)
{
    KepTraceA("%s %d\n", "frame", 12);
    EXPECT_STREQ("frame 12\n", KepGetTraceMsgA());
    KepTraceW(L"%s=%d\n", L"wide", 3);
    EXPECT_STREQ(L"wide=3\n", KepGetTraceMsgW());

    const std::string longText(3000, 'a');
    KepTraceA("%s", longText.c_str());
    EXPECT_EQ(1023u, std::strlen(KepGetTraceMsgA()));
    const std::wstring longWide(3000, L'b');
    KepTraceW(L"%s", longWide.c_str());
    EXPECT_EQ(1023u, std::wcslen(KepGetTraceMsgW()));
}

TEST(KepTrace, FormatCutsToTheCallersSize)
{
    char buffer[12];
    // The filler shows any write past the given size. "abcdef-12345" cut to size 8 keeps seven
    // characters and puts the terminator at index 7, so index 8 must still be 'X'.
    std::memset(buffer, 'X', sizeof(buffer));
    KepFormat(buffer, 8, "%s-%d", "abcdef", 12345);
    EXPECT_STREQ("abcdef-", buffer);
    EXPECT_EQ('X', buffer[8]);
    // Size 0 writes nothing, not even a terminator, so the text of the call before remains.
    KepFormat(buffer, 0, "%s", "nothing");
    EXPECT_EQ('a', buffer[0]);
}

TEST(KepTrace, FormatTempKeepsOneTextUntilTheNextCallAndCutsIt)
{
    const char* first = KepFormatTemp("%s_%02d.%s", "Court", 7, "dds");
    EXPECT_STREQ("Court_07.dds", first);
    const char* second = KepFormatTemp("%d", 42);
    EXPECT_EQ(first, second) << "one buffer, overwritten by each call";
    EXPECT_STREQ("42", first);

    const std::string longText(5000, 'x');
    EXPECT_EQ(4095u, std::strlen(KepFormatTemp("%s", longText.c_str())));
}

// The refill thread of the music traces while the main thread does: each keeps its own text.
TEST(KepTrace, EachThreadReadsBackItsOwnTrace)
{
    // Both threads may set the flag, hence the atomic. Neither sets it back to false, so a
    // mismatch found once cannot be lost.
    std::atomic<bool> mixed(false);
    std::thread other(
        [&mixed]
        {
            for (int round = 0; round < 2000; ++round)
            {
                KepTraceA("other %d\n", round);
                // With a buffer shared by the threads, the other one's text could land between the
                // trace and this read.
                if (std::string(KepGetTraceMsgA()) != "other " + std::to_string(round) + "\n")
                    mixed = true;
            }
        });
    for (int round = 0; round < 2000; ++round)
    {
        KepTraceA("main %d\n", round);
        if (std::string(KepGetTraceMsgA()) != "main " + std::to_string(round) + "\n")
            mixed = true;
    }
    // The lambda refers to the local flag, so the thread must end before the flag is judged and
    // goes out of scope.
    other.join();
    EXPECT_FALSE(mixed);
}

TEST(KepTrace, ErrorsCarryFileAndLineAndShowABoxOnRequest)
{
    MessageBoxRecorder recorder;
    KepErrorA(false, "Mesh.cpp", 42, "bad %s", "vertex");
    EXPECT_TRUE(recorder.Boxes().empty());
    KepErrorA(true, "Mesh.cpp", 42, "bad %s", "vertex");
    KepErrorW(true, "Font.cpp", 7, L"glyph %d", 65);
    // Stops the test here if a box is missing, since the next lines index into the list.
    ASSERT_EQ(2u, recorder.Boxes().size());
    EXPECT_EQ(L"Mesh.cpp (42) : bad vertex", recorder.Boxes()[0].text);
    EXPECT_EQ(L"Font.cpp (7) : glyph 65", recorder.Boxes()[1].text);
    EXPECT_EQ(static_cast<UINT>(MB_OK), recorder.Boxes()[1].type);

    KepErrorA(true, "x.cpp", 1, "%s", std::string(5000, 'e').c_str());
    // The limit covers the whole message, including the file and line in front of it.
    EXPECT_EQ(1023u, recorder.Boxes()[2].text.size());
}

TEST(KepTrace, DebugPointersOutsideTheTableAreIgnored)
{
    int a = 0;
    int b = 0;
    // Slots 0 to 9 exist. 10 and -1 lie just outside and are neither stored nor read.
    SetDebugPointer(&a, 0);
    SetDebugPointer(&b, 9);
    SetDebugPointer(&b, 10);
    SetDebugPointer(&b, -1);
    EXPECT_EQ(&a, GetDebugPointer(0));
    EXPECT_EQ(&b, GetDebugPointer(9));
    EXPECT_EQ(nullptr, GetDebugPointer(10));
    EXPECT_EQ(nullptr, GetDebugPointer(-1));
    // The table would otherwise keep the addresses of two locals after they are gone.
    SetDebugPointer(nullptr, 0);
    SetDebugPointer(nullptr, 9);
}
