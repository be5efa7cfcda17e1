/*
 * Checks how the launcher dialog reads, writes, rebuilds and compares its patch lists, with real
 * files in a temporary directory and doubles for the message box, the registry and the window. The
 * client list and the last applied list sit in the install folder as packclit.lit and
 * Save\PatchList.lit, and the server list sits in the temporary folder as packserv.txt. The tests
 * write these texts, call single steps of the dialog directly, and then look at the entries in
 * memory, the files on disk, the patch state and the recorded boxes.
 */
#include "launcher/CKorvelLauncherDlg.h"

#include "launcher/LauncherPath.h"
#include "launcher/patch/CMD5Checksum.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/ScriptedLauncherSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

std::string Md5Of(const std::string& bytes)
{
    return CMD5Checksum::DigestBytes(bytes.data(), bytes.size());
}

// Builds one list line at fixed columns: file size at 0, pack size at 11, checksum at 22, path at
// 55, then CR LF. Sizes 5 and 10 give nine spaces and "5", a bar, eight spaces and "10", a bar,
// the 32 digits, a bar and the path. A checksum over 32 characters is not cut; it pushes the path
// to the right.
std::string ListLine(int fileSize, int packSize, const std::string& md5, const std::string& path)
{
    char line[600];
    std::snprintf(line, sizeof(line), "%10d|%10d|%-32s|%s\r\n", fileSize, packSize, md5.c_str(), path.c_str());
    return line;
}

// A dialog over an install folder and a temporary folder, with doubles for every seam.
class PatchLists : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.MakeFolder("Install"));
        ASSERT_TRUE(m_root.MakeFolder("Temp"));
        LauncherSeams seams;
        seams.messageBox = &m_boxes;
        seams.registry = &m_registry;
        seams.window = &m_window;
        m_dialog.reset(new CKorvelLauncherDlg(seams));
        ASSERT_TRUE(m_dialog->SetInstallFolder(Install()));
        m_dialog->SetTempFolder(m_root.Join("Temp"));
        m_dialog->SetLauncherPath(Install() + "\\QV_Launcher.exe");
    }

    std::string Install() const { return ToBackslashes(m_root.Join("Install")); }

    // Takes a path with backslashes, as the lists spell it. A failed ASSERT in this void helper
    // returns from the helper only: the test is marked as failed but runs on.
    void WriteInstalled(const std::string& relative, const std::string& bytes)
    {
        ASSERT_TRUE(m_root.WriteFile("Install/" + ToForwardSlashes(relative), bytes));
    }

    // Keeps the order of the list, so a test that doesn't care about the order has to sort the
    // result first.
    std::vector<std::string> ClientPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& entry : m_dialog->ClientList())
            paths.push_back(entry->relativePath);
        return paths;
    }

    std::vector<std::string> ServerPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& entry : m_dialog->ServerList())
            paths.push_back(entry->relativePath);
        return paths;
    }

    TempDirectory m_root;
    ScriptedLauncherMessageBox m_boxes;
    ScriptedLauncherRegistry m_registry;
    RecordingLauncherWindow m_window;
    // Declared last and so destroyed first: the dialog holds plain pointers to the doubles above
    // and must not outlive them.
    std::unique_ptr<CKorvelLauncherDlg> m_dialog;
};

}

TEST_F(PatchLists, ReadsAndWritesTheListLineFormat)
{
    const std::string md5 = Md5Of("five!");
    const std::string line = ListLine(5, 10, md5, "Res\\Sub folder\\a.txt");
    WriteInstalled("packclit.lit", line);
    ASSERT_EQ(S_OK, m_dialog->ReadClientList());
    ASSERT_EQ(1u, m_dialog->ClientList().size());
    const CPatchFileEntry& entry = *m_dialog->ClientList()[0];
    EXPECT_EQ(5, entry.fileSize);
    EXPECT_EQ(10, entry.packSize);
    EXPECT_EQ(md5, entry.md5Text);
    EXPECT_EQ("Res\\Sub folder\\a.txt", entry.relativePath);

    // The old file has to go first, or the comparison below could pass on the text the test itself
    // wrote. The written line must match it byte for byte, padding and CR LF included.
    DeleteFileA((Install() + "\\packclit.lit").c_str());
    m_dialog->WriteClientList();
    EXPECT_EQ(line, TempDirectory::ReadFile(Install() + "\\packclit.lit"));
}

