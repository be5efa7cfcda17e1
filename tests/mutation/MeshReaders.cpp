#include "tests/mutation/MutationReaders.h"

#include "engine/foundation/streams/FileStream.h"
#include "engine/scene/meshes/KepMesh.h"
#include "engine/scene/meshes/KepMeshFile.h"
#include "tests/support/engine/ScriptedEngine.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"

#include <memory>

// Mesh and animation files, mutated from the fixtures the data tool makes for the scene tests.
// Meshes build their buffers on a device: the engine runs over the scripted Direct3D.
namespace
{
std::unique_ptr<ScriptedEngine> g_engine;

const char* const kAnimationPath = "Res/Motion/In.ani";

// Animation sets are opened through the engine's search path, which is scanned once: the file
// each mutant rewrites is there from the start.
void BeginEngine()
{
    g_engine.reset(new ScriptedEngine);
    WriteInputFile(kAnimationPath, "");
    if (g_engine->Create() != 0 || !g_engine->engine->SetResourcePaths("Res"))
        g_engine.reset();
}

void EndEngine()
{
    g_engine.reset();
}

std::string MeshFixture(const char* name)
{
    return TempDirectory::ReadFile(TestProgramPath(std::string("fixtures/meshes/") + name));
}

KepMesh* LoadMesh(const char* path)
{
    FileStream stream;
    if (!stream.Open(path, 0))
        return nullptr;
    KepResInstance* loaded = KepLoadDatMesh(&stream);
    stream.Close();
    return static_cast<KepMesh*>(loaded);
}

std::string Summarise(const KepMesh& mesh)
{
    return "bones " + std::to_string(mesh.m_boneCount) + " parts " + std::to_string(mesh.m_partCount) + " animations " +
           std::to_string(mesh.m_animations.size());
}

std::string MakeMesh()
{
    return MeshFixture("Skinned.Dat");
}

MutationOutcome ReadMesh(const std::string& input)
{
    WriteInputFile("In.Dat", input);
    MutationOutcome outcome;
    if (!g_engine)
    {
        outcome.fault = "no engine";
        return outcome;
    }
    KepMesh* mesh = LoadMesh("In.Dat");
    outcome.opened = mesh != nullptr;
    if (mesh != nullptr)
    {
        outcome.summary = Summarise(*mesh);
        mesh->Release();
    }
    return outcome;
}

std::string MakeAnimations()
{
    return MeshFixture("Run.ani");
}

// The animations go onto the valid skinned mesh they were made for.
MutationOutcome ReadAnimations(const std::string& input)
{
    WriteInputFile("Mesh.Dat", MeshFixture("Skinned.Dat"));
    WriteInputFile(kAnimationPath, input);
    MutationOutcome outcome;
    if (!g_engine)
    {
        outcome.fault = "no engine";
        return outcome;
    }
    KepMesh* mesh = LoadMesh("Mesh.Dat");
    if (mesh == nullptr)
    {
        outcome.fault = "the unchanged mesh did not load";
        return outcome;
    }
    const size_t before = mesh->m_animations.size();
    outcome.opened = KepAppendAnimationFile(*mesh, kAnimationPath) && mesh->m_animations.size() > before;
    outcome.summary = Summarise(*mesh);
    mesh->Release();
    return outcome;
}
}

const std::vector<MutationReader>& MeshMutationReaders()
{
    static const std::vector<MutationReader> readers = {
        { "mesh_dat", 601, MakeMesh, ReadMesh, "bones 3 parts 1 animations 1", BeginEngine, EndEngine },
        { "mesh_animations", 602, MakeAnimations, ReadAnimations, "bones 3 parts 1 animations 4", BeginEngine,
          EndEngine },
    };
    return readers;
}
