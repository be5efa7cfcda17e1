/*
 * Runs whole patches with RunPatch and judges them by the install tree, the requests the server
 * counted and what the doubles recorded. SetUp copies the service and the release, and a test then
 * spoils the installation or publishes another list, pack or response. After that MakeDialog
 * builds a dialog on the current doubles and server, and the run is checked, mostly by
 * ExpectStoppedAndUnchanged or ExpectReleasedAndStarted. The first compares with m_before, which a
 * test must fill before the run; the second compares with m_release, which SetUp takes.
 */
#include "launcher/CKorvelLauncherDlg.h"

#include "launcher/LauncherMessageText.h"
#include "launcher/LauncherPath.h"
#include "launcher/patch/CMD5Checksum.h"
#include "tests/support/files/InstallTree.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/ZipWriter.h"
#include "tests/support/handdown/ScriptedLauncherSeams.h"
#include "tests/support/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <process.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The patch state machine end to end: the real downloader (URL monikers) against a loopback
// server that serves the sample patch service the data tool made, or a hostile variant of it.
// Every run must leave the installation as it was, or as the release.

namespace
{

const char kReadme[] = "Readme.txt";

// Maps each path, spelled with forward slashes, to the MD5 text of the file, so two trees are
// equal when they have the same names and contents.
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    return SnapshotTree(folder);
}

// Items are stored in the given order and without compression. A name is taken as it stands, so a
// test can build a pack with a path such as ../Evil.txt.
std::string StoredPack(const std::vector<std::pair<std::string, std::string>>& items)
{
    ZipWriter writer;
    for (const auto& item : items)
        writer.AddStored(item.first, item.second);
    return writer.Build();
}

class PatchStateMachine : public testing::Test
{
protected:
    // A fresh installation, service, server and doubles; table cases call it once per case.
    void SetUp() override
    {
        // When a table case calls SetUp again, the old server has to go before the folder it
        // serves is deleted with the old directory.
        m_server.reset();
        m_root.reset(new TempDirectory());
        // Needs the new m_root, since the registry double is given the install path below it.
        ResetDoubles();
        m_sleeps.clear();
        ASSERT_TRUE(CopyTree("fixtures\\launcher\\Service", Service()));
        ASSERT_TRUE(CopyTree("fixtures\\launcher\\Release", Install()));
        ASSERT_TRUE(m_root->MakeFolder("Temp"));
        // What a user and the client keep beside the release.
        ASSERT_TRUE(m_root->WriteFile("Install/Save/Config.ini", "[ServerInfo]\r\n"));
        ASSERT_TRUE(m_root->WriteFile("Install/Save/Option.ini", "[Option]\r\nSound=1\r\n"));
        ASSERT_TRUE(m_root->WriteFile("Install/ScreenShot/Shot0001.bmp", "BM"));
        ASSERT_TRUE(m_root->WriteFile("Install/MyNotes.txt", "mine"));
        ASSERT_TRUE(m_root->WriteFile("Install/QV_Log_20261214.txt", "log"));
        // Taken after the user's own files were written, so a successful run is also checked for
        // leaving the settings, screenshot, notes and log alone.
        m_release = Snapshot(Install());
        m_readme = TempDirectory::ReadFile(Install() + "\\" + kReadme);
        m_server.reset(new LoopbackHttpServer());
        m_server->ServeFolder(Service());
        ASSERT_TRUE(m_server->Start());
    }

    // Replaces the doubles and leaves the folders and the server as they are, which is how a test
    // plays the next start of the launcher. A dialog points at the doubles it was built with, so
    // the next run needs a new MakeDialog.
    void ResetDoubles()
    {
        m_boxes.reset(new ScriptedLauncherMessageBox());
        m_registry.reset(new ScriptedLauncherRegistry());
        m_window.reset(new RecordingLauncherWindow());
        m_registry->keyExists = true;
        m_registry->values["InstallPath"] = Install();
    }

    std::string Install() const { return ToBackslashes(m_root->Join("Install")); }
    std::string Service() const { return ToBackslashes(m_root->Join("Service")); }

