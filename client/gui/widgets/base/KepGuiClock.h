#pragma once

// The GUI's millisecond clock (GetTickCount in seconds); tests put a source of their own in.
class KepGuiClock
{
public:
    typedef double (*Source)();

    static double GetSeconds();
    // Null puts GetTickCount back.
    static void SetSource(Source source);
};
