/*
 * Drives the particle manager as a frame does and checks what reaches a scripted device, then
 * loads scene files that fill the manager with emitters. Add hands a built emitter to the manager,
 * and Frame updates, gathers quads into buckets and renders. Render states and textures are
 * recorded by hooks on the engine double, while draw calls are read from its device. The scene
 * fixture extends the first one with encrypted definitions in a temporary folder. Both work on the
 * single manager of the process, so its state is cleared around each test.
 */
#include "engine/scene/effects/KepParticleMgr.h"
#include "engine/include/KepExports.h"
#include "engine/scene/effects/KepParticleDefinition.h"
#include "engine/scene/effects/KepParticleScene.h"
#include "tests/support/engine/ScriptedGuiEngine.h"
#include "tests/support/files/SetFileWriter.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
bool TraceHas(const char* text)
{
    return std::string(KepGetTraceMsgA()).find(text) != std::string::npos;
}

// The manager is one per process: each test starts it empty and hands it the double.
class ParticleMgrTest : public testing::Test
{
protected:
    ParticleMgrTest()
    {
        using testing::_;
        // The textures the double can supply. An emitter that asks for another name ends up
        // without one.
        gui.files = { "spark", "Spark2", "smoke" };
        // Keeps each state call in order, so a state the manager does not send again is absent
        // from the record.
        ON_CALL(gui.engine, SetRenderState(_, _))
            .WillByDefault(testing::Invoke(
                [this](D3DRENDERSTATETYPE state, DWORD value)
                {
                    states.emplace_back(state, value);
                    return static_cast<HRESULT>(D3D_OK);
                }));
        ON_CALL(gui.engine, SetTexture(_, _))
            .WillByDefault(testing::Invoke(
                [this](DWORD, IDirect3DBaseTexture9* texture)
                {
                    textures.push_back(texture);
                    return static_cast<HRESULT>(D3D_OK);
                }));
        // Tests look emitters up by number from 1, which needs a manager with nothing left from an
        // earlier test.
        manager->ResetForTests();
        manager->Init(&gui.engine);
    }

    ~ParticleMgrTest() override
    {
        // The body of the destructor runs before the members are destroyed, so the emitters go
        // while their engine still exists. The manager then drops its pointer to the double, which
        // is about to disappear.
        manager->ResetForTests();
        manager->Init(nullptr);
    }

    // An emitter of count particles, all born at once and living long, at z.
    KepParticleEmit* Add(const char* name, const char* texture, int src, int dest, int count, float z,
                         bool autoLoaded = false)
    {
        SSParam params;
        KepSetParticleDefaults(&params);
        params.m_framerate = 20;
        params.m_pqType = 1;
        params.m_pqQuantity = static_cast<uint32_t>(count);
        params.m_ptDisplayUntil = 100;
        params.m_ptLife = 100;
        params.m_psSize = 1.0f;
        params.m_subTexCount = 1;
        params.m_srcBlend = src;
        params.m_destBlend = dest;
        std::strcpy(params.m_ssName, name);
        std::strcpy(params.m_exVecListStart, "NULL");
        std::strcpy(params.m_exVecListEnd, "NULL");
        std::strcpy(params.m_texturePath, texture);
        KepParticleEmit* emitter = new KepParticleEmit(&gui.engine);
        D3DXVECTOR3 position(0.0f, 0.0f, z);
        emitter->SetPosition(&position, true);
        emitter->SetAutoLoaded(autoLoaded);
        emitter->SetDefinition(&params);
        emitter->Build();
        // The manager owns the emitter from here on, so the returned pointer is good only until
        // the manager removes it.
        return manager->AddEmitter(emitter);
    }

    // Update must come first with a step above zero, since particles of age zero give no quads.
    // FillBuckets then collects what Render sorts and draws.
    void Frame(float dt)
    {
        manager->Update(dt);
        manager->FillBuckets();
        manager->Render();
    }

