#include "tests/mutation/MutationReaders.h"

#include "client/MapMgr/MapFileBody.h"
#include "client/MapMgr/MapHouseRes.h"
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/MapObjRes.h"
#include "client/MapMgr/TileMap.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"
#include "tests/support/files/SetFileWriter.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"

#include <memory>

// The maps' readers: a map file as the map manager reads it (header, then the body onto the new
// map), a room template, a project's map list, and the object and house resource lists. The map
// seeds are the data tool's fixtures of tests/MapMgr.
namespace
{

std::string MapFixture(const char* relative)
{
    return TempDirectory::ReadFile(TestProgramPath(std::string("fixtures/maps/Install/Res/MapSet/") + relative));
}

std::string MakeMapFile() { return MapFixture("Versions/V104.qvm"); }
std::string MakeTemplate() { return MapFixture("Templates/Room.qvm"); }
std::string MakeProject() { return MapFixture("Projects/Two.prj"); }

// What a map holds, and whether it holds together: every layer has its grid of the map's size,
// no list is longer than the input could describe, and a refused file left nothing behind.
std::string Check(const TileMap& map, bool opened, bool asTemplate, size_t inputSize)
{
    if (!opened)
    {
        if (map.GetLayerInfoCount() != 0 || !map.m_templates.empty() || !map.m_placedObjects.empty() ||
            !map.m_eventDefinitions.empty() || !map.m_blockedCells.empty() || !map.m_propPositions.empty() ||
            !map.m_reservedCells.empty())
            return "a refused map kept part of what it read";
        return std::string();
    }
    if (map.GetLayerCount() < map.GetLayerInfoCount())
        return "a layer without its grid";
    int width = 0, height = 0;
    map.GetGridSize(0, &width, &height);
    for (int layer = 0; layer < map.GetLayerCount(); ++layer)
    {
        int layerWidth = -1, layerHeight = -1;
        map.GetGridSize(layer, &layerWidth, &layerHeight);
        if (layerWidth != width || layerHeight != height)
            return "grids of unequal size";
        if ((!asTemplate || map.GetLayerCount() > 0) && (width < 1 || width > 256 || height < 1 || height > 256))
            return "a grid outside 1-256 tiles a side";
    }
    std::string fault = CheckAtMost("layers", static_cast<size_t>(map.GetLayerInfoCount()), inputSize / 16);
    if (fault.empty())
        fault = CheckAtMost("templates", map.m_templates.size(), inputSize / 4);
    if (fault.empty())
        fault = CheckAtMost("placed objects", map.m_placedObjects.size(), inputSize / 28);
    if (fault.empty())
        fault = CheckAtMost("event spots", map.m_eventDefinitions.size(), inputSize / 13);
    if (fault.empty())
        fault = CheckAtMost("cells", map.m_blockedCells.size() + map.m_propPositions.size() + map.m_reservedCells.size(),
                            inputSize / 8);
    return fault;
}

std::string Summary(const TileMap& map)
{
    int width = 0, height = 0;
    map.GetGridSize(0, &width, &height);
    size_t events = 0;
    for (const std::unique_ptr<MapEventSpotDef>& spot : map.m_eventDefinitions)
        events += spot->m_events.size();
    return std::string(map.GetName()) + " v" + std::to_string(map.GetVersion()) + (map.IsHouse() ? " house" : " town") + " " +
           std::to_string(width) + "x" + std::to_string(height) + " layers " + std::to_string(map.GetLayerInfoCount()) +
           " placed " + std::to_string(map.m_placedObjects.size()) + " spots " + std::to_string(map.m_eventDefinitions.size()) +
           "/" + std::to_string(events) + " cells " + std::to_string(map.m_blockedCells.size()) + "/" +
           std::to_string(map.m_propPositions.size()) + "/" + std::to_string(map.m_reservedCells.size());
}

MutationOutcome ReadMapFile(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Map.qvm", input);
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromFile("Map.qvm"));
    std::string name;
    int width = 0, height = 0;
    if (!stream || !ReadMapHeader(stream.get(), "Map.qvm", &name, &width, &height))
        return outcome;
    TileMap map;
    map.SetName(name.c_str());
    if (!map.AddLayerGrid(width, height))
    {
        outcome.fault = "a header that read gave no grid";
        return outcome;
    }
    outcome.opened = map.ReadBody(stream.get(), "Map.qvm");
    outcome.summary = Summary(map);
    outcome.fault = Check(map, outcome.opened, false, input.size());
    return outcome;
}

