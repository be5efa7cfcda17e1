/*
 * Checks a ribbon-like trail swept by a two-point edge, using a scripted device that records calls
 * and can be told to refuse them. The shape tests init the trail, activate it and set the sample
 * interval to 0, so that moving the edge records a sample per update. The edge stays upright and
 * moves along x, which makes trail lengths plain differences of x. Results are read back from the
 * samples, the vertices built from them and the recorded draw calls.
 */
#include "engine/scene/effects/KepTrailEffObj.h"

#include "tests/support/engine/ScriptedEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The trail is declared after the scripted engine and is therefore destroyed first, while the
// render object it was built on still exists.
struct TrailTest : ::testing::Test
{
    ScriptedEngine scripted;
    std::unique_ptr<KepTrailEffObj> trail;

    void SetUp() override
    {
        ASSERT_EQ(0, scripted.Create());
        trail.reset(new KepTrailEffObj(scripted.engine->GetRender()));
    }

    // The edge: a unit upright at x.
    void MoveTo(float x, float dt = 10.0f)
    {
        const D3DXVECTOR3 a(x, 0.0f, 0.0f);
        const D3DXVECTOR3 b(x, 1.0f, 0.0f);
        // Update must answer 1 here even while the device refuses buffers; the uninitialised test
        // relies on that too.
        EXPECT_EQ(1, trail->Update(dt, &a, &b));
    }

    ScriptedDirect3DDevice& Device() { return scripted.Device(); }
};
}

TEST_F(TrailTest, StartsUninitialisedAndInitsWithItsDefaults)
{
    EXPECT_FALSE(trail->IsInitialised());
    EXPECT_FLOAT_EQ(30.0f, trail->GetMaxLength());
    EXPECT_TRUE(trail->IsAdditive());
    ASSERT_EQ(1, trail->Init(1, 0));
    EXPECT_EQ(2, trail->GetSampleCapacity()) << "Init (1, 0) is Init (2, 1)";
    EXPECT_EQ(1, trail->GetSubdivisions());
    // Points are capacity times subdivisions, here 2 x 1 and further down 15 x 2 = 30. Each point
    // has one vertex per side of the edge, hence the 4 vertices.
    EXPECT_EQ(2, trail->GetPointCount());
    EXPECT_FLOAT_EQ(60.0f, trail->GetMaxLength());
    EXPECT_FLOAT_EQ(0.2f, trail->GetShrinkTime());
    EXPECT_FLOAT_EQ(20.0f, trail->GetSampleInterval());
    EXPECT_FALSE(trail->IsVisible());
    const std::vector<KepTrailVertex>& vertices = trail->GetVertices();
    ASSERT_EQ(4u, vertices.size());
    EXPECT_EQ(1.0f, vertices[1].m_normal[0]);
    // Vertices 2 and 3 are the two sides of the second point: v runs across the trail, from 0 to
    // 1.
    EXPECT_EQ(0.0f, vertices[2].m_v);
    EXPECT_EQ(1.0f, vertices[3].m_v);

    ASSERT_EQ(1, trail->Init(15, 2));
    EXPECT_EQ(30, trail->GetPointCount()) << "a second Init rebuilds with the new sizes";
}

TEST_F(TrailTest, RefusesSizesWhoseIndicesDoNotFitSixteenBits)
{
    // 16385 x 2 points with two vertices each make 65540 vertices, past the last 16-bit index,
    // 65535. One sample fewer gives 65536, which just fits.
    EXPECT_EQ(0, trail->Init(16385, 2));
    EXPECT_FALSE(trail->IsInitialised());
    EXPECT_EQ(1, trail->Init(16384, 2)) << "65536 indices, 0 to 65535";
}

TEST_F(TrailTest, StaysUninitialisedWhenTheDeviceRefusesAndTriesAgainOnUpdate)
{
    // The refusal holds until another answer replaces it, so the retry inside the first MoveTo
    // fails as well.
    Device().Answer("CreateVertexBuffer", E_OUTOFMEMORY);
    EXPECT_EQ(0, trail->Init(10, 1));
    EXPECT_FALSE(trail->IsInitialised());
    MoveTo(0.0f);
    EXPECT_FALSE(trail->IsInitialised());
    Device().Answer("CreateVertexBuffer", D3D_OK);
    MoveTo(0.0f);
    EXPECT_TRUE(trail->IsInitialised());
    // The retry uses Update's own sizes, 20 x 2, and not the 10 x 1 of the failed Init.
    EXPECT_EQ(40, trail->GetPointCount()) << "Update inits with 20 segments of 2";
}

