/*
 * Runs the readers from the area tables under gtest, first on their own seed input and then on
 * mutants of it. AllReaders joins the tables into one list, which feeds the parameterised suite,
 * the name lookup and the check for unique names and seeds. A ReaderScope prepares the
 * surroundings of a read, and a MutationRunner made inside it does the mutating and reports faults
 * as text, where an empty string means none. The kept fixtures go through the same runner one
 * input at a time. The helpers at the end are shared with the reader tables.
 */
#include "tests/mutation/MutationReaders.h"

#include "engine/include/KepExports.h"
#include "engine/include/KepMessageBox.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>

namespace
{
// Mutants per reader in the ordinary test run; the long run sets KORVEL_MUTATIONS.
const uint64_t kCiMutations = 200;
// Generous for Wine's heap checking, which slows every allocation.
const unsigned kTimeLimitMs = 20000;

std::vector<MutationReader> AllReaders()
{
    std::vector<MutationReader> readers;
    // A table left out of this list gets no tests, and its readers cannot be found by name for a
    // kept fixture either.
    for (const std::vector<MutationReader>* table :
         { &FoundationMutationReaders(), &TextureMutationReaders(),     &ClientMutationReaders(),
           &NetMutationReaders(),        &AccountMutationReaders(),     &EffectMutationReaders(),
           &SceneMutationReaders(),      &ItemMutationReaders(),        &MeshMutationReaders(),
           &LauncherMutationReaders(),   &SessionMutationReaders(),     &MessengerMutationReaders(),
           &InventoryMutationReaders(),  &MatchResultMutationReaders(), &GuildMutationReaders(),
           &ScreenMutationReaders(),     &MatchMutationReaders(),       &MapMutationReaders(),
           &MapScriptMutationReaders(),  &PlayerMutationReaders(),      &ShopMutationReaders(),
           &RoomMutationReaders(),       &MatchScreenMutationReaders(), &RandomFloorMutationReaders(),
           &HouseMutationReaders() })
        readers.insert(readers.end(), table->begin(), table->end());
    return readers;
}

const MutationReader* FindReader(const std::string& name)
{
    // AllReaders returns a new vector on each call, so the static copy is what keeps the returned
    // pointer valid after this function ends.
    static const std::vector<MutationReader> readers = AllReaders();
    for (const MutationReader& reader : readers)
    {
        if (name == reader.name)
            return &reader;
    }
    return nullptr;
}

// Error boxes of damaged files are expected by the thousand: counted, never shown or printed.
class SilentBoxes : public KepMessageBoxSink
{
public:
    // Installing a sink hands back the one it replaces, and the destructor puts that one back.
    // Nested objects must therefore end in reverse order of their making.
    SilentBoxes() : m_previous(KepSetMessageBoxSink(this)) {}
    ~SilentBoxes() override { KepSetMessageBoxSink(m_previous); }
    void OnMessageBox(const wchar_t*, const wchar_t*, UINT) override {}

private:
    KepMessageBoxSink* m_previous;
};

// A scratch folder made current, the data key set, and the reader's own set-up.
class ReaderScope
{
public:
    // The members are built in declaration order before this body runs: the folder exists before
    // it becomes current, and boxes are already silenced when begin is called.
    explicit ReaderScope(const MutationReader& reader) : m_reader(reader), m_current(m_folder.Path())
    {
        KepSetDataKey(kMutationDataKey);
        if (m_reader.begin != nullptr)
            m_reader.begin();
    }
    ~ReaderScope()
    {
        // The reader's end runs while the folder, the data key and the silent boxes are still in
        // place. The members then go in reverse order, so m_current ends before m_folder; Windows
        // will not remove a folder that is still a process's current directory.
        if (m_reader.end != nullptr)
            m_reader.end();
        KepSetDataKey(nullptr);
    }

private:
    // Held by reference, so the reader must outlive the scope.
    const MutationReader& m_reader;
    TempDirectory m_folder;
    ScopedCurrentDirectory m_current;
    SilentBoxes m_boxes;
};

std::string FixturePath(const char* name)
{
    return std::string(KORVEL_MUTATION_FIXTURES) + "/" + name;
}

}

// The reader's name, not its bytes, in test names and failure messages.
void PrintTo(const MutationReader& reader, std::ostream* out)
{
    *out << reader.name;
}

