/*
 * Feeds given bytes to the loaders of maps, resource lists and mini-game data and to the readers
 * of network answers, and reports what each made of them. A Make function returns a well-formed
 * seed; its Read function writes the bytes where the loader looks, or wraps them in a packet, then
 * fills an outcome with whether they were accepted, a summary of the content, and a fault if a
 * rule of the result is broken. Refused input is a normal result, not a fault. Readers that load
 * into a singleton reset or clear it before returning, so one input does not affect the next.
 */
#include "tests/mutation/MutationReaders.h"

#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/chars/MapStepPackets.h"
#include "client/MapMgr/chars/MapStepQueue.h"
#include "client/MapMgr/events/MapEvent.h"
#include "client/MapMgr/events/MapEventSpot.h"
#include "client/MapMgr/files/MapFileBody.h"
#include "client/MapMgr/files/MapHouseRes.h"
#include "client/MapMgr/files/MapObjRes.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/minigame/FishingBar.h"
#include "client/MapMgr/minigame/MiniGamePackets.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "client/MapMgr/minigame/server/FakeServer.h"
#include "client/MapMgr/minigame/taiko/TaikoMgr.h"
#include "client/MapMgr/monsters/MapMonster.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"
#include "tests/support/files/SetFileWriter.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

// The maps' readers: a map file as the map manager reads it (header, then the body onto the new
// map), a room template, a project's map list, and the object and house resource lists; the quest
// map's local mini-game server's settings, spawn file and reward tables, and its answers as the
// map mode's managers read them; the taiko game's settings and songs, and the fishing bar's groups,
// each then played for a while. The map seeds are the data tool's fixtures of tests/MapMgr, the
// mini-game seeds the sample tree's files.
namespace
{

std::string MapFixture(const char* relative)
{
    // Reads the fixture itself and hands back its bytes; the readers write their own copy, so the
    // fixture is not changed by a run.
    return TempDirectory::ReadFile(TestProgramPath(std::string("fixtures/maps/Install/Res/MapSet/") + relative));
}

std::string MakeMapFile()
{
    return MapFixture("Versions/V104.qvm");
}
std::string MakeTemplate()
{
    return MapFixture("Templates/Room.qvm");
}
std::string MakeProject()
{
    return MapFixture("Projects/Two.prj");
}

// What a map holds, and whether it holds together: every layer has its grid of the map's size,
// no list is longer than the input could describe, and a refused file left nothing behind.
std::string Check(const TileMap& map, bool opened, bool asTemplate, size_t inputSize)
{
    // The number of grids is not tested for a refused map: ReadMapFile adds the header's grid
    // before the body is read, so that one grid is still there when the body is refused.
    if (!opened)
    {
        if (map.GetLayerInfoCount() != 0 || !map.m_templates.empty() || !map.m_placedObjects.empty() ||
            !map.m_eventDefinitions.empty() || !map.m_blockedCells.empty() || !map.m_propPositions.empty() ||
            !map.m_reservedCells.empty())
            return "a refused map kept part of what it read";
        return std::string();
    }
    // More grids than layer records are accepted, fewer are not, because a layer record without a
    // grid would have no tiles to refer to.
    if (map.GetLayerCount() < map.GetLayerInfoCount())
        return "a layer without its grid";
    int width = 0, height = 0;
    // The first grid sets the size that the others are held to. A template without layers leaves
    // both at 0 and skips the loop.
    map.GetGridSize(0, &width, &height);
    for (int layer = 0; layer < map.GetLayerCount(); ++layer)
    {
        // Starting at -1 makes a call that leaves its outputs alone show up as a fault, since -1
        // equals neither a real size nor the 0 that width and height start from.
        int layerWidth = -1, layerHeight = -1;
        map.GetGridSize(layer, &layerWidth, &layerHeight);
        if (layerWidth != width || layerHeight != height)
            return "grids of unequal size";
        if ((!asTemplate || map.GetLayerCount() > 0) && (width < 1 || width > 256 || height < 1 || height > 256))
            return "a grid outside 1-256 tiles a side";
    }
    // Each divisor is the fewest input bytes one record is taken to need, so 160 bytes can account
    // for at most 10 layers. The division rounds down. The first fault found is kept, as each
    // later test runs only while the text is still empty.
    std::string fault = CheckAtMost("layers", static_cast<size_t>(map.GetLayerInfoCount()), inputSize / 16);
    if (fault.empty())
        fault = CheckAtMost("templates", map.m_templates.size(), inputSize / 4);
    if (fault.empty())
        fault = CheckAtMost("placed objects", map.m_placedObjects.size(), inputSize / 28);
    if (fault.empty())
        fault = CheckAtMost("event spots", map.m_eventDefinitions.size(), inputSize / 13);
    // The three cell lists share one bound because they draw on the same bytes: 80 bytes leave
    // room for 10 cells in all three together, not 10 in each.
    if (fault.empty())
        fault =
            CheckAtMost("cells", map.m_blockedCells.size() + map.m_propPositions.size() + map.m_reservedCells.size(),
                        inputSize / 8);
    return fault;
}

// Builds the text compared with the table at the end of the file. Spots are given as
// definitions/events over all spots, cells as blocked/prop/reserved, so "spots 1/1 cells 2/0/0" is
// one spot with one event and two blocked cells. Changing the order or wording here means changing
// the table's map rows.
std::string Summary(const TileMap& map)
{
    int width = 0, height = 0;
    map.GetGridSize(0, &width, &height);
    size_t events = 0;
    for (const std::unique_ptr<MapEventSpotDef>& spot : map.m_eventDefinitions)
        events += spot->m_events.size();
    return std::string(map.GetName()) + " v" + std::to_string(map.GetVersion()) + (map.IsHouse() ? " house" : " town") +
           " " + std::to_string(width) + "x" + std::to_string(height) + " layers " +
           std::to_string(map.GetLayerInfoCount()) + " placed " + std::to_string(map.m_placedObjects.size()) +
           " spots " + std::to_string(map.m_eventDefinitions.size()) + "/" + std::to_string(events) + " cells " +
           std::to_string(map.m_blockedCells.size()) + "/" + std::to_string(map.m_propPositions.size()) + "/" +
           std::to_string(map.m_reservedCells.size());
}

MutationOutcome ReadMapFile(const std::string& input)
{
    // Reads in the order a map needs: header, name and first grid, then the body from the same
    // stream. A refused header returns the outcome as it was constructed, with no summary and no
    // check, since there is no map to look at yet.
    MutationOutcome outcome;
    WriteInputFile("Map.qvm", input);
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromFile("Map.qvm"));
    std::string name;
    int width = 0, height = 0;
    if (!stream || !ReadMapHeader(stream.get(), "Map.qvm", &name, &width, &height))
        return outcome;
    TileMap map;
    map.SetName(name.c_str());
    // The header reader accepted this width and height, so a grid refused here means the two
    // disagree on which sizes are valid. That is reported as a fault and not as refused input.
    if (!map.AddLayerGrid(width, height))
    {
        outcome.fault = "a header that read gave no grid";
        return outcome;
    }
    // The stream is not rewound: the body starts where the header reader stopped.
    outcome.opened = map.ReadBody(stream.get(), "Map.qvm");
    outcome.summary = Summary(map);
    // Runs for a refused body as well, where it tests that the lists are empty.
    outcome.fault = Check(map, outcome.opened, false, input.size());
    return outcome;
}