    // Call it once the server has started, because the dialog is given the server's location here.
    // The registry supplies the install folder, and LoadInstallPath is expected to succeed even
    // when the key has no InstallPath value.
    std::unique_ptr<CKorvelLauncherDlg> MakeDialog()
    {
        LauncherSeams seams;
        seams.messageBox = m_boxes.get();
        seams.registry = m_registry.get();
        seams.window = m_window.get();
        std::unique_ptr<CKorvelLauncherDlg> dialog(new CKorvelLauncherDlg(seams));
        dialog->SetLauncherPath(Install() + "\\QV_Launcher.exe");
        dialog->SetTempFolder(m_root->Join("Temp"));
        dialog->SetPatchLocation(m_server->Location());
        // Waits are written down instead of slept, so tests with retries run quickly and can count
        // the pauses.
        dialog->SetSleepFunction([this](DWORD milliseconds) { m_sleeps.push_back(milliseconds); });
        EXPECT_TRUE(dialog->LoadInstallPath());
        return dialog;
    }

    // An installation whose Readme differs from the release, so the run must fetch it.
    void ChangeInstalledReadme()
    {
        ASSERT_TRUE(m_root->WriteFile(std::string("Install/") + kReadme, "an older readme"));
        // The snapshot includes what was changed before this call. A test that spoils another file
        // as well has to do so first, or the unchanged check would report its own edit.
        m_before = Snapshot(Install());
    }

    std::string ListText() const { return TempDirectory::ReadFile(Service() + "\\packserv.txt"); }

    // The list and its checksum have to change together: a list that doesn't match packserv.md5 is
    // fetched again and again until the launcher gives up.
    void PublishList(const std::string& text)
    {
        ASSERT_TRUE(m_root->WriteFile("Service/packserv.txt", text));
        ASSERT_TRUE(m_root->WriteFile("Service/packserv.md5", Md5Of(text) + "\r\n"));
    }

    // Puts a pack on the service and lists its size for the file.
    void PublishPack(const std::string& relative, const std::string& pack)
    {
        ASSERT_TRUE(m_root->WriteFile("Service/" + ToForwardSlashes(relative) + ".zip", pack));
        std::string text = ListText();
        // The bar in front and the line end behind make this match the whole path, so
        // Res\Readme.txt is not taken for Readme.txt. The path must already be in the list.
        size_t line = text.find("|" + relative + "\r\n");
        ASSERT_NE(std::string::npos, line);
        // Goes back to the start of the line. On the first line rfind finds nothing and returns
        // npos, and adding 1 wraps that to 0, which is the right start.
        size_t start = text.rfind('\n', line) + 1;
        char sizes[32];
        std::snprintf(sizes, sizeof(sizes), "%10d", static_cast<int>(pack.size()));
        // Overwrites the ten characters of the pack size, which follow the file size and its bar
        // (10 + 1 = 11). A pack of 182 bytes is written as seven spaces and "182", so the columns
        // behind it stay in place.
        text.replace(start + 11, 10, sizes);
        PublishList(text);
    }

    void ExpectNoClientStarted()
    {
        EXPECT_TRUE(m_window->openedPrograms.empty());
        EXPECT_FALSE(m_window->startEnabled);
    }

    // The client list, when one stayed, names only files as they are.
    void ExpectClientListInPlace()
    {
        std::string text = TempDirectory::ReadFile(Install() + "\\packclit.lit");
        size_t start = 0;
        while (start < text.size())
        {
            // A last line without a line feed gives npos here; substr then takes the rest of the
            // text, and start moves to the end so that the loop finishes.
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end - start);
            start = end == std::string::npos ? text.size() : end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            // Two sizes of ten characters with their bars take up 22, and the 32 digits and
            // another bar bring the path to 55.
            std::string md5 = line.substr(22, 32);
            std::string path = line.substr(55);
            std::string digest;
            ASSERT_TRUE(CMD5Checksum::DigestFile(&digest, (Install() + "\\" + path).c_str())) << path;
            EXPECT_EQ(digest, md5) << path;
        }
    }

    // A failed or stopped run must leave every file as it was in m_before, start no client and
    // close the window exactly once.
    void ExpectStoppedAndUnchanged(CKorvelLauncherDlg& dialog)
    {
        EXPECT_EQ(CKorvelLauncherDlg::kStateStop, dialog.GetPatchState());
        EXPECT_EQ(1, m_window->closes);
        ExpectNoClientStarted();
        EXPECT_EQ(m_before, Snapshot(Install())) << m_boxes->Describe();
        ExpectClientListInPlace();
    }

    // The stop state ends good runs too, so the started client and the release tree are what tell
    // success apart. The run must also have removed packclit.lit and its stage folder.
    void ExpectReleasedAndStarted(CKorvelLauncherDlg& dialog)
    {
        EXPECT_EQ(CKorvelLauncherDlg::kStateStop, dialog.GetPatchState());
        std::map<std::string, std::string> release = m_release;
        // The finish leaves the served list behind as the last applied one, byte for byte. It
        // isn't in the release snapshot, so it is added here, from the list as the service
        // publishes it now.
        release["Save/PatchList.lit"] = Md5Of(ListText());
        EXPECT_EQ(release, Snapshot(Install())) << m_boxes->Describe();
        ASSERT_EQ(1u, m_window->openedPrograms.size()) << m_boxes->Describe();
        EXPECT_EQ(Install() + "/QV_Client.exe 0 in " + Install(), m_window->openedPrograms[0]);
        EXPECT_TRUE(m_window->startEnabled);
        EXPECT_EQ(1, m_window->closes);
        EXPECT_FALSE(FileExists(Install() + "\\packclit.lit"));
        EXPECT_FALSE(FolderExists(dialog.StageFolder()));
    }

    // Counts boxes rather than occurrences: a box with the text twice still counts once.
    size_t BoxesContaining(const std::string& text) const
    {
        size_t count = 0;
        for (const auto& box : m_boxes->Boxes())
            count += box.text.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    // Declared first and so destroyed last, after the server that reads its files.
    std::unique_ptr<TempDirectory> m_root;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<ScriptedLauncherMessageBox> m_boxes;
    std::unique_ptr<ScriptedLauncherRegistry> m_registry;
    std::unique_ptr<RecordingLauncherWindow> m_window;
    std::vector<DWORD> m_sleeps;
    std::map<std::string, std::string> m_release;
    std::map<std::string, std::string> m_before;
    std::string m_readme;
};

}

