/*
 * Checks how a match stage builds a court from its file, reuses it for the next match and lets it
 * go again. The stage works on a recording engine, which logs calls as text and can be told which
 * files fail to load; most checks compare that log or the objects the engine keeps. Keep-alive
 * packets go to a recording session. The later tests parse a small court text directly into the
 * stage, which shows the order of the steps and what a failed load leaves behind.
 */
#include "client/Tennis/court/CMatchStage.h"

#include "client/Tennis/court/CSkyDome.h"
#include "client/Tennis/court/CStageObject.h"
#include "engine/include/IKepIniParser.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/engine/EngineMessageBoxes.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

const char* const kTutorialWorld = "Res/Stage/MatchCourt/MatchCourt.Dat";
const char* const kCollision = "Res/Stage/MatchCourt/MatchCourt_Col.Dat";

// A court file of its own: the required keys with its world, then sections.
std::string CourtText(const std::string& sections)
{
    return "[Default]\r\nWorldFile = World.dat\r\nCollision = Col.dat\r\nLightMap2X = 0\r\nFogNear = 100\r\n"
           "FogFar = 5000\r\nBGM = a.ogg\r\nBGM_Battle = b.ogg\r\nBGM_Chat = c.ogg\r\nCam_Intro = Intro\r\n"
           "Cam_Enter = Enter\r\n" +
           sections;
}

// One [Object] comes first and one last, so the tests can see that sections are made in file order
// and what remains when only the last one fails.
const char* const kCourtSections = "[Object]\r\nFile = Stands.dat\r\n[DecoObj]\r\nFile = Tree.dat\r\n"
                                   "[Effect]\r\nFile = Glow.eft\r\n[Object]\r\nFile = Crowd.dat\r\n";

// The main session whose sends go into the engine's log, in order with what the engine makes.
class EngineLoggedSession : public RecordingMainSession
{
public:
    // Mode 0 lets the keep-alives through; with mode 1 the stage sends none.
    explicit EngineLoggedSession(MatchLog* log) : m_log(log) { mode = 0; }

    bool SendTCP(CSendPacket* packet) override
    {
        m_log->push_back("send " + std::to_string(packet->GetCommand()));
        return RecordingMainSession::SendTCP(packet);
    }

private:
    // Not owned: the log has to outlive the session.
    MatchLog* m_log;
};

// The sample tree's courts on the recording engine.
class MatchStage : public testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so the stage goes while the engine
    // it points to still exists, and the working directory and data key stay in place until after
    // both.
    ScopedCurrentDirectory m_cwd{ TennisFixturesPath("Sample") };
    ScopedDataKey m_key{ SampleKey().c_str() };
    MatchTestBed bed{ 5 };
    CMatchStage stage{ &bed.engine };

    // Gives the character file a head bone, without which its decoration gets no dust emitter. A
    // bed that a test makes for itself does not have it.
    void SetUp() override { bed.engine.objectBones["Res/Char/Char00/Char00.Dat"] = { { "Bip01_Head", 2 } }; }

    // Static, because the initialiser of m_key calls it while the fixture is still being built.
    static std::string SampleKey()
    {
        std::unique_ptr<IKepIniParser> config(
            IKepIniParserFactory::OpenFromFile((TennisFixturesPath("Sample") + "/Save/Config.ini").c_str(), 0));
        char key[256] = {};
        if (config && config->SelectSection("Default"))
            config->GetString("DataKey", "", key, sizeof(key));
        return key;
    }

    // A court load adds one collision mesh, so their number stands for the number of loads.
    size_t Loads() const { return bed.engine.Calls("AddCollisionMesh").size(); }
};

