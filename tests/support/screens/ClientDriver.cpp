/*
 * Runs the client as a separate process and works it from outside through the desktop's input
 * queue, window messages and screen captures. Start opens the error file, launches the process and
 * waits for its window; input and captures then go through m_window, while the line waits read the
 * error file again by its path. A null process handle means that nothing was started. Close and
 * Kill end the process but leave its handles open, so the exit can still be asked about until the
 * destructor closes them.
 */
#include "tests/support/screens/ClientDriver.h"

#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"

#include <vector>

namespace
{

std::string BinFolder()
{
    return TestProgramPath("../bin");
}

// Carries the wanted process into FindProcessWindow and the window found back out, through the one
// LPARAM that EnumWindows passes on.
struct WindowSearch
{
    DWORD processId;
    HWND window;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM context)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(context);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char className[64] = {};
    GetClassNameA(window, className, sizeof(className));
    // A process can own other top-level windows, so the class name has to match as well. Returning
    // FALSE ends the enumeration at the first match.
    if (processId == search->processId && std::string(className) == "KEP_APP")
    {
        search->window = window;
        return FALSE;
    }
    return TRUE;
}

void SendScanCode(WORD scanCode, bool extended, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = scanCode;
    input.ki.dwFlags = KEYEVENTF_SCANCODE | (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
    SendInput(1, &input, sizeof(input));
    // A client that reads its input once a frame needs the new state to last a while. One PressKey
    // therefore takes at least 300 ms.
    Sleep(150);
}

bool CopyTree(const std::string& from, const std::string& to)
{
    // A folder that already exists is fine, so the result is not looked at. Only the last level is
    // made: the parent must exist.
    CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE entries = FindFirstFileA((from + "\\*").c_str(), &found);
    if (entries == INVALID_HANDLE_VALUE)
        return false;
    bool copied = true;
    do
    {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const std::string source = from + "\\" + name;
        const std::string target = to + "\\" + name;
        // The copy stands to the left of && so that it runs even after an earlier failure; the
        // rest of the tree is still copied and the result stays false.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            copied = CopyTree(source, target) && copied;
        else
            copied = CopyFileA(source.c_str(), target.c_str(), FALSE) != 0 && copied;
    } while (FindNextFileA(entries, &found));
    FindClose(entries);
    return copied;
}

}

ClientDriver::~ClientDriver()
{
    if (m_process.hProcess == nullptr)
        return;
    // A test that leaves early still takes its client down: Close asks first and ends the process
    // by force after ten seconds.
    if (!HasExited())
        Close(10000);
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
}

bool ClientDriver::MakeInstallation(const std::string& folder)
{
    return CopyTree(BinFolder() + "\\Res", folder + "\\Res") && CopyTree(BinFolder() + "\\Save", folder + "\\Save");
}

HWND ClientDriver::WaitForWindow(const PROCESS_INFORMATION& process, DWORD timeoutMs)
{
    WindowSearch search = { process.dwProcessId, nullptr };
    for (DWORD waited = 0; waited < timeoutMs && search.window == nullptr; waited += 100)
    {
        // The wait on the process doubles as the pause between looks, and cuts the search short
        // when the client dies.
        if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0)
            break;
        EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
    }
    return search.window;
}

bool ClientDriver::Start(const std::string& folder, const std::string& arguments, DWORD timeoutMs)
{
    // The child can use the error file only if the handle is inheritable here and CreateProcessA
    // is told to inherit handles.
    SECURITY_ATTRIBUTES inherit = { sizeof(inherit), nullptr, TRUE };
    m_errorPath = folder + "/stderr.txt";
    // Sharing lets ErrorText read the file while the client still writes to it. CREATE_ALWAYS
    // empties it, so no line of an earlier run can satisfy a wait.
    HANDLE errorFile = CreateFileA(m_errorPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (errorFile == INVALID_HANDLE_VALUE)
        return false;
    // The arguments follow the closing quote directly, so they must begin with a space, as the
    // default " 0" does.
    std::string commandLine = "\"" + BinFolder() + "\\QV_Client.exe\"" + arguments;
    // CreateProcessA takes a writable, null-terminated command line, hence the copy.
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = { sizeof(startup) };
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = errorFile;
    startup.hStdError = errorFile;
    BOOL started = CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup,
                                  &m_process);
    // The child holds its own inherited handle, so this one is no longer needed, whether or not
    // the start worked.
    CloseHandle(errorFile);
    if (!started)
        return false;
    // When no window shows in time Start returns false, yet the process may still be running;
    // m_process keeps it for Close, Kill or the destructor.
    m_window = WaitForWindow(m_process, timeoutMs);
    if (m_window != nullptr)
        SetForegroundWindow(m_window);
    return m_window != nullptr;
}

void ClientDriver::PressKey(WORD scanCode, bool extended)
{
    // SendInput reaches whichever window is in the foreground, so the client is brought there
    // before each key.
    if (m_window != nullptr)
        SetForegroundWindow(m_window);
    SendScanCode(scanCode, extended, false);
    SendScanCode(scanCode, extended, true);
}

