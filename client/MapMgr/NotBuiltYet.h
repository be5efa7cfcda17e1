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

class MapCharacter;

// RemoteFishingGear, the float and line that replay another player's fishing (Bind, SetStep,
// SetReelBone, Update, Render, SetNibble, and StopNibbleEffect with ReleaseFloat as the character
// goes): waits for "Fishing: the pond's fish..."; nothing is shown.
inline void RemoteFishingGearBind(MapCharacter*)
{
    TraceNotBuiltYetOnce("the remote fishing gear (Bind)");
}

inline void RemoteFishingGearSetStep(MapCharacter*, int)
{
    TraceNotBuiltYetOnce("the remote fishing gear (SetStep)");
}

inline void RemoteFishingGearSetReelBone(MapCharacter*, int)
{
    TraceNotBuiltYetOnce("the remote fishing gear (SetReelBone)");
}

inline void RemoteFishingGearUpdate(MapCharacter*, float)
{
    TraceNotBuiltYetOnce("the remote fishing gear (Update)");
}

inline void RemoteFishingGearRender(MapCharacter*)
{
    TraceNotBuiltYetOnce("the remote fishing gear (Render)");
}

inline void RemoteFishingGearSetNibble(MapCharacter*)
{
    TraceNotBuiltYetOnce("the remote fishing gear (SetNibble)");
}

inline void RemoteFishingGearRelease(MapCharacter*)
{
    TraceNotBuiltYetOnce("the remote fishing gear (StopNibbleEffect, ReleaseFloat)");
}

// PlayerFishingAction with its FishFloat, the local player's fishing (Bind, Update, IsBusy,
// DrawLine and the float's Render, the bite flag with the float's bite animation): waits for
// "Fishing: the pond's fish..."; the local player never fishes.
inline void PlayerFishingActionBind(MapCharacter*)
{
    TraceNotBuiltYetOnce("the local fishing action (Bind)");
}

inline void PlayerFishingActionUpdate(float)
{
    TraceNotBuiltYetOnce("the local fishing action (Update)");
}

inline bool PlayerFishingActionIsBusy()
{
    TraceNotBuiltYetOnce("the local fishing action (IsBusy)");
    return false;
}

inline void PlayerFishingActionRender()
{
    TraceNotBuiltYetOnce("the local fishing action (DrawLine, FishFloat::Render)");
}

inline void PlayerFishingActionBite()
{
    TraceNotBuiltYetOnce("the local fishing action (bite, FishFloat animation 1)");
}

// PlayerFishingAction::StartTowards (spot), the fishing spot's event turning the local player
// toward the water: waits for "Fishing: the pond's fish..."; the player does not turn.
inline void PlayerFishingActionStartTowards(const D3DXVECTOR3&)
{
    TraceNotBuiltYetOnce("the local fishing action (StartTowards)");
}