TEST_F(MatchStage, LoadsTheCourtOnlyWhenItsKeysChangeOrLoadingIsNotOptimised)
{
    struct Step
    {
        int court;
        int detail;
        bool optimise;
        bool reloads;
        const char* why;
    };
    // The rows run on one stage and each is judged against the one before it, so their order
    // matters.
    const Step steps[] = {
        { 0, 2, true, true, "the first court" },
        { 0, 2, true, false, "nothing changed" },
        { 0, 1, true, true, "only the object detail changed" },
        { 1, 1, true, true, "another court" },
        { 1, 1, false, true, "OptimizeLoading off" },
    };
    for (const Step& step : steps)
    {
        const size_t before = Loads();
        const size_t effectsBefore = bed.engine.Calls("PlayEffect").size();
        ASSERT_TRUE(stage.Setup(step.court, 0, step.detail, step.optimise)) << step.why;
        EXPECT_EQ(step.reloads ? before + 1 : before, Loads()) << step.why;
        EXPECT_EQ(effectsBefore + 1, bed.engine.Calls("PlayEffect").size()) << "effects restart: " << step.why;
        EXPECT_EQ("SetFogRange 1500 9000", bed.engine.log.back()) << step.why;
    }
    // Four of the five rows loaded a court, yet one mesh is left: a reload removes the mesh of the
    // court before it.
    EXPECT_EQ(1u, bed.engine.collisionMeshes.size());
}

TEST_F(MatchStage, ACourtThatFailedIsReadAgainByTheNextMatch)
{
    bed.engine.failingFiles.insert(kTutorialWorld);
    EXPECT_FALSE(stage.Setup(0, 0, 2, true));
    // The index must fall back to -1. Otherwise the second Setup, with the same keys and optimised
    // loading, would take the court as already loaded and skip it.
    EXPECT_EQ(-1, stage.GetCourtIndex());
    bed.engine.failingFiles.clear();
    EXPECT_TRUE(stage.Setup(0, 0, 2, true));
    EXPECT_EQ(0, stage.GetCourtIndex());
    ASSERT_EQ(1u, stage.GetWorldObjects().size());
}

TEST_F(MatchStage, ReleaseRemovesEveryCollisionMeshFromTheHighestDown)
{
    ASSERT_TRUE(stage.Setup(0, 0, 2, true));
    // These two do not come from the stage, but Release clears the engine's whole list.
    bed.engine.collisionMeshes.push_back("Town.Dat");
    bed.engine.collisionMeshes.push_back("House.Dat");
    stage.Release();
    EXPECT_TRUE(bed.engine.collisionMeshes.empty());
    // Removal is by index, and taking out a mesh moves the later ones down. Going 2, 1, 0 keeps
    // the remaining indexes valid; going up, index 1 would be House.Dat once index 0 was gone.
    const std::vector<std::string> expected = { "RemoveCollisionMesh 2 House.Dat", "RemoveCollisionMesh 1 Town.Dat",
                                                std::string("RemoveCollisionMesh 0 ") + kCollision };
    EXPECT_EQ(expected, bed.engine.Calls("RemoveCollisionMesh"));
    EXPECT_EQ(-1, stage.GetCourtIndex());
}

TEST_F(MatchStage, ReleaseStopsItsEffectsAndLetsEverythingGo)
{
    ASSERT_TRUE(stage.Setup(0, 0, 2, true));
    ASSERT_EQ(1u, stage.GetPlayingEffects().size());
    // The handle and the emitter are fetched while the stage still holds them. The engine keeps
    // its records after a release, so their flags can be read afterwards.
    const int playing = stage.GetPlayingEffects()[0];
    RecordingParticle* dust = bed.engine.particles.at(0).get();
    stage.Release();
    EXPECT_EQ(1u, bed.engine.Calls("StopEffect " + std::to_string(playing)).size());
    EXPECT_TRUE(bed.engine.FindObject(kTutorialWorld)->released);
    EXPECT_TRUE(bed.engine.FindObject("Res/Char/Char00/Char00.Dat")->released);
    EXPECT_TRUE(bed.engine.FindObject("Res/Sky/Sky00/TU_Sky.dat")->released);
    EXPECT_TRUE(bed.engine.effects.at(0)->released);
    EXPECT_TRUE(dust->selfDestruct);
    EXPECT_EQ(nullptr, stage.GetSky());
}

