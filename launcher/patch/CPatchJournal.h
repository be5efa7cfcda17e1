#pragma once

#include <functional>
#include <string>
#include <vector>

// Replaces installed files by renames, all or none. The staged files wait in stage\new; the
// originals go to stage\old until every rename has succeeded. Every change is written to the
// journal before it is made, so an interrupted run is rolled back at the next start.
class CPatchJournal
{
public:
    struct Item
    {
        // 'R' puts the staged file in place, 'D' removes the installed file.
        char kind;
        std::string relativePath;
    };
    typedef std::function<bool(const std::string& from, const std::string& to)> MoveFunction;

    CPatchJournal(const std::string& installFolder, const std::string& stageFolder);

    // Tests replace the rename to break a run half-way.
    void SetMoveFunction(const MoveFunction& move) { m_move = move; }

    std::string NewPath(const std::string& relativePath) const;
    std::string OldPath(const std::string& relativePath) const;
    std::string JournalPath() const;
    bool HasPending() const;

    // Every item or none: on failure *failedPath names the file and the installation is as before
    // (or, when even that failed, the journal stays for the next start).
    bool Apply(const std::vector<Item>& items, std::string* failedPath);
    // Undoes an interrupted Apply; false, with the journal kept, when something stayed changed.
    bool RollBack(std::string* failedPath);
    // Removes the stage folder with everything in it, unless a journal waits there.
    void DiscardStage();

private:
    struct Step
    {
        // 'M' made folder, 'R' replaced, 'N' new file, 'D' removed.
        char kind;
        std::string relativePath;
    };

    std::vector<Step> PlanSteps(const std::vector<Item>& items) const;
    bool WriteJournal(const std::vector<Step>& steps) const;
    bool ReadJournal(std::vector<Step>* steps, bool* complete) const;
    bool MakeStep(const Step& step, std::string* failedPath);
    bool UndoStep(const Step& step, std::string* failedPath);
    std::string Target(const std::string& relativePath) const;

    std::string m_installFolder;
    std::string m_stageFolder;
    MoveFunction m_move;
};