MutationOutcome ReadTemplate(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Room.qvm", input);
    TileMap map;
    // The template loader takes a path and opens the file itself. No name is set on this map,
    // which is why the expected summary starts with a space before v108.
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
    // A stream that did not open short-circuits to a refusal, and the null pointer is not passed
    // on.
    outcome.opened = stream && MapMgr::ReadProjectList(stream.get(), "Map.prj", &paths);
    outcome.summary = "maps";
    for (const std::string& path : paths)
        outcome.summary += " " + path;
    // A refusal has to leave the list empty, so that a caller can't pick up the first few paths of
    // a broken project. For an accepted one the bound is one path per input byte.
    if (!outcome.opened && !paths.empty())
        outcome.fault = "a refused project gave paths";
    else
        outcome.fault = CheckAtMost("paths", paths.size(), input.size());
    return outcome;
}

// The sample town with its event spots, loaded as the map manager loads a map: its spots built
// and then run for a while with nobody on the map (only automatic events start).
std::string MakeEventMap()
{
    return TempDirectory::ReadFile(TestProgramPath("fixtures/maps/Sample/Res/MapSet/Test/Town.qvm"));
}

MutationOutcome ReadEventMap(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Events.qvm", input);
    // The map manager is shared by the whole process, so it is reset before the load and again on
    // both ways out. Without that, a map from an earlier input could be taken for this one's.
    MapMgr* maps = MapMgr::GetInstance();
    maps->ResetForTests();
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromFile("Events.qvm"));
    outcome.opened = stream && maps->LoadMapFromStream(stream.get(), true, "Events.qvm");
    TileMap* map = maps->GetCurrentMap();
    if (!outcome.opened || map == nullptr)
    {
        maps->ResetForTests();
        return outcome;
    }
    // Eight frames of a sixteenth of a second, half a second of map time, enough for the update
    // code to run over events built from the input.
    for (int frame = 0; frame < 8; ++frame)
        maps->Update(1.0f / 16.0f);
    size_t events = 0;
    // Counted event by event, to be compared below with the map's own command list, which should
    // hold the same commands.
    size_t commands = 0;
    for (int index = 0; index < map->GetEventSpotCount(); ++index)
    {
        const MapEventSpot* spot = map->GetEventSpot(index);
        events += static_cast<size_t>(spot->GetEventCount());
        for (int event = 0; event < spot->GetEventCount(); ++event)
            commands += static_cast<size_t>(spot->GetEvent(event)->GetCommandCount());
        // A spot without events is exempt: its count is 0, so a selected index of 0 would
        // otherwise be reported. With two events, an index of 2 is a fault.
        if (spot->GetSelectedEvent() >= spot->GetEventCount() && spot->GetEventCount() > 0)
            outcome.fault = "a selected event outside the spot";
    }
    // The two numbers after "gates" are the length of the map's command list and its gate point
    // count. For the seed the first is 8, equal to the commands counted.
    outcome.summary = "spots " + std::to_string(map->GetEventSpotCount()) + " events " + std::to_string(events) +
                      " commands " + std::to_string(commands) + " gates " +
                      std::to_string(map->GetCommandList()->size()) + "/" + std::to_string(map->CountGatePoints());
    if (commands != map->GetCommandList()->size())
        outcome.fault = "the map's command list differs from its events' commands";
    // A command is at least its keyword line of 17 characters and a length byte.
    if (outcome.fault.empty())
        outcome.fault = CheckAtMost("commands", commands, input.size() / 18);
    // Comes last because the map and spot pointers used above were obtained from the manager being
    // reset.
    maps->ResetForTests();
    return outcome;
}

