/*
 * Feeds bytes to two scene loaders, the octree's cache file and the navigation mesh's source file,
 * and checks that what comes out is consistent. The octree rows share one engine and one mesh held
 * in globals between the start and stop steps, while the navigation reader loads its own mesh from
 * the input and needs just the engine.
 */
#include "tests/mutation/MutationReaders.h"

#include "engine/foundation/streams/FileStream.h"
#include "engine/include/KepFactories.h"
#include "engine/scene/collision/KepNavigationMesh.h"
#include "engine/scene/collision/KepNavigator.h"
#include "engine/scene/collision/KepOctree.h"
#include "engine/scene/meshes/KepMesh.h"
#include "engine/scene/meshes/KepMeshFile.h"
#include "tests/support/engine/ScriptedEngine.h"
#include "tests/support/files/DataFixtures.h"
#include "tests/support/files/TempDirectory.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
ScriptedEngine* g_engine = nullptr;
KepMesh* g_mesh = nullptr;
const char kCacheName[] = "OctreeGrid.oct";

void StartOctree()
{
    g_engine = new ScriptedEngine;
    g_engine->Create();
    FileStream stream;
    if (stream.Open((MeshFixturesPath() + "/OctreeGrid.Dat").c_str(), 0))
        g_mesh = static_cast<KepMesh*>(KepLoadDatMesh(&stream));
    // The octree is built from the mesh alone, without a file name, so this name and kCacheName
    // belong together.
    if (g_mesh != nullptr)
        g_mesh->SetName("OctreeGrid.Dat");
}

void StopOctree()
{
    // The mesh goes before the engine it was loaded under, the reverse of the start.
    delete g_mesh;
    g_mesh = nullptr;
    delete g_engine;
    g_engine = nullptr;
}

// The cache a fresh build writes.
std::string MakeOctreeCache()
{
    // A cache left from before could be loaded instead of written, and the bytes would then not
    // come from a fresh build.
    remove(kCacheName);
    KepOctree octree;
    if (g_mesh == nullptr || octree.Build(g_mesh) != 0)
        return std::string();
    const std::string bytes = TempDirectory::ReadFile(kCacheName);
    remove(kCacheName);
    return bytes;
}

MutationOutcome ReadOctreeCache(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile(kCacheName, input);
    KepOctree octree;
    // The build has to succeed whatever the cache holds, so a failure is a fault. A cache that was
    // not used shows in IsFromCache.
    if (g_mesh == nullptr || octree.Build(g_mesh) != 0)
    {
        outcome.fault = "the mesh no longer builds";
        return outcome;
    }
    outcome.opened = octree.IsFromCache();
    const std::vector<KepOctreeNode*>& nodes = octree.GetNodes();
    size_t listed = 0;
    for (const KepOctreeNode* node : nodes)
    {
        listed += node->m_triangles.size();
        for (int32_t triangle : node->m_triangles)
        {
            if (triangle < 0 || static_cast<unsigned>(triangle) >= octree.GetTriangleCount())
                outcome.fault = "a triangle index past the mesh";
        }
        for (int link = 0; link < 14; ++link)
        {
            // Links 0 to 7 are the children and 8 to 13 the six neighbours, so link 13 is
            // neighbour 5.
            const int32_t value = link < 8 ? node->m_children[link] : node->m_neighbours[link - 8];
            // -1 is allowed as a link to no node. With 65 nodes the last valid link is 64.
            if (value < -1 || value >= static_cast<int32_t>(nodes.size()))
                outcome.fault = "a node link past the list";
        }
    }
    outcome.summary = std::to_string(nodes.size()) + " nodes listing " + std::to_string(listed);
    return outcome;
}
void StartEngine()
{
    g_engine = new ScriptedEngine;
    g_engine->Create();
}

void StopEngine()
{
    delete g_engine;
    g_engine = nullptr;
}

std::string MakeFloors()
{
    return TempDirectory::ReadFile(MeshFixturesPath() + "/OctreeFloor.Dat");
}

// A mesh file read and walked on: its cells, their links, and where a navigator lands.
MutationOutcome ReadNavigationMesh(const std::string& input)
{
    MutationOutcome outcome;
    // Declared before the stream, so the bytes outlive the stream that reads them.
    std::vector<unsigned char> bytes(input.begin(), input.end());
    std::unique_ptr<IKepStream> stream(
        KepStreamFactory::OpenFromMemory(bytes.data(), static_cast<unsigned>(bytes.size())));
    std::unique_ptr<KepMesh> mesh(static_cast<KepMesh*>(KepLoadDatMesh(stream.get())));
    KepNavigationMesh walkable;
    if (mesh == nullptr || walkable.Build(mesh.get()) != 0)
        return outcome;
    outcome.opened = true;
    int links = 0;
    for (const KepNavCell* cell : walkable.GetCells())
    {
        // Links are counted from each cell's side, so two cells pointing at each other add two.
        for (const KepNavCell* neighbour : cell->m_neighbours)
            links += neighbour != nullptr ? 1 : 0;
    }
    KepNavigator navigator;
    navigator.SetMesh(&walkable);
    const D3DXVECTOR3 step(0.5f, 0.8f, 0.5f);
    const int placed = navigator.SetPosition(&step);
    const D3DXVECTOR3& at = navigator.GetPosition();
    // SetPosition returns 0 on success, and the position is checked only then.
    if (placed == 0 && !(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)))
        outcome.fault = "a navigator placed at no number";
    char summary[96];
    snprintf(summary, sizeof(summary), "%zu cells %d links placed %d y %.2f", walkable.GetCells().size(), links, placed,
             at.y);
    outcome.summary = summary;
    return outcome;
}
}

const std::vector<MutationReader>& SceneMutationReaders()
{
    // The expected texts come from the unaltered fixtures: the start point's height of 0.8 lands
    // on the floor at "y 1.00".
    static const std::vector<MutationReader> readers = {
        { "octree_cache", 510, MakeOctreeCache, ReadOctreeCache, "65 nodes listing 2049", StartOctree, StopOctree },
        { "navigation_mesh", 511, MakeFloors, ReadNavigationMesh, "4 cells 4 links placed 0 y 1.00", StartEngine,
          StopEngine },
    };
    return readers;
}
