#pragma once

#include "client/config/NotBuiltYetTrace.h"

// What the map mode calls that later issues build: each entry traces its first use and does
// nothing until the issue that builds the thing calls it directly.

// MapMgr::GetItemBoxIdAt, the item box a character picks up on its cell: waits for the random
// floors' monsters and item boxes; there is none (255).
inline int MapMgrGetItemBoxIdAt(int, int)
{
    TraceNotBuiltYetOnce("the map's item boxes (GetItemBoxIdAt)");
    return 255;
}