std::string MakeObjectList()
{
    // The sections differ in what they leave out. The second has no path and the third no number,
    // and the expected summary shows them as an empty path and the number 0. The third is still
    // listed beside the first, which also has number 0, so entries are not merged by number.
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
    // The leading space separates entries, so an empty path is followed directly by the next
    // entry's space, as in "2:Rock01:  0:House01".
    return " " + std::to_string(entry->m_number) + ":" + entry->m_id + ":" + entry->m_path;
}

MutationOutcome ReadObjectList(const std::string& input)
{
    MutationOutcome outcome;
    // Encryption comes after the input is received, so altered bytes reach the list parser as
    // altered text and not as a damaged encrypted file.
    WriteInputFile("Res/MapSet/Script/MapObjRes.set", EncryptSetFile(input, kMutationDataKey));
    MapObjRes* list = MapObjRes::GetInstance();
    list->Load();
    // The second load must not add the entries again: the seed's summary lists three objects, not
    // six.
    list->Load();
    outcome.opened = list->GetCount() > 0;
    outcome.summary = "objects";
    for (int index = 0; index < list->GetCount(); ++index)
        outcome.summary += Entry(list->GetByIndex(index));
    // A section needs a header line of at least three bytes.
    outcome.fault = CheckAtMost("objects", static_cast<size_t>(list->GetCount()), input.size() / 3);
    // The two nearest indexes outside the list, one past the end and -1, have to give null. With
    // three entries these are 3 and -1.
    if (list->GetByIndex(list->GetCount()) != nullptr || list->GetByIndex(-1) != nullptr)
        outcome.fault = "an entry outside the list";
    // The list is a singleton, so its entries would still be there for the next caller.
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
    // Looks entries up by their House_Index value, not by position as the object list reader does.
    // A number that is not found prints as "-", so a lost or renumbered house changes the summary
    // without being a fault.
    for (int index : { 1, 2 })
    {
        const MapResEntry* entry = list->FindByIndex(index);
        outcome.summary += entry != nullptr ? Entry(entry) : " -";
    }
    outcome.fault = CheckAtMost("houses", static_cast<size_t>(list->GetCount()), input.size() / 3);
    list->Clear();
    return outcome;
}

std::string SampleFile(const char* relative)
{
    return TempDirectory::ReadFile(std::string(KORVEL_SAMPLE_DATA) + "/" + relative);
}

void WriteSet(const char* path, const std::string& plain)
{
    // Takes plain text and encrypts it on the way out. The readers write a .set path here and then
    // ask the loader for the .xml or .ini name of the same file, so the two names must match up to
    // the extension.
    WriteInputFile(path, EncryptSetFile(plain, kMutationDataKey));
}

std::string MakeTaikoSongs()
{
    return SampleFile("Res/Script/ETC/TaikoInfo.xml");
}
std::string MakeFishingBar()
{
    return SampleFile("Res/Script/ETC/FishingBar.ini");
}

// Frames of a sixteenth of a second a song or a bar is played for after reading.
const int kPlayedFrames = 240;

MutationOutcome ReadTaikoSongs(const std::string& input)
{
    MutationOutcome outcome;
    WriteSet("Res/Script/ETC/TaikoInfo.set", input);
    TaikoMgr game;
    outcome.opened = game.LoadSongFile("Res/Script/ETC/TaikoInfo.xml");
    // Taken before the loop, because playing the songs below selects them one after another.
    outcome.summary = "current " + std::to_string(game.GetCurrentSong()) + " songs";
    for (int index = 0; index < TaikoMgr::kSongCount; ++index)
    {
        const TaikoSong* song = game.GetSong(index);
        // Notes actually held, then the song's own count field. They need not agree: the seed's
        // first song gives 21/20.
        outcome.summary += " " + std::to_string(song->notes.size()) + "/" + std::to_string(song->noteCount);
        // A song without notes is listed in the summary but not played, and so is one that can't
        // be selected.
        if (song->notes.empty() || !game.SelectSong(index))
            continue;
        // Every third frame a press: each note is judged or passes once at most.
        game.SetActive(true);
        // Presses fall on frames 0, 3, 6 and so on, at most 80 of them, without regard to where
        // the notes are. The loop stops early once the game ends the song.
        for (int frame = 0; frame < kPlayedFrames && game.IsActive(); ++frame)
        {
            if (frame % 3 == 0)
                game.KeyPressed();
            game.Update(1.0f / 16.0f);
        }
        // Hits and misses are set against this song's notes alone, so the counts have to start
        // afresh for each song. A sum below the number of notes is fine, since the song may be
        // longer than the time played.
        if (static_cast<size_t>(game.GetHits() + game.GetMisses()) > song->notes.size())
            outcome.fault = "a note counted twice";
    }
    if (game.GetCurrentSong() < 0 || game.GetCurrentSong() >= TaikoMgr::kSongCount)
        outcome.fault = "a current song outside the ten";
    return outcome;
}

