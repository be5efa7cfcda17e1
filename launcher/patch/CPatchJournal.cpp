/*
 * Carries out a patch as a list of steps that can be undone. Apply plans the steps, writes them to
 * the journal, performs them in order and deletes the journal, which commits the patch; if a step
 * fails, RollBack reads the journal and undoes the steps from last to first. Progress is held on
 * disk, not in memory: UndoStep tells from the staged and saved files whether a step was made, so
 * a new object given the same folders can undo an interrupted run. The stage folder is kept as
 * long as a journal waits in it.
 */
#include "launcher/patch/CPatchJournal.h"

#include "launcher/LauncherPath.h"

#include <windows.h>

#include <cstdio>
#include <set>

namespace
{

const char kJournalHeader[] = "KorvelPatchJournal 1";
const char kJournalEnd[] = "end";
const long long kMaxJournalSize = 16 * 1024 * 1024;

bool MoveWithRename(const std::string& from, const std::string& to)
{
    // Without the replace and copy flags the move fails if the destination exists or lies on
    // another volume, so no file is overwritten and the stage folder has to share the
    // installation's volume.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool DeleteIfPresent(const std::string& path)
{
    if (!FileExists(path))
        return true;
    // DeleteFileA refuses a read-only file, so the attribute is cleared first.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path.c_str()) != FALSE;
}

// Makes every folder of path's folder part; path itself is not made.
bool MakeFoldersOf(const std::string& path)
{
    std::string folder = FolderOf(path);
    if (folder.empty() || FolderExists(folder))
        return true;
    if (!MakeFoldersOf(folder))
        return false;
    return CreateDirectoryA(folder.c_str(), nullptr) || FolderExists(folder);
}

bool WriteAll(HANDLE file, const std::string& text)
{
    DWORD written = 0;
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

}

CPatchJournal::CPatchJournal(const std::string& installFolder, const std::string& stageFolder)
    : m_installFolder(installFolder), m_stageFolder(stageFolder), m_move(MoveWithRename)
{
}

std::string CPatchJournal::NewPath(const std::string& relativePath) const
{
    return m_stageFolder + "\\new\\" + ToBackslashes(relativePath);
}

std::string CPatchJournal::OldPath(const std::string& relativePath) const
{
    return m_stageFolder + "\\old\\" + ToBackslashes(relativePath);
}

std::string CPatchJournal::JournalPath() const
{
    return m_stageFolder + "\\journal.txt";
}

std::string CPatchJournal::Target(const std::string& relativePath) const
{
    return m_installFolder + "\\" + ToBackslashes(relativePath);
}

bool CPatchJournal::HasPending() const
{
    return FileExists(JournalPath());
}

std::vector<CPatchJournal::Step> CPatchJournal::PlanSteps(const std::vector<Item>& items) const
{
    std::vector<Step> steps;
    std::set<std::string> plannedFolders;
    for (const Item& item : items)
    {
        std::string relative = ToBackslashes(item.relativePath);
        // Checked while planning, so the journal records whether undoing means restoring an
        // original (R) or deleting a new file (N).
        bool present = FileExists(Target(relative));
        if (item.kind == 'D')
        {
            // Removing a file that is not there needs no step and no undo.
            if (present)
                steps.push_back({ 'D', relative });
            continue;
        }
        // Folders the new file needs, outermost first, so the rollback removes them innermost first.
        std::vector<std::string> missing;
        for (std::string folder = FolderOf(relative); !folder.empty(); folder = FolderOf(folder))
        {
            // The first folder found ends the walk, as its parents exist or are planned too. With
            // only data present, data\maps\a.txt gives M data\maps, then N data\maps\a.txt.
            if (FolderExists(Target(folder)) || plannedFolders.count(folder) != 0)
                break;
            missing.insert(missing.begin(), folder);
        }
        for (const std::string& folder : missing)
        {
            plannedFolders.insert(folder);
            steps.push_back({ 'M', folder });
        }
        steps.push_back({ present ? 'R' : 'N', relative });
    }
    return steps;
}

bool CPatchJournal::WriteJournal(const std::vector<Step>& steps) const
{
    std::string text = std::string(kJournalHeader) + "\r\n";
    for (const Step& step : steps)
        text += std::string(1, step.kind) + "|" + step.relativePath + "\r\n";
    // This line marks the journal as whole; without it RollBack undoes no steps.
    text += std::string(kJournalEnd) + "\r\n";
    HANDLE file = CreateFileA(JournalPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // Flushed before Apply makes its first step, or a crash could leave changes that no journal on
    // disk describes.
    bool written = WriteAll(file, text) && FlushFileBuffers(file);
    CloseHandle(file);
    if (!written)
        DeleteFileA(JournalPath().c_str());
    return written;
}

bool CPatchJournal::ReadJournal(std::vector<Step>* steps, bool* complete) const
{
    *complete = false;
    long long size = FileSizeOf(JournalPath());
    // A negative size counts as failure, and the limit keeps a damaged file from causing a huge
    // allocation.
    if (size < 0 || size > kMaxJournalSize)
        return false;
    FILE* file = std::fopen(JournalPath().c_str(), "rb");
    if (file == nullptr)
        return false;
    std::string text(static_cast<size_t>(size), '\0');
    size_t read = text.empty() ? 0 : std::fread(&text[0], 1, text.size(), file);
    std::fclose(file);
    if (read != text.size())
        return false;
    size_t start = 0;
    bool first = true;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (first)
        {
            if (line != kJournalHeader)
                return false;
            first = false;
            continue;
        }
        if (line == kJournalEnd)
        {
            *complete = true;
            return true;
        }
        if (line.size() < 3 || line[1] != '|' || std::string("MRND").find(line[0]) == std::string::npos)
            return false;
        std::string relative = line.substr(2);
        // These paths later reach deletes and renames, so a single rejected one fails the whole
        // journal.
        if (!IsSafeRelativePath(relative))
            return false;
        steps->push_back({ line[0], relative });
    }
    return true;
}

bool CPatchJournal::MakeStep(const Step& step, std::string* failedPath)
{
    std::string target = Target(step.relativePath);
    *failedPath = target;
    if (step.kind == 'M')
        return CreateDirectoryA(target.c_str(), nullptr) || FolderExists(target);
    if (step.kind == 'R' || step.kind == 'D')
    {
        std::string old = OldPath(step.relativePath);
        // The original moves to its saved place before the new file takes its name; a stop in
        // between leaves the saved copy, from which UndoStep restores.
        if (!MakeFoldersOf(old) || !m_move(target, old))
            return false;
    }
    if (step.kind == 'R' || step.kind == 'N')
        return m_move(NewPath(step.relativePath), target);
    return true;
}

bool CPatchJournal::UndoStep(const Step& step, std::string* failedPath)
{
    std::string target = Target(step.relativePath);
    *failedPath = target;
    if (step.kind == 'M')
    {
        // A folder someone filled meanwhile stays.
        RemoveDirectoryA(target.c_str());
        return true;
    }
    if (step.kind == 'N')
    {
        // Still staged: the new file never reached its place.
        if (FileExists(NewPath(step.relativePath)))
            return true;
        return DeleteIfPresent(target);
    }
    std::string old = OldPath(step.relativePath);
    // Without a saved original this step never moved it, or an earlier rollback already put it
    // back; the target must not be deleted then.
    if (!FileExists(old))
        return true;
    // For an R step the new file has to go first, since the rename fails on an existing
    // destination.
    return DeleteIfPresent(target) && m_move(old, target);
}

bool CPatchJournal::Apply(const std::vector<Item>& items, std::string* failedPath)
{
    std::vector<Step> steps = PlanSteps(items);
    *failedPath = JournalPath();
    if (!MakeFoldersOf(JournalPath()) || !WriteJournal(steps))
        return false;
    for (const Step& step : steps)
    {
        if (!MakeStep(step, failedPath))
        {
            // A separate path, so *failedPath still names the step that failed, whatever the
            // rollback meets.
            std::string rollbackPath;
            RollBack(&rollbackPath);
            return false;
        }
    }
    // The journal's removal is the moment the new files count as installed.
    if (!DeleteFileA(JournalPath().c_str()))
    {
        std::string rollbackPath;
        RollBack(&rollbackPath);
        return false;
    }
    DiscardStage();
    return true;
}

bool CPatchJournal::RollBack(std::string* failedPath)
{
    std::vector<Step> steps;
    bool complete = false;
    if (!ReadJournal(&steps, &complete))
    {
        *failedPath = JournalPath();
        return false;
    }
    // A journal cut short was being written: nothing had been changed yet.
    bool restored = true;
    if (complete)
    {
        // Backwards, so new files leave a made folder before the folder's own turn:
        // RemoveDirectoryA removes only an empty one.
        for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        {
            std::string stepPath;
            if (!UndoStep(*step, &stepPath))
            {
                // The first failure is the one reported; the remaining steps are still undone.
                if (restored)
                    *failedPath = stepPath;
                restored = false;
            }
        }
    }
    // The journal and the saved originals stay for another attempt, in which UndoStep passes over
    // replaced or removed files already restored.
    if (!restored)
        return false;
    if (!DeleteFileA(JournalPath().c_str()))
    {
        *failedPath = JournalPath();
        return false;
    }
    DiscardStage();
    return true;
}

void CPatchJournal::DiscardStage()
{
    // While a journal waits, the stage may hold the only copies of the originals.
    if (HasPending())
        return;
    RemoveTree(m_stageFolder);
}
