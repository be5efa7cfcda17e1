#pragma once

#include "client/sound/CSound.h"
#include "client/sound/CSoundManager.h"
#include "tests/support/files/SoundFixtures.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/platform/ScriptedDirectSound.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// The client's sound manager on a scripted device with a list of count short sounds (indices 0
// to count - 1), for code that plays its effect sounds through the manager directly. Played()
// answers the indices played, in order. When the log goes the manager has no list and no device
// again, and its effect volume is as before.
class EffectSoundLog
{
public:
    explicit EffectSoundLog(int count = 256) : m_count(count)
    {
        CSoundManager* manager = CSoundManager::GetInstance();
        m_attenuation = manager->GetEffectAttenuation();
        std::string list = "ZOP_STUDIO\nVERSION 1\nCOUNT " + std::to_string(count) + "\n";
        for (int index = 0; index < count; ++index)
            list += std::to_string(index) + " tick.wav\n";
        m_folder.WriteFile("Res/Sound/soundlist.txt", list);
        m_folder.WriteFile("Res/Sound/tick.wav",
                           SoundFixtures::WaveFile(1, 22050, 16, SoundFixtures::ToneSamples(1, 22050, 4)));
        manager->SetDirectSoundCreate(ScriptedDirectSound::Create);
        manager->Initialize(nullptr, DSSCL_PRIORITY);
        manager->SetEffectAttenuation(0);
        // The list names files below the current folder; once read, the sounds are in memory.
        ScopedCurrentDirectory current(m_folder.Path());
        m_loaded = manager->LoadSoundFileList("Res/Sound/soundlist.txt");
    }

    ~EffectSoundLog()
    {
        CSoundManager* manager = CSoundManager::GetInstance();
        manager->ReleaseAllSounds();
        // A device that cannot be made: Initialize lets the scripted one go and keeps none.
        manager->SetDirectSoundCreate(NoDevice);
        manager->Initialize(nullptr, DSSCL_PRIORITY);
        manager->SetDirectSoundCreate(nullptr);
        manager->SetEffectAttenuation(m_attenuation);
    }

    EffectSoundLog(const EffectSoundLog&) = delete;
    EffectSoundLog& operator=(const EffectSoundLog&) = delete;

    bool IsLoaded() const { return m_loaded; }

    std::vector<int> Played() const
    {
        std::vector<std::pair<int, int>> plays;
        CSoundManager* manager = CSoundManager::GetInstance();
        for (int index = 0; index < m_count; ++index)
        {
            CSound* sound = manager->GetSound(index);
            for (DWORD buffer = 0; sound != nullptr && buffer < sound->GetBufferCount(); ++buffer)
            {
                const auto* scripted = static_cast<const ScriptedSoundBuffer*>(sound->GetBuffer(buffer));
                for (const ScriptedSoundBuffer::PlayCall& call : scripted->PlayCalls())
                    plays.push_back({ call.sequence, index });
            }
        }
        std::sort(plays.begin(), plays.end());
        std::vector<int> indices;
        for (const auto& play : plays)
            indices.push_back(play.second);
        return indices;
    }

private:
    static HRESULT WINAPI NoDevice(LPCGUID, LPDIRECTSOUND8* sound, LPUNKNOWN)
    {
        *sound = nullptr;
        return DSERR_NODRIVER;
    }

    TempDirectory m_folder;
    ScriptedDirectSound m_device;
    int m_count;
    int m_attenuation = 0;
    bool m_loaded = false;
};