MutationOutcome ReadFishingBar(const std::string& input)
{
    MutationOutcome outcome;
    WriteSet("Res/Script/ETC/FishingBar.set", input);
    FishingBar bar;
    outcome.opened = bar.LoadSettings("Res/Script/ETC/FishingBar.ini");
    outcome.summary = "groups";
    for (int group = 0; group < FishingBar::kGroupCount; ++group)
    {
        char counts[48];
        // Successes needed, attempts and speed, followed by each zone as start+size. The seed's
        // first group reads "1/3/2 40+30 60+30": two zones, starting at 40 and 60, both 30 long.
        snprintf(counts, sizeof counts, " %d/%d/%g", bar.GetSuccessAttempts(group), bar.GetAttemptCount(group),
                 static_cast<double>(bar.GetBarSpeed(group)));
        outcome.summary += counts;
        for (const FishingBar::Zone& zone : bar.GetZones(group))
            outcome.summary += " " + std::to_string(zone.start) + "+" + std::to_string(zone.size);
        bar.SetGroup(group);
        bar.Show(true);
        // A press whenever the fill is in the zone.
        for (int frame = 0; frame < kPlayedFrames && bar.IsActive(); ++frame)
        {
            // The hit is tested before the update, so the restart is asked for while the fill is
            // still at the place that was tested.
            if (bar.IsHit())
                bar.SetRestart();
            bar.Update(1.0f / 16.0f);
        }
        // Written as a negated range test so that a fill that is not a number is reported too;
        // testing for below 0 or above 1 would let it through.
        if (!(bar.GetFill() >= 0.0f && bar.GetFill() <= 1.0f))
            outcome.fault = "a fill off the bar";
    }
    return outcome;
}

std::string MakeFishingSettings()
{
    return SampleFile("Res/Script/ETC/FishingSettings.xml");
}
std::string MakeSpawnFile()
{
    return SampleFile("Res/MapSet/Test.ini");
}
std::string MakeFishingItems()
{
    return SampleFile("Res/Script/ETC/FishingItem.xml");
}
std::string MakeFruitItems()
{
    return SampleFile("Res/Script/ETC/FruitingItem.xml");
}

MutationOutcome ReadFishingSettings(const std::string& input)
{
    MutationOutcome outcome;
    WriteSet("Res/Script/ETC/FishingSettings.set", input);
    FakeServer* server = FakeServer::GetInstance();
    // The server is a singleton, so slots set by an earlier input have to go before this file is
    // loaded. Otherwise a setting absent from the input could show an old value.
    server->ResetForTests();
    outcome.opened = server->LoadSettingFile("Res/Script/ETC/FishingSettings.xml");
    outcome.summary = "settings";
    for (int index = 0; index < FakeServer::kSettingCount; ++index)
    {
        char slot[16];
        // Each slot is printed in hexadecimal as unsigned, so the value 30 reads 1e and a slot
        // with its top bit set reads as eight digits without a sign. The longest text is a space
        // and eight digits, which fits the buffer.
        snprintf(slot, sizeof slot, " %x", static_cast<unsigned>(server->SettingInt(index)));
        outcome.summary += slot;
    }
    server->ResetForTests();
    return outcome;
}

MutationOutcome ReadSpawnFile(const std::string& input)
{
    MutationOutcome outcome;
    WriteSet("Res/MapSet/Test.set", input);
    // The settings come from the unchanged seed and are loaded before the spawn file, so
    // differences in the result come from the spawn file alone.
    WriteSet("Res/Script/ETC/FishingSettings.set", MakeFishingSettings());
    FakeServer* server = FakeServer::GetInstance();
    server->ResetForTests();
    server->LoadSettingFile("Res/Script/ETC/FishingSettings.xml");
    outcome.opened = server->LoadSpawnFile("Res/MapSet/Test.ini");
    outcome.summary = "fish";
    // Fish spawners and trees are counted together because both come from the same file. The
    // seed's two spawners and one tree need at least 36 bytes under the bound of 12 bytes each.
    size_t setUp = 0;
    for (int slot = 0; slot < FakeServer::kSpawnerCount; ++slot)
    {
        const FishSpawner* spawner = server->GetSpawner(slot);
        if (!spawner->IsActive())
            continue;
        ++setUp;
        outcome.summary += " " + std::to_string(spawner->GetColumn()) + "," + std::to_string(spawner->GetRow());
        // The negated comparison rejects an interval that is not a number along with zero and
        // negative ones.
        if (spawner->GetColumn() < 0 || spawner->GetRow() < 0 || !(spawner->GetInterval() > 0.0f))
            outcome.fault = "a spawner set up off the map or without an interval";
    }
    outcome.summary += " trees";
    for (int slot = 0; slot < FakeServer::kTreeCount; ++slot)
    {
        const ServerFruitTree* tree = server->GetTree(slot);
        if (!tree->IsActive())
            continue;
        ++setUp;
        outcome.summary += " " + std::to_string(tree->GetColumn()) + "," + std::to_string(tree->GetRow());
        // The same rules as for the spawners; inactive slots were skipped above, so their values
        // are not judged.
        if (tree->GetColumn() < 0 || tree->GetRow() < 0 || !(tree->GetInterval() > 0.0f))
            outcome.fault = "a tree set up off the map or without an interval";
    }
    // A set-up needs a section header and two keys.
    if (outcome.fault.empty())
        outcome.fault = CheckAtMost("set-ups", setUp, input.size() / 12);
    server->ResetForTests();
    return outcome;
}