// The key stays down for the whole desktop until it is sent up, so a call with true needs a later
// one with false.
void ClientDriver::HoldKey(WORD scanCode, bool down)
{
    if (m_window != nullptr)
        SetForegroundWindow(m_window);
    SendScanCode(scanCode, false, !down);
}

void ClientDriver::TypeText(const std::string& text)
{
    if (m_window != nullptr)
        SetForegroundWindow(m_window);
    // As characters: Wine turns scan codes into key messages without the characters behind them.
    for (char c : text)
    {
        INPUT inputs[2] = {};
        for (int i = 0; i < 2; ++i)
        {
            inputs[i].type = INPUT_KEYBOARD;
            // Each byte becomes one UTF-16 unit. Going through unsigned char keeps 0xE9 as 0x00E9,
            // where a signed char would widen to 0xFFE9.
            inputs[i].ki.wScan = WORD(static_cast<unsigned char>(c));
            inputs[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
        }
        SendInput(2, inputs, sizeof(INPUT));
        Sleep(100);
    }
}

void ClientDriver::Click(int x, int y)
{
    // Never taken: the button is held for a plain click's 100 ms.
    const auto never = [] { return false; };
    ClickHeld(x, y, never, 100);
}

void ClientDriver::ClickHeld(int x, int y, const std::function<bool()>& taken, DWORD holdMs)
{
    POINT point = { x, y };
    ClientToScreen(m_window, &point);
    SetCursorPos(point.x, point.y);
    Sleep(100);
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &inputs[0], sizeof(INPUT));
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps round to zero. Every way out
    // of the loop leads to the button-up below, so the button is not left down.
    while (!taken() && GetTickCount() - start < holdMs && !HasExited())
        Sleep(50);
    SendInput(1, &inputs[1], sizeof(INPUT));
    Sleep(150);
}

bool ClientDriver::Shot(ScreenCapture* capture)
{
    return m_window != nullptr && capture->CaptureClientArea(m_window);
}

bool ClientDriver::WaitForPixel(int x, int y, uint32_t colour, int tolerance, DWORD timeoutMs)
{
    // Looked at once even with no time to wait, so a zero timeout asks what shows now.
    for (DWORD waited = 0;; waited += 100)
    {
        ScreenCapture capture;
        if (Shot(&capture) && capture.IsNear(x, y, colour, tolerance))
            return true;
        // The time is checked before the wait, so a zero timeout returns without pausing.
        if (waited >= timeoutMs || WaitForSingleObject(m_process.hProcess, 100) == WAIT_OBJECT_0)
            return false;
    }
}

bool ClientDriver::PressKeyUntilLine(WORD scanCode, const std::string& line, DWORD timeoutMs)
{
    // A round is counted as 600 ms: the two 150 ms pauses of PressKey and the 300 ms given to
    // WaitForLine.
    for (DWORD waited = 0; waited < timeoutMs; waited += 600)
    {
        PressKey(scanCode);
        if (WaitForLine(line, 300))
            return true;
        if (HasExited())
            return false;
    }
    // One last look catches a line written after the final wait, and answers for a zero timeout,
    // where no key is pressed.
    return HasLine(line);
}

std::string ClientDriver::ErrorText() const
{
    std::string text;
    for (char c : TempDirectory::ReadFile(m_errorPath))
        if (c != '\r')
            text += c;
    return text;
}

bool ClientDriver::WaitForLine(const std::string& line, DWORD timeoutMs)
{
    // With <= a zero timeout still looks once.
    for (DWORD waited = 0; waited <= timeoutMs; waited += 100)
    {
        if (HasLine(line))
            return true;
        Sleep(100);
    }
    return false;
}

std::string ClientDriver::StageLine(int from, int to)
{
    return "stage " + std::to_string(from) + " -> " + std::to_string(to);
}

DWORD ClientDriver::Close(DWORD timeoutMs)
{
    if (m_process.hProcess == nullptr)
        return 99;
    // Posted, not sent, so a client that no longer handles messages cannot block the caller; the
    // wait below sets the limit.
    if (m_window != nullptr)
        PostMessageW(m_window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0)
    {
        TerminateProcess(m_process.hProcess, 99);
        // TerminateProcess only begins the end. Without this wait the exit code could still read
        // as STILL_ACTIVE.
        WaitForSingleObject(m_process.hProcess, 5000);
    }
    DWORD exitCode = 99;
    GetExitCodeProcess(m_process.hProcess, &exitCode);
    return exitCode;
}

bool ClientDriver::Kill(DWORD timeoutMs)
{
    if (m_process.hProcess == nullptr)
        return true;
    TerminateProcess(m_process.hProcess, 99);
    return WaitForSingleObject(m_process.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

bool ClientDriver::HasExited() const
{
    // A client that was never started counts as exited, and the zero timeout makes this a
    // question, not a wait.
    return m_process.hProcess == nullptr || WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0;
}