TEST(PatchState, StaysStoppedOnceStopped)
{
    ScriptedLauncherMessageBox boxes;
    ScriptedLauncherRegistry registry;
    RecordingLauncherWindow window;
    LauncherSeams seams;
    seams.messageBox = &boxes;
    seams.registry = &registry;
    seams.window = &window;
    CKorvelLauncherDlg dialog(seams);
    EXPECT_TRUE(dialog.SetPatchState(CKorvelLauncherDlg::kStateDownload));
    // Stop is final: a later SetPatchState returns false and changes nothing, and StepPatch stays
    // where it is. A user's stop can therefore not be undone by a step that was already under way.
    dialog.OnStop();
    EXPECT_FALSE(dialog.SetPatchState(CKorvelLauncherDlg::kStateCompare));
    EXPECT_EQ(CKorvelLauncherDlg::kStateStop, dialog.GetPatchState());
    dialog.StepPatch();
    EXPECT_EQ(CKorvelLauncherDlg::kStateStop, dialog.GetPatchState());
}

TEST_F(PatchStateMachine, StartsTheClientOfAnUpToDateInstallation)
{
    m_before = Snapshot(Install());
    auto dialog = MakeDialog();
    dialog->RunPatch();
    ExpectReleasedAndStarted(*dialog);
    EXPECT_TRUE(m_boxes->Boxes().empty()) << m_boxes->Describe();
    EXPECT_FALSE(dialog->IsPatched());
    // With nothing to fetch, the list is still requested once, but no pack is.
    EXPECT_EQ(0, m_server->RequestCount("/Readme.txt.zip"));
    EXPECT_EQ(1, m_server->RequestCount("/packserv.txt"));
}

TEST_F(PatchStateMachine, FetchesAChangedFile)
{
    ChangeInstalledReadme();
    auto dialog = MakeDialog();
    dialog->RunPatch();
    ExpectReleasedAndStarted(*dialog);
    EXPECT_TRUE(m_boxes->Boxes().empty()) << m_boxes->Describe();
    EXPECT_TRUE(dialog->IsPatched());
    EXPECT_EQ(1, m_server->RequestCount("/Readme.txt.zip"));
    EXPECT_EQ(0, m_server->RequestCount("/Res/Table.txt.zip"));
    EXPECT_EQ(1, m_window->timerStarts);
    // The total covers only the packs that are really needed, here the one of the readme, so a
    // finished download reaches it exactly and the bar ends at 100.
    EXPECT_EQ(dialog->TotalBytes(), dialog->DownloadedBytes());
    EXPECT_EQ(100, m_window->lastTotalBar);
}

TEST_F(PatchStateMachine, RunsOnItsOwnWorkerThread)
{
    ChangeInstalledReadme();
    auto dialog = MakeDialog();
    HANDLE worker = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &CKorvelLauncherDlg::PatchThreadProc, dialog.get(), 0, nullptr));
    ASSERT_NE(nullptr, worker);
    DWORD waited = WaitForSingleObject(worker, 60000);
    // On a timeout the worker is asked to stop and gets another minute, because the dialog must
    // not be destroyed under a running thread. The timeout is asserted only after that, since a
    // failing ASSERT leaves the test at once. If the worker has already ended, the second wait
    // returns immediately.
    if (waited != WAIT_OBJECT_0)
        dialog->OnStop();
    WaitForSingleObject(worker, 60000);
    CloseHandle(worker);
    ASSERT_EQ(WAIT_OBJECT_0, waited);
    ExpectReleasedAndStarted(*dialog);
}

