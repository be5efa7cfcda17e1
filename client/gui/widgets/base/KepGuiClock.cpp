/*
 * Asks the installed source first, else scales the tick count from milliseconds: 1500 ticks read
 * as 1.5 seconds.
 */
#include "client/gui/widgets/base/KepGuiClock.h"

#include "engine/include/KepPlatform.h"

namespace
{
KepGuiClock::Source g_source = nullptr;
}

double KepGuiClock::GetSeconds()
{
    if (g_source != nullptr)
        return g_source();
    return static_cast<unsigned>(GetTickCount()) * 0.001;
}

void KepGuiClock::SetSource(Source source)
{
    g_source = source;
}
