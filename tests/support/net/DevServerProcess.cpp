/*
 * Launches the server with its standard output and error joined in one pipe, and learns from that
 * text when it is ready and on which ports. Reading goes through ReadOutput, which appends to
 * m_output, so the start-up lines Start parsed are still in what GetOutput returns. The transcript
 * is a separate channel, a file in the run's folder that is read afresh at each look.
 */
#include "tests/support/net/DevServerProcess.h"

#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"

#include <cstdio>
#include <sstream>
#include <string>

DevServerProcess::~DevServerProcess()
{
    if (m_process)
    {
        if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT)
        {
            // TerminateProcess returns before the process is gone, so the wait gives it up to five
            // seconds to end before the test goes on.
            TerminateProcess(m_process, 3);
            WaitForSingleObject(m_process, 5000);
        }
        CloseHandle(m_process);
    }
    if (m_outputPipe)
        CloseHandle(m_outputPipe);
}

std::string DevServerProcess::ProgramPath()
{
    return TestProgramFolder() + "/../bin/DevServer.exe";
}

bool DevServerProcess::Start(const std::string& folder, const std::string& scriptPath, const std::string& arguments)
{
    m_folder = folder;
    SECURITY_ATTRIBUTES inherit = { sizeof inherit, nullptr, TRUE };
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&m_outputPipe, &writeEnd, &inherit, 0))
        return false;
    // Both ends were made inheritable; the child must get only the write end, or its own copy of
    // the read end would keep the pipe open after the test closes its one.
    SetHandleInformation(m_outputPipe, HANDLE_FLAG_INHERIT, 0);
    std::string command = "\"" + ProgramPath() + "\"";
    if (!scriptPath.empty())
        command += " --script \"" + scriptPath + "\"";
    if (!arguments.empty())
        command += " " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION info = {};
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    const BOOL started =
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup, &info);
    // While this process held a write end too, the peek in ReadOutput would not fail when the
    // server ends, and a server that died early would cost the full wait.
    CloseHandle(writeEnd);
    if (!started)
    {
        m_output = "CreateProcess failed with error " + std::to_string(GetLastError());
        return false;
    }
    CloseHandle(info.hThread);
    // Stored before the wait, so the destructor also ends a server that never became ready.
    m_process = info.hProcess;
    if (!ReadOutput(kStartWait, "devserver: ready"))
        return false;
    std::istringstream lines(m_output);
    std::string text;
    while (std::getline(lines, text))
    {
        char name[128];
        unsigned port = 0;
        // "devserver: port game 5000" gives m_ports["game"] = 5000; 127 characters leave room for
        // the terminator.
        if (sscanf(text.c_str(), "devserver: port %127s %u", name, &port) == 2)
            m_ports[name] = uint16_t(port);
    }
    return true;
}

// With an empty until this only drains the pipe and returns true; otherwise true means the text
// was found. The time is checked only when nothing is waiting, so even 0 ms takes all the output
// already there.
bool DevServerProcess::ReadOutput(DWORD milliseconds, const std::string& until)
{
    const DWORD start = GetTickCount();
    for (;;)
    {
        if (!until.empty() && m_output.find(until) != std::string::npos)
            return true;
        DWORD available = 0;
        // A pipe whose writer has ended fails the peek once it is drained.
        if (!PeekNamedPipe(m_outputPipe, nullptr, 0, nullptr, &available, nullptr))
            return until.empty();
        if (available > 0)
        {
            char buffer[4096];
            DWORD read = 0;
            if (!ReadFile(m_outputPipe, buffer, available < sizeof buffer ? available : sizeof buffer, &read, nullptr))
                return until.empty();
            m_output.append(buffer, read);
            continue;
        }
        if (GetTickCount() - start >= milliseconds)
            return until.empty();
        Sleep(5);
    }
}

std::string DevServerProcess::GetOutput()
{
    ReadOutput(0, "");
    return m_output;
}

uint16_t DevServerProcess::GetPort(const std::string& name) const
{
    auto found = m_ports.find(name);
    return found == m_ports.end() ? 0 : found->second;
}

std::string DevServerProcess::ReadTranscript() const
{
    return TempDirectory::ReadFile(GetTranscriptPath());
}

bool DevServerProcess::WaitForTranscript(const std::string& text, DWORD milliseconds) const
{
    const DWORD start = GetTickCount();
    while (ReadTranscript().find(text) == std::string::npos)
    {
        if (GetTickCount() - start >= milliseconds)
            return false;
        Sleep(5);
    }
    return true;
}

int DevServerProcess::WaitForExit(DWORD milliseconds)
{
    if (!m_process || WaitForSingleObject(m_process, milliseconds) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(m_process, &code);
    return int(code);
}
