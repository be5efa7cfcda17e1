// The maps' work, in the fastest of repeated runs:
// - path searches a second and nodes taken a second of PathFinder on a generated 513 x 513-cell
//   grid with scattered walls, over pairs that lie within its 511-node limit and over an enclosed
//   goal, beside a plain breadth-first search over the same links, pairs and node limit;
// - a generated 128 x 128-tile, five-layer map of 2000 placed objects read from a pack (header,
//   then the body onto a new map) in MB/s, beside one raw read of the same entry's bytes and the
//   same map read from memory;
// - the sample town's and the generated map's LoadProject with their models, and the sample
//   dungeon's BuildRandomFloors (three floors from a seed).
//   tools/wine-run build/x86_64/bin/MapBench.exe [seconds a measurement]
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/files/MapFileBody.h"
#include "client/MapMgr/files/MapHouseRes.h"
#include "client/MapMgr/files/MapObjRes.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/paths/PathFinder.h"
#include "client/MapMgr/random/RandomMapBuilder.h"
#include "client/config/ClientLinks.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/ZipWriter.h"
#include "tests/support/match/SampleMatchEngine.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

const int kSide = 513;

double Now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Seconds of the fastest run of step, run until at least seconds passed and at least three times:
// the machines we measure on are shared.
template <class Step>
double Fastest(double seconds, Step step)
{
    step();
    const double start = Now();
    long runs = 0;
    double fastest = 1e30;
    double now = start;
    do
    {
        const double before = Now();
        step();
        now = Now();
        fastest = now - before < fastest ? now - before : fastest;
        ++runs;
    } while (now - start < seconds || runs < 3);
    return fastest;
}

struct Pair
{
    int startCol, startRow, goalCol, goalRow;
};

// The walls both searches see: one cell in eight blocked at random, and a square ring round an
// enclosed room larger than the node limit.
std::vector<unsigned char> MakeWalls(int* roomCol, int* roomRow)
{
    std::vector<unsigned char> blocked(static_cast<size_t>(kSide) * kSide, 0);
    std::srand(7);
    for (unsigned char& cell : blocked)
        cell = std::rand() % 8 == 0 ? 1 : 0;
    *roomCol = 256;
    *roomRow = 256;
    const int reach = 14;
    for (int offset = -reach; offset <= reach; ++offset)
    {
        blocked[static_cast<size_t>(*roomRow - reach) * kSide + *roomCol + offset] = 1;
        blocked[static_cast<size_t>(*roomRow + reach) * kSide + *roomCol + offset] = 1;
        blocked[static_cast<size_t>(*roomRow + offset) * kSide + *roomCol - reach] = 1;
        blocked[static_cast<size_t>(*roomRow + offset) * kSide + *roomCol + reach] = 1;
    }
    blocked[static_cast<size_t>(*roomRow) * kSide + *roomCol] = 0;
    return blocked;
}

// A plain breadth-first search from the goal over the same links (a neighbour inside the grid
// and not blocked), taking at most as many nodes; answers the nodes taken, negative when the
// start was not reached.
class BreadthFirst
{
public:
    explicit BreadthFirst(const std::vector<unsigned char>& blocked)
        : m_blocked(blocked), m_seen(blocked.size(), 0), m_queue(blocked.size())
    {
    }

    int Search(const Pair& pair)
    {
        static const int kCol[8] = { -1, 0, 1, 1, 1, 0, -1, -1 };
        static const int kRow[8] = { -1, -1, -1, 0, 1, 1, 1, 0 };
        ++m_stamp;
        const int start = pair.startRow * kSide + pair.startCol;
        size_t head = 0, tail = 0;
        m_queue[tail++] = pair.goalRow * kSide + pair.goalCol;
        m_seen[static_cast<size_t>(m_queue[0])] = m_stamp;
        int taken = 0;
        while (head < tail && taken < PathFinder::MaxTakenNodes)
        {
            const int cell = m_queue[head++];
            ++taken;
            if (cell == start)
                return taken;
            const int col = cell % kSide, row = cell / kSide;
            for (int direction = 0; direction < 8; ++direction)
            {
                const int nextCol = col + kCol[direction], nextRow = row + kRow[direction];
                if (nextCol < 0 || nextRow < 0 || nextCol >= kSide || nextRow >= kSide)
                    continue;
                const int next = nextRow * kSide + nextCol;
                if (m_blocked[static_cast<size_t>(next)] != 0 || m_seen[static_cast<size_t>(next)] == m_stamp)
                    continue;
                m_seen[static_cast<size_t>(next)] = m_stamp;
                m_queue[tail++] = next;
            }
        }
        return -taken;
    }

private:
    const std::vector<unsigned char>& m_blocked;
    std::vector<int> m_seen;
    std::vector<int> m_queue;
    int m_stamp = 0;
};

