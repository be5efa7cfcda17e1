/*
 * Plays effects through the engine or the manager and follows their instances until they are
 * removed. UpdateAll moves phases and texture frames; RenderAll fills the part matrices and
 * alphas, draws, and drops finished one-shots. The manager is a singleton, so the fixture empties
 * it before and after a test. Instances are reached by position, oldest first, and those behind a
 * removed one move down. Matrices and alphas belong to the effect, so they show what its latest
 * render left.
 */
#include "tests/scene/effects/EffectFixtureTest.h"

#include "engine/foundation/KepResourceEntry.h"
#include "engine/include/IKepEffTrailObj.h"
#include "engine/include/KepExports.h"
#include "engine/scene/KepVertexBuffer.h"
#include "engine/scene/textures/KepTextureManager.h"
#include "engine/scene/textures/TextureData.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
// Holds one reference to each of two effects with four keys: hit is a one-shot of half a second,
// cube a loop of one second. The same time step therefore moves hit's phase twice as far.
struct EffectManagerTest : EffectFixtureTest
{
    KepEffectManager* manager = KepEffectManager::GetInstance();
    IKepEffect* hit = nullptr;
    IKepEffect* cube = nullptr;

    // The engine has to exist and the files have to be in place before the scan, and the scan has
    // to come before the effects are created by name.
    void SetUp() override
    {
        EffectFixtureTest::SetUp();
        Install("HitA.eft", "EftA/EF_Hit_A.eft");
        Install("CubeLoop.eft", "EftC/EF_Item_Cube_Loop.Eft");
        Install("NoTracks.eft", "EftA/Nothing.eft");
        Scan();
        ASSERT_EQ(0, scripted.engine->CreateKepEffect("Res/Effect/EftA/EF_Hit_A.eft", &hit));
        ASSERT_EQ(0, scripted.engine->CreateKepEffect("Res/Effect/EftC/EF_Item_Cube_Loop.Eft", &cube));
    }

    // Stops the instances while their effects and the engine still exist, then gives back the
    // references. A test that releases hit itself must set it to null, or it would be released
    // twice.
    void TearDown() override
    {
        manager->StopAll();
        if (hit != nullptr)
            hit->Release();
        if (cube != nullptr)
            cube->Release();
        EffectFixtureTest::TearDown();
    }

    KepEffect* Hit() { return static_cast<KepEffect*>(hit); }
    KepEffect* Cube() { return static_cast<KepEffect*>(cube); }
    // A missing index throws instead of reading past the end.
    KepEffectInstance* Instance(size_t index) { return manager->GetInstances().at(index); }
    ScriptedDirect3DDevice& Device() { return scripted.Device(); }

    // Returns the id of the new instance. An id is handed out only on request: playing with a null
    // id pointer leaves the instance at id 0 and uses up no number.
    int Play(IKepEffect* effect, int group = 0, float size = 1.0f, const D3DXVECTOR3* position = nullptr)
    {
        int id = 0;
        EXPECT_EQ(0, scripted.engine->PlayEffect(effect, size, position, nullptr, nullptr, &id, group));
        return id;
    }

    size_t DrawCount() { return Device().CountOf("DrawIndexedPrimitive"); }
};

// Direct3D matrices work on row vectors, so the translation is in the fourth row.
D3DXVECTOR3 Translation(const D3DXMATRIX& matrix)
{
    return D3DXVECTOR3(matrix._41, matrix._42, matrix._43);
}

void ExpectNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
}

// Reads u and v at byte 24 of the first vertex, from the buffer as it is to be drawn. A failed
// lock gives -1.
float FirstU(KepVertexBuffer* buffer)
{
    float uv[2] = {};
    if (FAILED(buffer->LockVertices()))
        return -1.0f;
    memcpy(uv, buffer->GetLockedVertices() + 24, sizeof(uv));
    buffer->UnlockVertices();
    return uv[0];
}
}

