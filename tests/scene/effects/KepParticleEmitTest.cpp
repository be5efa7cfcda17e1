/*
 * Exercises a particle emitter from its text definition to its finished vertices, along with the
 * sub-texture table and spray vector list it uses. Most tests change a few fields of
 * BaseDefinition and hand it to Make, which sets the definition and builds the particles. A repeat
 * count then lets Update advance time, and FillVertices turns the live particles into quads that
 * are read back. The order matters: a newly built emitter does not advance until it is given a
 * repeat count or a play call. Times are written in frames and checked in milliseconds.
 */
#include "engine/scene/effects/KepParticleEmit.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "engine/include/KepText.h"
#include "engine/scene/effects/KepParticleDefinition.h"
#include "tests/support/engine/ScriptedGuiEngine.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Matches any part of the trace text, so a caller can pass just the words it cares about.
bool TraceHas(const char* text)
{
    return std::string(KepGetTraceMsgA()).find(text) != std::string::npos;
}

// A definition drawing one texture: 20 frames a second, so one frame is 50 ms.
SSParam BaseDefinition()
{
    SSParam params;
    KepSetParticleDefaults(&params);
    params.m_framerate = 20;
    // Type 1 reads the quantity as the total number of particles, while type 0 reads it as a
    // number per frame.
    params.m_pqType = 1;
    params.m_pqQuantity = 4;
    // Four particles over a window of 4 frames, or 200 ms, spawn at 0, 50, 100 and 150 ms. The
    // cycle lasts 20 frames, or 1000 ms, and each particle lives 10 frames, or 500 ms.
    params.m_ptEmitStop = 4;
    params.m_ptDisplayUntil = 20;
    params.m_ptLife = 10;
    params.m_psSize = 2.0f;
    params.m_subTexCount = 1;
    std::strcpy(params.m_ssName, "Spark");
    // NULL, in either letter case, stands for having no spray vector list.
    std::strcpy(params.m_exVecListStart, "NULL");
    std::strcpy(params.m_exVecListEnd, "null");
    std::strcpy(params.m_texturePath, "Res/Effect/Particle/spark");
    return params;
}

class ParticleEmitTest : public testing::Test
{
protected:
    // The scripted engine has to know the texture named in BaseDefinition before Build asks for
    // it.
    ParticleEmitTest() { gui.files.insert("Res/Effect/Particle/spark"); }

    KepParticleEmit* Make(const SSParam& params)
    {
        // The fixture owns the emitters. Growing the vector moves only the smart pointers, so
        // emitters returned by earlier calls stay valid.
        m_emitters.emplace_back(new KepParticleEmit(&gui.engine));
        KepParticleEmit* emitter = m_emitters.back().get();
        emitter->SetDefinition(&params);
        emitter->Build();
        return emitter;
    }

    // The cell index whose coordinates quad q carries, or -1.
    int CellOfQuad(const KepParticleEmit* emitter, int quad)
    {
        // A quad takes four vertices, so quad 3 starts at vertex 12. Corners 0 and 3 lie
        // diagonally opposite and together fix the cell. The exact float comparison relies on the
        // emitter passing the table's coordinates on unchanged, and the lowest matching cell wins.
        const KepParticleVertex* vertex = &emitter->GetVertices()[quad * 4];
        for (int cell = 0; cell < KepSubTextureTable::MaxCells; ++cell)
        {
            const KepSubTextureTable::Cell& c = emitter->GetSubTextureTable().GetCell(cell);
            if (c.u[0] == vertex[0].m_u && c.v[0] == vertex[0].m_v && c.u[3] == vertex[3].m_u &&
                c.v[3] == vertex[3].m_v)
                return cell;
        }
        return -1;
    }

    // Declared before the emitters, so it is destroyed after them and the engine they were given
    // outlives them.
    ScriptedGuiEngine gui;
    std::vector<std::unique_ptr<KepParticleEmit>> m_emitters;
};

SSParam ReadDefinition(const std::string& text, bool* found)
{
    // The factory takes a writable pointer, hence the local copy, which also has to stay alive
    // until the stream is deleted.
    std::string bytes = text;
    IKepStream* stream = KepStreamFactory::OpenFromMemory(reinterpret_cast<unsigned char*>(&bytes[0]),
                                                          static_cast<unsigned>(bytes.size()));
    SSParam params;
    // The fill pattern makes a field that the loader leaves unset show up as an odd value instead
    // of a believable zero.
    std::memset(&params, 0x5A, sizeof(params));
    *found = LoadParticleDefinition(stream, &params);
    delete stream;
    return params;
}
}