void BenchSearches(double seconds)
{
    int roomCol = 0, roomRow = 0;
    const std::vector<unsigned char> blocked = MakeWalls(&roomCol, &roomRow);
    PathFinder finder;
    finder.Create(kSide, kSide);
    for (int row = 0; row < kSide; ++row)
    {
        for (int col = 0; col < kSide; ++col)
            finder.SetBlocked(col, row, blocked[static_cast<size_t>(row) * kSide + col]);
    }
    finder.BuildGraph();

    // Pairs up to 8 cells apart that the finder joins within its limit; the enclosed goal from
    // cells outside its room.
    std::vector<Pair> pairs;
    PathSteps steps;
    while (pairs.size() < 2000)
    {
        Pair pair = { std::rand() % kSide, std::rand() % kSide, 0, 0 };
        pair.goalCol = pair.startCol + std::rand() % 17 - 8;
        pair.goalRow = pair.startRow + std::rand() % 17 - 8;
        if (pair.goalCol < 0 || pair.goalRow < 0 || pair.goalCol >= kSide || pair.goalRow >= kSide ||
            blocked[static_cast<size_t>(pair.startRow) * kSide + pair.startCol] != 0 ||
            blocked[static_cast<size_t>(pair.goalRow) * kSide + pair.goalCol] != 0)
            continue;
        if (finder.FindPath(&steps, pair.startCol, pair.startRow, pair.goalCol, pair.goalRow))
            pairs.push_back(pair);
    }
    std::vector<Pair> enclosed;
    for (int index = 0; index < 50; ++index)
        enclosed.push_back({ roomCol - 20 - index, roomRow + index % 7, roomCol, roomRow });

    BreadthFirst breadthFirst(blocked);
    for (const std::vector<Pair>* set : { &pairs, &enclosed })
    {
        const bool reachable = set == &pairs;
        long long finderNodes = 0, breadthNodes = 0;
        int breadthFound = 0;
        for (const Pair& pair : *set)
        {
            finder.FindPath(&steps, pair.startCol, pair.startRow, pair.goalCol, pair.goalRow);
            finderNodes += finder.GetLastTakenCount();
            const int taken = breadthFirst.Search(pair);
            breadthNodes += taken < 0 ? -taken : taken;
            breadthFound += taken > 0 ? 1 : 0;
        }
        const double finderSeconds =
            Fastest(seconds,
                    [&]
                    {
                        for (const Pair& pair : *set)
                            finder.FindPath(&steps, pair.startCol, pair.startRow, pair.goalCol, pair.goalRow);
                    });
        const double breadthSeconds = Fastest(seconds,
                                              [&]
                                              {
                                                  for (const Pair& pair : *set)
                                                      breadthFirst.Search(pair);
                                              });
        const double count = static_cast<double>(set->size());
        std::printf("%s: %zu searches, breadth-first reaching %d\n",
                    reachable ? "pairs within the limit" : "enclosed goal", set->size(), breadthFound);
        std::printf("  PathFinder    %10.0f searches/s %12.0f nodes/s (%.1f nodes a search)\n", count / finderSeconds,
                    static_cast<double>(finderNodes) / finderSeconds, static_cast<double>(finderNodes) / count);
        std::printf("  breadth-first %10.0f searches/s %12.0f nodes/s (%.1f nodes a search)\n", count / breadthSeconds,
                    static_cast<double>(breadthNodes) / breadthSeconds, static_cast<double>(breadthNodes) / count);
        std::printf("  nodes/s PathFinder / breadth-first: %.2f; searches/s: %.2f\n",
                    (static_cast<double>(finderNodes) / finderSeconds) /
                        (static_cast<double>(breadthNodes) / breadthSeconds),
                    breadthSeconds / finderSeconds);
    }
}

