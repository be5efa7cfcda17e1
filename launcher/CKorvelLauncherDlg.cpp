/*
 * Provides the groundwork for the launcher's patch run: the seams and their defaults, the patch
 * state, folders and addresses, file checks, progress bars and the start of the client. The patch
 * state is shared between threads and ends at kStateStop, which SetPatchState cannot leave. Paths
 * are built on demand from the install and temporary folders, so those must be set before the path
 * methods are used.
 */
#include "launcher/CKorvelLauncherDlg.h"

#include "launcher/LauncherMessageText.h"
#include "launcher/LauncherPath.h"
#include "launcher/patch/CMD5Checksum.h"
#include "launcher/patch/CPatchJournal.h"

#include <cstdio>

namespace
{

const size_t kMaxInstallFolder = 259;
const int kOpenAttempts = 3;

int Percentage(uint32_t done, uint32_t total)
{
    if (total == 0 || done == 0)
        return 0;
    // A retried transfer counts its bytes again; the bar still ends at 100.
    if (done > total)
        return 100;
    // Dividing as double keeps the fraction, and the cast drops what is left after scaling: 1 of 3
    // bytes gives 33.
    return static_cast<int>(static_cast<float>(static_cast<double>(done) / total) * 100.0f);
}

std::string ModulePath()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A return value equal to the buffer size means the path was cut, so an empty string is
    // returned instead of a partial path.
    if (length == 0 || length >= MAX_PATH)
        return std::string();
    return path;
}

}

CKorvelLauncherDlg::CKorvelLauncherDlg() : CKorvelLauncherDlg(Seams())
{
}

CKorvelLauncherDlg::CKorvelLauncherDlg(const Seams& seams)
    : CDialog(kTemplateId), m_downloader(seams.downloader), m_messageBox(seams.messageBox), m_registry(seams.registry),
      m_window(seams.window), m_patchState(kStateFetchList), m_launcherPath(ModulePath()), m_lastListStaged(false),
      m_fileBarTotal(0), m_fileBarDone(0), m_totalBytes(0), m_downloadedBytes(0), m_lastReading(0), m_remainingHours(0),
      m_remainingMinutes(0), m_remainingSeconds(0), m_downloadStart(0), m_lastPercentage(0), m_startFlag(false),
      m_patched(false), m_breakdownCount(0),
      m_sleep([](DWORD milliseconds) { Sleep(milliseconds); }), m_clientVersion{ 0, 0, 0, 0 }, m_icon(nullptr),
      m_workerHandle(nullptr), m_clientRect{ 0, 0, 0, 0 }, m_background(nullptr)
{
    InitializeCriticalSection(&m_itemTextLock);
    // The steps use only the raw pointers. The m_own members hold just the defaults made here, so
    // a seam passed in stays the caller's and must outlive its use by the dialog.
    if (m_downloader == nullptr)
    {
        m_ownDownloader.reset(new UrlMonDownloader());
        m_downloader = m_ownDownloader.get();
    }
    if (m_messageBox == nullptr)
    {
        m_ownMessageBox.reset(new LauncherMessageBox());
        m_messageBox = m_ownMessageBox.get();
    }
    if (m_registry == nullptr)
    {
        m_ownRegistry.reset(new WinLauncherRegistry());
        m_registry = m_ownRegistry.get();
    }
    // The default window is the headless one, so progress calls have a target before a real window
    // is set.
    if (m_window == nullptr)
    {
        m_ownWindow.reset(new HeadlessLauncherWindow());
        m_window = m_ownWindow.get();
    }
}

CKorvelLauncherDlg::~CKorvelLauncherDlg()
{
    // The worker uses the lists and the lock, so it has to end before they are destroyed.
    JoinWorker();
    if (m_background != nullptr)
        DeleteObject(m_background);
    ClearClientList();
    ClearServerList();
    DeleteCriticalSection(&m_itemTextLock);
}

bool CKorvelLauncherDlg::SetPatchState(int state)
{
    int current = m_patchState.load();
    while (current != kStateStop)
    {
        // A failed exchange reloads current, so the loop sees a stop set meanwhile. If the worker
        // moves from 1 to 2 just as OnStop stores 5, the exchange fails, current becomes 5 and the
        // result is false; a plain store would lose the stop.
        if (m_patchState.compare_exchange_weak(current, state))
            return true;
    }
    return false;
}

void CKorvelLauncherDlg::OnStop()
{
    m_patchState.store(kStateStop);
}

bool CKorvelLauncherDlg::SetInstallFolder(const std::string& folder)
{
    std::string trimmed = folder;
    while (!trimmed.empty() && (trimmed.back() == '\\' || trimmed.back() == '/'))
        trimmed.pop_back();
    // The length is checked after trimming, and a folder that is too long leaves the previous one
    // in place.
    if (trimmed.size() > kMaxInstallFolder)
        return false;
    m_installFolder = ToBackslashes(trimmed);
    return true;
}

void CKorvelLauncherDlg::SetTempFolder(const std::string& folder)
{
    m_tempFolder = ToBackslashes(folder);
    // The list paths append their file names directly, so the separator must be there. An empty
    // folder stays empty.
    if (!m_tempFolder.empty() && m_tempFolder.back() != '\\')
        m_tempFolder += '\\';
}

void CKorvelLauncherDlg::SetLauncherPath(const std::string& path)
{
    m_launcherPath = ToBackslashes(path);
}

void CKorvelLauncherDlg::SetPatchLocation(const std::string& location)
{
    // The location must end in a slash, since the list names are appended without one.
    m_patchBase = "http://" + location;
    m_listTextUrl = m_patchBase + "packserv.txt";
    m_listChecksumUrl = m_patchBase + "packserv.md5";
}

