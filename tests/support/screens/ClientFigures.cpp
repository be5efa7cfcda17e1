/*
 * Takes readings of a running client from outside its process and drives the match and the walks
 * that can be played between two readings. ReadClientFigures fills one ClientFigures from the
 * process handle and the client's error text, turning to /proc or the system's handle table where
 * a direct query answers 0. Describe prints one reading and DescribeGrowth compares two.
 * PlayRoomMatch and the walks act only through ClientRoad and chain steps that each need the
 * screen the previous one reached, so they stop at the first failing step.
 */
#include "tests/support/screens/ClientFigures.h"

#include "tests/support/screens/ClientDriver.h"
#include "tests/support/screens/ClientRoad.h"

#include <psapi.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

namespace
{

// An array, not a pointer, so that sizeof gives its length: 12 with the terminating zero, 11
// characters to skip.
const char kResourcesPrefix[] = "resources: ";

// The scripted user's card (the third from the left) and its ready mark, a moment after the room
// was made or the match ended.
const int kScriptedUserColumn = 2;
const DWORD kReadyWait = 30000;
// A match of one game on the input hook; the result screens and the way back are quicker.
const DWORD kMatchWait = 240000;
const DWORD kBackWait = 30000;

double Mebibytes(uint64_t bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

std::string ReadWholeFile(const std::string& path)
{
    // The files of /proc say they are empty: read until the end.
    std::string text;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that cannot be opened reads as empty, as a process listed a moment ago may have ended
    // since. Callers take empty text as no match.
    if (file == INVALID_HANDLE_VALUE)
        return text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(file);
    return text;
}

// The same file by its volume and index (under Wine: its device and inode), whatever the paths.
bool IsSameFile(const std::string& first, const std::string& second)
{
    BY_HANDLE_FILE_INFORMATION info[2] = {};
    const std::string* paths[2] = { &first, &second };
    for (int i = 0; i < 2; ++i)
    {
        // Access 0 is enough to query a file's information, and the full sharing flags let the
        // file be open elsewhere for writing.
        HANDLE file = CreateFileA(paths[i]->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        const BOOL read = GetFileInformationByHandle(file, &info[i]);
        CloseHandle(file);
        if (!read)
            return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// Under Wine, the /proc/<pid>/status of the client's Unix process: the one running the client's
// program whose working folder holds the client's standard error file (Wine keeps neither the
// Windows process id nor its environment there). Empty elsewhere, or when none is found.
std::string ClientProcStatus(const ClientDriver& client)
{
    WIN32_FIND_DATAA found;
    // Z: is Wine's usual mapping of the Unix root. Where it does not exist the search fails at
    // once and the status stays empty.
    HANDLE entries = FindFirstFileA("Z:\\proc\\*", &found);
    if (entries == INVALID_HANDLE_VALUE)
        return std::string();
    std::string status;
    do
    {
        const std::string name = found.cFileName;
        // Only names made of digits are processes. In a do-while, continue jumps to the condition,
        // so FindNextFileA still moves on to the next entry.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string folder = "Z:\\proc\\" + name + "\\";
        // The arguments in cmdline are separated by zero bytes. ReadWholeFile appends by length,
        // so the search sees past the first of them.
        if (ReadWholeFile(folder + "cmdline").find("QV_Client.exe") == std::string::npos)
            continue;
        // Tells this client from others running the same program. The two paths are spelled
        // differently, so the files' identity is compared instead of their names.
        if (!IsSameFile(folder + "cwd\\stderr.txt", client.ErrorPath()))
            continue;
        status = ReadWholeFile(folder + "status");
    } while (status.empty() && FindNextFileA(entries, &found));
    FindClose(entries);
    return status;
}

// The kilobytes of a field of /proc/<pid>/status ("RssAnon:    1234 kB"); 0 when it has none.
uint64_t StatusKilobytes(const std::string& status, const char* field)
{
    // The newline before and the colon after make the whole field name match at the start of a
    // line, not a part of a longer name.
    const size_t at = status.find(std::string("\n") + field + ":");
    // The 2 skips the newline and the colon: for "RssAnon" the number is read from 9 characters
    // on. strtoull passes over the blanks and stops at " kB".
    return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + std::strlen(field) + 2, nullptr, 10);
}

// The extended handle list of NtQuerySystemInformation (class 64): one entry a handle of any
// process.
struct HandleEntry
{
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handle;
    ULONG access;
    USHORT creatorBackTrace;
    USHORT objectType;
    ULONG attributes;
    ULONG reserved;
};

// The head of the buffer the query fills. The single entry stands for the count entries that
// follow it, so the size of the head is taken with offsetof, not sizeof. The order and widths of
// the fields must stay as the system writes them, since the buffer is cast to this type.
struct HandleList
{
    ULONG_PTR count;
    ULONG_PTR reserved;
    HandleEntry entries[1];
};

const ULONG kExtendedHandleInformation = 64;
// Negative as a LONG, so when the last attempt still ends with it, the check for a negative status
// returns 0.
const LONG kInfoLengthMismatch = LONG(0xC0000004);

// The process's entries in the system's handle table; 0 when it cannot be read.
DWORD CountHandlesInTable(DWORD processId)
{
    typedef LONG(WINAPI * QuerySystem)(ULONG, void*, ULONG, ULONG*);
    const QuerySystem query =
        reinterpret_cast<QuerySystem>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation"));
    if (query == nullptr)
        return 0;
    std::vector<unsigned char> buffer(1 << 20);
    ULONG needed = 0;
    LONG status = 0;
    // The table can grow between two calls, so a size just reported may already be too small. The
    // attempts are bounded, and doubling alone takes the buffer from 1 MiB to 128 MiB by the
    // eighth query.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        status = query(kExtendedHandleInformation, buffer.data(), ULONG(buffer.size()), &needed);
        if (status != kInfoLengthMismatch)
            break;
        // The extra 65536 bytes leave room for handles opened before the next query. With 1048576
        // bytes and 3000000 needed, the new size is the larger of 2097152 and 3065536.
        buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 65536));
    }
    if (status < 0)
        return 0;
    const HandleList* list = reinterpret_cast<const HandleList*>(buffer.data());
    const size_t room = (buffer.size() - offsetof(HandleList, entries)) / sizeof(HandleEntry);
    DWORD count = 0;
    // The count is capped by the entries that fit in the buffer, so the loop cannot read past its
    // end whatever the list says.
    for (size_t i = 0; i < std::min<size_t>(list->count, room); ++i)
        count += list->entries[i].processId == processId ? 1 : 0;
    return count;
}

}

