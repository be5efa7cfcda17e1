/*
 * Compares the engine's pack reading with plain minizip on one generated archive, and times how
 * long the engine takes to register a pack of 20,000 entries. The entry points at the end make a
 * temporary folder and make it the current directory, because the packs are opened by relative
 * names. The string pool is created before the resource manager and destroyed after it, and stream
 * reads fall between SetSearchPaths and the manager's Destroy. Both readers fill one shared
 * buffer, and the fastest pass of each is kept.
 */
#include "bench/foundation/FoundationBench.h"
#include "engine/foundation/KepResourceManager.h"
#include "engine/foundation/KepStringPool.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/ZipWriter.h"

#include <unzip.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

// The eight words repeat in random order, so the text deflates well.
std::string TextFile(std::mt19937* random, size_t size)
{
    static const char* const kWords[] = { "serve ", "volley ", "court ", "racket ", "lobby ", "match ", "43 ", "\r\n" };
    std::string text;
    // The loop can pass size by less than one word: from size - 1 the seven characters of "racket
    // " lead to size + 6, which the 16 spare bytes cover without a reallocation. The resize then
    // cuts the text to the exact length.
    text.reserve(size + 16);
    while (text.size() < size)
        text += kWords[(*random)() % 8];
    text.resize(size);
    return text;
}

// Uniform random bytes leave deflate nothing to gain, so storing them costs no space.
std::string NoiseFile(std::mt19937* random, size_t size)
{
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>((*random)() & 0xFF);
    return bytes;
}

// About 50 MB on disk: stored noise and deflated text, as meshes and scripts mix in real packs.
std::vector<std::string> WriteMixedPack(const TempDirectory& temp, const std::string& file)
{
    // The fixed seed gives the same sizes and contents on every run, which keeps figures from
    // separate runs comparable.
    std::mt19937 random(42);
    ZipWriter zip;
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i)
    {
        std::string name = "Folder" + std::to_string(i % 8) + "/Entry" + std::to_string(i);
        // Even entries are stored noise of 192 to 255 KB, odd ones deflated text of 256 to 383 KB.
        // Entry 13 becomes "Folder5/Entry13.xml". The suffix later picks out the kind, so it must
        // match the way the entry was added.
        if (i % 2 == 0)
        {
            name += ".Dat";
            zip.AddStored(name, NoiseFile(&random, 192 * 1024 + (random() % 64) * 1024));
        }
        else
        {
            name += ".xml";
            zip.AddDeflated(name, TextFile(&random, 256 * 1024 + (random() % 128) * 1024));
        }
        names.push_back(name);
    }
    zip.WriteTo(temp.Join(file));
    return names;
}

// Bytes read, or 0 on a failure.
unsigned long long ReadWithEngine(const std::vector<std::string>& names, std::vector<char>* buffer)
{
    unsigned long long total = 0;
    for (const std::string& name : names)
    {
        // The "Bench/" prefix is the search path that BenchReading registers; the names in the
        // list are those inside the archive.
        IKepStream* stream = KepStreamFactory::OpenFromFile(("Bench/" + name).c_str());
        if (stream == nullptr)
            return 0;
        unsigned size = stream->GetSize();
        // The buffer only grows. Its allocations fall into the earliest pass, and taking the best
        // pass drops their cost.
        if (buffer->size() < size)
            buffer->resize(size);
        // An empty entry counts as read without a call to Read. The stream belongs to this loop
        // and is deleted before the result is tested, so a failed read does not leak it.
        bool ok = size == 0 || stream->Read(size, buffer->data());
        delete stream;
        if (!ok)
            return 0;
        total += size;
    }
    return total;
}

