/*
 * Reads, builds, saves and compares the file lists that decide what a patch run fetches and
 * removes. A list line holds file size, pack size, MD5 text and relative path between bars, and
 * ReadListFile parses the client, server and last applied lists alike. The client list comes from
 * disk or from a scan that hashes the installed files. Obsolete files must be picked before
 * RemoveUpToDateEntries, which shrinks m_serverList to the files still to fetch. The comparison
 * removes no installed file itself; it fills m_obsoleteFiles for the finish.
 */
#include "launcher/CKorvelLauncherDlg.h"

#include "launcher/LauncherMessageText.h"
#include "launcher/LauncherPath.h"
#include "launcher/patch/CMD5Checksum.h"
#include "launcher/patch/SplitListFields.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>

namespace
{

const size_t kMaxListLine = 259;
// 16777216 bytes. The whole file is loaded into memory, so its size is checked before the buffer
// is made.
const long long kMaxListFile = 16 * 1024 * 1024;
const int kMaxScanDepth = 64;
const HRESULT kListRefusedResult = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);

// Like atol: leading blanks skipped, digits up to the first other character, empty gives 0;
// values past the 32-bit range stop at its ends.
long ParseListNumber(const char* text)
{
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
    {
        value = value * 10 + (*text - '0');
        // Holding the value one past LONG_MAX keeps any number of further digits from overflowing,
        // and still reaches LONG_MIN when negated: "99999999999" gives 2147483647 and
        // "-99999999999" gives -2147483648.
        if (value > LONG_MAX)
            value = static_cast<long long>(LONG_MAX) + 1;
    }
    value = negative ? -value : value;
    if (value > LONG_MAX)
        return LONG_MAX;
    if (value < LONG_MIN)
        return LONG_MIN;
    return static_cast<long>(value);
}

// Makes the key for finding duplicates, so that "Data/A.bin" and "data\a.bin" count as one file.
std::string ToLowerPath(const std::string& path)
{
    std::string lower = ToBackslashes(path);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool EqualsNoCase(const std::string& a, const char* b)
{
    return _stricmp(a.c_str(), b) == 0;
}

// Only the name is looked at, so these folders are left out at any depth. Following "." or ".."
// would scan the same folders again.
bool IsSkippedFolder(const std::string& name)
{
    return name == "." || name == ".." || EqualsNoCase(name, "upload") || EqualsNoCase(name, "ScreenShot") ||
           EqualsNoCase(name, "Save");
}

}

bool CKorvelLauncherDlg::IsPatchablePath(const std::string& relativePath) const
{
    if (!IsSafeRelativePath(relativePath))
        return false;
    std::string relative = ToBackslashes(relativePath);
    // The launcher's own bookkeeping is never a patched file.
    if (EqualsNoCase(relative, "packclit.lit") || EqualsNoCase(relative, "Save\\PatchList.lit") ||
        _strnicmp(relative.c_str(), "Save\\PatchStage\\", 16) == 0 || EqualsNoCase(relative, "Save\\PatchStage"))
        return false;
    std::string target = m_installFolder + "\\" + relative;
    // The staged path must fit as well as the final one. MAX_PATH (260) counts the terminator, so
    // 259 characters is the longest path accepted.
    std::string staged = StageFolder() + "\\old\\" + relative;
    if (staged.size() >= MAX_PATH)
        return false;
    return IsInsideFolder(m_installFolder, target);
}