TEST_F(ParticleEmitTest, ReadsTheDefinitionAndConvertsFramesToMilliseconds)
{
    bool found = false;
    SSParam params =
        ReadDefinition("[Default]\nFramerate=30\nSS_Name=Dust\nColor=10,20\nPT_Life=3\nPT_DisplayUntil=-1\n"
                       "PS_GrowFor=6\nEX_Accel=0,-1\nSRCBlend=KEPBLEND_SRCALPHA\nSubTexSize=STS_64\n"
                       "EX_VecListStart=NULL\nEX_VecListEnd=NULL\n",
                       &found);
    ASSERT_TRUE(found);
    EXPECT_STREQ("Dust", params.m_ssName);
    EXPECT_EQ(10, params.m_color[0]);
    // Color gives only two of its parts, and the missing one keeps its default of 255.
    EXPECT_EQ(255, params.m_color[2]);
    EXPECT_EQ(-1, params.m_ptDisplayUntil);
    EXPECT_EQ(5, params.m_srcBlend);
    // No destination blend is given, so this is the default.
    EXPECT_EQ(1, params.m_destBlend);
    EXPECT_EQ(64u, params.m_subTexSize);
    EXPECT_FLOAT_EQ(-1.0f, params.m_exAccel[1]);
    // A short vector is filled up with zero, unlike the short colour above.
    EXPECT_FLOAT_EQ(0.0f, params.m_exAccel[2]);

    // SetDefinition turns frame counts into milliseconds in the emitter's own definition. At 30
    // frames a second a life of 3 frames becomes 3 * 1000 / 30 = 100 ms and a growth of 6 becomes
    // 200 ms. The display limit of -1 marks an endless cycle and is not scaled.
    KepParticleEmit emitter(&gui.engine);
    emitter.SetDefinition(&params);
    EXPECT_NEAR(100.0f, emitter.GetDefinition().m_ptLife, 1e-3f);
    EXPECT_NEAR(200.0f, emitter.GetDefinition().m_psGrowFor, 1e-3f);
    EXPECT_EQ(-1.0f, emitter.GetDisplayUntil());
}

TEST_F(ParticleEmitTest, ADefinitionWithoutDefaultLeavesTheTableDefaults)
{
    // Starts as true, so the check below passes only if the loader really reports the missing
    // section.
    bool found = true;
    SSParam params = ReadDefinition("[Other]\nFramerate=60\n", &found);
    EXPECT_FALSE(found);
    // The 60 in the other section must not leak in.
    EXPECT_EQ(30u, params.m_framerate);
    EXPECT_EQ(255, params.m_color[1]);
    EXPECT_EQ(1, params.m_srcBlend);
    EXPECT_STREQ("", params.m_texturePath);
    EXPECT_TRUE(TraceHas("Default")) << KepGetTraceMsgA();
}

TEST_F(ParticleEmitTest, CutsStringKeysTo99Characters)
{
    bool found = false;
    std::string longName(150, 'n');
    SSParam params = ReadDefinition("[Default]\nSS_Name=" + longName + "\n", &found);
    ASSERT_TRUE(found);
    // Comparing the whole array as a string also shows that the 99 characters are followed by a
    // terminator.
    EXPECT_EQ(std::string(99, 'n'), params.m_ssName);
}

TEST_F(ParticleEmitTest, CountsParticlesPerFrameOverTheEmissionWindow)
{
    struct Case
    {
        uint32_t framerate;
        int expectedCount;
        float expectedStep;
    };
    // The count is truncated after float arithmetic: at 30 frames a second it falls just short of 22.
    const Case cases[] = { { 20, 22, 25.0f }, { 30, 21, 1000.0f / 30.0f / 2.0f } };
    for (const Case& c : cases)
    {
        SSParam params = BaseDefinition();
        params.m_framerate = c.framerate;
        params.m_pqType = 0;
        params.m_pqQuantity = 2;
        // Frames 0 to 10 count as 11, so 2 particles per frame make 22. At 20 frames a second a
        // frame of 50 ms shared by 2 particles gives a spawn every 25 ms, which puts particle 3 at
        // 75 ms.
        params.m_ptEmitStart = 0;
        params.m_ptEmitStop = 10;
        KepParticleEmit* emitter = Make(params);
        ASSERT_EQ(c.expectedCount, emitter->GetParticleCount()) << c.framerate;
        EXPECT_FLOAT_EQ(0.0f, emitter->GetParticles()[0].m_spawnTime);
        EXPECT_NEAR(c.expectedStep * 3, emitter->GetParticles()[3].m_spawnTime, 1e-3f);
    }
}