MutationOutcome ReadFishingItems(const std::string& input)
{
    MutationOutcome outcome;
    WriteSet("Res/Script/ETC/FishingItem.set", input);
    ItemTable table;
    outcome.opened = table.LoadItemTable("Res/Script/ETC/FishingItem.xml");
    outcome.summary = "levels";
    size_t rows = 0;
    for (int level = 0; level < ItemTable::kLevelCount; ++level)
    {
        // Summed over all levels, since the bound at the end compares them with the one file they
        // came from. Each level prints as threshold/rows.
        rows += table.GetRows(level).size();
        outcome.summary +=
            " " + std::to_string(table.GetThreshold(level)) + "/" + std::to_string(table.GetRows(level).size());
        for (const ItemTable::Row& row : table.GetRows(level))
        {
            // Groups are numbered 0 to 2, and -1 is let through as well, both for a row here and
            // for a pick below.
            if (row.group < -1 || row.group > 2)
                outcome.fault = "a row of a group outside A-C";
        }
    }
    // Rolls of 0, 25, 50, 75 and 100 cover both ends of the range. The seed gives groups 0 0 0 1 2
    // for them.
    for (int roll = 0; roll <= 100; roll += 25)
    {
        const int group = table.PickItem(1, roll);
        outcome.summary += " " + std::to_string(group);
        if (group < -1 || group > 2)
            outcome.fault = "a pick outside the groups";
    }
    if (outcome.fault.empty())
        outcome.fault = CheckAtMost("rows", rows, input.size() / 8);
    return outcome;
}

MutationOutcome ReadFruitItems(const std::string& input)
{
    MutationOutcome outcome;
    WriteSet("Res/Script/ETC/FruitingItem.set", input);
    FruitItemTable table;
    outcome.opened = table.LoadItemTable("Res/Script/ETC/FruitingItem.xml");
    outcome.summary = "songs";
    for (int song = 0; song < FruitItemTable::kSongCount; ++song)
    {
        // Both numbers are checked against kPairCount because each list has its own count field.
        // Songs with nothing in the file print as 0/0, like the last two of the seed.
        const int counts = table.GetItemCounts(song).count;
        const int items = table.GetItemProbabilities(song).count;
        outcome.summary += " " + std::to_string(counts) + "/" + std::to_string(items);
        if (counts < 0 || counts > FruitItemTable::kPairCount || items < 0 || items > FruitItemTable::kPairCount)
            outcome.fault = "a song's list beyond its 20 pairs";
    }
    return outcome;
}

// The local server's fish spawn answer; the same bytes read as a bite and a shake reply too.
std::string MakeFishSpawnBody()
{
    // Two bytes of id, four floats and two single bytes make the 20 bytes the spawn reader needs.
    // Only the body is returned, since the reader puts its own header in front.
    CSendPacket answer(GameProtocol::kFishSpawn);
    answer.AddShort(3);
    for (float value : { 50.0f, -3.5f, -150.0f, 200.0f })
        AddFloat(&answer, value);
    answer.AddByte(0);
    answer.AddByte(0);
    return std::string(reinterpret_cast<const char*>(answer.GetBuffer() + kPacketHeaderSize),
                       size_t(answer.GetBodySize()));
}

MutationOutcome ReadMiniGameAnswer(const std::string& input)
{
    MutationOutcome outcome;
    // Cut down before the cast to int16_t below, which could turn a very large size into a
    // negative one.
    const size_t size = std::min(input.size(), size_t(kPacketMaxBodySize));
    CSendPacket spawnPacket(GameProtocol::kFishSpawn);
    spawnPacket.AddData(input.data(), static_cast<int16_t>(size));
    FishSpawnAnswer spawn = {};
    outcome.opened = ReadFishSpawn(spawnPacket, &spawn);
    // The text for a refused answer, replaced only when the read succeeds, so values from a failed
    // read do not get into the summary.
    char text[96] = "spawn -";
    if (outcome.opened)
        snprintf(text, sizeof text, "spawn %u %g %g %g %g %u", spawn.fishId, spawn.x, spawn.y, spawn.z, spawn.heading,
                 spawn.mapIndex);
    outcome.summary = text;
    // Tests that the reader checks the length itself: an answer cut to 19 bytes has to be refused,
    // not filled in from whatever follows.
    if (outcome.opened && size < 20)
        outcome.fault = "a spawn read from fewer than its 20 bytes";
    // Wrapped afresh under the bite command. Its result is judged separately, so a body of 9 to 19
    // bytes can be a valid bite and a refused spawn.
    CSendPacket bitePacket(GameProtocol::kFishBite);
    bitePacket.AddData(input.data(), static_cast<int16_t>(size));
    FishBiteAnswer bite = {};
    const bool bitten = ReadFishBite(bitePacket, &bite);
    outcome.summary += bitten ? " bite " + std::to_string(bite.fishId) : " bite -";
    if (bitten && size < 9)
        outcome.fault = "a bite read from fewer than its 9 bytes";
    return outcome;
}

// The local server's fruit drop for room position 1 at the tree (4, 6) of map 0; the same bytes
// read as a shake reply and a shake end.
std::string MakeTreeAnswerBody()
{
    // Four shorts, 8 bytes in all: room position, column, row and map. Read as a shake reply, the
    // same bytes give column 4, row 6 and no fruit, as the expected summary shows.
    CSendPacket answer(GameProtocol::kFruitDropped);
    for (int16_t field : { 1, 4, 6, 0 })
        answer.AddShort(field);
    return std::string(reinterpret_cast<const char*>(answer.GetBuffer() + kPacketHeaderSize),
                       size_t(answer.GetBodySize()));
}

