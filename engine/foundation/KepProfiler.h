#pragma once

#include "engine/include/KepPlatform.h"

// What the profiler needs of the engine: the averaged frame time for the history weight and the
// debug text for the report. The engine implements it (the signatures match IKepEngine's).
class KepProfilerHost
{
public:
    virtual ~KepProfilerHost() {}
    virtual float GetFrameTime() = 0;
    virtual int DrawTextA(float x, float y, D3DCOLOR colour, const char* text) = 0;
};

// Named sections timed per measuring period, shown on screen as percentages of the period with a
// smoothed history. Times come from KepGetTimeSeconds.
class KepProfiler
{
public:
    enum
    {
        MaxSamples = 50,
        MaxHistory = 50,
        MaxReportLines = 50,
        ReportLineSize = 256,
        NameSize = 256,
    };

    static KepProfiler* GetInstance();

    // Empties samples, history and report and starts a period now; also the reset for tests.
    void Init();
    void SetHost(KepProfilerHost* host) { m_host = host; }
    void Enable(bool enable) { m_enabled = enable; }
    bool IsEnabled() const { return m_enabled; }

    void Begin(const char* name);
    void End(const char* name);
    void DumpToBuffer();
    void Draw();
    void StoreInHistory(const char* name, float percent);
    // Zeros for a name not in the history.
    void GetFromHistory(const char* name, float* average, float* minimum, float* maximum) const;

    bool IsReportReady() const { return m_reportReady; }
    int GetReportLineCount() const { return m_reportLineCount; }
    // Null outside 0 .. count - 1.
    const char* GetReportLine(int index) const;

private:
    struct Sample
    {
        bool inUse;
        int calls;
        int open;
        char name[NameSize];
        float start;
        float accumulated;
        float childTime;
        int parents;
    };

    struct History
    {
        bool inUse;
        char name[NameSize];
        float average;
        float minimum;
        float maximum;
    };

    KepProfiler();

    Sample* FindSample(const char* name);
    void AddReportLine(const char* line);

    bool m_reportReady;
    bool m_enabled;
    KepProfilerHost* m_host;
    Sample m_samples[MaxSamples];
    History m_history[MaxHistory];
    float m_periodStart;
    char m_reportLines[MaxReportLines][ReportLineSize];
    int m_reportLineCount;
};