TEST_F(ParticleEmitTest, RefusesDefinitionsThatCannotBeBuilt)
{
    SSParam noRate = BaseDefinition();
    // A frame rate of zero counts as a definition that was never filled in, and Build then makes
    // no particles.
    noRate.m_framerate = 0;
    KepParticleEmit* unset = Make(noRate);
    EXPECT_TRUE(TraceHas("SSParam structure hasn't been filled! \n")) << KepGetTraceMsgA();
    EXPECT_EQ(0, unset->GetParticleCount());
    unset->SetRepeatCount(1);
    // Passes when either call refuses. FillVertices runs only if Update returned true.
    EXPECT_FALSE(unset->Update(50.0f) && unset->FillVertices());

    SSParam huge = BaseDefinition();
    huge.m_pqQuantity = 32001;
    KepParticleEmit* tooMany = Make(huge);
    EXPECT_TRUE(TraceHas("Error allocating memory for 32001 of particles. \n")) << KepGetTraceMsgA();
    EXPECT_EQ(0, tooMany->GetParticleCount());
    // The refused build leaves the emitter uninitialised, so Reset has nothing to restart and only
    // leaves a trace.
    tooMany->Reset();
    EXPECT_TRUE(TraceHas("Particle Emitter has not yet been initialized! \n")) << KepGetTraceMsgA();
}

TEST_F(ParticleEmitTest, SelectsFramesByPlayMode)
{
    struct Case
    {
        int mode;
        std::vector<int> cells;
    };
    // The start frame is 1. Mode 0 holds it, mode 1 steps on from it and wraps from cell 3 to cell
    // 0, and mode 2 ignores it, running once from cell 0 and then holding the last cell.
    const Case cases[] = {
        { 0, { 1, 1, 1, 1, 1, 1 } },
        { 1, { 1, 2, 3, 0, 1, 2 } },
        { 2, { 0, 1, 2, 3, 3, 3 } },
    };
    // A 128 x 128 texture cut into cells of 64 gives the four cells, two across and two down.
    gui.textureSizes["Res/Effect/Particle/spark"] = { 128, 128 };
    for (const Case& c : cases)
    {
        SSParam params = BaseDefinition();
        params.m_pqQuantity = 1;
        params.m_ptLife = 100;
        params.m_ptDisplayUntil = 100;
        params.m_subTexSize = 64;
        params.m_subTexCount = 4;
        params.m_subPlayBack = c.mode;
        // Two frames of 50 ms, so a cell is shown for 100 ms.
        params.m_subPlayTime = 2;
        params.m_defaultSub = 1;
        KepParticleEmit* emitter = Make(params);
        emitter->SetRepeatCount(1);
        std::vector<int> seen;
        // The first step of 1 ms gives the particle an age above zero, without which it would not
        // be drawn. It also keeps the samples at 1, 101, 201 ms and so on, clear of the moments
        // when the cell changes.
        emitter->Update(1.0f);
        for (int step = 0; step < 6; ++step)
        {
            ASSERT_TRUE(emitter->FillVertices());
            seen.push_back(CellOfQuad(emitter, 0));
            emitter->Update(100.0f);
        }
        EXPECT_EQ(c.cells, seen) << "mode " << c.mode;
    }
}

