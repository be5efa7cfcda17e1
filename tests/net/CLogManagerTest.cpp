/*
 * Drives the shared CLogManager instance with a settable clock and a temporary directory, then
 * compares the day's file byte for byte with the expected UTF-16 text. What goes to the debugger
 * is read back through the capture instead. The fixture sets directory, clock and a starting time,
 * but leaves the file log off, so a test that expects a file has to enable it first. The last test
 * stands apart and checks GetModuleDirectory.
 */
#include "client/net/CLogManager.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/net/NetLogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Global because the clock is a plain function that gets no context; changing it in mid-test moves
// the time of the next log line.
SYSTEMTIME g_now;

void FixedClock(SYSTEMTIME* localTime)
{
    *localTime = g_now;
}

void SetNow(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    // Clears the fields not set below, so no weekday or milliseconds carry over.
    g_now = SYSTEMTIME();
    g_now.wYear = year;
    g_now.wMonth = month;
    g_now.wDay = day;
    g_now.wHour = hour;
    g_now.wMinute = minute;
    g_now.wSecond = second;
}

// Low byte first: L'A' (0x0041) becomes 41 00. Only the lower 16 bits of a unit are kept, which
// fits the 16-bit wchar_t of Windows.
std::vector<uint8_t> Utf16(const std::wstring& text)
{
    std::vector<uint8_t> bytes;
    for (wchar_t unit : text)
    {
        bytes.push_back(uint8_t(unit));
        bytes.push_back(uint8_t(unit >> 8));
    }
    return bytes;
}

std::vector<uint8_t> WithMark(const std::wstring& text)
{
    std::vector<uint8_t> bytes = { 0xFF, 0xFE };
    const std::vector<uint8_t> body = Utf16(text);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

class LogManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_directory = m_folder.Path() + "/";
        CLogManager::GetInstance()->SetDirectory(m_directory.c_str());
        CLogManager::GetInstance()->SetClock(FixedClock);
        SetNow(2024, 3, 5, 7, 8, 9);
    }

    // A missing file and an empty one both give an empty result. Binary mode keeps "\r\n" from
    // being folded into "\n", which would hide what the tests check.
    std::vector<uint8_t> Read(const char* name)
    {
        std::vector<uint8_t> bytes;
        FILE* file = fopen((m_directory + name).c_str(), "rb");
        if (!file)
            return bytes;
        // An int, so that the byte 0xFF, the first of the mark, stays distinct from EOF.
        int byte;
        while ((byte = fgetc(file)) != EOF)
            bytes.push_back(uint8_t(byte));
        fclose(file);
        return bytes;
    }

    NetLogCapture m_capture; // also resets the manager after each test
    TempDirectory m_folder;
    std::string m_directory;
};
}

TEST_F(LogManagerTest, FirstLineOfTheDayStartsTheFileWithAByteOrderMark)
{
    CLogManager* log = CLogManager::GetInstance();
    log->EnableFileLog(1);
    log->WriteLog(L"Connect %ls %d\n", L"login", 5);
    SetNow(2024, 3, 5, 23, 59, 59);
    log->WriteLog(L"second\n");
    EXPECT_EQ(WithMark(L"[20240305 07:08:09] Connect login 5\r\n[20240305 23:59:59] second\r\n"), Read("20240305.txt"));

    // The date alone switches files: nothing is enabled again, and the new file gets its own mark.
    SetNow(2024, 3, 6, 0, 0, 1);
    log->WriteLog(L"next day\n");
    EXPECT_EQ(WithMark(L"[20240306 00:00:01] next day\r\n"), Read("20240306.txt"));
}

TEST_F(LogManagerTest, TurnsOnlyALoneFinalLineFeedIntoCrLf)
{
    struct Case
    {
        const wchar_t* message;
        const wchar_t* stored;
    };
    const Case cases[] = {
        { L"lone\n", L"lone\r\n" }, { L"already\r\n", L"already\r\n" },
        { L"none", L"none" },       { L"inner\nline", L"inner\nline" },
        { L"\n", L"\r\n" },
    };
    CLogManager::GetInstance()->EnableFileLog(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stored);
        // All cases log on the same day, so the previous file must go or its line would come
        // first.
        DeleteFileA((m_directory + "20240305.txt").c_str());
        CLogManager::GetInstance()->WriteLog(L"%ls", c.message);
        EXPECT_EQ(WithMark(std::wstring(L"[20240305 07:08:09] ") + c.stored), Read("20240305.txt"));
    }
}

TEST_F(LogManagerTest, KeepsRoomForTheCarriageReturnOfAFullLine)
{
    CLogManager::GetInstance()->EnableFileLog(1);
    // The prefix is 20 characters, so the message is kLineMax - 20 long with its line feed. The
    // added carriage return makes the stored line kLineMax + 1.
    const std::wstring prefix = L"[20240305 07:08:09] ";
    // The stamped line fills its limit exactly and ends in a line feed.
    const std::wstring message = std::wstring(size_t(CLogManager::kLineMax) - prefix.size() - 1, L'x') + L"\n";
    CLogManager::GetInstance()->WriteLog(L"%ls", message.c_str());
    const std::vector<uint8_t> stored = Read("20240305.txt");
    EXPECT_EQ(WithMark(prefix + message.substr(0, message.size() - 1) + L"\r\n"), stored);
}

TEST_F(LogManagerTest, CutsLongMessagesAtTheirLimits)
{
    CLogManager::GetInstance()->EnableFileLog(1);
    const std::wstring message(3000, L'y');
    CLogManager::GetInstance()->WriteLog(L"%ls\n", message.c_str());
    const std::vector<std::wstring> lines = m_capture.Lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(size_t(CLogManager::kMessageMax), lines[0].size());
    // Two bytes of mark, then two bytes per character.
    EXPECT_EQ(2u + 2u * size_t(CLogManager::kLineMax), Read("20240305.txt").size());
}

TEST_F(LogManagerTest, WithoutTheFileLogOnlyTheDebuggerHearsIt)
{
    CLogManager::GetInstance()->WriteLog(L"quiet %d\n", 1);
    EXPECT_TRUE(Read("20240305.txt").empty());
    const std::vector<std::wstring> lines = m_capture.Lines();
    ASSERT_EQ(1u, lines.size());
    // No time stamp and a bare line feed: both changes are made for the file alone.
    EXPECT_EQ(std::wstring(L"quiet 1\n"), lines[0]);
}

TEST_F(LogManagerTest, AnUnwritableFolderIsSilentlySkipped)
{
    // The test does not create this subfolder, so the file cannot be opened, yet the debugger
    // still gets its line.
    CLogManager::GetInstance()->SetDirectory((m_directory + "missing\\").c_str());
    CLogManager::GetInstance()->EnableFileLog(1);
    CLogManager::GetInstance()->WriteLog(L"lost\n");
    EXPECT_EQ(1u, m_capture.Lines().size());
}

TEST(ModuleDirectory, IsTheProgramsFolderWithItsBackslash)
{
    char directory[CLogManager::kDirectoryMax];
    ASSERT_TRUE(GetModuleDirectory(directory, sizeof directory));
    const std::string text = directory;
    ASSERT_FALSE(text.empty());
    EXPECT_EQ('\\', text.back());
    // Three bytes cannot hold even "C:\" with its terminator. The failure must leave an empty
    // string, not a partial path.
    char tooSmall[3];
    EXPECT_FALSE(GetModuleDirectory(tooSmall, sizeof tooSmall));
    EXPECT_STREQ("", tooSmall);
}
