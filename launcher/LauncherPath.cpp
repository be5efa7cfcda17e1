/*
 * Checks, cuts and converts ANSI Windows paths, queries files and removes folder trees.
 * IsSafeRelativePath judges only the text of a path, part by part, while IsInsideFolder lets
 * Windows resolve both paths before comparing them. RemoveTree handles the top entry itself and
 * leaves the contents to a recursive helper. The functions share no state and report failure
 * through their return values.
 */
#include "launcher/LauncherPath.h"

#include <windows.h>

#include <cctype>
#include <cstring>

namespace
{

// The top folder is depth 0; a folder at depth 65 is left in place and the removal reports
// failure.
const int kMaxTreeDepth = 64;

bool EqualsNoCase(const std::string& a, const char* b)
{
    return _stricmp(a.c_str(), b) == 0;
}

// Windows reserves these names even with an extension, so only the part before the first dot
// counts, without trailing spaces: "nul.txt" is a device.
bool IsDeviceName(const std::string& part)
{
    std::string stem = part.substr(0, part.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    static const char* const kDevices[] = { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$" };
    for (const char* device : kDevices)
    {
        if (EqualsNoCase(stem, device))
            return true;
    }
    // Exactly one digit may follow: COM1 matches, COM10 does not.
    if (stem.size() == 4 && (_strnicmp(stem.c_str(), "COM", 3) == 0 || _strnicmp(stem.c_str(), "LPT", 3) == 0))
        return std::isdigit(static_cast<unsigned char>(stem[3])) != 0;
    return false;
}

bool IsSafePart(const std::string& part)
{
    if (part.empty() || part == "." || part == "..")
        return false;
    for (char c : part)
    {
        // The cast keeps bytes above 0x7F from turning negative and passing for control
        // characters. Refusing the colon rules out drive letters and stream names.
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr(":*?\"<>|", c) != nullptr)
            return false;
    }
    // Windows drops trailing dots and spaces, so "a." would open the same file as "a".
    if (part.back() == '.' || part.back() == ' ')
        return false;
    return !IsDeviceName(part);
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Resolves "." and ".." against the current folder without checking that the path exists. A result
// that does not fit the buffer comes back empty.
std::string FullPath(const std::string& path)
{
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH)
        return std::string();
    return full;
}

bool RemoveTreeAt(const std::string& path, int depth)
{
    if (depth > kMaxTreeDepth)
        return false;
    // Each delete stands left of "&& removed", so it still runs after an earlier failure and as
    // much as possible goes.
    bool removed = true;
    WIN32_FIND_DATAA found;
    HANDLE handle = FindFirstFileA((path + "\\*").c_str(), &found);
    if (handle != INVALID_HANDLE_VALUE)
    {
        do
        {
            std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string child = path + "\\" + name;
            bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            // A linked folder is removed as a link, never followed.
            if (isFolder && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
                removed = RemoveTreeAt(child, depth + 1) && removed;
            else if (isFolder)
                removed = RemoveDirectoryA(child.c_str()) && removed;
            else
            {
                // DeleteFileA refuses read-only files, so the attribute is cleared first.
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                removed = DeleteFileA(child.c_str()) && removed;
            }
        } while (FindNextFileA(handle, &found));
        FindClose(handle);
    }
    // Comes last because the folder must be empty and the search handle closed.
    return RemoveDirectoryA(path.c_str()) && removed;
}

}

// Both slashes separate parts. A leading, doubled or trailing one produces an empty part, so "\a",
// "a\\b" and "a\" are refused.
bool IsSafeRelativePath(const std::string& path)
{
    if (path.empty())
        return false;
    size_t start = 0;
    for (;;)
    {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (!IsSafePart(path.substr(start, end - start)))
            return false;
        if (end == path.size())
            return true;
        start = end + 1;
    }
}

bool IsInsideFolder(const std::string& folder, const std::string& path)
{
    std::string fullFolder = FullPath(folder);
    std::string fullPath = FullPath(path);
    if (fullFolder.empty() || fullPath.empty())
        return false;
    // Without the closing separator, C:\Game2\x would count as inside C:\Game. The folder itself
    // does not count as inside.
    if (!IsSeparator(fullFolder.back()))
        fullFolder += '\\';
    return fullPath.size() > fullFolder.size() &&
           _strnicmp(fullPath.c_str(), fullFolder.c_str(), fullFolder.size()) == 0;
}

std::string ToBackslashes(std::string path)
{
    for (char& c : path)
    {
        if (c == '/')
            c = '\\';
    }
    return path;
}

std::string ToForwardSlashes(std::string path)
{
    for (char& c : path)
    {
        if (c == '\\')
            c = '/';
    }
    return path;
}

// The separator is dropped: C:\a\b.txt gives C:\a, and a bare name gives an empty string.
std::string FolderOf(const std::string& path)
{
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string LastComponent(const std::string& path)
{
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool FileExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Returns -1 on failure, since 0 is a valid size. The high half is widened before the shift so
// that sizes from 4 GB up survive.
long long FileSizeOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A missing path or a plain file counts as success and is left alone. If the path is itself a
// link, only the link goes and its target keeps its contents.
bool RemoveTree(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return true;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return RemoveDirectoryA(path.c_str()) != FALSE;
    return RemoveTreeAt(path, 0);
}