TEST_F(PatchStateMachine, InstallsTheWholeReleaseIntoAFreshInstallation)
{
    // The user's files stay, so this is an installation without the release's files rather than an
    // empty folder. DeleteFileA makes sure the readme is gone, however RemoveTree treats a plain
    // file.
    for (const char* path : { "Readme.txt", "Res", "Data" })
        RemoveTree(Install() + "\\" + path);
    DeleteFileA((Install() + "\\Readme.txt").c_str());
    auto dialog = MakeDialog();
    dialog->RunPatch();
    ExpectReleasedAndStarted(*dialog);
    // A nested entry is requested under its path with forward slashes and .zip at the end.
    EXPECT_EQ(1, m_server->RequestCount("/Res/Script/Gui.xml.zip"));
}

TEST_F(PatchStateMachine, RemovesOnlyObsoleteFilesTheLastListNamed)
{
    ASSERT_TRUE(m_root->WriteFile("Install/Old.txt", "old"));
    // The last applied list is the current one plus Old.txt, which makes Old.txt the only file
    // that a former release named and the new one lacks. MyNotes.txt and the log are named by
    // neither and have to survive.
    ASSERT_TRUE(m_root->WriteFile("Install/Save/PatchList.lit",
                                  ListText() + "         3|       100|" + Md5Of("old") + "|Old.txt\r\n"));
    auto dialog = MakeDialog();
    dialog->RunPatch();
    ExpectReleasedAndStarted(*dialog);
    EXPECT_FALSE(FileExists(Install() + "\\Old.txt"));
}

TEST_F(PatchStateMachine, RegistersTheLauncherFolderWhenTheKeyLacksTheInstallPath)
{
    ChangeInstalledReadme();
    m_registry->values.clear();
    // The key exists but has no InstallPath, so the folder is empty until the run takes the
    // launcher's own folder and writes it back to the registry.
    m_registry->values["DisplayName"] = "Korvel";
    auto dialog = MakeDialog();
    EXPECT_EQ("", dialog->GetInstallFolder());
    dialog->RunPatch();
    ExpectReleasedAndStarted(*dialog);
    EXPECT_EQ(Install(), dialog->GetInstallFolder());
    EXPECT_EQ(Install(), m_registry->values["InstallPath"]);
}

TEST_F(PatchStateMachine, FinishesAnInstallationWhoseListsAreEmpty)
{
    RemoveTree(Install());
    ASSERT_TRUE(m_root->MakeFolder("Install"));
    // PublishList writes the matching checksum too, so the empty list is accepted as a valid one.
    // The tree no longer equals m_release, which is why the usual check for a finished run isn't
    // used here.
    PublishList("");
    auto dialog = MakeDialog();
    dialog->RunPatch();
    EXPECT_TRUE(m_boxes->Boxes().empty()) << m_boxes->Describe();
    EXPECT_EQ(1u, m_window->openedPrograms.size());
}

TEST_F(PatchStateMachine, GivesUpAfterFiveTriesOnAnUpperCaseChecksum)
{
    m_before = Snapshot(Install());
    std::string checksum = Md5Of(ListText());
    // The digits are right and only their case differs: the checksum of the list is compared
    // exactly.
    std::transform(checksum.begin(), checksum.end(), checksum.begin(), ::toupper);
    ASSERT_TRUE(m_root->WriteFile("Service/packserv.md5", checksum + "\r\n"));
    auto dialog = MakeDialog();
    dialog->RunPatch();
    ExpectStoppedAndUnchanged(*dialog);
    EXPECT_EQ(5, m_server->RequestCount("/packserv.txt"));
    // There is a pause of a second after every failed try, the last one included, so five tries
    // make five pauses. The user sees a single box at the end, not one for each try.
    EXPECT_EQ(5, std::count(m_sleeps.begin(), m_sleeps.end(), 1000u));
    ASSERT_EQ(1u, m_boxes->Boxes().size());
    EXPECT_EQ("Could not connect to the server.\nCODE : LC_1003", m_boxes->Boxes()[0].text);
    EXPECT_EQ(UINT(MB_OK | MB_SYSTEMMODAL), m_boxes->Boxes()[0].type);
}