bool ReadMapFrom(IKepStream* opened, const char* path, std::string* summary)
{
    std::unique_ptr<IKepStream> stream(opened);
    std::string name;
    int width = 0, height = 0;
    if (!stream || !ReadMapHeader(stream.get(), path, &name, &width, &height))
        return false;
    TileMap map;
    map.Setup(nullptr, 0);
    map.SetName(name.c_str());
    map.AddLayerGrid(width, height);
    if (!map.ReadBody(stream.get(), path))
        return false;
    if (summary != nullptr)
        *summary = std::to_string(width) + " x " + std::to_string(height) + " tiles, " +
                   std::to_string(map.GetLayerCount()) + " layers, " + std::to_string(map.m_placedObjects.size()) +
                   " placed objects";
    return true;
}

bool ReadMap(const char* path, std::string* summary)
{
    return ReadMapFrom(KepStreamFactory::OpenFromFile(path), path, summary);
}

unsigned RawRead(const char* path, std::vector<char>* buffer)
{
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromFile(path));
    if (!stream)
        return 0;
    const unsigned size = stream->GetSize();
    buffer->resize(size);
    return stream->Read(size, buffer->data()) ? size : 0;
}

void BenchReading(double seconds)
{
    const std::string bytes = TempDirectory::ReadFile(KORVEL_MAP_BENCH_FILE);
    TempDirectory temp;
    ZipWriter zip;
    zip.AddDeflated("Maps/Bench.qvm", bytes);
    zip.WriteTo(temp.Join("Bench.res"));
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(temp.Path().c_str());
    // The engine's resources without a device: its packs and streams only.
    IKepEngine* engine = CreateKepEngine();
    engine->InitResources();
    engine->SetResourcePaths("Bench");

    const char* path = "Bench/Maps/Bench.qvm";
    std::string summary;
    std::vector<char> buffer;
    if (!ReadMap(path, &summary) || RawRead(path, &buffer) != bytes.size())
    {
        std::printf("reading the map from its pack failed\n");
    }
    else
    {
        const double megabytes = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
        const double mapSeconds = Fastest(seconds, [&] { ReadMap(path, nullptr); });
        const double rawSeconds = Fastest(seconds, [&] { RawRead(path, &buffer); });
        // The reader alone: the same bytes from memory, no pack and no inflating.
        std::string copy = bytes;
        const double memorySeconds =
            Fastest(seconds,
                    [&]
                    {
                        ReadMapFrom(KepStreamFactory::OpenFromMemory(reinterpret_cast<unsigned char*>(&copy[0]),
                                                                     static_cast<unsigned>(copy.size())),
                                    path, nullptr);
                    });
        std::printf("map read from a pack: %s, %.2f MB (deflated in the pack)\n", summary.c_str(), megabytes);
        std::printf("  map read %8.1f MB/s (%.2f ms a map)\n", megabytes / mapSeconds, mapSeconds * 1000.0);
        std::printf("  raw read %8.1f MB/s (%.2f ms)\n", megabytes / rawSeconds, rawSeconds * 1000.0);
        std::printf("  map read / raw read: %.2f\n", rawSeconds / mapSeconds);
        std::printf("  the same map read from memory: %.2f ms (%.2f of the read from the pack)\n",
                    memorySeconds * 1000.0, memorySeconds / mapSeconds);
    }
    engine->Release();
    SetCurrentDirectoryA(previous);
}

