#pragma once

#include "KepExports.h"

class CReceivePacket;
class IKepEngine;

// What start-up, shutdown and the command table call that a later issue builds; each traces once
// when used.

// Waits for the dungeon gates of the town maps (DungeonGateMgr::ProcessPacket takes 9801 and
// 9803); until then nobody takes them.
inline bool DungeonGateProcessPacket(CReceivePacket*)
{
    static bool traced = false;
    if (!traced)
        KepTraceA("Not built yet: the dungeon gates; their packet is dropped.\n");
    traced = true;
    return false;
}

// Waits for the town maps with their quests (MapMgr).
inline bool LoadMapData(IKepEngine*)
{
    static bool traced = false;
    if (!traced)
        KepTraceA("Not built yet: the town maps are not loaded.\n");
    traced = true;
    return true;
}

// Waits for the match's effect sequences.
inline bool LoadEffectSequences(const char*)
{
    static bool traced = false;
    if (!traced)
        KepTraceA("Not built yet: the match's effect sequences are not loaded.\n");
    traced = true;
    return true;
}

// Waits for the floating numbers over the players.
inline void InitFloatingNumbers(IKepEngine*)
{
    static bool traced = false;
    if (!traced)
        KepTraceA("Not built yet: the floating numbers.\n");
    traced = true;
}

// Waits for the town maps and the match's effect sequences, which it releases.
inline void ReleaseMapAndEffectData()
{
    static bool traced = false;
    if (!traced)
        KepTraceA("Not built yet: no town maps or effect sequences to release.\n");
    traced = true;
}