TEST_F(ParticleEmitTest, RandomFramesChangeOncePerPeriodAndReplayEachCycle)
{
    gui.textureSizes["Res/Effect/Particle/spark"] = { 256, 256 };
    SSParam params = BaseDefinition();
    params.m_seed = 7;
    params.m_pqQuantity = 1;
    params.m_ptLife = 100;
    params.m_ptDisplayUntil = 100;
    params.m_subTexSize = 64;
    params.m_subTexCount = 16;
    params.m_subPlayBack = 3;
    params.m_subPlayTime = 4;
    KepParticleEmit* emitter = Make(params);
    // Two repeats, so that a second cycle is there to compare with the first.
    emitter->SetRepeatCount(2);
    auto cycle = [&]
    {
        std::vector<int> cells;
        // The samples fall at 10, 60, 120, 320 and 470 ms. A cell is held for 4 frames, or 200 ms,
        // so the first two must agree.
        for (float dt : { 10.0f, 50.0f, 60.0f, 200.0f, 150.0f })
        {
            emitter->Update(dt);
            emitter->FillVertices();
            cells.push_back(CellOfQuad(emitter, 0));
        }
        // The cycle lasts 100 frames, or 5000 ms, and the samples used 470 of them. This step
        // lands exactly on the end, so the next call samples the new cycle at the same times.
        emitter->Update(5000.0f - 470.0f);
        return cells;
    };
    std::vector<int> first = cycle();
    EXPECT_EQ(first[0], first[1]) << "one period of 200 ms";
    EXPECT_EQ(first, cycle());
}

TEST_F(ParticleEmitTest, DefaultSubNegativeTwoUsesTheIndexAndOtherNegativesDraw)
{
    gui.textureSizes["Res/Effect/Particle/spark"] = { 128, 64 };
    SSParam params = BaseDefinition();
    params.m_pqQuantity = 5;
    params.m_subTexSize = 64;
    params.m_subTexCount = 2;
    params.m_defaultSub = -2;
    KepParticleEmit* byIndex = Make(params);
    // The start frame is the plain particle index, not yet wrapped to the two cells.
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(static_cast<uint32_t>(index), byIndex->GetParticles()[index].m_startFrame);
    byIndex->SetRepeatCount(1);
    // The emission window closes at 200 ms, so by now all five particles are out and quad 3
    // belongs to particle 3. Its start frame of 3 wraps over two cells to 3 % 2 = 1.
    byIndex->Update(300.0f);
    ASSERT_TRUE(byIndex->FillVertices());
    EXPECT_EQ(1, CellOfQuad(byIndex, 3));

    params.m_defaultSub = -1;
    params.m_seed = 3;
    KepParticleEmit* random = Make(params);
    auto frames = [&]
    {
        std::vector<uint32_t> values;
        for (int index = 0; index < 5; ++index)
            values.push_back(random->GetParticles()[index].m_startFrame);
        return values;
    };
    std::vector<uint32_t> drawn = frames();
    EXPECT_NE(drawn, std::vector<uint32_t>(5, drawn[0])) << "seed 3 draws both cells";
    // Disturbs the C library's random sequence, so the same frames can return only if Reset starts
    // again from the definition's own seed.
    std::srand(12345);
    random->Reset();
    EXPECT_EQ(drawn, frames());
}

TEST_F(ParticleEmitTest, BuildsTheSubTextureTable)
{
    SSParam params = BaseDefinition();
    KepSubTextureTable table;
    table.Build(&params, 64, 64);
    // One cell covers the whole texture. Corner 0 has v = 1 and corner 3 has v = 0, so v falls
    // from the first corner to the last.
    const KepSubTextureTable::Cell single = table.GetCell(0);
    EXPECT_EQ(0.0f, single.u[0]);
    EXPECT_EQ(1.0f, single.v[0]);
    EXPECT_EQ(1.0f, single.u[3]);
    EXPECT_EQ(0.0f, single.v[3]);

    // Three cells across: the last edge is snapped to 1.
    params.m_subTexSize = 32;
    table.Build(&params, 96, 64);
    // The texture is three cells across and two down, which makes cell 3 the first of the second
    // row. The cells are filled from the grid, since m_subTexCount is still 1 here.
    EXPECT_FLOAT_EQ(1.0f / 3.0f, table.GetCell(1).u[0]);
    EXPECT_EQ(1.0f, table.GetCell(2).u[1]);
    EXPECT_EQ(0.5f, table.GetCell(3).v[2]);

    // A 32 x 32 grid and a count above the table stop at its 256 cells.
    params.m_subTexSize = 2;
    params.m_subTexCount = 1000;
    table.Build(&params, 64, 64);
    EXPECT_EQ(256u, table.m_frameCount);
    // Cell 255 is 7 * 32 + 31, the last column of the eighth row.
    EXPECT_FLOAT_EQ(31.0f / 32.0f, table.GetCell(255).u[0]);
}

