#pragma once

#include "engine/include/KepPlatform.h"

#include <map>
#include <string>
#include <vector>

// The development server (DevServer.exe beside the game's programs) run as a child process for
// the length of a test, in a folder of the test's own, where it writes its transcript. Start
// waits for the ports it reports; the destructor ends it if it has not ended by itself.
class DevServerProcess
{
public:
    static constexpr DWORD kStartWait = 15000;

    DevServerProcess() = default;
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    // Runs the server in folder with the script (empty: its default script) and further
    // arguments; true once it said it is ready.
    bool Start(const std::string& folder, const std::string& scriptPath, const std::string& arguments);
    uint16_t GetPort(const std::string& name) const;
    std::string GetTranscriptPath() const { return m_folder + "/devserver-transcript.txt"; }
    std::string ReadTranscript() const;
    // Waits until the transcript holds the text (or the time is up).
    bool WaitForTranscript(const std::string& text, DWORD milliseconds) const;
    // Waits for the server to end by itself: its exit code, or -1 when it is still running.
    int WaitForExit(DWORD milliseconds);
    // All it wrote to its standard output and error so far.
    std::string GetOutput();

    static std::string ProgramPath();

private:
    bool ReadOutput(DWORD milliseconds, const std::string& until);

    std::string m_folder;
    std::string m_output;
    std::map<std::string, uint16_t> m_ports;
    HANDLE m_process = nullptr;
    HANDLE m_outputPipe = nullptr;
};
