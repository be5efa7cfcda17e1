#include "launcher/CKorvelLauncherDlg.h"

#include "launcher/LauncherPath.h"

#include <shlobj.h>

namespace
{

// The publisher's program-group folder in the recorded shortcut path.
const char kProgramGroup[] = "Korvel";

std::string DesktopFolder()
{
    char folder[MAX_PATH] = "";
    if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_DESKTOP, FALSE))
        return std::string();
    return folder;
}

}

bool CKorvelLauncherDlg::LoadInstallPath()
{
    m_installFolder.clear();
    if (!m_registry->OpenForRead())
        return WriteUninstallRegistry();
    std::string installPath;
    // Room for any folder a Windows path names: a long one that counted as missing would be
    // replaced by the launcher's own folder at the fetch step, and the wrong tree patched.
    if (m_registry->QueryString("InstallPath", MAX_PATH, &installPath))
        SetInstallFolder(installPath);
    m_registry->Close();
    return true;
}

bool CKorvelLauncherDlg::ReadInstallPathFromRegistry(std::string* installPath)
{
    if (!m_registry->OpenForRead())
        return false;
    bool found = m_registry->QueryString("InstallPath", MAX_PATH, installPath);
    m_registry->Close();
    return found;
}

bool CKorvelLauncherDlg::WriteUninstallRegistry()
{
    std::string folder =
        m_launcherPath.substr(0, m_launcherPath.rfind('\\') == std::string::npos ? 0 : m_launcherPath.rfind('\\'));
    if (folder.empty() || !SetInstallFolder(folder))
        return false;
    std::string shortcut =
        std::string(kProgramGroup).empty() ? "\\Korvel" : "\\" + std::string(kProgramGroup) + "\\Korvel";
    const std::pair<const char*, std::string> values[] = {
        { "DisplayName", "Korvel" },
        { "UninstallString", folder + "\\Uninstall.exe" },
        { "InstallPath", folder },
        { "ShortCutPath", shortcut },
        { "DeskTopShortCutPath", DesktopFolder() + "\\Korvel.lnk" },
    };
    if (!m_registry->Create())
    {
        m_registry->DeleteKey();
        return false;
    }
    for (const auto& value : values)
    {
        // A half-written entry never stays behind.
        if (!m_registry->SetString(value.first, value.second))
        {
            m_registry->Close();
            m_registry->DeleteKey();
            return false;
        }
    }
    m_registry->Close();
    return true;
}
