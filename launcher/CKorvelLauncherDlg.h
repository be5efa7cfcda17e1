#pragma once

#include "launcher/HeadlessLauncherWindow.h"
#include "launcher/LauncherMessageBox.h"
#include "launcher/PostingLauncherWindow.h"
#include "launcher/WinLauncherRegistry.h"
#include "launcher/controls/CBmpButton.h"
#include "launcher/controls/CDialog.h"
#include "launcher/controls/CExplorer1.h"
#include "launcher/controls/CProgressEx.h"
#include "launcher/patch/CPatchFileEntry.h"
#include "launcher/patch/UrlMonDownloader.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CPatchJournal;

// The seams of the patch steps; a null one is the real one.
struct LauncherSeams
{
    ILauncherDownloader* downloader = nullptr;
    ILauncherMessageBox* messageBox = nullptr;
    ILauncherRegistry* registry = nullptr;
    ILauncherWindow* window = nullptr;
};

// The launcher's window and its patch work: the state machine its worker runs, the patch lists
// and the install registration. The steps reach the outside through four seams (downloader,
// message box, registry, window), real unless a test hands in its own; the real window seam
// posts to the dialog's thread.
class CKorvelLauncherDlg : public CDialog
{
public:
    enum StartUpResult
    {
        kStartWorker,
        kCloseDialog
    };
    enum
    {
        kTemplateId = 102,
        kUpperBarId = 1000,
        kLowerBarId = 1001,
        kBrowserId = 1008,
        kStartButtonId = 1031,
        kCloseButtonId = 1032,
        kExitButtonId = 1033
    };

    enum PatchState
    {
        kStateFetchList = 0,
        kStateCompare = 1,
        kStateDownload = 2,
        kStateFinish = 3,
        kStateStartClient = 4,
        kStateStop = 5
    };

    typedef LauncherSeams Seams;

    typedef std::function<void(DWORD milliseconds)> SleepFunction;
    typedef std::function<bool(const std::string& from, const std::string& to)> MoveFunction;

    typedef std::function<std::string()> TempPathFunction;

    CKorvelLauncherDlg();
    explicit CKorvelLauncherDlg(const Seams& seams);
    ~CKorvelLauncherDlg() override;

    // The single-instance lock "Korvel Launcher": false when another launcher holds it. The
    // handle stays open for the rest of the process.
    static bool AcquireInstanceMutex();

    // Start-up without the window: registration, the updater hand-off below two arguments,
    // the configuration, the addresses, the client version and the temporary folder.
    void SetArguments(const std::vector<std::string>& arguments) { m_arguments = arguments; }
    void SetTempPathFunction(const TempPathFunction& tempPath) { m_tempPath = tempPath; }
    StartUpResult StartUp();
    void ReadConfigIni();
    void InitPatchUrls();
    void ReadClientVersion();
    const std::string& NoticeUrl() const { return m_noticeUrl; }
    const std::string& PatchBase() const { return m_patchBase; }
    const std::string& ListTextUrl() const { return m_listTextUrl; }
    const std::string& ListChecksumUrl() const { return m_listChecksumUrl; }
    const std::string& TempFolder() const { return m_tempFolder; }
    const WORD* ClientVersion() const { return m_clientVersion; }

    // What the window shows.
    static void ComputeRemaining(int lastPercentage, long long elapsedSeconds, int* hours, int* minutes, int* seconds);
    // One tick of timer 1 at the given time (seconds).
    void OnProgressTick(long long now);
    std::string ByteLineText() const;
    std::string TitleText() const;
    std::string DetailText() const;
    // Empty when the client has no version record.
    std::string VersionText() const;
    void SetPatchedFlag(bool patched) { m_patched = patched; }
    void SetByteCounters(uint32_t downloaded, uint32_t total);
    void SetFileCounters(uint32_t done, uint32_t total);
    void SetWindowSeam(ILauncherWindow* window) { m_window = window; }

    // Patch state; once it is 5 (stop) nothing changes it again.
    int GetPatchState() const { return m_patchState.load(); }
    // False, leaving the state alone, when the run has already stopped.
    bool SetPatchState(int state);
    void OnStop();

    // Folders and addresses. The install folder has no trailing separator and at most 259
    // characters; the temporary folder ends in a separator.
    bool SetInstallFolder(const std::string& folder);
    const std::string& GetInstallFolder() const { return m_installFolder; }
    void SetTempFolder(const std::string& folder);
    // "http://" + location, and the two list addresses formed from it.
    void SetPatchLocation(const std::string& location);
    // The launcher's own file (the module by default); its folder is the one registered.
    void SetLauncherPath(const std::string& path);
    void SetSleepFunction(const SleepFunction& sleep) { m_sleep = sleep; }
    // Tests break the finish's renames with it.
    void SetMoveFunction(const MoveFunction& move) { m_moveFile = move; }