TEST_F(PatchStateMachine, StopsOnAPackThatIsNoArchive)
{
    ChangeInstalledReadme();
    // As long as the real pack, so the check against the listed pack size passes and the run fails
    // only when it opens the archive.
    std::string garbage(TempDirectory::ReadFile(Service() + "\\Readme.txt.zip").size(), 'g');
    ASSERT_TRUE(m_root->WriteFile("Service/Readme.txt.zip", garbage));
    auto dialog = MakeDialog();
    dialog->RunPatch();
    ExpectStoppedAndUnchanged(*dialog);
    EXPECT_EQ(1u, BoxesContaining("Unzip error ... \nCODE : LC_1007\n")) << m_boxes->Describe();
}

TEST_F(PatchStateMachine, StopsWhenAMismatchingFileIsAnsweredYes)
{
    ChangeInstalledReadme();
    std::string tampered = m_readme;
    // Flipping one bit keeps the length, and PublishPack lists the new pack size, so only the
    // digest of the unpacked file can give it away. No answer is queued, and the double's own
    // reply serves as the Yes.
    tampered[0] ^= 1;
    PublishPack(kReadme, StoredPack({ { kReadme, tampered } }));
    auto dialog = MakeDialog();
    dialog->RunPatch();
    ExpectStoppedAndUnchanged(*dialog);
    ASSERT_EQ(1u, m_boxes->Boxes().size());
    EXPECT_EQ(0u, m_boxes->Boxes()[0].text.find("The computer was infected at the virus"));
    EXPECT_EQ(UINT(MB_YESNO), m_boxes->Boxes()[0].type);
}

// No at message 33 goes on with the next entry: the mismatching file is neither installed nor
// fetched again in this run, its pack stays in the temporary folder, and the next start fetches it.
TEST_F(PatchStateMachine, SkipsAMismatchingFileWhenAnsweredNoAndFetchesItAtTheNextStart)
{
    // A second outdated file shows that the run really goes on after the No: the table must be
    // fetched and installed although the readme was skipped.
    ASSERT_TRUE(m_root->WriteFile("Install/Res/Table.txt", "an older table"));
    ChangeInstalledReadme();
    std::string tampered = m_readme;
    tampered[0] ^= 1;
    PublishPack(kReadme, StoredPack({ { kReadme, tampered } }));
    m_boxes->QueueAnswer(IDNO);
    auto dialog = MakeDialog();
    dialog->RunPatch();
    ASSERT_EQ(1u, m_boxes->Boxes().size()) << m_boxes->Describe();
    EXPECT_EQ(LauncherMessageText(33), m_boxes->Boxes()[0].text);
    EXPECT_EQ(1, m_server->RequestCount("/Readme.txt.zip"));
    EXPECT_EQ(1, m_server->RequestCount("/Res/Table.txt.zip"));
    const std::map<std::string, std::string> installed = Snapshot(Install());
    EXPECT_EQ(Md5Of("an older readme"), installed.at(kReadme));
    EXPECT_EQ(m_release.at("Res/Table.txt"), installed.at("Res/Table.txt"));
    EXPECT_TRUE(FileExists(m_root->Join("Temp") + "\\Readme.txt.zip"));
    // The client is started even though the skipped readme is still the old one.
    EXPECT_EQ(1u, m_window->openedPrograms.size());

    // The service now has a good pack. The server wasn't replaced and keeps counting, so the
    // readme reaches two requests over both runs, while the table stays at one because it is
    // already up to date.
    PublishPack(kReadme, StoredPack({ { kReadme, m_readme } }));
    ResetDoubles();
    auto next = MakeDialog();
    next->RunPatch();
    ExpectReleasedAndStarted(*next);
    EXPECT_TRUE(m_boxes->Boxes().empty()) << m_boxes->Describe();
    EXPECT_EQ(2, m_server->RequestCount("/Readme.txt.zip"));
    EXPECT_EQ(1, m_server->RequestCount("/Res/Table.txt.zip"));
}