TEST_F(ParticleEmitTest, ACountOfZeroCellsDrawsCellZero)
{
    gui.textureSizes["Res/Effect/Particle/spark"] = { 128, 64 };
    SSParam params = BaseDefinition();
    params.m_subTexSize = 64;
    // With no cells, mode 1 has nothing to wrap over and a start frame of -1 has nothing to draw
    // from. The emitter must still settle on cell 0.
    params.m_subTexCount = 0;
    params.m_subPlayBack = 1;
    params.m_subPlayTime = 1;
    params.m_defaultSub = -1;
    KepParticleEmit* emitter = Make(params);
    emitter->SetRepeatCount(1);
    emitter->Update(200.0f);
    ASSERT_TRUE(emitter->FillVertices());
    EXPECT_EQ(0, CellOfQuad(emitter, 0));
}

TEST_F(ParticleEmitTest, GrowsAndFadesTheSize)
{
    SSParam params = BaseDefinition();
    params.m_pqQuantity = 1;
    params.m_ptLife = 10;
    params.m_psGrowFor = 2;
    params.m_psFadeFor = 4;
    params.m_psSize = 4.0f;
    struct Case
    {
        float elapsed;
        float size;
    };
    // Grow over 100 ms, fade over the last 200 ms of 500, never below 0.1.
    const Case cases[] = { { 50.0f, 2.0f }, { 200.0f, 4.0f }, { 400.0f, 2.0f }, { 499.0f, 0.1f } };
    // At 50 ms the size is 4 * 50 / 100 = 2. At 400 ms, 100 ms of life remain and it is 4 * 100 /
    // 200 = 2. At 499 ms the same sum gives 0.02, which is raised to 0.1. Each case builds a new
    // emitter, so the elapsed time is also the particle's age.
    for (const Case& c : cases)
    {
        KepParticleEmit* emitter = Make(params);
        emitter->SetRepeatCount(1);
        emitter->Update(c.elapsed);
        EXPECT_NEAR(c.size, emitter->GetParticles()[0].m_size, 1e-4f) << c.elapsed;
    }
}

TEST_F(ParticleEmitTest, SpinOverridesThePhase)
{
    SSParam params = BaseDefinition();
    params.m_pqQuantity = 1;
    params.m_sscPhase = 30.0f;
    KepParticleEmit* still = Make(params);
    still->SetRepeatCount(1);
    still->Update(100.0f);
    EXPECT_FLOAT_EQ(30.0f, still->GetParticles()[0].m_angle);

    // One turn takes 8 frames, or 400 ms, so 100 ms make a quarter turn. The result is 90 and not
    // 120, because the phase of 30 is not added.
    params.m_sscSpinTime = 8;
    KepParticleEmit* spinning = Make(params);
    spinning->SetRepeatCount(1);
    spinning->Update(100.0f);
    EXPECT_FLOAT_EQ(90.0f, spinning->GetParticles()[0].m_angle);
}

TEST_F(ParticleEmitTest, EndlessRepeatsCountDownAndReplayTheSamePattern)
{
    SSParam params = BaseDefinition();
    params.m_seed = 11;
    params.m_pmSpeed = 1.0f;
    params.m_pmSpeedVar = 50.0f;
    params.m_pfOffAxis = 30.0f;
    params.m_pfOffAxisSpread = 20.0f;
    params.m_pfOffPlaneSpread = 180.0f;
    KepParticleEmit* emitter = Make(params);
    // A negative count never reaches zero by counting down, so the emitter keeps repeating while
    // the number still tells how many cycles have passed.
    emitter->SetRepeatCount(-1);
    auto velocities = [&]
    {
        std::vector<float> values;
        for (int index = 0; index < emitter->GetParticleCount(); ++index)
        {
            const D3DXVECTOR3& v = emitter->GetParticles()[index].m_velocity;
            values.insert(values.end(), { v.x, v.y, v.z });
        }
        return values;
    };
    std::vector<float> first = velocities();
    // The velocities can match again only if the new cycle reseeds from the definition, whatever
    // state the random generator was left in.
    std::srand(99);
    // Exactly one cycle of 20 frames, which restarts the clock at zero and respawns the particles.
    emitter->Update(1000.0f);
    EXPECT_EQ(-2, emitter->GetRepeatCount());
    EXPECT_EQ(0.0f, emitter->GetElapsedTime());
    EXPECT_EQ(first, velocities());
    emitter->Update(1000.0f);
    EXPECT_EQ(-3, emitter->GetRepeatCount());
}

