#pragma once

#include "client/MapMgr/events/MapEvent.h"
#include "client/MapMgr/events/MapEventSpot.h"
#include "client/MapMgr/files/MapObjRes.h"
#include "client/data/CMatchSetup.h"
#include "client/data/UserInfo.h"
#include "tests/MapMgr/chars/MapCharacterBed.h"

#include <initializer_list>
#include <string>
#include <vector>

// The map characters' bed (one current 10 x 10 town on the recording engine, keys scripted) with
// what the events read and write: the object list's NPC 0 ("Res/MapRes/Npc/Guide01.dat", id
// Guide01), the match setup with no game requested, and no current character; all put back.
struct MapEventBed
{
    MapCharacterBed chars;
    ScopedReset objects{ [] { MapObjRes::GetInstance()->Clear(); } };
    ScopedValue<CMatchSetup> setup{ *CMatchSetup::GetInstance() };
    ScopedReset user{ [] { g_userInfo.ResetForTests(); } };
    // The event a command parsed on its own belongs to: one of a spot on the manager's maps.
    MapEventSpot spot{ MapMgr::GetInstance() };
    MapEvent owner{ &spot };

    MapEventBed()
    {
        std::string list =
            "[Default]\n[Object]\nObj_Number = 0\nObj_ID = Guide01\nObj_Path = Res/MapRes/Npc/Guide01.dat\n";
        MapObjRes::GetInstance()->ReadIni(MapTextStream(&list).get());
        CMatchSetup::GetInstance()->Reset();
        CMatchSetup::GetInstance()->m_matchRequest = CMatchSetup::RequestNone;
    }

    TileMap* Map() const { return chars.map; }
    ScriptedInput& Keys() { return chars.controls.input; }

    // A spot of the given events built onto the town as a loaded map's are; answers it.
    MapEventSpot* AddSpot(const char* name, int col, int row, std::initializer_list<MapEventDef> events)
    {
        std::unique_ptr<MapEventSpotDef> definition(new MapEventSpotDef);
        definition->m_name = name;
        definition->m_col = col;
        definition->m_row = row;
        definition->m_events.assign(events.begin(), events.end());
        const int before = Map()->GetEventSpotCount();
        Map()->m_eventDefinitions.clear();
        Map()->m_eventDefinitions.push_back(std::move(definition));
        Map()->BuildEventSpots();
        Map()->ClearEventDefinitions();
        return Map()->GetEventSpot(before);
    }

    // The local player (id 1) on the cell, facing the unit vector (dx, 0, dz).
    MapCharacter* Player(int col, int row, float dx = 0.0f, float dz = -1.0f)
    {
        MapCharacter* player = MapMgr::GetInstance()->GetLocalPlayer();
        if (player == nullptr)
            player = chars.Make(MapObject::KindStartPoint, 1, col, row);
        player->SetCell(col, row);
        player->m_facing = D3DXVECTOR3(dx, 0.0f, dz);
        D3DXVec3Normalize(&player->m_facing, &player->m_facing);
        return player;
    }

    // One frame of the town's events alone (nothing else moves); answers busy.
    bool Frame(float dt = 0.02f) { return Map()->UpdateEvents(dt); }
};

// An event as a map file gives it: the trigger kind and the command lines.
inline MapEventDef EventOf(int trigger, std::initializer_list<const char*> lines)
{
    MapEventDef event;
    event.m_triggerKind = trigger;
    for (const char* line : lines)
        event.m_commandLines.push_back(line);
    return event;
}

// The event with the condition: the flag's slot 0 at least threshold.
inline MapEventDef WithCondition(MapEventDef event, const char* flag, int threshold)
{
    event.m_conditionEnabled = true;
    event.m_talkFlagName = flag;
    event.m_slotEnabled[0] = true;
    event.m_threshold[0] = threshold;
    return event;
}

inline MapEventDef WithNpc(MapEventDef event, int index, int action = 0, bool walkOn = false)
{
    event.m_npcIndex = index;
    event.m_npcScale = 1.5f;
    event.m_npcActionKind = action;
    event.m_walkOn = walkOn;
    return event;
}
