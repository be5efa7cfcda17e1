/*
 * Checks crash-dump naming, formatting and writing, first inside the test process and then in a
 * child that really crashes. The in-process tests hand the filter a made-up exception. The child
 * tests judge from outside, by exit code and by the files left in Save. Both work in a temporary
 * folder, because dumps go to the relative path ./Save and so land wherever the current directory
 * points.
 */
#include "client/app/CrashDump.h"

#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Returns bare file names, so callers put the folder back in front before reading one. A folder
// that doesn't exist gives the same empty list as one without dumps.
std::vector<std::string> DumpFiles(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "/*.dmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// Runs the child in folder and returns its exit code.
DWORD RunChild(const std::string& folder, const char* argument)
{
    std::string commandLine = "\"" + TestProgramPath("CrashDumpChild.exe") + "\" " + argument;
    STARTUPINFOA startup = { sizeof(startup) };
    PROCESS_INFORMATION process = {};
    // CreateProcessA takes the command line as a non-const pointer, hence a writable copy. The
    // iterator range leaves out the terminator, so it is added by hand.
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process))
        return ~0u;
    // Also the result for a child that never started or had to be terminated, so neither case can
    // pass for exit code 0 or for the access violation.
    DWORD exitCode = ~0u;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &exitCode);
    else
    {
        // A child that hangs must not outlive the test.
        TerminateProcess(process.hProcess, exitCode);
        // TerminateProcess returns before the process is gone. The child has the temporary folder
        // as its current directory, so it gets up to 5 seconds to let go of it.
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

// Calls the filter directly, without raising anything. The record is invented, but the context is
// captured from the running thread so the dump describes a real register state.
LONG CallFilterHere()
{
    CONTEXT context = {};
    RtlCaptureContext(&context);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    EXCEPTION_POINTERS pointers = { &record, &context };
    return WriteCrashDump(&pointers);
}

}

TEST(CrashDump, NamesTheFileWithoutLeadingZeros)
{
    struct Case
    {
        WORD year, month, day, hour, minute, second;
        const char* expected;
    };
    const Case cases[] = {
        { 2026, 3, 5, 7, 8, 9, "./Save/2026-3-5_7_8_9.dmp" },
        { 2026, 12, 31, 23, 59, 0, "./Save/2026-12-31_23_59_0.dmp" },
    };
    for (const Case& c : cases)
    {
        SYSTEMTIME time = {};
        time.wYear = c.year;
        time.wMonth = c.month;
        time.wDay = c.day;
        time.wHour = c.hour;
        time.wMinute = c.minute;
        time.wSecond = c.second;
        char path[MAX_PATH];
        ASSERT_GT(FormatCrashDumpPath(path, sizeof(path), time), 0);
        EXPECT_STREQ(c.expected, path);
    }
}

TEST(CrashDump, DumpPrintfCutsAndTerminatesLongTexts)
{
    char buffer[8];
    // Eight bytes hold seven characters and the terminator, so "far too long" is cut to "far too".
    // A cut shows as a negative result, a text that fits as its length.
    EXPECT_LT(DumpPrintf(buffer, sizeof(buffer), "%s", "far too long"), 0);
    EXPECT_STREQ("far too", buffer);
    EXPECT_EQ(2, DumpPrintf(buffer, sizeof(buffer), "%d", 42));
    EXPECT_STREQ("42", buffer);
}

TEST(CrashDump, FilterWritesDumpIntoSaveAndFallsBackWithoutIt)
{
    TempDirectory folder;
    ScopedCurrentDirectory current(folder.Path());

    // Must run before Save is made: with no folder to write into, the filter passes the exception
    // on instead of claiming it.
    EXPECT_EQ(EXCEPTION_CONTINUE_SEARCH, CallFilterHere());

    ASSERT_TRUE(folder.MakeFolder("Save"));
    EXPECT_EQ(EXCEPTION_EXECUTE_HANDLER, CallFilterHere());
    std::vector<std::string> dumps = DumpFiles(folder.Join("Save"));
    ASSERT_EQ(1u, dumps.size());
    std::string image = TempDirectory::ReadFile(folder.Join("Save/" + dumps[0]));
    EXPECT_EQ("MDMP", image.substr(0, 4));
}

TEST(CrashDump, CrashingChildWritesDumpAndEndsWithoutSystemReport)
{
    TempDirectory folder;
    ASSERT_TRUE(folder.MakeFolder("Save"));

    // Any argument other than "crash" makes the child install the handler and return 0, which
    // shows that installing alone writes no dump.
    EXPECT_EQ(0u, RunChild(folder.Path(), "run"));
    EXPECT_TRUE(DumpFiles(folder.Join("Save")).empty());

    // The filter's EXCEPTION_EXECUTE_HANDLER ends the process with the exception code.
    EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), RunChild(folder.Path(), "crash"));
    std::vector<std::string> dumps = DumpFiles(folder.Join("Save"));
    ASSERT_EQ(1u, dumps.size());
    EXPECT_EQ("MDMP", TempDirectory::ReadFile(folder.Join("Save/" + dumps[0])).substr(0, 4));
}