TEST_F(ParticleEmitTest, EndlessCyclesRespawnAtDeath)
{
    SSParam params = BaseDefinition();
    params.m_pqQuantity = 1;
    params.m_ptDisplayUntil = -1;
    params.m_ptLife = 2;
    KepParticleEmit* emitter = Make(params);
    emitter->SetRepeatCount(1);
    // The particle dies at 100 ms and is reborn at that moment, not at the 130 ms of the update.
    // It is therefore 30 ms old and due to die at 200 ms, so a coarse time step does not shift the
    // pattern.
    emitter->Update(130.0f);
    const KepParticle& particle = emitter->GetParticles()[0];
    EXPECT_TRUE(particle.m_live);
    EXPECT_FLOAT_EQ(100.0f, particle.m_spawnTime);
    EXPECT_FLOAT_EQ(30.0f, particle.m_age);
    EXPECT_FLOAT_EQ(200.0f, particle.m_deathTime);
}

TEST_F(ParticleEmitTest, StopsAtTheCurrentTimeOnlyOnceTimeHasPassed)
{
    KepParticleEmit* emitter = Make(BaseDefinition());
    // No time has passed yet, so the request is ignored and the stop time keeps its unset value of
    // -1.
    emitter->SetStopAtCurrentTime(true);
    EXPECT_EQ(-1.0f, emitter->GetStopTime());
    emitter->SetRepeatCount(1);
    emitter->Update(20.0f);
    emitter->SetStopAtCurrentTime(true);
    EXPECT_EQ(20.0f, emitter->GetStopTime());
    // Particles not yet spawned die once a stop time is set.
    emitter->Update(1.0f);
    // Particle 3 was due at 150 ms, long after the stop at 20 ms.
    EXPECT_FALSE(emitter->GetParticles()[3].m_live);
    emitter->Reset();
    EXPECT_EQ(-1.0f, emitter->GetStopTime());
}

TEST_F(ParticleEmitTest, DrawsOnlyParticlesOlderThanZero)
{
    SSParam params = BaseDefinition();
    params.m_pqQuantity = 2;
    // Two particles share a window of 100 ms, so they spawn at 0 and 50 ms.
    params.m_ptEmitStop = 2;
    KepParticleEmit* emitter = Make(params);
    emitter->SetRepeatCount(1);
    emitter->Update(50.0f);
    ASSERT_TRUE(emitter->FillVertices());
    EXPECT_EQ(1, emitter->GetQuadCount()) << "the second spawns at exactly 50 ms";
}

TEST_F(ParticleEmitTest, RotationTurnsQuadsAndOffsetsAboutZ)
{
    SSParam params = BaseDefinition();
    params.m_pqQuantity = 1;
    params.m_pmSpeed = 1.0f;
    KepParticleEmit* emitter = Make(params);
    emitter->SetRepeatCount(1);
    emitter->Update(100.0f);
    // The angles are in degrees, and the turn maps (x, y) to (-y, x). It applies to both the
    // quad's corners and the particle's offset from the emitter.
    emitter->SetRotation(0.0f, 0.0f, 90.0f);
    ASSERT_TRUE(emitter->FillVertices());
    // Two frames up along +Y become two to -X; corner 0 (-0.5,-0.5) of a size-2 quad turns to (1,-1).
    const KepParticleVertex* vertex = emitter->GetVertices();
    EXPECT_NEAR(-2.0f + 1.0f, vertex[0].m_position.x, 1e-4f);
    EXPECT_NEAR(-1.0f, vertex[0].m_position.y, 1e-4f);
    // Filling again without an update gives the unturned quad, so the rotation affects only the
    // vertices and leaves the particles' own state alone.
    emitter->ClearRotation();
    ASSERT_TRUE(emitter->FillVertices());
    EXPECT_NEAR(-1.0f, emitter->GetVertices()[0].m_position.x, 1e-4f);
    EXPECT_NEAR(2.0f - 1.0f, emitter->GetVertices()[0].m_position.y, 1e-4f);
}