    // Gives the first index and the triangle count of each indexed draw. A quad uses 6 indices and
    // 2 triangles, so a run that begins at quad n starts at index 6 * n.
    std::vector<std::pair<UINT, UINT>> IndexedDraws()
    {
        std::vector<std::pair<UINT, UINT>> draws;
        for (const ScriptedDirect3DDevice::DrawCall& draw : gui.direct3d.Device().Draws())
        {
            if (draw.method == "DrawIndexedPrimitive")
                draws.emplace_back(draw.start, draw.primitiveCount);
        }
        return draws;
    }

    std::vector<DWORD> StatesOf(D3DRENDERSTATETYPE wanted)
    {
        std::vector<DWORD> values;
        for (const auto& state : states)
        {
            if (state.first == wanted)
                values.push_back(state.second);
        }
        return values;
    }

    ScriptedGuiEngine gui;
    KepParticleMgr* manager = KepParticleMgr::GetInstance();
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> states;
    std::vector<IDirect3DBaseTexture9*> textures;
};
}

TEST_F(ParticleMgrTest, BucketsByTextureNameAndBlends)
{
    // The first two emitters agree in texture and both blends, so their 2 + 3 quads share a
    // bucket. The third differs only in its destination blend and the fourth only in its texture,
    // and each gets its own.
    Add("a", "spark", 5, 6, 2, 0.0f)->SetRepeatCount(1);
    Add("b", "spark", 5, 6, 3, 0.0f)->SetRepeatCount(1);
    Add("c", "spark", 5, 2, 1, 0.0f)->SetRepeatCount(1);
    Add("d", "Spark2", 5, 6, 1, 0.0f)->SetRepeatCount(1);
    manager->Update(10.0f);
    manager->FillBuckets();
    ASSERT_EQ(3u, manager->GetBuckets().size());
    EXPECT_EQ(5, manager->GetBuckets()[0].m_quadCount) << "two handles of one texture share a bucket";
    EXPECT_EQ(1, manager->GetBuckets()[1].m_quadCount);
    EXPECT_STREQ("Spark2", manager->GetBuckets()[2].m_textureName);
}

TEST_F(ParticleMgrTest, DrawsRunsFarToNearWithStatesBetweenThem)
{
    Add("near", "spark", 5, 6, 1, 10.0f)->SetRepeatCount(1);
    Add("middle", "smoke", 1, 6, 1, 20.0f)->SetRepeatCount(1);
    Add("far", "spark", 5, 6, 1, 30.0f)->SetRepeatCount(1);
    Frame(10.0f);
    // Each run is one quad, drawn in the order z = 30, 20, 10. The far and near emitters share a
    // bucket, but the other texture lies between them in depth, so they cannot be joined into one
    // draw.
    const std::vector<std::pair<UINT, UINT>> expected = { { 0, 2 }, { 6, 2 }, { 12, 2 } };
    EXPECT_EQ(expected, IndexedDraws());
    EXPECT_EQ(3u, textures.size());
    // The first run sets both blends, the blend 1 of the second run included.
    EXPECT_EQ((std::vector<DWORD>{ 5, 1, 5 }), StatesOf(D3DRS_SRCBLEND));
    // The destination blend is the same in all three runs, so it is sent once.
    EXPECT_EQ((std::vector<DWORD>{ 6 }), StatesOf(D3DRS_DESTBLEND));
}

TEST_F(ParticleMgrTest, DrawsOnlyThe1500FarthestQuads)
{
    Add("near", "spark", 5, 6, 800, 10.0f)->SetRepeatCount(1);
    Add("far", "spark", 7, 9, 800, 20.0f)->SetRepeatCount(1);
    Frame(10.0f);
    // All 800 far quads come first, as 1600 triangles. The near emitter gets the 700 places left,
    // starting at index 800 * 6 = 4800 with 1400 triangles, and its other 100 quads are not drawn.
    const std::vector<std::pair<UINT, UINT>> expected = { { 0, 1600 }, { 4800, 1400 } };
    EXPECT_EQ(expected, IndexedDraws());
    EXPECT_EQ((std::vector<DWORD>{ D3DBLEND_ONE, 5 }), StatesOf(D3DRS_SRCBLEND)) << "blend 7 draws as one";
}