TEST_F(PatchLists, ReadsLinesWithFewerFieldsAndSkipsEmptyOnes)
{
    WriteInstalled("packclit.lit", "\n   7|  3||a.txt\n\r\n 12\n");
    EXPECT_EQ(E_FAIL, m_dialog->ReadServerList()) << "no server list yet";
    // The line " 12" has no path: it is refused, so nothing of the list is taken.
    EXPECT_NE(S_OK, m_dialog->ReadClientList());
    EXPECT_TRUE(m_dialog->ClientList().empty());
    // The same text without the bad line. The dialog from the refused read is used again, so a
    // refused client list must not block a later read. Sizes narrower than their columns, a bare
    // line feed and an empty checksum are accepted.
    WriteInstalled("packclit.lit", "\n   7|  3||a.txt\n\r\n");
    ASSERT_EQ(S_OK, m_dialog->ReadClientList());
    ASSERT_EQ(1u, m_dialog->ClientList().size());
    EXPECT_EQ(7, m_dialog->ClientList()[0]->fileSize);
    EXPECT_EQ("", m_dialog->ClientList()[0]->md5Text);
}

TEST_F(PatchLists, RefusesAServerListWithABadLineNamingListAndLine)
{
    struct Case
    {
        std::string badLine;
        const char* why;
    };
    const std::string md5 = Md5Of("x");
    // Each line breaks one rule and is otherwise well formed, so a refusal points at that rule.
    // GOOD.TXT counts as a repeat of good.txt, which means that repeats are found without regard
    // to case.
    const Case cases[] = {
        { ListLine(1, 1, md5, "..\\evil.dll"), "a path leaving the folder" },
        { ListLine(1, 1, md5, "C:\\evil.dll"), "a drive" },
        { ListLine(1, 1, md5, "\\evil.dll"), "a leading separator" },
        { ListLine(1, 1, md5, "Res\\.\\a.txt"), "a dot part" },
        { ListLine(1, 1, md5, "Res\\AUX.txt"), "a device name" },
        { ListLine(1, 1, md5, "a.txt:hidden"), "a stream name" },
        { ListLine(1, 1, md5, "packclit.lit"), "the client list itself" },
        { ListLine(1, 1, md5, "Save\\PatchStage\\new\\a.txt"), "the launcher's stage" },
        { ListLine(1, 1, md5, ""), "no path" },
        { ListLine(1, -1, md5, "a.txt"), "a negative pack size" },
        { ListLine(1, 1, md5, "GOOD.TXT"), "a path listed twice" },
        { ListLine(1, 1, std::string(70, 'f'), "a.txt"), "a checksum over its room" },
        { ListLine(1, 1, md5, std::string(130, 'p')), "a path over its slot" },
        { "1|2|3|4|5|6|7|8|9|10|11\r\n", "over ten fields" },
        { std::string(300, '|') + "\r\n", "a line over 259 characters" },
    };
    for (const Case& c : cases)
    {
        const std::string list = ListLine(1, 1, md5, "good.txt") + c.badLine;
        ASSERT_TRUE(m_root.WriteFile("Temp/packserv.txt", list));
        // Every case needs its own dialog and boxes: a refused server list leaves the dialog in
        // the stop state, which it can't leave again, and the count of one box must hold for each
        // case.
        ScriptedLauncherMessageBox boxes;
        LauncherSeams seams;
        seams.messageBox = &boxes;
        seams.registry = &m_registry;
        seams.window = &m_window;
        CKorvelLauncherDlg dialog(seams);
        ASSERT_TRUE(dialog.SetInstallFolder(Install()));
        dialog.SetTempFolder(m_root.Join("Temp"));
        EXPECT_NE(S_OK, dialog.ReadServerList()) << c.why;
        EXPECT_TRUE(dialog.ServerList().empty()) << c.why;
        EXPECT_EQ(CKorvelLauncherDlg::kStateStop, dialog.GetPatchState()) << c.why;
        ASSERT_EQ(1u, boxes.Boxes().size()) << c.why;
        // Finding the text at position 0 makes this a prefix check. The field number after the
        // comma differs between the cases, so it is left out.
        EXPECT_EQ(0u, boxes.Boxes()[0].text.find("Failed to verify game resource files. (2,")) << boxes.Describe();
        EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("packserv.txt")) << c.why;
    }
}

