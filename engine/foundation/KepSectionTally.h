#pragma once

#include <cstdio>

// Wall time of named, possibly nested sections summed over a run of frames, read off the
// performance counter (KepClock), for a bench's profile of the frame. Unlike KepProfiler it keeps
// sub-millisecond sections exact and reports milliseconds per frame, not smoothed percentages.
class KepSectionTally
{
public:
    enum
    {
        MaxSections = 48,
        MaxDepth = 16,
        NameSize = 48,
    };

    KepSectionTally();

    // Empties the sections, ends any open ones and starts a period of no frames.
    void Reset();
    void Begin(const char* name);
    // Closes the innermost open section when it carries that name; anything else is ignored.
    void End(const char* name);
    void CountFrame() { ++m_frames; }

    int GetFrameCount() const { return m_frames; }
    int GetSectionCount() const { return m_count; }
    // The section's name, its time including the sections inside it and its own time (both in
    // milliseconds over the period), its calls and how many sections enclosed it.
    const char* GetName(int index) const;
    double GetTotalMs(int index) const;
    double GetOwnMs(int index) const;
    int GetCalls(int index) const;
    // The longest single call, in milliseconds: where a slow frame's time went.
    double GetLongestMs(int index) const;
    int GetDepth(int index) const;

    // One line "profile-frames N", then "profile-section TOTAL OWN CALLS DEPTH LONGEST NAME" for each
    // section (milliseconds over the period), then resets. Nothing while no frame was counted.
    void Write(std::FILE* file);

private:
    struct Section
    {
        char name[NameSize];
        long long total;
        long long child;
        long long longest;
        int calls;
        int depth;
    };
    struct Open
    {
        int section;
        long long start;
    };

    int Find(const char* name);
    double ToMs(long long ticks) const;

    Section m_sections[MaxSections];
    int m_count;
    Open m_open[MaxDepth];
    int m_depth;
    int m_frames;
    long long m_frequency;
};
