/*
 * Decides at launch whether the dialog may go on to patching, and later supplies the progress
 * figures and texts it paints. StartUp runs in a fixed order: install folder, hand-over to the
 * updater or reading of the ini file, reset of the patch state, client version, temporary folder.
 * Patch addresses come from the command line when it holds at least two arguments, otherwise from
 * the ini file. The text methods read the patch state, byte counters and remaining time that the
 * setters and the timer tick leave in the members.
 */
#include "launcher/CKorvelLauncherDlg.h"

#include "launcher/LauncherMessageText.h"
#include "launcher/LauncherPath.h"

#include <cstdio>

namespace
{

// The publisher's host is a reserved example name: a real installation names its own in
// Save\Config.ini or on the command line.
const char kDefaultNoticeUrl[] = "http://patch.example.com/Korvel/Splash/";
const char kDefaultPatchLocation[] = "patch.example.com/Korvel/Real/";
const size_t kMaxUrl = 259;
const char kInstanceMutexName[] = "Korvel Launcher";

std::string Cut(const std::string& text)
{
    return text.size() > kMaxUrl ? text.substr(0, kMaxUrl) : text;
}

// A missing file or key yields the fallback; a value longer than 259 characters is cut to fit the
// buffer.
std::string ReadIniString(const std::string& file, const char* key, const char* fallback)
{
    char value[kMaxUrl + 1] = "";
    GetPrivateProfileStringA("ServerInfo", key, fallback, value, sizeof(value), file.c_str());
    return value;
}

std::string SystemTempPath()
{
    char path[MAX_PATH + 1] = "";
    DWORD length = GetTempPathA(MAX_PATH, path);
    // GetTempPathA returns 0 on failure and the needed size when the buffer is too small; both
    // become an empty string, which StartUp treats as fatal.
    if (length == 0 || length > MAX_PATH)
        return std::string();
    return path;
}

}

// The existence of the named mutex marks a running launcher, not its ownership. The handle
// therefore stays open after ReleaseMutex, since closing the last one would free the name for a
// second instance.
bool CKorvelLauncherDlg::AcquireInstanceMutex()
{
    HANDLE mutex = CreateMutexA(nullptr, TRUE, kInstanceMutexName);
    if (mutex == nullptr)
        return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS)
    {
        CloseHandle(mutex);
        return false;
    }
    ReleaseMutex(mutex);
    return true;
}

// Needs m_window to be set already, because the updater is opened through it. On kCloseDialog
// OnInitDialog ends the dialog without starting a worker.
CKorvelLauncherDlg::StartUpResult CKorvelLauncherDlg::StartUp()
{
    m_startFlag = false;
    m_patched = false;
    if (!LoadInstallPath())
    {
        ShowAlone(4, MB_OK);
        return kCloseDialog;
    }
    // An updater found in the install folder takes over and this dialog closes, even if starting
    // it failed. The ini file is read only when there is no updater.
    if (m_arguments.size() < 2)
    {
        m_updaterPath = m_installFolder + "\\QV_Updater.exe";
        if (FileExists(m_updaterPath))
        {
            INT_PTR result = m_window->OpenProgram(m_updaterPath.c_str(), "", m_installFolder.c_str());
            // ShellExecuteA reports errors as values up to 32.
            if (result <= 32)
            {
                char text[512];
                std::snprintf(text, sizeof(text), "%s, Result : %ld", LauncherMessageText(11),
                              static_cast<long>(result));
                m_messageText = text;
                m_messageBox->Show(m_messageText.c_str(), MB_OK);
            }
            return kCloseDialog;
        }
        ReadConfigIni();
    }
    InitPatchUrls();
    ReadClientVersion();
    std::string temp = m_tempPath ? m_tempPath() : SystemTempPath();
    if (temp.empty())
    {
        // Without a temporary folder nothing can be patched: say so and close.
        ShowAlone(2, MB_OK);
        return kCloseDialog;
    }
    SetTempFolder(temp);
    return kStartWorker;
}

void CKorvelLauncherDlg::ReadConfigIni()
{
    // C:\Games\Launcher.exe leads to C:\Games\Save\Config.ini.
    std::string folder =
        m_launcherPath.substr(0, m_launcherPath.rfind('\\') == std::string::npos ? 0 : m_launcherPath.rfind('\\'));
    std::string file = folder + "\\Save\\Config.ini";
    m_noticeUrl = ReadIniString(file, "NoticeURL", kDefaultNoticeUrl);
    std::string location = ReadIniString(file, "PatchURL", kDefaultPatchLocation);
    SetPatchLocation(location);
    m_patchBase = Cut(m_patchBase);
    // Built after the cut, so both list addresses share the shortened base. The names are appended
    // without a separator, so the base has to end in a slash.
    m_listTextUrl = m_patchBase + "packserv.txt";
    m_listChecksumUrl = m_patchBase + "packserv.md5";
}

