#include "launcher/patch/CMD5Checksum.h"
#include "tests/support/files/InstallTree.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/ZipWriter.h"
#include "tests/support/net/LoopbackHttpServer.h"
#include "tests/support/platform/ScreenCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

// The real KorvelLauncher.exe under Wine: the uninstall key points at a temporary installation
// for the test's length, a loopback server serves the release, and a stand-in client records
// how it was started.

namespace
{

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Korvel";
const DWORD kLauncherTimeoutMs = 60000;
// For the download to start, and for what the launcher started to end after it.
const DWORD kSignTimeoutMs = 30000;

const int kUpperBarId = 1000;

// The title and detail rows the launcher draws in white at fixed pixels of its window in 12-pixel
// Arial, between the controls of its dialog template, which is laid out in dialog units of
// 10-point Arial.
struct TextRow
{
    const char* name;
    int top;
};
const TextRow kTextRows[] = { { "title", 375 }, { "detail", 408 } };
struct TemplateControl
{
    const char* name;
    int id;
};
const TemplateControl kTemplateControls[] = { { "upper bar", kUpperBarId }, { "lower bar", 1001 }, { "notice", 1008 } };

// How tall a row of 12-pixel Arial is on this machine's fonts.
int TextRowHeight()
{
    HDC screen = GetDC(nullptr);
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(screen, &metrics);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return metrics.tmHeight;
}

// A child's rectangle in its parent's client coordinates.
RECT ChildRect(HWND parent, int id)
{
    RECT rect = {};
    HWND child = GetDlgItem(parent, id);
    if (child == nullptr)
        return rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Whether any pixel of the area (right and bottom outside) is white, as the launcher's texts are.
bool ShowsWhite(const ScreenCapture& capture, int left, int top, int right, int bottom)
{
    for (int y = top; y < bottom; ++y)
    {
        for (int x = left; x < right; ++x)
        {
            if (capture.IsNear(x, y, 0xFFFFFF, 40))
                return true;
        }
    }
    return false;
}

std::string Backslashes(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string ProgramFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.rfind('\\'));
}

// Points InstallPath of the uninstall key at a folder; the key's former state comes back after.
class ScopedInstallKey
{
public:
    explicit ScopedInstallKey(const std::string& installPath)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &key) == ERROR_SUCCESS)
        {
            m_keyExisted = true;
            char value[1024] = "";
            DWORD size = sizeof(value);
            DWORD type = 0;
            if (RegQueryValueExA(key, "InstallPath", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                    ERROR_SUCCESS &&
                type == REG_SZ)
            {
                m_hadValue = true;
                m_value.assign(value, strnlen(value, sizeof(value)));
            }
            RegCloseKey(key);
        }
        SetValue(installPath);
    }

    ~ScopedInstallKey()
    {
        if (!m_keyExisted)
        {
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey);
            return;
        }
        if (m_hadValue)
        {
            SetValue(m_value);
            return;
        }
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_WRITE, &key) == ERROR_SUCCESS)
        {
            RegDeleteValueA(key, "InstallPath");
            RegCloseKey(key);
        }
    }

private:
    static void SetValue(const std::string& value)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        RegSetValueExA(key, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
        RegCloseKey(key);
    }

    bool m_keyExisted = false;
    bool m_hadValue = false;
    std::string m_value;
};

struct LauncherRun
{
    bool ended = false;
    DWORD exitCode = 0;
    // Every process the launcher started (the client, say) has ended too, so the client's record
    // is there if the client ever ran.
    bool startedProcessesEnded = false;
};

