#pragma once

#include "client/config/NotBuiltYetTrace.h"

class CSendPacket;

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

// FloatingNumberMgr::Update, the numbers that float over the map's characters: waits for the
// floating numbers.
inline void FloatingNumbersUpdate(float)
{
    TraceNotBuiltYetOnce("the floating numbers (Update on the maps)");
}
