#pragma once

#include <windows.h>

#include <string>

// The product's uninstall key: one key, opened for reading or created for writing.
class ILauncherRegistry
{
public:
    virtual ~ILauncherRegistry() {}
    // Opens the key with read access; false when it does not exist.
    virtual bool OpenForRead() = 0;
    // Creates or opens the key for writing.
    virtual bool Create() = 0;
    // A string value of the open key, with room for capacity bytes including the terminator;
    // false when missing, not a string or longer.
    virtual bool QueryString(const char* name, size_t capacity, std::string* value) = 0;
    virtual bool SetString(const char* name, const std::string& value) = 0;
    virtual void Close() = 0;
    // Removes the whole key.
    virtual void DeleteKey() = 0;
};