// The processes of a job: the launcher and whatever it starts, which join its job.
class ProcessJob
{
public:
    ProcessJob() : m_job(CreateJobObjectA(nullptr, nullptr))
    {
        // Whatever still runs when the test lets go of the job ends with it.
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (m_job != nullptr)
            SetInformationJobObject(m_job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    }
    ~ProcessJob()
    {
        if (m_job != nullptr)
            CloseHandle(m_job);
    }
    ProcessJob(const ProcessJob&) = delete;
    ProcessJob& operator=(const ProcessJob&) = delete;

    bool Add(HANDLE process) const { return m_job != nullptr && AssignProcessToJobObject(m_job, process) != FALSE; }

    // Waits until no process of the job runs; false when some still did at the time limit.
    bool WaitUntilEmpty(DWORD timeoutMs) const
    {
        const DWORD start = GetTickCount();
        for (;;)
        {
            JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
            if (!QueryInformationJobObject(m_job, JobObjectBasicAccountingInformation, &accounting, sizeof(accounting),
                                           nullptr))
                return false;
            if (accounting.ActiveProcesses == 0)
                return true;
            if (GetTickCount() - start >= timeoutMs)
                return false;
            Sleep(20);
        }
    }

private:
    HANDLE m_job;
};

class KorvelLauncherProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        m_downloadStarted = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(nullptr, m_downloadStarted);
        m_root.reset(new TempDirectory());
        ASSERT_TRUE(CopyTree("fixtures\\launcher\\Service", Service()));
        ASSERT_TRUE(CopyTree("fixtures\\launcher\\Release", Install()));
        // An older readme to fetch, and what the client and a user keep beside the release.
        ASSERT_TRUE(m_root->WriteFile("Install/Readme.txt", "an older readme"));
        ASSERT_TRUE(m_root->WriteFile("Install/QV_Log_20261214.txt", "log"));
        ASSERT_TRUE(m_root->WriteFile("Install/MyNotes.txt", "mine"));
        ASSERT_TRUE(m_root->WriteFile("Install/Save/Config.ini", "[ServerInfo]\r\n"));
        ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\LauncherClientStandIn.exe").c_str(),
                              (Install() + "\\QV_Client.exe").c_str(), FALSE));
        m_release = SnapshotTree("fixtures\\launcher\\Release");
        m_before = SnapshotTree(Install());
        m_key.reset(new ScopedInstallKey(Install()));
        m_server.reset(new LoopbackHttpServer());
        m_server->ServeFolder(Service());
        ASSERT_TRUE(m_server->Start());
    }

    void TearDown() override
    {
        m_server.reset();
        m_key.reset();
        if (m_downloadStarted != nullptr)
            CloseHandle(m_downloadStarted);
    }

    std::string Install() const { return Backslashes(m_root->Join("Install")); }
    std::string Service() const { return Backslashes(m_root->Join("Service")); }
    std::string Record() const { return Install() + "\\ClientRecord.txt"; }

    // Runs the launcher with the notice address and the patch location, and waits for it and for
    // every process it started.
    LauncherRun RunLauncher(const std::function<void(HANDLE process)>& whileRunning = nullptr)
    {
        LauncherRun run;
        std::string program = ProgramFolder() + "\\..\\bin\\KorvelLauncher.exe";
        std::string commandLine = "\"" + program + "\" http://127.0.0.1:" + std::to_string(m_server->Port()) +
                                  "/notice/ " + m_server->Location();
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        std::vector<char> line(commandLine.begin(), commandLine.end());
        line.push_back('\0');
        // Suspended until it is in the job, so the job sees every process it starts.
        BOOL created = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                                      ProgramFolder().c_str(), &startup, &process);
        EXPECT_TRUE(created) << program;
        if (!created)
            return run;
        ProcessJob job;
        EXPECT_TRUE(job.Add(process.hProcess));
        ResumeThread(process.hThread);
        if (whileRunning)
            whileRunning(process.hProcess);
        run.ended = WaitForSingleObject(process.hProcess, kLauncherTimeoutMs) == WAIT_OBJECT_0;
        if (!run.ended)
            TerminateProcess(process.hProcess, 2);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        run.startedProcessesEnded = job.WaitUntilEmpty(kSignTimeoutMs);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        return run;
    }

    // The stand-in's record, once it has written it (bounded wait).
    std::string WaitForRecord()
    {
        for (int i = 0; i < 100; ++i)
        {
            std::string text = TempDirectory::ReadFile(Record());
            if (text.find('\n') != std::string::npos && text.back() == '\n')
                return text;
            Sleep(100);
        }
        return std::string();
    }

    // A large file sent slowly keeps the download step running for seconds; m_downloadStarted is
    // set once its first chunk is out. Listed once however often it is called: the launcher
    // refuses a list that names a path twice.
    void ServeSlowBigFile()
    {
        ResetEvent(m_downloadStarted);
        std::string big(96 * 1024, '\0');
        for (size_t i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>((i * 7919) >> 3);
        ZipWriter writer;
        writer.AddStored("Data\\Big.bin", big);
        std::string pack = writer.Build();
        ASSERT_TRUE(m_root->WriteFile("Service/Data/Big.bin.zip", pack));
        std::string list = TempDirectory::ReadFile(Service() + "\\packserv.txt");
        char line[160];
        std::snprintf(line, sizeof(line), "%10d|%10d|%-32s|Data\\Big.bin\r\n", static_cast<int>(big.size()),
                      static_cast<int>(pack.size()), Md5Of(big).c_str());
        if (list.find(line) == std::string::npos)
            list += line;
        ASSERT_TRUE(m_root->WriteFile("Service/packserv.txt", list));
        ASSERT_TRUE(m_root->WriteFile("Service/packserv.md5", Md5Of(list) + "\r\n"));
        LoopbackHttpServer::Response slow;
        slow.body = pack;
        slow.chunkSize = 4096;
        slow.chunkPauseMs = 250;
        HANDLE started = m_downloadStarted;
        slow.afterFirstChunk = [started] { SetEvent(started); };
        m_server->Serve("/Data/Big.bin.zip", slow);
    }

    // The launcher's window, once it shows (bounded wait).
    static HWND WaitForWindow(HANDLE process)
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            HWND dialog = FindWindowA(nullptr, "Korvel Launcher");
            if (dialog != nullptr || WaitForSingleObject(process, 100) == WAIT_OBJECT_0)
                return dialog;
        }
        return nullptr;
    }

    HANDLE m_downloadStarted = nullptr;
    std::unique_ptr<TempDirectory> m_root;
    std::unique_ptr<ScopedInstallKey> m_key;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::map<std::string, std::string> m_release;
    std::map<std::string, std::string> m_before;
};

}

