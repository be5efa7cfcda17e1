/*
 * Formats a message into a fixed buffer and passes it under one lock to the debugger, then to an
 * optional hook, then to a daily file when file logging is on. The file is opened, appended to and
 * closed for each message, so no handle is kept between calls. The setters share that lock, so a
 * change cannot land in the middle of a message's output. A line whose file cannot be named or
 * opened is dropped silently.
 */
#include "client/net/CLogManager.h"

#include "engine/include/KepText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace
{
// Gives GetLocalTime, which has the WINAPI calling convention, the plain signature that Clock
// needs.
void LocalClock(SYSTEMTIME* localTime)
{
    GetLocalTime(localTime);
}
}

CLogManager* CLogManager::GetInstance()
{
    static CLogManager instance;
    return &instance;
}

CLogManager::CLogManager() : m_fileLog(false), m_clock(LocalClock), m_outputHook(nullptr), m_outputContext(nullptr)
{
    InitializeCriticalSection(&m_lock);
    m_directory[0] = 0;
}

CLogManager::~CLogManager()
{
    DeleteCriticalSection(&m_lock);
}

void CLogManager::EnableFileLog(int enable)
{
    EnterCriticalSection(&m_lock);
    m_fileLog = enable != 0;
    LeaveCriticalSection(&m_lock);
}

void CLogManager::SetDirectory(const char* directory)
{
    EnterCriticalSection(&m_lock);
    m_directory[0] = 0;
    if (directory)
    {
        KepCopyText(m_directory, kDirectoryMax, directory);
    }
    LeaveCriticalSection(&m_lock);
}

void CLogManager::SetClock(Clock clock)
{
    EnterCriticalSection(&m_lock);
    m_clock = clock ? clock : LocalClock;
    LeaveCriticalSection(&m_lock);
}

void CLogManager::SetOutputHook(OutputHook hook, void* context)
{
    EnterCriticalSection(&m_lock);
    m_outputHook = hook;
    m_outputContext = context;
    LeaveCriticalSection(&m_lock);
}

void CLogManager::ResetForTest()
{
    EnableFileLog(0);
    SetDirectory(nullptr);
    SetClock(nullptr);
    SetOutputHook(nullptr, nullptr);
}

void CLogManager::WriteLog(const wchar_t* format, ...)
{
    if (!format)
        return;
    wchar_t message[kMessageMax + 1];
    va_list args;
    va_start(args, format);
    // _vsnwprintf leaves a cut message unterminated; the last slot is ours.
    _vsnwprintf(message, kMessageMax, format, args);
    va_end(args);
    message[kMessageMax] = 0;

    EnterCriticalSection(&m_lock);
    OutputDebugStringW(message);
    // The hook runs with the lock held, so a slow one holds up other logging threads.
    if (m_outputHook)
        m_outputHook(message, m_outputContext);
    if (m_fileLog)
        WriteFileLine(message);
    LeaveCriticalSection(&m_lock);
}

// The caller must hold the lock, since the clock and the folder are read here.
void CLogManager::WriteFileLine(const wchar_t* message)
{
    SYSTEMTIME now;
    m_clock(&now);

    // One spare slot beyond the line's limit, so the CR before a final LF always fits.
    wchar_t line[kLineMax + 2];
    int length = _snwprintf(line, kLineMax, L"[%04u%02u%02u %02u:%02u:%02u] ", now.wYear, now.wMonth, now.wDay,
                            now.wHour, now.wMinute, now.wSecond);
    if (length < 0 || length > kLineMax)
        return;
    const size_t messageLength = wcslen(message);
    // With a four-digit year the stamp takes 20 characters, leaving 1023 - 20 = 1003 for the
    // message; the rest is cut.
    const size_t copied = messageLength < size_t(kLineMax - length) ? messageLength : size_t(kLineMax - length);
    wmemcpy(line + length, message, copied);
    length += int(copied);
    if (length >= 1 && line[length - 1] == L'\n' && (length < 2 || line[length - 2] != L'\r'))
    {
        // The file is opened in binary mode, so the CR is added by hand; this may bring length to
        // 1024.
        line[length - 1] = L'\r';
        line[length++] = L'\n';
    }
    line[length] = 0;

    char directory[kDirectoryMax];
    if (m_directory[0])
        KepCopyText(directory, sizeof directory, m_directory);
    else if (!GetModuleDirectory(directory, sizeof directory))
        return;
    char path[kDirectoryMax + 16];
    // The name is joined on directly, so a folder given to SetDirectory must end in its separator.
    snprintf(path, sizeof path, "%s%04u%02u%02u.txt", directory, now.wYear, now.wMonth, now.wDay);

    // Opening for reading only tests existence; it must precede the append, which would create the
    // file.
    FILE* file = fopen(path, "rb");
    const bool isNew = file == nullptr;
    if (file)
        fclose(file);
    file = fopen(path, "ab");
    if (!file)
        return;
    if (isNew)
    {
        static const unsigned char kByteOrderMark[2] = { 0xFF, 0xFE };
        fwrite(kByteOrderMark, 1, sizeof kByteOrderMark, file);
    }
    // wchar_t is UTF-16 on Windows and the targets are little-endian.
    fwrite(line, sizeof(wchar_t), size_t(length), file);
    fflush(file);
    fclose(file);
}

bool GetModuleDirectory(char* directory, size_t size)
{
    if (!directory || size == 0)
        return false;
    directory[0] = 0;
    char path[CLogManager::kDirectoryMax];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A truncated path comes back with a length equal to the buffer size, so it is refused.
    if (length == 0 || length >= sizeof path)
        return false;
    path[length] = 0;
    char* lastSlash = strrchr(path, '\\');
    if (!lastSlash)
        return false;
    // The + 1 keeps the backslash: in C:\Game\a.exe it has index 7, so 8 characters are copied.
    const size_t directoryLength = size_t(lastSlash - path) + 1;
    if (directoryLength >= size)
        return false;
    memcpy(directory, path, directoryLength);
    directory[directoryLength] = 0;
    return true;
}
