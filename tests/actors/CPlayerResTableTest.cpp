/*
 * Runs the player model table against a mocked engine and checks which engine calls a model
 * creation makes. Objects made from one mesh file share one animation count, so a creation for one
 * object changes what the others hold, and the tests follow that count from step to step. The
 * CreateKepObject action and the objects it hands out write into one list of calls, which
 * therefore shows their order across the whole creation. The table is a singleton filled once in
 * SetUp; since loading appends, a test that wants other contents has to clear it first.
 */
#include "client/actors/CPlayerResTable.h"

#include "client/Tennis/TennisGameMgr.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/MessageBoxRecorder.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A mesh as the engine shares it among its objects: the animations it holds, added by files and
// removed for every object at once.
struct SharedMesh
{
    int animationCount = 0;
};

// Holds no animations itself: counting, adding and removing go through the mesh pointer, so a
// change made through one object shows in the others of the same file. The mesh, file counts and
// call list are borrowed and must outlive the use of the object.
class SharedMeshObject : public RecordingKepObject
{
public:
    SharedMeshObject(MatchLog* log, const std::string& file, SharedMesh* mesh,
                     const std::map<std::string, int>* fileCounts, std::vector<std::string>* calls)
        : RecordingKepObject(log, file), m_mesh(mesh), m_fileCounts(fileCounts), m_calls(calls)
    {
    }

    // The comma operator stores the count through the pointer first and then yields 0, the same
    // result the other two overrides return.
    int GetAnimationCount(int* count) override { return *count = m_mesh->animationCount, 0; }
    int AddAnimationFile(const char* path) override
    {
        m_calls->push_back(std::string("Add ") + path);
        const auto found = m_fileCounts->find(path);
        // A path without a listed count adds 0, yet its call has already been recorded above.
        m_mesh->animationCount += found != m_fileCounts->end() ? found->second : 0;
        return 0;
    }
    int RemoveAllAnimations() override
    {
        m_calls->push_back("RemoveAll");
        m_mesh->animationCount = 0;
        return 0;
    }

private:
    SharedMesh* m_mesh;
    const std::map<std::string, int>* m_fileCounts;
    std::vector<std::string>* m_calls;
};

void EmptyPlayerModels()
{
    CPlayerResTable::GetInstance()->Clear();
}

// The fixtures' PlayerRes.ini on an engine whose meshes hold animations as the real one does:
// Box.Dat brings 3 of its own, the others none; each fixture animation file adds one.
class PlayerModels : public testing::Test
{
protected:
    void SetUp() override
    {
        using testing::_;
        using testing::Invoke;
        ON_CALL(bed.engine, CreateKepObject(_, _))
            .WillByDefault(Invoke(
                [this](const char* file, IKepObject** out)
                {
                    *out = nullptr;
                    // Recorded before the file name is judged, so a refused mesh leaves a Create
                    // entry too.
                    calls.push_back(std::string("Create ") + file);
                    if (std::string(file).find("Missing") != std::string::npos)
                        return false;
                    // Has to be asked before the next line, because operator[] inserts the missing
                    // entry and the file would then always be found.
                    const bool fresh = meshes.find(file) == meshes.end();
                    // Objects keep the address of this entry. References into a std::map stay
                    // valid when further files are inserted.
                    SharedMesh& mesh = meshes[file];
                    // The starting count is set at the first creation of a file alone. A later
                    // creation must find what the earlier ones left, such as 2 after the town set,
                    // and not 3 again.
                    if (fresh)
                        mesh.animationCount = std::string(file) == "Res/Char/Fix/Box.Dat" ? 3 : 0;
                    objects.push_back(
                        std::make_unique<SharedMeshObject>(&bed.engine.log, file, &mesh, &fileCounts, &calls));
                    *out = objects.back().get();
                    return true;
                }));
        table->Load();
        // Starts the list empty, so a test sees just the calls it causes itself.
        calls.clear();
    }

    TennisFixtureTree m_tree;
    MatchTestBed bed;
    // Members are destroyed in reverse order, so this guard goes while the engine bed and the
    // fixture tree still exist.
    ScopedReset m_table{ &EmptyPlayerModels };
    CPlayerResTable* table = CPlayerResTable::GetInstance();
    std::map<std::string, SharedMesh> meshes;
    // Box_Town.ani brings two animations, which is the whole town total of 2 for Box.Dat. Box_A
    // and Box_B bring one each, so they reach 2 and stay below that model's match total of 3.
    std::map<std::string, int> fileCounts = { { "Res/Char/Fix/Box_A.ani", 1 },
                                              { "Res/Char/Fix/Box_B.ani", 1 },
                                              { "Res/Char/Fix/Box_D.ani", 1 },
                                              { "Res/Char/Fix/Box_Town.ani", 2 } };
    std::vector<std::unique_ptr<SharedMeshObject>> objects;
    std::vector<std::string> calls;
};

}

