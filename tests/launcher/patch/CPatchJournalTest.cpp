/*
 * Runs the patch journal on a small installation in a temporary folder and compares snapshots of
 * the whole tree, so a stray or lost file shows wherever it is. The fixture lays out installed and
 * staged files and records the state to return to. The tests replace the journal's rename function
 * with one that fails at a chosen call. The tree must then be back in the recorded state, either
 * through Apply itself or through RollBack on a new journal object that has only the disk to go
 * by.
 */
#include "launcher/patch/CPatchJournal.h"

#include "launcher/LauncherPath.h"
#include "tests/support/files/TempDirectory.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// Every file below folder with its bytes, and every folder (as "path/"), as one comparable value.
std::map<std::string, std::string> Snapshot(const std::string& folder, const std::string& prefix = "")
{
    std::map<std::string, std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE handle = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE)
        return files;
    do
    {
        std::string name = found.cFileName;
        // Following these two entries would make the recursion run in circles.
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            // A folder gets an entry of its own, so an empty folder left behind also makes two
            // snapshots differ.
            files[prefix + name + "/"] = "";
            for (const auto& child : Snapshot(folder + "\\" + name, prefix + name + "/"))
                files.insert(child);
        }
        else
            files[prefix + name] = TempDirectory::ReadFile(folder + "\\" + name);
    } while (FindNextFileA(handle, &found));
    FindClose(handle);
    return files;
}

class PatchJournal : public testing::Test
{
protected:
    // The rollback tests call this again in every round, the first time over files it has already
    // written.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.WriteFile("Install/Keep.txt", "keep"));
        ASSERT_TRUE(m_root.WriteFile("Install/Res/Old.txt", "old version"));
        ASSERT_TRUE(m_root.WriteFile("Install/Gone.txt", "obsolete"));
        ASSERT_TRUE(m_root.WriteFile("Install/Save/Option.ini", "user"));
        ASSERT_TRUE(m_root.WriteFile("Install/Save/PatchStage/new/Res/Old.txt", "new version"));
        ASSERT_TRUE(m_root.WriteFile("Install/Save/PatchStage/new/Fresh/Deep/New.txt", "fresh"));
        m_before = Snapshot(Install());
        // Drops the staging folder from the state to return to, so a rollback must also have
        // removed it. 15 is the length of "Save/PatchStage"; "Save/" and "Save/Option.ini" do not
        // match and stay.
        for (auto it = m_before.begin(); it != m_before.end();)
            it = it->first.compare(0, 15, "Save/PatchStage") == 0 ? m_before.erase(it) : std::next(it);
        // The 'R' items cover both a file that is already installed and one whose folders do not
        // exist yet.
        m_items = { { 'D', "Gone.txt" }, { 'R', "Res\\Old.txt" }, { 'R', "Fresh\\Deep\\New.txt" } };
    }

    std::string Install() const { return ToBackslashes(m_root.Join("Install")); }
    std::string Stage() const { return Install() + "\\Save\\PatchStage"; }

    // A rename that fails from the given call on, as a run that dies there.
    CPatchJournal::MoveFunction DyingAfter(int moves)
    {
        // With 2, calls 0 and 1 rename for real and every later call fails, including those of a
        // rollback, so Apply cannot undo its own work.
        m_moves = 0;
        return [this, moves](const std::string& from, const std::string& to)
        {
            if (m_moves++ >= moves)
                return false;
            // Without a replace flag the rename fails if the target exists, so the journal has to
            // move an old file away first.
            return MoveFileExA(from.c_str(), to.c_str(), 0) != FALSE;
        };
    }

    TempDirectory m_root;
    std::map<std::string, std::string> m_before;
    std::vector<CPatchJournal::Item> m_items;
    int m_moves = 0;
};

}

TEST_F(PatchJournal, ReplacesAddsAndRemovesAllFilesAtOnce)
{
    CPatchJournal journal(Install(), Stage());
    std::string failedPath;
    ASSERT_TRUE(journal.Apply(m_items, &failedPath)) << failedPath;
    std::map<std::string, std::string> expected = {
        { "Keep.txt", "keep" },
        { "Res/", "" },
        { "Res/Old.txt", "new version" },
        { "Fresh/", "" },
        { "Fresh/Deep/", "" },
        { "Fresh/Deep/New.txt", "fresh" },
        { "Save/", "" },
        { "Save/Option.ini", "user" },
    };
    EXPECT_EQ(expected, Snapshot(Install()));
}

