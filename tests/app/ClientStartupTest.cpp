#include "engine/include/IKepIniParser.h"
#include "engine/include/KepFactories.h"
#include "engine/include/KepPlatform.h"

#include "tests/support/files/SetFileWriter.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/platform/ScreenCapture.h"
#include "tests/support/screens/ClientDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// QV_Client.exe started as the launcher starts it, in a folder made for each case; its boxes
// come back on its standard error as "[message box] caption: text" lines.
namespace
{

std::string BinFolder()
{
    return TestProgramPath("../bin");
}

bool CopyInstalled(const TempDirectory& folder, const char* relativePath)
{
    std::string target = folder.Join(relativePath);
    return CopyFileA((BinFolder() + "\\" + relativePath).c_str(), target.c_str(), FALSE) != 0;
}

// The sound list and every sound it names: the client stops when a listed sound is missing.
void CopySoundFolder(const TempDirectory& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE handle = FindFirstFileA((BinFolder() + "\\Res\\sound\\*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, handle);
    do
    {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        std::string path = std::string("Res/sound/") + found.cFileName;
        EXPECT_TRUE(CopyInstalled(folder, path.c_str())) << path;
    } while (FindNextFileA(handle, &found));
    FindClose(handle);
}

// Res/ with the sample packs and sounds and Save/ with the sample settings, as the data tool installs them.
void MakeInstallation(const TempDirectory& folder)
{
    ASSERT_TRUE(folder.MakeFolder("Res"));
    ASSERT_TRUE(folder.MakeFolder("Res/sound"));
    ASSERT_TRUE(folder.MakeFolder("Save"));
    // MapSet.res for the random-map infos, which start-up must read.
    for (const char* path : { "Res/Script.res", "Res/Ad.res", "Res/MapSet.res", "Save/Config.ini", "Save/Option.ini" })
        ASSERT_TRUE(CopyInstalled(folder, path)) << path;
    CopySoundFolder(folder);
}

// The data key of the installed sample's Save/Config.ini (empty when it cannot be read).
std::string InstalledDataKey()
{
    std::unique_ptr<IKepIniParser> config(
        IKepIniParserFactory::OpenFromFile((BinFolder() + "/Save/Config.ini").c_str(), 0));
    char key[256] = {};
    if (config && config->SelectSection("Default"))
        config->GetString("DataKey", "", key, sizeof(key));
    return key;
}

struct ClientRun
{
    DWORD exitCode = ~0u;
    std::string errorText;
    bool sawWindow = false;
    bool showedLoadingPicture = false;
    DWORD secondCopyExitCode = ~0u;
    std::string secondCopyErrorText;
};

// One key event by scan code, then time for the client to read a few frames.
void SendScanCode(WORD scanCode, bool extended, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = scanCode;
    input.ki.dwFlags = KEYEVENTF_SCANCODE | (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
    SendInput(1, &input, sizeof(input));
    Sleep(150);
}

bool HasScreenShot(const TempDirectory& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE shots = FindFirstFileA(folder.Join("ScreenShot/*.jpg").c_str(), &found);
    if (shots == INVALID_HANDLE_VALUE)
        return false;
    FindClose(shots);
    return true;
}

bool OptionsSayFullScreen(const TempDirectory& folder)
{
    return TempDirectory::ReadFile(folder.Join("Save/Option.ini")).find("GraphicWindowed=F") != std::string::npos;
}

// Down and up again.
void PressKey(WORD scanCode, bool extended)
{
    SendScanCode(scanCode, extended, false);
    SendScanCode(scanCode, extended, true);
}

// Only down, or only up.
void PressKey(WORD scanCode, bool extended, bool down)
{
    SendScanCode(scanCode, extended, !down);
}

// The sample loading picture (tools/make-loading-picture): a court on a dark blue ground, drawn
// once during start-up. Wait (a bounded time) for it to reach the screen: the window shows before
// the engine has made its device and assembled its shader programs, which under Wine on a busy
// machine takes many seconds.
bool ShowsLoadingPicture(HANDLE process, HWND window)
{
    const uint32_t sky = 0x182858;
    const uint32_t court = 0x2E7846;
    // The picture stays only until the first screen draws, so the display is read as often as
    // it can be.
    for (int attempt = 0; attempt < 6000; ++attempt)
    {
        ScreenCapture capture;
        if (capture.CaptureClientArea(window) && capture.IsNear(40, 40, sky, 8) && capture.IsNear(1000, 740, sky, 8) &&
            capture.IsNear(300, 200, court, 8) && capture.IsNear(700, 500, court, 8))
            return true;
        if (WaitForSingleObject(process, 10) == WAIT_OBJECT_0)
            return false;
    }
    return false;
}

// Runs the client; when closeWindow is set, waits for its window, starts a second copy while it
// runs, and then closes the window as a user would.
ClientRun RunClient(const TempDirectory& folder, const std::string& arguments, bool closeWindow)
{
    ClientRun run;
    SECURITY_ATTRIBUTES inherit = { sizeof(inherit), nullptr, TRUE };
    std::string errorPath = folder.Join("stderr.txt");
    HANDLE errorFile = CreateFileA(errorPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (errorFile == INVALID_HANDLE_VALUE)
        return run;
    std::string commandLine = "\"" + BinFolder() + "\\QV_Client.exe\"" + arguments;
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = { sizeof(startup) };
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = errorFile;
    startup.hStdError = errorFile;
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.Path().c_str(),
                                  &startup, &process);
    CloseHandle(errorFile);
    if (!started)
        return run;
    if (closeWindow)
    {
        const HWND window = ClientDriver::WaitForWindow(process, 60000);
        run.sawWindow = window != nullptr;
        if (run.sawWindow)
        {
            run.showedLoadingPicture = ShowsLoadingPicture(process.hProcess, window);
            // Keys go in as a user's would: the client reads them through DirectInput. The window
            // shows before start-up has made the input devices, so each key is repeated (a bounded
            // number of times) until its effect shows.
            SetForegroundWindow(window);
            for (int attempt = 0; attempt < 20 && !HasScreenShot(folder); ++attempt)
            {
                PressKey(0x37, true); // Print Screen
                Sleep(300);
            }
            for (int attempt = 0; attempt < 20 && !OptionsSayFullScreen(folder); ++attempt)
            {
                PressKey(0x38, false, true); // left Alt down and held while Enter goes down
                PressKey(0x1C, false);
                PressKey(0x38, false, false);
                Sleep(500);
            }
            TempDirectory secondFolder;
            ClientRun second = RunClient(secondFolder, arguments, false);
            run.secondCopyExitCode = second.exitCode;
            run.secondCopyErrorText = second.errorText;
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
    }
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The child's C runtime writes text mode: drop the carriage returns.
    for (char c : TempDirectory::ReadFile(errorPath))
        if (c != '\r')
            run.errorText += c;
    return run;
}

std::vector<std::string> BoxLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while ((start = text.find("[message box] ", start)) != std::string::npos)
    {
        size_t end = text.find("[message box] ", start + 1);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(line);
        start = start + 1;
    }
    return lines;
}

}

TEST(ClientStartup, StopsWithItsBoxWhenTheInstallationIsIncomplete)
{
    struct Case
    {
        const char* name;
        bool res;
        bool pack;
        const char* arguments;
        const char* box;
    };
    const Case cases[] = {
        { "no Res", false, false, " 0",
          "[message box] Error: Could not find 'Res' directory.\nPlease check the working directory." },
        { "no pack", true, false, " 0",
          "[message box] Error: There is no *.res file.\nApplication will be terminated." },
        { "no argument", true, true, "",
          "[message box] : Please start Korvel from its launcher.\nThe game cannot be started on its own." },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDirectory folder;
        if (c.pack)
        {
            MakeInstallation(folder);
        }
        else if (c.res)
        {
            ASSERT_TRUE(folder.MakeFolder("Res"));
        }
        ClientRun run = RunClient(folder, c.arguments, false);
        EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
        EXPECT_EQ(std::vector<std::string>{ c.box }, BoxLines(run.errorText));
        // A failed pack check stops before options or folders are touched.
        if (!c.pack)
        {
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.Join("Save").c_str()));
        }
    }
}

// Start-up lists whose loss would otherwise end the run without a word: each stops it with a
// box saying which list failed.
TEST(ClientStartup, StopsWithABoxWhenAStartUpListIsBad)
{
    struct Case
    {
        const char* name;
        const char* loosePath;
        const char* text;
        const char* box;
    };
    // Each loose file stands ahead of the pack's.
    const Case cases[] = {
        { "text table without its list", "Res/Script/Text/Text_Tutorial.set", "<TextTable></TextTable>\n",
          "[message box] Error: Failed to load the text tables." },
        { "random-map infos without section Default", "Res/MapSet/Script/RandMapInfoList.set",
          "[Dungeon01]\nPath = Res/MapSet/Script/RandMap/Dungeon01.ini\n",
          "[message box] Error: Failed to load the random-map infos." },
        { "effect sequence with a misnamed section", "Res/Script/EffSeq/EffSeq001.set",
          "[Default]\nTotalTime = 100\n[AddEffSq]\nTime = 0\n",
          "[message box] Error: Failed to load the effect sequences." },
    };
    const std::string key = InstalledDataKey();
    ASSERT_FALSE(key.empty());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDirectory folder;
        MakeInstallation(folder);
        ASSERT_TRUE(folder.WriteFile(c.loosePath, EncryptSetFile(c.text, key.c_str())));
        ClientRun run = RunClient(folder, " 0", false);
        EXPECT_EQ(static_cast<DWORD>(-1), run.exitCode);
        EXPECT_EQ(std::vector<std::string>{ c.box }, BoxLines(run.errorText));
    }
}