// The source blend runs through 1 to 11 and the destination blend is 1 for the first eleven
// emitters and 2 for the rest. No pair repeats, so each emitter fills a bucket of its own.
TEST_F(ParticleMgrTest, SortsOnlyTheFirst32000QueuedQuads)
{
    // 22 full buckets (one per blend pair) queue 33000 quads; the farthest bucket comes last.
    for (int index = 0; index < 22; ++index)
        Add("full", "spark", 1 + index % 11, 1 + index / 11, 1500, static_cast<float>(index))->SetRepeatCount(1);
    Frame(10.0f);
    ASSERT_EQ(22u, manager->GetBuckets().size());
    // Only 500 quads of the last bucket found a place; the rest of the 1500 drawn are the next farthest.
    const std::vector<std::pair<UINT, UINT>> expected = { { 0, 1000 }, { 3000, 2000 } };
    // The first 21 buckets take 31500 places, leaving 500 for the last one at z = 21. Those are
    // drawn first as 1000 triangles, and 1000 quads from z = 20 follow at index 500 * 6 = 3000.
    EXPECT_EQ(expected, IndexedDraws());
}

TEST_F(ParticleMgrTest, KeepsABucketTo1500Quads)
{
    Add("a", "spark", 5, 6, 1000, 0.0f)->SetRepeatCount(1);
    Add("b", "spark", 5, 6, 1000, 0.0f)->SetRepeatCount(1);
    manager->Update(10.0f);
    manager->FillBuckets();
    ASSERT_EQ(1u, manager->GetBuckets().size());
    // The 500 quads above the limit are dropped. They do not open a second bucket with the same
    // texture and blends.
    EXPECT_EQ(1500, manager->GetBuckets()[0].m_quadCount);
}

TEST_F(ParticleMgrTest, LooksEmittersUpWithTheirTraces)
{
    EXPECT_EQ(nullptr, manager->GetEmitterById(1));
    EXPECT_TRUE(TraceHas("There's no emitters currently in the manager! Cannot retrieve. \n"));
    KepParticleEmit* first = Add("Hit", "spark", 5, 6, 1, 0.0f, true);
    Add("Plain", "spark", 5, 6, 1, 0.0f);
    EXPECT_EQ(first, manager->GetEmitterById(1));
    EXPECT_EQ(nullptr, manager->GetEmitterById(9));
    EXPECT_TRUE(TraceHas("Emitter with uniqueID: 9 not found. Returning NULL. \n"));
    // Names match without regard to letter case. The flag must agree with the emitter's
    // auto-loaded mark, which is why the same name is not found with false.
    EXPECT_EQ(first, manager->GetEmitter("hit", true));
    EXPECT_EQ(nullptr, manager->GetEmitter("hit", false));
    EXPECT_TRUE(TraceHas("Emitter named 'hit' not found. Returning NULL. \n"));
    // An emitter counts as in use once it plays, so the free lookup finds the name but has nothing
    // to return. The trace quotes the caller's spelling, not the emitter's.
    first->Play();
    manager->Update(10.0f);
    EXPECT_EQ(nullptr, manager->GetFreeEmitter("HIT", true));
    EXPECT_TRUE(TraceHas("Emitter named 'HIT' was found but all are in-use. Use GetEmitter(\"HIT\") instead. \n"));
    // PlayEmitter considers only auto-loaded emitters, and this one was added without the mark.
    EXPECT_EQ(0, manager->PlayEmitter("Plain", nullptr, 1));
    EXPECT_TRUE(TraceHas("Emitter named 'Plain' not found. Returning '0'.\n"));
}

