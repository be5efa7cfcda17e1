/*
 * Checks what the dialog decides at start-up and what it shows while patching. StartUp either
 * hands over to an updater in the installation folder, or settles the notice and patch addresses
 * and the temporary folder and leaves the state ready for the worker; a failure shows one box and
 * closes. The start-up tests share a rig with a real temporary folder and a registered key, and
 * must place files and arguments before calling StartUp. The progress tests need no folder: they
 * set counters or states and compare the resulting numbers and texts.
 */
#include "launcher/CKorvelLauncherDlg.h"

#include "launcher/LauncherMessageText.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/ScriptedLauncherSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

const char kDefaultNotice[] = "http://patch.example.com/Korvel/Splash/";
const char kDefaultBase[] = "http://patch.example.com/Korvel/Real/";

// The folder is compared as text with paths the dialog builds, so both sides need the same
// separator.
std::string Backslashes(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// One installation folder with a registered key, and a dialog on doubles.
struct StartUpRig
{
    StartUpRig()
    {
        folder = Backslashes(install.Path());
        registry.keyExists = true;
        registry.values["InstallPath"] = folder;
        LauncherSeams seams;
        seams.messageBox = &boxes;
        seams.registry = &registry;
        seams.window = &window;
        dialog.reset(new CKorvelLauncherDlg(seams));
        dialog->SetLauncherPath(folder + "\\QV_Launcher.exe");
        // The function reads tempPath when it is called, so a test can still change it after
        // construction. It captures this, so a rig must stay where it was built.
        dialog->SetTempPathFunction([this]() { return tempPath; });
    }

    TempDirectory install;
    std::string folder;
    std::string tempPath = "C:\\Temp\\";
    ScriptedLauncherMessageBox boxes;
    ScriptedLauncherRegistry registry;
    RecordingLauncherWindow window;
    std::unique_ptr<CKorvelLauncherDlg> dialog;
};

}

