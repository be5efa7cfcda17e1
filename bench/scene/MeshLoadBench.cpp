// Loading a generated 20 MB ".Dat" through the resource manager, in MB/s of the fastest run, on
// the scripted Direct3D device and on the real one, beside one raw stream read of the same file.
#include "engine/foundation/KepResourceEntry.h"
#include "engine/foundation/KepResourceManager.h"
#include "engine/foundation/streams/FileStream.h"
#include "engine/include/IKepState.h"
#include "engine/include/KepExports.h"
#include "engine/scene/KepEngine.h"
#include "engine/scene/KepShaderMgr.h"
#include "engine/scene/meshes/KepDatBuffer.h"
#include "tests/support/engine/ScriptedEngine.h"
#include "tests/support/files/TempDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// Each material takes 60000 * 32 bytes of vertices and 20000 * 3 * 2 bytes of indices, 2,040,000
// in all, so ten make about 20.4 million bytes. VERTICES must stay at or below 65536 for the
// 16-bit indices to reach every vertex.
const unsigned MATERIALS = 10;
const unsigned VERTICES = 60000;
const unsigned FACES = 20000;
const unsigned KIND_4_STRIDE = 32;
const char MESH_PATH[] = "Res/Bench/Big.Dat";

double Now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Seconds of the fastest run of step, repeated until seconds passed (at least three runs).
template <class Step>
double Fastest(double seconds, Step step)
{
    // An untimed first run takes the one-time costs. Its result is not looked at, because a step
    // that keeps failing is caught by the first timed run.
    step();
    const double start = Now();
    double fastest = 1e30;
    int runs = 0;
    double now = start;
    do
    {
        const double before = Now();
        // A negative time means failure; main prints the load results only when they are above
        // zero.
        if (!step())
            return -1;
        now = Now();
        fastest = now - before < fastest ? now - before : fastest;
        // Both conditions must be met before stopping: with seconds at 0 there are still three
        // timed runs, and a slow step may run well past the time asked for.
        ++runs;
    } while (now - start < seconds || runs < 3);
    return fastest;
}

// One rigid part of MATERIALS kind-4 list buffers; about 20 MB.
bool WriteMesh(const std::string& path)
{
    // The order and width of these writes are the file's layout, and the loader has to read the
    // same sequence. Adding, dropping or moving one shifts everything after it.
    KepDatBuffer* buffer = KepDatBuffer::GetInstance();
    buffer->BeginWrite();
    buffer->WriteInt(2);
    buffer->WriteByte(0);
    buffer->WriteInt(0);
    buffer->WriteInt(0);
    buffer->WriteInt(1);
    buffer->WriteMarker();
    buffer->WriteInt(1);
    buffer->WriteMarker();
    buffer->WriteText(64, "Big");
    buffer->WriteInt(0);
    const uint8_t flags[3] = {};
    buffer->WriteBytes(3, flags);
    buffer->WriteInt(0);
    buffer->WriteBytes(3, flags);
    const float bounds[6] = { -1, -1, -1, 1, 1, 1 };
    buffer->WriteWords(6, bounds);
    // The count must match the number of times the material loop below runs.
    buffer->WriteInt(MATERIALS);
    // 60000 vertices of 32 bytes are 480000 floats. Their values are plain noise between 0 and 1,
    // since only the amount of data matters here.
    std::vector<float> vertices(VERTICES * KIND_4_STRIDE / 4);
    for (size_t at = 0; at < vertices.size(); ++at)
        vertices[at] = static_cast<float>(rand()) / RAND_MAX;
    std::vector<uint16_t> indices(FACES * 3);
    // The remainder keeps every index below VERTICES, so no face points outside its buffer.
    for (size_t at = 0; at < indices.size(); ++at)
        indices[at] = static_cast<uint16_t>(rand() % VERTICES);
    // Every material repeats the same vertices and indices; they are generated once and written
    // ten times.
    for (unsigned material = 0; material < MATERIALS; ++material)
    {
        const uint8_t materialFlags[4] = {};
        buffer->WriteBytes(4, materialFlags);
        const float light[6] = {};
        buffer->WriteWords(6, light);
        for (int slot = 0; slot < 4; ++slot)
            buffer->WriteByte(0);
        buffer->WriteInt(0);
        // These two counts must agree with the sizes of the arrays written after them: VERTICES *
        // 8 floats and FACES * 3 indices.
        buffer->WriteInt(VERTICES);
        buffer->WriteInt(FACES);
        buffer->WriteInt(4);
        buffer->WriteWords(static_cast<unsigned>(vertices.size()), vertices.data());
        buffer->WriteUInt16s(static_cast<unsigned>(indices.size()), indices.data());
    }
    buffer->WriteInt(0);
    FileStream stream;
    if (!stream.Open(path.c_str(), 1))
        return false;
    const bool written = buffer->EndWrite(&stream);
    stream.Close();
    return written;
}

