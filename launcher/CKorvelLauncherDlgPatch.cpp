/*
 * Runs the patch on a worker thread as a state machine: fetch the list, compare, download, finish,
 * start the client. Each step sets the next state, and a stop, which can come at any time, ends
 * the loop in RunPatch. New files are unpacked into a stage and checked there; the installation
 * changes only when ApplyStagedFiles hands the whole set to the journal. m_stagedEntries,
 * m_obsoleteFiles and m_lastListStaged carry that set from compare and download to the finish. A
 * first failed transfer leads back to compare, and what is already staged is not fetched again.
 */
#include "launcher/CKorvelLauncherDlg.h"

#include "launcher/LauncherMessageText.h"
#include "launcher/LauncherPath.h"
#include "launcher/patch/CMD5Checksum.h"
#include "launcher/patch/CPatchJournal.h"
#include "launcher/patch/cUrlDownLoadCallback.h"

#include <objbase.h>
#include <unzip.h>

#include <cstdio>
#include <cstring>

namespace
{

const int kFetchTries = 5;
const DWORD kFetchRetryDelay = 1000;
const int kPackTries = 2;

typedef cUrlDownLoadCallback<CKorvelLauncherDlg> DownloadCallback;

// Returns true only when the item has the listed size, passes its CRC and was written and closed
// without error. On a failure after the target was opened, no partial file stays behind.
bool ExtractCurrentItem(unzFile zip, const unz_file_info& info, int fileSize, const std::string& targetPath)
{
    // The size is compared before anything is opened. A negative listed size, as the scan writes
    // for files over 2 GB, can never be unpacked.
    if (fileSize < 0 || info.uncompressed_size != static_cast<uLong>(fileSize))
        return false;
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    FILE* target = std::fopen(targetPath.c_str(), "wb");
    bool whole = target != nullptr;
    unsigned long total = 0;
    char buffer[64 * 1024];
    while (whole)
    {
        int count = unzReadCurrentFile(zip, buffer, sizeof(buffer));
        if (count == 0)
            break;
        // A negative count is a read error; it must not be cast to unsigned, where it would become
        // a huge total.
        total += count > 0 ? static_cast<unsigned long>(count) : 0;
        // The total is tested before the write, so an item that unpacks to more than its header
        // says is not written past that size.
        whole = count > 0 && total <= info.uncompressed_size &&
                std::fwrite(buffer, 1, static_cast<size_t>(count), target) == static_cast<size_t>(count);
    }
    // Closing the item checks its CRC.
    whole = unzCloseCurrentFile(zip) == UNZ_OK && whole && total == info.uncompressed_size;
    if (target != nullptr)
        whole = std::fclose(target) == 0 && whole;
    if (!whole)
        DeleteFileA(targetPath.c_str());
    return whole;
}

}

// The argument must be the dialog itself, and it has to stay alive until RunPatch returns.
unsigned __stdcall CKorvelLauncherDlg::PatchThreadProc(void* dialog)
{
    static_cast<CKorvelLauncherDlg*>(dialog)->RunPatch();
    return 0;
}

// Undoes an interrupted finish before the first step, then runs one step per pass until the state
// is stop. Leaving the loop also closes the window.
void CKorvelLauncherDlg::RunPatch()
{
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // An install folder still unknown here is registered by the fetch step.
    if (!m_installFolder.empty() && !RecoverInterruptedFinish())
        SetPatchState(kStateStop);
    while (GetPatchState() != kStateStop)
    {
        StepPatch();
        m_sleep(1);
    }
    // A run that ended before its finish leaves nothing staged behind.
    if (!m_installFolder.empty())
        MakeJournal()->DiscardStage();
    m_sleep(1);
    m_window->Close();
    // Only a successful CoInitializeEx may be balanced. S_FALSE, for a thread already initialised,
    // counts as success and needs its CoUninitialize too.
    if (SUCCEEDED(com))
        CoUninitialize();
}