// The three tree answers read and acted on as the house room acts on them for every player, then
// a few seconds of the gatherer: a fruit falls only in the slot of its room position, and comes
// to rest on the ground.
MutationOutcome ReadTreeAnswers(const std::string& input)
{
    MutationOutcome outcome;
    const size_t size = std::min(input.size(), size_t(kPacketMaxBodySize));
    GathererMgr* gatherer = GathererMgr::GetInstance();
    // Reset, initialize and plant, in this order, so that the gatherer starts with the one tree
    // that the seed names and that is looked up again at the end.
    gatherer->ResetForTests();
    gatherer->Initialize(nullptr, MapMgr::GetInstance());
    gatherer->CreateTree(0, 4, 6);
    // Wraps the same clamped input under a different command each time, so the three answers
    // differ only in their header.
    auto packet = [&](int16_t command)
    {
        CSendPacket built(command);
        built.AddData(input.data(), static_cast<int16_t>(size));
        return built;
    };
    ShakeTreeReply reply = {};
    const CSendPacket replyPacket = packet(GameProtocol::kShakeTreeReply);
    // Only a reply that was read may start a shake. Its column and row come from the input and
    // need not name the planted tree, so the gatherer has to cope with cells that have none.
    if (ReadShakeTreeReply(replyPacket, &reply))
    {
        outcome.summary += "reply " + std::to_string(reply.column) + "," + std::to_string(reply.row) + " " +
                           std::to_string(reply.hasFruit);
        gatherer->StartTreeShake(0, reply.column, reply.row);
    }
    // Outside the test above, so bodies the reader refused also reach the gatherer's own packet
    // handling.
    gatherer->ProcessPacket(replyPacket);
    TreeCellAnswer cell = {};
    const CSendPacket dropPacket = packet(GameProtocol::kFruitDropped);
    outcome.opened = ReadTreeCell(dropPacket, &cell);
    if (outcome.opened)
    {
        outcome.summary += " drop " + std::to_string(cell.roomPosition) + " " + std::to_string(cell.column) + "," +
                           std::to_string(cell.row) + " map " + std::to_string(cell.mapIndex);
        // Room position and map are passed on as read, without a range check here; rejecting a
        // slot that does not exist is left to the gatherer.
        gatherer->DropFruit(cell.roomPosition, cell.mapIndex, cell.column, cell.row, D3DXVECTOR3(40.0f, 0.0f, -40.0f));
        gatherer->StopTreeShake(cell.mapIndex, cell.column, cell.row);
    }
    // The end of a shake and then the drop go in as packets after the direct calls, so an end may
    // arrive for a tree already stopped and a second drop for a slot already used.
    gatherer->ProcessPacket(packet(GameProtocol::kTreeShakeEnded));
    gatherer->ProcessPacket(dropPacket);
    if (outcome.opened && size < 8)
        outcome.fault = "a tree answer read from fewer than its 8 bytes";
    // Runs 15 seconds of updates, by which time a dropped fruit must have landed.
    for (int frame = 0; frame < kPlayedFrames; ++frame)
        gatherer->Update(1.0f / 16.0f);
    for (int slot = 0; slot < GathererMgr::kFruitCount; ++slot)
    {
        const ClientFruit* fruit = gatherer->GetFruit(slot);
        if (fruit == nullptr)
            continue;
        outcome.summary += " fruit " + std::to_string(slot);
        // A refused drop must leave every slot empty, and an accepted one may fill only the slot
        // of its room position: for the seed that is slot 1. A fruit in the right slot must also
        // be ready and exactly at the rest height, so the landing has to set that height and not
        // merely come near it.
        if (!outcome.opened || slot != cell.roomPosition)
            outcome.fault = "a fruit in a slot no answer named";
        else if (fruit->GetState() != ClientFruit::kStateReady || fruit->GetPosition().y != ClientFruit::kRestHeight)
            outcome.fault = "a fruit that never came to rest";
    }
    // The planted tree is asked for whatever the answers named. A state outside the idle to
    // shaking range means it can no longer be found or holds a bad state.
    const int shaking = gatherer->GetTreeShakeState(0, 4, 6);
    if (shaking < ClientFruitTree::kShakeIdle || shaking > ClientFruitTree::kShakeShaking)
        outcome.fault = "the tree lost";
    gatherer->ResetForTests();
    return outcome;
}

// A house-room step of room position 5 (6310); the same bytes read as a monster's step (6312).
std::string MakeStepBody()
{
    // The fields add up to 10 bytes. The last one, 0xF2, is 242 unsigned and -14 as a signed byte,
    // which is how the summary prints it.
    CSendPacket step(GameProtocol::kMapRemoteStep);
    step.AddShort(5);
    step.AddByte(1);
    step.AddByte(3);
    step.AddShort(12);
    step.AddShort(7);
    step.AddByte(6);
    step.AddByte(0xF2);
    return std::string(reinterpret_cast<const char*>(step.GetBuffer() + kPacketHeaderSize), size_t(step.GetBodySize()));
}