TEST_F(PatchStateMachine, ComparesAgainAfterTheFirstBreakdownAndStopsAtTheSecond)
{
    struct Case
    {
        int status;
        long long declaredLength;
        long long cutAfter;
        size_t bodyShortBy;
        const char* why;
    };
    // The last two cases answer with status 200, so the launcher has to notice the trouble from
    // the body. The body that is 10 bytes short arrives as a complete transfer, and only the pack
    // size in the list reveals it.
    const Case cases[] = {
        { 404, -1, -1, 0, "not found" },
        { 500, -1, -1, 0, "a server error" },
        { 200, -1, 20, 0, "a body cut off" },
        { 200, -1, -1, 10, "a whole body shorter than the listed pack" },
    };
    for (const Case& c : cases)
    {
        // Every case starts from fresh folders and a fresh server, so the request counts below
        // belong to that case alone.
        SetUp();
        ChangeInstalledReadme();
        LoopbackHttpServer::Response response;
        response.status = c.status;
        response.body = TempDirectory::ReadFile(Service() + "\\Readme.txt.zip");
        response.body.resize(response.body.size() - c.bodyShortBy);
        response.declaredLength = c.declaredLength;
        response.cutAfter = c.cutAfter;
        m_server->Serve("/Readme.txt.zip", response);
        auto dialog = MakeDialog();
        dialog->RunPatch();
        ExpectStoppedAndUnchanged(*dialog);
        EXPECT_EQ(2, dialog->BreakdownCount()) << c.why;
        // Each breakdown stands for two failed tries of the same pack, and two breakdowns are
        // allowed: 2 x 2 = 4 requests.
        EXPECT_EQ(4, m_server->RequestCount("/Readme.txt.zip")) << c.why;
        // The second comparison works on the list already fetched.
        EXPECT_EQ(1, m_server->RequestCount("/packserv.txt")) << c.why;
        ASSERT_EQ(1u, m_boxes->Boxes().size()) << m_boxes->Describe();
        EXPECT_EQ("Disconnected To Server.\nCODE : LC_1008", m_boxes->Boxes()[0].text);
    }
}

TEST_F(PatchStateMachine, FinishesAfterOneBreakdown)
{
    ChangeInstalledReadme();
    LoopbackHttpServer::Response missing;
    missing.status = 404;
    // Both tries of the first round get the 404, which makes one breakdown. The next round finds
    // the real pack in the served folder, so there are 2 + 1 = 3 requests.
    m_server->ServeOnce("/Readme.txt.zip", missing);
    m_server->ServeOnce("/Readme.txt.zip", missing);
    auto dialog = MakeDialog();
    dialog->RunPatch();
    ExpectReleasedAndStarted(*dialog);
    EXPECT_EQ(1, dialog->BreakdownCount());
    EXPECT_EQ(3, m_server->RequestCount("/Readme.txt.zip"));
}

TEST_F(PatchStateMachine, StopsInADownloadWithoutTryingAgain)
{
    ChangeInstalledReadme();
    auto dialog = MakeDialog();
    CKorvelLauncherDlg* running = dialog.get();
    LoopbackHttpServer::Response slow;
    slow.body = TempDirectory::ReadFile(Service() + "\\Readme.txt.zip");
    // Small chunks with pauses keep the transfer going long enough for the stop to fall inside it.
    // A stopped transfer must not look like a breakdown, so there is no second request and no box.
    slow.chunkSize = 16;
    slow.chunkPauseMs = 20;
    slow.afterFirstChunk = [running] { running->OnStop(); };
    m_server->Serve("/Readme.txt.zip", slow);
    dialog->RunPatch();
    ExpectStoppedAndUnchanged(*dialog);
    EXPECT_EQ(1, m_server->RequestCount("/Readme.txt.zip"));
    EXPECT_TRUE(m_boxes->Boxes().empty()) << m_boxes->Describe();
}

TEST_F(PatchStateMachine, StopsBeforeTheNextPack)
{
    // A second outdated file gives the run another pack to fetch. Its request count of 0 proves
    // that the stop is honoured between packs and not only inside a transfer.
    ASSERT_TRUE(m_root->WriteFile("Install/Data/Level.ini", "[Level]\nMax=50\n"));
    ChangeInstalledReadme();
    auto dialog = MakeDialog();
    CKorvelLauncherDlg* running = dialog.get();
    LoopbackHttpServer::Response whole;
    whole.body = TempDirectory::ReadFile(Service() + "\\Readme.txt.zip");
    whole.afterFirstChunk = [running] { running->OnStop(); };
    m_server->Serve("/Readme.txt.zip", whole);
    dialog->RunPatch();
    ExpectStoppedAndUnchanged(*dialog);
    EXPECT_EQ(1, m_server->RequestCount("/Readme.txt.zip"));
    EXPECT_EQ(0, m_server->RequestCount("/Data/Level.ini.zip"));
}

