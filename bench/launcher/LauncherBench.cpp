/*
 * Times a complete launcher patch run against a loopback server, and sets it beside a plain copy
 * of the same files, the downloads alone and a rebuild of the client list. MakeRelease writes the
 * plain files, their zip packs and the signed-off list that the server offers. The order of the
 * steps matters: the patch fills the install folder, which the rebuild then hashes. Any failed
 * step ends the program with 1 before results are printed.
 */
#include "launcher/CKorvelLauncherDlg.h"

#include "launcher/LauncherPath.h"
#include "launcher/patch/CMD5Checksum.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/ZipWriter.h"
#include "tests/support/handdown/ScriptedLauncherSeams.h"
#include "tests/support/net/LoopbackHttpServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{

typedef std::chrono::steady_clock Clock;

const int kFileCount = 200;
// The division rounds down: 67,108,864 / 200 gives 335,544 bytes a file, so the set is 64 bytes
// short of 64 MB.
const size_t kFileSize = 64u * 1024 * 1024 / kFileCount;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Game data is partly compressible: words from a small set, with random runs between them.
std::string FileBytes(std::mt19937* random, size_t size)
{
    static const char* const kWords[] = { "serve ", "volley ", "court ", "racket ", "lobby ", "match " };
    std::string bytes;
    bytes.reserve(size + 16);
    while (bytes.size() < size)
    {
        // One draw in three adds a whole word and the others a single random byte. As words
        // average over six characters, they still make up about three quarters of the bytes.
        if ((*random)() % 3 == 0)
            bytes += kWords[(*random)() % 6];
        else
            bytes += static_cast<char>((*random)() & 0xFF);
    }
    bytes.resize(size);
    return bytes;
}

// Writes each file twice, plain under Release for the copy and zipped under Service for the
// server, and adds its line to the list.
bool MakeRelease(const TempDirectory& root, std::string* listText)
{
    std::mt19937 random(47);
    for (int i = 0; i < kFileCount; ++i)
    {
        char relative[64];
        // Twenty files share a folder: number 47 is "Res/Set02/File047.dat".
        std::snprintf(relative, sizeof(relative), "Res/Set%02d/File%03d.dat", i / 20, i);
        std::string bytes = FileBytes(&random, kFileSize);
        ZipWriter pack;
        pack.AddDeflated(relative, bytes);
        std::string packBytes = pack.Build();
        if (!root.WriteFile(std::string("Release/") + relative, bytes) ||
            !root.WriteFile(std::string("Service/") + relative + ".zip", packBytes))
            return false;
        char line[200];
        // A line holds the plain size, the pack size, the MD5 of the plain bytes and the path with
        // backslashes. The digest therefore belongs to the unpacked file, not to the zip. With a
        // 21-character path the line takes 78 characters of the 200.
        std::snprintf(line, sizeof(line), "%10d|%10d|%-32s|%s\r\n", static_cast<int>(bytes.size()),
                      static_cast<int>(packBytes.size()), CMD5Checksum::DigestBytes(bytes.data(), bytes.size()).c_str(),
                      ToBackslashes(relative).c_str());
        *listText += line;
    }
    // The second file holds the digest of the finished list, so it can be made only after the last
    // line is added.
    return root.WriteFile("Service/packserv.txt", *listText) &&
           root.WriteFile("Service/packserv.md5",
                          CMD5Checksum::DigestBytes(listText->data(), listText->size()) + "\r\n");
}

bool CopyRelease(const TempDirectory& root)
{
    for (int i = 0; i < kFileCount; ++i)
    {
        char relative[64];
        std::snprintf(relative, sizeof(relative), "Res\\Set%02d\\File%03d.dat", i / 20, i);
        std::string target = ToBackslashes(root.Join("Copy")) + "\\" + relative;
        // CopyFileA does not make missing folders, so MakeDirectories runs before each copy and
        // its cost counts in the copy time. FALSE lets the copy replace an existing file.
        if (!CKorvelLauncherDlg::MakeDirectories(target) ||
            !CopyFileA((ToBackslashes(root.Join("Release")) + "\\" + relative).c_str(), target.c_str(), FALSE))
            return false;
    }
    return true;
}

}

