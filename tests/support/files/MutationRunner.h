#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a reader made of one input, through its normal entry point.
struct MutationOutcome
{
    // The reader accepted the input.
    bool opened = false;
    // What it read, in a form the seed input's reading is compared with.
    std::string summary;
    // Set by the entry when the reader's answer does not hold together: more read than the input
    // holds, a half-made object after a failed open, a value outside its type's range.
    std::string fault;
};

// One reader of files or packets: a valid input, how to read one, and what the valid input reads
// as. Joining the mutation test is one such entry in its table.
struct MutationReader
{
    // Letters, digits and '_' only: the name is also the test's name.
    const char* name;
    uint32_t seed;
    std::string (*makeSeedInput)();
    MutationOutcome (*read)(const std::string& input);
    const char* seedSummary;
    // Optional: run once before and after the reader's inputs (a device double, an engine).
    void (*begin)() = nullptr;
    void (*end)() = nullptr;
};

// Feeds mutants of a reader's seed input to the reader, one at a time, each within a time limit.
// A crash, a debugger break, an abort or an overrun of the limit saves the input and ends the
// process at once with a line naming the reader, the mutant and the saved file; an escaping
// exception or a fault the entry reports is recorded, saved, and the run goes on.
class MutationRunner
{
public:
    struct Report
    {
        uint64_t mutations = 0;
        uint64_t opened = 0;
        std::vector<std::string> failures;
        double seconds = 0;
    };

    // Failing inputs are saved in failureFolder as <reader>-<mutant>.bin.
    MutationRunner(const MutationReader& reader, const std::string& failureFolder, unsigned timeLimitMs);
    ~MutationRunner();

    Report Run(uint64_t firstMutant, uint64_t count);
    // One input, as the run feeds it: the failure text, empty when the reader held.
    std::string RunOne(const std::string& input, const std::string& label);

    // A saved or kept input: a .hex file holds hex digits and '#' comment lines, any other raw bytes.
    static bool LoadInput(const std::string& path, std::string* bytes);
    // The count of mutations per reader (KORVEL_MUTATIONS, else fallback) and the first mutant
    // (KORVEL_MUTATION_FIRST, else 0), so a long run or a replay of one mutant needs no rebuild.
    static uint64_t CountFromEnvironment(uint64_t fallback);
    static uint64_t FirstFromEnvironment();
    // KORVEL_MUTATION_FAILURES, else mutation-failures beside the test program.
    static std::string FailureFolderFromEnvironment();

private:
    MutationRunner(const MutationRunner&) = delete;
    MutationRunner& operator=(const MutationRunner&) = delete;

    std::string Save(const std::string& input, const std::string& label) const;

    const MutationReader& m_reader;
    std::string m_failureFolder;
    unsigned m_timeLimitMs;
};