    // The worker.
    static unsigned __stdcall PatchThreadProc(void* dialog);
    // The whole run on the calling thread: recovery of an interrupted finish, then the steps
    // until state 5, then the window closes.
    void RunPatch();
    void StepPatch();
    void StepFetchList();
    void StepCompare();
    void StepDownload();
    void StepFinish();
    void StepStartClient();
    bool RecoverInterruptedFinish();

    bool FetchPatchList();
    bool DeleteTempLists();
    bool DownloadPatchList();
    bool VerifyPatchListMd5();
    HRESULT OnDownloadProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText);
    bool SwapListFiles(const std::string& packPath, int type);
    bool CleanupAfterUnzipError(const std::string& relativePath, const std::string& packPath);
    void StartClient();

    // File operations of the steps. Mode 0 must delete; mode 1 deletes if present.
    bool DeleteFileChecked(int mode, const std::string& path);
    static bool MakeDirectories(const std::string& path);
    static int TestFileOpen(const std::string& path);
    // 0 done, 1 the archive cannot be opened, 2 it holds no item named like the entry,
    // 3 the item is not the listed size or cannot be written whole.
    static int UnzipPack(const CPatchFileEntry& entry, const std::string& packPath, const std::string& targetPath);
    // 0 equal, -1 the file cannot be read, -2 the expected text is empty or differs.
    static int CheckFileMd5(const std::string& path, const std::string& expectedMd5);

    // Patch lists.
    HRESULT ReadClientList();
    HRESULT ReadServerList();
    void WriteClientList();
    HRESULT RebuildClientList();
    void ScanInstallTree(const std::string& pattern);
    bool HashClientFiles();
    // Marks installed files the list no longer names, and that the last applied list named, for
    // removal by the finish; the files stay until then.
    void DeleteObsoleteFiles();
    void DeleteInstalledFile(const std::string& relativePath);
    HRESULT FindServerEntry(const std::string& relativePath) const;
    HRESULT FindMatchingClientEntry(const CPatchFileEntry& entry) const;
    void RemoveUpToDateEntries();
    int SumPackSizes() const;
    void ClearClientList();
    void ClearServerList();
    void ClearLastAppliedList();

    // Install registration.
    bool LoadInstallPath();
    bool ReadInstallPathFromRegistry(std::string* installPath);
    bool WriteUninstallRegistry();

    // Progress display.
    void UpdateProgress();
    void UpdateTotalBar();
    void UpdateFileBar();
    void InvalidateTexts();

    // Read by the window and by tests.
    const std::vector<std::unique_ptr<CPatchFileEntry>>& ClientList() const { return m_clientList; }
    const std::vector<std::unique_ptr<CPatchFileEntry>>& ServerList() const { return m_serverList; }
    const std::vector<std::string>& ObsoleteFiles() const { return m_obsoleteFiles; }
    std::string ClientListPath() const;
    std::string LastAppliedListPath() const;
    std::string StageFolder() const;
    std::string CurrentItemText() const;
    const std::string& MessageText() const { return m_messageText; }
    uint32_t TotalBytes() const { return m_totalBytes; }
    uint32_t DownloadedBytes() const { return m_downloadedBytes; }
    int LastPercentage() const { return m_lastPercentage; }
    bool IsPatched() const { return m_patched; }
    int BreakdownCount() const { return m_breakdownCount; }

    // Failure texts, as "%s\n%s\n%s" of message, code and path; the state becomes 5.
    void ShowErrorBox(int message, const char* code, const std::string& path);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange() override;
    const AfxMessageEntry* GetMessageMap() const override;