int main()
{
    _putenv("KORVEL_NO_MODAL_BOXES=1");
    TempDirectory root;
    std::string listText;
    std::printf("Making the release: %d files of %u bytes...\n", kFileCount, static_cast<unsigned>(kFileSize));
    // Install starts out empty, so the patch run has the whole release to fetch.
    if (!MakeRelease(root, &listText) || !root.MakeFolder("Install") || !root.MakeFolder("Temp"))
    {
        std::printf("cannot write the release\n");
        return 1;
    }
    const double megabytes = double(kFileCount) * kFileSize / (1024.0 * 1024.0);

    LoopbackHttpServer server;
    server.ServeFolder(ToBackslashes(root.Join("Service")));
    if (!server.Start())
    {
        std::printf("cannot start the loopback server\n");
        return 1;
    }
    ScriptedLauncherMessageBox boxes;
    ScriptedLauncherRegistry registry;
    RecordingLauncherWindow window;
    registry.keyExists = true;
    registry.values["InstallPath"] = ToBackslashes(root.Join("Install"));
    LauncherSeams seams;
    // The seams hold plain pointers, so the three objects are declared before the dialogs that use
    // them and outlive them.
    seams.messageBox = &boxes;
    seams.registry = &registry;
    seams.window = &window;
    CKorvelLauncherDlg dialog(seams);
    dialog.SetLauncherPath(ToBackslashes(root.Join("Install")) + "\\QV_Launcher.exe");
    dialog.SetTempFolder(root.Join("Temp"));
    dialog.SetPatchLocation(server.Location());
    dialog.LoadInstallPath();

    Clock::time_point start = Clock::now();
    dialog.RunPatch();
    double patchSeconds = SecondsSince(start);
    // Success is judged from outside: no message box was raised and exactly one program was
    // opened.
    if (!boxes.Boxes().empty() || window.openedPrograms.size() != 1)
    {
        std::printf("the patch run failed:\n%s", boxes.Describe().c_str());
        return 1;
    }

    start = Clock::now();
    if (!CopyRelease(root))
    {
        std::printf("cannot copy the release\n");
        return 1;
    }
    double copySeconds = SecondsSince(start);

    // The downloader alone, for the share of the patch time that is URL monikers' own.
    UrlMonDownloader downloader;
    start = Clock::now();
    for (int i = 0; i < kFileCount; ++i)
    {
        char relative[64];
        std::snprintf(relative, sizeof(relative), "Res/Set%02d/File%03d.dat.zip", i / 20, i);
        std::string url = "http://" + server.Location() + relative;
        std::string target = ToBackslashes(root.Join("Temp")) + "\\plain.zip";
        // The patch run has just fetched the same addresses. Dropping the cached copy makes URL
        // monikers ask the server again instead of answering from the local cache.
        downloader.DeleteCacheEntry(url.c_str());
        // Every pack overwrites the same plain.zip; nothing is unpacked or checked, so the time is
        // that of the transfer and the file write.
        if (downloader.DownloadToFile(url.c_str(), target.c_str(), nullptr) != S_OK)
        {
            std::printf("cannot download %s\n", url.c_str());
            return 1;
        }
    }
    double downloadSeconds = SecondsSince(start);

    // A second dialog on the folder the patch has filled. It gets no patch location, as the
    // rebuild works from the installed files.
    CKorvelLauncherDlg rebuild(seams);
    rebuild.SetLauncherPath(ToBackslashes(root.Join("Install")) + "\\QV_Launcher.exe");
    rebuild.LoadInstallPath();
    start = Clock::now();
    if (rebuild.RebuildClientList() != S_OK)
    {
        std::printf("the rebuild failed\n");
        return 1;
    }
    double hashSeconds = SecondsSince(start);

    std::printf("download, verify and apply: %.1f MB in %.2f s = %.1f MB/s\n", megabytes, patchSeconds,
                megabytes / patchSeconds);
    // This speed also uses the unpacked size, although the packs are what is transferred, so that
    // all the lines share one base.
    std::printf("the packs through URLDownloadToFileA alone: %.2f s = %.1f MB/s\n", downloadSeconds,
                megabytes / downloadSeconds);
    std::printf("plain copy of the same bytes: %.2f s = %.1f MB/s\n", copySeconds, megabytes / copySeconds);
    // Shows how many plain copies the patch is worth: 4.0 s against 0.5 s gives 8.0.
    std::printf("patch time / copy time: %.1f\n", patchSeconds / copySeconds);
    std::printf("full rebuild of the client list (MD5 of %zu files): %.2f s = %.1f MB/s\n", rebuild.ClientList().size(),
                hashSeconds, megabytes / hashSeconds);
    return 0;
}