std::string CKorvelLauncherDlg::ClientListPath() const
{
    return m_installFolder + "\\packclit.lit";
}

std::string CKorvelLauncherDlg::LastAppliedListPath() const
{
    return m_installFolder + "\\Save\\PatchList.lit";
}

std::string CKorvelLauncherDlg::StageFolder() const
{
    return m_installFolder + "\\Save\\PatchStage";
}

std::string CKorvelLauncherDlg::TempListPath() const
{
    return m_tempFolder + "packserv.txt";
}

std::string CKorvelLauncherDlg::TempChecksumPath() const
{
    return m_tempFolder + "packserv.md5";
}

std::unique_ptr<CPatchJournal> CKorvelLauncherDlg::MakeJournal() const
{
    std::unique_ptr<CPatchJournal> journal(new CPatchJournal(m_installFolder, StageFolder()));
    // With no move function set, the journal keeps its own way of moving files.
    if (m_moveFile)
        journal->SetMoveFunction(m_moveFile);
    return journal;
}

std::string CKorvelLauncherDlg::CurrentItemText() const
{
    EnterCriticalSection(&m_itemTextLock);
    // The copy is made under the lock, so the caller never holds a reference to text that another
    // thread may be replacing.
    std::string text = m_currentItemText;
    LeaveCriticalSection(&m_itemTextLock);
    return text;
}

void CKorvelLauncherDlg::SetCurrentItemText(const std::string& text)
{
    EnterCriticalSection(&m_itemTextLock);
    m_currentItemText = text;
    LeaveCriticalSection(&m_itemTextLock);
}

void CKorvelLauncherDlg::ShowErrorBox(int message, const char* code, const std::string& path)
{
    m_messageText = std::string(LauncherMessageText(message)) + "\n" + code + "\n" + path;
    // The state changes to stop only after Show returns.
    m_messageBox->Show(m_messageText.c_str(), MB_OK);
    SetPatchState(kStateStop);
}

void CKorvelLauncherDlg::ShowAlone(int message, UINT type)
{
    m_messageText = LauncherMessageText(message);
    m_messageBox->Show(m_messageText.c_str(), type);
}

bool CKorvelLauncherDlg::DeleteFileChecked(int mode, const std::string& path)
{
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return mode == 1;
    // DeleteFileA refuses read-only files, so the attributes are cleared first.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path.c_str()) != FALSE;
}

bool CKorvelLauncherDlg::MakeDirectories(const std::string& path)
{
    for (size_t i = 0; i < path.size(); ++i)
    {
        // Acts only at separators, so the last part counts as a file name: "C:\a\b\x.dat" creates
        // "C:\a" and "C:\a\b". A leading separator and the one after a drive colon name no folder
        // to create.
        if ((path[i] != '\\' && path[i] != '/') || i == 0 || path[i - 1] == ':')
            continue;
        std::string folder = path.substr(0, i);
        // The call also fails when the folder already exists, so the check below decides instead
        // of its result.
        CreateDirectoryA(folder.c_str(), nullptr);
        if (!FolderExists(folder))
            return false;
    }
    return true;
}

// Returns 0 when the file opens, -1 when it is missing, and -2 when it exists but every attempt to
// open it failed.
int CKorvelLauncherDlg::TestFileOpen(const std::string& path)
{
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return -1;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file != nullptr)
        {
            std::fclose(file);
            return 0;
        }
    }
    return -2;
}

int CKorvelLauncherDlg::CheckFileMd5(const std::string& path, const std::string& expectedMd5)
{
    std::string digest;
    if (!CMD5Checksum::DigestFile(&digest, path.c_str()))
        return -1;
    // The comparison is exact, so the expected text must use the same letter case as DigestFile's
    // output.
    if (expectedMd5.empty() || digest != expectedMd5)
        return -2;
    return 0;
}

void CKorvelLauncherDlg::UpdateProgress()
{
    UpdateTotalBar();
    UpdateFileBar();
    InvalidateTexts();
}

void CKorvelLauncherDlg::UpdateTotalBar()
{
    int percent = Percentage(m_downloadedBytes, m_totalBytes);
    m_window->SetTotalBar(percent);
    m_lastPercentage = percent;
}

void CKorvelLauncherDlg::UpdateFileBar()
{
    m_window->SetFileBar(Percentage(m_fileBarDone, m_fileBarTotal));
}

void CKorvelLauncherDlg::InvalidateTexts()
{
    m_window->InvalidateTexts();
}

void CKorvelLauncherDlg::StartClient()
{
    std::string executable = m_installFolder + "/QV_Client.exe";
    INT_PTR result = m_window->OpenProgram(executable.c_str(), "0", m_installFolder.c_str());
    // Follows the ShellExecute convention, where values up to 32 are error codes; 2, for example,
    // means the file was not found.
    if (result > 32)
    {
        SetPatchState(kStateStop);
        return;
    }
    // Mode 1 counts a missing list as deleted, so the other message appears only when the list
    // exists and cannot be removed.
    if (DeleteFileChecked(1, ClientListPath()))
    {
        char text[512];
        std::snprintf(text, sizeof(text), "%s, Result : %ld", LauncherMessageText(10), static_cast<long>(result));
        m_messageText = text;
        m_messageBox->Show(m_messageText.c_str(), MB_OK);
    }
    else
    {
        m_messageText = std::string(LauncherMessageText(29)) + "\nCODE : LC_1020\n" + ClientListPath();
        m_messageBox->Show(m_messageText.c_str(), MB_OK);
    }
    SetPatchState(kStateStop);
}