TEST_F(KorvelLauncherProgram, PatchesTheInstallationAndStartsTheClient)
{
    LauncherRun run = RunLauncher();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(0u, run.exitCode);
    std::string record = WaitForRecord();
    EXPECT_EQ("0\n" + Install() + "\n", record);
    DeleteFileA(Record().c_str());

    std::map<std::string, std::string> after = SnapshotTree(Install());
    for (const auto& file : m_release)
        EXPECT_EQ(file.second, after[file.first]) << file.first;
    EXPECT_EQ(m_before["QV_Log_20261214.txt"], after["QV_Log_20261214.txt"]);
    EXPECT_EQ(m_before["MyNotes.txt"], after["MyNotes.txt"]);
    EXPECT_EQ(m_before["QV_Client.exe"], after["QV_Client.exe"]);
}

TEST_F(KorvelLauncherProgram, AHostileReleaseChangesNothingAndStartsNothing)
{
    std::string pack = []
    {
        ZipWriter writer;
        writer.AddStored("..\\Escaped.txt", "outside");
        return writer.Build();
    }();
    ASSERT_TRUE(m_root->WriteFile("Service/Escaped.txt.zip", pack));
    std::string list = TempDirectory::ReadFile(Service() + "\\packserv.txt");
    char line[160];
    std::snprintf(line, sizeof(line), "%10d|%10d|%-32s|..\\Escaped.txt\r\n", 7, static_cast<int>(pack.size()),
                  Md5Of("outside").c_str());
    list += line;
    ASSERT_TRUE(m_root->WriteFile("Service/packserv.txt", list));
    ASSERT_TRUE(m_root->WriteFile("Service/packserv.md5", Md5Of(list) + "\r\n"));

    LauncherRun run = RunLauncher();
    ASSERT_TRUE(run.ended);
    ASSERT_TRUE(run.startedProcessesEnded);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(Record().c_str()));
    EXPECT_EQ(m_before, SnapshotTree(Install()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((m_root->Join("Escaped.txt")).c_str()));
}

TEST_F(KorvelLauncherProgram, ASecondInstanceEndsAtOnceWithCodeOne)
{
    HANDLE first = CreateMutexA(nullptr, TRUE, "Korvel Launcher");
    ASSERT_NE(nullptr, first);
    LauncherRun run = RunLauncher();
    ReleaseMutex(first);
    CloseHandle(first);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(1u, run.exitCode);
    EXPECT_EQ(m_before, SnapshotTree(Install()));
}