CKorvelLauncherDlg::ListReadResult CKorvelLauncherDlg::ReadListFile(const std::string& path,
                                                                    std::vector<std::unique_ptr<CPatchFileEntry>>* list,
                                                                    int* badLine, int* badField)
{
    *badLine = 0;
    *badField = 0;
    long long size = FileSizeOf(path);
    FILE* file = size < 0 ? nullptr : std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return kListMissing;
    if (size > kMaxListFile)
    {
        std::fclose(file);
        return kListRefused;
    }
    std::string text(static_cast<size_t>(size), '\0');
    // An empty file skips the read and ends as kListRead with no entries.
    size_t read = text.empty() ? 0 : std::fread(&text[0], 1, text.size(), file);
    std::fclose(file);
    if (read != text.size())
        return kListRefused;
    std::vector<std::unique_ptr<CPatchFileEntry>> entries;
    std::set<std::string> listedPaths;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line;
        for (size_t i = start; i < end; ++i)
        {
            // Dropping carriage returns makes lists with Windows and Unix line ends read alike, as
            // the file is opened in binary mode.
            if (text[i] != '\r')
                line += text[i];
        }
        start = end + 1;
        *badLine = ++lineNumber;
        // The splitter gets a C string, so a zero byte would hide the rest of the line from every
        // check below.
        if (line.size() > kMaxListLine || line.find('\0') != std::string::npos)
            return kListRefused;
        ListFields fields;
        int count = SplitListFields(line.c_str(), fields, '|');
        if (count == kSplitOverflow)
            return kListRefused;
        if (count <= 0)
            continue;
        std::unique_ptr<CPatchFileEntry> entry(new CPatchFileEntry());
        long fileSize = ParseListNumber(fields[0]);
        long packSize = ParseListNumber(fields[1]);
        // A negative pack size would lift the limit of its transfer. File sizes only have to
        // match the unpacked item, and the scan writes files over 2 GB as negative numbers.
        *badField = 2;
        if (packSize < 0)
            return kListRefused;
        *badField = 3;
        if (std::strlen(fields[2]) >= kPatchMd5Size)
            return kListRefused;
        // A path listed twice would be replaced twice in one finish.
        *badField = 4;
        // The insert fails when the lowered path is already in the set, so a second spelling of a
        // listed file refuses the whole list.
        if (!IsPatchablePath(fields[3]) || !listedPaths.insert(ToLowerPath(fields[3])).second)
            return kListRefused;
        *badField = 0;
        entry->fileSize = static_cast<int>(fileSize);
        entry->packSize = static_cast<int>(packSize);
        entry->md5Text = fields[2];
        entry->relativePath = fields[3];
        entries.push_back(std::move(entry));
    }
    // Handed over only now that every line has passed, so a caller never gets half a list.
    for (auto& entry : entries)
        list->push_back(std::move(entry));
    *badLine = 0;
    return kListRead;
}

// Shows no message on failure, because StepCompare answers any result but S_OK by rebuilding the
// list.
HRESULT CKorvelLauncherDlg::ReadClientList()
{
    int badLine = 0;
    int badField = 0;
    ListReadResult result = ReadListFile(ClientListPath(), &m_clientList, &badLine, &badField);
    if (result == kListMissing)
        return E_FAIL;
    return result == kListRead ? S_OK : kListRefusedResult;
}

// Unlike the client list, a refused server list cannot be made again here: the user is told and
// the run stops. A missing one returns E_FAIL without a message.
HRESULT CKorvelLauncherDlg::ReadServerList()
{
    int badLine = 0;
    int badField = 0;
    std::string path = TempListPath();
    ListReadResult result = ReadListFile(path, &m_serverList, &badLine, &badField);
    if (result == kListMissing)
        return E_FAIL;
    if (result == kListRead)
        return S_OK;
    char text[256];
    // Text 9 serves as the format string, so it must take two ints, line before field. A negative
    // pack size on the third line passes 3 and 2.
    std::snprintf(text, sizeof(text), LauncherMessageText(9), badLine, badField);
    m_messageText = std::string(text) + "\n" + path;
    m_messageBox->Show(m_messageText.c_str(), MB_OK);
    SetPatchState(kStateStop);
    ClearServerList();
    return kListRefusedResult;
}

// Writes the line format that ReadListFile parses. An empty list writes nothing and leaves a file
// already there as it is, so call this before ClearClientList.
void CKorvelLauncherDlg::WriteClientList()
{
    if (m_clientList.empty())
        return;
    std::string path = m_installFolder + "/packclit.lit";
    FILE* file = std::fopen(path.c_str(), "wt");
    if (file == nullptr)
        return;
    bool written = true;
    for (const auto& entry : m_clientList)
    {
        written =
            std::fprintf(file, "%10ld|%10ld|%-32s|%s\n", static_cast<long>(entry->fileSize),
                         static_cast<long>(entry->packSize), entry->md5Text.c_str(), entry->relativePath.c_str()) > 0 &&
            written;
    }
    // Closing flushes the buffer and can fail on a full disk, so its result counts too. It stands
    // first so that the file is closed even after a failed write.
    written = std::fclose(file) == 0 && written;
    // A list cut short would name files wrongly; without one the next start scans again.
    if (!written)
        DeleteFileA(path.c_str());
}

