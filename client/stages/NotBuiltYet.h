#pragma once

#include "client/config/NotBuiltYetTrace.h"

#include <cstdint>
#include <vector>

class CReceivePacket;
class CStage;

// What the screens call of popups and managers that later work builds: each entry traces its
// first use and does nothing (or answers null or false) until its owner replaces the call.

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

// The screens of stage table slots 8 and 15, each made at start-up by the stage manager; until
// its screen is built a slot stays empty and a switch to it is refused. Both wait for "The house":
// 8 the house room, 15 the house.
// The popups and views built for two of them, which those screens will own as members and open:
// - 15 the house: CGuiPopPetPickup (its pet button; code 12 on close) and CGuiPopHouseItem (its
//   decoration button; codes 69 place a piece, 76 use a house part, 77 clear all; the screen keeps
//   the popup's placed list with AddPlacedItem, ReturnItem and ClearPlacedItems).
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
    static const Waiting screens[] = { { 8, "the house room (stage 8)" }, { 15, "the house (stage 15)" } };
    static_assert(Slot == 8 || Slot == 15, "stage slots 8 and 15 wait for their screens");
    for (const Waiting& waiting : screens)
    {
        if (waiting.m_slot == Slot)
            TraceNotBuiltYetOnce(waiting.m_screen);
    }
    return nullptr;
}
