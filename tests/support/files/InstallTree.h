#pragma once

#include <map>
#include <string>

// Folder trees of the launcher's tests: installations and patch services.

// Copies every file and folder below from into to; false if any copy failed.
bool CopyTree(const std::string& from, const std::string& to);

// Files with the MD5 of their bytes and folders (as "path/") below folder; the top folder's
// client list "packclit.lit" is left out, it is checked on its own.
std::map<std::string, std::string> SnapshotTree(const std::string& folder, const std::string& prefix = "");

std::string Md5Of(const std::string& bytes);
