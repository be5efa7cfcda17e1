#pragma once

#include "client/config/IClientSound.h"

// The popups' sound: the client's one sound manager.
class CClientSoundAdapter : public IClientSound
{
public:
    void PlayEffectSound(int index, bool loop) override;
    void StopEffectSound(int index) override;
    void ChangeBGMVolume(int percent, bool deferred) override;
    void SetEffectVolume(int percent) override;
    int GetBGMVolume() override;
    int GetEffectVolume() override;
};
