/*
 * Supplies two readers of launcher data, each paired with a function that makes a well-formed
 * seed. A reader lays the given bytes down as a file under the install folder, runs the launcher's
 * class over it, and reports whether the input was accepted and what came of it as one line of
 * text. The table at the end ties each pair to the summary its unchanged seed yields, so a change
 * of summary format must be made there too.
 */
#include "tests/mutation/MutationReaders.h"

#include "launcher/CKorvelLauncherDlg.h"
#include "launcher/LauncherPath.h"
#include "launcher/patch/CPatchJournal.h"
#include "tests/support/handdown/ScriptedLauncherSeams.h"

#include <windows.h>

#include <memory>

// The launcher's own files: the installed patch list it reads at every start, and the journal an
// interrupted patch run leaves for the next start to roll back.
namespace
{
std::string InstallFolder()
{
    // Asked for on each call, so the folder follows the directory the process is in; the readers
    // write their files by relative path and count on both being the same place.
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    return ToBackslashes(std::string(current) + "\\Install");
}

std::string MakeClientList()
{
    // The second record leaves its third field empty, which shows in the summary as two spaces
    // before QV_Client.exe; the blank last line gives no entry.
    return "         5|        10|5a4b59d4d1a6b9dc1a6e2cb2bbd0a2a8|Res\\Sub folder\\a.txt\r\n"
           "         7|         3||QV_Client.exe\r\n"
           "\r\n";
}

MutationOutcome ReadClientList(const std::string& input)
{
    WriteInputFile("Install/packclit.lit", input);
    WriteInputFile("Temp/Empty.txt", "");
    // Declared ahead of the dialog so that they are destroyed after it, since it is given their
    // addresses.
    ScriptedLauncherMessageBox boxes;
    ScriptedLauncherRegistry registry;
    RecordingLauncherWindow window;
    LauncherSeams seams;
    seams.messageBox = &boxes;
    seams.registry = &registry;
    seams.window = &window;
    CKorvelLauncherDlg dialog(seams);
    MutationOutcome outcome;
    if (!dialog.SetInstallFolder(InstallFolder()))
    {
        outcome.fault = "the scratch install folder was refused";
        return outcome;
    }
    dialog.SetTempFolder(InstallFolder() + "\\..\\Temp");
    outcome.opened = dialog.ReadClientList() == S_OK;
    for (const auto& entry : dialog.ClientList())
        outcome.summary += std::to_string(entry->fileSize) + "/" + std::to_string(entry->packSize) + " " +
                           entry->md5Text + " " + entry->relativePath + ";";
    return outcome;
}

std::string MakeJournal()
{
    return "KorvelPatchJournal 1\r\nD|Gone.txt\r\nR|Res\\Old.txt\r\nM|Fresh\r\nN|Fresh\\New.txt\r\nend\r\n";
}

// The run died after every step: the old files wait in the stage, the new ones are in place.
MutationOutcome ReadJournal(const std::string& input)
{
    WriteInputFile("Install/Res/Old.txt", "new version");
    WriteInputFile("Install/Fresh/New.txt", "fresh");
    WriteInputFile("Install/Save/PatchStage/old/Gone.txt", "obsolete");
    WriteInputFile("Install/Save/PatchStage/old/Res/Old.txt", "old version");
    WriteInputFile("Install/Save/PatchStage/journal.txt", input);
    const std::string install = InstallFolder();
    CPatchJournal journal(install, install + "\\Save\\PatchStage");
    std::string failedPath;
    MutationOutcome outcome;
    outcome.opened = journal.RollBack(&failedPath);
    // For the seed, Gone.txt comes back from the stage and Fresh/New.txt is removed, which reads
    // as present, present, absent.
    for (const char* file : { "Gone.txt", "Res/Old.txt", "Fresh/New.txt" })
        outcome.summary +=
            std::string(file) + (GetFileAttributesA(("Install/" + std::string(file)).c_str()) == INVALID_FILE_ATTRIBUTES
                                     ? " absent;"
                                     : " present;");
    return outcome;
}
}

const std::vector<MutationReader>& LauncherMutationReaders()
{
    static const std::vector<MutationReader> readers = {
        { "launcher_client_list", 701, MakeClientList, ReadClientList,
          "5/10 5a4b59d4d1a6b9dc1a6e2cb2bbd0a2a8 Res\\Sub folder\\a.txt;7/3  QV_Client.exe;" },
        { "launcher_journal", 702, MakeJournal, ReadJournal,
          "Gone.txt present;Res/Old.txt present;Fresh/New.txt absent;" },
    };
    return readers;
}