TEST_F(PlayerModels, ReadsEverySectionAfterDefaultAndItsFilesUpToTheFirstGap)
{
    ASSERT_EQ(5, table->GetEntryCount());
    const PlayerResEntry& box = *table->GetEntry(0);
    EXPECT_EQ(0, box.m_modelType);
    EXPECT_EQ(0, box.m_modelNumber);
    EXPECT_EQ("Res/Char/Fix/Box.Dat", box.m_meshFile);
    // The total is not the number of files: it is 3 here, while the list below has two.
    EXPECT_EQ(3, box.m_matchAnimationTotal);
    EXPECT_EQ(2, box.m_townAnimationTotal);
    EXPECT_EQ((std::vector<std::string>{ "Res/Char/Fix/Box_A.ani", "Res/Char/Fix/Box_B.ani" }), box.m_matchAnimations);
    EXPECT_EQ(std::vector<std::string>{ "Res/Char/Fix/Box_Town.ani" }, box.m_townAnimations);
    const PlayerResEntry& bare = *table->GetEntry(2);
    EXPECT_EQ(1, bare.m_modelType);
    EXPECT_EQ(2, bare.m_modelNumber);
    EXPECT_EQ(0, bare.m_matchAnimationTotal);
    EXPECT_EQ(0, bare.m_townAnimationTotal);
    EXPECT_TRUE(bare.m_townAnimations.empty());
    // Five entries have the indexes 0 to 4, so 5 is the first one past the end. An index out of
    // range gives null on either side.
    EXPECT_EQ(nullptr, table->GetEntry(5));
    EXPECT_EQ(nullptr, table->GetEntry(-1));
}

TEST_F(PlayerModels, ASectionBeforeDefaultIsNeverReadAndDefaultThenIsAModel)
{
    // SetUp has already loaded five entries and LoadFile appends, so without this the count below
    // would include them.
    table->Clear();
    TennisFixtureTree tree;
    std::unique_ptr<IKepStream> stream(
        KepStreamFactory::OpenFromEncryptedFileExt("Res/Script/ETC/PlayerResLateDefault.ini", "set", nullptr));
    ASSERT_TRUE(stream);
    table->LoadFile(stream.get());
    ASSERT_EQ(2, table->GetEntryCount());
    const PlayerResEntry& first = *table->GetEntry(0);
    EXPECT_EQ(0, first.m_modelType);
    EXPECT_EQ(0, first.m_modelNumber);
    // The Default section read as a model has a single space as its mesh file, not an empty
    // string.
    EXPECT_EQ(" ", first.m_meshFile);
    EXPECT_EQ("Res/Char/Fix/Late.Dat", table->GetEntry(1)->m_meshFile);
    EXPECT_EQ(nullptr, table->CreateModel(1, 4, false));
}

TEST_F(PlayerModels, ALoadAppendsAgainAndAMissingFileKeepsTheTable)
{
    // A second load does not replace equal models: 5 entries from SetUp and 5 more make 10.
    table->Load();
    EXPECT_EQ(10, table->GetEntryCount());
    // This list has no Default section, and sections count only after one, so reading it adds
    // nothing.
    std::string text = "[Other]\nModelType = 1\n";
    table->LoadFile(TextStream(text).get());
    EXPECT_EQ(10, table->GetEntryCount());
    {
        // The table's file is not found from this directory, so Load has nothing to add. The inner
        // scope ends the change of directory before the test goes on.
        ScopedCurrentDirectory elsewhere{ TennisFixturesPath("Install/Res") };
        table->Load();
    }
    EXPECT_EQ(10, table->GetEntryCount());
    table->Clear();
    EXPECT_EQ(0, table->GetEntryCount());
    EXPECT_EQ(nullptr, table->CreateModel(0, 0, false));
}