MutationOutcome ReadTemplate(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Room.qvm", input);
    TileMap map;
    outcome.opened = map.LoadTemplate("Room.qvm");
    outcome.summary = Summary(map);
    outcome.fault = Check(map, outcome.opened, true, input.size());
    return outcome;
}

MutationOutcome ReadProject(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Map.prj", input);
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromFile("Map.prj"));
    std::vector<std::string> paths;
    outcome.opened = stream && MapMgr::ReadProjectList(stream.get(), "Map.prj", &paths);
    outcome.summary = "maps";
    for (const std::string& path : paths)
        outcome.summary += " " + path;
    if (!outcome.opened && !paths.empty())
        outcome.fault = "a refused project gave paths";
    else
        outcome.fault = CheckAtMost("paths", paths.size(), input.size());
    return outcome;
}

std::string MakeObjectList()
{
    return "[Default]\r\n[Object]\r\nObj_Number = 0\r\nObj_ID = Tree01\r\nObj_Path = Res/MapRes/Object/Tree01.dat\r\n"
           "[Object]\r\nObj_Number = 2\r\nObj_ID = Rock01\r\n[Object]\r\nObj_ID = House01\r\nObj_Path = House.dat\r\n";
}

std::string MakeHouseList()
{
    return "[Default]\r\n[House]\r\nHouse_Index = 1\r\nHouse_ID = House_L01\r\nHouse_Path = L01.dat\r\n"
           "[House]\r\nHouse_Index = 2\r\nHouse_ID = House_L02\r\nHouse_Path = L02.dat\r\n";
}

std::string Entry(const MapResEntry* entry)
{
    return " " + std::to_string(entry->m_number) + ":" + entry->m_id + ":" + entry->m_path;
}

MutationOutcome ReadObjectList(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Res/MapSet/Script/MapObjRes.set", EncryptSetFile(input, kMutationDataKey));
    MapObjRes* list = MapObjRes::GetInstance();
    list->Load();
    list->Load();
    outcome.opened = list->GetCount() > 0;
    outcome.summary = "objects";
    for (int index = 0; index < list->GetCount(); ++index)
        outcome.summary += Entry(list->GetByIndex(index));
    // A section needs a header line of at least three bytes.
    outcome.fault = CheckAtMost("objects", static_cast<size_t>(list->GetCount()), input.size() / 3);
    if (list->GetByIndex(list->GetCount()) != nullptr || list->GetByIndex(-1) != nullptr)
        outcome.fault = "an entry outside the list";
    list->Clear();
    return outcome;
}

MutationOutcome ReadHouseList(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Res/MapSet/Script/MapHouseRes.set", EncryptSetFile(input, kMutationDataKey));
    MapHouseRes* list = MapHouseRes::GetInstance();
    list->Load();
    outcome.opened = list->GetCount() > 0;
    outcome.summary = "houses " + std::to_string(list->GetCount());
    for (int index : {1, 2})
    {
        const MapResEntry* entry = list->FindByIndex(index);
        outcome.summary += entry != nullptr ? Entry(entry) : " -";
    }
    outcome.fault = CheckAtMost("houses", static_cast<size_t>(list->GetCount()), input.size() / 3);
    list->Clear();
    return outcome;
}

}

const std::vector<MutationReader>& MapMutationReaders()
{
    static const std::vector<MutationReader> readers = {
        { "map_file", 6801, MakeMapFile, ReadMapFile, "V104 v104 house 4x3 layers 2 placed 2 spots 1/1 cells 2/0/0" },
        { "map_template", 6802, MakeTemplate, ReadTemplate, " v108 town 3x2 layers 2 placed 0 spots 0/0 cells 1/0/0" },
        { "map_project", 6803, MakeProject, ReadProject, "maps Res/MapSet/Versions/V107 Res/MapSet/Versions/V108" },
        { "map_object_list", 6804, MakeObjectList, ReadObjectList,
          "objects 0:Tree01:Res/MapRes/Object/Tree01.dat 2:Rock01:  0:House01:House.dat" },
        { "map_house_list", 6805, MakeHouseList, ReadHouseList, "houses 2 1:House_L01:L01.dat 2:House_L02:L02.dat" },
    };
    return readers;
}
