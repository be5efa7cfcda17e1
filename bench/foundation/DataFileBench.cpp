#include "bench/foundation/FoundationBench.h"
#include "engine/foundation/crypto/KepFileCipher.h"
#include "engine/include/IKepStream.h"
#include "engine/include/IKepTextTable.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/support/files/TempDirectory.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The decrypt throughput of "set" files on both cipher paths, the file path against a plain read
// plus the in-memory decrypt, and the load of a 10,000-label text table against a plain TinyXML
// parse of the same deciphered text.

namespace
{

const char* const kBenchKey = "Korvel bench key";

template <typename Run>
double BestSeconds(Run run)
{
    double best = 1e30;
    for (int i = 0; i < kBenchRuns; ++i)
    {
        BenchClock::time_point start = BenchClock::now();
        if (!run())
            return -1.0;
        best = std::min(best, SecondsSince(start));
    }
    return best;
}

std::string ReadWhole(IKepStream* stream)
{
    std::unique_ptr<IKepStream> owned(stream);
    if (!owned)
        return std::string();
    std::string bytes(owned->GetSize(), '\0');
    if (!bytes.empty() && !owned->Read(static_cast<unsigned>(bytes.size()), &bytes[0]))
        return std::string();
    return bytes;
}

double DecryptSeconds(const std::string& file, std::vector<char>* plain, bool instructions)
{
    KepFileCipher cipher;
    cipher.SetKey(kBenchKey);
    if (cipher.UseAesInstructions(instructions) != instructions)
        return -1.0;
    const int size = static_cast<int>(plain->size());
    return BestSeconds(
        [&] { return cipher.Decrypt(file.data(), static_cast<int>(file.size()), plain->data(), size) == size; });
}

// What any reader of the file pays: open, a new block of its size, one read.
bool ReadPlainFile(const std::string& path, unsigned expectedSize)
{
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromFile(path.c_str()));
    if (!stream || stream->GetSize() != expectedSize)
        return false;
    std::unique_ptr<char[]> block(new char[expectedSize]);
    return stream->Read(expectedSize, block.get());
}

// The storage a loaded table holds: its labels, its UTF-16 texts and an index entry a label.
size_t TableBytes(const std::string& xmlPath)
{
    std::unique_ptr<IKepTextTable> table(KepTextTableFactory::CreateFromXML(nullptr, xmlPath.c_str(), "EN"));
    size_t bytes = 0;
    for (int i = 0; table && i < table->GetCount(); ++i)
        bytes += std::strlen(table->GetLabelAt(i)) + 1 + (std::wcslen(table->GetTextAt(i)) + 1) * sizeof(wchar_t) +
                 2 * sizeof(size_t);
    return bytes;
}

// Writing memory the process has not used before costs far more than writing it again; on some
// machines (virtual ones that hand freed memory back to their host) it dominates a load.
double FreshMemorySeconds(size_t bytes)
{
    return BestSeconds(
        [bytes]
        {
            std::unique_ptr<char[]> block(new char[bytes]);
            std::memset(block.get(), 1, bytes);
            return block[bytes / 2] == 1;
        });
}

}