TEST_F(PatchJournal, RollsBackAFailedRunAtOnce)
{
    for (int moves = 0; moves < 4; ++moves)
    {
        SetUp();
        CPatchJournal journal(Install(), Stage());
        int failures = 0;
        // Only the call with index moves fails and later ones work, so Apply can move everything
        // back itself. Exactly one failure also proves that the run got as far as that call.
        journal.SetMoveFunction(
            [&failures, moves, this](const std::string& from, const std::string& to)
            {
                if (m_moves++ == moves)
                {
                    ++failures;
                    return false;
                }
                return MoveFileExA(from.c_str(), to.c_str(), 0) != FALSE;
            });
        // The function counts in this fixture member, which must start at 0 in each round for
        // moves to be the index of the failing call.
        m_moves = 0;
        std::string failedPath;
        EXPECT_FALSE(journal.Apply(m_items, &failedPath)) << moves;
        EXPECT_EQ(1, failures);
        EXPECT_EQ(m_before, Snapshot(Install())) << "failing at move " << moves;
        // SetUp records whatever it finds as the state to return to, so leftovers of this round
        // would slip into the next round's expectation.
        RemoveTree(Install());
    }
}

TEST_F(PatchJournal, RollsBackAnInterruptedRunAtTheNextStart)
{
    for (int moves = 0; moves < 4; ++moves)
    {
        SetUp();
        {
            // This object is gone before the next one is made, as after a restart, so nothing held
            // in memory can help the rollback.
            CPatchJournal dying(Install(), Stage());
            dying.SetMoveFunction(DyingAfter(moves));
            std::string failedPath;
            EXPECT_FALSE(dying.Apply(m_items, &failedPath));
            // Before the first rename there is nothing to move back: the run rolled back itself.
            EXPECT_EQ(moves > 0, dying.HasPending()) << moves;
        }
        CPatchJournal nextStart(Install(), Stage());
        std::string failedPath;
        // After a failure at the first rename nothing is pending and no rollback is called, yet
        // the tree must still match.
        if (nextStart.HasPending())
        {
            ASSERT_TRUE(nextStart.RollBack(&failedPath)) << failedPath;
        }
        EXPECT_FALSE(nextStart.HasPending());
        EXPECT_EQ(m_before, Snapshot(Install())) << "dying after move " << moves;
        RemoveTree(Install());
    }
}

TEST_F(PatchJournal, DropsAJournalCutShortWhileItWasWritten)
{
    // The closing "end" line is missing. RollBack must succeed, leave Keep.txt in place although
    // the journal names it, and remove the staging folder.
    ASSERT_TRUE(m_root.WriteFile("Install/Save/PatchStage/journal.txt", "KorvelPatchJournal 1\r\nD|Keep.txt\r\n"));
    CPatchJournal journal(Install(), Stage());
    std::string failedPath;
    ASSERT_TRUE(journal.RollBack(&failedPath));
    EXPECT_EQ(m_before, Snapshot(Install()));
}

TEST_F(PatchJournal, RefusesAJournalNamingPathsOutsideTheInstallation)
{
    ASSERT_TRUE(m_root.WriteFile("Outside.txt", "outside"));
    // This journal has its "end" line, so the path is what gets it refused: ".." leads from
    // Install to the folder above. A refused journal stays pending.
    ASSERT_TRUE(m_root.WriteFile("Install/Save/PatchStage/journal.txt",
                                 "KorvelPatchJournal 1\r\nN|..\\Outside.txt\r\nend\r\n"));
    CPatchJournal journal(Install(), Stage());
    std::string failedPath;
    EXPECT_FALSE(journal.RollBack(&failedPath));
    EXPECT_TRUE(journal.HasPending());
    EXPECT_EQ("outside", TempDirectory::ReadFile(m_root.Join("Outside.txt")));
}