// What each creation does to the shared mesh, in order, from the fixtures' models.
TEST_F(PlayerModels, ACreationLeavesTheMeshHoldingTheSetLastAskedFor)
{
    struct Step
    {
        int modelType;
        int modelNumber;
        bool townSet;
        std::vector<std::string> calls;
        int animationsAfter;
    };
    const std::string box = "Create Res/Char/Fix/Box.Dat";
    const std::string shortMesh = "Create Res/Char/Fix/Short.Dat";
    // The steps share their meshes and run in order, each starting from the count left before it,
    // so they cannot be reordered freely. For Box.Dat: 3 held equals the match total 3, so nothing
    // is done; the town total 2 differs, so the set is replaced; 2 then equals 2; the match total
    // 3 differs again, and its files bring the count to 2. RemoveAll is called only when the mesh
    // holds something, which is why the first creation of Short.Dat lacks it.
    const std::vector<Step> steps = {
        // Box.Dat holds its 3 match animations already.
        { 0, 0, false, { box }, 3 },
        // The town set replaces them for every object of the mesh...
        { 0, 0, true, { box, "RemoveAll", "Add Res/Char/Fix/Box_Town.ani" }, 2 },
        { 0, 0, true, { box }, 2 },
        // ...and the match set its files (two of them: the third follows a gap).
        { 0, 0, false, { box, "RemoveAll", "Add Res/Char/Fix/Box_A.ani", "Add Res/Char/Fix/Box_B.ani" }, 2 },
        // Files that never give the total are removed and added on every creation.
        { 0, 1, false, { shortMesh, "Add Res/Char/Fix/Box_A.ani", "Add Res/Char/Fix/Box_B.ani" }, 2 },
        { 0, 1, false, { shortMesh, "RemoveAll", "Add Res/Char/Fix/Box_A.ani", "Add Res/Char/Fix/Box_B.ani" }, 2 },
        // A total of 0 ends with none: the mesh's animations go, the files are not read.
        { 1, 2, false, { "Create Res/Char/Fix/Bare.Dat" }, 0 },
    };
    for (size_t index = 0; index < steps.size(); ++index)
    {
        const Step& step = steps[index];
        calls.clear();
        IKepObject* model = table->CreateModel(step.modelType, step.modelNumber, step.townSet);
        ASSERT_NE(nullptr, model) << index;
        EXPECT_EQ(step.calls, calls) << index;
        // Starts at a value no mesh can hold, so a count that was never stored would fail the
        // comparison.
        int count = -1;
        model->GetAnimationCount(&count);
        EXPECT_EQ(step.animationsAfter, count) << index;
    }
    // In the last step the mesh already held 0, so nothing had to be removed. With 4 put there by
    // hand, the same total of 0 takes a RemoveAll and no Add.
    meshes["Res/Char/Fix/Bare.Dat"].animationCount = 4;
    calls.clear();
    ASSERT_NE(nullptr, table->CreateModel(1, 2, true));
    EXPECT_EQ((std::vector<std::string>{ "Create Res/Char/Fix/Bare.Dat", "RemoveAll" }), calls);
}

TEST_F(PlayerModels, TheFirstOfTwoModelsIsUsedAndAMeshIsFoundByNameWithoutCase)
{
    table->CreateModel(0, 0, false);
    EXPECT_EQ(std::vector<std::string>{ "Create Res/Char/Fix/Box.Dat" }, calls);
    calls.clear();
    EXPECT_NE(nullptr, table->CreateModelByName("RES/char/fix/SHORT.dat", false));
    // Just the first call is compared, since the mesh is new and its animation files are added
    // after it. The engine gets the spelling of the table, not that of the caller.
    EXPECT_EQ("Create Res/Char/Fix/Short.Dat", calls.front());
    calls.clear();
    bed.session.sent.clear();
    EXPECT_EQ(nullptr, table->CreateModel(0, 2, false));
    EXPECT_EQ(nullptr, table->CreateModel(2, 0, false));
    EXPECT_EQ(nullptr, table->CreateModelByName("Res/Char/Fix/Nowhere.Dat", false));
    EXPECT_EQ(nullptr, table->CreateModelByName(nullptr, false));
    // Both lists were cleared before the four lookups, so this shows that none of them reached the
    // engine.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(bed.session.sent.empty());
}

TEST_F(PlayerModels, AMeshTheEngineCannotMakeSaysNoResInABoxForBothLookups)
{
    MessageBoxRecorder boxes;
    EXPECT_EQ(nullptr, table->CreateModel(0, 3, false));
    EXPECT_EQ(nullptr, table->CreateModelByName("res/char/fix/missing.dat", true));
    ASSERT_EQ(2u, boxes.Boxes().size());
    for (const MessageBoxRecorder::Box& box : boxes.Boxes())
    {
        // The second lookup asked in lower case, yet both boxes show the table's spelling, because
        // the text is made from the entry found.
        EXPECT_EQ(L"NoRes Res/Char/Fix/Missing.Dat", box.text);
        EXPECT_EQ(L"Error", box.caption);
        // Compares the icon bits alone, leaving the button and other flags of the box open.
        EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), box.type & MB_ICONMASK);
    }
}

