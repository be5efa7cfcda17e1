#pragma once

#include "KepExports.h"

#include <map>
#include <string>

// What every library's NotBuiltYet.h placeholders share: the first use of each is traced, and
// every use is counted, so a test can see that a path reached a placeholder whatever ran before.
inline std::map<std::string, int>& NotBuiltYetUses()
{
    static std::map<std::string, int> uses;
    return uses;
}

inline void TraceNotBuiltYetOnce(const char* what)
{
    if (NotBuiltYetUses()[what]++ == 0)
        KepTraceA("Not built yet: %s.\n", what);
}

inline int CountNotBuiltYetUses(const char* what)
{
    const auto found = NotBuiltYetUses().find(what);
    return found != NotBuiltYetUses().end() ? found->second : 0;
}
