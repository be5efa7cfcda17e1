#pragma once

#include "client/config/NotBuiltYetTrace.h"

class CReceivePacket;
class IKepEngine;

// What start-up, shutdown and the command table call that a later issue builds; each traces once
// when used and gives the neutral answer.

// Waits for the dungeon gates of the town maps (DungeonGateMgr::ProcessPacket takes 9801 and
// 9803); until then nobody takes them.
inline bool DungeonGateProcessPacket(CReceivePacket*)
{
    TraceNotBuiltYetOnce("the dungeon gates (their packet is dropped)");
    return false;
}

// Waits for the floating numbers over the players.
inline void InitFloatingNumbers(IKepEngine*)
{
    TraceNotBuiltYetOnce("the floating numbers");
}

// The maps' answers to the match (client/Tennis/IMatchMaps.h), until client/MapMgr answers them:
// wait for "Map floors on screen". MapMgr::IsInHouse and IsCurrentMapTown: no map, so neither.
inline bool MapIsInHouse()
{
    TraceNotBuiltYetOnce("the town maps (IsInHouse)");
    return false;
}

inline bool MapIsCurrentMapTown()
{
    TraceNotBuiltYetOnce("the town maps (IsCurrentMapTown)");
    return false;
}

// MapHouseRes::Load and MapObjRes::Load, reloaded with the match scripts: wait for "Map floors
// on screen".
inline void LoadMapResourceTables()
{
    TraceNotBuiltYetOnce("the map resource tables (Load)");
}

// MapHouseRes::Clear and the map objects' clear: wait for "Map floors on screen".
inline void ClearMapResourceTables()
{
    TraceNotBuiltYetOnce("the map resource tables (Clear)");
}

// FloatingNumberMgr::Clear, Update and Render, drawn in the match's HUD pass: wait for "Map
// floors on screen".
inline void FloatingNumbersClear()
{
    TraceNotBuiltYetOnce("the floating numbers (Clear)");
}

inline void FloatingNumbersUpdate(float)
{
    TraceNotBuiltYetOnce("the floating numbers (Update)");
}

inline void FloatingNumbersRender()
{
    TraceNotBuiltYetOnce("the floating numbers (Render)");
}
