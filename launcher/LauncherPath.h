#pragma once

#include <string>

// Path rules of the launcher. Paths from patch lists, packs and journals are outside input.

// A path below a folder: relative, parts separated by "\" or "/", none empty, "." or "..",
// no drive, ":", wildcard, control character or device name (CON, NUL, COM1...), no part
// ending in a dot or space (Windows would drop them and name another file).
bool IsSafeRelativePath(const std::string& path);

// True when path, made absolute, lies strictly inside folder.
bool IsInsideFolder(const std::string& folder, const std::string& path);

std::string ToBackslashes(std::string path);
std::string ToForwardSlashes(std::string path);

// The folder part of path (cut at the last separator), empty without one.
std::string FolderOf(const std::string& path);
// The text after the last separator.
std::string LastComponent(const std::string& path);

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// -1 when the file cannot be sized.
long long FileSizeOf(const std::string& path);
// Every file and folder below path, then path itself; false when something stayed.
bool RemoveTree(const std::string& path);
