/*
 * Swaps the shared control sound functions for two static ones that turn each call into a text
 * entry, reaching the live object through a static pointer because plain function pointers carry
 * no context.
 */
#pragma once

#include "ControlSounds.h"

#include <string>
#include <vector>

// Records the controls' effect sounds instead of playing them: "+15" a looped start, "15" a single
// play, "-15" a stop. Installed for its lifetime.
class ControlSoundLog
{
public:
    ControlSoundLog()
    {
        // Set before the functions are installed, so a sound played right after has a list to go
        // to. The pointer holds one log, so only one should be alive at a time.
        s_log = &m_entries;
        GetControlSounds().play = &Play;
        GetControlSounds().stop = &Stop;
    }
    ~ControlSoundLog()
    {
        ResetControlSounds();
        s_log = nullptr;
    }

    const std::vector<std::string>& Entries() const { return m_entries; }
    void Clear() { m_entries.clear(); }
    int Count(const std::string& entry) const
    {
        int count = 0;
        for (const std::string& logged : m_entries)
            count += logged == entry ? 1 : 0;
        return count;
    }

private:
    static void Play(int index, bool loop)
    {
        if (s_log != nullptr)
            s_log->push_back((loop ? "+" : "") + std::to_string(index));
    }
    static void Stop(int index)
    {
        if (s_log != nullptr)
            s_log->push_back("-" + std::to_string(index));
    }

    inline static std::vector<std::string>* s_log = nullptr;
    std::vector<std::string> m_entries;
};
