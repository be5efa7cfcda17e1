#include "IKepStream.h"
#include "IKepTextTable.h"
#include "KepExports.h"
#include "KepFactories.h"
#include "KepFileCipher.h"
#include "TempDirectory.h"

#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Run by hand (tools/wine-run bin/FoundationDataBench.exe): the decrypt throughput of "set"
// files, and the load time of a 10,000-label text table against a plain TinyXML parse of the
// same deciphered text (target: at most 1.5 times).

namespace
{

typedef std::chrono::steady_clock Clock;

const char* const kBenchKey = "Korvel bench key";
const int kRepeats = 9;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The best of several runs: the figure least disturbed by the rest of the machine.
template <typename Run>
double BestSeconds(Run run)
{
    double best = 1e30;
    for (int i = 0; i < kRepeats; ++i)
    {
        Clock::time_point start = Clock::now();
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

void DecryptThroughput()
{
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
    KepFileCipher cipher;
    cipher.SetKey(kBenchKey);
    double memorySeconds = BestSeconds([&] {
        return cipher.Decrypt(file.data(), static_cast<int>(file.size()), plain.data(), static_cast<int>(plainSize)) ==
               static_cast<int>(plainSize);
    });
    double fileSeconds = BestSeconds([&] {
        std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFile(path.c_str(), nullptr));
        return stream && stream->GetSize() == plainSize;
    });
    const double megabytes = static_cast<double>(plainSize) / (1 << 20);
    std::printf("decrypt, in memory:                 %8.1f MB/s\n", megabytes / memorySeconds);
    std::printf("OpenFromEncryptedFile (read+decrypt): %6.1f MB/s (32 MB file)\n", megabytes / fileSeconds);
}

bool TextTableLoad(const std::string& xmlPath)
{
    const std::string setPath = xmlPath.substr(0, xmlPath.size() - 4) + ".set";
    const std::string text = ReadWhole(KepStreamFactory::OpenFromEncryptedFile(setPath.c_str(), nullptr));
    if (text.empty())
    {
        std::printf("text table: %s does not open\n", setPath.c_str());
        return false;
    }
    // Alternated, so that both see the same load of the machine; documents and tables are
    // deleted after the timing: building is measured, not teardown.
    double parseSeconds = 1e30;
    double loadSeconds = 1e30;
    int count = 0;
    for (int i = 0; i < kRepeats && loadSeconds >= 0; ++i)
    {
        std::unique_ptr<TiXmlDocument> document(new TiXmlDocument);
        Clock::time_point start = Clock::now();
        document->Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        parseSeconds = std::min(parseSeconds, SecondsSince(start));
        if (document->Error())
            parseSeconds = -1.0;
        document.reset();

        start = Clock::now();
        std::unique_ptr<IKepTextTable> table(KepTextTableFactory::CreateFromXML(nullptr, xmlPath.c_str(), "EN"));
        loadSeconds = table ? std::min(loadSeconds, SecondsSince(start)) : -1.0;
        count = table ? table->GetCount() : 0;
    }
    if (loadSeconds < 0 || parseSeconds < 0)
    {
        std::printf("text table: load failed\n");
        return false;
    }
    std::printf("text table of %d labels (%u KB of XML):\n", count, static_cast<unsigned>(text.size() / 1024));
    std::printf("  plain TinyXML parse of the deciphered text: %7.2f ms\n", parseSeconds * 1000);
    std::printf("  CreateFromXML (read, decrypt, parse, fill): %7.2f ms\n", loadSeconds * 1000);
    std::printf("  ratio: %.2f (target <= 1.5)\n", loadSeconds / parseSeconds);
    return true;
}

}

int main(int argc, char** argv)
{
    KepSetDataKey(kBenchKey);
    DecryptThroughput();
    const std::string xmlPath = argc > 1 ? argv[1] : KORVEL_TEXT_TABLE_BENCH_XML;
    return TextTableLoad(xmlPath) ? 0 : 1;
}