TEST_F(EffectManagerTest, TurnsThePhaseIntoFramesAndABlend)
{
    struct Case
    {
        KepEffect* (EffectManagerTest::*effect)();
        float phase;
        int frame;
        int next;
        float blend;
        const char* why;
    };
    // A loop has as many steps as keys, because its last key leads back to the first: 0.9 * 4 =
    // 3.6 is key 3, blended by 0.6 into key 0. A one-shot has one step fewer: 0.5 * 3 = 1.5 is key
    // 1, half-way to key 2, and at phase 1 the next key is held at 3.
    const Case cases[] = {
        { &EffectManagerTest::Cube, 0.9f, 3, 0, 0.6f, "a loop blends its last key into its first" },
        { &EffectManagerTest::Cube, 0.0f, 0, 1, 0.0f, "a loop starts on its first key" },
        { &EffectManagerTest::Hit, 1.0f, 3, 3, 0.0f, "a one-shot at its end shows its last key" },
        { &EffectManagerTest::Hit, 0.5f, 1, 2, 0.5f, "a one-shot spreads its keys over the whole run" },
    };
    for (const Case& testCase : cases)
    {
        KepEffectInstance instance;
        instance.m_phase = testCase.phase;
        KepEffectManager::ComputeFrames(*(this->*testCase.effect)(), &instance);
        EXPECT_EQ(testCase.frame, instance.m_frame) << testCase.why;
        EXPECT_EQ(testCase.next, instance.m_nextFrame) << testCase.why;
        EXPECT_NEAR(testCase.blend, instance.m_blend, 1e-5f) << testCase.why;
    }
    KepEffect single;
    single.m_frameCount = 1;
    KepEffectInstance instance;
    instance.m_phase = 0.5f;
    KepEffectManager::ComputeFrames(single, &instance);
    EXPECT_EQ(0, instance.m_nextFrame) << "a one-frame effect never blends past its key";
}

TEST_F(EffectManagerTest, AdvancesByTheEngineFrameTimeAndWrapsLoops)
{
    Play(hit);
    Play(cube);
    // Steps are in seconds and divided by each effect's length: 0.375 / 0.5 = 0.75 and 0.375 / 1 =
    // 0.375.
    manager->UpdateAll(0.375f);
    EXPECT_FLOAT_EQ(0.75f, Instance(0)->m_phase);
    EXPECT_FLOAT_EQ(0.375f, Instance(1)->m_phase);
    // Hit would reach 2.25 and is held at 1; cube reaches 1.125 and keeps 0.125.
    manager->UpdateAll(0.75f);
    EXPECT_FLOAT_EQ(1.0f, Instance(0)->m_phase) << "a one-shot stops at its end";
    EXPECT_NEAR(0.125f, Instance(1)->m_phase, 1e-5f) << "a loop keeps the fraction";
    // 0.125 - 0.25 = -0.125, which wraps to 0.875.
    manager->UpdateAll(-0.25f);
    EXPECT_NEAR(0.875f, Instance(1)->m_phase, 1e-5f) << "a negative step wraps up";
}

TEST_F(EffectManagerTest, EndsAnEffectWithoutLengthAtOnceInsteadOfDividingByIt)
{
    // Files without tracks may carry any length; such an effect only has to end.
    KepEffect timeless;
    manager->Play(&timeless, 1.0f, nullptr, nullptr, nullptr, nullptr, 0);
    manager->UpdateAll(0.1f);
    EXPECT_EQ(1.0f, Instance(0)->m_phase);
    KepEffect timelessLoop;
    timelessLoop.m_looping = 1;
    manager->Play(&timelessLoop, 1.0f, nullptr, nullptr, nullptr, nullptr, 0);
    manager->UpdateAll(0.1f);
    EXPECT_EQ(0.0f, Instance(1)->m_phase) << "a loop without length stands";
    // Three renders remove the finished one-shot and leave the loop.
    for (int render = 0; render < 3; ++render)
        manager->RenderAll();
    EXPECT_EQ(1u, manager->GetInstances().size());
    // The instances point to effects on this test's stack, so they must go before the effects do.
    manager->StopAll();
}

