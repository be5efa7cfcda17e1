/*
 * Feeds mutated inputs to a reader one at a time and reports those that end in an escaped
 * exception or a fault. A crash, an abort or a read over the time limit ends the process instead,
 * after the input is saved. For this, RunOne publishes the current input in a process-wide guard
 * before the read and withdraws it afterwards; the exception filter, the abort handler and the
 * watchdog thread find it there. That state belongs to the process, so runners must not overlap.
 */
#include "tests/support/files/MutationRunner.h"

#include "tools/netsim/Mutator.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace
{
// The input being read, for the crash filter and the watchdog: both end the process, so they
// save it first.
struct Guard
{
    // Covers the fields that change between reads. The reader name and folder are set before the
    // watchdog thread starts.
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool stop = false;
    // Raised by each Arm, so the watchdog can tell a new read from the one it is timing even if it
    // slept through the Disarm between them.
    uint64_t generation = 0;
    // Borrowed from the caller of Arm; the string must live until Disarm clears this.
    const std::string* input = nullptr;
    std::string label;
    std::string readerName;
    std::string folder;
};

Guard g_guard;

// Reader "pack" and label "mutant 12" give "pack-mutant-12.bin" in the folder. Crashes and
// ordinary failures share this naming.
std::string SavePath(const std::string& folder, const std::string& readerName, const std::string& label)
{
    std::string name = readerName + "-" + label + ".bin";
    for (char& character : name)
    {
        if (character == ' ')
            character = '-';
    }
    return folder + "/" + name;
}

bool WriteWhole(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as a failure too.
    return wrote && written == bytes.size();
}

// Without taking the lock: the crashing thread may hold it.
[[noreturn]] void SaveAndEnd(const char* what)
{
    std::string path = "(nothing to save)";
    if (g_guard.input != nullptr)
    {
        path = SavePath(g_guard.folder, g_guard.readerName, g_guard.label);
        if (!WriteWhole(path, *g_guard.input))
            path = "(could not save to " + path + ")";
    }
    fprintf(stderr, "mutation-crash: reader=%s %s: %s; input saved to %s\n", g_guard.readerName.c_str(),
            g_guard.label.c_str(), what, path.c_str());
    // Flushed first, because TerminateProcess runs no exit handlers and writes out no stdio
    // buffers.
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    for (;;)
    {
    }
}

// Needs no return value, since SaveAndEnd never comes back. An access violation reads as
// "exception 0xC0000005 at" and the address.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info)
{
    char what[96];
    snprintf(what, sizeof(what), "exception 0x%08lX at %p",
             static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode), info->ExceptionRecord->ExceptionAddress);
    SaveAndEnd(what);
}

// std::terminate calls abort by default, so an exception leaving a noexcept function ends up here
// as well.
void OnAbort(int)
{
    SaveAndEnd("abort");
}

// Times each armed read on a thread of its own, which lives as long as the object.
class Watchdog
{
public:
    explicit Watchdog(unsigned limitMs) : m_limitMs(limitMs), m_thread([this] { Watch(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(g_guard.mutex);
            g_guard.stop = true;
        }
        g_guard.changed.notify_all();
        m_thread.join();
        // Cleared only after the join; earlier, the thread could miss the stop and the join would
        // never return. The next watchdog needs it false.
        g_guard.stop = false;
    }

    void Arm(const std::string& input, const std::string& label)
    {
        {
            std::lock_guard<std::mutex> lock(g_guard.mutex);
            g_guard.input = &input;
            g_guard.label = label;
            g_guard.armed = true;
            ++g_guard.generation;
        }
        g_guard.changed.notify_all();
    }

    void Disarm()
    {
        {
            std::lock_guard<std::mutex> lock(g_guard.mutex);
            g_guard.armed = false;
            g_guard.input = nullptr;
        }
        g_guard.changed.notify_all();
    }

private:
    // Holds the mutex except while waiting, so the guard's fields are steady whenever they are
    // tested here.
    void Watch()
    {
        std::unique_lock<std::mutex> lock(g_guard.mutex);
        while (!g_guard.stop)
        {
            if (!g_guard.armed)
            {
                g_guard.changed.wait(lock);
                continue;
            }
            const uint64_t generation = g_guard.generation;
            // False only when the limit passed with the same read still armed. If read 5 ends and
            // read 6 is armed before this thread wakes, the changed generation ends the wait and
            // read 6 gets a full limit of its own.
            const bool moved = g_guard.changed.wait_for(
                lock, std::chrono::milliseconds(m_limitMs),
                [generation] { return g_guard.stop || !g_guard.armed || g_guard.generation != generation; });
            // The mutex is held here, so Disarm cannot withdraw the input while it is being saved.
            if (!moved)
                SaveAndEnd("took longer than the time limit (an endless loop?)");
        }
    }

    // Declared before the thread, so it is initialised before Watch reads it.
    unsigned m_limitMs;
    std::thread m_thread;
};

Watchdog* g_watchdog = nullptr;

int HexValue(char character)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    if (character >= 'a' && character <= 'f')
        return character - 'a' + 10;
    if (character >= 'A' && character <= 'F')
        return character - 'A' + 10;
    return -1;
}