// The picture part-way through a download: the backdrop, the upper bar partly tiled, the white
// byte line, and the title and detail rows drawn where the template's controls leave them room,
// every control inside the window. The controls' places come from dialog units, which follow the
// machine's fonts; the rows' and the window's size are pixels.
TEST_F(KorvelLauncherProgram, ShowsItsWindowWithATiledBarDuringASlowDownload)
{
    ServeSlowBigFile();
    const int rowHeight = TextRowHeight();
    ASSERT_GT(rowHeight, 0);

    bool background = false;
    bool partlyTiled = false;
    bool whiteText = false;
    bool rowsDrawn[2] = {};
    RECT controls[3] = {};
    SIZE window = {};
    LauncherRun run = RunLauncher(
        [&](HANDLE process)
        {
            for (int attempt = 0;
                 attempt < 100 && !(background && partlyTiled && whiteText && rowsDrawn[0] && rowsDrawn[1]); ++attempt)
            {
                Sleep(100);
                if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0)
                    break;
                HWND dialog = FindWindowA(nullptr, "Korvel Launcher");
                ScreenCapture capture;
                if (dialog == nullptr || GetDlgItem(dialog, kUpperBarId) == nullptr ||
                    !capture.CaptureClientArea(dialog))
                    continue;
                for (int i = 0; i < 3; ++i)
                    controls[i] = ChildRect(dialog, kTemplateControls[i].id);
                window = { capture.Width(), capture.Height() };
                background = capture.IsNear(20, 100, 0x102048 + 8, 12);
                const RECT& rect = controls[0];
                int y = (rect.top + rect.bottom) / 2;
                bool tiles = capture.IsNear(rect.left + 2, y, 0xF0A020, 40);
                bool empty = !capture.IsNear(rect.right - 3, y, 0xF0A020, 40);
                partlyTiled = tiles && empty;
                whiteText = ShowsWhite(capture, 27, 444, 140, 458);
                for (int i = 0; i < 2; ++i)
                    rowsDrawn[i] = ShowsWhite(capture, 27, kTextRows[i].top, 140, kTextRows[i].top + rowHeight);
            }
        });
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(background);
    EXPECT_TRUE(partlyTiled);
    EXPECT_TRUE(whiteText);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(rowsDrawn[i]) << "no white text in the " << kTextRows[i].name << " row";
    for (int i = 0; i < 3; ++i)
    {
        const RECT& control = controls[i];
        const char* name = kTemplateControls[i].name;
        EXPECT_TRUE(control.left >= 0 && control.top >= 0 && control.right <= window.cx && control.bottom <= window.cy)
            << "the " << name << " (" << control.left << ", " << control.top << ", " << control.right << ", "
            << control.bottom << ") is not inside the window of " << window.cx << " by " << window.cy;
        for (const TextRow& row : kTextRows)
        {
            EXPECT_TRUE(control.top >= row.top + rowHeight || control.bottom <= row.top)
                << "the " << row.name << " row (y " << row.top << " to " << row.top + rowHeight << ") meets the "
                << name << " at y " << control.top << " to " << control.bottom;
        }
    }
    EXPECT_EQ("0\n" + Install() + "\n", WaitForRecord());
}

TEST_F(KorvelLauncherProgram, EnterAndEscapeStopThePatchAndTheWorkerClosesTheWindow)
{
    for (WPARAM command : { static_cast<WPARAM>(IDOK), static_cast<WPARAM>(IDCANCEL) })
    {
        SCOPED_TRACE(command);
        ServeSlowBigFile();
        bool downloading = false;
        bool handled = false;
        bool stayedUntilStopped = false;
        LauncherRun run = RunLauncher(
            [&](HANDLE process)
            {
                HWND dialog = WaitForWindow(process);
                if (dialog == nullptr)
                    return;
                // Once the download runs, the key asks for a stop; the window is still there once the
                // key has been handled.
                HANDLE signs[] = { m_downloadStarted, process };
                downloading = WaitForMultipleObjects(2, signs, FALSE, kSignTimeoutMs) == WAIT_OBJECT_0;
                if (!downloading)
                    return;
                DWORD_PTR answer = 0;
                handled =
                    SendMessageTimeoutA(dialog, WM_COMMAND, command, 0, SMTO_NORMAL, kSignTimeoutMs, &answer) != 0;
                stayedUntilStopped = IsWindow(dialog) != FALSE;
            });
        ASSERT_TRUE(run.ended);
        EXPECT_TRUE(downloading);
        EXPECT_TRUE(handled);
        EXPECT_TRUE(stayedUntilStopped);
        ASSERT_TRUE(run.startedProcessesEnded);
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(Record().c_str()));
        EXPECT_EQ(m_before, SnapshotTree(Install()));
    }
}