void WriteBytes(const char* path, const std::string& bytes)
{
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A project of one map (path without ".qvm") as the data tool writes it.
std::string ProjectBytes(const std::string& mapPath)
{
    std::string bytes(4, '\0');
    bytes[0] = 1;
    bytes += static_cast<char>(mapPath.size());
    return bytes + mapPath;
}

// The map manager's LoadProject with its tile and object models made by the real engine: the
// first load (meshes read), the fastest later one (meshes shared from the engine's cache) and the
// reader alone on the same maps.
void BenchOneProject(double seconds, const char* what, const char* project, const char* firstMap)
{
    MapMgr* maps = MapMgr::GetInstance();
    const double before = Now();
    maps->LoadProject(project);
    const double first = Now() - before;
    if (maps->GetMapCount() == 0)
    {
        std::printf("%s: the project %s loads no map\n", what, project);
        return;
    }
    const double fastest = Fastest(seconds, [&] { maps->LoadProject(project); });
    const double reader = Fastest(seconds, [&] { ReadMap(firstMap, nullptr); });
    std::printf("%s: %d maps\n", what, maps->GetMapCount());
    std::printf("  LoadProject with models: first %.2f ms, then %.2f ms\n", first * 1000.0, fastest * 1000.0);
    std::printf("  its first map read alone: %.2f ms\n", reader * 1000.0);
    maps->UnloadAllMaps();
}

// MapMgr::BuildRandomFloors of the sample dungeon after the sample town: its room templates
// read, three 32 x 32-tile floors laid out and their path grids built; the hitch every client of
// a house room takes when a dungeon gate opens.
void BenchRandomFloors(double seconds)
{
    MapMgr* maps = MapMgr::GetInstance();
    RandomMapBuilder* builder = RandomMapBuilder::GetInstance();
    maps->LoadProject("Res/MapSet/Test");
    if (!builder->LoadInfoList() || maps->GetMapCount() == 0)
    {
        std::printf("BuildRandomFloors: the sample town or dungeon does not load\n");
        return;
    }
    uint32_t seed = 20261216u;
    auto build = [&]
    {
        builder->ResetFloorState();
        maps->BuildRandomFloors(0, seed++);
    };
    const double before = Now();
    build();
    const double first = Now() - before;
    const double fastest = Fastest(seconds, build);
    std::printf("the sample dungeon: %d floors after %d project maps\n", builder->GetFloorCount(),
                maps->GetMapCount() - builder->GetFloorCount());
    std::printf("  BuildRandomFloors: first %.2f ms, then %.2f ms\n", first * 1000.0, fastest * 1000.0);
    maps->UnloadAllMaps();
    builder->Clear();
    builder->ResetFloorState();
}

void BenchLoadProject(double seconds, const char* installation)
{
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previous);
    if (!SetCurrentDirectoryA(installation))
    {
        std::printf("LoadProject: no sample installation at %s\n", installation);
        return;
    }
    // The generated map in a folder of the installation while it is timed, its tiles naming the
    // town's meshes; written before the engine lists the installation's files.
    CreateDirectoryA("Res/MapBench", nullptr);
    WriteBytes("Res/MapBench/Bench.qvm", TempDirectory::ReadFile(KORVEL_MAP_BENCH_FILE));
    WriteBytes("Res/MapBench/Bench.prj", ProjectBytes("Res/MapBench/Bench"));
    {
        SampleMatchEngine engine(1024, 768, L"Korvel map bench");
        if (engine.Get() == nullptr)
        {
            std::printf("LoadProject: %s\n", engine.Error().c_str());
        }
        else
        {
            SetDisplayEngine(engine.Get());
            MapMgr::GetInstance()->SetEngine(engine.Get());
            MapObjRes::GetInstance()->Load();
            MapHouseRes::GetInstance()->Load();
            BenchOneProject(seconds, "the sample town and shore", "Res/MapSet/Test", "Res/MapSet/Test/Town.qvm");
            BenchOneProject(seconds, "the generated map", "Res/MapBench/Bench.prj", "Res/MapBench/Bench.qvm");
            BenchRandomFloors(seconds);
            MapMgr::GetInstance()->Release();
            MapObjRes::GetInstance()->Clear();
            MapHouseRes::GetInstance()->Clear();
            SetDisplayEngine(nullptr);
        }
    }
    DeleteFileA("Res/MapBench/Bench.qvm");
    DeleteFileA("Res/MapBench/Bench.prj");
    RemoveDirectoryA("Res/MapBench");
    SetCurrentDirectoryA(previous);
}

}

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    BenchSearches(seconds);
    BenchReading(seconds);
    BenchLoadProject(seconds, argc > 2 ? argv[2] : KORVEL_MAP_BENCH_INSTALLATION);
    return 0;
}