void CKorvelLauncherDlg::StepPatch()
{
    switch (GetPatchState())
    {
    case kStateFetchList:
        StepFetchList();
        break;
    case kStateCompare:
        StepCompare();
        break;
    case kStateDownload:
        StepDownload();
        break;
    case kStateFinish:
        StepFinish();
        break;
    case kStateStartClient:
        StepStartClient();
        break;
    default:
        break;
    }
}

// Pending journal work means an earlier finish did not end. It is rolled back first, and this
// method drops the stage only once that has worked. False means that the run must not go on.
bool CKorvelLauncherDlg::RecoverInterruptedFinish()
{
    std::unique_ptr<CPatchJournal> journal = MakeJournal();
    if (journal->HasPending())
    {
        std::string failedPath;
        if (!journal->RollBack(&failedPath))
        {
            ShowErrorBox(29, "CODE : LC_1016", failedPath);
            return false;
        }
    }
    journal->DiscardStage();
    return true;
}

void CKorvelLauncherDlg::StepFetchList()
{
    if (!FetchPatchList())
    {
        // A stop is no failure to report.
        if (GetPatchState() != kStateStop)
            ShowAlone(14, MB_OK | MB_SYSTEMMODAL);
        SetPatchState(kStateStop);
        return;
    }
    std::string registered;
    // The registry is written only when no install path can be read from it; the launcher's own
    // folder then becomes the install folder.
    if (ReadInstallPathFromRegistry(&registered) || WriteUninstallRegistry())
    {
        SetPatchState(kStateCompare);
        return;
    }
    ShowAlone(13, MB_OK | MB_SYSTEMMODAL);
    SetPatchState(kStateStop);
}

bool CKorvelLauncherDlg::FetchPatchList()
{
    for (int attempt = 0; attempt < kFetchTries; ++attempt)
    {
        if (GetPatchState() == kStateStop)
            return false;
        DeleteTempLists();
        // The state is asked again here and after the checks, because a stop may arrive while
        // files are deleted or fetched.
        if (GetPatchState() != kStateStop && DownloadPatchList() && VerifyPatchListMd5())
            return GetPatchState() != kStateStop;
        m_sleep(kFetchRetryDelay);
    }
    return false;
}

bool CKorvelLauncherDlg::DeleteTempLists()
{
    if (!DeleteFileChecked(1, TempListPath()))
    {
        ShowErrorBox(29, "CODE : LC_1036", TempListPath());
        return false;
    }
    if (!DeleteFileChecked(1, TempChecksumPath()))
    {
        ShowErrorBox(29, "CODE : LC_1037", TempChecksumPath());
        return false;
    }
    return true;
}

bool CKorvelLauncherDlg::DownloadPatchList()
{
    std::string listPath = ToBackslashes(TempListPath());
    // Without this a cached copy could be served in place of the current list. The checksum gets
    // the same treatment, as an old one would not fit a new list.
    m_downloader->DeleteCacheEntry(m_listTextUrl.c_str());
    if (m_downloader->DownloadToFile(m_listTextUrl.c_str(), listPath.c_str(), nullptr) != S_OK)
        return false;
    std::string checksumPath = ToBackslashes(TempChecksumPath());
    m_downloader->DeleteCacheEntry(m_listChecksumUrl.c_str());
    if (m_downloader->DownloadToFile(m_listChecksumUrl.c_str(), checksumPath.c_str(), nullptr) != S_OK)
        return false;
    return FileExists(checksumPath);
}