TEST_F(TrailTest, RecordsAtOnceThenAtTheInterval)
{
    ASSERT_EQ(1, trail->Init(10, 1));
    trail->SetActive(true);
    MoveTo(0.0f, 5.0f);
    EXPECT_EQ(1, trail->GetSampleCount()) << "the first update records";
    // Time counts from the recorded sample: 5 + 14 = 19 is too short and 1 more reaches 20. Had
    // the 5 ms of the first update counted, the third update would already have recorded.
    MoveTo(1.0f, 5.0f);
    EXPECT_EQ(1, trail->GetSampleCount());
    MoveTo(2.0f, 14.0f);
    EXPECT_EQ(1, trail->GetSampleCount()) << "19 of 20 milliseconds";
    MoveTo(3.0f, 1.0f);
    EXPECT_EQ(2, trail->GetSampleCount());
    // The sample takes the edge's position at the moment of recording; positions 1 and 2 leave no
    // trace.
    EXPECT_EQ(3.0f, trail->GetSamples()[1].m_a.x);

    trail->SetSampleInterval(0.0f);
    MoveTo(4.0f, 0.0f);
    MoveTo(5.0f, 0.0f);
    EXPECT_EQ(4, trail->GetSampleCount()) << "interval 0 records every update";
}

TEST_F(TrailTest, ShrinksAMotionlessTrailUntilItEmpties)
{
    ASSERT_EQ(1, trail->Init(10, 1));
    trail->SetActive(true);
    trail->SetSampleInterval(0.0f);
    // Six samples give five segments of length 1. The length is still 5 afterwards, so these 10 ms
    // updates took nothing off while the edge moved.
    for (int step = 0; step <= 5; ++step)
        MoveTo(static_cast<float>(step));
    ASSERT_NEAR(5.0f, trail->GetTotalLength(), 1e-4f);
    float before = trail->GetTotalLength();
    int updates = 0;
    // The cap of 20 ends the loop even if the trail stops shrinking.
    while (trail->GetSampleCount() > 0 && updates < 20)
    {
        MoveTo(5.0f, 10.0f);
        ++updates;
        if (trail->GetSampleCount() == 0)
            break;
        // total x 10 ms / 0.2 s is below 1 here, so at least 1 goes each time.
        EXPECT_LE(trail->GetTotalLength(), before - 1.0f + 1e-4f) << updates;
        before = trail->GetTotalLength();
    }
    EXPECT_EQ(0, trail->GetSampleCount());
    EXPECT_FALSE(trail->IsVisible());
    // Five units at one or more per update take about five updates; the bound leaves two spare.
    EXPECT_LE(updates, 7);
    MoveTo(6.0f);
    EXPECT_EQ(1, trail->GetSampleCount()) << "the next recorded sample fills it again";
}

TEST_F(TrailTest, CutsATrailLongerThanItsMaximumAtItsOldestEnd)
{
    ASSERT_EQ(1, trail->Init(10, 1));
    trail->SetActive(true);
    trail->SetSampleInterval(0.0f);
    trail->SetMaxLength(5.0f);
    MoveTo(0.0f);
    MoveTo(3.0f);
    MoveTo(6.0f);
    MoveTo(9.0f);
    // Nine long: the first segment goes whole and the second loses one.
    EXPECT_NEAR(5.0f, trail->GetTotalLength(), 1e-3f);
    // The newest sample at 9 less the maximum of 5 puts the oldest end at 4. The sample passed by
    // the cut is not removed but moved onto it, so samples 0 and 1 coincide.
    EXPECT_NEAR(4.0f, trail->GetSamples()[0].m_a.x, 1e-3f);
    EXPECT_NEAR(4.0f, trail->GetSamples()[1].m_a.x, 1e-3f);
    const std::vector<KepTrailVertex>& vertices = trail->GetVertices();
    EXPECT_NEAR(4.0f, vertices[0].m_position[0], 1e-3f) << "the strip starts at the cut";
    EXPECT_EQ(9.0f, vertices[vertices.size() - 2].m_position[0]) << "and ends on the newest sample";
    EXPECT_EQ(1.0f, vertices[vertices.size() - 1].m_position[1]);
}

TEST_F(TrailTest, KeepsEverySampleWhileTheEdgeMovesPastTheCapacity)
{
    ASSERT_EQ(1, trail->Init(20, 2));
    trail->SetActive(true);
    trail->SetSampleInterval(0.0f);
    trail->SetMaxLength(10.0f);
    // Fifty updates against a capacity of 20: once full, the trail has to give up its oldest
    // sample for each new one.
    for (int step = 0; step < 50; ++step)
        MoveTo(static_cast<float>(step));
    EXPECT_EQ(20, trail->GetSampleCount());
    const std::vector<KepTrailSample>& samples = trail->GetSamples();
    EXPECT_EQ(49.0f, samples[19].m_a.x);
    EXPECT_EQ(48.0f, samples[18].m_a.x) << "the previous newest moves back in front of it";
    EXPECT_NEAR(10.0f, trail->GetTotalLength(), 1e-3f);
    // Twenty samples one apart would span 19, but only 10 are allowed, so the oldest ones collapse
    // onto the cut near 39. Neighbours may therefore be equal, and the check is not strict.
    for (int sample = 1; sample < 20; ++sample)
        EXPECT_LE(samples[sample - 1].m_a.x, samples[sample].m_a.x) << sample;
}

