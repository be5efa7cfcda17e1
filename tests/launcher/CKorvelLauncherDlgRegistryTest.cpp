/*
 * Checks how the dialog settles its installation folder, with registry, window and message boxes
 * replaced by doubles. LoadInstallPath reads the folder from an existing key; with no key it
 * registers the folder the launcher sits in and uses that. ReadInstallPathFromRegistry hands the
 * value back and leaves the dialog's own folder alone. Each test prepares the registry double
 * before it calls the dialog.
 */
#include "launcher/CKorvelLauncherDlg.h"

#include "tests/support/handdown/ScriptedLauncherSeams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

const char kLauncherFolder[] = "C:\\Games\\Korvel";

class InstallRegistration : public testing::Test
{
protected:
    // The seams hold plain pointers to the fixture's doubles. These are declared before m_dialog,
    // so they are destroyed after it and the pointers stay valid.
    void SetUp() override
    {
        LauncherSeams seams;
        seams.messageBox = &m_boxes;
        seams.registry = &m_registry;
        seams.window = &m_window;
        m_dialog.reset(new CKorvelLauncherDlg(seams));
        m_dialog->SetLauncherPath(std::string(kLauncherFolder) + "\\QV_Launcher.exe");
    }

    ScriptedLauncherMessageBox m_boxes;
    ScriptedLauncherRegistry m_registry;
    RecordingLauncherWindow m_window;
    std::unique_ptr<CKorvelLauncherDlg> m_dialog;
};

}

TEST_F(InstallRegistration, RegistersTheLauncherFolderWhenThereIsNoKey)
{
    ASSERT_TRUE(m_dialog->LoadInstallPath());
    EXPECT_EQ(kLauncherFolder, m_dialog->GetInstallFolder());
    EXPECT_EQ((std::vector<std::string>{ "DisplayName", "UninstallString", "InstallPath", "ShortCutPath",
                                         "DeskTopShortCutPath" }),
              m_registry.writtenNames);
    EXPECT_EQ("Korvel", m_registry.values["DisplayName"]);
    EXPECT_EQ(std::string(kLauncherFolder) + "\\Uninstall.exe", m_registry.values["UninstallString"]);
    EXPECT_EQ(kLauncherFolder, m_registry.values["InstallPath"]);
    EXPECT_EQ("\\Korvel\\Korvel", m_registry.values["ShortCutPath"]);
    const std::string desktop = m_registry.values["DeskTopShortCutPath"];
    // The desktop folder differs between machines, so only the tail is compared: a backslash, 6
    // letters and ".lnk" make 11 characters.
    EXPECT_EQ("\\Korvel.lnk", desktop.substr(desktop.size() - 11));
}

// Any folder a Windows path can name is taken, in both reads. Were a long one to count as
// missing, the fetch step would register the launcher's own folder over it and patch there.
TEST_F(InstallRegistration, ReadsTheRegisteredFolderUpToTheFullPathLength)
{
    struct Case
    {
        std::string installPath;
        std::string expectedFolder;
        const char* why;
    };
    const std::string longPath = "D:\\" + std::string(200, 'k');
    // 3 + 256 = 259 characters, the most that fits the Windows limit of 260 with its terminating
    // null.
    const std::string longestPath = "D:\\" + std::string(256, 'k');
    const Case cases[] = {
        { "D:\\Korvel", "D:\\Korvel", "a plain folder" },
        { longPath, longPath, "a folder of 203 characters" },
        { longestPath, longestPath, "259 characters fit" },
        { "D:\\" + std::string(124, 'k'), "D:\\" + std::string(124, 'k'), "127 characters" },
        { "D:\\" + std::string(125, 'k'), "D:\\" + std::string(125, 'k'), "128 characters" },
        { "D:\\" + std::string(257, 'k'), "", "260 characters count as missing" },
    };
    for (const Case& c : cases)
    {
        // One dialog serves all cases. The last follows a loaded folder of 128 characters, so its
        // empty result also shows that a load drops the earlier folder.
        m_registry.keyExists = true;
        m_registry.values["InstallPath"] = c.installPath;
        ASSERT_TRUE(m_dialog->LoadInstallPath()) << c.why;
        EXPECT_EQ(c.expectedFolder, m_dialog->GetInstallFolder()) << c.why;
        std::string registered;
        EXPECT_EQ(!c.expectedFolder.empty(), m_dialog->ReadInstallPathFromRegistry(&registered)) << c.why;
        EXPECT_EQ(c.expectedFolder, registered) << c.why;
        EXPECT_TRUE(m_registry.writtenNames.empty()) << c.why;
    }
}

TEST_F(InstallRegistration, GoesOnWithAnEmptyFolderWhenTheKeyLacksTheInstallPath)
{
    // An existing key is enough for LoadInstallPath to succeed, so a true result does not promise
    // a folder that can be used.
    m_registry.keyExists = true;
    m_registry.values["DisplayName"] = "Korvel";
    ASSERT_TRUE(m_dialog->LoadInstallPath());
    EXPECT_EQ("", m_dialog->GetInstallFolder());
    std::string registered;
    EXPECT_FALSE(m_dialog->ReadInstallPathFromRegistry(&registered));
}

TEST_F(InstallRegistration, ReadingTheRegisteredPathLeavesTheFolderAlone)
{
    m_registry.keyExists = true;
    m_registry.values["InstallPath"] = "E:\\Other";
    ASSERT_TRUE(m_dialog->SetInstallFolder("D:\\Korvel"));
    std::string registered;
    ASSERT_TRUE(m_dialog->ReadInstallPathFromRegistry(&registered));
    EXPECT_EQ("E:\\Other", registered);
    EXPECT_EQ("D:\\Korvel", m_dialog->GetInstallFolder());
}

TEST_F(InstallRegistration, LeavesNoHalfWrittenKeyBehind)
{
    // ShortCutPath is the fourth of five values, so three are already written when it fails. The
    // key must go as a whole, or the next load would take it for a finished registration.
    m_registry.failSetValue = "ShortCutPath";
    EXPECT_FALSE(m_dialog->LoadInstallPath());
    EXPECT_FALSE(m_registry.keyExists);
    EXPECT_TRUE(m_registry.values.empty());

    ScriptedLauncherRegistry refusing;
    refusing.failCreate = true;
    LauncherSeams seams;
    seams.messageBox = &m_boxes;
    seams.registry = &refusing;
    seams.window = &m_window;
    CKorvelLauncherDlg dialog(seams);
    dialog.SetLauncherPath(std::string(kLauncherFolder) + "\\QV_Launcher.exe");
    EXPECT_FALSE(dialog.WriteUninstallRegistry());
    EXPECT_FALSE(refusing.keyExists);
}