HRESULT CKorvelLauncherDlg::RebuildClientList()
{
    ClearClientList();
    if (!MakeDirectories(m_installFolder + "\\packclit.lit"))
        return E_FAIL;
    // A damaged list is replaced, never listed as an installed file itself.
    DeleteFileChecked(1, ClientListPath());
    ScanInstallTree(m_installFolder);
    // A stop or an unreadable file leaves some entries without a digest, so such a list is not
    // saved.
    if (!HashClientFiles())
        return E_FAIL;
    WriteClientList();
    return S_OK;
}

// The first pattern is the install folder itself, without a wildcard: that search finds the
// folder's own entry and queues its content. Open folders wait in a list instead of on the call
// stack.
void CKorvelLauncherDlg::ScanInstallTree(const std::string& pattern)
{
    std::vector<std::pair<std::string, int>> pending;
    pending.push_back(std::make_pair(pattern, 0));
    while (!pending.empty())
    {
        std::string current = pending.front().first;
        int depth = pending.front().second;
        pending.erase(pending.begin());
        std::string folder = FolderOf(current);
        WIN32_FIND_DATAA found;
        HANDLE handle = FindFirstFileA(current.c_str(), &found);
        if (handle == INVALID_HANDLE_VALUE)
            continue;
        std::vector<std::pair<std::string, int>> children;
        do
        {
            std::string name = found.cFileName;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            {
                // Linked folders could lead out of the installation or round in a circle.
                if (IsSkippedFolder(name) || depth >= kMaxScanDepth ||
                    (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
                    continue;
                children.push_back(std::make_pair(ToBackslashes(folder + "/" + name + "/*.*"), depth + 1));
                continue;
            }
            if (name == "QV_Launcher.exe")
                continue;
            // Cuts the install folder off the front: folder "C:\Q\Data" under "C:\Q" with "a.bin"
            // gives "\Data\a.bin", and the leading backslash goes next. The min keeps substr from
            // throwing when the folder is the shorter text.
            std::string relative =
                ToBackslashes(folder.substr(std::min(folder.size(), m_installFolder.size())) + "\\" + name);
            if (!relative.empty() && relative[0] == '\\')
                relative.erase(0, 1);
            // A path that no list line can hold can be neither compared nor patched.
            if (relative.size() >= kListFieldSize)
                continue;
            std::unique_ptr<CPatchFileEntry> entry(new CPatchFileEntry());
            entry->relativePath = relative;
            // Only the low 32 bits are kept: a file of 3221225472 bytes is listed as -1073741824.
            entry->fileSize = static_cast<int>(found.nFileSizeLow);
            m_clientList.push_back(std::move(entry));
        } while (FindNextFileA(handle, &found));
        FindClose(handle);
        // A folder's content is listed where the folder is met.
        pending.insert(pending.begin(), children.begin(), children.end());
    }
}

bool CKorvelLauncherDlg::HashClientFiles()
{
    if (m_clientList.empty())
        return true;
    // Here the file bar counts files, whereas during a download it counts bytes of one pack.
    m_fileBarTotal = static_cast<uint32_t>(m_clientList.size());
    m_fileBarDone = 0;
    for (auto& entry : m_clientList)
    {
        // A stop ends the scan at once: hashing a whole installation takes long.
        if (GetPatchState() == kStateStop)
            return false;
        std::string path = m_installFolder + "\\" + entry->relativePath;
        std::string digest;
        if (!CMD5Checksum::DigestFile(&digest, path.c_str()))
        {
            ShowErrorBox(6, "CODE : LC_1040", path);
            return false;
        }
        entry->md5Text = digest.substr(0, 64);
        SetCurrentItemText("Check: " + entry->relativePath);
        ++m_fileBarDone;
        UpdateProgress();
    }
    return true;
}

bool CKorvelLauncherDlg::IsNamedByLastAppliedList(const std::string& relativePath) const
{
    for (const auto& entry : m_lastAppliedList)
    {
        if (_stricmp(ToBackslashes(entry->relativePath).c_str(), ToBackslashes(relativePath).c_str()) == 0)
            return true;
    }
    return false;
}

// Needs the full server list. After RemoveUpToDateEntries, files that are current would seem to be
// missing from it.
bool CKorvelLauncherDlg::IsOnServerList(const std::string& relativePath) const
{
    // Windows names one file in any letter case: a file the list names differently is still wanted.
    for (const auto& entry : m_serverList)
    {
        if (_stricmp(ToBackslashes(entry->relativePath).c_str(), ToBackslashes(relativePath).c_str()) == 0)
            return true;
    }
    return false;
}

bool CKorvelLauncherDlg::IsLauncherItself(const std::string& relativePath) const
{
    if (relativePath == "QV_Launcher.exe")
        return true;
    char installed[MAX_PATH];
    char launcher[MAX_PATH];
    std::string target = m_installFolder + "\\" + relativePath;
    // A path that cannot be resolved counts as the launcher, so in doubt the file is kept.
    if (GetFullPathNameA(target.c_str(), MAX_PATH, installed, nullptr) == 0 ||
        GetFullPathNameA(m_launcherPath.c_str(), MAX_PATH, launcher, nullptr) == 0)
        return true;
    return _stricmp(installed, launcher) == 0;
}

void CKorvelLauncherDlg::DeleteObsoleteFiles()
{
    m_obsoleteFiles.clear();
    ClearLastAppliedList();
    int badLine = 0;
    int badField = 0;
    // Without a readable list of the last run nothing is known to be ours, so nothing goes.
    if (ReadListFile(LastAppliedListPath(), &m_lastAppliedList, &badLine, &badField) != kListRead)
        ClearLastAppliedList();
    for (size_t i = 0; i < m_clientList.size();)
    {
        const std::string relative = m_clientList[i]->relativePath;
        // A file goes only if the last applied list names it, the server list no longer does, it
        // is not the launcher and its path is patchable. Files the user added fail the
        // second-last-run test and stay.
        if (IsOnServerList(relative) || IsLauncherItself(relative) || !IsNamedByLastAppliedList(relative) ||
            !IsPatchablePath(relative))
        {
            ++i;
            continue;
        }
        // The entry stays listed: the file is in place until the finish removes it.
        DeleteInstalledFile(relative);
        ++i;
    }
}

void CKorvelLauncherDlg::DeleteInstalledFile(const std::string& relativePath)
{
    // Removed by the finish, together with the new files, so a stopped run removes nothing.
    m_obsoleteFiles.push_back(ToBackslashes(relativePath));
}

HRESULT CKorvelLauncherDlg::FindServerEntry(const std::string& relativePath) const
{
    if (relativePath.empty())
        return E_FAIL;
    for (const auto& entry : m_serverList)
    {
        if (entry->relativePath == relativePath)
            return S_OK;
    }
    return E_FAIL;
}

// Path and MD5 text must match exactly, letter case and slashes included; sizes are not compared.
// A difference in spelling alone makes the file be fetched again.
HRESULT CKorvelLauncherDlg::FindMatchingClientEntry(const CPatchFileEntry& entry) const
{
    for (const auto& client : m_clientList)
    {
        if (!client->relativePath.empty() && client->md5Text == entry.md5Text &&
            client->relativePath == entry.relativePath)
            return S_OK;
    }
    return E_FAIL;
}

void CKorvelLauncherDlg::RemoveUpToDateEntries()
{
    for (size_t i = 0; i < m_serverList.size();)
    {
        // After an erase the next entry moves into position i, so the index advances only when an
        // entry is kept.
        if (FindMatchingClientEntry(*m_serverList[i]) == S_OK)
            m_serverList.erase(m_serverList.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

int CKorvelLauncherDlg::SumPackSizes() const
{
    long long sum = 0;
    for (const auto& entry : m_serverList)
        sum += entry->packSize;
    // Summed in 64 bits and capped for the int result: two packs of 1500000000 bytes give
    // 2147483647.
    return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

void CKorvelLauncherDlg::ClearClientList()
{
    m_clientList.clear();
}

void CKorvelLauncherDlg::ClearServerList()
{
    m_serverList.clear();
}

void CKorvelLauncherDlg::ClearLastAppliedList()
{
    m_lastAppliedList.clear();
}
