// Shows a map project on the sample installation through the real engine and saves the last
// frame of one of its maps as a binary PPM:
//   ViewMap.exe [--map-index N] [--frames N] [--walk COL,ROW] [--seed N] PROJECT [output.ppm]
// The map manager loads the project, changes to map N (default 0) and draws it from high above
// its start cell with the quadtree's culling, 1/30 s a frame. With --walk the local player's
// character (model 0) stands on the start cell and is asked to walk to the cell; the cell it stands
// on after the last frame is printed. With --seed the random floors of the dungeon gate's info
// (info 0) are built from the seed after the project, and floor 0 is shown whole from above,
// its stairs and spawn point count printed. Run from the installation folder (bin/), as tools/view-scene
// --map does.
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/combat/CCombatSkillTable.h"
#include "client/MapMgr/culling/MapQuadTree.h"
#include "client/MapMgr/files/MapHouseRes.h"
#include "client/MapMgr/files/MapObjRes.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/random/RandomMapBuilder.h"
#include "client/actors/CPlayerResTable.h"
#include "client/config/ClientLinks.h"
#include "tests/support/match/SampleMapView.h"
#include "tests/support/match/SampleMatchEngine.h"
#include "tests/support/platform/SurfacePixels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

const float kFrameSeconds = 1.0f / 30.0f;

struct Options
{
    int mapIndex = 0;
    int frames = 10;
    bool walk = false;
    bool random = false;
    uint32_t seed = 0;
    int walkCol = 0;
    int walkRow = 0;
    std::string project;
    std::string output = "map.ppm";
};

int Fail(const std::string& why)
{
    std::fprintf(stderr, "view-map: %s\n", why.c_str());
    return 1;
}

bool WritePpm(const char* path, const std::vector<D3DCOLOR>& pixels, UINT width)
{
    if (width == 0 || pixels.empty())
        return false;
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    const size_t height = pixels.size() / width;
    std::fprintf(file, "P6\n%u %u\n255\n", width, static_cast<unsigned>(height));
    for (D3DCOLOR pixel : pixels)
    {
        const unsigned char rgb[3] = { static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                       static_cast<unsigned char>(pixel) };
        std::fwrite(rgb, 1, sizeof(rgb), file);
    }
    return std::fclose(file) == 0;
}

bool ParseOptions(int argc, char** argv, Options* options, std::string* error)
{
    std::vector<std::string> positional;
    for (int index = 1; index < argc; ++index)
    {
        const std::string argument = argv[index];
        if (argument == "--map-index" || argument == "--frames")
        {
            if (index + 1 >= argc)
                return *error = argument + " needs a number", false;
            (argument == "--frames" ? options->frames : options->mapIndex) = std::atoi(argv[++index]);
        }
        else if (argument == "--seed")
        {
            if (index + 1 >= argc)
                return *error = "--seed needs a number", false;
            options->seed = static_cast<uint32_t>(std::strtoul(argv[++index], nullptr, 10));
            options->random = true;
        }
        else if (argument == "--walk")
        {
            if (index + 1 >= argc || std::sscanf(argv[++index], "%d,%d", &options->walkCol, &options->walkRow) != 2)
                return *error = "--walk needs a cell COL,ROW", false;
            options->walk = true;
        }
        else if (argument.compare(0, 2, "--") == 0)
            return *error = "unknown option " + argument, false;
        else
            positional.push_back(argument);
    }
    if (positional.empty())
        return *error = "no project named", false;
    options->project = positional[0];
    if (positional.size() > 1)
        options->output = positional[1];
    options->frames = std::max(1, options->frames);
    return true;
}

int Run(IKepEngine* engine, const Options& options)
{
    MapMgr* maps = MapMgr::GetInstance();
    maps->SetEngine(engine);
    MapQuadTree::GetInstance()->Build();
    MapObjRes::GetInstance()->Load();
    MapHouseRes::GetInstance()->Load();
    maps->LoadProject(options.project.c_str());
    if (maps->GetMapCount() == 0)
        return Fail("the project " + options.project + " loads no map");
    int shown = options.mapIndex;
    MapViewerFocus focus;
    if (options.random)
    {
        if (!RandomMapBuilder::GetInstance()->LoadInfoList())
            return Fail("the random-map infos do not load");
        shown = maps->GetMapCount();
        if (!maps->BuildRandomFloors(0, options.seed))
            return Fail("the random floors of info 0 cannot be built");
        focus.whole = true;
        focus.scale = 1.3f;
    }
    maps->ChangeMap(shown);
    if (maps->GetCurrentMapIndex() != shown)
        return Fail("the project has no map " + std::to_string(shown));
    if (options.random)
    {
        const TileMap* floor = maps->GetCurrentMap();
        for (int n = 0; n < floor->GetRoomEntryCount(); ++n)
        {
            const RoomEntry& entry = floor->GetRoomEntry(n);
            std::printf("view-map: %s stairs on %d,%d lead to map %d at %d,%d\n", n == 0 ? "down" : "up", entry.m_col,
                        entry.m_row, entry.m_targetMap, entry.m_targetCol, entry.m_targetRow);
        }
        std::printf("view-map: %d spawn points\n", floor->GetSpawnPointCount());
    }
    MapCharacter* walker = nullptr;
    if (options.walk)
    {
        CPlayerResTable::GetInstance()->Load();
        CCombatSkillTable::GetInstance()->LoadAll();
        std::string error;
        walker = StartMapWalk(maps, options.walkCol, options.walkRow, &error);
        if (walker == nullptr)
            return Fail(error);
    }
    for (int frame = 0; frame < options.frames; ++frame)
    {
        if (!DrawMapFrame(engine, maps, kFrameSeconds, focus))
            return Fail("a frame could not begin");
        if (frame + 1 < options.frames)
            engine->Present(nullptr, nullptr);
    }
    UINT width = 0;
    const std::vector<D3DCOLOR> pixels = ReadBackBuffer(engine->GetDevice(), &width);
    if (!WritePpm(options.output.c_str(), pixels, width))
        return Fail("cannot write " + options.output);
    engine->Present(nullptr, nullptr);
    std::printf("view-map: %d frames of map %d of %s saved to %s\n", options.frames, shown, options.project.c_str(),
                options.output.c_str());
    if (walker != nullptr)
    {
        int col = 0;
        int row = 0;
        walker->GetCell(&col, &row);
        std::printf("view-map: the character stands on %d,%d\n", col, row);
    }
    return 0;
}

}

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, &options, &error))
        return Fail(error);
    SampleMatchEngine engine(1024, 768, L"Korvel map");
    if (engine.Get() == nullptr)
        return Fail(engine.Error());
    SetDisplayEngine(engine.Get());
    const int result = Run(engine.Get(), options);
    MapMgr::GetInstance()->Release();
    RandomMapBuilder::GetInstance()->Clear();
    MapQuadTree::GetInstance()->Release();
    CCombatSkillTable::GetInstance()->Clear();
    CPlayerResTable::GetInstance()->Clear();
    SetDisplayEngine(nullptr);
    return result;
}