TEST_F(MatchStage, BuildsTheSampleCourtFromItsFile)
{
    ASSERT_TRUE(stage.Setup(0, 0, 2, true));
    EXPECT_EQ(MatchLog{ "SetObjectTint 40 40 60 128" }, bed.engine.Calls("SetObjectTint"));
    EXPECT_EQ(MatchLog{ "SetFogColor 125 125 200" }, bed.engine.Calls("SetFogColor"));
    ASSERT_NE(nullptr, stage.GetSky());
    EXPECT_EQ(0, stage.GetSky()->GetCurrentIndex());
    EXPECT_EQ(MatchLog{ std::string(kTutorialWorld) + ".SetShadowReceiver 1" },
              bed.engine.Calls(std::string(kTutorialWorld) + ".SetShadowReceiver"));
    ASSERT_EQ(2u, stage.GetStageObjects().size());
    // A skinned character with its head bone takes the dust; the ball has no bone and no emitter.
    EXPECT_EQ(1u, bed.engine.particles.size());
    EXPECT_EQ(nullptr, stage.GetStageObjects()[1]->GetEmitter());
    // Three sections: a keep-alive for each.
    EXPECT_EQ(std::vector<int16_t>({ 4003, 4003, 4003 }), bed.session.SentCommands());
}

TEST_F(MatchStage, SkipsTheDetailSectionAtLowerObjectDetail)
{
    ASSERT_TRUE(stage.Setup(0, 0, 1, true));
    EXPECT_EQ(1u, stage.GetStageObjects().size());
    // The section that is left out still sends its keep-alive, so the count is the same as at full
    // detail.
    EXPECT_EQ(std::vector<int16_t>({ 4003, 4003, 4003 }), bed.session.SentCommands());
}

TEST_F(MatchStage, SendsNoKeepAliveWhileTheSessionRefusesRequests)
{
    bed.session.mode = 1;
    ASSERT_TRUE(stage.Setup(0, 0, 2, true));
    EXPECT_TRUE(bed.session.sent.empty());
}

TEST_F(MatchStage, MakesWhatItCanOfAStageFile)
{
    struct Case
    {
        const char* failing;
        bool ok;
        size_t decorations;
        const char* why;
    };
    // Only the world is essential here. The other failures cost at most the one item, and the
    // effect keeps its record in each row that succeeds.
    const Case cases[] = {
        { "Res/Char/Char00/Char00.Dat", true, 1, "a decoration that cannot be made is left out" },
        { "EftA/EF_Hit_A.eft", true, 2, "an effect that cannot be made keeps its record" },
        { "Res/Sky/Sky00/TU_Sky.dat", true, 2, "a sky that cannot be made leaves no sky" },
        { kTutorialWorld, false, 0, "no court without its world" },
    };
    for (const Case& c : cases)
    {
        MatchTestBed caseBed(5);
        caseBed.engine.failingFiles.insert(c.failing);
        CMatchStage caseStage(&caseBed.engine);
        EXPECT_EQ(c.ok, caseStage.Setup(0, 0, 2, true)) << c.why;
        EXPECT_EQ(c.decorations, caseStage.GetStageObjects().size()) << c.why;
        EXPECT_EQ(c.ok ? 1u : 0u, caseStage.GetEffects().size()) << c.why;
    }
}

TEST_F(MatchStage, AnEffectWithoutItsFilePlaysNothing)
{
    bed.engine.failingFiles.insert("EftA/EF_Hit_A.eft");
    ASSERT_TRUE(stage.Setup(0, 0, 2, true));
    EXPECT_TRUE(stage.GetPlayingEffects().empty());
    // The record stays with a null effect, so code that goes through the effects has to check for
    // it.
    EXPECT_EQ(nullptr, stage.GetEffects().at(0).m_effect);
}