// Answers -1 for a missing name because 0 is a count a line can hold. With a repeated name the
// first one wins.
long ClientFigures::Resource(const std::string& name) const
{
    for (const auto& count : resources)
        if (count.first == name)
            return count.second;
    return -1;
}

std::string ClientFigures::Describe() const
{
    // Holds only the fixed part, which snprintf would cut at 199 characters. The resource counts
    // are appended to the string, so their number is not limited.
    char head[200];
    std::snprintf(head, sizeof head, "private %.1f MiB%s, working set %.1f MiB, handles %lu%s, GDI %lu, USER %lu;",
                  Mebibytes(privateBytes), privateFromProc ? " (RssAnon+VmSwap)" : "", Mebibytes(workingSet),
                  static_cast<unsigned long>(handles), handlesFromTable ? " (handle table)" : "",
                  static_cast<unsigned long>(gdiObjects), static_cast<unsigned long>(userObjects));
    std::string line = head;
    for (const auto& count : resources)
        line += " " + count.first + " " + std::to_string(count.second);
    return line;
}

// Searches from the end of the trace. When the last line is unfinished, it calls itself on the
// text before that line, which is shorter each time, so the search ends. "resources: files 12
// loaded 9" gives the pairs files 12 and loaded 9.
std::vector<std::pair<std::string, long>> LastResourceCounts(const std::string& trace)
{
    std::vector<std::pair<std::string, long>> counts;
    const size_t at = trace.rfind(kResourcesPrefix);
    if (at == std::string::npos)
        return counts;
    const size_t from = at + sizeof kResourcesPrefix - 1;
    const size_t end = trace.find('\n', from);
    // A line still being written has no end yet: it is not read.
    if (end == std::string::npos)
        return LastResourceCounts(trace.substr(0, at));
    std::istringstream words(trace.substr(from, end - from));
    std::string name;
    long value = 0;
    // Reading stops at the first pair that does not parse, keeping the pairs before it.
    while (words >> name >> value)
        counts.emplace_back(name, value);
    return counts;
}