// Takes the first line of the checksum file, drops blanks and line ends, and compares the rest
// exactly, letter case included: "ab12 " and a line end become "ab12".
bool CKorvelLauncherDlg::VerifyPatchListMd5()
{
    std::string digest;
    if (!CMD5Checksum::DigestFile(&digest, TempListPath().c_str()))
        return false;
    FILE* file = std::fopen(TempChecksumPath().c_str(), "rb");
    if (file == nullptr)
        return false;
    char line[256] = "";
    if (std::fgets(line, sizeof(line), file) == nullptr)
        line[0] = '\0';
    std::fclose(file);
    std::string expected;
    for (const char* c = line; *c != '\0'; ++c)
    {
        if (*c != '\n' && *c != '\r' && *c != ' ')
            expected += *c;
    }
    return expected == digest;
}

void CKorvelLauncherDlg::StepCompare()
{
    // This state is entered again after a breakdown, and ReadListFile only appends, so old entries
    // would otherwise be listed twice.
    ClearServerList();
    ClearClientList();
    if (m_installFolder.empty())
    {
        SetPatchState(kStateStop);
        return;
    }
    // The folder may have become known only now, by the registration of the fetch step.
    if (MakeJournal()->HasPending() && !RecoverInterruptedFinish())
    {
        SetPatchState(kStateStop);
        return;
    }
    // A missing or damaged client list is made again from the installed files.
    if (ReadClientList() != S_OK && RebuildClientList() != S_OK)
    {
        SetPatchState(kStateStop);
        return;
    }
    if (ReadServerList() != S_OK)
    {
        SetPatchState(kStateStop);
        return;
    }
    // Must run before RemoveUpToDateEntries: it needs the complete server list to tell wanted
    // files from obsolete ones.
    DeleteObsoleteFiles();
    RemoveUpToDateEntries();
    SetPatchState(kStateDownload);
}

// Puts the server list into the stage, so it is installed together with the files it names. The
// copy overwrites one left by an earlier pass of the same run.
bool CKorvelLauncherDlg::StageLastAppliedList()
{
    std::string staged = MakeJournal()->NewPath("Save\\PatchList.lit");
    if (!MakeDirectories(staged) || !CopyFileA(TempListPath().c_str(), staged.c_str(), FALSE))
    {
        ShowErrorBox(31, "CODE : LC_1016", staged);
        return false;
    }
    m_lastListStaged = true;
    return true;
}

bool CKorvelLauncherDlg::IsStaged(const CPatchFileEntry& entry) const
{
    for (const CPatchFileEntry& staged : m_stagedEntries)
    {
        if (staged.relativePath == entry.relativePath && staged.md5Text == entry.md5Text)
            return true;
    }
    return false;
}

void CKorvelLauncherDlg::StepDownload()
{
    // Has to come before SwapListFiles, which deletes the downloaded list that is copied here.
    if (!StageLastAppliedList())
        return;
    // With nothing to fetch there may still be obsolete files to remove and the new list to
    // install, so the finish runs all the same.
    if (m_serverList.empty())
    {
        SetPatchState(kStateFinish);
        return;
    }
    m_patched = true;
    m_fileBarTotal = 0;
    m_fileBarDone = 0;
    m_downloadedBytes = 0;
    m_totalBytes = static_cast<uint32_t>(SumPackSizes());
    m_downloadStart = static_cast<long long>(std::time(nullptr));
    m_window->StartProgressTimer();
    DownloadCallback callback(this);
    for (const auto& entry : m_serverList)
    {
        if (GetPatchState() == kStateStop)
            return;
        // The loop must end here: after a first breakdown the state is already back at compare,
        // which fills the list anew.
        if (!FetchEntry(*entry, &callback))
            return;
    }
    if (!SwapListFiles(std::string(), 1))
        return;
    SetPatchState(kStateFinish);
}

