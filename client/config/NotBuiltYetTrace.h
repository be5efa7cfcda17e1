#pragma once

#include "engine/include/KepExports.h"

#include <map>
#include <string>
#include <string_view>

// What every library's NotBuiltYet.h placeholders share: the first use of each is traced, and
// every use is counted, so a test can see that a path reached a placeholder whatever ran before.
// Looked up by view, so a placeholder on a per-frame path allocates only on its first use.
inline std::map<std::string, int, std::less<>>& NotBuiltYetUses()
{
    static std::map<std::string, int, std::less<>> uses;
    return uses;
}

inline void TraceNotBuiltYetOnce(const char* what)
{
    auto& uses = NotBuiltYetUses();
    auto found = uses.find(std::string_view(what));
    if (found != uses.end())
    {
        ++found->second;
        return;
    }
    uses.emplace(what, 1);
    KepTraceA("Not built yet: %s.\n", what);
}

inline int CountNotBuiltYetUses(const char* what)
{
    const auto found = NotBuiltYetUses().find(std::string_view(what));
    return found != NotBuiltYetUses().end() ? found->second : 0;
}
