#include "bench/foundation/FoundationBench.h"

#include <cstdio>
#include <string>

// Run by hand: tools/wine-run bin/FoundationBench.exe [TEXT_TABLE_XML | --text-table]. Reads a 50 MB pack
// through the engine and through minizip, times the registration of a 20,000-entry pack, the
// decrypt throughput of "set" files and the load of a 10,000-label text table against a plain
// TinyXML parse, then prints the four ratio lines with their goals. --text-table times the text
// table alone (for a profiler).
int main(int argc, char** argv)
{
    const bool tableOnly = argc > 1 && std::string(argv[1]) == "--text-table";
    const std::string xmlPath = argc > 1 && !tableOnly ? argv[1] : KORVEL_TEXT_TABLE_BENCH_XML;
    if (tableOnly)
    {
        TextTableFigures table = BenchTextTable(xmlPath);
        std::printf("text table / tinyxml: %.2f (%.1f ms / %.1f ms; goal <= 1.2)\n",
                    table.loadSeconds / table.parseSeconds, table.loadSeconds * 1000, table.parseSeconds * 1000);
        return table.parseSeconds > 0 ? 0 : 1;
    }
    PackFigures pack = BenchPackReading();
    BenchPackRegistration();
    DecryptFigures decrypt = BenchDecrypting();
    TextTableFigures table = BenchTextTable(xmlPath);

    std::printf("\nratios (best of %d runs each):\n", kBenchRuns);
    if (pack.deflatedEngine > 0 && pack.deflatedMinizip > 0)
        std::printf("deflated engine/minizip: %.2f (%.0f / %.0f MB/s; goal >= 1.0, aim 1.5)\n",
                    pack.deflatedEngine / pack.deflatedMinizip, pack.deflatedEngine, pack.deflatedMinizip);
    if (decrypt.tables > 0)
        std::printf("decrypt MB/s (aes instructions|tables): %s%.0f | %.0f (goal >= 1500 with the instructions)\n",
                    decrypt.hasInstructions ? "" : "none on this processor, ", decrypt.instructions, decrypt.tables);
    if (decrypt.fileSeconds > 0)
        std::printf("encrypted file / (read + decrypt): %.2f (%.1f ms / (%.1f + %.1f ms); goal <= 1.3)\n",
                    decrypt.fileSeconds / (decrypt.readSeconds + decrypt.decryptSeconds), decrypt.fileSeconds * 1000,
                    decrypt.readSeconds * 1000, decrypt.decryptSeconds * 1000);
    if (table.parseSeconds > 0)
    {
        std::printf("text table / tinyxml: %.2f (%.1f ms / %.1f ms; goal <= 1.2)\n",
                    table.loadSeconds / table.parseSeconds, table.loadSeconds * 1000, table.parseSeconds * 1000);
        std::printf("  floor here from first writes of new memory alone: %.2f\n",
                    (table.parseSeconds + table.freshSeconds) / table.parseSeconds);
    }
    return pack.deflatedEngine > 0 && decrypt.fileSeconds > 0 && table.parseSeconds > 0 ? 0 : 1;
}
