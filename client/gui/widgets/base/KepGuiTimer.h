#pragma once

// The GUI's fine clock over the performance counter; tests put a source of their own in.
class KepGuiTimer
{
public:
    typedef double (*Source)();

    static double GetSeconds();
    // Null puts the performance counter back.
    static void SetSource(Source source);
};
