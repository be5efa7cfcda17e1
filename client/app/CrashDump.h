#pragma once

#include "engine/include/KepPlatform.h"

#include <cstddef>

// Writes a minidump into Save/ when the client dies of an exception nothing handles.
void InstallCrashHandler();
// The unhandled-exception filter: EXCEPTION_EXECUTE_HANDLER when a dump was written, else
// EXCEPTION_CONTINUE_SEARCH so the system's own handling follows.
LONG WINAPI WriteCrashDump(EXCEPTION_POINTERS* exception);
// Bounded formatting: the text is always terminated and cut to fit.
int DumpPrintf(char* buffer, size_t size, const char* format, ...);
// "Save/<year>-<month>-<day>_<hour>_<minute>_<second>.dmp", numbers without leading zeros.
int FormatCrashDumpPath(char* buffer, size_t size, const SYSTEMTIME& time);
