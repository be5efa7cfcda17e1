#pragma once

#include "client/Tennis/TennisGameMgr.h"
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

// Waits for "The match screen" (stage 10), which makes the match manager as a match begins and
// deletes it after: until then the one the game rooms' avatars stand in is made here at start-up.
inline TennisGameMgr* MakeMatchManagerAtStartUp(IKepEngine* engine)
{
    TraceNotBuiltYetOnce("the match screen (the match manager is made at start-up)");
    TennisGameMgr* match = new TennisGameMgr(engine);
    if (!match->Init())
        KepTraceA("The match manager made at start-up did not load all its scripts.\n");
    return match;
}

// Its other half: the manager made at start-up goes at shutdown. Waits for "The match screen".
inline void DeleteMatchManagerAtShutdown(TennisGameMgr* match)
{
    delete match;
}
