#include "launcher/WinLauncherRegistry.h"

#include <vector>

WinLauncherRegistry::WinLauncherRegistry()
    : WinLauncherRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Korvel")
{
}

WinLauncherRegistry::WinLauncherRegistry(HKEY root, const std::string& subKey)
    : m_root(root), m_subKey(subKey), m_key(nullptr)
{
}

WinLauncherRegistry::~WinLauncherRegistry()
{
    Close();
}

bool WinLauncherRegistry::OpenForRead()
{
    Close();
    return RegOpenKeyExA(m_root, m_subKey.c_str(), 0, KEY_READ, &m_key) == ERROR_SUCCESS;
}

bool WinLauncherRegistry::Create()
{
    Close();
    // Only the rights the launcher uses, not KEY_ALL_ACCESS: a key whose owner withheld the
    // others (deleting it, changing its permissions) still opens for the values.
    return RegCreateKeyExA(m_root, m_subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                           &m_key, nullptr) == ERROR_SUCCESS;
}

bool WinLauncherRegistry::QueryString(const char* name, size_t capacity, std::string* value)
{
    if (m_key == nullptr || capacity == 0)
        return false;
    std::vector<char> buffer(capacity + 1, '\0');
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(capacity);
    if (RegQueryValueExA(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
        return false;
    if (type != REG_SZ || size > capacity)
        return false;
    // A stored value need not end in a terminator; one that fills the room without it is too long.
    size_t length = 0;
    while (length < size && buffer[length] != '\0')
        ++length;
    if (length >= capacity)
        return false;
    value->assign(buffer.data(), length);
    return true;
}

bool WinLauncherRegistry::SetString(const char* name, const std::string& value)
{
    if (m_key == nullptr)
        return false;
    return RegSetValueExA(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

void WinLauncherRegistry::Close()
{
    if (m_key != nullptr)
        RegCloseKey(m_key);
    m_key = nullptr;
}

void WinLauncherRegistry::DeleteKey()
{
    Close();
    RegDeleteKeyA(m_root, m_subKey.c_str());
}