TEST_F(EffectManagerTest, RemovesAFinishedOneShotInItsThirdRender)
{
    Play(hit);
    // Far past the end; the phase stops at 1, and only the renders that follow count towards
    // removal.
    manager->UpdateAll(10.0f);
    manager->RenderAll();
    manager->RenderAll();
    EXPECT_EQ(1u, manager->GetInstances().size());
    manager->RenderAll();
    EXPECT_TRUE(manager->GetInstances().empty());

    Play(cube);
    manager->UpdateAll(10.0f);
    for (int render = 0; render < 4; ++render)
        manager->RenderAll();
    EXPECT_EQ(1u, manager->GetInstances().size()) << "loops never expire";
}

TEST_F(EffectManagerTest, AppendsTheNextGroupRunningAndPausesOneFarther)
{
    // Group 0 is there from the start.
    EXPECT_EQ(1, manager->GetGroupCount());
    // Group 1 is the next number, so it is appended as running. Group 5 would leave a gap, so
    // nothing is registered and its instance waits.
    Play(hit, 1);
    EXPECT_EQ(2, manager->GetGroupCount());
    EXPECT_EQ(1, Instance(0)->m_running);
    Play(hit, 5);
    EXPECT_EQ(2, manager->GetGroupCount()) << "group 5 registers nothing";
    EXPECT_EQ(0, Instance(1)->m_running);
    manager->UpdateAll(10.0f);
    for (int render = 0; render < 3; ++render)
        manager->RenderAll();
    // The instance of group 1 has run out and gone, so the paused one has moved to index 0.
    ASSERT_EQ(1u, manager->GetInstances().size()) << "a paused instance never reaches its end";
    EXPECT_EQ(0.0f, Instance(0)->m_phase);

    // Switching a group registers the ones up to it, hence six, and also reaches instances already
    // waiting.
    EXPECT_EQ(0, scripted.engine->SetEffectGroupRunning(5, true));
    EXPECT_EQ(1, Instance(0)->m_running);
    EXPECT_EQ(6, manager->GetGroupCount());
    EXPECT_EQ(0, scripted.engine->SetEffectGroupRunning(1, false));
    // An instance played into a stopped group starts paused.
    Play(hit, 1);
    EXPECT_EQ(0, Instance(1)->m_running);

    EXPECT_EQ(0, scripted.engine->StopAllEffects());
    // Stopping all forgets even group 0, which then counts as the next number and is appended as
    // running.
    EXPECT_EQ(0, manager->GetGroupCount());
    Play(hit, 0);
    EXPECT_EQ(1, Instance(0)->m_running) << "group 0 registers again after all stop";
}

TEST_F(EffectManagerTest, StopsTheOldestWithTheIdAndReleaseStopsTheOldestOfItsEffect)
{
    EXPECT_EQ(1, Play(hit));
    scripted.engine->PlayEffect(hit, 1.0f, nullptr, nullptr, nullptr, nullptr, 0);
    scripted.engine->PlayEffect(cube, 1.0f, nullptr, nullptr, nullptr, nullptr, 0);
    // The list is now hit 1, hit without id, cube without id, cube 2.
    EXPECT_EQ(2, Play(cube));
    EXPECT_EQ(0, scripted.engine->StopEffect(0));
    ASSERT_EQ(3u, manager->GetInstances().size());
    EXPECT_EQ(1, Instance(0)->m_id);
    EXPECT_EQ(Cube(), Instance(1)->m_effect) << "the oldest without an id went";
    // An unknown id is no error and changes nothing.
    EXPECT_EQ(0, scripted.engine->StopEffect(99));
    EXPECT_EQ(3u, manager->GetInstances().size());

    IKepEffect* again = nullptr;
    ASSERT_EQ(0, scripted.engine->CreateKepEffect("Res/Effect/EftC/EF_Item_Cube_Loop.Eft", &again));
    // Giving back a reference stops one instance of that effect, even while other references
    // remain. The cube without id goes, leaving hit 1 and cube 2.
    again->Release();
    ASSERT_EQ(2u, manager->GetInstances().size());
    EXPECT_EQ(2, Instance(1)->m_id) << "only the oldest cube instance stops";

    // Not 0, to show that a refused play clears the id.
    int id = 7;
    EXPECT_EQ(1, scripted.engine->PlayEffect(nullptr, 1.0f, nullptr, nullptr, nullptr, &id, 0));
    EXPECT_EQ(0, id);
}