// Walks the archive in its own order and answers the inflated bytes. With onlyKind set, only
// entries whose name contains that text are opened and counted.
unsigned long long ReadWithMinizip(const char* path, std::vector<char>* buffer, const char* onlyKind = nullptr)
{
    unzFile zip = unzOpen(path);
    if (zip == nullptr)
        return 0;
    unsigned long long total = 0;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip))
    {
        unz_file_info info;
        // The longest name written here, such as "Folder7/Entry399.xml", has 20 characters, so it
        // fits with its terminating zero.
        char name[256];
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        if (onlyKind != nullptr && std::strstr(name, onlyKind) == nullptr)
            continue;
        if (unzOpenCurrentFile(zip) != UNZ_OK)
            break;
        if (buffer->size() < info.uncompressed_size)
            buffer->resize(info.uncompressed_size);
        // The result is the number of bytes read or a negative error code, so one comparison with
        // the expected size catches both short reads and errors.
        int read = unzReadCurrentFile(zip, buffer->data(), static_cast<unsigned>(info.uncompressed_size));
        // Closing checks the CRC, as the engine does.
        if (unzCloseCurrentFile(zip) != UNZ_OK || read != static_cast<int>(info.uncompressed_size))
        {
            total = 0;
            break;
        }
        total += info.uncompressed_size;
    }
    unzClose(zip);
    return total;
}

// Runs two rounds: all entries together, then stored and deflated entries apart. Only the deflated
// speeds are returned; the rest is printed.
PackFigures BenchReading(const TempDirectory& temp)
{
    PackFigures figures = { 0, 0 };
    std::vector<std::string> names = WriteMixedPack(temp, "Bench.res");
    std::FILE* pack = std::fopen("Bench.res", "rb");
    std::fseek(pack, 0, SEEK_END);
    long packSize = std::ftell(pack);
    std::fclose(pack);

    KepStringPool::Create();
    KepResourceManager::Create();
    const char* searchPath[] = { "Bench" };
    KepResourceManager::GetInstance()->SetSearchPaths(searchPath, 1);

    std::vector<char> buffer;
    // Larger than any real pass, so the first pass replaces it.
    double bestEngine = 1e9;
    double bestMinizip = 1e9;
    unsigned long long engineBytes = 0;
    unsigned long long minizipBytes = 0;
    for (int pass = 0; pass < kBenchRuns; ++pass)
    {
        BenchClock::time_point start = BenchClock::now();
        engineBytes = ReadWithEngine(names, &buffer);
        double engineSeconds = SecondsSince(start);
        start = BenchClock::now();
        minizipBytes = ReadWithMinizip("Bench.res", &buffer);
        double minizipSeconds = SecondsSince(start);
        if (engineSeconds < bestEngine)
            bestEngine = engineSeconds;
        if (minizipSeconds < bestMinizip)
            bestMinizip = minizipSeconds;
    }
    KepResourceManager::Destroy();
    KepStringPool::Destroy();

    // Equal totals show that both readers delivered the same amount. Otherwise the figures go back
    // as zeros, which the header defines as a failed run.
    if (engineBytes == 0 || engineBytes != minizipBytes)
    {
        std::printf("reading failed: engine %llu bytes, minizip %llu bytes\n", engineBytes, minizipBytes);
        return figures;
    }
    // Speeds count inflated bytes, not bytes on disk, for both readers.
    double megabytes = static_cast<double>(engineBytes) / (1024.0 * 1024.0);
    std::printf("pack: %.1f MB on disk, %zu entries, %.1f MB inflated (best of %d passes)\n",
                static_cast<double>(packSize) / (1024.0 * 1024.0), names.size(), megabytes, kBenchRuns);
    std::printf("engine  (KepStreamFactory::OpenFromFile + Read): %8.1f MB/s\n", megabytes / bestEngine);
    std::printf("minizip (unzReadCurrentFile):                    %8.1f MB/s\n", megabytes / bestMinizip);
    // Times are inverted to compare speeds: 0.30 s for minizip against 0.20 s for the engine gives
    // 1.50, so above 1 the engine is faster.
    std::printf("ratio engine / minizip: %.2f\n", bestMinizip / bestEngine);

    // The two kinds apart: where the time goes.
    KepStringPool::Create();
    KepResourceManager::Create();
    KepResourceManager::GetInstance()->SetSearchPaths(searchPath, 1);
    for (const char* kind : { ".Dat", ".xml" })
    {
        std::vector<std::string> some;
        for (const std::string& name : names)
        {
            if (name.find(kind) != std::string::npos)
                some.push_back(name);
        }
        // Alternated, so that both see the same load of the machine.
        double best = 1e9;
        double bestMinizipKind = 1e9;
        unsigned long long bytes = 0;
        for (int pass = 0; pass < kBenchRuns; ++pass)
        {
            BenchClock::time_point start = BenchClock::now();
            bytes = ReadWithEngine(some, &buffer);
            double seconds = SecondsSince(start);
            if (seconds < best)
                best = seconds;
            start = BenchClock::now();
            // Minizip still steps over the entries of the other kind, so its time includes walking
            // the whole directory, while the engine is handed a list filtered beforehand.
            ReadWithMinizip("Bench.res", &buffer, kind);
            seconds = SecondsSince(start);
            if (seconds < bestMinizipKind)
                bestMinizipKind = seconds;
        }
        double kindMegabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
        // The second character is enough to tell ".Dat" from ".xml".
        bool stored = kind[1] == 'D';
        std::printf("  %s entries only: engine %8.1f MB/s, minizip %8.1f MB/s\n", stored ? "stored  " : "deflated",
                    kindMegabytes / best, kindMegabytes / bestMinizipKind);
        if (!stored && bytes > 0)
        {
            figures.deflatedEngine = kindMegabytes / best;
            figures.deflatedMinizip = kindMegabytes / bestMinizipKind;
        }
    }
    KepResourceManager::Destroy();
    KepStringPool::Destroy();
    return figures;
}

