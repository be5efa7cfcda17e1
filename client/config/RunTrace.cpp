/*
 * Formats a trace line into a 256-byte buffer, cutting longer text, and sends it to one or two
 * outputs.
 */
#include "client/config/RunTrace.h"

#include "engine/include/KepExports.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void TraceRunLine(const char* format, ...)
{
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    // Passed through "%s" so that a percent sign in the finished line is not read as a format
    // again.
    KepTraceA("%s", line);
    if (std::getenv("KORVEL_NO_MODAL_BOXES") != nullptr)
    {
        std::fprintf(stderr, "%s", line);
        std::fflush(stderr);
    }
}