// Fetches one pack, unpacks it into the stage and checks its MD5. "Data\a.bin" is fetched as
// "Data/a.bin.zip" below the patch base. True lets the loop go on, also when the user chose to
// skip a file with a wrong checksum.
bool CKorvelLauncherDlg::FetchEntry(const CPatchFileEntry& entry, IBindStatusCallback* callback)
{
    std::string url = m_patchBase + ToForwardSlashes(entry.relativePath) + ".zip";
    std::string packPath = m_tempFolder + LastComponent(url);
    m_lastReading = 0;
    m_fileBarDone = 0;
    // Not just for display: OnDownloadProgress cuts off a transfer that grows past this value, so
    // it must be set before the download.
    m_fileBarTotal = static_cast<uint32_t>(entry.packSize);
    // Verified before a breakdown made the run compare again.
    if (IsStaged(entry))
        return true;
    std::string staged = MakeJournal()->NewPath(entry.relativePath);
    if (!MakeDirectories(staged))
    {
        ShowAlone(12, MB_OK | MB_SYSTEMMODAL);
        SetPatchState(kStateStop);
        return false;
    }
    SetCurrentItemText(entry.relativePath);
    // Packs from different folders can share one file name in the temporary folder, so whatever
    // lies there goes first.
    if (!DeleteFileChecked(1, packPath))
    {
        ShowErrorBox(29, "CODE : LC_1015", packPath);
        return false;
    }
    HRESULT downloaded = DownloadPack(entry, url, packPath, callback);
    // Tested before the result, because a stopped transfer also fails and must not count as a
    // breakdown.
    if (GetPatchState() == kStateStop)
        return false;
    if (downloaded != S_OK)
        return HandleBreakdown(packPath);
    if (!DeleteFileChecked(1, staged))
    {
        ShowErrorBox(29, "CODE : LC_1016", staged);
        return false;
    }
    // Only an unreadable pack is handled here. Results 2 and 3 leave no staged file, and the open
    // test below is what reports them.
    if (UnzipPack(entry, packPath, staged) == 1)
    {
        CleanupAfterUnzipError(entry.relativePath, packPath);
        ShowErrorBox(32, "CODE : LC_1007", packPath);
        return false;
    }
    int opened = TestFileOpen(staged);
    if (opened != 0)
    {
        ShowErrorBox(opened == -1 ? 32 : 31, opened == -1 ? "CODE : LC_1042" : "CODE : LC_1043", staged);
        CleanupAfterUnzipError(entry.relativePath, packPath);
        return false;
    }
    int checked = CheckFileMd5(staged, entry.md5Text);
    if (checked == 0)
    {
        // A copy is stored, so it outlives the clearing of the server list. Only entries recorded
        // here are installed by the finish.
        m_stagedEntries.push_back(entry);
        if (!DeleteFileChecked(0, packPath))
        {
            ShowErrorBox(29, "CODE : LC_1034", packPath);
            return false;
        }
        return true;
    }
    if (checked == -1)
    {
        ShowErrorBox(6, "CODE : LC_1038", staged);
        CleanupAfterUnzipError(entry.relativePath, packPath);
        return false;
    }
    m_messageText = LauncherMessageText(33);
    // Any answer but No stops the run, including a box that could not be shown.
    if (m_messageBox->Show(m_messageText.c_str(), MB_YESNO) != IDNO)
    {
        CleanupAfterUnzipError(entry.relativePath, packPath);
        SetPatchState(kStateStop);
        return false;
    }
    // No: on with the next entry. A file that failed its check is never installed, and as it is
    // not recorded the next start fetches it again; its pack stays in the temporary folder.
    DeleteFileChecked(1, staged);
    return true;
}

HRESULT CKorvelLauncherDlg::DownloadPack(const CPatchFileEntry& entry, const std::string& url,
                                         const std::string& packPath, IBindStatusCallback* callback)
{
    HRESULT result = E_FAIL;
    for (int attempt = 0; attempt < kPackTries; ++attempt)
    {
        if (GetPatchState() == kStateStop)
            return E_ABORT;
        // Each try counts from zero again, so the first reading of a retry is measured from its
        // own start.
        m_lastReading = 0;
        m_downloader->DeleteCacheEntry(url.c_str());
        result = m_downloader->DownloadToFile(url.c_str(), packPath.c_str(), callback);
        // A cut or padded body is a failed transfer, whatever the server said.
        if (result == S_OK && FileSizeOf(packPath) != entry.packSize)
            result = E_FAIL;
        if (result == S_OK || GetPatchState() == kStateStop)
            return result;
    }
    return result;
}

