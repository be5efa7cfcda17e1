/*
 * Times named sections between Begin and End and turns them into report lines. End adds the
 * elapsed time to the section and, as child time, to the open section that started last, so
 * DumpToBuffer can work out a section's own share of the period. That share passes through a
 * smoothed history that outlives the period before it is formatted. The expected order is matched
 * Begin and End calls, then DumpToBuffer with no section open, then Draw, which discards the lines
 * it has shown.
 */
#include "engine/foundation/KepProfiler.h"

#include "engine/include/KepClock.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepText.h"

#include <algorithm>
#include <cstring>

namespace
{

const D3DCOLOR kWhite = 0xFFFFFFFF;
const float kMinOwnTime = 0.0001f;

}

KepProfiler* KepProfiler::GetInstance()
{
    static KepProfiler instance;
    return &instance;
}

KepProfiler::KepProfiler() : m_reportReady(false), m_enabled(false), m_host(nullptr)
{
    Init();
}

// Leaves m_enabled and m_host alone, so a reset keeps the host and the on/off state.
void KepProfiler::Init()
{
    std::memset(m_samples, 0, sizeof(m_samples));
    std::memset(m_history, 0, sizeof(m_history));
    std::memset(m_reportLines, 0, sizeof(m_reportLines));
    m_reportLineCount = 0;
    m_reportReady = false;
    m_periodStart = KepGetTimeSeconds();
}

KepProfiler::Sample* KepProfiler::FindSample(const char* name)
{
    for (Sample& sample : m_samples)
    {
        if (sample.inUse && std::strcmp(sample.name, name) == 0)
            return &sample;
    }
    return nullptr;
}

void KepProfiler::Begin(const char* name)
{
    if (name == nullptr)
        return;
    float now = KepGetTimeSeconds();
    Sample* sample = FindSample(name);
    if (sample != nullptr)
    {
        ++sample->calls;
        ++sample->open;
        sample->start = now;
        return;
    }
    // A new name takes the first free slot. With all slots taken the section is not recorded, and
    // its End finds no sample and returns.
    for (Sample& free : m_samples)
    {
        if (free.inUse)
            continue;
        free = Sample();
        free.inUse = true;
        free.calls = 1;
        free.open = 1;
        KepCopyText(free.name, sizeof(free.name), name);
        free.start = now;
        return;
    }
}

void KepProfiler::End(const char* name)
{
    if (name == nullptr)
        return;
    Sample* sample = FindSample(name);
    // An End without its Begin would drive the open count below zero.
    if (sample == nullptr || sample->open <= 0)
        return;
    float now = KepGetTimeSeconds();
    --sample->open;

    // The sections still open are the ones around this one. Their number becomes the indentation,
    // and the latest start marks the innermost: if A starts at 1.0 and B at 1.2, ending C charges
    // its time to B as child time, not to A.
    int stillOpen = 0;
    Sample* parent = nullptr;
    for (Sample& other : m_samples)
    {
        if (!other.inUse || other.open == 0 || &other == sample)
            continue;
        ++stillOpen;
        if (parent == nullptr || other.start > parent->start)
            parent = &other;
    }
    float elapsed = now - sample->start;
    sample->parents = stillOpen;
    sample->accumulated += elapsed;
    if (parent != nullptr)
        parent->childTime += elapsed;
}

void KepProfiler::AddReportLine(const char* line)
{
    // Lines pile up while a section stays open over several dumps; the report keeps the first.
    if (m_reportLineCount >= MaxReportLines)
        return;
    KepCopyText(m_reportLines[m_reportLineCount], ReportLineSize, line);
    ++m_reportLineCount;
}

