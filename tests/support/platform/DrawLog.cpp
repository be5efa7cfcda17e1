/*
 * Answers questions about the recorded draw calls with copies in recording order.
 */
#include "tests/support/platform/DrawLog.h"

std::vector<DrawLogEntry> DrawLog::Of(const std::string& what) const
{
    std::vector<DrawLogEntry> found;
    for (const DrawLogEntry& entry : m_entries)
    {
        if (entry.what == what)
            found.push_back(entry);
    }
    return found;
}

std::vector<std::string> DrawLog::Sequence() const
{
    std::vector<std::string> sequence;
    for (const DrawLogEntry& entry : m_entries)
    {
        std::string name = entry.what;
        // The search does not stop at a match, so an object labelled twice shows its latest label.
        // Labels are looked up here, so one given after the drawing still applies.
        for (const auto& label : m_labels)
        {
            if (label.first == entry.object)
                name = label.second + "." + entry.what;
        }
        sequence.push_back(name);
    }
    return sequence;
}

void DrawLog::Label(const void* object, const std::string& label)
{
    m_labels.emplace_back(object, label);
}