TEST_F(ParticleEmitTest, RotatesVelocitiesUntilTheNextRespawn)
{
    SSParam params = BaseDefinition();
    params.m_pqQuantity = 1;
    params.m_pmSpeed = 2.0f;
    KepParticleEmit* emitter = Make(params);
    D3DXVECTOR3 along(1.0f, 0.0f, 0.0f);
    emitter->AlignToDirection(&along);
    // A reference, so the checks below see each later turn of the same particle.
    const D3DXVECTOR3& velocity = emitter->GetParticles()[0].m_velocity;
    EXPECT_NEAR(2.0f, velocity.x, 1e-4f);
    EXPECT_NEAR(0.0f, velocity.y, 1e-4f);
    emitter->RotateByAngles(0.0f, 0.0f, 90.0f);
    EXPECT_NEAR(0.0f, velocity.x, 1e-4f);
    EXPECT_NEAR(2.0f, velocity.y, 1e-4f);
    // The vector's length of 3 must not change the speed, which stays at 2. The initial velocity
    // turns along with the current one.
    D3DXVECTOR3 up(0.0f, 3.0f, 0.0f);
    emitter->AlignToDirection(&up);
    EXPECT_NEAR(2.0f, velocity.y, 1e-4f);
    EXPECT_NEAR(2.0f, emitter->GetParticles()[0].m_initialVelocity.y, 1e-4f);
}

TEST_F(ParticleEmitTest, PlaysStopsAndSelfDestructs)
{
    KepParticleEmit* emitter = Make(BaseDefinition());
    EXPECT_FALSE(emitter->IsPlaying());
    EXPECT_FALSE(emitter->Update(10.0f)) << "a new emitter waits for a play call";
    D3DXVECTOR3 position(1.0f, 2.0f, 3.0f);
    emitter->PlayAt(&position, true);
    EXPECT_EQ(1, emitter->GetRepeatCount());
    emitter->Update(10.0f);
    EXPECT_TRUE(emitter->IsPlaying());
    emitter->Stop();
    EXPECT_EQ(0, emitter->GetRepeatCount());
    EXPECT_EQ(0.0f, emitter->GetElapsedTime());
    // An auto-loaded emitter still accepts self-destruction, but leaves a trace about it.
    emitter->SetAutoLoaded(true);
    emitter->SetSelfDestruct();
    EXPECT_TRUE(emitter->IsSelfDestructing());
    EXPECT_FALSE(emitter->IsActive());
    EXPECT_TRUE(TraceHas("Attempting to set self-destruct flag for auto-loaded emitter...")) << KepGetTraceMsgA();
}

TEST_F(ParticleEmitTest, LoadsSprayVectorsBoundedByTheirSection)
{
    TempDirectory folder;
    // The declared count is far above the two entries present. The list must be bounded by the
    // entries it finds, not by that number.
    folder.WriteFile("start.ini", "[Default]\nVectorCount=1000000000\n[VectorData]\nData0=1,2,3\nData1=4\n");
    KepSprayVectorList list;
    ASSERT_TRUE(list.Load(folder.Join("start.ini").c_str()));
    ASSERT_EQ(2, list.GetCount());
    EXPECT_EQ(D3DXVECTOR3(1.0f, 2.0f, 3.0f), *list.Next());
    // The parts that Data1 leaves out are zero.
    EXPECT_EQ(D3DXVECTOR3(4.0f, 0.0f, 0.0f), *list.Next());
    // After the last vector the list starts over.
    EXPECT_EQ(D3DXVECTOR3(1.0f, 2.0f, 3.0f), *list.Next());

    EXPECT_FALSE(list.Load(folder.Join("missing.ini").c_str()));
    EXPECT_TRUE(TraceHas("ERROR: Failed to load KepSuperSpray Vector file")) << KepGetTraceMsgA();
    folder.WriteFile("bad.ini", "[Default]\nVectorCount=2\n");
    KepSprayVectorList empty;
    // A readable file without vector data still loads, leaving an empty list whose Next gives
    // null. Only a file that cannot be opened makes Load fail.
    EXPECT_TRUE(empty.Load(folder.Join("bad.ini").c_str()));
    EXPECT_TRUE(TraceHas("ERROR: Failed to read section named 'VectorData' \n")) << KepGetTraceMsgA();
    EXPECT_EQ(nullptr, empty.Next());

    SSParam params = BaseDefinition();
    // Three particles draw from two vectors, so the last one gets the first vector again.
    params.m_pqQuantity = 3;
    KepCopyText(params.m_exVecListStart, sizeof(params.m_exVecListStart), folder.Join("start.ini").c_str());
    KepParticleEmit* emitter = Make(params);
    EXPECT_TRUE(emitter->GetDefinition().m_startListLoaded);
    EXPECT_EQ(D3DXVECTOR3(1.0f, 2.0f, 3.0f), emitter->GetParticles()[2].m_startVector);
}
