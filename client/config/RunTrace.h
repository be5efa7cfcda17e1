#pragma once

// A line the whole-client tests read: to the debugger, and in automated runs
// (KORVEL_NO_MODAL_BOXES) also to standard error. The stage manager's switches and the ends of
// their fades, the shared popups opened and closed, the house's pieces picked up and put down,
// the house room's own member at rest and busy, the pocket's parts worn, and the match's phases
// and scores go this way; the caller supplies the "\n".
void TraceRunLine(const char* format, ...);