private:
    LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
    LRESULT OnQueryDragIcon(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    LRESULT OnDestroy(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColor(WPARAM wParam, LPARAM lParam);
    LRESULT OnStartButton(WPARAM wParam, LPARAM lParam);
    LRESULT OnStopCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnClose(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcHitTest(WPARAM wParam, LPARAM lParam);
    LRESULT OnWorkerTotalBar(WPARAM wParam, LPARAM lParam);
    LRESULT OnWorkerFileBar(WPARAM wParam, LPARAM lParam);
    LRESULT OnWorkerInvalidateTexts(WPARAM wParam, LPARAM lParam);
    LRESULT OnWorkerStartTimer(WPARAM wParam, LPARAM lParam);
    LRESULT OnWorkerEnableStart(WPARAM wParam, LPARAM lParam);
    LRESULT OnWorkerClose(WPARAM wParam, LPARAM lParam);
    void FitClientToBackground();
    void PlaceTemplateControls();
    void SetRoundRegion();
    void InitProgressBars();
    void CreateButtons();
    void DrawStatusTexts(HDC dc);
    void PaintBackground(HDC dc);
    void StartWorker();
    void JoinWorker();

    // List file reading: every line checked before use.
    enum ListReadResult
    {
        kListRead,
        kListMissing,
        kListRefused
    };
    // Appends the entries of path to list, or nothing when a line is refused (its number and
    // the number of the field at fault, 0 for the whole line, in *badLine and *badField).
    ListReadResult ReadListFile(const std::string& path, std::vector<std::unique_ptr<CPatchFileEntry>>* list,
                                int* badLine, int* badField);
    bool IsPatchablePath(const std::string& relativePath) const;
    bool IsNamedByLastAppliedList(const std::string& relativePath) const;
    bool IsLauncherItself(const std::string& relativePath) const;
    bool IsOnServerList(const std::string& relativePath) const;
    bool IsStaged(const CPatchFileEntry& entry) const;
    void ShowAlone(int message, UINT type);
    void SetCurrentItemText(const std::string& text);
    // Download, unpack and check one entry; false when the step must end.
    bool FetchEntry(const CPatchFileEntry& entry, IBindStatusCallback* callback);
    // Two tries; a transfer that does not end at the listed pack size fails.
    HRESULT DownloadPack(const CPatchFileEntry& entry, const std::string& url, const std::string& packPath,
                         IBindStatusCallback* callback);
    bool HandleBreakdown(const std::string& packPath);
    bool StageLastAppliedList();
    bool ApplyStagedFiles();
    std::unique_ptr<CPatchJournal> MakeJournal() const;
    std::string TempListPath() const;
    std::string TempChecksumPath() const;

    ILauncherDownloader* m_downloader;
    ILauncherMessageBox* m_messageBox;
    ILauncherRegistry* m_registry;
    ILauncherWindow* m_window;
    std::unique_ptr<UrlMonDownloader> m_ownDownloader;
    std::unique_ptr<LauncherMessageBox> m_ownMessageBox;
    std::unique_ptr<WinLauncherRegistry> m_ownRegistry;
    std::unique_ptr<HeadlessLauncherWindow> m_ownWindow;

    std::atomic<int> m_patchState;
    std::string m_messageText;
    std::string m_tempFolder;
    std::string m_installFolder;
    std::string m_launcherPath;
    mutable CRITICAL_SECTION m_itemTextLock;
    std::string m_currentItemText;
    std::string m_listTextUrl;
    std::string m_listChecksumUrl;
    std::string m_patchBase;
    std::vector<std::unique_ptr<CPatchFileEntry>> m_clientList;
    std::vector<std::unique_ptr<CPatchFileEntry>> m_serverList;
    // The list of the last finished run: only files it named may be deleted as obsolete.
    std::vector<std::unique_ptr<CPatchFileEntry>> m_lastAppliedList;
    std::vector<std::string> m_obsoleteFiles;
    // Files unpacked and verified in this run, waiting in the stage folder for the finish.
    std::vector<CPatchFileEntry> m_stagedEntries;
    bool m_lastListStaged;

    std::atomic<uint32_t> m_fileBarTotal;
    std::atomic<uint32_t> m_fileBarDone;
    std::atomic<uint32_t> m_totalBytes;
    std::atomic<uint32_t> m_downloadedBytes;
    uint32_t m_lastReading;
    std::atomic<int> m_remainingHours;
    std::atomic<int> m_remainingMinutes;
    std::atomic<int> m_remainingSeconds;
    // Seconds, as time() gives them; read by the window's timer.
    std::atomic<long long> m_downloadStart;
    std::atomic<int> m_lastPercentage;
    bool m_startFlag;
    bool m_patched;
    // Files whose download failed twice in a row; one dialog per process, so process-wide.
    int m_breakdownCount;

    SleepFunction m_sleep;
    MoveFunction m_moveFile;

    std::vector<std::string> m_arguments;
    TempPathFunction m_tempPath;
    std::string m_noticeUrl;
    WORD m_clientVersion[4];
    HICON m_icon;
    HANDLE m_workerHandle;
    CExplorer1 m_browser;
    CProgressEx m_upperBar;
    CProgressEx m_lowerBar;
    RECT m_clientRect;
    HBITMAP m_background;
    std::string m_updaterPath;
    CBmpButton m_startButton;
    CBmpButton m_closeButton;
    CBmpButton m_exitButton;
    std::unique_ptr<PostingLauncherWindow> m_postingWindow;
};
