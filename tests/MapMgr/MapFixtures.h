#pragma once

#include "client/MapMgr/files/MapFileBody.h"
#include "client/MapMgr/files/MapHouseRes.h"
#include "client/MapMgr/files/MapObjRes.h"
#include "client/MapMgr/floor/TileMap.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/handdown/ScopedGlobals.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The trees the data tool installs at build time below the tests' folder, maps and scripts
// loose: fixtures/maps/Install (Fixtures/, key kMapFixturesKey) and fixtures/maps/Sample (the
// sample data tree with the key of its own Save/Config.ini).
const char* const kMapFixturesKey = "Korvel map fixtures";

inline std::string MapFixturesPath(const std::string& tree)
{
    return TestProgramPath("fixtures/maps/" + tree);
}

// The data key of the current folder's Save/Config.ini (the sample tree's own).
inline std::string SampleDataKey()
{
    std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
    char key[256] = {};
    if (config && config->SelectSection("Default"))
        config->GetString("DataKey", "", key, sizeof(key));
    return key;
}

// The two resource lists emptied now and again on every way out of the test.
struct ScopedMapResources
{
    ScopedMapResources() { Clear(); }
    ~ScopedMapResources() { Clear(); }
    static void Clear()
    {
        MapObjRes::GetInstance()->Clear();
        MapHouseRes::GetInstance()->Clear();
    }
};

// Reading the installed fixtures: their folder current, their key set and the lists emptied.
struct MapFixtureTree
{
    explicit MapFixtureTree(const char* tree = "Install", const char* key = kMapFixturesKey)
        : cwd(MapFixturesPath(tree)), dataKey(key)
    {
    }
    ScopedCurrentDirectory cwd;
    ScopedDataKey dataKey;
    ScopedMapResources lists;
};

// Fifteen model names, so a layer can be an auto-tile layer.
inline std::vector<std::string> PieceNames(const std::string& stem = "Piece")
{
    std::vector<std::string> names;
    for (int piece = 1; piece <= 15; ++piece)
        names.push_back(stem + std::to_string(piece) + ".dat");
    return names;
}

// A map of width x height tiles whose layers are added by the test.
struct TestMap
{
    TestMap(int width, int height)
    {
        map.Setup(nullptr, 0);
        map.SetName("Test");
        map.AddLayerGrid(width, height);
    }
    // An auto-tile layer of the given height; answers its index.
    int AddPieceLayer(float height, bool water = false)
    {
        map.AddLayerInfo("Pieces", true, water, 0, height, true, PieceNames());
        return map.GetLayerInfoCount() - 1;
    }
    TileMap map;
};

// What the map manager does with one map file: the header makes the map and its first grid, the
// body is read onto it.
inline bool LoadMapFile(const std::string& path, TileMap* map)
{
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromFile(path.c_str()));
    if (!stream)
        return false;
    std::string name;
    int width = 0, height = 0;
    if (!ReadMapHeader(stream.get(), path.c_str(), &name, &width, &height))
        return false;
    map->Setup(nullptr, 0);
    map->SetName(name.c_str());
    map->AddLayerGrid(width, height);
    return map->ReadBody(stream.get(), path.c_str());
}