DecryptFigures BenchDecrypting()
{
    DecryptFigures figures = { 0, 0, false, 0, 0, 0 };
    // Deciphering does not depend on what the blocks hold: random blocks of a valid size.
    const size_t plainSize = 32u << 20;
    std::mt19937 random(7);
    std::string file(1 + plainSize, '\0');
    for (size_t i = 1; i < file.size(); ++i)
        file[i] = static_cast<char>(random());
    TempDirectory temp;
    temp.WriteFile("Big.set", file);
    const std::string path = temp.Join("Big.set");

    std::vector<char> plain(plainSize);
    double tablesSeconds = DecryptSeconds(file, &plain, false);
    double instructionsSeconds = DecryptSeconds(file, &plain, true);
    figures.hasInstructions = instructionsSeconds > 0;
    double memorySeconds = figures.hasInstructions ? instructionsSeconds : tablesSeconds;
    double fileSeconds = BestSeconds(
        [&]
        {
            std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFile(path.c_str(), kBenchKey));
            return stream && stream->GetSize() == plainSize;
        });
    double readSeconds = BestSeconds([&] { return ReadPlainFile(path, static_cast<unsigned>(file.size())); });
    // The same read into a block already in use, and the first write of a new block alone: what
    // the file path cannot avoid, since the stream it returns owns a new block.
    std::vector<char> usedBlock(file.size(), 1);
    double warmReadSeconds = BestSeconds(
        [&]
        {
            std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromFile(path.c_str()));
            return stream && stream->Read(static_cast<unsigned>(usedBlock.size()), usedBlock.data());
        });
    double freshSeconds = FreshMemorySeconds(plainSize);
    if (tablesSeconds <= 0 || fileSeconds <= 0 || readSeconds <= 0)
    {
        std::printf("decrypt: failed\n");
        return figures;
    }
    const double megabytes = static_cast<double>(plainSize) / (1 << 20);
    figures.tables = megabytes / tablesSeconds;
    figures.instructions = figures.hasInstructions ? megabytes / instructionsSeconds : 0;
    figures.fileSeconds = fileSeconds;
    figures.readSeconds = readSeconds;
    figures.decryptSeconds = memorySeconds;
    std::printf("decrypt in memory, tables:           %8.1f MB/s\n", figures.tables);
    if (figures.hasInstructions)
        std::printf("decrypt in memory, AES instructions: %8.1f MB/s\n", figures.instructions);
    std::printf("plain read of the 32 MB file (open, new block, read): %6.1f MB/s\n", megabytes / readSeconds);
    std::printf("plain read into a block already in use:               %6.1f MB/s\n", megabytes / warmReadSeconds);
    std::printf("first write of 32 MB of new memory:                   %6.1f ms\n", freshSeconds * 1000);
    std::printf("OpenFromEncryptedFile (read+decrypt):                 %6.1f MB/s\n", megabytes / fileSeconds);
    return figures;
}

TextTableFigures BenchTextTable(const std::string& xmlPath)
{
    TextTableFigures figures = { 0, 0, 0 };
    KepSetDataKey(kBenchKey);
    const std::string setPath = xmlPath.substr(0, xmlPath.size() - 4) + ".set";
    const std::string text = ReadWhole(KepStreamFactory::OpenFromEncryptedFile(setPath.c_str(), nullptr));
    if (text.empty())
    {
        std::printf("text table: %s does not open\n", setPath.c_str());
        return figures;
    }
    // Alternated, so that both see the same load of the machine; documents and tables are
    // deleted after the timing: building is measured, not teardown.
    double parseSeconds = 1e30;
    double loadSeconds = 1e30;
    int count = 0;
    for (int i = 0; i < kBenchRuns && loadSeconds >= 0 && parseSeconds >= 0; ++i)
    {
        std::unique_ptr<TiXmlDocument> document(new TiXmlDocument);
        BenchClock::time_point start = BenchClock::now();
        document->Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        parseSeconds = document->Error() ? -1.0 : std::min(parseSeconds, SecondsSince(start));
        document.reset();

        start = BenchClock::now();
        std::unique_ptr<IKepTextTable> table(KepTextTableFactory::CreateFromXML(nullptr, xmlPath.c_str(), "EN"));
        loadSeconds = table ? std::min(loadSeconds, SecondsSince(start)) : -1.0;
        count = table ? table->GetCount() : 0;
    }
    KepSetDataKey(nullptr);
    if (loadSeconds < 0 || parseSeconds < 0)
    {
        std::printf("text table: load failed\n");
        return figures;
    }
    figures.loadSeconds = loadSeconds;
    figures.parseSeconds = parseSeconds;
    figures.freshSeconds = FreshMemorySeconds(text.size() + 1 + TableBytes(xmlPath));
    std::printf("text table of %d labels (%u KB of XML):\n", count, static_cast<unsigned>(text.size() / 1024));
    std::printf("  plain TinyXML parse of the deciphered text: %7.2f ms\n", parseSeconds * 1000);
    std::printf("  CreateFromXML (read, decrypt, parse, fill): %7.2f ms\n", loadSeconds * 1000);
    std::printf("  first write of the new memory a load fills (deciphered text, table): %.2f ms\n",
                figures.freshSeconds * 1000);
    return figures;
}