TEST_F(EffectManagerTest, KeepsAPlayedEffectLoadedThroughAPurgeUntilItsInstanceEnds)
{
    // Fetched now, because it is still read after the test has given up its reference to the
    // effect.
    KepResourceEntry* entry = Hit()->m_entry;
    Play(hit);
    Play(hit);
    // This stops the older of the two instances; the other keeps its own hold on the entry.
    hit->Release();
    ASSERT_EQ(1u, manager->GetInstances().size());
    // TearDown must not release it again.
    hit = nullptr;
    KepResourceManager::GetInstance()->PurgeUnused();
    EXPECT_NE(nullptr, entry->m_resource) << "the instance holds the entry";
    manager->UpdateAll(1.0f);
    manager->RenderAll();
    manager->RenderAll();
    manager->RenderAll();
    EXPECT_TRUE(manager->GetInstances().empty());
    // With the last instance gone nothing holds the entry, so the purge unloads the effect; the
    // entry itself stays.
    KepResourceManager::GetInstance()->PurgeUnused();
    EXPECT_EQ(nullptr, entry->m_resource);
}

TEST_F(EffectManagerTest, DrawsNothingForAnEffectWithoutTracks)
{
    IKepEffect* nothing = nullptr;
    ASSERT_EQ(0, scripted.engine->CreateKepEffect("Res/Effect/EftA/Nothing.eft", &nothing));
    Play(nothing);
    Device().ClearCalls();
    manager->RenderAll();
    EXPECT_EQ(0u, DrawCount());
    manager->StopAll();
    nothing->Release();
}

TEST_F(EffectManagerTest, DrawsOpaqueMaterialsFirstAndBlendsEachTranslucentOneByItsFlag)
{
    Play(cube);
    Play(hit);
    Device().ClearCalls();
    EXPECT_EQ(0, scripted.engine->UpdateAndRenderEffects());
    // Pass 0: the cube; pass 1: the glow, the additive flash, the blended ring.
    const std::vector<ScriptedDirect3DDevice::Call> draws = Device().CallsOf("DrawIndexedPrimitive");
    ASSERT_EQ(4u, draws.size());
    std::vector<DWORD> destBlends;
    std::vector<DWORD> zWrites;
    const std::vector<ScriptedDirect3DDevice::Call>& calls = Device().Calls();
    // Draw calls do not carry their render states, so the log is replayed: the latest value of
    // each state is remembered and noted at each draw.
    DWORD destBlend = 0, zWrite = 0, ambient = 0, ambientAtFirstDraw = 0;
    for (const ScriptedDirect3DDevice::Call& call : calls)
    {
        if (call.method == "SetRenderState" && call.args[0] == D3DRS_AMBIENT)
            ambient = static_cast<DWORD>(call.args[1]);
        if (call.method == "SetRenderState" && call.args[0] == D3DRS_DESTBLEND)
            destBlend = static_cast<DWORD>(call.args[1]);
        if (call.method == "SetRenderState" && call.args[0] == D3DRS_ZWRITEENABLE)
            zWrite = static_cast<DWORD>(call.args[1]);
        if (call.method == "DrawIndexedPrimitive")
        {
            if (destBlends.empty())
                ambientAtFirstDraw = ambient;
            destBlends.push_back(destBlend);
            zWrites.push_back(zWrite);
        }
    }
    // In draw order: cube, glow, flash, ring. Only the additive flash adds to the target at full
    // strength.
    EXPECT_EQ((std::vector<DWORD>{ D3DBLEND_INVSRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA }),
              destBlends);
    // Only the opaque cube writes depth, so a translucent part cannot hide one drawn after it.
    EXPECT_EQ((std::vector<DWORD>{ TRUE, FALSE, FALSE, FALSE }), zWrites);
    EXPECT_EQ(D3DPT_TRIANGLELIST, static_cast<D3DPRIMITIVETYPE>(draws[0].args[0]));
    // Arguments 3 and 5 of DrawIndexedPrimitive are the vertex count and the primitive count.
    EXPECT_EQ(24u, draws[0].args[3]) << "the cube's vertices";
    EXPECT_EQ(12u, draws[0].args[5]) << "and its faces";
    EXPECT_EQ(0xFFFFFFFFu, ambientAtFirstDraw);
}