// The body as a received packet of that command, read from its start.
void ReceiveBody(int16_t command, const std::string& body, CReceivePacket* packet)
{
    // Building a send packet first gives the copy a proper header for the command. The body is cut
    // to the largest allowed size, which also limits the length copied.
    CSendPacket sent(command);
    sent.AddData(body.data(), static_cast<int16_t>(std::min(body.size(), size_t(kPacketMaxBodySize))));
    std::memcpy(packet->GetBuffer(), sent.GetBuffer(), static_cast<size_t>(sent.GetPacketLength()));
    // Puts the read position back to the start. This matters when a packet object is used twice,
    // as in HandStepBodies, where handling the first step has already moved it.
    packet->Rewind();
}

// A step as the character plays it: its direction a unit vector, or the facing for a code
// without one.
std::string CheckQueuedStep(uint8_t direction, int col, int row, int motion, int value)
{
    MapStepQueue queue;
    // The row goes in negated because the queue keeps rows along z, so row 7 is stored as -7.
    queue.Push(0, direction, col, -row, motion, value);
    // A unit vector, so that a code without a direction passes the length test below if the queue
    // leaves it alone.
    const D3DXVECTOR3 facing(0.0f, 0.0f, -1.0f);
    D3DXVECTOR3 taken = facing;
    uint8_t map = 0;
    int outCol = 0, zRow = 0, outMotion = 0, outValue = 0;
    if (!queue.Pop(&taken, &map, &outCol, &zRow, &outMotion, &outValue))
        return "a pushed step was not there";
    // Only x and z count, as steps are taken on the ground plane. The tolerance allows for
    // rounding in diagonals, whose parts are about 0.7071 each.
    const float length = std::sqrt(taken.x * taken.x + taken.z * taken.z);
    if (std::fabs(length - 1.0f) > 1e-4f)
        return "a step direction that is no unit vector";
    // Codes 0 to 7 have a vector of their own. For 8 and above, the facing handed to Pop must come
    // back unchanged.
    if (direction > 7 && (taken.x != facing.x || taken.z != facing.z))
        return "a code without a vector changed the facing";
    return std::string();
}

MutationOutcome ReadStepBodies(const std::string& input)
{
    MutationOutcome outcome;
    CReceivePacket remotePacket;
    ReceiveBody(GameProtocol::kMapRemoteStep, input, &remotePacket);
    MapRemoteStepRecord remote = {};
    // The value is stored unsigned and cast to int8_t both for the summary and for the queue, so
    // the two agree on its sign.
    outcome.opened = ReadMapRemoteStep(&remotePacket, &remote);
    char text[96] = "step -";
    if (outcome.opened)
        snprintf(text, sizeof text, "step %u %u %u %d,%d %u %d", remote.m_roomId, remote.m_map, remote.m_direction,
                 remote.m_col, remote.m_row, remote.m_motion, int8_t(remote.m_value));
    outcome.summary = text;
    if (outcome.opened && input.size() < 10)
        outcome.fault = "a step read from fewer than its 10 bytes";
    // The queue is tried only with a step that was read in full, so a fault found in the reading
    // is not replaced by one that follows from it.
    if (outcome.opened && outcome.fault.empty())
        outcome.fault =
            CheckQueuedStep(remote.m_direction, remote.m_col, remote.m_row, remote.m_motion, int8_t(remote.m_value));
    CReceivePacket monsterPacket;
    ReceiveBody(GameProtocol::kMapMonsterStep, input, &monsterPacket);
    MapMonsterStepRecord monster = {};
    // Read independently of the remote step: the monster form needs 9 bytes where the other needs
    // 10, so a 9-byte body can be refused above and accepted here.
    const bool moved = ReadMapMonsterStep(&monsterPacket, &monster);
    outcome.summary +=
        moved ? " monster " + std::to_string(monster.m_monsterId) + " " + std::to_string(monster.m_direction)
              : " monster -";
    if (moved && input.size() < 9 && outcome.fault.empty())
        outcome.fault = "a monster step read from fewer than its 9 bytes";
    // Monster steps go through the same queue check with a value of 0.
    if (moved && outcome.fault.empty())
        outcome.fault = CheckQueuedStep(monster.m_direction, monster.m_col, monster.m_row, monster.m_motion, 0);
    return outcome;
}

