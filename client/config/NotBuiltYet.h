#pragma once

#include "client/config/NotBuiltYetTrace.h"

// What the configuration library calls that later issues build. Each traces the first time it
// is used and gives the neutral answer; the issue that builds the thing deletes its entry and
// calls it directly.

// Waits for the match setup: whether the match it sets up is singles (special modes only);
// doubles is assumed.
inline bool IsMatchSetupSingles()
{
    TraceNotBuiltYetOnce("the match setup (its singles flag)");
    return false;
}
