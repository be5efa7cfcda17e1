/*
 * Gives a test a scratch directory and a temporary change of current directory, each undone by its
 * destructor. Relative names are joined to the stored path with '/', and writing a file first
 * makes the folders above it. A current directory set inside the scratch directory must be
 * restored before the scratch directory is destroyed, because Windows does not remove a directory
 * that a process has as its current one.
 */
#include "tests/support/files/TempDirectory.h"

#include "engine/include/KepPlatform.h"

#include <cstdio>

namespace
{

// Empties the directory depth first, since RemoveDirectoryA takes only empty ones.
void RemoveTree(const std::string& path)
{
    WIN32_FIND_DATAA found;
    HANDLE handle = FindFirstFileA((path + "/*").c_str(), &found);
    if (handle != INVALID_HANDLE_VALUE)
    {
        do
        {
            std::string name = found.cFileName;
            // Following these entries would recurse into the same directory or climb to its
            // parent. The continue still runs the loop condition, so the search moves on.
            if (name == "." || name == "..")
                continue;
            std::string child = path + "/" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
            {
                // DeleteFileA refuses read-only files, so the attribute is cleared first.
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(handle, &found));
        // An open search handle would keep the directory from being removed below.
        FindClose(handle);
    }
    RemoveDirectoryA(path.c_str());
}

std::string ForwardSlashes(std::string path)
{
    for (char& c : path)
    {
        if (c == '\\')
            c = '/';
    }
    return path;
}

}

TempDirectory::TempDirectory()
{
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    // Shared by all objects in the process, so a second directory gets a new number.
    static unsigned counter = 0;
    for (;;)
    {
        char name[MAX_PATH];
        // GetTempPathA returns a path that ends in a backslash, so no separator is added after
        // base.
        std::snprintf(name, sizeof(name), "%skorvel-test-%lu-%u", base, GetCurrentProcessId(), ++counter);
        // Creation fails when the name already exists, for example as a leftover of an earlier
        // process with the same id; the next number is then tried.
        if (CreateDirectoryA(name, nullptr))
        {
            m_path = ForwardSlashes(name);
            return;
        }
    }
}

TempDirectory::~TempDirectory()
{
    RemoveTree(m_path);
}

std::string TempDirectory::Join(const std::string& relativePath) const
{
    return m_path + "/" + relativePath;
}

bool TempDirectory::MakeFolder(const std::string& relativePath) const
{
    std::string path = m_path;
    size_t start = 0;
    while (start <= relativePath.size())
    {
        size_t end = relativePath.find('/', start);
        if (end == std::string::npos)
            end = relativePath.size();
        path += "/" + relativePath.substr(start, end - start);
        // The result is ignored because an existing folder also fails here. For "a/b" the passes
        // make "a" and then "a/b", and the attribute check after the loop decides the answer.
        CreateDirectoryA(path.c_str(), nullptr);
        start = end + 1;
    }
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool TempDirectory::WriteFile(const std::string& relativePath, const std::string& bytes) const
{
    size_t slash = relativePath.rfind('/');
    if (slash != std::string::npos && !MakeFolder(relativePath.substr(0, slash)))
        return false;
    FILE* file = std::fopen(Join(relativePath).c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write.
    return std::fclose(file) == 0 && ok;
}

// Takes a full path, not one below a TempDirectory. A file that cannot be opened reads as empty,
// just like an empty file.
std::string TempDirectory::ReadFile(const std::string& path)
{
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    char chunk[4096];
    size_t read;
    while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.append(chunk, read);
    std::fclose(file);
    return bytes;
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& path)
{
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    m_previous = previous;
    SetCurrentDirectoryA(path.c_str());
}

ScopedCurrentDirectory::~ScopedCurrentDirectory()
{
    SetCurrentDirectoryA(m_previous.c_str());
}