TEST(ClientStartup, GoodInstallationRunsFramesTakesKeysAndClosesCleanly)
{
    TempDirectory folder;
    MakeInstallation(folder);
    ClientRun run = RunClient(folder, " 0", true);
    EXPECT_TRUE(run.sawWindow);
    EXPECT_TRUE(run.showedLoadingPicture);
    // The second copy finds the first one's window, brings it forward and leaves before it
    // looks for Res/ (its folder is empty, which would otherwise show a box).
    EXPECT_EQ(static_cast<DWORD>(-1), run.secondCopyExitCode);
    EXPECT_TRUE(BoxLines(run.secondCopyErrorText).empty()) << run.secondCopyErrorText;
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_TRUE(BoxLines(run.errorText).empty()) << run.errorText;
    // Nothing called through a handed-down slot before start-up filled it (the options' volumes
    // are applied before the sound device starts, for one).
    EXPECT_EQ(std::string::npos, run.errorText.find(" was handed down")) << run.errorText;
    EXPECT_EQ(std::string::npos, run.errorText.find(" handed no ")) << run.errorText;
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.Join("ScreenShot").c_str()));
    WIN32_FIND_DATAA found;
    HANDLE shots = FindFirstFileA(folder.Join("ScreenShot/*.jpg").c_str(), &found);
    EXPECT_NE(INVALID_HANDLE_VALUE, shots);
    if (shots != INVALID_HANDLE_VALUE)
    {
        // "YYYYMMDD_HHMM_SS_mmm.jpg"
        std::string name = found.cFileName;
        EXPECT_EQ(24u, name.size()) << name;
        EXPECT_EQ(std::string::npos, name.find_first_not_of("0123456789_.jpg")) << name;
        FindClose(shots);
    }
    // The sample options start windowed; Alt+Enter asked for full screen and saved that.
    std::string options = TempDirectory::ReadFile(folder.Join("Save/Option.ini"));
    EXPECT_NE(std::string::npos, options.find("GraphicWindowed=F")) << options;
}