TEST_F(PatchLists, ScansTheInstallationWithoutSkippedFoldersAndTheLauncher)
{
    const char* const listed[] = { "Readme.txt", "Res\\Table.txt", "Res\\Deep\\Gui.xml", "Data\\qv_launcher.exe",
                                   "Res\\Saved\\a.txt" };
    // A folder is skipped at any depth and by its whole name, since Res\Saved is still listed.
    // Save and SAVE, and ScreenShot and screenshot, lie under different parents and show that case
    // is ignored; the two upload spellings share one folder on a Windows disk. The launcher's name
    // is matched with its case, as Data\qv_launcher.exe is listed.
    const char* const skipped[] = { "QV_Launcher.exe",  "Res\\QV_Launcher.exe",  "upload\\a.txt",
                                    "UPLOAD\\b.txt",    "ScreenShot\\c.bmp",     "Res\\screenshot\\d.bmp",
                                    "Save\\Config.ini", "Res\\Deep\\SAVE\\e.sav" };
    for (const char* path : listed)
        WriteInstalled(path, std::string("bytes of ") + path);
    for (const char* path : skipped)
        WriteInstalled(path, "skipped");

    ASSERT_EQ(S_OK, m_dialog->RebuildClientList());

    // The scan promises no order, so both sides are sorted before they are compared.
    std::vector<std::string> paths = ClientPaths();
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> expected(std::begin(listed), std::end(listed));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, paths);
    for (const auto& entry : m_dialog->ClientList())
    {
        // Each file holds its own path, so the expected digest and size follow from the entry
        // alone, and a digest given to the wrong entry would show up. The pack size is 0 because a
        // scan knows of no pack.
        const std::string bytes = "bytes of " + entry->relativePath;
        EXPECT_EQ(Md5Of(bytes), entry->md5Text) << entry->relativePath;
        EXPECT_EQ(static_cast<int>(bytes.size()), entry->fileSize);
        EXPECT_EQ(0, entry->packSize);
    }
    EXPECT_TRUE(FileExists(Install() + "\\packclit.lit"));
    EXPECT_EQ("Check: " + m_dialog->ClientList().back()->relativePath, m_dialog->CurrentItemText());
}

TEST_F(PatchLists, RebuildsAnEmptyInstallationWithoutWritingAList)
{
    ASSERT_EQ(S_OK, m_dialog->RebuildClientList());
    EXPECT_TRUE(m_dialog->ClientList().empty());
    EXPECT_FALSE(FileExists(Install() + "\\packclit.lit"));
}

