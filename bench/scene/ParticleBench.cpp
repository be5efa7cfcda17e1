// Microseconds per 10k particles (fastest of repeated runs) for the emitter's Update and
// FillVertices, beside a plain loop that moves 10k points by their velocity; then the manager's
// bucket fill and its sort and draw of 1500 quads, over the scripted device (no driver cost).
#include "engine/scene/effects/KepParticleDefinition.h"
#include "engine/scene/effects/KepParticleEmit.h"
#include "engine/scene/effects/KepParticleMgr.h"
#include "tests/support/engine/ScriptedGuiEngine.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
const int PARTICLES = 10000;

double Now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Keeps the shortest of 200 runs, so interruptions in the others drop out. The step returns
// nothing that is checked, and whatever it changes carries over to the next run.
template <class Step>
double FastestMicroseconds(Step step)
{
    double fastest = 1e30;
    for (int run = 0; run < 200; ++run)
    {
        const double before = Now();
        step();
        const double took = Now() - before;
        fastest = took < fastest ? took : fastest;
    }
    return fastest * 1e6;
}
}

// Two emitters of 750 quads each, all alive and spread in depth, in one bucket.
void MeasureManager()
{
    ScriptedGuiEngine gui;
    // The same name is used as the emitters' texture path below.
    gui.files = { "spark" };
    KepParticleMgr* manager = KepParticleMgr::GetInstance();
    manager->Init(&gui.engine);
    for (int made = 0; made < 2; ++made)
    {
        SSParam params;
        KepSetParticleDefaults(&params);
        // Different seeds, 1 and 2, give the emitters different random sequences.
        params.m_seed = made + 1;
        params.m_pqType = 1;
        params.m_pqQuantity = 750;
        params.m_ptDisplayUntil = -1;
        params.m_ptLife = 1000;
        params.m_psSize = 1.0f;
        params.m_pmSpeed = 0.5f;
        params.m_pmSpeedVar = 90.0f;
        params.m_pfOffAxisSpread = 180.0f;
        params.m_pfOffPlaneSpread = 180.0f;
        params.m_subTexCount = 1;
        std::strcpy(params.m_ssName, "bench");
        std::strcpy(params.m_texturePath, "spark");
        std::strcpy(params.m_exVecListStart, "NULL");
        std::strcpy(params.m_exVecListEnd, "NULL");
        // The emitter is allocated here and handed to the manager; this function keeps no pointer
        // to it and deletes nothing itself.
        KepParticleEmit* emitter = new KepParticleEmit(&gui.engine);
        emitter->SetDefinition(&params);
        emitter->Build();
        emitter->SetRepeatCount(-1);
        manager->AddEmitter(emitter);
    }
    // Twenty steps carry the particles away from their start before anything is timed, so the sort
    // has differing depths to work on.
    for (int frame = 0; frame < 20; ++frame)
        manager->Update(16.0f);
    // One untimed fill and draw come first. The order matters later too: the timed draws use the
    // buckets that the last timed fill left.
    manager->FillBuckets();
    manager->Render();
    const double fill = FastestMicroseconds([&] { manager->FillBuckets(); });
    const double draw = FastestMicroseconds([&] { manager->Render(); });
    // The check protects the index when no bucket was made. With both emitters in one bucket the
    // count should be 2 * 750 = 1500.
    const int quads = manager->GetBuckets().empty() ? 0 : manager->GetBuckets()[0].m_quadCount;
    std::printf("Manager fill: %8.1f us for %d quads (FillVertices and bucket copy)\n", fill, quads);
    std::printf("Manager draw: %8.1f us for %d quads (sort, upload, indices, runs)\n", draw, quads);
    // The manager is a shared instance that outlives this function, while gui is a local. Emptying
    // it and passing a null engine must therefore happen before gui is destroyed.
    manager->RemoveAllEmitters();
    manager->Init(nullptr);
}

int main()
{
    SSParam params;
    KepSetParticleDefaults(&params);
    params.m_pqType = 1;
    params.m_pqQuantity = PARTICLES;
    params.m_ptDisplayUntil = -1;
    params.m_ptLife = 60;
    params.m_psSize = 1.0f;
    params.m_psGrowFor = 5;
    params.m_psFadeFor = 10;
    params.m_pmSpeed = 0.5f;
    params.m_pmSpeedVar = 20.0f;
    params.m_pfOffAxisSpread = 30.0f;
    params.m_exFadeOut = 10;
    params.m_subTexCount = 1;
    std::strcpy(params.m_exVecListStart, "NULL");
    std::strcpy(params.m_exVecListEnd, "NULL");
    // No engine is given, so these figures cover only the emitter's own work on the processor. The
    // definition, the build and the repeat count are all in place before the first Update.
    KepParticleEmit emitter(nullptr);
    emitter.SetDefinition(&params);
    emitter.Build();
    emitter.SetRepeatCount(-1);
    emitter.Update(16.0f);
    // Each run advances the same emitter by another 16, so the runs time successive states, not
    // one repeated state. FillVertices is then timed on the state left by the last Update.
    const double update = FastestMicroseconds([&] { emitter.Update(16.0f); });
    const double fill = FastestMicroseconds([&] { emitter.FillVertices(); });

    // The baseline uses the same number of points and the simplest possible step, to show what the
    // emitter adds to it.
    std::vector<D3DXVECTOR3> points(PARTICLES, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    std::vector<D3DXVECTOR3> velocities(PARTICLES, D3DXVECTOR3(0.1f, 0.2f, 0.3f));
    const double plain = FastestMicroseconds(
        [&]
        {
            for (int index = 0; index < PARTICLES; ++index)
                points[index] += velocities[index] * 0.016f;
        });
    // PARTICLES is 10000, so the time of one run already is the figure per 10k and needs no
    // scaling.
    std::printf("Update:       %8.1f us per 10k particles\n", update);
    std::printf("FillVertices: %8.1f us per 10k particles (%d quads)\n", fill, emitter.GetQuadCount());
    // Points keep moving across runs: 200 * 0.1 * 0.016 gives about 0.32 for x. Printing it also
    // makes the result used, so the compiler cannot drop the loop.
    std::printf("Plain move:   %8.1f us per 10k points (%f)\n", plain, points[0].x);
    MeasureManager();
    return 0;
}
