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

