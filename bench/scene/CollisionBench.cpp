// The collision world and the octree, run by hand:
// - sweeps a second and candidates a sweep for a body sliding round the sample court (its
//   collision mesh as the data tool writes it), bouncing off the walls and the net;
// - the build of an octree over a generated 20k-triangle ground beside the load of its cache.
#include "engine/foundation/streams/FileStream.h"
#include "engine/scene/collision/KepCollideMgr.h"
#include "engine/scene/collision/KepMeshTriangles.h"
#include "engine/scene/collision/KepOctree.h"
#include "engine/scene/meshes/KepMesh.h"
#include "engine/scene/meshes/KepMeshFile.h"
#include "tests/support/engine/ScriptedEngine.h"
#include "tests/support/files/TempDirectory.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
const int SLIDES = 200000;

// Seconds on the performance counter. The starting point means nothing by itself, so callers use
// only the difference of two readings.
double Now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Returns null when the file cannot be opened. The caller owns the mesh and both callers hold it
// in a unique_ptr. The cast is not checked at run time, so the file must be one that loads as a
// KepMesh.
KepMesh* LoadMesh(const std::string& path)
{
    FileStream stream;
    if (!stream.Open(path.c_str(), 0))
        return nullptr;
    KepMesh* mesh = static_cast<KepMesh*>(KepLoadDatMesh(&stream));
    stream.Close();
    return mesh;
}

void BenchCourt(const std::string& courtPath)
{
    std::unique_ptr<KepMesh> court(LoadMesh(courtPath));
    KepCollideMgr* world = KepCollideMgr::GetInstance();
    if (court == nullptr || world->AddMesh(court.get()) < 0)
    {
        printf("court: cannot read %s\n", courtPath.c_str());
        return;
    }
    // The vertical radius equals the starting height of the centre, so each body reaches from 0.9
    // - 0.9 = 0 up to 1.8. The box given to the other body below spans the same extent, measured
    // from its foot instead of its centre.
    const D3DXVECTOR3 radii(0.5f, 0.9f, 0.5f);
    KepCollide* player = world->AddBody(radii, D3DXVECTOR3(0, 0.9f, -10));
    KepCollide* other = world->AddBody(radii, D3DXVECTOR3(3, 0.9f, 10));
    const D3DXVECTOR3 boxMax(0.5f, 1.8f, 0.5f);
    const D3DXVECTOR3 boxMin(-0.5f, 0, -0.5f);
    const D3DXVECTOR3 otherFoot(3, 0, 10);
    other->SetBox(&otherFoot, &boxMax, &boxMin);
    D3DXVECTOR3 centre(0, 0.9f, -10);
    // A step of a frame at a run, pressed a little into the ground, turning slowly.
    double candidates = 0;
    const double start = Now();
    for (int slide = 0; slide < SLIDES; ++slide)
    {
        // The two factors differ, so the path does not simply repeat one circle. Slide 0 moves by
        // (0.3, -0.05, 0); by the last slide the angle is near 400 radians, about 64 turns of the
        // x part.
        const float angle = slide * 0.002f;
        const D3DXVECTOR3 velocity(0.3f * std::cos(angle), -0.05f, 0.3f * std::sin(angle * 1.7f));
        player->Move(&velocity, &centre);
        // Read after each Move, while the list still belongs to that sweep. The sum is a double
        // because it is divided by SLIDES for the average.
        candidates += world->GetCandidates().size();
    }
    const double seconds = Now() - start;
    printf("court: %d triangles, %.0f sweeps/s, %.1f candidates a sweep, ended at (%.2f, %.2f, %.2f)\n",
           world->GetMesh(world->GetCurrentMesh())->m_triangleCount, SLIDES / seconds, candidates / SLIDES, centre.x,
           centre.y, centre.z);
    // The bodies are released first, then the world is cleared while the court still exists: the
    // unique_ptr deletes the mesh only when the function returns.
    player->Release();
    other->Release();
    world->Clear();
}

// Fastest of a few runs: the machines we measure on are shared.
template <class Step>
double FastestMs(Step step)
{
    // Starts above any possible time, so the first run always replaces it.
    double fastest = 1e30;
    for (int run = 0; run < 10; ++run)
    {
        const double before = Now();
        step();
        const double took = Now() - before;
        fastest = took < fastest ? took : fastest;
    }
    return fastest * 1000;
}

void BenchOctree(const std::string& groundPath)
{
    std::unique_ptr<KepMesh> ground(LoadMesh(groundPath));
    if (ground == nullptr)
    {
        printf("octree: cannot read %s\n", groundPath.c_str());
        return;
    }
    ground->SetName("Ground.Dat");
    size_t nodes = 0;
    bool fromCache = true;
    // Each run reads into a new KepMeshTriangles, so no run profits from storage filled by the one
    // before. This gives the mesh reading its own figure beside the build.
    const double readMs = FastestMs(
        [&]
        {
            KepMeshTriangles triangles;
            triangles.Read(ground.get(), KepMeshTriangles::SingleListMaterial, "CollisionBench");
        });
    const double buildMs = FastestMs(
        [&]
        {
            // Without this, runs after the first could find the saved octree and time a load
            // instead of a build. The last run leaves its file in place, and the cache timing
            // below depends on that.
            remove("Ground.oct");
            KepOctree built;
            built.Build(ground.get());
            nodes = built.GetNodes().size();
            // One flag checks both halves: it stays true only if no build here came from the cache
            // and every load below did. A single miss adds the note to the printed line.
            fromCache = fromCache && !built.IsFromCache();
        });
    const double loadMs = FastestMs(
        [&]
        {
            KepOctree loaded;
            loaded.Build(ground.get());
            fromCache = fromCache && loaded.IsFromCache();
        });
    printf(
        "octree: 20000 triangles, %zu nodes; reading the mesh %.1f ms, build and save %.1f ms, cache load %.1f ms%s\n",
        nodes, readMs, buildMs, loadMs, fromCache ? "" : " (the cache was not used as expected)");
}
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        printf("usage: CollisionBench COURT.Dat GROUND.Dat\n");
        return 2;
    }
    // Ground.oct is a relative name, so it lands in this folder; relative mesh paths on the
    // command line are looked up from here too. Locals are destroyed in reverse order, so the
    // engine goes first and the folder last.
    TempDirectory folder;
    ScopedCurrentDirectory current(folder.Path());
    ScriptedEngine scripted;
    if (scripted.Create() != 0)
        return 1;
    BenchCourt(argv[1]);
    BenchOctree(argv[2]);
    return 0;
}
