#pragma once

#include "client/config/NotBuiltYetTrace.h"
#include "engine/include/KepPlatform.h"

#include <vector>

// What the match calls of parts that later work builds: each entry traces its first use and does
// nothing until its owner replaces the call.

struct MapCharacterPose;

// The match manager's calls into the parts later issues build. Each comment names the class and
// the replacing issue's opening words; each answers neutrally: nothing made, nothing drawn, no
// animation running, a load that did what it could.

// PlayerFishingAction's float and activity, what the map camera follows of the local map
// character while it fishes (its float out and where, its mini-game activity and fishing state):
// waits for "Fishing: the pond's fish..."; the character never fishes.
inline void MapLocalFishingPose(MapCharacterPose*)
{
    TraceNotBuiltYetOnce("the local fishing action (float and activity)");
}
