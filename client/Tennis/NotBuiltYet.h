#pragma once

#include "client/config/NotBuiltYetTrace.h"

// What the match calls of parts that later work builds: each entry traces its first use and does
// nothing until its owner replaces the call.

// AIManager::SendReport (the ball's flight reports 30 and 31 with a landing point, 33 the shot
// type, 35 the shooter, 37 the bounce count); the AI manager drops them while disabled: waits for
// "Match players that run".
inline void SendAIReport(int report, int value, float x, float y, float z)
{
    (void)report;
    (void)value;
    (void)x;
    (void)y;
    (void)z;
    TraceNotBuiltYetOnce("the AI manager's reports");
}
