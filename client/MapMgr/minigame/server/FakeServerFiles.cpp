/*
 * Fills the server's settings and spawn points from two data files. The XML settings become typed
 * values in numbered slots, and the sections of the spawn file then become fish spawners and fruit
 * trees whose first intervals are drawn from those slots. The settings therefore have to be loaded
 * first. Both loaders stop at the first bad entry and return false, without undoing the entries
 * already applied.
 */
#include "client/MapMgr/minigame/server/FakeServer.h"

#include "client/MapMgr/minigame/MiniGameMath.h"
#include "client/MapMgr/minigame/MiniGameXml.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <tinyxml.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{

// The position of a name here is the slot it fills, so this list must keep the exact order of the
// Setting enum. A name inserted in only one of them shifts every later setting to the wrong slot.
const char* const kSettingNames[FakeServer::kSettingCount] = {
    "Maximum_Fish_Count",
    "Maximum_Fish_Spawn_Count",
    "Minimum_Spawn_Time",
    "Maximum_Spawn_Time",
    "Maximum_Fishing_Time",
    "Maximum_Spawn_Height",
    "Maximum_Spawn_Depth",
    "Fade_In_Time",
    "Idle_Time",
    "Normal_Movement_Speed_1",
    "Normal_Movement_Speed_2",
    "Movement_Probability_1",
    "Movement_Probability_2",
    "Random_Position_Radius",
    "Bait_Detection_Radius",
    "Fish_Frightened_Radius",
    "Fish_Length",
    "Bait_Too_Close_Radius",
    "Attack_Radius",
    "Attack_Movement_Speed",
    "Normal_Turning_Speed",
    "Scared_Movement_Speed",
    "Disengage_Turning_Speed",
    "Disengage_Movement_Speed",
    "Bite_Attempt_Interval",
    "Bite_Success_Probability",
    "Struggle_Time",
    "Minimum_FruitSpawn_Time",
    "Maximum_FruitSpawn_Time",
    "Maximum_Fruits_Per_Tree",
};

// The index found here is compared with kTypeInt, so INT must stay first; the other entry is read
// as a float.
const char* const kTypeNames[] = { "INT", "FLOAT" };
const int kTypeInt = 0;

// The reports name the server's source and the lines of its reads, as the data's authors know
// them: Settings, Type, an INT's Value, a FLOAT's Value.
const char* const kReportSource = ".\\MapMgr\\FakeServer";
const int kGlobalLines[4] = { 361, 362, 365, 367 };
const int kFishTypeLines[4] = { 375, 376, 379, 381 };

// The result is false in every case, so a caller can report and fail in one return statement.
bool ReportMissing(int line, const char* name)
{
    KepXmlErrorReport(true, "%s (%d) : Failed to find %s. \"%s\".\n", kReportSource, line, "attribute", name);
    return false;
}

// Tells a missing attribute from an unknown word, since each gets its own report. The index of the
// matching name goes to *out.
bool ReadEnum(IKepXmlParser* parser, const char* name, const char* const* names, int count, int line, int* out)
{
    if (!parser->HasAttribute(name))
        return ReportMissing(line, name);
    if (parser->GetEnum(name, -1, out, names, count))
        return true;
    KepXmlErrorReport(true, "%s (%d) : Error unknown %s. \"%s\".\n", kReportSource, line, name,
                      parser->GetLastEnumText());
    return false;
}

}

// Reads one setting: the name picks the slot and the type picks how Value is parsed. For example,
// Idle_Time with FLOAT and 2.0 stores the bits of 2.0f in slot 8.
bool FakeServer::ReadSettingElement(IKepXmlParser* parser, TiXmlElement* element, const int* lines)
{
    parser->SetCurrentNode(element);
    int key = -1;
    int type = -1;
    if (!ReadEnum(parser, "Settings", kSettingNames, kSettingCount, lines[0], &key) ||
        !ReadEnum(parser, "Type", kTypeNames, 2, lines[1], &type))
        return false;
    if (type == kTypeInt)
    {
        int value = 0;
        if (!parser->QueryInt("Value", &value))
            return ReportMissing(lines[2], "Value");
        // The type comes from the file and is not checked against the key. Maximum_Fish_Count has
        // to be INT because SpawnFish reads it as one, while the spawn times have to be FLOAT for
        // DrawInterval.
        memcpy(&m_settings[key], &value, sizeof value);
        return true;
    }
    float value = 0.0f;
    if (!parser->QueryFloat("Value", &value))
        return ReportMissing(lines[3], "Value");
    memcpy(&m_settings[key], &value, sizeof value);
    return true;
}

