#pragma once

#include "engine/include/KepExports.h"

// What every interface client/app hands down shares: a slot that holds the handed one, or its
// stand-in while none is (before start-up and after shutdown), and the stand-ins' traces.

// Puts handed in the slot (the stand-in for null) and answers what it replaces, null for the
// stand-in, so a scoped hand-down can hand the one before back.
template <class Interface, class StandIn>
Interface* ReplaceHandedDown(Interface** slot, Interface* handed, StandIn* standIn)
{
    Interface* const fallback = standIn;
    Interface* previous = *slot != fallback ? *slot : nullptr;
    *slot = handed != nullptr ? handed : fallback;
    return previous;
}

// A stand-in's call, traced the first time only: "<call> before <owner> was handed down<what
// the stand-in did>".
inline void TraceStandInOnce(bool* traced, const char* call, const char* owner, const char* outcome = ": nothing done")
{
    if (!*traced)
        KepTraceA("%s before %s was handed down%s.\n", call, owner, outcome);
    *traced = true;
}
