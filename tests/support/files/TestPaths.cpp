/*
 * Takes the program's full path from Windows, turns it to '/' and cuts it at the last separator.
 */
#include "tests/support/files/TestPaths.h"

#include "engine/include/KepPlatform.h"

std::string TestProgramFolder()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means that the path was cut short.
    if (length == 0 || length >= MAX_PATH)
        return std::string();
    std::string text(path, length);
    for (char& c : text)
    {
        if (c == '\\')
            c = '/';
    }
    return text.substr(0, text.find_last_of('/'));
}

std::string TestProgramPath(const std::string& relativePath)
{
    return TestProgramFolder() + "/" + relativePath;
}