bool FakeServer::LoadSettingFile(const char* path)
{
    // The element pointers below belong to the parser's document, so the parser has to live until
    // both loops are done.
    std::unique_ptr<IKepXmlParser> parser(OpenMiniGameXml(path, "FakeServer::LoadSettingFile"));
    TiXmlNode* tables = parser ? parser->FindChild(parser->GetDocument(), "Tables") : nullptr;
    if (tables == nullptr)
        return false;
    // Every Global first, then every FishType01; a later element overwrites an earlier one's slot.
    for (TiXmlElement* element = tables->FirstChildElement("Global"); element;
         element = element->NextSiblingElement("Global"))
    {
        if (!ReadSettingElement(parser.get(), element, kGlobalLines))
            return false;
    }
    for (TiXmlElement* element = tables->FirstChildElement("FishType01"); element;
         element = element->NextSiblingElement("FishType01"))
    {
        if (!ReadSettingElement(parser.get(), element, kFishTypeLines))
            return false;
    }
    // A Tables node without any matching element also counts as success and leaves the slots as
    // they were.
    return true;
}

// With 5 and 8 seconds there are 30 steps, giving 5.0 to 7.9. The absolute value keeps the count
// positive when the maximum is the smaller one, and the draw still goes upward from the minimum: 8
// and 5 give 8.0 to 10.9.
float FakeServer::DrawInterval(int minimumSetting, int maximumSetting) const
{
    const float minimum = SettingFloat(minimumSetting);
    const float maximum = SettingFloat(maximumSetting);
    // Steps of 0.1 s from the minimum up to a step below the maximum.
    const int steps = std::abs(WholeOf((maximum - minimum) * 10.0f));
    return minimum + static_cast<float>(DrawModulo(steps)) / 10.0f;
}

// Section names are compared without regard to case. An unknown or absent name fails the whole
// load, while a section beyond the last slot is skipped with true so that the rest of the file is
// still read.
bool FakeServer::ReadSpawnSection(IKepIniParser* ini, const char* path, int* fishSlot, int* treeSlot)
{
    const char* name = ini->GetCurrentSectionName() != nullptr ? ini->GetCurrentSectionName() : "";
    const bool fish = _stricmp(name, "Fish_Spawn") == 0;
    if (!fish && _stricmp(name, "Tree_Spawn") != 0)
    {
        KepTraceA("(%s) ERROR: Unknown section name (%s). Aborting!\n", path, name);
        return false;
    }
    // Each load fills the slots from the first; beyond the sixteenth of a kind a section sets up
    // nothing.
    int* slot = fish ? fishSlot : treeSlot;
    if (*slot >= (fish ? kSpawnerCount : kTreeCount))
        return true;
    int column = -1;
    int row = -1;
    // A missing coordinate stays -1 and is passed on to Setup, whose result decides whether the
    // load goes on.
    ini->GetInt("Pos_X", -1, &column);
    ini->GetInt("Pos_Y", -1, &row);
    const int index = (*slot)++;
    if (fish)
        return m_spawners[index].Setup(0, 0, column, row, DrawInterval(kMinimumSpawnTime, kMaximumSpawnTime));
    return m_trees[index].Setup(0, column, row, DrawInterval(kMinimumFruitSpawnTime, kMaximumFruitSpawnTime));
}

bool FakeServer::LoadSpawnFile(const char* path)
{
    // The stream is declared before the parser built on it, so it is destroyed after the parser.
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
    if (!stream)
    {
        KepTraceA("(%s) could not be opened. Crash!\n", path);
        return false;
    }
    // "Fish_Spawn" and "Tree_Spawn" repeat.
    std::unique_ptr<IKepIniParser> ini(IKepIniParserFactory::OpenFromStream(stream.get(), 1));
    if (!ini)
    {
        KepTraceA("An error has occurred trying to open (%s) for parsing.\n", path);
        return false;
    }
    if (!ini->SelectSection("Default"))
    {
        KepTraceA("(%s) ERROR : Failed to find section [Default]\n", path);
        return false;
    }
    const int sectionCount = ini->GetSectionCount();
    int fishSlot = 0;
    int treeSlot = 0;
    // Index 0 is passed over, so Default has to be the first section: at any later index
    // ReadSpawnSection would refuse its name.
    for (int section = 1; section < sectionCount; ++section)
    {
        if (!ini->SelectSectionByIndex(section))
        {
            KepTraceA("(%s) ERROR: Failed to read section by index(%d).\n", path, section);
            return false;
        }
        if (!ReadSpawnSection(ini.get(), path, &fishSlot, &treeSlot))
            return false;
    }
    return true;
}
