/*
 * Reads the performance counter as seconds unless a source has been installed.
 */
#include "client/gui/widgets/base/KepGuiTimer.h"

#include "engine/include/KepPlatform.h"

namespace
{
KepGuiTimer::Source g_source = nullptr;

double CounterFrequency()
{
    // Queried once and kept; a failed query gives 1.0, so GetSeconds never divides by zero.
    static const double frequency = []
    {
        LARGE_INTEGER value;
        return QueryPerformanceFrequency(&value) && value.QuadPart > 0 ? static_cast<double>(value.QuadPart) : 1.0;
    }();
    return frequency;
}
}

double KepGuiTimer::GetSeconds()
{
    if (g_source != nullptr)
        return g_source();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / CounterFrequency();
}

void KepGuiTimer::SetSource(Source source)
{
    g_source = source;
}
