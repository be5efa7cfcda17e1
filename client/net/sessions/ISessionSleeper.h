#pragma once

#include "engine/include/KepPlatform.h"

// The pause of the sessions' waits between two looks at the sockets. Without one handed in
// (CGameNet::SetSleeper) the sessions sleep on the system's own; tests pace a manual clock.
class ISessionSleeper
{
public:
    virtual ~ISessionSleeper() = default;

    virtual void Pause(DWORD milliseconds) = 0;
};
