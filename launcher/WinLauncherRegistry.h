#pragma once

#include "launcher/ILauncherRegistry.h"

// The key "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Korvel" of HKEY_LOCAL_MACHINE,
// or another one for tests.
class WinLauncherRegistry : public ILauncherRegistry
{
public:
    WinLauncherRegistry();
    WinLauncherRegistry(HKEY root, const std::string& subKey);
    ~WinLauncherRegistry() override;

    bool OpenForRead() override;
    bool Create() override;
    bool QueryString(const char* name, size_t capacity, std::string* value) override;
    bool SetString(const char* name, const std::string& value) override;
    void Close() override;
    void DeleteKey() override;

    // The open key or null, for tests of the rights it was opened with.
    HKEY Key() const { return m_key; }

private:
    HKEY m_root;
    std::string m_subKey;
    HKEY m_key;
};
