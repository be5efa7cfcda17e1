#pragma once

// The sound manager as the layers below the maps use it (the context's notice and volumes, the
// messenger's arrivals, popups and their controls): effect sounds started, looped and stopped, and
// the two volumes in percent. client/app hands the sound manager's down first thing at start-up,
// before the options are read and their volumes applied.
class IClientSound
{
public:
    virtual ~IClientSound() = default;

    // CSoundManager::PlaySound and StopSound (named apart from the system's PlaySound macro).
    virtual void PlayEffectSound(int index, bool loop) = 0;
    virtual void StopEffectSound(int index) = 0;
    // CSoundManager::ChangeBGMVolume, SetEffectVolume, GetBGMVolume and GetEffectVolume.
    virtual void ChangeBGMVolume(int percent, bool deferred) = 0;
    virtual void SetEffectVolume(int percent) = 0;
    virtual int GetBGMVolume() = 0;
    virtual int GetEffectVolume() = 0;
};

// Null takes it back; until one is handed down every call traces once and is silent (volumes 0).
// Answers the one before (null: none).
IClientSound* SetClientSound(IClientSound* sound);
IClientSound* GetClientSound();
