#pragma once

// The sound manager as popups and their controls use it: effect sounds started, looped and
// stopped, and the two volumes in percent. client/app hands the sound manager's down at start-up.
class IPopupSound
{
public:
    virtual ~IPopupSound() = default;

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
void SetPopupSound(IPopupSound* sound);
IPopupSound* GetPopupSound();