// Runs after ReadConfigIni: two or more arguments replace the ini addresses, and the default
// applies only if the base is still empty.
void CKorvelLauncherDlg::InitPatchUrls()
{
    m_patchState.store(kStateFetchList);
    m_fileBarTotal = 0;
    m_fileBarDone = 0;
    m_totalBytes = 0;
    m_downloadedBytes = 0;
    m_lastReading = 0;
    m_remainingHours = 0;
    m_remainingMinutes = 0;
    m_remainingSeconds = 0;
    if (m_arguments.size() >= 2)
    {
        m_noticeUrl = Cut(m_arguments[0]);
        SetPatchLocation(m_arguments[1]);
    }
    if (m_patchBase.empty())
        SetPatchLocation(kDefaultPatchLocation);
}

// Each early return leaves m_clientVersion as it was, so a missing client or version resource does
// not stop the launcher.
void CKorvelLauncherDlg::ReadClientVersion()
{
    if (m_installFolder.empty())
        return;
    std::string client = m_installFolder + "\\QV_Client.exe";
    if (!FileExists(client))
        return;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(client.c_str(), &handle);
    if (size == 0)
        return;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(client.c_str(), 0, size, block.data()))
        return;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &infoSize) || info == nullptr ||
        infoSize < sizeof(VS_FIXEDFILEINFO))
        return;
    // The info pointer points into block, so the numbers are copied out here. Each DWORD packs two
    // of them: 0x00010002 gives 1 and 2.
    m_clientVersion[0] = HIWORD(info->dwFileVersionMS);
    m_clientVersion[1] = LOWORD(info->dwFileVersionMS);
    m_clientVersion[2] = HIWORD(info->dwFileVersionLS);
    m_clientVersion[3] = LOWORD(info->dwFileVersionLS);
}

// Extrapolates from the time spent so far: 25 percent after 60 seconds gives 75 * 60 / 25 = 180,
// so 3 minutes. At 0 percent a fixed hour avoids dividing by zero.
void CKorvelLauncherDlg::ComputeRemaining(int lastPercentage, long long elapsedSeconds, int* hours, int* minutes,
                                          int* seconds)
{
    int remaining = 3600;
    if (lastPercentage != 0)
        remaining = static_cast<int>((100 - lastPercentage) * static_cast<int>(elapsedSeconds) / lastPercentage);
    *seconds = remaining % 60;
    *minutes = (remaining / 60) % 60;
    *hours = (remaining / 3600) % 60;
}

void CKorvelLauncherDlg::OnProgressTick(long long now)
{
    // Also true while both counters are 0, so the total must be set before the first tick or the
    // timer stops at once.
    if (m_downloadedBytes >= m_totalBytes)
    {
        KillTimer(1);
        return;
    }
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    ComputeRemaining(m_lastPercentage, now - m_downloadStart, &hours, &minutes, &seconds);
    m_remainingHours = hours;
    m_remainingMinutes = minutes;
    m_remainingSeconds = seconds;
}

void CKorvelLauncherDlg::SetByteCounters(uint32_t downloaded, uint32_t total)
{
    m_downloadedBytes = downloaded;
    m_totalBytes = total;
}

void CKorvelLauncherDlg::SetFileCounters(uint32_t done, uint32_t total)
{
    m_fileBarDone = done;
    m_fileBarTotal = total;
}

std::string CKorvelLauncherDlg::ByteLineText() const
{
    // Row 21 takes exactly four ints in this order, hence the casts. Megabytes are decimal and
    // rounded down: 12,500,000 bytes show as 12.
    char text[256];
    std::snprintf(text, sizeof(text), LauncherMessageText(21), static_cast<int>(m_downloadedBytes / 1000000u),
                  static_cast<int>(m_totalBytes / 1000000u), m_remainingMinutes.load(), m_remainingSeconds.load());
    return text;
}

std::string CKorvelLauncherDlg::TitleText() const
{
    switch (GetPatchState())
    {
    case kStateFetchList:
    case kStateCompare:
        return LauncherMessageText(25);
    case kStateStartClient:
        return LauncherMessageText(m_patched ? 26 : 28);
    default:
        return LauncherMessageText(17);
    }
}

// The empty text during the comparison leaves the line blank, as DrawStatusTexts skips empty
// strings.
std::string CKorvelLauncherDlg::DetailText() const
{
    switch (GetPatchState())
    {
    case kStateFetchList:
        return LauncherMessageText(19);
    case kStateCompare:
        return std::string();
    case kStateStartClient:
        return LauncherMessageText(m_patched ? 20 : 27);
    default:
        return CurrentItemText();
    }
}

std::string CKorvelLauncherDlg::VersionText() const
{
    int sum = m_clientVersion[0] + m_clientVersion[1] + m_clientVersion[2] + m_clientVersion[3];
    if (sum <= 0)
        return std::string();
    char text[64];
    std::snprintf(text, sizeof(text), "ver. %d.%d", m_clientVersion[0], m_clientVersion[1]);
    return text;
}
