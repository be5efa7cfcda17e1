#pragma once

#include "engine/include/KepPlatform.h"

#include <cstddef>

// Diagnostics of the network layer: every line goes to the debugger output and, with the
// file log on, to one UTF-16 file per day in the program's folder.
class CLogManager
{
public:
    static constexpr int kMessageMax = 1023;  // characters of one formatted message
    static constexpr int kLineMax = 1023;     // characters of one stamped line
    static constexpr int kDirectoryMax = 513; // bytes of the folder path, with its zero

    typedef void (*Clock)(SYSTEMTIME* localTime);
    typedef void (*OutputHook)(const wchar_t* message, void* context);

    static CLogManager* GetInstance();

    virtual ~CLogManager();

    // The format follows the Microsoft wide printf: use %ls for UTF-16 and %hs for 8-bit text.
    void WriteLog(const wchar_t* format, ...);
    void EnableFileLog(int enable);
    bool IsFileLogEnabled() const { return m_fileLog; }

    // Seams for tests: the folder of the files (null = the program's folder), the local clock,
    // and a hook that sees every message after the debugger output.
    void SetDirectory(const char* directory);
    void SetClock(Clock clock);
    void SetOutputHook(OutputHook hook, void* context);
    void ResetForTest();

private:
    CLogManager();
    CLogManager(const CLogManager&) = delete;
    CLogManager& operator=(const CLogManager&) = delete;

    void WriteFileLine(const wchar_t* message);

    CRITICAL_SECTION m_lock;
    bool m_fileLog;
    char m_directory[kDirectoryMax];
    Clock m_clock;
    OutputHook m_outputHook;
    void* m_outputContext;
};

// The program's path cut after its last backslash; false (and "") when it cannot be read whole.
bool GetModuleDirectory(char* directory, size_t size);
