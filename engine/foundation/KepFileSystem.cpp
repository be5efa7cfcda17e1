/*
 * Path and directory helpers over the Windows file calls, handing out interned strings that can be
 * compared by pointer. KepListFiles gathers a record for each plain file it meets, going into a
 * subdirectory as soon as the search returns it. KepJoinPath and KepSplitPath work in buffers
 * shared by the whole program, so neither may run on two threads at once.
 */
#include "engine/foundation/KepFileSystem.h"

#include "engine/foundation/KepStringPool.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepText.h"

#include <cstdio>
#include <cstring>

namespace
{

const char* g_currentDirPooled = nullptr;
unsigned g_currentDirGeneration = 0;
char g_joinedPath[KepPathBufferSize];
char g_splitDirectory[KepPathBufferSize];

// Lacks the temporary bit, so temporary directories are entered although temporary files are left
// out.
const DWORD kSkippedDirectory = FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_OFFLINE;
const DWORD kNotAPlainFile =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE;

bool IsDotName(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

bool FormatPath(char* out, const char* dir, const char* name)
{
    int written = std::snprintf(out, KepPathBufferSize, "%s/%s", dir, name);
    // snprintf returns the full length without the terminator, even when it had to cut: 1023 fits,
    // 1024 does not.
    return written >= 0 && written < KepPathBufferSize;
}

}

const char* KepGetCurrentDirPooled()
{
    // A new generation means the cached pointer belongs to an earlier pool. Within one generation
    // a later change of the current directory is not noticed.
    if (g_currentDirPooled != nullptr && g_currentDirGeneration == KepStringPool::GetGeneration())
        return g_currentDirPooled;
    char directory[2048];
    DWORD length = GetCurrentDirectoryA(2047, directory);
    // When the buffer is too small Windows returns the size needed, so a large value means no path
    // was written.
    if (length == 0 || length >= 2047)
        return nullptr;
    KepToForwardSlashes(directory);
    g_currentDirPooled = KepIntern(directory, false);
    g_currentDirGeneration = KepStringPool::GetGeneration();
    return g_currentDirPooled;
}

bool KepFileExists(const char* path)
{
    if (path == nullptr)
        return false;
    // Tests by opening, so a file that exists but cannot be opened for reading counts as missing.
    FILE* file = std::fopen(path, "rt");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

bool KepHasSubdirectory(const char* dir, const char* name)
{
    if (dir == nullptr || name == nullptr || name[0] == '\0')
        return false;
    char search[KepPathBufferSize];
    // Lists everything and compares by hand, because a Windows lookup by name would ignore case.
    if (!FormatPath(search, dir, "*"))
        return false;
    WIN32_FIND_DATAA found;
    HANDLE handle = FindFirstFileA(search, &found);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const DWORD kDirectoryLike =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE;
    bool result = false;
    do
    {
        if ((found.dwFileAttributes & kDirectoryLike) != 0 && std::strcmp(found.cFileName, name) == 0)
        {
            result = true;
            break;
        }
    } while (FindNextFileA(handle, &found));
    FindClose(handle);
    return result;
}

bool KepListFiles(const char* dir, const char* pattern, KepFileList* list)
{
    if (dir == nullptr || pattern == nullptr || list == nullptr)
        return false;
    char search[KepPathBufferSize];
    if (!FormatPath(search, dir, pattern))
    {
        KepTraceA("KepListFiles: path too long below %s\n", dir);
        return false;
    }
    WIN32_FIND_DATAA found;
    HANDLE handle = FindFirstFileA(search, &found);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const char* pooledDir = nullptr;
    do
    {
        DWORD attributes = found.dwFileAttributes;
        // The nested call's result is dropped: a subdirectory that cannot be searched costs only
        // its own files, and this call still returns true.
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        {
            // Following "." or ".." would list the same files again and again.
            if ((attributes & kSkippedDirectory) != 0 || IsDotName(found.cFileName))
                continue;
            char subdir[KepPathBufferSize];
            // A path beyond the buffer (also a junction loop, which only ever grows) ends there.
            if (FormatPath(subdir, dir, found.cFileName))
                KepListFiles(subdir, pattern, list);
            continue;
        }
        if ((attributes & kNotAPlainFile) != 0)
            continue;
        // Interned at the first file found, so a directory without any adds nothing to the pool
        // and all its records share one pointer.
        if (pooledDir == nullptr)
            pooledDir = KepIntern(dir, false);
        KepFileRecord* record = list->Append();
        // Ends this directory's search but still closes the handle and returns true, so true does
        // not prove the list complete.
        if (record == nullptr)
            break;
        record->directory = pooledDir;
        record->name = KepIntern(found.cFileName, false);
        record->size = found.nFileSizeLow;
    } while (FindNextFileA(handle, &found));
    FindClose(handle);
    return true;
}

void KepListAllFiles(const char* dir, KepFileList* list)
{
    KepListFiles(dir, "*", list);
}

const char* KepJoinPath(const char* dir, const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Neither argument may point into the joined-path buffer, which is written while they are
    // read. A separator at the end of dir is kept: "a/" and "b" give "a//b".
    bool fits = dir ? FormatPath(g_joinedPath, dir, name) : KepCopyText(g_joinedPath, sizeof(g_joinedPath), name);
    if (!fits)
    {
        KepTraceA("KepJoinPath: path too long: %s\n", name);
        return nullptr;
    }
    return g_joinedPath;
}

const char* KepSplitPath(const char* path, const char** outDir, const char** outName)
{
    const char* dir = nullptr;
    const char* name = nullptr;
    if (path != nullptr)
    {
        const char* separator = std::strrchr(path, '/');
        // Tried only when there is no '/', so "a/b\c" splits into "a" and "b\c".
        if (separator == nullptr)
            separator = std::strrchr(path, '\\');
        if (separator == nullptr)
        {
            name = KepIntern(path, false);
        }
        else
        {
            size_t dirLength = static_cast<size_t>(separator - path);
            // "Res/Item/a.txt" has a directory length of 8 and gives "Res/Item" and "a.txt". The
            // strict comparison leaves room for the terminator.
            if (dirLength < sizeof(g_splitDirectory))
            {
                std::memcpy(g_splitDirectory, path, dirLength);
                g_splitDirectory[dirLength] = '\0';
                dir = KepIntern(g_splitDirectory, false);
                name = KepIntern(separator + 1, false);
            }
        }
    }
    if (outDir)
        *outDir = dir;
    if (outName)
        *outName = name;
    return dir ? dir : name;
}
