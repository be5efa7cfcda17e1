#pragma once

#include "client/config/NotBuiltYetTrace.h"

class CSendPacket;
struct D3DXVECTOR3;

// What the map mode calls that later issues build: each entry traces its first use and does
// nothing until the issue that builds the thing calls it directly.

// ClientFishingMgr::ProcessLocalPacket, the local server's fishing answers: waits for "Fishing: the pond's fish...".
inline void ClientFishingMgrProcessLocalPacket(const CSendPacket&)
{
    TraceNotBuiltYetOnce("the client fishing manager (ProcessLocalPacket)");
}

// GathererMgr::ProcessPacket, the local server's tree answers: waits for "Fruit trees and the taiko rhythm game...".
inline void GathererMgrProcessPacket(const CSendPacket&)
{
    TraceNotBuiltYetOnce("the gatherer manager (ProcessPacket)");
}

// FloatingNumberMgr::Clear, Update and Render, the numbers that float over the map's characters
// (the match draws them in its HUD pass): wait for the floating numbers.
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

class MapObject;

// MapMgr::GetLocalPlayer, near whom motion sounds are heard: waits for "Characters that walk the map".
inline const MapObject* MapMgrGetLocalPlayer()
{
    TraceNotBuiltYetOnce("the map's local player (GetLocalPlayer)");
    return nullptr;
}