void KepProfiler::DumpToBuffer()
{
    // Begin and End do not check m_enabled, so samples gather while the profiler is off and the
    // first dump after enabling covers them too.
    if (!m_enabled)
        return;
    float periodEnd = KepGetTimeSeconds();
    float period = periodEnd - m_periodStart;

    for (Sample& sample : m_samples)
    {
        if (!sample.inUse)
            continue;
        if (sample.open != 0)
            return;
        // Time spent in nested sections is taken off: 0.010 accumulated with 0.004 in children,
        // over a period of 0.020, gives 0.006 / 0.020 = 30 percent.
        float ownTime = sample.accumulated - sample.childTime;
        float percent = 0.0f;
        if (ownTime >= kMinOwnTime && period > 0.0f)
            percent = ownTime / period * 100.0f;
        StoreInHistory(sample.name, percent);
        float average = 0.0f;
        float minimum = 0.0f;
        float maximum = 0.0f;
        GetFromHistory(sample.name, &average, &minimum, &maximum);

        char averageText[16];
        char minimumText[16];
        char maximumText[16];
        char callsText[16];
        KepFormat(averageText, sizeof(averageText), "%3.1f", average);
        KepFormat(minimumText, sizeof(minimumText), "%3.1f", minimum);
        KepFormat(maximumText, sizeof(maximumText), "%3.1f", maximum);
        KepFormat(callsText, sizeof(callsText), "%3d", sample.calls);

        // Three spaces per enclosing section. The loop stops while there is still room for the
        // terminator, so deep nesting cannot overrun the buffer.
        char indentedName[ReportLineSize] = "";
        size_t used = 0;
        for (int i = 0; i < sample.parents && used + 3 < sizeof(indentedName); ++i, used += 3)
            std::memcpy(indentedName + used, "   ", 3);
        KepCopyText(indentedName + used, sizeof(indentedName) - used, sample.name);

        char line[ReportLineSize];
        KepFormat(line, sizeof(line), "%5s : %5s : %5s : %3s : %s\n", averageText, minimumText, maximumText, callsText,
                  indentedName);
        AddReportLine(line);
    }

    for (Sample& sample : m_samples)
        sample = Sample();
    m_periodStart = KepGetTimeSeconds();
    m_reportReady = true;
}

void KepProfiler::Draw()
{
    if (!m_reportReady)
        return;
    if (m_host != nullptr)
    {
        m_host->DrawTextA(150.0f, 10.0f, kWhite, "  Ave :   Min :   Max :   # : Profile Name\n");
        m_host->DrawTextA(150.0f, 20.0f, kWhite, "--------------------------------------------\n");
        for (int i = 0; i < m_reportLineCount; ++i)
            m_host->DrawTextA(150.0f, 30.0f + 10.0f * static_cast<float>(i), kWhite, m_reportLines[i]);
    }
    // The report is dropped even when no host was there to draw it, which frees the lines for the
    // next dump.
    m_reportLineCount = 0;
    m_reportReady = false;
}

void KepProfiler::StoreInHistory(const char* name, float percent)
{
    float frameTime = m_host ? m_host->GetFrameTime() : 0.0f;
    // The weight of the new value, kept within 0 to 1. A frame time of 25 gives 0.02, so an
    // average of 30 and a new value of 50 become 1 + 29.4 = 30.4. Without a host the weight is 0
    // and the average stays at its first value.
    float weight = std::min(frameTime * 0.001f * 0.8f, 1.0f);
    if (weight < 0.0f)
        weight = 0.0f;

    for (History& entry : m_history)
    {
        if (!entry.inUse || std::strcmp(entry.name, name) != 0)
            continue;
        entry.average = weight * percent + (1.0f - weight) * entry.average;
        // A new low is taken at once; otherwise the minimum drifts towards the current value, so
        // an old extreme fades. The maximum mirrors this.
        if (percent < entry.minimum)
            entry.minimum = percent;
        else
            entry.minimum = std::max(weight * percent + (1.0f - weight) * entry.minimum, 0.0f);
        if (percent > entry.maximum)
            entry.maximum = percent;
        else
            entry.maximum = weight * percent + (1.0f - weight) * entry.maximum;
        return;
    }
    // The first value of a name sets all three figures unsmoothed. When the history is full the
    // name is not stored, and GetFromHistory reports zeros for it.
    for (History& entry : m_history)
    {
        if (entry.inUse)
            continue;
        entry.inUse = true;
        KepCopyText(entry.name, sizeof(entry.name), name);
        entry.average = percent;
        entry.minimum = percent;
        entry.maximum = percent;
        return;
    }
}

void KepProfiler::GetFromHistory(const char* name, float* average, float* minimum, float* maximum) const
{
    float values[3] = { 0.0f, 0.0f, 0.0f };
    for (const History& entry : m_history)
    {
        if (entry.inUse && name != nullptr && std::strcmp(entry.name, name) == 0)
        {
            values[0] = entry.average;
            values[1] = entry.minimum;
            values[2] = entry.maximum;
            break;
        }
    }
    if (average)
        *average = values[0];
    if (minimum)
        *minimum = values[1];
    if (maximum)
        *maximum = values[2];
}

const char* KepProfiler::GetReportLine(int index) const
{
    if (index < 0 || index >= m_reportLineCount)
        return nullptr;
    return m_reportLines[index];
}
