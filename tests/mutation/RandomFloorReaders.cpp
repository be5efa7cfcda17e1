/*
 * Runs the random dungeon scripts through the map builder, either the list that names the info
 * files or a single info. Both readers write their input encrypted, reset the shared builder,
 * load, and pass whatever was kept to the same range check. The info reader goes on to build
 * floors in the shared map manager and compares them with the info. Builder and map manager are
 * singletons, so they are reset around each run, on the early return too.
 */
#include "tests/mutation/MutationReaders.h"

#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/random/RandomMapBuilder.h"
#include "tests/support/files/SetFileWriter.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"

#include <string>

// The random dungeons' readers: the info list (with the sample info beside it) and one info,
// whose floors are then built from the sample room templates. The seeds are the sample tree's.
namespace
{

// The path keeps its .ini ending both for the plain sample and for loading, while the readers
// write the encrypted text under the same name ending in .set.
const char* const kInfoPath = "Res/MapSet/Script/RandMap/Dungeon01.ini";
const char* const kRooms[] = { "RoomA", "RoomB", "RoomC" };

std::string SampleFile(const std::string& relative)
{
    return TempDirectory::ReadFile(std::string(KORVEL_SAMPLE_DATA) + "/" + relative);
}

void WriteSet(const std::string& path, const std::string& plain)
{
    WriteInputFile(path, EncryptSetFile(plain, kMutationDataKey));
}

std::string MakeInfoList()
{
    return SampleFile("Res/MapSet/Script/RandMapInfoList.ini");
}
std::string MakeInfo()
{
    return SampleFile(kInfoPath);
}

// Whatever was read, the infos kept must be ones floors can be laid out from.
std::string CheckInfos(const RandomMapBuilder& builder)
{
    for (int n = 0; n < builder.GetInfoCount(); ++n)
    {
        const RandomMapInfo* info = const_cast<RandomMapBuilder&>(builder).GetInfo(n);
        // Held as a signed int because it is compared with indexes that may be -1; against an
        // unsigned size, -1 would turn into a huge number.
        const int layers = static_cast<int>(info->m_layerPaths.size());
        if (info->m_sizeX < 1 || info->m_sizeX > 128 || info->m_sizeY < 1 || info->m_sizeY > 128)
            return "an info with a floor side outside 1-128";
        if (info->m_floorCount < 1 || info->m_floorCount > 16)
            return "an info with a floor count outside 1-16";
        // The block and space layers must exist, while connect and water may be -1 for none. With
        // 3 layers the first two allow 0 to 2, the others -1 to 2; with no layers every info fails
        // here.
        if (info->m_blockLayer < 0 || info->m_blockLayer >= layers || info->m_spaceLayer < 0 ||
            info->m_spaceLayer >= layers || info->m_connectLayer < -1 || info->m_connectLayer >= layers ||
            info->m_waterLayer < -1 || info->m_waterLayer >= layers)
            return "an info with a layer index outside its layers";
        if (info->m_roomPaths.empty() || info->m_layerTiles.size() != info->m_layerPaths.size())
            return "an info without rooms or tile infos";
    }
    return "";
}

void ResetBuilder()
{
    RandomMapBuilder::GetInstance()->Clear();
    RandomMapBuilder::GetInstance()->ResetFloorState();
}

MutationOutcome ReadInfoList(const std::string& input)
{
    MutationOutcome outcome;
    WriteSet("Res/MapSet/Script/RandMapInfoList.set", input);
    // The info that the list names is written unchanged, so differences in the result come from
    // the list alone.
    WriteSet("Res/MapSet/Script/RandMap/Dungeon01.set", MakeInfo());
    RandomMapBuilder* builder = RandomMapBuilder::GetInstance();
    ResetBuilder();
    outcome.opened = builder->LoadInfoList();
    outcome.summary = "paths";
    for (const std::string& path : builder->GetInfoPaths())
        outcome.summary += " " + path;
    outcome.summary += " infos " + std::to_string(builder->GetInfoCount());
    outcome.fault = CheckInfos(*builder);
    // A listed path may fail to load and leave fewer infos than paths, but never more.
    if (outcome.fault.empty())
        outcome.fault =
            CheckAtMost("infos", static_cast<size_t>(builder->GetInfoCount()), builder->GetInfoPaths().size());
    ResetBuilder();
    return outcome;
}

MutationOutcome ReadInfo(const std::string& input)
{
    MutationOutcome outcome;
    WriteSet("Res/MapSet/Script/RandMap/Dungeon01.set", input);
    // The room templates are put in place before the build, which needs them; they are copied as
    // they are, without encryption.
    for (const char* room : kRooms)
    {
        const std::string path = std::string("Res/MapSet/RandRoom/") + room + ".qvm";
        WriteInputFile(path, TempDirectory::ReadFile(TestProgramPath("fixtures/maps/Sample/" + path)));
    }
    RandomMapBuilder* builder = RandomMapBuilder::GetInstance();
    ResetBuilder();
    outcome.opened = builder->LoadInfo("Res/MapSet/Script/RandMap/Dungeon01.ini");
    outcome.fault = CheckInfos(*builder);
    const RandomMapInfo* info = builder->GetInfo(0);
    // An info that was refused is an ordinary outcome, not a fault, but the builder must still be
    // reset before leaving.
    if (info == nullptr)
    {
        outcome.summary = "no info";
        ResetBuilder();
        return outcome;
    }
    outcome.summary = "info " + std::to_string(info->m_sizeX) + "x" + std::to_string(info->m_sizeY) + " floors " +
                      std::to_string(info->m_floorCount) + " layers " + std::to_string(info->m_layerPaths.size()) +
                      " rooms " + std::to_string(info->m_roomPaths.size());
    // Laid out on a manager of no maps; a template the mutant names that is not there builds none.
    MapMgr* maps = MapMgr::GetInstance();
    maps->ResetForTests();
    // The count is taken before the build, so the comparison below does not lean on the info after
    // the builder has worked.
    const int floors = info->m_floorCount;
    if (maps->BuildRandomFloors(0, 7))
    {
        outcome.summary += " built " + std::to_string(maps->GetMapCount());
        // The manager was emptied just before, so its map count is the number of floors built: 3
        // for the sample.
        if (outcome.fault.empty() && maps->GetMapCount() != floors)
            outcome.fault = "another number of floors than the info gives";
        // The loop ends at the first fault, so a wrong floor count is not overwritten by a message
        // about stairs.
        for (int index = 0; index < maps->GetMapCount() && outcome.fault.empty(); ++index)
        {
            if (maps->GetMap(index)->GetRoomEntryCount() != 2)
                outcome.fault = "a floor without its two stairs";
        }
    }
    else
    {
        outcome.summary += " not built";
    }
    maps->ResetForTests();
    ResetBuilder();
    return outcome;
}

}

const std::vector<MutationReader>& RandomFloorMutationReaders()
{
    // A static local is filled on the first call and lives until the program ends, so the returned
    // reference stays valid.
    static const std::vector<MutationReader> readers = {
        { "random_map_info_list", 7161, MakeInfoList, ReadInfoList,
          "paths Res/MapSet/Script/RandMap/Dungeon01.ini infos 1" },
        { "random_map_info", 7162, MakeInfo, ReadInfo, "info 32x32 floors 3 layers 3 rooms 3 built 3" },
    };
    return readers;
}