// The figures are reset first and filled step by step, so after a false return they may be partly
// filled and only the error is meant to be used.
bool ReadClientFigures(const ClientDriver& client, ClientFigures* figures, std::string* error)
{
    *figures = ClientFigures();
    HANDLE process = client.Process();
    if (process == nullptr || client.HasExited())
    {
        *error = "the client is not running";
        return false;
    }
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    // The size tells the call that the extended structure was passed, although its pointer is cast
    // to the base type. PrivateUsage is in the extended part.
    memory.cb = sizeof memory;
    if (!K32GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory))
    {
        *error = "K32GetProcessMemoryInfo failed: " + std::to_string(GetLastError());
        return false;
    }
    figures->privateBytes = memory.PrivateUsage;
    figures->workingSet = memory.WorkingSetSize;
    // A live process has private memory, so 0 means the system gave no answer rather than a
    // measurement.
    if (figures->privateBytes == 0)
    {
        const std::string status = ClientProcStatus(client);
        if (status.empty())
        {
            *error = "no private bytes (PrivateUsage 0) and no /proc/<pid>/status of the client";
            return false;
        }
        // The fields are in kilobytes: 51200 resident and 1024 swapped make 52224, stored as
        // 53477376 bytes, which Describe prints as 51.0 MiB.
        figures->privateBytes = (StatusKilobytes(status, "RssAnon") + StatusKilobytes(status, "VmSwap")) * 1024;
        figures->privateFromProc = true;
    }
    if (!GetProcessHandleCount(process, &figures->handles))
    {
        *error = "GetProcessHandleCount failed: " + std::to_string(GetLastError());
        return false;
    }
    if (figures->handles == 0)
    {
        // The table lists the handles of all processes by process id, so the id is taken from the
        // handle.
        figures->handles = CountHandlesInTable(GetProcessId(process));
        figures->handlesFromTable = true;
        if (figures->handles == 0)
        {
            *error = "no handle count: GetProcessHandleCount and the system's handle table say 0";
            return false;
        }
    }
    // Unlike the memory and handle figures, a 0 here is kept and does not fail the reading.
    figures->gdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
    figures->userObjects = GetGuiResources(process, GR_USEROBJECTS);
    // These counts date from the last traced line, so they can be older than the process figures
    // read just above.
    figures->resources = LastResourceCounts(client.ErrorText());
    if (figures->resources.empty())
    {
        *error = "the client traced no \"resources: ...\" line";
        return false;
    }
    return true;
}

// The order matters beyond the screens: StartMatch notes where the trace stands, and the later
// steps look for their lines only from there. The result of the ready wait is not used, so
// StartMatch clicks even when the mark did not show in time.
bool PlayRoomMatch(ClientRoad& road)
{
    // btStart stays off until every player is ready: a click before would be lost.
    road.WaitForReadyMark(kScriptedUserColumn, kReadyWait);
    return road.StartMatch() && road.FinishMatch(kMatchWait) && road.ReachMatchDetail() &&
           road.ReturnFromMatch(kBackWait);
}

namespace
{

struct WalkStep
{
    const char* what;
    std::function<bool()> step;
};

// Runs the steps in order and none after a failure. The error joins the step's name to the road's
// own account, and stays untouched when all succeed.
bool Walk(const std::vector<WalkStep>& steps, ClientRoad& road, std::string* error)
{
    for (const WalkStep& step : steps)
    {
        if (!step.step())
        {
            *error = std::string(step.what) + ": " + road.Failure();
            return false;
        }
    }
    return true;
}

}