TEST(LauncherStartUp, ArgumentsUpdaterAndConfigurationDecideTheAddresses)
{
    struct Case
    {
        std::vector<std::string> arguments;
        bool updater;
        const char* config;
        CKorvelLauncherDlg::StartUpResult result;
        bool updaterStarted;
        // Notice and base stay empty in the hand-off rows, where the loop moves on before
        // comparing them.
        std::string notice;
        std::string base;
        const char* why;
    };
    const char* withPatch = "[ServerInfo]\r\nNoticeURL=http://127.0.0.1:8080/notice/\r\n"
                            "PatchURL=127.0.0.1:8080/patch/\r\n";
    const char* withoutPatch = "[ServerInfo]\r\nNoticeURL=http://127.0.0.1:8080/notice/\r\n";
    const char* noSlash = "[ServerInfo]\r\nPatchURL=127.0.0.1:8080/patch\r\n";
    // Fewer than two arguments count as none: an updater then wins over the configuration, and a
    // key the configuration lacks falls back to its built-in address. From two arguments on, both
    // files are ignored, though the rows may provide them.
    const Case cases[] = {
        { {},
          false,
          nullptr,
          CKorvelLauncherDlg::kStartWorker,
          false,
          kDefaultNotice,
          kDefaultBase,
          "no arguments, no updater, no configuration: the built-in addresses" },
        { {},
          true,
          withPatch,
          CKorvelLauncherDlg::kCloseDialog,
          true,
          "",
          "",
          "no arguments and an updater: hand-off" },
        { { "http://a/" },
          true,
          withPatch,
          CKorvelLauncherDlg::kCloseDialog,
          true,
          "",
          "",
          "one argument is like none: hand-off" },
        { { "http://a/" },
          false,
          withPatch,
          CKorvelLauncherDlg::kStartWorker,
          false,
          "http://127.0.0.1:8080/notice/",
          "http://127.0.0.1:8080/patch/",
          "one argument, no updater: the configuration" },
        { {},
          false,
          withoutPatch,
          CKorvelLauncherDlg::kStartWorker,
          false,
          "http://127.0.0.1:8080/notice/",
          kDefaultBase,
          "no PatchURL: the built-in patch location" },
        { {},
          false,
          noSlash,
          CKorvelLauncherDlg::kStartWorker,
          false,
          kDefaultNotice,
          "http://127.0.0.1:8080/patch",
          "no trailing slash: the names join the last component" },
        { { "http://n/", "h:1/p/" },
          true,
          withPatch,
          CKorvelLauncherDlg::kStartWorker,
          false,
          "http://n/",
          "http://h:1/p/",
          "two arguments: neither updater nor configuration" },
        { { "http://n/", "h:1/p/", "extra" },
          false,
          withPatch,
          CKorvelLauncherDlg::kStartWorker,
          false,
          "http://n/",
          "http://h:1/p/",
          "three arguments: like two" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        StartUpRig rig;
        if (c.updater)
        {
            ASSERT_TRUE(rig.install.WriteFile("QV_Updater.exe", "MZ"));
        }
        if (c.config != nullptr)
        {
            ASSERT_TRUE(rig.install.WriteFile("Save/Config.ini", c.config));
        }
        rig.dialog->SetArguments(c.arguments);

        EXPECT_EQ(c.result, rig.dialog->StartUp());
        EXPECT_TRUE(rig.boxes.Boxes().empty()) << rig.boxes.Describe();
        if (c.updaterStarted)
        {
            EXPECT_EQ(std::vector<std::string>{ rig.folder + "\\QV_Updater.exe  in " + rig.folder },
                      rig.window.openedPrograms);
            continue;
        }
        EXPECT_TRUE(rig.window.openedPrograms.empty());
        EXPECT_EQ(c.notice, rig.dialog->NoticeUrl());
        EXPECT_EQ(c.base, rig.dialog->PatchBase());
        // File names are appended to the base as it stands. A base ending in "patch" without a
        // slash therefore gives "patchpackserv.txt".
        EXPECT_EQ(c.base + "packserv.txt", rig.dialog->ListTextUrl());
        EXPECT_EQ(c.base + "packserv.md5", rig.dialog->ListChecksumUrl());
        EXPECT_EQ("C:\\Temp\\", rig.dialog->TempFolder());
        EXPECT_EQ(CKorvelLauncherDlg::kStateFetchList, rig.dialog->GetPatchState());
    }
}

TEST(LauncherStartUp, FailuresShowTheirBoxAndClose)
{
    StartUpRig rig;
    rig.install.WriteFile("QV_Updater.exe", "MZ");
    // The window's result for the failed start is appended to the message, so the box ends in ",
    // Result : 2".
    rig.window.openResult = 2;
    EXPECT_EQ(CKorvelLauncherDlg::kCloseDialog, rig.dialog->StartUp());
    ASSERT_EQ(1u, rig.boxes.Boxes().size());
    EXPECT_EQ(std::string(LauncherMessageText(11)) + ", Result : 2", rig.boxes.Boxes()[0].text);

    StartUpRig unregistered;
    // Both settings are needed: with the key present the folder would simply be read, and without
    // failCreate the registration would succeed.
    unregistered.registry.keyExists = false;
    unregistered.registry.failCreate = true;
    EXPECT_EQ(CKorvelLauncherDlg::kCloseDialog, unregistered.dialog->StartUp());
    ASSERT_EQ(1u, unregistered.boxes.Boxes().size());
    EXPECT_EQ(LauncherMessageText(4), unregistered.boxes.Boxes()[0].text);
}

TEST(LauncherStartUp, NoTemporaryFolderShowsABoxAndCloses)
{
    StartUpRig rig;
    rig.tempPath.clear();
    EXPECT_EQ(CKorvelLauncherDlg::kCloseDialog, rig.dialog->StartUp());
    ASSERT_EQ(1u, rig.boxes.Boxes().size());
    EXPECT_EQ(LauncherMessageText(2), rig.boxes.Boxes()[0].text);
}

TEST(LauncherStartUp, ASecondInstanceFindsTheLockTaken)
{
    // The mutex is created without an owner, so the mere existence of the name must make
    // AcquireInstanceMutex refuse. The name has to match the one used there.
    HANDLE other = CreateMutexA(nullptr, FALSE, "Korvel Launcher");
    ASSERT_NE(nullptr, other);
    // Read before AcquireInstanceMutex can overwrite the last error. True means the name was
    // already taken before this test, by a running launcher for instance.
    bool alreadyHeld = GetLastError() == ERROR_ALREADY_EXISTS;
    EXPECT_FALSE(CKorvelLauncherDlg::AcquireInstanceMutex());
    CloseHandle(other);
    EXPECT_FALSE(alreadyHeld);
}

TEST(LauncherStartUp, AClientWithoutAVersionRecordShowsNoVersion)
{
    StartUpRig rig;
    // The content is no valid program, so no version can be read from it. StartUp must still go on
    // to the worker.
    rig.install.WriteFile("QV_Client.exe", "MZ not a real program");
    rig.dialog->SetArguments({ "http://n/", "h/" });
    ASSERT_EQ(CKorvelLauncherDlg::kStartWorker, rig.dialog->StartUp());
    EXPECT_EQ("", rig.dialog->VersionText());
}

TEST(LauncherProgress, RemainingTimeInSignedIntegers)
{
    struct Case
    {
        int percent;
        long long elapsed;
        int hours, minutes, seconds;
    };
    // The estimate is (100 - percent) * elapsed / percent. Multiplying first matters: 97 * 10 / 3
    // gives 323 s, or 5:23, while 10 / 3 * 97 would give only 291 s. Zero percent would divide by
    // zero and gets a fixed hour instead.
    const Case cases[] = {
        { 0, 50, 1, 0, 0 },    // no progress yet: an hour
        { 50, 30, 0, 0, 30 },  // as long again
        { 10, 100, 0, 15, 0 }, // 900 s
        { 1, 7200, 18, 0, 0 }, // 712800 s: hours wrap at 60 (198 -> 18)
        { 3, 10, 0, 5, 23 },   // 97 * 10 / 3 = 323 s
        { 100, 999, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        // Starting at -1 exposes an output that is never written, since 0 is a valid result.
        int hours = -1, minutes = -1, seconds = -1;
        CKorvelLauncherDlg::ComputeRemaining(c.percent, c.elapsed, &hours, &minutes, &seconds);
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(c.hours, hours);
        EXPECT_EQ(c.minutes, minutes);
        EXPECT_EQ(c.seconds, seconds);
    }
}

TEST(LauncherProgress, BarsUseSinglePrecisionAndTheByteLineStartsAtZero)
{
    RecordingLauncherWindow window;
    LauncherSeams seams;
    seams.window = &window;
    CKorvelLauncherDlg dialog(seams);
    EXPECT_EQ("  0MB /   0MB  Remaining Time  0:00 sec.", dialog.ByteLineText());

    struct Case
    {
        uint32_t done, total;
        int percent;
    };
    // 50000000 / 50000001 is below 1 in double precision, exactly 1 in single precision.
    const Case cases[] = { { 0, 0, 0 },
                           { 0, 100, 0 },
                           { 5, 0, 0 },
                           { 1, 3, 33 },
                           { 2, 3, 66 },
                           { 50000000u, 50000001u, 100 },
                           { 999999, 1000000, 99 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.done);
        dialog.SetByteCounters(c.done, c.total);
        dialog.SetFileCounters(c.done, c.total);
        dialog.UpdateProgress();
        EXPECT_EQ(c.percent, window.lastTotalBar);
        EXPECT_EQ(c.percent, window.lastFileBar);
        EXPECT_EQ(c.percent, dialog.LastPercentage());
    }
    // A megabyte is 1000000 bytes here, cut down to whole numbers: 2999999 shows as 2. With
    // 1048576 bytes, 5000000 would show as 4.
    dialog.SetByteCounters(2999999, 5000000);
    EXPECT_EQ("  2MB /   5MB  Remaining Time  0:00 sec.", dialog.ByteLineText());
}

TEST(LauncherProgress, StatusTextsFollowTheStateAndThePatchedFlag)
{
    struct Case
    {
        int state;
        bool patched;
        int title;
        int detail; // -1: empty; -2: the current item text
    };
    // In state 4 the patched flag picks the texts: 26 and 20 when something was patched, 28 and 27
    // when not.
    const Case cases[] = {
        { 0, false, 25, 19 }, { 1, false, 25, -1 }, { 2, false, 17, -2 }, { 3, true, 17, -2 },
        { 4, true, 26, 20 },  { 4, false, 28, 27 }, { 5, false, 17, -2 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        RecordingLauncherWindow window;
        LauncherSeams seams;
        seams.window = &window;
        CKorvelLauncherDlg dialog(seams);
        // State 5 is entered through OnStop, so its row also covers the stop handler.
        if (c.state == 5)
            dialog.OnStop();
        else
            dialog.SetPatchState(c.state);
        dialog.SetPatchedFlag(c.patched);
        EXPECT_EQ(LauncherMessageText(c.title), dialog.TitleText());
        std::string detail = c.detail == -1   ? ""
                             : c.detail == -2 ? dialog.CurrentItemText()
                                              : LauncherMessageText(c.detail);
        EXPECT_EQ(detail, dialog.DetailText());
    }
}