void BenchRegistration(const TempDirectory& temp)
{
    ZipWriter zip;
    // One-byte contents keep the work in the names. Entry 1234 becomes "Dir34/Sub2/File1234.tex",
    // and the two remainders give 700 different folders.
    for (int i = 0; i < 20000; ++i)
        zip.AddStored("Dir" + std::to_string(i % 100) + "/Sub" + std::to_string(i % 7) + "/File" + std::to_string(i) +
                          ".tex",
                      "x");
    zip.WriteTo(temp.Join("Many.res"));

    double best = 1e9;
    int entries = 0;
    for (int pass = 0; pass < kBenchRuns; ++pass)
    {
        // A new pool and manager for each pass make every registration start from nothing; only
        // SetSearchPaths is inside the timed span.
        KepStringPool::Create();
        KepResourceManager::Create();
        const char* searchPath[] = { "Many" };
        BenchClock::time_point start = BenchClock::now();
        KepResourceManager::GetInstance()->SetSearchPaths(searchPath, 1);
        double seconds = SecondsSince(start);
        // Has to be asked before the manager is destroyed. It is printed so that a pack registered
        // only in part shows up beside the time.
        entries = KepResourceManager::GetInstance()->GetEntryCount();
        KepResourceManager::Destroy();
        KepStringPool::Destroy();
        if (seconds < best)
            best = seconds;
    }
    std::printf("registering a pack of 20,000 entries: %.1f ms (%d entries, best of %d)\n", best * 1000.0, entries,
                kBenchRuns);
}

}

PackFigures BenchPackReading()
{
    // The order of these two matters: cwd is destroyed before temp, and Windows does not remove a
    // folder that is still a process's current directory.
    TempDirectory temp;
    ScopedCurrentDirectory cwd(temp.Path());
    return BenchReading(temp);
}

void BenchPackRegistration()
{
    TempDirectory temp;
    ScopedCurrentDirectory cwd(temp.Path());
    BenchRegistration(temp);
}