// Hex digits, blanks and '#' comment lines only; false for anything else.
bool ParseHex(const std::string& text, std::string* bytes)
{
    std::istringstream lines(text);
    std::string line;
    std::string digits;
    while (std::getline(lines, line))
    {
        // Only a '#' in the first column starts a comment; anywhere else it makes the parse fail.
        if (!line.empty() && line[0] == '#')
            continue;
        for (char character : line)
        {
            if (character == ' ' || character == '\t' || character == '\r')
                continue;
            if (HexValue(character) < 0)
                return false;
            digits += character;
        }
    }
    // Digits are paired across blanks and line ends: "4" and "1" on separate lines make one byte,
    // 4 * 16 + 1 = 65. An odd total fails before the output is touched.
    if (digits.size() % 2 != 0)
        return false;
    bytes->clear();
    for (size_t index = 0; index < digits.size(); index += 2)
        bytes->push_back(static_cast<char>(HexValue(digits[index]) * 16 + HexValue(digits[index + 1])));
    return true;
}

// Unset or empty gives the fallback; text that does not start with a number gives 0.
uint64_t EnvironmentNumber(const char* name, uint64_t fallback)
{
    const char* text = getenv(name);
    if (text == nullptr || *text == 0)
        return fallback;
    return strtoull(text, nullptr, 10);
}
}

// The guard's strings are filled before the watchdog is made, because its thread may read them
// without further notice.
MutationRunner::MutationRunner(const MutationReader& reader, const std::string& failureFolder, unsigned timeLimitMs)
    : m_reader(reader), m_failureFolder(failureFolder), m_timeLimitMs(timeLimitMs)
{
    CreateDirectoryA(m_failureFolder.c_str(), nullptr);
    g_guard.readerName = reader.name;
    g_guard.folder = m_failureFolder;
    SetUnhandledExceptionFilter(&OnUnhandledException);
    signal(SIGABRT, &OnAbort);
    g_watchdog = new Watchdog(timeLimitMs);
}

// Joins the watchdog thread, then restores the default handlers, not those installed before the
// runner.
MutationRunner::~MutationRunner()
{
    delete g_watchdog;
    g_watchdog = nullptr;
    signal(SIGABRT, SIG_DFL);
    SetUnhandledExceptionFilter(nullptr);
}

// Returns an empty string for a good read, otherwise the reason. Both catches swallow the
// exception, so Disarm is reached on each way out of the try.
std::string MutationRunner::RunOne(const std::string& input, const std::string& label)
{
    MutationOutcome outcome;
    std::string failure;
    g_watchdog->Arm(input, label);
    try
    {
        outcome = m_reader.read(input);
    }
    catch (const std::exception& error)
    {
        failure = std::string("an exception escaped: ") + error.what();
    }
    catch (...)
    {
        failure = "an exception escaped";
    }
    g_watchdog->Disarm();
    if (failure.empty() && !outcome.fault.empty())
        failure = outcome.fault;
    return failure;
}

// Run(100, 50) reads mutants 100 to 149 and carries on after failures. Each failure names index
// and seed along with the mutator's steps.
MutationRunner::Report MutationRunner::Run(uint64_t firstMutant, uint64_t count)
{
    const Mutator mutator(m_reader.makeSeedInput(), m_reader.seed);
    Report report;
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t index = firstMutant; index < firstMutant + count; ++index)
    {
        std::string steps;
        const std::string input = mutator.Make(index, &steps);
        const std::string label = "mutant " + std::to_string(index);
        const std::string failure = RunOne(input, label);
        ++report.mutations;
        if (failure.empty())
            continue;
        report.failures.push_back(label + " (seed " + std::to_string(m_reader.seed) + "): " + failure + "; saved to " +
                                  Save(input, label) + "; made by:\n" + steps);
    }
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("mutation: reader=%s first=%llu mutations=%llu failures=%u seconds=%.1f\n", m_reader.name,
           static_cast<unsigned long long>(firstMutant), static_cast<unsigned long long>(report.mutations),
           static_cast<unsigned>(report.failures.size()), report.seconds);
    fflush(stdout);
    return report;
}

// On failure the message takes the path's place in the report line.
std::string MutationRunner::Save(const std::string& input, const std::string& label) const
{
    const std::string path = SavePath(m_failureFolder, m_reader.name, label);
    return WriteWhole(path, input) ? path : "(could not save to " + path + ")";
}

bool MutationRunner::LoadInput(const std::string& path, std::string* bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream whole;
    whole << file.rdbuf();
    const std::string text = whole.str();
    // The suffix is matched in lower case and needs a name before it; other files are taken as raw
    // bytes.
    const bool isHex = path.size() > 4 && path.compare(path.size() - 4, 4, ".hex") == 0;
    if (!isHex)
    {
        *bytes = text;
        return true;
    }
    return ParseHex(text, bytes);
}

uint64_t MutationRunner::CountFromEnvironment(uint64_t fallback)
{
    return EnvironmentNumber("KORVEL_MUTATIONS", fallback);
}

// With KORVEL_MUTATION_FIRST=120 and KORVEL_MUTATIONS=1, a Run given both numbers reads mutant 120
// alone.
uint64_t MutationRunner::FirstFromEnvironment()
{
    return EnvironmentNumber("KORVEL_MUTATION_FIRST", 0);
}

std::string MutationRunner::FailureFolderFromEnvironment()
{
    const char* folder = getenv("KORVEL_MUTATION_FAILURES");
    if (folder != nullptr && *folder != 0)
        return folder;
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    // The length is 0 on failure and MAX_PATH when the name was cut off; both leave the path
    // empty, and the result is "./mutation-failures".
    std::string path(program, length < MAX_PATH ? length : 0);
    const size_t slash = path.find_last_of("\\/");
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/mutation-failures";
}