TEST_F(PlayerModels, EachCreationSendsTheKeepAliveOnlyInSessionModes0And2)
{
    for (int mode : { -1, 0, 1, 2, 3 })
    {
        bed.session.mode = mode;
        bed.session.sent.clear();
        table->CreateModel(0, 0, false);
        // The engine refuses this mesh, but the packet is expected for it as well: two creations,
        // two commands.
        table->CreateModel(0, 3, false);
        const std::vector<int16_t> expected =
            mode == 0 || mode == 2 ? std::vector<int16_t>{ 4003, 4003 } : std::vector<int16_t>{};
        EXPECT_EQ(expected, bed.session.SentCommands()) << mode;
        for (const auto& packet : bed.session.sent)
        {
            EXPECT_TRUE(packet.body.empty());
        }
    }
}

TEST_F(PlayerModels, AMotionPastTheAnimationsAMeshHoldsNowIsNeitherStartedNorCurrent)
{
    IKepObject* match = table->CreateModel(0, 0, false);
    // Motion 2 is the last one possible while Box.Dat holds 3 animations, numbered 0 to 2.
    ASSERT_TRUE(StartModelMotion(match, 2, 0.0f, 250));
    EXPECT_EQ(2, GetModelMotion(match));
    // Another object of the mesh made with the town set leaves it two animations.
    table->CreateModel(0, 0, true);
    // The mesh now holds 2, so motion 2 lies outside 0 to 1 and is no longer reported, although
    // this object was not touched.
    EXPECT_EQ(-1, GetModelMotion(match));
    struct Case
    {
        int motion;
        bool started;
    };
    // Follows the last motion that started. A refused start must leave it alone, so after 2 and
    // 126 the current motion is still 1.
    int current = -1;
    for (const Case& c : { Case{ -1, false }, Case{ 0, true }, Case{ 1, true }, Case{ 2, false }, Case{ 126, false } })
    {
        EXPECT_EQ(c.started, StartModelMotion(match, c.motion, 0.0f, 0)) << c.motion;
        current = c.started ? c.motion : current;
        EXPECT_EQ(current, GetModelMotion(match)) << c.motion;
    }
    EXPECT_FALSE(StartModelMotion(nullptr, 0, 0.0f, 0));
    EXPECT_EQ(-1, GetModelMotion(nullptr));
}

// Control types 0 to 2 make character models, 3 pet models, others none; a new load of the
// match's scripts fills the table and their unload empties it.
TEST_F(PlayerModels, TheMatchMakesCharacterAndPetModelsByControlTypeAndLoadsTheTableWithItsScripts)
{
    ScopedMatchRoom room(6, 0);
    TennisGameMgr match(&bed.engine);
    struct Case
    {
        int controlType;
        int model;
        const char* mesh;
    };
    // Control types 0 to 2 look among models of type 0, and 3 among those of type 1, where number
    // 2 exists but number 1 does not. The last two control types give null whatever the model.
    for (const Case& c : { Case{ 0, 1, "Res/Char/Fix/Short.Dat" }, Case{ 1, 0, "Res/Char/Fix/Box.Dat" },
                           Case{ 2, 1, "Res/Char/Fix/Short.Dat" }, Case{ 3, 2, "Res/Char/Fix/Bare.Dat" },
                           Case{ 3, 1, nullptr }, Case{ 4, 0, nullptr }, Case{ -1, 0, nullptr } })
    {
        calls.clear();
        IKepObject* model = match.CreateCharacterModel(c.controlType, c.model, false);
        EXPECT_EQ(c.mesh != nullptr, model != nullptr) << c.controlType;
        // The check for an empty list keeps front() from being called on it when no model was
        // created.
        if (c.mesh != nullptr && !calls.empty())
        {
            EXPECT_EQ(std::string("Create ") + c.mesh, calls.front()) << c.controlType;
        }
    }
    match.UnloadScripts();
    EXPECT_EQ(0, table->GetEntryCount());
    // Loading appends, so a count of 5 also shows that the unload before it had emptied the table.
    match.LoadScripts();
    EXPECT_EQ(5, table->GetEntryCount());
    match.UnloadScripts();
    EXPECT_EQ(0, table->GetEntryCount());
}