TEST_F(PatchStateMachine, StopsInTheFetchOfTheList)
{
    ChangeInstalledReadme();
    auto dialog = MakeDialog();
    CKorvelLauncherDlg* running = dialog.get();
    // Stops while the list is being requested. A single request instead of five shows that a stop
    // isn't handled as a failed try, and no message is shown for it.
    m_server->OnRequest(
        [running](const std::string& path)
        {
            if (path == "/packserv.txt")
                running->OnStop();
        });
    dialog->RunPatch();
    ExpectStoppedAndUnchanged(*dialog);
    EXPECT_EQ(1, m_server->RequestCount("/packserv.txt"));
    EXPECT_TRUE(m_boxes->Boxes().empty()) << m_boxes->Describe();
}

TEST_F(PatchStateMachine, RefusesAListNamingAPathOutsideTheInstallation)
{
    ChangeInstalledReadme();
    std::string list = ListText();
    size_t lines = std::count(list.begin(), list.end(), '\n');
    PublishList(list + "         4|       100|" + Md5Of("evil") + "|..\\Evil.txt\r\n");
    // The pack is put where the path would lead, one level above the service, so that Evil.txt is
    // kept out by the refused list and not merely by a missing pack.
    ASSERT_TRUE(m_root->WriteFile("Service/../Evil.txt.zip", StoredPack({ { "../Evil.txt", "evil" } })));
    auto dialog = MakeDialog();
    dialog->RunPatch();
    ExpectStoppedAndUnchanged(*dialog);
    ASSERT_EQ(1u, m_boxes->Boxes().size());
    // Every line of the list ends with a line feed, so the added line has the number lines + 1.
    // The 4 is the field at fault, the path.
    EXPECT_EQ(0u, m_boxes->Boxes()[0].text.find("Failed to verify game resource files. (" + std::to_string(lines + 1) +
                                                ",4)\nCODE : LC_1010\n"));
    EXPECT_NE(std::string::npos, m_boxes->Boxes()[0].text.find("packserv.txt"));
    EXPECT_FALSE(FileExists(m_root->Join("Evil.txt")));
}

TEST_F(PatchStateMachine, TakesOnlyThePackItemNamedLikeItsEntry)
{
    ChangeInstalledReadme();
    // The wanted item comes last, so taking the first item of the archive would fail. The item
    // with the escaping path is passed over and doesn't spoil the pack.
    PublishPack(kReadme, StoredPack({ { "../Evil.txt", "evil" }, { "Other.txt", "other" }, { kReadme, m_readme } }));
    auto dialog = MakeDialog();
    dialog->RunPatch();
    ExpectReleasedAndStarted(*dialog);
    EXPECT_FALSE(FileExists(m_root->Join("Evil.txt")));
}

TEST_F(PatchStateMachine, StopsOnAPackWithoutItsFile)
{
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> items;
        const char* why;
    };
    // Every pack is a readable archive with its true size listed, so the download succeeds and the
    // run fails while looking for the item. Both the path and the unpacked size have to match the
    // entry.
    const Case cases[] = {
        { { { "../Readme.txt", "escaping" } }, "an item leaving the installation" },
        { { { "Res/Readme.txt", "elsewhere" } }, "an item of another path" },
        { { { kReadme, "a readme of another size" } }, "an item that is not the listed size" },
    };
    for (const Case& c : cases)
    {
        SetUp();
        ChangeInstalledReadme();
        PublishPack(kReadme, StoredPack(c.items));
        auto dialog = MakeDialog();
        dialog->RunPatch();
        ExpectStoppedAndUnchanged(*dialog);
        EXPECT_EQ(1u, BoxesContaining("Unzip error ... \nCODE : LC_1042\n")) << c.why << m_boxes->Describe();
        // This is where ../Readme.txt would have landed, one level above the installation.
        EXPECT_FALSE(FileExists(m_root->Join("Readme.txt"))) << c.why;
    }
}

TEST_F(PatchStateMachine, CancelsATransferGrowingPastThePackSize)
{
    ChangeInstalledReadme();
    LoopbackHttpServer::Response oversized;
    // The list still gives the size of the real pack, so the transfer is too big as soon as it
    // passes that size.
    oversized.body = TempDirectory::ReadFile(Service() + "\\Readme.txt.zip") + std::string(256 * 1024, 'x');
    m_server->Serve("/Readme.txt.zip", oversized);
    auto dialog = MakeDialog();
    dialog->RunPatch();
    ExpectStoppedAndUnchanged(*dialog);
    EXPECT_EQ(1u, BoxesContaining("Disconnected To Server.")) << m_boxes->Describe();
    // Measures the bytes taken against the listed size: the launcher must cut the transfer off
    // instead of reading the extra 256 KB.
    EXPECT_LT(dialog->DownloadedBytes(), 2 * dialog->TotalBytes());
}