namespace
{
class MutationTest : public testing::TestWithParam<MutationReader>
{
};

TEST_P(MutationTest, SeedInputReadsAsBefore)
{
    const MutationReader& reader = GetParam();
    ReaderScope scope(reader);
    const MutationOutcome outcome = reader.read(reader.makeSeedInput());
    EXPECT_TRUE(outcome.opened);
    EXPECT_EQ("", outcome.fault);
    EXPECT_EQ(reader.seedSummary, outcome.summary);
}

TEST_P(MutationTest, MutantsFailCleanlyWithinTheTimeLimit)
{
    const MutationReader& reader = GetParam();
    const std::string folder = MutationRunner::FailureFolderFromEnvironment();
    ReaderScope scope(reader);
    MutationRunner runner(reader, folder, kTimeLimitMs);
    const char* replay = getenv("KORVEL_MUTATION_REPLAY");
    // With KORVEL_MUTATION_REPLAY set, that one saved input is run and no mutants are generated.
    // It is loaded with the scratch folder already current, so a relative path would be looked up
    // there.
    if (replay != nullptr && *replay != 0)
    {
        std::string input;
        ASSERT_TRUE(MutationRunner::LoadInput(replay, &input)) << replay;
        EXPECT_EQ("", runner.RunOne(input, "replay"));
        return;
    }
    const MutationRunner::Report report =
        runner.Run(MutationRunner::FirstFromEnvironment(), MutationRunner::CountFromEnvironment(kCiMutations));
    for (const std::string& failure : report.failures)
        ADD_FAILURE() << reader.name << " " << failure;
}

std::string ReaderName(const testing::TestParamInfo<MutationReader>& info)
{
    // gtest accepts only ASCII letters, digits and underscores in a parameter name, so table names
    // must keep to those.
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Readers, MutationTest, testing::ValuesIn(AllReaders()), ReaderName);

// Two readers on one seed mutate alike, so the second adds little; a repeated name hides a reader
// from gtest's filter.
TEST(MutationReaders, EachHasANameAndASeedOfItsOwn)
{
    std::map<uint32_t, std::string> seeds;
    std::set<std::string> names;
    for (const MutationReader& reader : AllReaders())
    {
        EXPECT_TRUE(names.insert(reader.name).second) << reader.name;
        // emplace leaves an existing entry alone, so on a clash taken.first still points at the
        // reader that had the seed first.
        const auto taken = seeds.emplace(reader.seed, reader.name);
        EXPECT_TRUE(taken.second) << reader.name << " has the seed " << reader.seed << " of " << taken.first->second;
    }
}

// Inputs the long run found, kept once their fault was mended: tests/mutation/Fixtures.
TEST(MutationFixtures, KeptInputsReadCleanly)
{
    struct Kept
    {
        const char* reader;
        const char* file;
    };
    const Kept kept[] = {
        { "ini", "ini-long-line-fakes-section.ini" },
        { "wave", "wave-cbsize-past-fmt.hex" },
        { "navigation_mesh", "navigation-mesh-vertex-past-any-world.hex" },
        { "ball_settings", "ball-settings-growing-bounces.ini" },
        { "shop_coupon_reply", "shop-coupon-number-of-17-units.hex" },
    };
    for (const Kept& input : kept)
    {
        SCOPED_TRACE(input.file);
        const MutationReader* reader = FindReader(input.reader);
        ASSERT_NE(nullptr, reader);
        std::string bytes;
        // Loaded before the scope changes the current directory, so the fixture path is resolved
        // from where the test was started.
        ASSERT_TRUE(MutationRunner::LoadInput(FixturePath(input.file), &bytes));
        ReaderScope scope(*reader);
        MutationRunner runner(*reader, MutationRunner::FailureFolderFromEnvironment(), kTimeLimitMs);
        EXPECT_EQ("", runner.RunOne(bytes, input.file));
    }
}
}

bool WriteInputFile(const std::string& path, const std::string& bytes)
{
    // Makes each parent folder in turn: "a/b/c.txt" creates "a", then "a/b". The result is ignored
    // because a folder may already exist; a real failure shows up when fopen fails.
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the expression so the file is closed even after a short write, and its
    // own result catches a failed flush.
    return fclose(file) == 0 && written;
}

std::string Utf8Of(const wchar_t* text)
{
    if (text == nullptr)
        return "(null)";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return "(bad text)";
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
    // A length of -1 makes the size include the terminator: "Ria" gives 4, and the string is cut
    // back to 3.
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

std::string CheckAtMost(const char* what, size_t count, size_t limit)
{
    if (count <= limit)
        return std::string();
    return std::string(what) + ": " + std::to_string(count) + ", more than the input can hold (" +
           std::to_string(limit) + ")";
}