TEST_F(PatchLists, StopsTheRebuildWhenAFileCannotBeRead)
{
    WriteInstalled("Locked.dat", "locked");
    // Share mode 0 keeps everyone else from opening the file while this handle is open, so the
    // digest step of the rebuild fails. The handle is closed right after the call, so that the
    // temporary directory can be removed later.
    HANDLE locked =
        CreateFileA((Install() + "\\Locked.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, locked);
    EXPECT_EQ(E_FAIL, m_dialog->RebuildClientList());
    CloseHandle(locked);
    EXPECT_EQ(CKorvelLauncherDlg::kStateStop, m_dialog->GetPatchState());
    ASSERT_EQ(1u, m_boxes.Boxes().size());
    EXPECT_EQ("Failed to read md5.\nCODE : LC_1040\n" + Install() + "\\Locked.dat", m_boxes.Boxes()[0].text);
    EXPECT_FALSE(FileExists(Install() + "\\packclit.lit"));
}

TEST_F(PatchLists, KeepsOnlyServerEntriesTheClientLacksExactly)
{
    const std::string md5 = Md5Of("same");
    std::string upper = md5;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    WriteInstalled("packclit.lit", ListLine(4, 0, md5, "same.txt") + ListLine(4, 0, md5, "upper.txt") +
                                       ListLine(4, 0, md5, "padded.txt") + ListLine(4, 0, md5, "Case.txt"));
    // Only same.txt matches its client entry. The others differ by an upper-case checksum, by a
    // space after the checksum, by the case of the path, or by having no client entry. The padded
    // line is put together by hand because ListLine adds no space to a checksum of 32 characters.
    ASSERT_TRUE(m_root.WriteFile("Temp/packserv.txt", ListLine(4, 9, md5, "same.txt") +
                                                          ListLine(4, 9, upper, "upper.txt") + "4|9|" + md5 +
                                                          " |padded.txt\r\n" + ListLine(4, 9, md5, "case.txt") +
                                                          ListLine(4, 9, md5, "new.txt")));
    ASSERT_EQ(S_OK, m_dialog->ReadClientList());
    ASSERT_EQ(S_OK, m_dialog->ReadServerList());
    // Five entries of 9 bytes give 45; once same.txt is dropped, four are left and the sum is 36.
    // The pack size plays no part in the match, as same.txt has 0 on one side and 9 on the other.
    EXPECT_EQ(45, m_dialog->SumPackSizes());
    EXPECT_EQ(S_OK, m_dialog->FindServerEntry("case.txt"));
    EXPECT_EQ(E_FAIL, m_dialog->FindServerEntry("Case.txt"));
    EXPECT_EQ(E_FAIL, m_dialog->FindServerEntry(""));
    m_dialog->RemoveUpToDateEntries();
    EXPECT_EQ((std::vector<std::string>{ "upper.txt", "padded.txt", "case.txt", "new.txt" }), ServerPaths());
    EXPECT_EQ(9 * 4, m_dialog->SumPackSizes());
}

TEST_F(PatchLists, MarksAsObsoleteOnlyFilesTheLastAppliedListNamed)
{
    const std::string md5 = Md5Of("x");
    // Kept.txt and Renamed.TXT are still on the server list, the notes and the log are missing
    // from the last applied list, and both launcher names are spared. That leaves Old.txt and
    // Res\Old.res. Renamed.TXT must match renamed.txt here although the up-to-date check tells
    // case apart: on Windows both names mean one file, and deleting the old one would delete the
    // new one.
    const char* const installed[] = {
        "Kept.txt",           "Old.txt",    "Res\\Old.res", "MyNotes.txt", "QV_Log_20261214.txt", "QV_Launcher.exe",
        "KorvelLauncher.exe", "Renamed.TXT"
    };
    std::string clientList;
    for (const char* path : installed)
    {
        WriteInstalled(path, "x");
        clientList += ListLine(1, 0, md5, path);
    }
    WriteInstalled("packclit.lit", clientList);
    WriteInstalled("Save\\PatchList.lit",
                   ListLine(1, 9, md5, "Kept.txt") + ListLine(1, 9, md5, "Old.txt") +
                       ListLine(1, 9, md5, "Res\\Old.res") + ListLine(1, 9, md5, "QV_Launcher.exe") +
                       ListLine(1, 9, md5, "KorvelLauncher.exe") + ListLine(1, 9, md5, "Renamed.TXT"));
    ASSERT_TRUE(
        m_root.WriteFile("Temp/packserv.txt", ListLine(1, 9, md5, "Kept.txt") + ListLine(1, 9, md5, "renamed.txt")));
    // The running launcher now has another name than in SetUp, so the test covers the running
    // program as well as QV_Launcher.exe.
    m_dialog->SetLauncherPath(Install() + "\\KorvelLauncher.exe");
    ASSERT_EQ(S_OK, m_dialog->ReadClientList());
    ASSERT_EQ(S_OK, m_dialog->ReadServerList());

    m_dialog->DeleteObsoleteFiles();

    EXPECT_EQ((std::vector<std::string>{ "Old.txt", "Res\\Old.res" }), m_dialog->ObsoleteFiles());
    // Nothing goes before the finish.
    EXPECT_TRUE(FileExists(Install() + "\\Old.txt"));
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(PatchLists, MarksNothingAsObsoleteWithoutALastAppliedList)
{
    const std::string md5 = Md5Of("x");
    WriteInstalled("Old.txt", "x");
    // Old.txt is installed, in the client list and gone from the server list, yet this is not
    // enough to mark it: only Save\PatchList.lit can show that a release once brought the file.
    WriteInstalled("packclit.lit", ListLine(1, 0, md5, "Old.txt"));
    ASSERT_TRUE(m_root.WriteFile("Temp/packserv.txt", ListLine(1, 9, md5, "New.txt")));
    ASSERT_EQ(S_OK, m_dialog->ReadClientList());
    ASSERT_EQ(S_OK, m_dialog->ReadServerList());
    m_dialog->DeleteObsoleteFiles();
    EXPECT_TRUE(m_dialog->ObsoleteFiles().empty());
}

TEST_F(PatchLists, RebuildsADamagedClientListInsteadOfTrustingIt)
{
    const std::string md5 = Md5Of("x");
    WriteInstalled("a.txt", "x");
    WriteInstalled("packclit.lit", ListLine(1, 0, md5, "..\\..\\Windows\\system.ini"));
    EXPECT_NE(S_OK, m_dialog->ReadClientList());
    EXPECT_TRUE(m_dialog->ClientList().empty());
    ASSERT_TRUE(m_root.WriteFile("Temp/packserv.txt", ListLine(1, 9, md5, "a.txt")));
    // This works only because a refused client list, unlike a refused server list, does not stop
    // the dialog.
    m_dialog->SetPatchState(CKorvelLauncherDlg::kStateCompare);
    m_dialog->StepCompare();
    EXPECT_EQ(CKorvelLauncherDlg::kStateDownload, m_dialog->GetPatchState());
    EXPECT_EQ((std::vector<std::string>{ "a.txt" }), ClientPaths());
    // The scan finds a.txt with the listed digest, so nothing is left to fetch, and the state
    // still moves on to the download. The list on disk is replaced by the scanned one, with pack
    // size 0.
    EXPECT_TRUE(m_dialog->ServerList().empty());
    EXPECT_EQ(ListLine(1, 0, md5, "a.txt"), TempDirectory::ReadFile(Install() + "\\packclit.lit"));
}
