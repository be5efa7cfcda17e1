#pragma once

#include <cstdint>
#include <string>
#include <vector>

class EventCommand;
class MapEvent;
class MapEventSpot;
class MapFileReader;

// One event of an event spot as the map file gives it.
struct MapEventDef
{
    struct ActionPair
    {
        uint32_t m_value = 0;
        std::string m_text;
    };

    bool m_conditionEnabled = false;
    std::string m_talkFlagName;
    bool m_slotEnabled[4] = { false, false, false, false };
    int32_t m_threshold[4] = { 0, 0, 0, 0 };
    // Into MapObjRes; -1 no NPC.
    int32_t m_npcIndex = -1;
    float m_npcScale = 1.0f;
    int32_t m_npcActionKind = 0;
    float m_npcActionValues[2] = { 0, 0 };
    std::vector<ActionPair> m_npcActionPairs;
    bool m_walkOn = false;
    int32_t m_triggerKind = 0;
    std::vector<std::string> m_commandLines;

    // False when the record does not fit what is left of the file.
    bool Read(MapFileReader* reader);
    // The runtime event from this record; its commands join the map's list (built by events/,
    // which sits above the files).
    void BuildEvent(MapEvent* event, std::vector<EventCommand*>* mapCommands) const;
};

// One event spot of a map file: a cell and its events.
struct MapEventSpotDef
{
    // A name, a cell and an event count.
    static const unsigned kMinBytes = 1 + 4 + 4 + 4;

    std::string m_name;
    int32_t m_col = 0;
    int32_t m_row = 0;
    std::vector<MapEventDef> m_events;

    bool Read(MapFileReader* reader);
    // Name, cell and every event, in file order (built by events/).
    void BuildSpot(MapEventSpot* spot, std::vector<EventCommand*>* mapCommands) const;
};
