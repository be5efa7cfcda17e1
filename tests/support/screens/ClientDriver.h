#pragma once

#include "engine/include/KepPlatform.h"
#include "tests/support/platform/ScreenCapture.h"

#include <functional>
#include <string>

// The real client (QV_Client.exe of the programs' folder) driven as a user would drive it, for
// the road tests of the screens: started in a folder with its standard error in a file, found by
// its window, sent keys by scan code (read through DirectInput) and mouse clicks, read back from
// the display, and followed through the stage switches it traces ("stage %d -> %d"). Every wait
// is bounded.
class ClientDriver
{
public:
    ClientDriver() = default;
    ~ClientDriver();

    // Copies the sample installation (Res/ packs and loose folders, Save/) of the programs'
    // folder into folder; false when a part is missing.
    static bool MakeInstallation(const std::string& folder);

    // The client window of a started process, waited for up to timeoutMs; null when it did not
    // show or the process ended first.
    static HWND WaitForWindow(const PROCESS_INFORMATION& process, DWORD timeoutMs);

    // Starts the client in folder with its command line arguments and waits for its window.
    bool Start(const std::string& folder, const std::string& arguments = " 0", DWORD timeoutMs = 60000);
    HWND Window() const { return m_window; }
    // The started process, for figures read from outside (memory, handles); null before Start.
    HANDLE Process() const { return m_process.hProcess; }

    // Down and up, then time for a few frames.
    void PressKey(WORD scanCode, bool extended = false);
    // Down alone, or up alone: a key held while something else is done.
    void HoldKey(WORD scanCode, bool down);
    // Text typed as key presses of its characters, one a character.
    void TypeText(const std::string& text);
    // A left click at a point of the client area.
    void Click(int x, int y);
    // A left click whose button stays down until taken() or the time is up, so that a frame longer
    // than a click (the client reads the mouse once a frame) still sees it pressed; then up.
    void ClickHeld(int x, int y, const std::function<bool()>& taken, DWORD holdMs);
    // The client area as the display shows it; false when it could not be read.
    bool Shot(ScreenCapture* capture);
    // Waits until the pixel at (x, y) of the client area is near the colour.
    bool WaitForPixel(int x, int y, uint32_t colour, int tolerance, DWORD timeoutMs);
    // Presses the key again and again until the line appears in the client's standard error.
    bool PressKeyUntilLine(WORD scanCode, const std::string& line, DWORD timeoutMs);

    // Everything the client wrote to its standard error so far, without carriage returns.
    std::string ErrorText() const;
    // The file the client's standard error goes to, in its folder.
    const std::string& ErrorPath() const { return m_errorPath; }
    bool HasLine(const std::string& line) const { return ErrorText().find(line) != std::string::npos; }
    bool WaitForLine(const std::string& line, DWORD timeoutMs);
    // The "stage A -> B" line of a switch.
    static std::string StageLine(int from, int to);

    // Closes the window as a user would and waits for the process; its exit code (99 when it
    // had to be ended).
    DWORD Close(DWORD timeoutMs = 60000);
    // Ends the process at once, as a crash or the task manager would, and waits for it to be gone;
    // false when it was still there after timeoutMs.
    bool Kill(DWORD timeoutMs = 10000);
    bool HasExited() const;

private:
    ClientDriver(const ClientDriver&) = delete;
    ClientDriver& operator=(const ClientDriver&) = delete;

    PROCESS_INFORMATION m_process = {};
    HWND m_window = nullptr;
    std::string m_errorPath;
};
