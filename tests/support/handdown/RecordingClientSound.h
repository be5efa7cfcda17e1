#pragma once

#include "client/config/IClientSound.h"

#include <string>
#include <vector>

// The client's sound (as the context, the messenger and the popups play it) while it lives: handed down through SetClientSound, the one before handed
// back when it goes. Effect sounds are recorded as "+15" a looped start, "15" a single play and
// "-15" a stop; volumes as "bgm 30", "bgm 40 deferred" and "effect 60". A deferred music change
// leaves the volume it answers alone, as the sound manager's waits before it takes effect.
class RecordingClientSound : public IClientSound
{
public:
    RecordingClientSound() : m_previous(GetClientSound()) { SetClientSound(this); }
    ~RecordingClientSound() override { SetClientSound(m_previous); }
    RecordingClientSound(const RecordingClientSound&) = delete;
    RecordingClientSound& operator=(const RecordingClientSound&) = delete;

    void PlayEffectSound(int index, bool loop) override
    {
        entries.push_back((loop ? "+" : "") + std::to_string(index));
    }
    void StopEffectSound(int index) override { entries.push_back("-" + std::to_string(index)); }
    void ChangeBGMVolume(int percent, bool deferred) override
    {
        entries.push_back("bgm " + std::to_string(percent) + (deferred ? " deferred" : ""));
        if (!deferred)
            bgmVolume = percent;
    }
    void SetEffectVolume(int percent) override
    {
        entries.push_back("effect " + std::to_string(percent));
        effectVolume = percent;
    }
    int GetBGMVolume() override { return bgmVolume; }
    int GetEffectVolume() override { return effectVolume; }

    const std::vector<std::string>& Entries() const { return entries; }
    void Clear() { entries.clear(); }
    int Count(const std::string& entry) const
    {
        int count = 0;
        for (const std::string& logged : entries)
            count += logged == entry ? 1 : 0;
        return count;
    }

    // Tests may add entries of their own (a cursor clip, say) to keep one order.
    std::vector<std::string> entries;
    int bgmVolume = 0;
    int effectVolume = 0;

private:
    IClientSound* m_previous;
};