// Rows count from 0 and run in two columns. Row 4 is the left column's third line, its join button
// clicked at (370, 341); row 3 is the right column's second, at (762, 265). These are fixed spots,
// so the page must be full before each join.
bool WalkTown(ClientRoad& road, std::string* error)
{
    // The lobby's fifth row is "Town square", its fourth "Ria's house".
    return Walk({ { "filling the lobby's page", [&] { return road.WaitForLobbyRows(6, 30000); } },
                  { "joining the chat room", [&] { return road.JoinChatRoom(4); } },
                  { "walking the chat room's floor", [&] { return road.ClickChatRoomFloor(); } },
                  { "speaking in the chat room", [&] { return road.SayInChatRoom("Thirty matches!"); } },
                  { "leaving the chat room", [&] { return road.LeaveChatRoom(); } },
                  { "filling the lobby's page again", [&] { return road.WaitForLobbyRows(6, 30000); } },
                  { "joining the house room", [&] { return road.JoinHouseRoom(3); } },
                  // The hut's furniture and the members' name tags over it: the floor takes clicks.
                  { "the house room's furniture",
                    [&] { return road.Server().WaitForTranscript("kHouseFurnitureList 9551", 10000); } },
                  { "the members' name tags",
                    [&] { return road.WaitUntil([&] { return road.HouseRoomNameTagPixels() >= 20; }, 30000); } },
                  { "walking the house room's floor", [&] { return road.ClickHouseRoomFloor(); } },
                  { "leaving the house room", [&] { return road.LeaveHouseRoom(); } } },
                road, error);
}

// Goes from the lobby to the shop and the pocket and back the same way, as LeavePocket leads only
// to the shop. Shop and pocket number their tabs separately: the face is bought under tab 5 but
// worn from tab 4.
bool WalkShop(ClientRoad& road, std::string* error)
{
    return Walk({ { "entering the shop", [&] { return road.EnterShop(); } },
                  { "buying a product", [&] { return road.BuyShopProduct(5, 0); } },
                  { "entering the pocket", [&] { return road.EnterPocket(); } },
                  { "wearing the bought face", [&] { return road.WearPocketItem(4, 0); } },
                  { "leaving the pocket", [&] { return road.LeavePocket(); } },
                  { "leaving the shop", [&] { return road.LeaveShop(); } } },
                road, error);
}

std::string DescribeGrowth(const ClientFigures& from, const ClientFigures& to, int matches)
{
    // With no matches the divisor is 1, so the last column then shows the whole growth.
    const double per = matches > 0 ? double(matches) : 1.0;
    char line[200];
    std::string text;
    auto add = [&](const char* name, double first, double last, const char* unit)
    {
        std::snprintf(line, sizeof line, "  %-14s %12.1f -> %12.1f %s: %+10.1f (%+.2f a match)\n", name, first, last,
                      unit, last - first, (last - first) / per);
        text += line;
    };
    // Shown in KiB so that small growth stays visible: 100 to 103 MiB over 30 matches prints
    // 102400.0 -> 105472.0, +3072.0 and +102.40 a match.
    add("private", Mebibytes(from.privateBytes) * 1024.0, Mebibytes(to.privateBytes) * 1024.0, "KiB");
    add("working set", Mebibytes(from.workingSet) * 1024.0, Mebibytes(to.workingSet) * 1024.0, "KiB");
    add("handles", from.handles, to.handles, "");
    add("GDI objects", from.gdiObjects, to.gdiObjects, "");
    add("USER objects", from.userObjects, to.userObjects, "");
    // The later reading decides the rows and their order; a name found only in the earlier one
    // gets no row.
    for (const auto& count : to.resources)
        add(count.first.c_str(), double(from.Resource(count.first)), double(count.second), "");
    return text;
}