TEST_F(ParticleMgrTest, PlaysSceneEmittersByRepeat)
{
    EXPECT_EQ(0, manager->PlayEmitter("Hit", nullptr, 1));
    EXPECT_TRUE(TraceHas("There are no emitters currently in the manager! Nothing to show! \n"));
    KepParticleEmit* first = Add("Hit", "spark", 5, 6, 1, 0.0f, true);
    KepParticleEmit* second = Add("Hit", "spark", 5, 6, 1, 0.0f, true);
    D3DXVECTOR3 place(1.0f, 2.0f, 3.0f);
    // Success returns the id of the emitter that was started, so 0 can stand for failure. A repeat
    // of 0 is taken as one play, and the -5 below is stored as -1, which repeats without end.
    EXPECT_EQ(1, manager->PlayEmitter("hit", &place, 0));
    EXPECT_EQ(1, first->GetRepeatCount());
    // The same frame: the first is taken, so the second starts.
    EXPECT_EQ(2, manager->PlayEmitter("HIT", &place, -5));
    EXPECT_EQ(-1, second->GetRepeatCount());
    EXPECT_EQ(0, manager->PlayEmitter("Hit", &place, 3));
    EXPECT_TRUE(TraceHas("Emitter named 'Hit' was found but all are in-use. Try again later. \n"));
    D3DXVECTOR3 where;
    EXPECT_EQ(place, *second->GetPosition(&where));
}

TEST_F(ParticleMgrTest, DisabledManagerFreezesAndHides)
{
    KepParticleEmit* emitter = Add("a", "spark", 5, 6, 4, 0.0f);
    emitter->SetRepeatCount(1);
    manager->SetEnabled(false);
    Frame(10.0f);
    // While the manager is disabled its update does not pass time on to the emitters, so playback
    // picks up later from where it stood.
    EXPECT_EQ(0.0f, emitter->GetElapsedTime());
    EXPECT_TRUE(IndexedDraws().empty());
    manager->SetEnabled(true);
    Frame(10.0f);
    // The four quads share texture and blends, so they go out in a single draw.
    EXPECT_EQ(1u, IndexedDraws().size());
}

TEST_F(ParticleMgrTest, DeletesSelfDestructedEmittersAndSkipsUntextured)
{
    // The manager deletes this emitter during the frame, so the pointer from Add must not be kept.
    Add("gone", "spark", 5, 6, 1, 0.0f)->SetSelfDestruct();
    Add("bare", "missing", 5, 6, 1, 0.0f)->SetRepeatCount(1);
    Frame(10.0f);
    // Only the self-destructed emitter is gone. The one without a texture stays in the manager
    // with its id of 2 and is merely left out of the buckets.
    EXPECT_EQ(1, manager->GetEmitterCount());
    EXPECT_TRUE(TraceHas(
        "No texture was loaded for emitter unqiueID: 2 named 'bare'. It will not be filled into render bucket.\n"));
    EXPECT_TRUE(IndexedDraws().empty());
    manager->RemoveAllEmitters();
    EXPECT_TRUE(TraceHas("All emitters have been removed. \n"));
    EXPECT_EQ(0, manager->GetEmitterCount());
}

namespace
{
const char kSceneKey[] = "particle scenes";

// A scene folder: encrypted definitions beside the plain scene files that name them.
class ParticleSceneTest : public ParticleMgrTest
{
protected:
    // Definitions are read with this key, so it has to be the one WriteDefinition encrypts with.
    // It is set outside the fixture's own state and is replaced by null after each test.
    ParticleSceneTest() { KepSetDataKey(kSceneKey); }
    ~ParticleSceneTest() override { KepSetDataKey(nullptr); }

    void WriteDefinition(const char* name, const char* ssName)
    {
        const std::string text = std::string("[Default]\nFramerate=20\nSS_Name=") + ssName +
                                 "\nPQ_Type=1\nPQ_Quantity=2\nPT_DisplayUntil=4\nPT_Life=4\nPS_Size=1\n"
                                 "EX_VecListStart=NULL\nEX_VecListEnd=NULL\nTexturePath=spark\nSubTexCount=1\n";
        // Written with the extension .set although Section names the file as .ssp, so the loader
        // has to swap the extension to find it.
        folder.WriteFile(std::string(name) + ".set", EncryptSetFile(text, kSceneKey));
    }

    // The caller's keys must end in a line break, because the header of the next section may
    // follow directly.
    std::string Section(const char* definition, const char* keys) const
    {
        return std::string("[Particle]\nFile=") + folder.Join(std::string(definition) + ".ssp") + "\n" + keys;
    }

    // Gives back the loader's result. Zero also covers a scene that stopped early at a bad
    // section, so the emitter count has to be checked as well.
    int Load(const std::string& text)
    {
        folder.WriteFile("scene.ini", text);
        return KepLoadParticleScene(&gui.engine, folder.Join("scene.ini").c_str());
    }

