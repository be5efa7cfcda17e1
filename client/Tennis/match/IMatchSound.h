#pragma once

// The match's one sound sink: the client's sound manager as the match, its players and its
// ball play their effect sounds. client/app hands the sound manager's down at start-up.
class IMatchSound
{
public:
    virtual ~IMatchSound() = default;

    // CSoundManager::PlaySound (named apart from the system's PlaySound macro); the match always
    // passes loop off.
    virtual void PlayEffectSound(int index, bool loop) = 0;
    // CSoundManager::PlaySoundDelayed: played by the sound manager's frame once the delay passed.
    virtual void PlayEffectSoundDelayed(float delaySeconds, int index, bool loop) = 0;
    // CSoundManager::StopSound.
    virtual void StopEffectSound(int index) = 0;
};

// Null takes it back; answers the one before. Until one is handed down every call traces once
// and is silent.
IMatchSound* SetMatchSound(IMatchSound* sound);
IMatchSound* GetMatchSound();
