/*
 * Writes a minidump when an exception goes unhandled. InstallCrashHandler registers
 * WriteCrashDump, which restores the keyboard settings, loads dbghelp.dll, builds a file name from
 * the local time and writes the dump. If any step fails, the exception is passed on to the system.
 */
#include "client/app/CrashDump.h"

#include "client/app/AccessibilityKeys.h"

#include <dbghelp.h>

#include <cstdarg>
#include <cstdio>

namespace
{

// The signature must match dbghelp's export exactly, because GetProcAddress returns an untyped
// pointer.
typedef BOOL(WINAPI* MiniDumpWriteDumpFunction)(HANDLE process, DWORD processId, HANDLE file, MINIDUMP_TYPE type,
                                                PMINIDUMP_EXCEPTION_INFORMATION exception,
                                                PMINIDUMP_USER_STREAM_INFORMATION userStreams,
                                                PMINIDUMP_CALLBACK_INFORMATION callback);

// Only the system folder: downloaded packs are unpacked into the program folder, so a
// DBGHELP.DLL found there (or anywhere on the search path) could be anyone's code.
HMODULE LoadSystemDbgHelp()
{
    char path[MAX_PATH];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    // Zero means failure, and a value of MAX_PATH or more means the buffer was too small.
    // Otherwise length excludes the terminator, so the file name is appended right there.
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    if (DumpPrintf(path + length, MAX_PATH - length, "\\dbghelp.dll") < 0)
        return nullptr;
    return LoadLibraryA(path);
}

}

void InstallCrashHandler()
{
    SetUnhandledExceptionFilter(WriteCrashDump);
}

int DumpPrintf(char* buffer, size_t size, const char* format, ...)
{
    if (buffer == nullptr || size == 0)
        return -1;
    va_list arguments;
    va_start(arguments, format);
    int written = std::vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    buffer[size - 1] = '\0';
    // Cut text counts as failure: ten characters into a buffer of 8 leave seven plus the
    // terminator, and return -1.
    return written < 0 || static_cast<size_t>(written) >= size ? -1 : written;
}

int FormatCrashDumpPath(char* buffer, size_t size, const SYSTEMTIME& time)
{
    return DumpPrintf(buffer, size, "./Save/%d-%d-%d_%d_%d_%d.dmp", time.wYear, time.wMonth, time.wDay, time.wHour,
                      time.wMinute, time.wSecond);
}

LONG WINAPI WriteCrashDump(EXCEPTION_POINTERS* exception)
{
    // The user's keyboard settings come back even when nothing else of shutdown runs.
    RestoreAccessibilityHotkeys();

    HMODULE library = LoadSystemDbgHelp();
    if (library == nullptr)
        return EXCEPTION_CONTINUE_SEARCH;
    MiniDumpWriteDumpFunction writeDump =
        reinterpret_cast<MiniDumpWriteDumpFunction>(GetProcAddress(library, "MiniDumpWriteDump"));
    if (writeDump == nullptr)
        return EXCEPTION_CONTINUE_SEARCH;

    SYSTEMTIME now;
    GetLocalTime(&now);
    char path[MAX_PATH];
    if (FormatCrashDumpPath(path, sizeof(path), now) < 0)
        return EXCEPTION_CONTINUE_SEARCH;
    // CREATE_ALWAYS replaces a dump from the same second. The Save folder is not created here, so
    // without it the open fails.
    HANDLE file =
        CreateFileA(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return EXCEPTION_CONTINUE_SEARCH;

    MINIDUMP_EXCEPTION_INFORMATION information;
    // The filter runs on the thread that faulted, so the current thread id is the right one.
    information.ThreadId = GetCurrentThreadId();
    information.ExceptionPointers = exception;
    // FALSE because the exception pointers belong to this same process.
    information.ClientPointers = FALSE;
    // MiniDumpNormal is the smallest kind: thread stacks only, no heap, nothing of the user's data.
    BOOL written =
        writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &information, nullptr, nullptr);
    CloseHandle(file);
    return written ? EXCEPTION_EXECUTE_HANDLER : EXCEPTION_CONTINUE_SEARCH;
}