    TempDirectory folder;
};
}

TEST_F(ParticleSceneTest, CountThreeMakesThreeAutoLoadedEmittersPlayedInTurn)
{
    WriteDefinition("dust", "Dust");
    WriteDefinition("smoke", "Smoke");
    // The first section makes ids 1 to 3 under the overriding name, with the missing third part of
    // the position read as zero. The second has no keys of its own, so it makes one emitter that
    // keeps the name in its definition.
    ASSERT_EQ(0, Load("[Default]\n" +
                      Section("dust", "Name_Override=Court_Dust\nPosition=1,2\nScale_Size=2\nSpeed=0.5\nCount=3\n") +
                      Section("smoke", "")));
    ASSERT_EQ(4, manager->GetEmitterCount());
    for (int id = 1; id <= 3; ++id)
    {
        IKepEffParticleObj* emitter = manager->GetEmitterById(id);
        ASSERT_NE(nullptr, emitter);
        EXPECT_STREQ("Court_Dust", emitter->GetName());
        EXPECT_TRUE(emitter->IsAutoLoaded());
        EXPECT_EQ(0, emitter->GetRepeatCount()) << "scene emitters wait to be played";
        D3DXVECTOR3 where;
        EXPECT_EQ(D3DXVECTOR3(1.0f, 2.0f, 0.0f), *emitter->GetPosition(&where));
    }
    EXPECT_STREQ("Smoke", manager->GetEmitterById(4)->GetName());

    D3DXVECTOR3 place(0.0f, 0.0f, 5.0f);
    for (int id = 1; id <= 3; ++id)
    {
        // The emitter with the lowest id that is still free is chosen, so three calls start 1, 2
        // and 3 in turn.
        EXPECT_EQ(id, manager->PlayEmitter("court_dust", &place, 1));
        manager->Update(10.0f);
    }
    EXPECT_EQ(0, manager->PlayEmitter("Court_Dust", &place, 1)) << "all three are playing";
}

TEST_F(ParticleSceneTest, StopsAtTheFirstBadSectionAndKeepsWhatItMade)
{
    WriteDefinition("dust", "Dust");
    struct Case
    {
        const char* what;
        std::string text;
        int made;
    };
    // The first two cases put a good section after the bad one, and a count of 1 shows that it was
    // never reached. A count of zero or below is not an error and simply makes nothing.
    const Case cases[] = {
        { "a missing definition file",
          "[Default]\n" + Section("dust", "") + Section("missing", "") + Section("dust", ""), 1 },
        { "a section of another name", "[Default]\n" + Section("dust", "") + "[Other]\n" + Section("dust", ""), 1 },
        { "no Default section", Section("dust", ""), 0 },
        { "Count 0 and -2 make none", "[Default]\n" + Section("dust", "Count=0\n") + Section("dust", "Count=-2\n"), 0 },
    };
    for (const Case& test : cases)
    {
        // The emitters of the previous case would otherwise be included in this count.
        manager->RemoveAllEmitters();
        EXPECT_EQ(0, Load(test.text)) << test.what;
        EXPECT_EQ(test.made, manager->GetEmitterCount()) << test.what;
    }
    manager->RemoveAllEmitters();
    // Only a scene file that cannot be opened gives a result other than zero.
    EXPECT_EQ(1, KepLoadParticleScene(&gui.engine, folder.Join("no-such-scene.ini").c_str()));
    EXPECT_EQ(0, manager->GetEmitterCount());
}

TEST_F(ParticleSceneTest, CutsAHugeCountToTheGroupLimit)
{
    WriteDefinition("dust", "Dust");
    // The count comes straight from the file, so it has to be limited before emitters are made.
    // The load still succeeds with 256 of them and leaves a trace of the cut.
    ASSERT_EQ(0, Load("[Default]\n" + Section("dust", "Count=2000000000\n")));
    EXPECT_EQ(256, manager->GetEmitterCount());
    EXPECT_TRUE(TraceHas("is cut to 256 emitters")) << KepGetTraceMsgA();
}