// Releasing the entry and then purging unused ones makes the next call load the file again.
// Without the purge a later run could be handed the mesh still held by the manager, and would time
// a lookup.
bool LoadOnce()
{
    KepResourceManager* manager = KepResourceManager::GetInstance();
    KepResourceEntry* entry = manager->AcquireResource(MESH_PATH, false);
    if (entry == nullptr)
        return false;
    manager->ReleaseEntry(entry);
    manager->PurgeUnused();
    return true;
}

bool RawRead(const std::string& path, std::vector<char>* block)
{
    FileStream stream;
    if (!stream.Open(path.c_str(), 0))
        return false;
    // When the block already has the file's size, resize allocates nothing. This is what separates
    // the reused block from the fresh one in main.
    block->resize(stream.GetSize());
    const bool read = stream.Read(static_cast<unsigned>(block->size()), block->data());
    stream.Close();
    return read;
}

// The scripted engine lives until the return value has been worked out, so every timed load runs
// while it exists. Returns -1 if the set-up fails.
double ScriptedLoad(double seconds)
{
    ScriptedEngine scripted;
    if (scripted.Create() != 0 || !scripted.engine->SetResourcePaths("Res"))
        return -1;
    return Fastest(seconds, LoadOnce);
}

double RealLoad(double seconds)
{
    // Clears the factory and the program folder before creating the engine, so that neither
    // setting carries over from the scripted run that main makes first.
    KepEngine::SetRenderFactory(nullptr);
    KepShaderMgr::SetProgramFolder(nullptr);
    IKepEngine* engine = CreateKepEngine();
    KepEngineInitParams params = {};
    params.m_width = 320;
    params.m_height = 240;
    IKepState status(IKepState::KepStatusFailure);
    double result = -1;
    // The set-up steps run in this order and stop at the first failure, which leaves result at -1.
    // The time is kept in a variable so that the engine can be released after the last load on
    // either path.
    if (engine->InitResources() == 0 && engine->SetResourcePaths("Res") && engine->Create(&status, &params, false) == 0)
        result = Fastest(seconds, LoadOnce);
    engine->Release();
    return result;
}
}

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? atof(argv[1]) : 3.0;
    TempDirectory root;
    ScopedCurrentDirectory current(root.Path());
    // The file is written through the full path but loaded by the relative MESH_PATH, which works
    // because the current directory is now root.
    const std::string path = root.Join(MESH_PATH);
    root.MakeFolder("Res/Bench");
    // A fixed seed gives the same file contents on every run of the program with the same library.
    srand(1);
    if (!WriteMesh(path))
    {
        printf("could not write %s\n", path.c_str());
        return 1;
    }
    std::vector<char> block;
    // Sizes the block and supplies the byte count behind all the MB/s figures.
    RawRead(path, &block);
    const double megabytes = static_cast<double>(block.size()) / (1024.0 * 1024.0);
    const double raw = Fastest(seconds, [&] { return RawRead(path, &block); });
    // The loader reads into a block it has just allocated; under Wine first touching fresh
    // pages costs far more than the copy, so both reads are shown.
    const double fresh = Fastest(seconds,
                                 [&]
                                 {
                                     std::vector<char> freshBlock;
                                     return RawRead(path, &freshBlock);
                                 });
    const double scripted = ScriptedLoad(seconds);
    const double real = RealLoad(seconds);
    printf("file: %.1f MB\n", megabytes);
    printf("raw stream read:            %8.1f MB/s\n", megabytes / raw);
    printf("raw read into a fresh block: %8.1f MB/s\n", megabytes / fresh);
    if (scripted > 0)
        printf("load, scripted device:      %8.1f MB/s  (raw read %.0fx faster)\n", megabytes / scripted,
               scripted / raw);
    if (real > 0)
        printf("load, real device (Wine):   %8.1f MB/s  (raw read %.0fx faster)\n", megabytes / real, real / raw);
    // A load that could not be measured has no line above and turns the exit code to 1.
    return scripted > 0 && real > 0 ? 0 : 1;
}
