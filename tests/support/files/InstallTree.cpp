/*
 * Walks folder trees recursively with the Win32 find functions, either copying one on disk or
 * reducing it to a map from relative path to MD5, so that two trees can be compared as maps.
 */
#include "tests/support/files/InstallTree.h"

#include "launcher/patch/CMD5Checksum.h"
#include "tests/support/files/TempDirectory.h"

#include <windows.h>

bool CopyTree(const std::string& from, const std::string& to)
{
    // The result is not looked at: an existing folder is merged into, and files of the same name
    // are overwritten.
    CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE handle = FindFirstFileA((from + "\\*").c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    bool copied = true;
    do
    {
        std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        // The copy stands left of the &&, so one failure does not stop the remaining entries.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            copied = CopyTree(from + "\\" + name, to + "\\" + name) && copied;
        else
            copied = CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE) && copied;
    } while (FindNextFileA(handle, &found));
    FindClose(handle);
    return copied;
}

std::string Md5Of(const std::string& bytes)
{
    return CMD5Checksum::DigestBytes(bytes.data(), bytes.size());
}

std::map<std::string, std::string> SnapshotTree(const std::string& folder, const std::string& prefix)
{
    std::map<std::string, std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE handle = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE)
        return files;
    do
    {
        std::string name = found.cFileName;
        // The recursion passes a non-empty prefix, so a packclit.lit in a subfolder is still
        // recorded.
        if (name == "." || name == ".." || (prefix.empty() && name == "packclit.lit"))
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            // A folder a holding b gives "a/" and "a/b", so empty folders count too.
            files[prefix + name + "/"] = "";
            for (const auto& child : SnapshotTree(folder + "\\" + name, prefix + name + "/"))
                files.insert(child);
        }
        else
            files[prefix + name] = Md5Of(TempDirectory::ReadFile(folder + "\\" + name));
    } while (FindNextFileA(handle, &found));
    FindClose(handle);
    return files;
}