TEST_F(EffectManagerTest, FadesAPartByItsOpacityAndSkipsItWhenInvisible)
{
    Play(hit);
    // Half of the half-second run: phase 0.5, and 0.5 * 3 steps is frame 1.5.
    manager->UpdateAll(0.5f * 0.5f);
    Device().ClearCalls();
    manager->RenderAll();
    EXPECT_NEAR(0.375f, Hit()->m_partAlphas[0], 1e-5f) << "half-way between 0.5 and 0.25 at frame 1.5";
    // Past the end, so the last key holds. There the flash has opacity 0 and is left out, while
    // the ring is still opaque.
    manager->UpdateAll(1.0f);
    Device().ClearCalls();
    manager->RenderAll();
    EXPECT_EQ(0.0f, Hit()->m_partAlphas[0]);
    EXPECT_EQ(1u, DrawCount()) << "only the ring is drawn";
    EXPECT_NEAR(1.0f, Device().Material().Diffuse.a, 1e-5f);
}

TEST_F(EffectManagerTest, PlacesPlainPartsInTheWorldAndBillboardsWithoutItsRotation)
{
    const D3DXVECTOR3 position(10.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 direction(1.0f, 0.0f, 0.0f);
    scripted.engine->PlayEffect(cube, 2.0f, &position, &direction, nullptr, nullptr, 0);
    D3DXMATRIX view;
    D3DXMatrixRotationY(&view, 0.5f);
    // The view gets a translation so that the last check can show the billboard drops it.
    view._41 = 3.0f;
    scripted.engine->SetTransform(D3DTS_VIEW, &view);
    manager->RenderAll();
    // The direction +x turns the track's +z into +x; the size doubles the offsets.
    const D3DXMATRIX& cubeMatrix = Cube()->m_partMatrices[1];
    // The key offset of 2 along z turns to x and doubles to 4: 10 + 4 = 14.
    ExpectNear(D3DXVECTOR3(14.0f, 0.0f, 0.0f), Translation(cubeMatrix), "the cube's key offset, turned and scaled");
    // With row vectors the length of the first row is the scale along x.
    EXPECT_NEAR(2.0f, D3DXVec3Length(reinterpret_cast<const D3DXVECTOR3*>(&cubeMatrix._11)), 1e-4f) << "its scale";
    const D3DXMATRIX& glowMatrix = Cube()->m_partMatrices[0];
    // The same turn takes +x to -z, and an offset of 1 doubles to 2. Only the place follows the
    // world's turn; the facing comes from the camera.
    ExpectNear(D3DXVECTOR3(10.0f, 0.0f, -2.0f), Translation(glowMatrix), "the glow's +x offset, turned by the world");
    D3DXMATRIX expectedTurn;
    D3DXMatrixRotationY(&expectedTurn, 0.5f);
    // The transpose of a pure rotation is its inverse.
    D3DXMatrixTranspose(&expectedTurn, &expectedTurn);
    EXPECT_NEAR(2.0f * expectedTurn._11, glowMatrix._11, 1e-4f) << "the camera's inverse turn, scaled";
    EXPECT_NEAR(2.0f * expectedTurn._13, glowMatrix._13, 1e-4f);
    EXPECT_EQ(0.0f, manager->GetBillboard()._41) << "the billboard has no translation";
}

TEST_F(EffectManagerTest, MovesTextureOffsetsBlendedInModeOneAndHeldInModeTwo)
{
    Play(cube);
    // 0.375 * 4 steps of the loop is frame 1.5.
    manager->UpdateAll(0.375f);
    manager->RenderAll();
    // Frame 1.5: mode 1 gives u 0.375, mode 2 the key's 0.25 (plus each vertex's own u for kind 4).
    KepVertexBuffer* glow = Cube()->m_mesh.GetPart(0)->m_variants[0]->m_materials[0].m_buffer;
    KepVertexBuffer* box = Cube()->m_mesh.GetPart(1)->m_variants[0]->m_materials[0].m_buffer;
    float glowSource[2], boxSource[2];
    // The source vertices keep their authored values, so the expected shift is measured from them
    // and not from the buffer the render has changed.
    memcpy(glowSource, glow->GetSourceVertices().data() + 24, sizeof(glowSource));
    memcpy(boxSource, box->GetSourceVertices().data() + 24, sizeof(boxSource));
    EXPECT_NEAR(glowSource[0] + 0.375f, FirstU(glow), 1e-5f);
    EXPECT_NEAR(boxSource[0] + 0.25f, FirstU(box), 1e-5f);
}

TEST_F(EffectManagerTest, AnimatesAnImageListOnlyWhenItsFramesLast)
{
    KepTextureRecord* record =
        Cube()->m_mesh.GetPart(1)->m_variants[0]->m_materials[0].m_slots[0].front()->m_textures.front();
    // The record is made to point to a local list for each case, so the real texture is kept to be
    // put back.
    TextureData* kept = record->resource;
    struct Case
    {
        std::vector<int> numbers;
        bool animated;
        float period;
    };
    // Numbers that are all 0 give a period of 0, and such a list stands still on its first frame.
    const Case cases[] = {
        { { 3, 6 }, true, 0.3f },
        { { 0, 0 }, false, 0.0f },
    };
    for (const Case& testCase : cases)
    {
        TextureData list;
        list.m_isImageList = 1;
        list.m_frameNumbers = testCase.numbers;
        record->resource = &list;
        Play(cube);
        manager->RenderAll();
        KepEffectInstance* instance = Instance(0);
        EXPECT_EQ(testCase.animated, instance->m_texAnimated != 0);
        EXPECT_NEAR(testCase.period, instance->m_texPeriod, 1e-5f);
        manager->UpdateAll(0.2f);
        EXPECT_EQ(testCase.animated ? 1 : 0, instance->m_texFrame) << "0.2 of 0.3 seconds is the second of two frames";
        // The instance goes first, then the real texture returns, both before the local list is
        // destroyed at the end of the pass.
        manager->StopAll();
        record->resource = kept;
    }
}

TEST_F(EffectManagerTest, AnswersEveryEffectAndTrailOperationWithoutTracing)
{
    // Puts a known text in place as the last trace message. A trace from any call below would
    // replace it, so finding it unchanged at the end proves that they were silent.
    KepTraceA("before the operations\n");
    int id = 0;
    EXPECT_EQ(0, scripted.engine->PlayEffect(hit, 1.0f, nullptr, nullptr, nullptr, &id, 0));
    EXPECT_EQ(0, scripted.engine->SetEffectGroupRunning(0, false));
    EXPECT_EQ(0, scripted.engine->UpdateAndRenderEffects());
    EXPECT_EQ(0, scripted.engine->StopEffect(id));
    EXPECT_EQ(0, scripted.engine->StopAllEffects());
    EXPECT_EQ(0, scripted.engine->SetEffectSpeed(0.5f));
    IKepEffTrailObj* trail = nullptr;
    EXPECT_EQ(0, scripted.engine->CreateKepTrail(0, &trail));
    ASSERT_NE(nullptr, trail);
    trail->Release();
    EXPECT_STREQ("before the operations\n", KepGetTraceMsgA());
}
