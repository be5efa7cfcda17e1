#pragma once

#include "client/MapMgr/events/EventCommand.h"
#include "client/MapMgr/events/EventNpcAction.h"
#include "client/MapMgr/events/EventTrigger.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IEventMaps;
class MapEventSpot;
class MapNpc;

// Everything of one event as a map file gives it, for MapEvent::Build.
struct MapEventFields
{
    bool m_conditionEnabled = false;
    std::string m_talkFlagName;
    bool m_slotEnabled[4] = { false, false, false, false };
    int32_t m_threshold[4] = { 0, 0, 0, 0 };
    int32_t m_npcIndex = -1;
    float m_npcScale = 1.0f;
    bool m_walkOn = false;
    int32_t m_npcActionKind = 0;
    float m_npcActionValues[2] = { 0.0f, 0.0f };
    std::vector<EventNpcAction::Pair> m_npcActionPairs;
    int32_t m_triggerKind = 0;
    std::vector<std::string> m_commandLines;
};

// One event of a spot: its talk-flag conditions, the NPC it stands on the spot once they first
// hold, the trigger that starts it and the commands it then runs, one complete command a frame.
class MapEvent
{
public:
    explicit MapEvent(MapEventSpot* spot);
    ~MapEvent();

    // Stores the fields, makes the trigger and (with an NPC) the NPC action, parses the command
    // lines and appends the commands to the map's list. A trigger or action kind outside 0-3
    // leaves the event without one. Answers the number of commands.
    int Build(std::vector<EventCommand*>* mapCommands, const MapEventFields& fields);
    // An event of one given command (the random floors' room entries).
    void BuildWithCommand(std::vector<EventCommand*>* mapCommands, int triggerKind, EventCommand* command);
    // Deletes the NPC action, the trigger and the commands; the NPC stays with the map.
    void Release();

    // The conditions hold; the first time they do, the NPC is made.
    bool CheckConditions();
    // One frame while selected; true while a command is busy.
    bool Update(float seconds);
    // True when the last command completed (the list starts again).
    bool AdvanceCommand();
    void DrawNameTag() const;

    MapNpc* GetNpc() const { return m_npc; }
    MapEventSpot* GetSpot() const { return m_spot; }
    // The spot's; the stand-in without a spot.
    IEventMaps* GetMaps() const;
    void GetSpotCell(int* col, int* row) const;
    bool IsWalkOn() const { return m_walkOn; }
    bool IsRunning() const { return m_trigger && m_trigger->IsRunning(); }
    EventTrigger* GetTrigger() const { return m_trigger.get(); }
    EventNpcAction* GetNpcAction() const { return m_npcAction.get(); }
    int GetCommandIndex() const { return m_commandIndex; }
    int GetCommandCount() const { return static_cast<int>(m_commands.size()); }
    EventCommand* GetCommand(int index) const { return m_commands[static_cast<size_t>(index)].get(); }

private:
    MapEvent(const MapEvent&) = delete;
    MapEvent& operator=(const MapEvent&) = delete;

    void CreateNpc();
    void AppendCommandsTo(std::vector<EventCommand*>* mapCommands) const;

    MapEventSpot* m_spot;
    bool m_conditionEnabled;
    std::string m_talkFlagName;
    bool m_slotEnabled[4];
    int32_t m_threshold[4];
    int32_t m_npcIndex;
    float m_npcScale;
    bool m_walkOn;
    // Owned by the map's object list.
    MapNpc* m_npc;
    // An NPC that could not be made is not tried again.
    bool m_npcFailed;
    std::unique_ptr<EventNpcAction> m_npcAction;
    int32_t m_commandIndex;
    std::vector<std::unique_ptr<EventCommand>> m_commands;
    std::unique_ptr<EventTrigger> m_trigger;
};

// The tag an event NPC shows: its name centred 100 pixels either side of the screen point (x, y
// the point above the NPC, 5 pixels down), yellow outlined in navy, in the GUI's default face six
// pixels taller. Nothing unless the point's depth lies between 0 and 1.
void DrawEventNameTag(const D3DXVECTOR3& screenPoint, const wchar_t* name);