TEST_F(TrailTest, RunsTheTextureAlongTheTrailFromOldestToNewest)
{
    ASSERT_EQ(1, trail->Init(10, 2));
    trail->SetActive(true);
    trail->SetSampleInterval(0.0f);
    for (int step = 0; step < 4; ++step)
        MoveTo(static_cast<float>(step));
    const std::vector<KepTrailVertex>& vertices = trail->GetVertices();
    EXPECT_EQ(0.0f, vertices[0].m_u);
    EXPECT_EQ(0.0f, vertices[1].m_u);
    EXPECT_FLOAT_EQ(1.0f, vertices[vertices.size() - 2].m_u);
    EXPECT_FLOAT_EQ(1.0f, vertices[vertices.size() - 1].m_u);
    // Vertices alternate between the two sides, so a step of 2 compares the same side of
    // neighbouring points.
    for (size_t vertex = 2; vertex < vertices.size(); ++vertex)
        EXPECT_LE(vertices[vertex - 2].m_u, vertices[vertex].m_u) << vertex;
}

TEST_F(TrailTest, DrawsOneStripWithItsBlendOnlyWhenActiveAndShaped)
{
    ASSERT_EQ(1, trail->Init(10, 2));
    trail->SetSampleInterval(0.0f);
    MoveTo(0.0f);
    MoveTo(1.0f);
    Device().ClearCalls();
    EXPECT_EQ(1, trail->Render(nullptr));
    EXPECT_EQ(0u, Device().CountOf("DrawIndexedPrimitive")) << "an inactive trail draws nothing";

    trail->SetActive(true);
    // One update after activation must leave a single sample, so the two moves made while inactive
    // cannot count towards a shape. The call log has not been cleared since the inactive render,
    // so the zero below covers both.
    MoveTo(0.0f);
    EXPECT_EQ(0u, Device().CountOf("DrawIndexedPrimitive"));
    trail->Render(nullptr);
    EXPECT_EQ(0u, Device().CountOf("DrawIndexedPrimitive")) << "one sample has no shape";

    MoveTo(1.0f);
    for (bool additive : { true, false })
    {
        trail->SetAdditive(additive);
        Device().ClearCalls();
        trail->Render(nullptr);
        const std::vector<ScriptedDirect3DDevice::Call> draws = Device().CallsOf("DrawIndexedPrimitive");
        ASSERT_EQ(1u, draws.size());
        EXPECT_EQ(static_cast<uintptr_t>(D3DPT_TRIANGLESTRIP), draws[0].args[0]);
        // 10 x 2 points make 40 vertices, and a strip of 40 indices has 38 triangles. The whole
        // buffer is drawn although only two samples are recorded.
        EXPECT_EQ(40u, draws[0].args[3]);
        EXPECT_EQ(38u, draws[0].args[5]);
        // The starting values differ from the expected ones, so a state that is not set before the
        // draw fails the checks.
        DWORD destBlend = 0, lighting = 1, cull = 0;
        for (const ScriptedDirect3DDevice::Call& call : Device().Calls())
        {
            // States set after the draw cannot affect it, so the scan stops here and keeps the
            // last value set before it.
            if (call.method == "DrawIndexedPrimitive")
                break;
            if (call.method != "SetRenderState")
                continue;
            if (call.args[0] == D3DRS_DESTBLEND)
                destBlend = static_cast<DWORD>(call.args[1]);
            if (call.args[0] == D3DRS_LIGHTING)
                lighting = static_cast<DWORD>(call.args[1]);
            if (call.args[0] == D3DRS_CULLMODE)
                cull = static_cast<DWORD>(call.args[1]);
        }
        EXPECT_EQ(additive ? static_cast<DWORD>(D3DBLEND_ONE) : static_cast<DWORD>(D3DBLEND_INVSRCALPHA), destBlend);
        EXPECT_EQ(static_cast<DWORD>(FALSE), lighting);
        EXPECT_EQ(static_cast<DWORD>(D3DCULL_NONE), cull);
        EXPECT_EQ(static_cast<DWORD>(KepTrailEffObj::Fvf), Device().Draws().back().fvf);
        EXPECT_EQ(32u, Device().Draws().back().stride0);
    }

    // Deactivating drops the samples at once, without waiting for another update.
    trail->SetActive(false);
    EXPECT_EQ(0, trail->GetSampleCount());
    EXPECT_FALSE(trail->IsVisible());
    Device().ClearCalls();
    trail->Render(nullptr);
    EXPECT_EQ(0u, Device().CountOf("DrawIndexedPrimitive"));
}

TEST_F(TrailTest, IsMadeByTheEngineForTheCaller)
{
    IKepEffTrailObj* made = nullptr;
    // Engine calls answer 0 for success, while the trail's own methods answer 1. The caller owns
    // the new trail and must release it; a null out pointer is refused with 1.
    EXPECT_EQ(0, scripted.engine->CreateKepTrail(0, &made));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(1, made->Init(50, 1));
    EXPECT_EQ(1, made->SetMaxLength(60.0f));
    EXPECT_EQ(1, made->SetActive(false));
    made->Release();
    EXPECT_EQ(1, scripted.engine->CreateKepTrail(0, nullptr));
}