// The first breakdown of the run goes back to compare and keeps the downloaded list for it; a
// later one reports, cleans up and stops. Returns false in both cases, to end the download loop.
bool CKorvelLauncherDlg::HandleBreakdown(const std::string& packPath)
{
    ++m_breakdownCount;
    if (m_breakdownCount == 1)
    {
        // Saved before the clearing, since an empty list writes nothing. The next compare can then
        // read it instead of hashing the installation again.
        WriteClientList();
        ClearClientList();
        SetPatchState(kStateCompare);
        if (!DeleteFileChecked(1, packPath))
            ShowErrorBox(29, "CODE : LC_1035", packPath);
        return false;
    }
    ShowAlone(8, MB_OK | MB_SYSTEMMODAL);
    WriteClientList();
    SwapListFiles(packPath, 2);
    SetPatchState(kStateStop);
    return false;
}

// Called during a transfer; returning E_ABORT cancels it. This is how a stop takes effect in the
// middle of a pack.
HRESULT CKorvelLauncherDlg::OnDownloadProgress(ULONG progress, ULONG, ULONG statusCode, LPCWSTR)
{
    if (GetPatchState() == kStateStop)
        return E_ABORT;
    if (statusCode == BINDSTATUS_BEGINDOWNLOADDATA || statusCode == BINDSTATUS_DOWNLOADINGDATA ||
        statusCode == BINDSTATUS_ENDDOWNLOADDATA)
    {
        // The pack cannot be longer than listed: a growing transfer is cut off.
        if (progress > m_fileBarTotal)
            return E_ABORT;
        m_fileBarDone = progress;
        // Readings are running totals, so only the growth is added: 10000 after 4000 adds 6000. A
        // reading that falls back adds nothing and becomes the new base.
        if (progress >= m_lastReading)
            m_downloadedBytes += progress - m_lastReading;
        m_lastReading = progress;
    }
    UpdateProgress();
    return S_OK;
}

// Type 1 follows a complete download and drops the client list with the temporary lists. Any other
// type follows a breakdown: it drops the pack instead and keeps the client list. The first failed
// deletion ends the work, leaving the later files in place.
bool CKorvelLauncherDlg::SwapListFiles(const std::string& packPath, int type)
{
    struct Deletion
    {
        int mode;
        std::string path;
        const char* code;
    };
    std::vector<Deletion> deletions;
    if (type == 1)
    {
        // The client list names the files now in place; the new files are not yet.
        deletions.push_back({ 1, ClientListPath(), "CODE : LC_1021" });
        deletions.push_back({ 0, TempListPath(), "CODE : LC_1022" });
        deletions.push_back({ 0, TempChecksumPath(), "CODE : LC_1023" });
    }
    else
    {
        deletions.push_back({ 1, packPath, "CODE : LC_1024" });
        deletions.push_back({ 0, TempListPath(), "CODE : LC_1025" });
        deletions.push_back({ 0, TempChecksumPath(), "CODE : LC_1026" });
    }
    for (const Deletion& deletion : deletions)
    {
        if (!DeleteFileChecked(deletion.mode, deletion.path))
        {
            ShowErrorBox(29, deletion.code, deletion.path);
            return false;
        }
    }
    return true;
}

