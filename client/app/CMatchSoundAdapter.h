#pragma once

#include "client/Tennis/match/IMatchSound.h"

// The match's sound: the client's one sound manager.
class CMatchSoundAdapter : public IMatchSound
{
public:
    void PlayEffectSound(int index, bool loop) override;
    void PlayEffectSoundDelayed(float delaySeconds, int index, bool loop) override;
    void StopEffectSound(int index) override;
};
