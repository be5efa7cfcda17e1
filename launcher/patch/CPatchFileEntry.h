#pragma once

#include <string>

enum
{
    // Room of the entry's fields, terminator included.
    kPatchPathSize = 516,
    kPatchMd5Size = 68
};

// One file of a patch list.
struct CPatchFileEntry
{
    // Below the install folder, "\" as separator, no leading separator.
    std::string relativePath;
    int fileSize = 0;
    int packSize = 0;
    // 32 lowercase hexadecimal characters, or empty.
    std::string md5Text;
};
