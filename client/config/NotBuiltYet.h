#pragma once

#include "KepExports.h"

// What the configuration library calls that later issues build. Each traces the first time it
// is used and gives the neutral answer; the issue that builds the thing deletes its entry and
// calls it directly.

// Waits for the match manager: TennisGameMgr::ReloadHitScripts after a login option change.
inline void ReloadHitScripts(int loginOption)
{
    static bool traced = false;
    if (!traced)
        KepTraceA("Not built yet: the match manager's ReloadHitScripts (login option %d)\n", loginOption);
    traced = true;
}

// Waits for the match setup: whether the match it sets up is singles (special modes only).
inline bool IsMatchSetupSingles()
{
    static bool traced = false;
    if (!traced)
        KepTraceA("Not built yet: the match setup's singles flag; doubles is assumed\n");
    traced = true;
    return false;
}