TEST_F(PatchStateMachine, RollsBackAFinishThatCrashedAtTheNextStart)
{
    // The finish renames: the old readme aside, the new one in, the last list in.
    for (int moves = 0; moves < 3; ++moves)
    {
        SetUp();
        ChangeInstalledReadme();
        {
            // The block ends the life of this dialog before ResetDoubles deletes the doubles it
            // points to.
            auto dialog = MakeDialog();
            int done = 0;
            // Lets the first moves succeed and makes all later ones fail, including those that
            // would undo the finish, which leaves the disk as a crash would. With moves at 1 the
            // old readme is set aside, but the new one never arrives and the old one can't come
            // back.
            dialog->SetMoveFunction([&done, moves](const std::string& from, const std::string& to)
                                    { return done++ < moves && MoveFileExA(from.c_str(), to.c_str(), 0) != FALSE; });
            dialog->RunPatch();
            ExpectNoClientStarted();
            EXPECT_EQ(1u, BoxesContaining("CODE : LC_1016")) << moves << m_boxes->Describe();
            // Before the first rename the failed finish had nothing to move back and rolled back itself.
            EXPECT_EQ(moves > 0, FileExists(dialog->StageFolder() + "\\journal.txt")) << moves;
        }
        ResetDoubles();
        auto nextStart = MakeDialog();
        // The new dialog has the ordinary move function again and works from the journal in the
        // stage folder. With moves at 0 there is nothing to undo, and recovery must still report
        // success.
        ASSERT_TRUE(nextStart->RecoverInterruptedFinish()) << moves;
        EXPECT_EQ(m_before, Snapshot(Install())) << "crash after move " << moves;
        // A recovered installation must also be able to take the same patch afterwards.
        nextStart->RunPatch();
        ExpectReleasedAndStarted(*nextStart);
    }
}

TEST_F(PatchStateMachine, RollsBackAFailedFinishAtOnce)
{
    ChangeInstalledReadme();
    auto dialog = MakeDialog();
    int done = 0;
    // Only the second move fails, the one that brings the new readme in. Later moves work again,
    // so the same run can put the old readme back and remove the stage folder, with nothing left
    // for the next start.
    dialog->SetMoveFunction([&done](const std::string& from, const std::string& to)
                            { return done++ != 1 && MoveFileExA(from.c_str(), to.c_str(), 0) != FALSE; });
    dialog->RunPatch();
    ExpectStoppedAndUnchanged(*dialog);
    EXPECT_EQ(1u, BoxesContaining("Delete file fail \nCODE : LC_1016\n" + Install() + "\\Readme.txt"))
        << m_boxes->Describe();
    EXPECT_FALSE(FolderExists(dialog->StageFolder()));
}

TEST_F(PatchStateMachine, NamesAFileThatCannotBeDeletedWithItsSpacesOnTheThirdLine)
{
    ChangeInstalledReadme();
    ASSERT_TRUE(m_root->WriteFile("Temp Folder/Readme.txt.zip", "an old pack"));
    const std::string oldPack = ToBackslashes(m_root->Join("Temp Folder")) + "\\Readme.txt.zip";
    // Share mode 0 also forbids deleting the file, so the launcher can't clear away the old pack
    // before it fetches the new one.
    HANDLE locked = CreateFileA(oldPack.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, locked);
    auto dialog = MakeDialog();
    // Replaces the folder set by MakeDialog with one that has a space in its name, so a message
    // that split the path at the space would fail the comparison.
    dialog->SetTempFolder(m_root->Join("Temp Folder"));
    dialog->RunPatch();
    CloseHandle(locked);
    ExpectStoppedAndUnchanged(*dialog);
    ASSERT_EQ(1u, m_boxes->Boxes().size());
    EXPECT_EQ("Delete file fail \nCODE : LC_1015\n" + oldPack, m_boxes->Boxes()[0].text);
}

TEST_F(PatchStateMachine, ReportsAClientThatCannotStart)
{
    m_before = Snapshot(Install());
    // The double returns this value for the start of the client, and the message has to show the
    // same number. The run ends in the stop state as usual.
    m_window->openResult = 2;
    auto dialog = MakeDialog();
    dialog->RunPatch();
    EXPECT_EQ(CKorvelLauncherDlg::kStateStop, dialog->GetPatchState());
    ASSERT_EQ(1u, m_boxes->Boxes().size());
    EXPECT_EQ("Could not execute Korvel.\nCODE : LC_1009, Result : 2", m_boxes->Boxes()[0].text);
}