// The same bodies handed to the map manager as a house room hands them on: a town of 10 x 10
// tiles (cells 0-20) with the character of room position 5, and a random floor with monster 5.
// Whatever the bytes, a step is queued only on a loaded map's cell, and one at most.
MutationOutcome HandStepBodies(const std::string& input)
{
    MutationOutcome outcome;
    MapMgr* maps = MapMgr::GetInstance();
    maps->ResetForTests();
    // Two maps are added, so map indexes in the input can name either of them or none.
    TileMap* town = maps->AddMap("Town", 10, 10, false);
    TileMap* floor = maps->AddMap("Floor", 10, 10, false);
    floor->SetRandomFloor(true, 0);
    std::unique_ptr<MapCharacter> walker(new MapCharacter);
    // Both objects get id 5, the id in the seed. An input with another id finds nobody, and then
    // nothing may be queued for them.
    walker->m_objectId = 5;
    walker->m_kind = MapObject::KindRemote;
    town->AddCharacter(std::move(walker));
    town->RebuildPathFinder();
    std::unique_ptr<MapMonster> monster(new MapMonster);
    monster->m_objectId = 5;
    monster->m_kind = MapObject::KindRemote;
    floor->AddMonster(std::move(monster));
    floor->RebuildPathFinder();
    // The monster is looked up again because its pointer was moved into the map. The path finder
    // is rebuilt first, as the monster's path client is set up from it.
    floor->FindMonster(5)->ResetPathClient(floor->GetPathFinder());

    CReceivePacket packet;
    ReceiveBody(GameProtocol::kMapRemoteStep, input, &packet);
    maps->HandleStepPacket(&packet);
    // The same packet object is filled again with the monster command, replacing the header and
    // body of the step just handled.
    ReceiveBody(GameProtocol::kMapMonsterStep, input, &packet);
    maps->HandleStepPacket(&packet);
    outcome.summary = "queued";
    // Pairs each walker with the map it stands on, so a queued cell is tested against that map's
    // grid and not the other's.
    const std::pair<const MapCharacter*, const TileMap*> queued[] = { { town->FindCharacter(5), town },
                                                                      { floor->FindMonster(5), floor } };
    for (const auto& [each, map] : queued)
    {
        const std::deque<MapQueuedStep>& steps = each->GetStepQueue()->GetSteps();
        // The input counts as accepted if either of the two got a step.
        outcome.opened = outcome.opened || !steps.empty();
        for (const MapQueuedStep& step : steps)
        {
            // The row is negated back to its positive form, so the seed's step reads "1:12,7", the
            // map and cell it was sent with. It is the only step the seed queues.
            outcome.summary += " " + std::to_string(step.m_map) + ":" + std::to_string(step.m_col) + "," +
                               std::to_string(-step.m_zRow);
            if (outcome.fault.empty() && !map->IsCellInGrid(step.m_col, -step.m_zRow))
                outcome.fault = "a step queued on a cell outside its map";
        }
        // Each of the two is sent one step at most by its own kind of packet, so a second entry in
        // one queue means a packet was applied twice.
        if (outcome.fault.empty() && steps.size() > 1)
            outcome.fault = "one packet queued more than one step";
    }
    maps->ResetForTests();
    return outcome;
}

}

// Returns the table that joins seeds, readers and expected summaries. Each row gives a name, a
// number that no other row here uses, the seed function, the read function and the exact summary
// the unchanged seed must produce. Editing a fixture, a seed or a summary format therefore means
// updating the last string of its row.
const std::vector<MutationReader>& MapMutationReaders()
{
    // Built on the first call and kept for the life of the program, so callers may hold on to the
    // reference. The two step rows share one seed: one reads the records alone, the other passes
    // the same bytes through the map manager.
    static const std::vector<MutationReader> readers = {
        { "map_file", 6801, MakeMapFile, ReadMapFile, "V104 v104 house 4x3 layers 2 placed 2 spots 1/1 cells 2/0/0" },
        { "map_template", 6802, MakeTemplate, ReadTemplate, " v108 town 3x2 layers 2 placed 0 spots 0/0 cells 1/0/0" },
        { "map_project", 6803, MakeProject, ReadProject, "maps Res/MapSet/Versions/V107 Res/MapSet/Versions/V108" },
        { "map_object_list", 6804, MakeObjectList, ReadObjectList,
          "objects 0:Tree01:Res/MapRes/Object/Tree01.dat 2:Rock01:  0:House01:House.dat" },
        { "map_house_list", 6805, MakeHouseList, ReadHouseList, "houses 2 1:House_L01:L01.dat 2:House_L02:L02.dat" },
        { "minigame_settings", 6806, MakeFishingSettings, ReadFishingSettings,
          "settings 6 3 40000000 40800000 41f00000 c0600000 3f800000 3f800000 3fc00000 40000000 40800000 32 1e "
          "40c00000 "
          "41400000 41000000 40000000 40000000 3f800000 41000000 40400000 41200000 40c00000 40a00000 3f800000 1e "
          "40a00000 "
          "41a00000 42200000 1" },
        { "minigame_spawns", 6807, MakeSpawnFile, ReadSpawnFile, "fish 10,30 13,31 trees 40,30" },
        { "minigame_fishing_items", 6808, MakeFishingItems, ReadFishingItems,
          "levels 0/1 5/3 10/3 20/2 30/1 0 0 0 1 2" },
        { "minigame_fruit_items", 6809, MakeFruitItems, ReadFruitItems, "songs 2/2 1/1 1/2 0/0 0/0" },
        { "minigame_answer", 6810, MakeFishSpawnBody, ReadMiniGameAnswer, "spawn 3 50 -3.5 -150 200 0 bite 0" },
        { "taiko_songs", 6811, MakeTaikoSongs, ReadTaikoSongs,
          "current 0 songs 21/20 21/20 22/21 21/20 23/22 0/0 0/0 0/0 0/0 0/0" },
        { "fishing_bar", 6812, MakeFishingBar, ReadFishingBar,
          "groups 1/3/2 40+30 60+30 2/4/1.5 30+20 55+20 75+20 3/5/1 50+10 70+10 85+10" },
        { "map_character_steps", 6813, MakeStepBody, ReadStepBodies, "step 5 1 3 12,7 6 -14 monster 5 0" },
        { "map_step_handlers", 6814, MakeStepBody, HandStepBodies, "queued 1:12,7" },
        { "tree_answers", 6851, MakeTreeAnswerBody, ReadTreeAnswers, "reply 4,6 0 drop 1 4,6 map 0 fruit 1" },
        { "map_events", 6830, MakeEventMap, ReadEventMap, "spots 5 events 6 commands 8 gates 8/0" },
    };
    return readers;
}