TEST_F(MatchStage, ADecorationWithoutAStartPositionStartsAtARandomOne)
{
    StageDecoration tree;
    tree.m_file = "Tree.dat";
    tree.m_animIndex = 3;
    StageDecoration started = tree;
    started.m_animPos = 0.5f;
    // Seeding twice with 9 makes the stage draw the same number as the test. This holds only while
    // AddStageObject takes the position from its first call to rand; a draw of 41 would start the
    // animation at 0.41.
    std::srand(9);
    const int drawn = std::rand() % 100;
    std::srand(9);
    stage.AddStageObject(tree, D3DXVECTOR3(0, 0, 0), 0.0f);
    stage.AddStageObject(started, D3DXVECTOR3(0, 0, 0), 0.0f);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "Tree.dat.PlayAnimation 3 %g 0", drawn / 100.0f);
    const MatchLog plays = bed.engine.Calls("Tree.dat.PlayAnimation");
    EXPECT_EQ(MatchLog({ expected, "Tree.dat.PlayAnimation 3 0.5 0" }), plays);
}

// Each section's keep-alive goes out as the section is read, before what it names is made, so a
// long load keeps the server's connection alive all along.
TEST_F(MatchStage, SendsEachSectionsKeepAliveBeforeMakingIt)
{
    EngineLoggedSession session(&bed.engine.log);
    // Declared after the session, so the hand-down ends before the session is destroyed.
    ScopedHandDown<IMainSession, SetMainSession> handed(&session);
    std::string text = CourtText(kCourtSections);
    CStageInfo info;
    ASSERT_TRUE(info.Parse(TextStream(text).get(), 0, 2, &stage));
    MatchLog steps;
    // Keeps the sends and one telling call for each thing made, and cuts each entry at its first
    // space: "send 4003" becomes "send".
    for (const std::string& entry : bed.engine.log)
    {
        if (entry.rfind("send ", 0) == 0 || entry.rfind("CreateKepEffect ", 0) == 0 ||
            entry.find(".SetShadowReceiver") != std::string::npos ||
            entry.find(".SetWorldMatrix") != std::string::npos || entry.find(".PlayAnimation") != std::string::npos)
            steps.push_back(entry.substr(0, entry.find(' ')));
    }
    // The world has no send before it, since keep-alives belong to the sections after [Default].
    const MatchLog expected = { "World.dat.SetShadowReceiver", "send", "Stands.dat.SetWorldMatrix", "send",
                                "Tree.dat.PlayAnimation",      "send", "CreateKepEffect",           "send",
                                "Crowd.dat.SetWorldMatrix" };
    EXPECT_EQ(expected, steps);
    EXPECT_EQ(std::vector<int16_t>({ 4003, 4003, 4003, 4003 }), session.SentCommands());
}

// A section that cannot be made ends the load; what the sections before it made stays until the
// stage is released.
TEST_F(MatchStage, KeepsWhatItMadeBeforeALaterSectionFailsUntilItIsReleased)
{
    bed.engine.failingFiles.insert("Crowd.dat");
    std::string text = CourtText(kCourtSections);
    CStageInfo info;
    // Unlike a decoration or an effect, an [Object] that cannot be made fails the whole load.
    // Parse does not clean up after itself, so the caller has to release the stage.
    EXPECT_FALSE(info.Parse(TextStream(text).get(), 0, 2, &stage));
    ASSERT_EQ(2u, stage.GetWorldObjects().size()) << "the world and the stands";
    EXPECT_EQ(1u, stage.GetStageObjects().size());
    EXPECT_EQ(1u, stage.GetEffects().size());
    // The fourth went out before Crowd.dat was tried, so the failing section is counted too.
    EXPECT_EQ(std::vector<int16_t>({ 4003, 4003, 4003, 4003 }), bed.session.SentCommands());
    stage.Release();
    EXPECT_TRUE(bed.engine.FindObject("World.dat")->released);
    EXPECT_TRUE(bed.engine.FindObject("Stands.dat")->released);
    EXPECT_TRUE(bed.engine.FindObject("Tree.dat")->released);
    EXPECT_TRUE(stage.GetWorldObjects().empty() && stage.GetStageObjects().empty() && stage.GetEffects().empty());
}

}
