#pragma once

#include "client/config/NotBuiltYetTrace.h"

#include <cstdint>
#include <vector>

class CReceivePacket;
class CStage;

// What the screens call of popups and managers that later work builds: each entry traces its
// first use and does nothing (or answers null or false) until its owner replaces the call.

// DungeonGateMgr::RequestClose as a room is left (the master asks the server to close an open
// gate, the others close it locally): waits for the dungeon gates ("Dungeons").
inline void RequestCloseDungeonGate(bool)
{
    TraceNotBuiltYetOnce("the dungeon gates (RequestClose)");
}

// ClientFishingMgr::Initialize, Update, Render and Shutdown, the quest map's pond with its fish:
// waits for "Fishing: the pond's fish..."; the quest map shows no fish.
inline void ClientFishingMgrInitialize()
{
    TraceNotBuiltYetOnce("the client fishing manager (Initialize)");
}

inline void ClientFishingMgrUpdate(float)
{
    TraceNotBuiltYetOnce("the client fishing manager (Update)");
}

inline void ClientFishingMgrRender()
{
    TraceNotBuiltYetOnce("the client fishing manager (Render)");
}

inline void ClientFishingMgrShutdown()
{
    TraceNotBuiltYetOnce("the client fishing manager (Shutdown)");
}

// The screen of stage table slot 8, made at start-up by the stage manager; until it is built the
// slot stays empty and a switch to it is refused. It waits for "The house": 8 the house room.
// The popups and views built for it, which that screen will own as members and open:
// - 8 the house room: its CGuiCtrlMaterialObtion notice (SetItem (8, material) on an obtained
//   material, Update with its elapsed milliseconds every frame).
template <int Slot>
inline CStage* MakeStageNotBuiltYet()
{
    struct Waiting
    {
        int m_slot;
        const char* m_screen;
    };
    static const Waiting screens[] = { { 8, "the house room (stage 8)" } };
    static_assert(Slot == 8, "stage slot 8 waits for its screen");
    for (const Waiting& waiting : screens)
    {
        if (waiting.m_slot == Slot)
            TraceNotBuiltYetOnce(waiting.m_screen);
    }
    return nullptr;
}
