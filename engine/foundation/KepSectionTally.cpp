/*
 * Sums performance counter ticks per section name. Begin pushes a section index and a start tick
 * on a stack of open sections; End pops them and adds the elapsed ticks to the section and to the
 * child sum of the section around it. The sums stay in ticks until a getter converts them, and
 * Write prints the period and starts the next.
 */
#include "engine/foundation/KepSectionTally.h"

#include "engine/include/KepClock.h"
#include "engine/include/KepText.h"

#include <cstring>

KepSectionTally::KepSectionTally() : m_count(0), m_depth(0), m_frames(0), m_frequency(0)
{
    Reset();
}

void KepSectionTally::Reset()
{
    std::memset(m_sections, 0, sizeof(m_sections));
    m_count = 0;
    m_depth = 0;
    m_frames = 0;
    long long frequency = 0;
    KepClock* clock = KepClock::GetCurrent();
    // A frequency of 0 switches timing off: Begin then opens nothing and ToMs answers 0.
    m_frequency = clock != nullptr && clock->QueryFrequency(&frequency) && frequency > 0 ? frequency : 0;
}

int KepSectionTally::Find(const char* name)
{
    for (int index = 0; index < m_count; ++index)
    {
        if (std::strcmp(m_sections[index].name, name) == 0)
            return index;
    }
    // A full table still finds the names it already holds.
    if (m_count >= MaxSections)
        return -1;
    Section& added = m_sections[m_count];
    KepCopyText(added.name, sizeof(added.name), name);
    // The depth is that of the first Begin in the period; later calls at another depth leave it.
    added.depth = m_depth;
    return m_count++;
}

void KepSectionTally::Begin(const char* name)
{
    // Past the depth or the table the section is not timed; its End then finds another name on top.
    if (name == nullptr || m_frequency == 0 || m_depth >= MaxDepth)
        return;
    const int index = Find(name);
    if (index < 0)
        return;
    m_open[m_depth].section = index;
    // Read after Find, so the search does not count toward this section.
    m_open[m_depth].start = KepClock::GetCurrent()->QueryCounter();
    ++m_depth;
}

void KepSectionTally::End(const char* name)
{
    if (name == nullptr || m_depth == 0)
        return;
    const Open& top = m_open[m_depth - 1];
    Section& section = m_sections[top.section];
    if (std::strcmp(section.name, name) != 0)
        return;
    const long long elapsed = KepClock::GetCurrent()->QueryCounter() - top.start;
    --m_depth;
    section.total += elapsed;
    if (elapsed > section.longest)
        section.longest = elapsed;
    ++section.calls;
    // After the decrement the top is the enclosing section. Only that one is charged: if A takes
    // 100 ticks and B inside it 30, A has total 100, child 30 and own time 70.
    if (m_depth > 0)
        m_sections[m_open[m_depth - 1].section].child += elapsed;
}

double KepSectionTally::ToMs(long long ticks) const
{
    // For example, 5000 ticks at 10000000 per second are 0.5 ms.
    return m_frequency > 0 ? double(ticks) * 1000.0 / double(m_frequency) : 0.0;
}

const char* KepSectionTally::GetName(int index) const
{
    return index >= 0 && index < m_count ? m_sections[index].name : nullptr;
}

double KepSectionTally::GetTotalMs(int index) const
{
    return index >= 0 && index < m_count ? ToMs(m_sections[index].total) : 0.0;
}

double KepSectionTally::GetOwnMs(int index) const
{
    return index >= 0 && index < m_count ? ToMs(m_sections[index].total - m_sections[index].child) : 0.0;
}

int KepSectionTally::GetCalls(int index) const
{
    return index >= 0 && index < m_count ? m_sections[index].calls : 0;
}

double KepSectionTally::GetLongestMs(int index) const
{
    return index >= 0 && index < m_count ? ToMs(m_sections[index].longest) : 0.0;
}

int KepSectionTally::GetDepth(int index) const
{
    return index >= 0 && index < m_count ? m_sections[index].depth : 0;
}

void KepSectionTally::Write(std::FILE* file)
{
    // Returning here skips the Reset too, so times gathered without a frame carry over to the next
    // Write.
    if (m_frames == 0 || file == nullptr)
        return;
    std::fprintf(file, "profile-frames %d\n", m_frames);
    for (int index = 0; index < m_count; ++index)
        std::fprintf(file, "profile-section %.4f %.4f %d %d %.4f %s\n", GetTotalMs(index), GetOwnMs(index),
                     GetCalls(index), GetDepth(index), GetLongestMs(index), m_sections[index].name);
    std::fflush(file);
    // Called between frames, where no section is open.
    Reset();
}