// Removes everything the failed entry relied on. With the client list gone too, the next compare
// scans and hashes the installed files again.
bool CKorvelLauncherDlg::CleanupAfterUnzipError(const std::string& relativePath, const std::string& packPath)
{
    struct Deletion
    {
        int mode;
        std::string path;
        const char* code;
    };
    // The installed file is untouched: only its staged copy was written.
    const Deletion deletions[] = {
        { 1, MakeJournal()->NewPath(relativePath), "CODE : LC_1027" },
        { 1, packPath, "CODE : LC_1029" },
        { 0, TempListPath(), "CODE : LC_1030" },
        { 0, TempChecksumPath(), "CODE : LC_1031" },
        { 1, ClientListPath(), "CODE : LC_1028" },
    };
    for (const Deletion& deletion : deletions)
    {
        if (!DeleteFileChecked(deletion.mode, deletion.path))
        {
            ShowErrorBox(29, deletion.code, deletion.path);
            return false;
        }
    }
    return true;
}

// Returns 0 when the item was unpacked, 1 when the pack cannot be opened, 2 when no item has the
// wanted name and 3 when unpacking failed.
int CKorvelLauncherDlg::UnzipPack(const CPatchFileEntry& entry, const std::string& packPath,
                                  const std::string& targetPath)
{
    unzFile zip = unzOpen(packPath.c_str());
    if (zip == nullptr)
        return 1;
    int result = 2;
    std::string wanted = ToBackslashes(entry.relativePath);
    // Only the item named like the entry is taken; whatever else the pack holds is ignored.
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip))
    {
        unz_file_info info;
        char name[kPatchPathSize];
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        // A name that fills the buffer is cut off and has no terminator, so its length must be
        // tested before it is read as a string.
        if (info.size_filename >= sizeof(name) || _stricmp(ToBackslashes(name).c_str(), wanted.c_str()) != 0)
            continue;
        result = ExtractCurrentItem(zip, info, entry.fileSize, targetPath) ? 0 : 3;
        break;
    }
    unzClose(zip);
    return result;
}

void CKorvelLauncherDlg::StepFinish()
{
    m_remainingHours = 0;
    m_remainingMinutes = 0;
    m_remainingSeconds = 0;
    m_window->SetTotalBar(100);
    m_window->SetFileBar(100);
    // The list describes the files before the change. Removing it first means that it cannot
    // outlive them, whatever happens while the new files are put in place.
    if (!DeleteFileChecked(1, ClientListPath()))
    {
        ShowErrorBox(29, "CODE : LC_1018", ClientListPath());
        return;
    }
    if (!ApplyStagedFiles())
        return;
    m_window->EnableStartButton();
    SetPatchState(kStateStartClient);
    InvalidateTexts();
}

// Builds one set for the journal: 'D' items for obsolete files, 'R' items for staged ones, and the
// applied list at the end. The records are cleared only after success.
bool CKorvelLauncherDlg::ApplyStagedFiles()
{
    std::vector<CPatchJournal::Item> items;
    for (const std::string& obsolete : m_obsoleteFiles)
        items.push_back({ 'D', obsolete });
    for (const CPatchFileEntry& staged : m_stagedEntries)
        items.push_back({ 'R', staged.relativePath });
    if (m_lastListStaged)
        items.push_back({ 'R', "Save\\PatchList.lit" });
    std::string failedPath;
    if (!MakeJournal()->Apply(items, &failedPath))
    {
        bool obsolete = false;
        // The journal reports just a path, so it is matched against the obsolete files to choose
        // between the code for a deletion and that for a replacement.
        for (const std::string& relative : m_obsoleteFiles)
            obsolete = obsolete || _stricmp((m_installFolder + "\\" + relative).c_str(), failedPath.c_str()) == 0;
        ShowErrorBox(29, obsolete ? "CODE : LC_1033" : "CODE : LC_1016", failedPath);
        return false;
    }
    m_stagedEntries.clear();
    m_obsoleteFiles.clear();
    m_lastListStaged = false;
    return true;
}

void CKorvelLauncherDlg::StepStartClient()
{
    // RunPatch calls this step on every pass while the state lasts; the flag limits the redraw to
    // the first.
    if (!m_startFlag)
    {
        m_startFlag = true;
        InvalidateTexts();
    }
    StartClient();
}
